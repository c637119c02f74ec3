#pragma once
// The demo database on the tests' private PostgreSQL server, for fixtures that run on both engines.

#include "appserver/EmbeddedServer.h"
#include "appserver/SqlBackend.h"
#include "appserver/support/PgTestInstance.h"
#include "platform/connection/ConnectionTestServer.h"

#include <gtest/gtest.h>

#include <string>

namespace data_test {

/// A new database on the private PostgreSQL server with the demo data, as init-db seeds it.
inline QString NewPostgresDemoDatabase() {
    const QString url = PgTestInstance::Shared().CreateDatabase();
    const std::unique_ptr<SqlBackend> db = OpenSqlBackend(url);
    SeedDemoDatabase(*db, connection_test::kPassword, 40);
    return url;
}

/// A fixture run on SQLite and on PostgreSQL, where the client role and row-level security
/// decide what the form's statements may do; Base gives the SQLite database.
template <class Base>
class OnBothEngines : public Base, public ::testing::WithParamInterface<bool> {
protected:
    QString DatabaseUrl() override { return GetParam() ? NewPostgresDemoDatabase() : Base::DatabaseUrl(); }
};

inline std::string EngineName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "PostgreSQL" : "SQLite";
}

} // namespace data_test
