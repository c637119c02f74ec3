#pragma once
// The seam between the application server and its databases. One backend object is one
// database connection; it is used by one thread at a time.

#include "appserver/SqlAccess.h"
#include "appserver/SqlText.h"
#include "platform/remote/ProviderTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

/// Where a result column comes from; empty for an expression.
struct SqlColumnOrigin {
    QString Table;  // upper case
    QString Column; // upper case
};

/// The rows and metadata of one statement.
///
/// Values: Null() for SQL NULL; SMALLINT and INTEGER as qint32, BIGINT as qint64; NUMERIC and
/// floating columns as double; DATE as QDate, TIMESTAMP as QDateTime (local, no zone); TEXT and
/// strings as QString; blobs as QByteArray. CHAR(n) values come without their trailing blanks on
/// every engine: the padding carries nothing, and a value typed again must read as the same.
struct SqlResult {
    QList<TFieldDesc> Fields;       // names in upper case, types from the declared column types
    QList<SqlColumnOrigin> Origins; // one per field
    QList<QVariantList> Rows;       // Null for SQL NULL
    qint64 RowsAffected = 0;        // INSERT/UPDATE/DELETE
};

/// Bounds of every statement of one connection, and what the connection may keep between
/// transactions.
struct SqlLimits {
    int StatementTimeoutMs = 60000; // 0: unbounded
    int LockTimeoutMs = 10000;      // waiting for a lock another connection holds
    /// PostgreSQL is reached through a transaction pooler: consecutive transactions may run on
    /// different database sessions, so nothing (prepared statements, settings) is kept on one.
    bool TransactionPooler = false;
};

class SqlBackend {
public:
    virtual ~SqlBackend() = default;

    /// "SQLite" or "PostgreSQL".
    virtual QString EngineName() const = 0;
    /// How the engine reads SQL text.
    virtual SqlDialect Dialect() const = 0;

    /// Runs exactly one statement. Named ":NAME" placeholders are bound by name (case-insensitive)
    /// from params; a placeholder without a value is an error. More than one statement is refused.
    virtual SqlResult Execute(const QString& sql, const QList<TParamValue>& params = {}) = 0;

    /// Runs a script of several statements separated by ";" (schema creation only, never client SQL).
    virtual void ExecuteScript(const QString& script) = 0;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    /// False once the engine itself has ended a transaction that Begin() started (a failure that
    /// undoes everything, such as a full disk).
    virtual bool InTransaction() const { return true; }

    /// Client statements run under access until it is set back to null: they read only what it
    /// allows and write only what it allows, checked by the engine. The server's own statements
    /// (with access null) are not restricted. The access must outlive its use.
    virtual void SetAccess(const SqlAccess* access) = 0;

    /// Column names of the table's primary key, upper case, in key order.
    virtual QStringList PrimaryKey(const QString& table) = 0;

    /// The table's columns in table order (names upper case, declared types, Required for NOT
    /// NULL, InKey for primary-key columns); empty when there is no such table.
    virtual QList<TFieldDesc> TableColumns(const QString& table) = 0;

    /// Cancels the statement running now; callable from any thread while another uses the
    /// connection. The statement fails with EDatabaseError.
    virtual void Interrupt() = 0;
};

/// Sets the access of a client call on the backend and takes it away at the end of the scope.
class ScopedSqlAccess {
public:
    ScopedSqlAccess(SqlBackend& db, const SqlAccess& access) : FDb(db) { FDb.SetAccess(&access); }
    ~ScopedSqlAccess() { FDb.SetAccess(nullptr); }
    ScopedSqlAccess(const ScopedSqlAccess&) = delete;
    ScopedSqlAccess& operator=(const ScopedSqlAccess&) = delete;

private:
    SqlBackend& FDb;
};

/// Opens "sqlite:PATH" or "postgresql://..." (any libpq connection URI). Throws EDatabaseError.
std::unique_ptr<SqlBackend> OpenSqlBackend(const QString& url, const SqlLimits& limits = {});

/// Messages of a statement cut short.
QString SqlTimeoutMessage(int timeoutMs);
QString SqlCancelledMessage();
QString SqlLockTimeoutMessage(int timeoutMs);

/// Dates as the backends write them: "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss", with ".zzz" when the
/// time has milliseconds.
QString SqlDateText(const QDate& date);
QString SqlDateTimeText(const QDateTime& dateTime);
/// The same texts in UTF-8, for the engines' own calls.
QByteArray SqlDateUtf8(const QDate& date);
QByteArray SqlDateTimeUtf8(const QDateTime& dateTime);
/// Reads "yyyy-MM-dd[( |T)HH:mm[:ss[.f...]]]"; fractions finer than milliseconds are cut.
QDateTime SqlParseDateTime(QStringView text);
QDateTime SqlParseDateTime(const char* text, qsizetype size);
/// The date of "yyyy-MM-dd..." text; invalid when it is not one.
QDate SqlParseDate(const char* text, qsizetype size);
/// The text without its trailing blanks (CHAR(n) values).
QString SqlTrimFixed(QString text);

/// The message for a row the database refused because its key is taken, in the words users read:
/// the table and the columns of the key.
QString DuplicateKeyMessage(const QString& table, const QStringList& columns);
