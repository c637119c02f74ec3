#pragma once
// The dispatch methods of the application server. Arguments travel by reference: whatever a
// method leaves in args goes back to the caller.

#include "appserver/SqlText.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

class ServerConnection;

/// Who may call a dispatch method.
enum class DispatchAccess {
    Anyone,  // before a session: the program log-in authenticates the connection itself
    Session, // a live session of an active user
    Program, // a session with a program log-in the user has rights in
};

struct DispatchMethod {
    const char16_t* Name;
    DispatchAccess Access;
    QVariant (*Run)(ServerConnection& connection, QVariantList& args);
};

/// The method of that name (exact case, as the clients call them); null when there is none.
const DispatchMethod* FindDispatchMethod(const QString& name);

/// Checks the caller against the method's access, then runs it. Throws Exception for an unknown
/// method or a refused call.
QVariant DispatchCall(ServerConnection& connection, const QString& method, QVariantList& args);

/// The distinct ":NAME" parameters of one statement, in order of first appearance. Throws
/// EDatabaseError when the text holds more than one statement.
QStringList StatementParameters(const QString& sql, SqlDialect dialect);
