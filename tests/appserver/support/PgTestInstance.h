#pragma once
// A private PostgreSQL server for the tests of one test program, started from Debian's packages
// through scripts/pg-test.sh on a free local port and stopped when the program ends.

#include <QString>
#include <QTemporaryDir>
#include <memory>

class PgTestInstance {
public:
    /// The program's instance, started on first use. Throws std::runtime_error with the reason
    /// when PostgreSQL cannot be started; the tests that need it then fail with that reason.
    static PgTestInstance& Shared();

    /// Creates a new, empty database and returns its connection URL.
    QString CreateDatabase();
    /// The URL of an existing database ("postgres" is always there).
    QString Url(const QString& database = QStringLiteral("postgres")) const;
    int Port() const { return FPort; }

    /// Stops the server; called when the program's tests end.
    void Stop();
    ~PgTestInstance();

private:
    PgTestInstance();
    std::unique_ptr<QTemporaryDir> FDir;
    int FPort = 0;
    int FDatabases = 0;
    bool FRunning = false;
};
