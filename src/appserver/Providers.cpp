#include "appserver/Providers.h"

#include "appserver/Resolver.h"
#include "appserver/SqlText.h"
#include "platform/rtl/Exceptions.h"

namespace {

struct ProviderInfo {
    const char16_t* Name;
    const char16_t* DefaultCommandText; // run when the client sends no command text
};

// Every provider runs its client's command text; the company header dataset is the one client
// that opens its provider with parameters only.
const ProviderInfo kProviders[] = {
    {u"DtsPTemporal", nullptr},
    {u"DtsPPelmar", nullptr},
    {u"DtsPSoUbiem", nullptr},
    {u"DtsPInsSoUbiem", nullptr},
    {u"DtsPCargo", nullptr},
    {u"DtsPEmpresa", nullptr},
    {u"DtsPExiste", nullptr},
    {u"DtsPExpExcel", nullptr},
    {u"DtsPGnConot", nullptr},
    {u"DtsPGnNfile", nullptr},
    {u"DtsPGnNotas", nullptr},
    {u"DtsPGnUempr", nullptr},
    {u"DtsPGnUsuar", nullptr},
    {u"DtsPDRepo", nullptr},
    {u"DtsPCWord", nullptr},
    {u"DtsGnEmpre", u"SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR FROM GN_EMPRE "
                    u"WHERE COD_EMPR = :PSM_COD_EMPR"},
};

const ProviderInfo* FindProvider(const QString& name) {
    for (const ProviderInfo& p : kProviders)
        if (name.compare(QStringView(p.Name), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

/// The provider's statement: the client's command text, or the provider's own.
QString CommandFor(const QString& providerName, const QString& commandText) {
    const ProviderInfo* provider = FindProvider(providerName);
    if (!provider) throw EDatabaseError(QStringLiteral("Provider not found: %1").arg(providerName));
    if (!commandText.trimmed().isEmpty()) return commandText;
    if (provider->DefaultCommandText) return QString::fromUtf16(provider->DefaultCommandText);
    throw EDatabaseError(QStringLiteral("No SQL statement available"));
}

} // namespace

bool ProviderExists(const QString& providerName) {
    return FindProvider(providerName) != nullptr;
}

TDataPacketData ProviderFetch(SqlBackend& db, const QString& providerName, const QString& commandText,
                              const QList<TParamValue>& params) {
    const QString sql = CommandFor(providerName, commandText);
    SqlResult result = db.Execute(sql, params);
    // Only columns of the resolved table can be written back; the others are read-only and
    // carry no key or NOT NULL flag of their own table.
    const QString table = ResolveSqlTable(sql, db.Dialect());
    for (qsizetype i = 0; i < result.Fields.size(); ++i) {
        TFieldDesc& f = result.Fields[i];
        if (table.isEmpty() || result.Origins.value(i).Table != table) {
            f.ReadOnly = true;
            f.InKey = false;
            f.Required = false;
        }
    }
    return TDataPacketData{std::move(result.Fields), std::move(result.Rows)};
}

QList<TRecordError> ProviderApply(SqlBackend& db, const QString& providerName, const QString& commandText,
                                  const TDeltaPacket& delta, int maxErrors, int& errorCount,
                                  const SqlAccess* access) {
    errorCount = 0;
    const QString sql = CommandFor(providerName, commandText);
    return ResolveDelta(db, ResolveSqlTable(sql, db.Dialect()), delta, maxErrors, errorCount, access);
}
