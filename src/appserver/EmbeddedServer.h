#pragma once
// The embedded default: the application server in this process on an SQLite file below the suite
// root, created with the schema and the demo data on first start. The initial password of the
// demo users is chosen at random and written once, readable by the owner only, to
// "<root>/zdblocal/clave-inicial.txt"; it is never logged.

#include "appserver/AppServerCore.h"
#include "appserver/SqlBackend.h"

#include <QString>
#include <memory>

/// "<root>/zdblocal/tesmar.db".
QString EmbeddedDatabaseFile();
/// "<root>/zdblocal/clave-inicial.txt".
QString EmbeddedPasswordFile();

/// Fills an empty database: the suite schema, the server's tables, the demo data of `employees`
/// employees (spread over `locations` locations when more than one per working dependency), and
/// `password` as the log-in password of every demo user (stored hashed).
void SeedDemoDatabase(SqlBackend& db, const QString& password, int employees = 300, int locations = 0);

/// Creates the embedded database when it does not exist yet and installs the in-process server
/// on it (a blank computer name then reaches it). Returns the server. Idempotent within the
/// process; two processes starting at once create the database only once. Raises Exception
/// (EInOutError, EDatabaseError) when the database cannot be created or opened.
std::shared_ptr<AppServerCore> StartEmbeddedServer();
/// Removes the in-process server started by StartEmbeddedServer (the file stays).
void StopEmbeddedServer();
