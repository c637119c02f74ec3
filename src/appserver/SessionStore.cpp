#include "appserver/SessionStore.h"

#include "appserver/PasswordHash.h"

namespace {

TParamValue Text(const char* name, const QString& value) {
    return {QString::fromLatin1(name), TFieldType::ftString, value};
}
TParamValue Stamp(const char* name, const QDateTime& value) {
    return {QString::fromLatin1(name), TFieldType::ftDateTime, value};
}

QDateTime Now() {
    QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

} // namespace

SessionRecord CreateSession(SqlBackend& db, const QString& user, int lifetimeSeconds,
                            const QString& clientAddress) {
    SessionRecord s;
    s.Id = RandomHex(16);
    s.User = user.trimmed().toUpper();
    const QDateTime now = Now();
    s.Expires = now.addSecs(lifetimeSeconds);
    db.Execute(QStringLiteral(
                   "INSERT INTO SV_SESIO (IDE_SESI, COD_USUA, FEC_CREA, FEC_EXPI, COD_EMPR, DIR_CLIE) "
                   "VALUES (:PST_IDE_SESI, :PST_COD_USUA, :PDT_FEC_CREA, :PDT_FEC_EXPI, 0, :PST_DIR_CLIE)"),
               {Text("PST_IDE_SESI", s.Id), Text("PST_COD_USUA", s.User), Stamp("PDT_FEC_CREA", now),
                Stamp("PDT_FEC_EXPI", s.Expires), Text("PST_DIR_CLIE", clientAddress.left(60))});
    return s;
}

std::optional<SessionRecord> FindSession(SqlBackend& db, const QString& id) {
    const QString key = id.trimmed().toLower();
    if (key.size() != 32) return std::nullopt;
    const SqlResult r = db.Execute(
        QStringLiteral(
            "SELECT IDE_SESI, COD_USUA, FEC_EXPI, COD_EMPR FROM SV_SESIO WHERE IDE_SESI = :PST_IDE_SESI"),
        {Text("PST_IDE_SESI", key)});
    if (r.Rows.isEmpty()) return std::nullopt;
    const QVariantList& row = r.Rows.first();
    SessionRecord s{row.at(0).toString().trimmed(), row.at(1).toString().trimmed(), row.at(2).toDateTime(),
                    row.at(3).toInt()};
    if (!s.Expires.isValid() || s.Expires <= QDateTime::currentDateTime()) return std::nullopt;
    return s;
}

void ExtendSession(SqlBackend& db, const QString& id, int lifetimeSeconds) {
    db.Execute(QStringLiteral("UPDATE SV_SESIO SET FEC_EXPI = :PDT_FEC_EXPI WHERE IDE_SESI = :PST_IDE_SESI"),
               {Stamp("PDT_FEC_EXPI", Now().addSecs(lifetimeSeconds)), Text("PST_IDE_SESI", id)});
}

void SetSessionCompany(SqlBackend& db, const QString& id, int company) {
    db.Execute(QStringLiteral("UPDATE SV_SESIO SET COD_EMPR = :PSM_COD_EMPR WHERE IDE_SESI = :PST_IDE_SESI"),
               {{QStringLiteral("PSM_COD_EMPR"), TFieldType::ftSmallint, company}, Text("PST_IDE_SESI", id)});
}

void SetSessionAppServer(SqlBackend& db, const QString& id, const QString& protocol,
                         const QString& serverName) {
    db.Execute(QStringLiteral("UPDATE SV_SESIO SET PRO_TOCO = :PST_PRO_TOCO, NOM_SERV = :PST_NOM_SERV "
                              "WHERE IDE_SESI = :PST_IDE_SESI"),
               {Text("PST_PRO_TOCO", protocol.left(20)), Text("PST_NOM_SERV", serverName.left(100)),
                Text("PST_IDE_SESI", id)});
}

void PurgeExpiredSessions(SqlBackend& db) {
    db.Execute(QStringLiteral("DELETE FROM SV_SESIO WHERE FEC_EXPI < :PDT_AHORA"),
               {Stamp("PDT_AHORA", Now())});
}

bool SessionRights::Flag(int k) const {
    return ProgramAllowed && k >= 1 && k <= Flags.size() && Flags.at(k - 1) == u'S';
}

QString EffectiveFlags(const QString& userType, const QString& flags) {
    QString result = QString(flags).leftJustified(9, u'N', true);
    if (userType == u"A") {
        result = QStringLiteral("NNNSSNNNN");
    } else if (userType == u"D") {
        result.replace(0, 5, QStringLiteral("SSSSS"));
    } else if (userType != u"C") {
        result = QStringLiteral("NNNNNNNNN");
    }
    if (result.at(3) == u'N') {
        result[0] = u'N';
        result[4] = u'N';
    }
    return result;
}

bool IsUserActive(SqlBackend& db, const QString& user) {
    const SqlResult r = db.Execute(
        QStringLiteral("SELECT IND_ACTI FROM GN_USUAR WHERE UPPER(COD_USUA) = :PST_COD_USUA"),
        {Text("PST_COD_USUA", user.trimmed().toUpper())});
    return !r.Rows.isEmpty() && r.Rows.first().at(0).toString().trimmed().toUpper() != u"N";
}

std::optional<SessionRights> LoadUserRights(SqlBackend& db, const QString& user, const QString& program) {
    SessionRights rights;
    rights.User = user.trimmed().toUpper();
    rights.Program = program.trimmed().toUpper();
    if (!IsUserActive(db, rights.User)) return std::nullopt;
    const SqlResult companies =
        db.Execute(QStringLiteral("SELECT COD_EMPR FROM GN_UEMPR WHERE UPPER(COD_USUA) = :PST_COD_USUA "
                                  "ORDER BY COD_EMPR"),
                   {Text("PST_COD_USUA", rights.User)});
    for (const QVariantList& row : companies.Rows)
        rights.Companies << row.at(0).toInt();
    if (rights.Program.isEmpty()) return rights;
    const SqlResult permission = db.Execute(
        QStringLiteral("SELECT TIP_USUA, FLA_PERM FROM SV_PERMI "
                       "WHERE UPPER(COD_USUA) = :PST_COD_USUA AND UPPER(COD_PROG) = :PST_COD_PROG"),
        {Text("PST_COD_USUA", rights.User), Text("PST_COD_PROG", rights.Program)});
    if (permission.Rows.isEmpty()) return rights;
    rights.ProgramAllowed = true;
    rights.UserType = permission.Rows.first().at(0).toString().trimmed().toUpper();
    rights.Flags =
        EffectiveFlags(rights.UserType, permission.Rows.first().at(1).toString().trimmed().toUpper());
    const SqlResult writes =
        db.Execute(QStringLiteral("SELECT NOM_TABL, TIP_ESCR, NUM_FLAG FROM SV_PRTAB "
                                  "WHERE UPPER(COD_PROG) = :PST_COD_PROG"),
                   {Text("PST_COD_PROG", rights.Program)});
    for (const QVariantList& row : writes.Rows) {
        const int flag = row.at(2).toInt();
        if (flag != 0 && !rights.Flag(flag)) continue;
        rights.Writes[row.at(0).toString().trimmed().toUpper()] += row.at(1).toString().trimmed().toUpper();
    }
    return rights;
}

QString InactiveUserMessage(const QString& user) {
    return QStringLiteral("El usuario %1 está inactivo; no puede iniciar sesión").arg(user);
}
