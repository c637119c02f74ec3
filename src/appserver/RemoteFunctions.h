#pragma once
// Named functions reached through the dispatch method "Generic": a request [name, arguments ...]
// and a reply [error text, results ...]; result 0 for success, 1 for failure.

#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>

class ServerConnection;

/// A remote function: fills results (and error on failure) and returns 0 or 1.
using RemoteFunction = std::function<int(ServerConnection& connection, const QVariantList& args,
                                         QVariantList& results, QString& error)>;

class RemoteFunctionRegistry {
public:
    /// The registry with the server's standard functions.
    RemoteFunctionRegistry();

    void Register(const QString& name, RemoteFunction function);
    /// Null when no function has that name (names compare case-insensitively).
    const RemoteFunction* Find(const QString& name) const;
    QStringList Names() const;

private:
    QHash<QString, RemoteFunction> FFunctions; // key: upper case
};
