#pragma once
// Creating a database: the schema script and the demo data.

#include "appserver/SqlBackend.h"

#include <QList>
#include <QVariantList>

/// Runs the schema script on the backend, in the engine's own dialect: BLOB becomes BYTEA on
/// PostgreSQL; on SQLite CHAR(n) columns compare without their trailing blanks, as CHAR does on
/// the server databases.
void CreateSchema(SqlBackend& db, const QString& schemaSql);

/// The table a CREATE TABLE statement creates, upper case (comment lines skipped).
QString CreatedTableName(const QString& createStatement);

/// Adds to each table of the script that already exists the columns its CREATE TABLE declares and
/// the table lacks, so that a database made before a column was added gains it. Only nullable
/// columns can be added to filled tables: a missing NOT NULL column is an EDatabaseError.
void AddMissingColumns(SqlBackend& db, const QString& schemaSql);

/// Runs each CREATE INDEX of the script whose index is missing and whose table exists, so that a
/// database made before an index was added gains it.
void CreateMissingIndexes(SqlBackend& db, const QString& schemaSql);

/// Inserts rows into table (columns by name, checked against the table) in one transaction.
void LoadTableRows(SqlBackend& db, const QString& table, const QStringList& columns,
                   const QList<QVariantList>& rows);

/// Loads every table of the demo data (anything with Name, Columns and Rows), one transaction each.
template <class Table> void LoadDemoTables(SqlBackend& db, const QList<Table>& tables) {
    for (const Table& t : tables)
        LoadTableRows(db, t.Name, t.Columns, t.Rows);
}

/// The text of db/schema.sql, from the "db" folder next to the programs, or from the source tree
/// when run from a build folder. Throws EInOutError when it cannot be found.
QString ReadSchemaFile();
