/*
 * Appends to and reads the SV_BITAC table. WriteJournal lifts the client's access from the backend
 * for a single insert and then puts it back; it opens no transaction of its own, so the entry
 * stands or falls with the caller's. ReadJournal turns the newest rows into JournalEntry values.
 */
#include "appserver/Journal.h"

namespace {

TParamValue Text(const char* name, const QString& value) {
    return {QString::fromLatin1(name), TFieldType::ftString, value};
}

} // namespace

void WriteJournal(SqlBackend& db, const SqlAccess& access, QChar kind, const QString& table, qint64 rows) {
    QDateTime now = QDateTime::currentDateTime();
    // Cuts the time to whole seconds: 10:15:07.482 is stored as 10:15:07.000.
    now = now.addMSecs(-now.time().msec());
    db.SetAccess(nullptr);
    struct Restore {
        SqlBackend& Db;
        const SqlAccess& Access;
        // Runs on a throw as well, so a failed insert cannot leave the backend without the
        // client's access. The backend gets the address of access back, not a copy made here.
        ~Restore() { Db.SetAccess(&Access); }
    } restore{db, access};
    db.Execute(QStringLiteral("INSERT INTO SV_BITAC (IDE_SESI, COD_USUA, COD_PROG, FEC_BITA, TIP_OPER, NOM_TABL, "
                              "NUM_REGI) VALUES (:PST_IDE_SESI, :PST_COD_USUA, :PST_COD_PROG, :PDT_FEC_BITA, "
                              ":PST_TIP_OPER, :PST_NOM_TABL, :PIN_NUM_REGI)"),
               {Text("PST_IDE_SESI", access.Session), Text("PST_COD_USUA", access.User),
                Text("PST_COD_PROG", access.Program),
                {QStringLiteral("PDT_FEC_BITA"), TFieldType::ftDateTime, now},
                Text("PST_TIP_OPER", QString(kind)), Text("PST_NOM_TABL", table.left(60)),
                {QStringLiteral("PIN_NUM_REGI"), TFieldType::ftInteger, rows}});
}

QList<JournalEntry> ReadJournal(SqlBackend& db, int limit) {
    const SqlResult r = db.Execute(
        QStringLiteral("SELECT IDE_SESI, COD_USUA, COD_PROG, FEC_BITA, TIP_OPER, NOM_TABL, NUM_REGI FROM SV_BITAC "
                       "ORDER BY FEC_BITA DESC LIMIT :PIN_LIMITE"),
        {{QStringLiteral("PIN_LIMITE"), TFieldType::ftInteger, limit}});
    QList<JournalEntry> entries;
    for (const QVariantList& row : r.Rows) {
        // May be empty or null; at(0) needs at least one character, so such a row gets a blank
        // kind.
        const QString kind = row.at(4).toString();
        entries << JournalEntry{row.at(0).toString().trimmed(), row.at(1).toString().trimmed(),
                                row.at(2).toString().trimmed(), row.at(3).toDateTime(),
                                kind.isEmpty() ? QChar(u' ') : kind.at(0), row.at(5).toString().trimmed(),
                                row.at(6).toLongLong()};
    }
    return entries;
}
