#pragma once
// A private PostgreSQL server for the tests of one test program, started from Debian's packages
// through scripts/pg-test.sh on a free local port and stopped when the program ends.

#include "appserver/support/TestPeer.h"

#include <QString>

class PgTestInstance {
public:
    /// The program's instance, started on first use. Throws std::runtime_error with the reason
    /// when PostgreSQL cannot be started; the tests that need it then fail with that reason.
    static PgTestInstance& Shared();

    /// Creates a new, empty database and returns its connection URL.
    QString CreateDatabase();
    /// The URL of an existing database ("postgres" is always there).
    QString Url(const QString& database = QStringLiteral("postgres")) const;
    int Port() const { return FPeer.Port(); }

    /// Stops the server; called when the program's tests end.
    void Stop();

private:
    PgTestInstance();
    ScriptedTestPeer FPeer;
    int FDatabases = 0;
};
