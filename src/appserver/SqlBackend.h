#pragma once
// The seam between the application server and its databases. One backend object is one
// database connection; it is used by one thread at a time.

#include "platform/remote/ProviderTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

/// The rows and metadata of one statement.
struct SqlResult {
    QList<TFieldDesc> Fields;   // names in upper case, types from the declared column types
    QList<QVariantList> Rows;   // Null for SQL NULL
    qint64 RowsAffected = 0;    // INSERT/UPDATE/DELETE
};

class SqlBackend {
public:
    virtual ~SqlBackend() = default;

    /// "SQLite" or "PostgreSQL".
    virtual QString EngineName() const = 0;

    /// Runs exactly one statement. Named ":NAME" placeholders are bound by name (case-insensitive)
    /// from params; a placeholder without a value is an error. More than one statement is refused.
    virtual SqlResult Execute(const QString& sql, const QList<TParamValue>& params = {}) = 0;

    /// Runs a script of several statements separated by ";" (schema creation only, never client SQL).
    virtual void ExecuteScript(const QString& script) = 0;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    /// Column names of the table's primary key, upper case, in key order.
    virtual QStringList PrimaryKey(const QString& table) = 0;
};

/// Opens "sqlite:PATH" or "postgresql://..." (any libpq connection URI). Throws EDatabaseError.
std::unique_ptr<SqlBackend> OpenSqlBackend(const QString& url);
