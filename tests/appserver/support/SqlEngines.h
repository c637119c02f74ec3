/*
 * Gives typed SQL tests one interface over two engines: a test suite takes SqlEngines as its type
 * list and calls Open on its parameter, which connects to the database that NewUrl has just named
 * or created.
 */
#pragma once
// The engines the SQL tests run against; each Open() gives a backend on a fresh, empty database.

#include "appserver/SqlBackend.h"
#include "appserver/support/PgTestInstance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

struct SqliteEngine {
    static constexpr bool kPostgres = false;
    static QString NewUrl() {
        // The static folder lasts until the program ends, and the counter yields test1.db,
        // test2.db and so on, so no two calls share a file.
        static QTemporaryDir dir;
        static int count = 0;
        return QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("test%1.db").arg(++count));
    }
    static std::unique_ptr<SqlBackend> Open() { return OpenSqlBackend(NewUrl()); }
};

struct PostgresEngine {
    static constexpr bool kPostgres = true;
    static QString NewUrl() { return PgTestInstance::Shared().CreateDatabase(); }
    static std::unique_ptr<SqlBackend> Open() { return OpenSqlBackend(NewUrl()); }
};

using SqlEngines = ::testing::Types<SqliteEngine, PostgresEngine>;

struct SqlEngineNames {
    template <class T> static std::string GetName(int) { return T::kPostgres ? "PostgreSQL" : "SQLite"; }
};
