#pragma once
// The dispatch methods of the application server. Arguments travel by reference: whatever a
// method leaves in args goes back to the caller.

#include <QString>
#include <QVariant>
#include <QVariantList>

class ServerConnection;

/// The two calls a client makes before it has a session: naming the server behind a bridge and
/// the program log-in, which authenticates the connection itself.
bool DispatchAllowedWithoutSession(const QString& method);

/// Runs the method. Throws Exception for an unknown method or a refused call.
QVariant DispatchCall(ServerConnection& connection, const QString& method, QVariantList& args);

/// The distinct ":NAME" parameters of one statement, in order of first appearance. Throws
/// EDatabaseError when the text holds more than one statement.
QStringList StatementParameters(const QString& sql);
