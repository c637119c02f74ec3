#pragma once
// A private PgBouncer pooling per transaction in front of the program's test PostgreSQL, started
// through scripts/pgbouncer-test.sh on a free local port and stopped when the program ends. Few
// server connections per database, so that consecutive transactions of one client connection
// meet different database sessions.

#include <QString>
#include <QTemporaryDir>
#include <memory>

class PgBouncerInstance {
public:
    /// The program's instance, started on first use. Throws std::runtime_error with the reason
    /// when it cannot be started.
    static PgBouncerInstance& Shared();

    /// The URL that reaches the database of a test PostgreSQL URL through the pooler.
    QString Pooled(const QString& url) const;
    int Port() const { return FPort; }

    void Stop();
    ~PgBouncerInstance();

private:
    PgBouncerInstance();
    std::unique_ptr<QTemporaryDir> FDir;
    int FPort = 0;
    bool FRunning = false;
};
