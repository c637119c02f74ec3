#pragma once
// The demo database on the tests' private PostgreSQL server, for fixtures that run on both engines.

#include "appserver/EmbeddedServer.h"
#include "appserver/SqlBackend.h"
#include "appserver/support/PgTestInstance.h"
#include "platform/connection/ConnectionTestServer.h"

namespace data_test {

/// A new database on the private PostgreSQL server with the demo data, as init-db seeds it.
inline QString NewPostgresDemoDatabase() {
    const QString url = PgTestInstance::Shared().CreateDatabase();
    const std::unique_ptr<SqlBackend> db = OpenSqlBackend(url);
    SeedDemoDatabase(*db, connection_test::kPassword, 40);
    return url;
}

} // namespace data_test
