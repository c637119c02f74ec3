/*
 * Records a group statement as one log row: the table name is cut out of the statement's text, and
 * the row is added through a temporary client dataset and sent to the server. Failures raised as
 * Exception end here and do not reach the caller.
 */
#include "module/audit/GeneralLogEntry.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TField.h"
#include "platform/rtl/StrUtils.h"

// "update t1 set a = 1" is upper-cased, cut before SET at position 11 to "UPDATE T1 ", and ends as
// "T1". Any kind other than "E" takes the delete path.
QString GeneralLogTable(const QString& kind, const QString& statement) {
    const bool update = kind == QStringLiteral("E");
    const QString text = UpperCase(statement);
    const int end = Pos(update ? QStringLiteral("SET") : QStringLiteral("WHERE"), text);
    QString table = end > 0 ? Copy(text, 1, end - 1) : text;
    table = StringReplace(table, update ? QStringLiteral("UPDATE") : QStringLiteral("DELETE"), QString(),
                          rfReplaceAll);
    table = StringReplace(table, QStringLiteral("FROM"), QString(), rfReplaceAll);
    return Trim(table);
}

void WriteGeneralLogEntry(TCustomRemoteServer* connection, const QString& kind, const QString& user,
                          const QString& statement) {
    TClientDataSet cds;
    try {
        cds.SetRemoteServer(connection);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        // The false condition fetches the columns without rows, so the appended row is the only
        // change sent.
        cds.SetCommandText(
            QStringLiteral("SELECT LOG_TIPO,LOG_USUA,LOG_FECH,LOG_TABL,LOG_REGI FROM GN_LOGBO WHERE 1 = 0"));
        cds.Open();
        cds.Append();
        cds.FieldByName(QStringLiteral("LOG_TIPO"))->SetAsString(kind);
        cds.FieldByName(QStringLiteral("LOG_USUA"))->SetAsString(user);
        QVariantList none;
        cds.FieldByName(QStringLiteral("LOG_FECH"))
            ->SetValue(connection->GetServer()->Call(QStringLiteral("BuscarFechaServidor"), none));
        cds.FieldByName(QStringLiteral("LOG_TABL"))->SetAsString(GeneralLogTable(kind, statement));
        cds.FieldByName(QStringLiteral("LOG_REGI"))->SetAsString(statement);
        cds.Post();
        // -1 sets no limit on errors.
        cds.ApplyUpdates(-1);
    } catch (const Exception&) {
        // See the header: the entry must not turn a done group operation into a failed one.
    }
    // Outside the try, so it also runs after a caught failure.
    cds.Close();
}
