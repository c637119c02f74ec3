#pragma once
// The engines the SQL tests run against; each Open() gives a backend on a fresh, empty database.

#include "appserver/SqlBackend.h"
#include "appserver/support/PgBouncerInstance.h"
#include "appserver/support/PgTestInstance.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

struct SqliteEngine {
    static constexpr bool kPostgres = false;
    static constexpr const char* kName = "SQLite";
    static QString NewUrl() {
        static QTemporaryDir dir;
        static int count = 0;
        return QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("test%1.db").arg(++count));
    }
    static std::unique_ptr<SqlBackend> Open(const QString& url) { return OpenSqlBackend(url); }
    static std::unique_ptr<SqlBackend> Open() { return Open(NewUrl()); }
};

struct PostgresEngine {
    static constexpr bool kPostgres = true;
    static constexpr const char* kName = "PostgreSQL";
    static QString NewUrl() { return PgTestInstance::Shared().CreateDatabase(); }
    static std::unique_ptr<SqlBackend> Open(const QString& url) { return OpenSqlBackend(url); }
    static std::unique_ptr<SqlBackend> Open() { return Open(NewUrl()); }
};

/// PostgreSQL behind a transaction pooler, on a database whose own defaults would break every
/// value conversion and bound nothing: what a connection needs, each transaction must set.
struct PooledPostgresEngine {
    static constexpr bool kPostgres = true;
    static constexpr const char* kName = "PostgreSQLPooled";
    static QString NewUrl() {
        const QString url = PgTestInstance::Shared().CreateDatabase();
        std::unique_ptr<SqlBackend> admin = OpenSqlBackend(PgTestInstance::Shared().Url());
        const QString database = QUrl(url).path().mid(1);
        admin->Execute(QStringLiteral("ALTER DATABASE \"%1\" SET DateStyle = 'SQL, DMY'").arg(database));
        admin->Execute(QStringLiteral("ALTER DATABASE \"%1\" SET IntervalStyle = 'sql_standard'").arg(database));
        return PgBouncerInstance::Shared().Pooled(url);
    }
    static SqlLimits Limits() {
        SqlLimits limits;
        limits.TransactionPooler = true;
        return limits;
    }
    static std::unique_ptr<SqlBackend> Open(const QString& url) { return OpenSqlBackend(url, Limits()); }
    static std::unique_ptr<SqlBackend> Open() { return Open(NewUrl()); }
};

using SqlEngines = ::testing::Types<SqliteEngine, PostgresEngine, PooledPostgresEngine>;

struct SqlEngineNames {
    template <class T> static std::string GetName(int) { return T::kName; }
};
