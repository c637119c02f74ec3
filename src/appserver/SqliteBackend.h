#pragma once
// The SQLite backend on the native library. It is set up to behave like the server databases:
// WAL journal, a busy timeout, Unicode UPPER/LOWER, case-sensitive LIKE, dates as ISO text
// ("yyyy-MM-dd", and "yyyy-MM-dd HH:mm:ss[.zzz]" for a time other than midnight) so that text
// comparison orders them as dates. Values bound as fixed strings are stored without their trailing
// blanks and read without them, as on PostgreSQL; with the schema's CHAR columns compared blank-insensitively
// (see CreateSchema) "=", functions and UPPER(...) LIKE behave as on PostgreSQL, while LIKE on the
// bare column also matches a pattern without a trailing "%".

#include "appserver/SqlBackend.h"
#include "appserver/SqlText.h"

#include <QHash>
#include <QSet>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteBackend final : public SqlBackend {
public:
    /// Opens (and creates when missing) the database file. Throws EDatabaseError.
    explicit SqliteBackend(const QString& path, const SqlLimits& limits = {});
    ~SqliteBackend() override;

    QString EngineName() const override { return QStringLiteral("SQLite"); }
    SqlDialect Dialect() const override { return SqlDialect::SQLite; }
    SqlResult Execute(const QString& sql, const QList<TParamValue>& params = {}) override;
    void ExecuteScript(const QString& script) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    QStringList PrimaryKey(const QString& table) override;
    QList<TFieldDesc> TableColumns(const QString& table) override;
    void Interrupt() override;
    /// Under an access, the tables with a company column, the users and the rights are read
    /// through temporary views of this connection that shadow them: the views pass only rows of
    /// the access's companies (and the user's own rights and mailbox password). A write goes to
    /// the table itself, where temporary triggers (made when a client statement first writes
    /// it; not for an access whose companies the caller checked) pass over rows of other
    /// companies and refuse new values of another company. The authorizer refuses everything
    /// else: other statements than SELECT, INSERT, UPDATE and DELETE, private tables, the tables
    /// behind the views, and writes the access does not allow.
    void SetAccess(const SqlAccess* access) override;

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    /// How a result column's values are read.
    enum class ColumnKind { Dynamic, Int32, Int64, Double, Decimal, Bool, Date, DateTime, Time, Text, Fixed, Blob };

    struct Statement {
        StmtPtr Stmt;
        QStringList ParamNames;
        QList<TFieldDesc> Fields;
        QList<SqlColumnOrigin> Origins;
        std::vector<ColumnKind> Kinds;
        /// The bytes of the text and blob values bound for the current run, one per parameter:
        /// the engine reads them in place, without a copy of its own, until the run's end clears
        /// the bindings.
        std::vector<QByteArray> Bound;
        bool ReadOnly = true;
        bool SchemaChange = false;
    };

    Statement& Prepare(const QString& sql);
    static int Authorize(void* self, int action, const char* first, const char* second, const char* schema,
                         const char* inner);
    void CreateClientViews();
    /// The company triggers of a table, made the first time a client statement writes it.
    void EnsureCompanyTriggers(const QString& table);
    /// Forgets the triggers made in a transaction that did not commit.
    void ForgetUncommittedTriggers();
    /// Runs work as the server's own statements, whatever access is set.
    template <class Work> auto AsServer(Work work);
    void Bind(Statement& st, const QList<TParamValue>& params);
    [[noreturn]] void Fail(const QString& context = QString()) const;
    static int OnProgress(void* self);

    std::unique_ptr<sqlite3, DbCloser> FDb;
    QHash<QString, std::shared_ptr<Statement>> FStatements;
    bool FSchemaChanged = false;
    SqlLimits FLimits;
    // Whether the statement running now is bounded in time, and by when it must end: its clock
    // starts at the engine's first progress call (time_since_epoch 0 until then), so that the
    // many short statements of a batch never read the clock.
    bool FTimed = false;
    std::chrono::steady_clock::time_point FDeadline{};
    bool FTimedOut = false;
    std::atomic<bool> FInterrupted{false};
    const SqlAccess* FAccess = nullptr;
    QString FAccessKey;
    QString FRefusal;        // why the authorizer refused the statement being prepared
    bool FViewsReady = false;
    bool FViewsUncommitted = false; // made in the transaction still open
    QStringList FTables;     // the tables of the database, upper case
    QStringList FShadowed;   // the tables behind a view of this connection
    QString FWriteTarget;    // the table behind a view that the statement being prepared writes
    QStringList FCompanyTables;          // the tables behind a view that have a company column
    QSet<QString> FTriggered;            // company tables whose triggers exist on this connection
    QSet<QString> FTriggeredUncommitted; // of those, made in the transaction still open
};
