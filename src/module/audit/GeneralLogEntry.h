#pragma once
// The master form's "general" change-log entries: one GN_LOGBO row for a whole group delete or
// group update, holding the statement that was executed.

#include <QString>

class TCustomRemoteServer;

/// The table a group statement changes, upper-cased: for an update ("E") the text before the
/// first "SET" without the words "UPDATE" and "FROM", for a delete ("D") the text before the first
/// "WHERE" without "DELETE" and "FROM"; trimmed. Without that keyword the whole text is used.
QString GeneralLogTable(const QString& kind, const QString& statement);

/// Appends the entry through the generic provider of `connection`, stamped with the server's
/// clock; only the first five columns are filled. The group operation has already succeeded,
/// so a failure here is ignored rather than reported as the operation's.
void WriteGeneralLogEntry(TCustomRemoteServer* connection, const QString& kind, const QString& user,
                          const QString& statement);
