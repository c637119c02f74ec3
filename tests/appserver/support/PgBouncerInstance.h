#pragma once
// A private PgBouncer pooling per transaction in front of the program's test PostgreSQL, started
// through scripts/pgbouncer-test.sh on a free local port and stopped when the program ends. Few
// server connections per database, so that consecutive transactions of one client connection
// meet different database sessions.

#include "appserver/support/TestPeer.h"

#include <QString>

class PgBouncerInstance {
public:
    /// The program's instance, started on first use. Throws std::runtime_error with the reason
    /// when it cannot be started.
    static PgBouncerInstance& Shared();

    /// The URL that reaches the database of a test PostgreSQL URL through the pooler.
    QString Pooled(const QString& url) const;
    int Port() const { return FPeer.Port(); }

    void Stop();

private:
    PgBouncerInstance();
    ScriptedTestPeer FPeer;
};
