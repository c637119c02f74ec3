/*
 * Decides by table name what a client call may touch and words the refusal. Write rights are
 * letters looked up in Writes, while the catalogue and the private tables are fixed lists. Key
 * folds the rights into one text that can be compared.
 */
#include "appserver/SqlAccess.h"

#include <QStringList>
#include <algorithm>

namespace {

QChar KindLetter(SqlWriteKind kind) {
    switch (kind) {
    case SqlWriteKind::Insert:
        return u'I';
    case SqlWriteKind::Modify:
        return u'M';
    case SqlWriteKind::Delete:
        break;
    }
    return u'D';
}

} // namespace

bool SqlAccess::MayWrite(const QString& table, SqlWriteKind kind) const {
    // Only the argument is folded, so the keys of Writes must already be upper case; a table
    // missing from the map is refused for each kind.
    const auto it = Writes.constFind(table.toUpper());
    return it != Writes.constEnd() && it->contains(KindLetter(kind));
}

bool SqlAccess::MayReadWithoutProgram(const QString& table) const {
    static const QStringList catalogue{QStringLiteral("GN_EMPRE"), QStringLiteral("GN_UEMPR"),
                                       QStringLiteral("GN_PROGR"), QStringLiteral("SV_PERMI"),
                                       QStringLiteral("GN_USUAR")};
    return catalogue.contains(table.toUpper());
}

QString SqlAccess::Key() const {
    QStringList parts;
    // A hash has no fixed order, so the parts are sorted to give equal rights equal text: program
    // P with T2 -> "D" and T1 -> "IM" gives "P|T1=IM,T2=D".
    for (auto it = Writes.constBegin(); it != Writes.constEnd(); ++it)
        parts << it.key() + u'=' + it.value();
    std::sort(parts.begin(), parts.end());
    return (Program.isEmpty() ? QStringLiteral("-") : Program) + u'|' + parts.join(u',') +
           (CompaniesChecked ? QStringLiteral("|checked") : QString());
}

bool IsPrivateTable(const QString& table) {
    static const QStringList tables{QStringLiteral("SV_CLAVE"), QStringLiteral("SV_SESIO"),
                                    QStringLiteral("SV_NUMER"), QStringLiteral("SV_SALID"),
                                    QStringLiteral("SV_BITAC"), QStringLiteral("SV_PRTAB"),
                                    QStringLiteral("SV_INTEN")};
    return tables.contains(table.toUpper());
}

QString WriteRefusal(const QString& table, SqlWriteKind kind) {
    const QString verb = kind == SqlWriteKind::Insert   ? QStringLiteral("insertar en")
                         : kind == SqlWriteKind::Modify ? QStringLiteral("modificar")
                                                        : QStringLiteral("borrar de");
    return QStringLiteral("No tiene permiso para %1 la tabla %2").arg(verb, table.toUpper());
}
