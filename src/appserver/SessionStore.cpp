/*
 * Keeps log-in sessions as rows of SV_SESIO and works out what a user may do in a program.
 * CreateSession writes a row, and FindSession and LoadSessionRights treat an expired one as
 * absent. Rights come from a single sorted statement built by RightsSql, and RightsFromRows reads
 * its rows in one pass that depends on that order. The functions that update a session use the id
 * as given, while the lookups trim and lower-case it first.
 */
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
    // Cuts to the whole second, 10:15:30.750 to 10:15:30.000, so stamps are written without a
    // fraction.
    return now.addMSecs(-now.time().msec());
}

} // namespace

SessionRecord CreateSession(SqlBackend& db, const QString& user, int lifetimeSeconds,
                            const QString& clientAddress) {
    SessionRecord s;
    // The lookups lower-case an id and refuse any length but 32, so the id has to be 32 lower-case
    // characters.
    s.Id = RandomHex(16);
    s.User = user.trimmed().toUpper();
    const QDateTime now = Now();
    s.Expires = now.addSecs(lifetimeSeconds);
    // The company starts as 0 and stays so until SetSessionCompany. The address is cut to 60
    // characters to bound what is stored.
    db.Execute(QStringLiteral(
                   "INSERT INTO SV_SESIO (IDE_SESI, COD_USUA, FEC_CREA, FEC_EXPI, COD_EMPR, DIR_CLIE) "
                   "VALUES (:PST_IDE_SESI, :PST_COD_USUA, :PDT_FEC_CREA, :PDT_FEC_EXPI, 0, :PST_DIR_CLIE)"),
               {Text("PST_IDE_SESI", s.Id), Text("PST_COD_USUA", s.User), Stamp("PDT_FEC_CREA", now),
                Stamp("PDT_FEC_EXPI", s.Expires), Text("PST_DIR_CLIE", clientAddress.left(60))});
    return s;
}

std::optional<SessionRecord> FindSession(SqlBackend& db, const QString& id) {
    const QString key = id.trimmed().toLower();
    // An id of the wrong length is turned down without a query.
    if (key.size() != 32) return std::nullopt;
    const SqlResult r = db.Execute(
        QStringLiteral(
            "SELECT IDE_SESI, COD_USUA, FEC_EXPI, COD_EMPR FROM SV_SESIO WHERE IDE_SESI = :PST_IDE_SESI"),
        {Text("PST_IDE_SESI", key)});
    if (r.Rows.isEmpty()) return std::nullopt;
    const QVariantList& row = r.Rows.first();
    SessionRecord s{row.at(0).toString().trimmed(), row.at(1).toString().trimmed(), row.at(2).toDateTime(),
                    row.at(3).toInt()};
    // A session whose expiry equals the present moment is already over. A missing or unreadable
    // expiry counts as expired too.
    if (!s.Expires.isValid() || s.Expires <= QDateTime::currentDateTime()) return std::nullopt;
    return s;
}

void ExtendSession(SqlBackend& db, const QString& id, int lifetimeSeconds) {
    // Counts from now, not from the old expiry, and does not ask whether the session had already
    // ended; RequireSession checks that before calling. An unknown id changes no row.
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
    // Strictly earlier than the current second, so a row that has just expired may remain until a
    // later purge; the lookups refuse it anyway.
    db.Execute(QStringLiteral("DELETE FROM SV_SESIO WHERE FEC_EXPI < :PDT_AHORA"),
               {Stamp("PDT_AHORA", Now())});
}

bool SessionRights::Flag(int k) const {
    // k counts from 1. With "NNNSSNNNN", Flag(4) is true and Flag(1) false; 0 and 10 are out of
    // range and give false instead of reading past the text.
    return ProgramAllowed && k >= 1 && k <= Flags.size() && Flags.at(k - 1) == u'S';
}

QString EffectiveFlags(const QString& userType, const QString& flags) {
    // Brings the text to exactly nine places: "SS" becomes "SSNNNNNNN" and anything longer is cut.
    // The replacements below rely on that length. Type A ignores the stored flags, D gets the
    // first five and keeps its last four, C keeps its own, and any other type gets none.
    QString result = QString(flags).leftJustified(9, u'N', true);
    if (userType == u"A") {
        result = QStringLiteral("NNNSSNNNN");
    } else if (userType == u"D") {
        result.replace(0, 5, QStringLiteral("SSSSS"));
    } else if (userType != u"C") {
        result = QStringLiteral("NNNNNNNNN");
    }
    // The first and fifth flags depend on the fourth: for type C, "SSSNSNNNN" becomes "NSSNNNNNN".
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
    // An unknown user is inactive, but a known one is active unless the column says N, so an empty
    // value counts as active.
    return !r.Rows.isEmpty() && r.Rows.first().at(0).toString().trimmed().toUpper() != u"N";
}

namespace {

// Row kinds of the rights statement, in the order they are read.
enum RightsRow { kSessionRow = 0, kUserRow, kPermissionRow, kCompanyRow, kWriteRow };

/// Everything the rights of a user in a program depend on, and with a session its own row, as one
/// statement: one snapshot of the database, one round trip. Columns: kind, A, B, T, N. The user
/// is the text `who` stands for, upper case.
QString RightsSql(const QString& who, bool withSession) {
    // Each branch must yield the same five columns. Callers pass a parameter name or a subquery as
    // `who`, not the user's name itself, since it is pasted into the statement.
    QString sql;
    if (withSession)
        sql = QStringLiteral("SELECT 0 AS K, CAST(COD_USUA AS VARCHAR(30)) AS A, CAST(NULL AS VARCHAR(30)) AS B, "
                             "FEC_EXPI AS T, COD_EMPR AS N FROM SV_SESIO WHERE IDE_SESI = :PST_IDE_SESI UNION ALL ");
    // Without a session this branch comes first in the union, so it casts its own nulls to give
    // the columns their types. Sorting by kind puts the session first and the permission ahead of
    // the write rows, as the readers require.
    sql += QStringLiteral(
        "SELECT 1, CAST(IND_ACTI AS VARCHAR(30)), CAST(NULL AS VARCHAR(30)), CAST(NULL AS TIMESTAMP), "
        "CAST(NULL AS INTEGER) FROM GN_USUAR WHERE UPPER(COD_USUA) = %1 "
        "UNION ALL SELECT 2, CAST(TIP_USUA AS VARCHAR(30)), CAST(FLA_PERM AS VARCHAR(30)), NULL, NULL FROM SV_PERMI "
        "WHERE UPPER(COD_USUA) = %1 AND UPPER(COD_PROG) = :PST_COD_PROG "
        "UNION ALL SELECT 3, NULL, NULL, NULL, COD_EMPR FROM GN_UEMPR WHERE UPPER(COD_USUA) = %1 "
        "UNION ALL SELECT 4, CAST(NOM_TABL AS VARCHAR(30)), CAST(TIP_ESCR AS VARCHAR(30)), NULL, NUM_FLAG "
        "FROM SV_PRTAB WHERE UPPER(COD_PROG) = :PST_COD_PROG "
        "ORDER BY 1, 2, 3, 5").arg(who);
    return sql;
}

QString RowText(const QVariant& value) {
    return value.toString().trimmed().toUpper();
}

/// The rights from the rows of RightsSql; nothing for an unknown or inactive user.
std::optional<SessionRights> RightsFromRows(const QList<QVariantList>& rows, const QString& user,
                                            const QString& program) {
    SessionRights rights;
    rights.User = user;
    rights.Program = program;
    bool known = false;
    for (const QVariantList& row : rows) {
        switch (row.at(0).toInt()) {
        case kUserRow:
            // Names are matched in upper case, so several rows may fit; only the first counts. N
            // sorts before S, so with one of each the user is inactive.
            if (known) break;
            known = true;
            if (RowText(row.at(1)) == u"N") return std::nullopt;
            break;
        case kPermissionRow:
            // An empty program grants nothing. Of several permission rows the first in the sort
            // order decides.
            if (rights.Program.isEmpty() || rights.ProgramAllowed) break;
            rights.ProgramAllowed = true;
            rights.UserType = RowText(row.at(1));
            rights.Flags = EffectiveFlags(rights.UserType, RowText(row.at(2)));
            break;
        case kCompanyRow:
            rights.Companies << row.at(4).toInt();
            break;
        case kWriteRow: {
            // Relies on permission rows sorting ahead of write rows; in another order these would
            // all be skipped.
            if (!rights.ProgramAllowed) break;
            const int flag = row.at(4).toInt();
            // Flag 0 asks for nothing beyond the program. With flags "NNNSSNNNN" a row asking for
            // flag 4 counts, while one asking for 1 or 12 is skipped.
            if (flag != 0 && !rights.Flag(flag)) break;
            // Rows for the same table add up: "X" and then "Y" give "XY".
            rights.Writes[RowText(row.at(1))] += RowText(row.at(2));
            break;
        }
        default:
            break;
        }
    }
    // Permission or company rows without a user row are not enough.
    if (!known) return std::nullopt;
    return rights;
}

} // namespace

std::optional<SessionRights> LoadUserRights(SqlBackend& db, const QString& user, const QString& program) {
    const QString who = user.trimmed().toUpper();
    const QString prog = program.trimmed().toUpper();
    // The user is named by the caller, so no session or expiry is involved.
    const SqlResult r = db.Execute(RightsSql(QStringLiteral(":PST_COD_USUA"), false),
                                   {Text("PST_COD_USUA", who), Text("PST_COD_PROG", prog)});
    return RightsFromRows(r.Rows, who, prog);
}

std::optional<LiveSession> LoadSessionRights(SqlBackend& db, const QString& id, const QString& program) {
    const QString key = id.trimmed().toLower();
    if (key.size() != 32) return std::nullopt;
    const QString prog = program.trimmed().toUpper();
    // The user is looked up inside the statement, so the session, its user and the rights belong
    // to the same moment.
    const SqlResult r = db.Execute(
        RightsSql(QStringLiteral("(SELECT UPPER(COD_USUA) FROM SV_SESIO WHERE IDE_SESI = :PST_IDE_SESI)"), true),
        {Text("PST_IDE_SESI", key), Text("PST_COD_PROG", prog)});
    // Testing for no rows is not enough: write rows depend only on the program, so they can arrive
    // even when the session does not exist. A session row, if there is one, sorts first.
    if (r.Rows.isEmpty() || r.Rows.first().at(0).toInt() != kSessionRow) return std::nullopt;
    const QVariantList& row = r.Rows.first();
    const QVariant expires = row.at(3);
    LiveSession live;
    // The expiry is accepted as a date-time or as text, because the type that comes out of the
    // union may be either.
    live.Session = SessionRecord{key, RowText(row.at(1)),
                                 expires.typeId() == QMetaType::QDateTime ? expires.toDateTime()
                                                                          : SqlParseDateTime(expires.toString()),
                                 row.at(4).toInt()};
    if (!live.Session.Expires.isValid() || live.Session.Expires <= QDateTime::currentDateTime())
        return std::nullopt;
    // May be left empty for an inactive user while the session is still returned, which lets
    // RequireSession give each case its own message.
    live.Rights = RightsFromRows(r.Rows, live.Session.User, prog);
    return live;
}

QString InactiveUserMessage(const QString& user) {
    return QStringLiteral("El usuario %1 está inactivo; no puede iniciar sesión").arg(user);
}
