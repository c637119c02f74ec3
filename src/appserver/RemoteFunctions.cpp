/*
 * Keeps a table of functions that clients call by name and fills it with four standard ones on
 * construction. Each handler receives the caller's connection and arguments, writes its results
 * and returns 0. Register and Find normalise names in the same way, so spaces around a name and
 * its case do not matter.
 */
#include "appserver/RemoteFunctions.h"

#include "appserver/AppServerCore.h"
#include "appserver/ServerConnection.h"

#include <QDateTime>

namespace {

// Only the column is folded to upper case, so the session's user must already be in upper case to
// match. A user without companies gives an empty list.
QList<QPair<int, QString>> CompaniesOf(ServerConnection& c) {
    const SqlResult r =
        c.Db().Execute(QStringLiteral("SELECT E.COD_EMPR, E.NOM_EMPR FROM GN_UEMPR U "
                                      "JOIN GN_EMPRE E ON E.COD_EMPR = U.COD_EMPR "
                                      "WHERE UPPER(U.COD_USUA) = :PST_COD_USUA ORDER BY E.COD_EMPR"),
                       {{QStringLiteral("PST_COD_USUA"), TFieldType::ftString, c.Session().User}});
    QList<QPair<int, QString>> companies;
    for (const QVariantList& row : r.Rows)
        companies.append({row.at(0).toInt(), row.at(1).toString().trimmed()});
    return companies;
}

} // namespace

RemoteFunctionRegistry::RemoteFunctionRegistry() {
    // Echo of the arguments: lets a client check the round trip of its values.
    Register(QStringLiteral("Eco"),
             [](ServerConnection&, const QVariantList& args, QVariantList& results, QString&) {
                 results = args;
                 return 0;
             });
    Register(QStringLiteral("FechaHoraServidor"),
             [](ServerConnection&, const QVariantList&, QVariantList& results, QString&) {
                 results = {QDateTime::currentDateTime()};
                 return 0;
             });
    Register(QStringLiteral("VersionServidor"),
             [](ServerConnection& c, const QVariantList&, QVariantList& results, QString&) {
                 results = {kAppServerVersion, c.Core().EngineCode()};
                 return 0;
             });
    // The session's user, selected company and the companies the user may choose.
    Register(QStringLiteral("DatosSesion"),
             [](ServerConnection& c, const QVariantList&, QVariantList& results, QString&) {
                 // The two lists run in parallel: the same index in both belongs to the same
                 // company.
                 QVariantList codes, names;
                 for (const auto& [code, name] : CompaniesOf(c)) {
                     codes << code;
                     names << name;
                 }
                 results = {c.Session().User, c.Company(), codes, names};
                 return 0;
             });
}

// Registering a name again replaces the earlier function; " eco " and "ECO" are the same entry.
void RemoteFunctionRegistry::Register(const QString& name, RemoteFunction function) {
    FFunctions.insert(name.trimmed().toUpper(), std::move(function));
}

// The pointer refers to the registry's own entry, so it must not be kept across a later Register.
const RemoteFunction* RemoteFunctionRegistry::Find(const QString& name) const {
    auto it = FFunctions.constFind(name.trimmed().toUpper());
    return it == FFunctions.constEnd() ? nullptr : &it.value();
}

QStringList RemoteFunctionRegistry::Names() const {
    // Gives the names in their upper-case form, in no particular order.
    return FFunctions.keys();
}
