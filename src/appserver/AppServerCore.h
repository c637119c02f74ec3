#pragma once
// The application server without its transport: the database it serves, its settings and the
// named remote functions. Shared by every connection; calls borrow database connections from
// its pool.

#include "appserver/LoginThrottle.h"
#include "appserver/RemoteFunctions.h"
#include "appserver/SqlBackend.h"
#include "appserver/SqlBackendPool.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct AppServerOptions {
    QString DatabaseUrl; // "sqlite:PATH" or "postgresql://..."
    int SessionLifetimeSeconds = 12 * 3600;
    int WorkerThreads = 4; // reported to clients in the log-in reply
    bool OfferTls = false; // set by the network server when it has a certificate
    QString ServerName;    // shown to clients; the host name when empty
    int DatabasePoolSize = 16;    // database connections shared by every client
    int DatabaseWaitMs = 30000;   // how long a call waits for a free one
    SqlLimits Limits;             // statement and lock timeouts
    LoginThrottleOptions Throttle;
};

inline const QString kAppServerVersion = QStringLiteral("1.0.0");

class AppServerCore {
public:
    /// Checks that the database opens and holds the server's tables (creating them from
    /// db/server.sql when missing). Throws EDatabaseError.
    explicit AppServerCore(AppServerOptions options);

    const AppServerOptions& Options() const { return FOptions; }
    void SetOfferTls(bool offer) { FOptions.OfferTls = offer; }

    /// A new connection to the database, outside the pool.
    std::unique_ptr<SqlBackend> OpenBackend() const;
    SqlBackendPool& Pool() { return *FPool; }
    LoginThrottle& Throttle() { return FThrottle; }

    /// Where the server writes what an operator should know (failed log-ins, refused requests);
    /// never a secret. Defaults to the program's log.
    void Log(const QString& line) const;
    void SetLog(std::function<void(const QString&)> log) { FLog = std::move(log); }

    RemoteFunctionRegistry& RemoteFunctions() { return FFunctions; }
    const RemoteFunctionRegistry& RemoteFunctions() const { return FFunctions; }

    /// Fetches, applies and dispatch calls served so far by every connection: what a client asked
    /// the server for, as an operator's figure.
    qint64 RequestsServed() const { return FRequestsServed.load(std::memory_order_relaxed); }
    void CountRequest() { FRequestsServed.fetch_add(1, std::memory_order_relaxed); }

    /// Engine code of the log-in reply ("SQLITE", "PG"), database and server names.
    QString EngineCode() const;
    QString DatabaseName() const;
    QString ServerName() const;

private:
    AppServerOptions FOptions;
    RemoteFunctionRegistry FFunctions;
    std::unique_ptr<SqlBackendPool> FPool;
    LoginThrottle FThrottle;
    std::function<void(const QString&)> FLog;
    std::atomic<qint64> FRequestsServed{0};
};

/// Creates the server's own tables when the database lacks them, adds the columns added since to
/// existing tables (of db/schema.sql and db/server.sql), and on PostgreSQL the client role,
/// its grants and row-level security (PostgresRights.h).
void EnsureServerSchema(SqlBackend& db);
/// The text of db/server.sql (next to the programs, else from the source tree).
QString ReadServerSchemaFile();
