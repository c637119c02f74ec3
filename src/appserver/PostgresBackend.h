#pragma once
// The PostgreSQL backend on native libpq. Named ":PARAM" placeholders become "$n" parameters with
// types from the client's values; column names come back in upper case, as the suite writes them.

#include "appserver/SqlBackend.h"

#include <QHash>
#include <atomic>
#include <memory>
#include <mutex>

struct pg_conn;
struct pg_result;
struct pg_cancel;

class PostgresBackend final : public SqlBackend {
public:
    /// Connects with a libpq connection URI ("postgresql://user@host:port/database").
    /// The value formats and the limits (statement_timeout, lock_timeout) are session settings of
    /// the connection, or, behind a transaction pooler, settings of each transaction.
    PostgresBackend(const QString& url, const SqlLimits& limits = {});
    ~PostgresBackend() override;

    QString EngineName() const override { return QStringLiteral("PostgreSQL"); }
    SqlDialect Dialect() const override { return SqlDialect::PostgreSQL; }
    SqlResult Execute(const QString& sql, const QList<TParamValue>& params = {}) override;
    void ExecuteScript(const QString& script) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    QStringList PrimaryKey(const QString& table) override;
    QList<TFieldDesc> TableColumns(const QString& table) override;
    void Interrupt() override;
    /// Client statements run in a transaction (their own when none is open) under the client role
    /// of PostgresRights.h, with the access's user, companies, program and writes as the
    /// transaction's settings; the role's grants and row-level security decide what they read and
    /// write. Their text is checked first (SELECT, WITH, VALUES, INSERT, UPDATE and DELETE only,
    /// no private table named, a write only to a table and of a kind the access allows), and a
    /// statement the engine ran as anything else is refused and its transaction undone.
    void SetAccess(const SqlAccess* access) override;

private:
    struct ConnCloser {
        void operator()(pg_conn* c) const;
    };
    struct ResultClearer {
        void operator()(pg_result* r) const;
    };
    struct CancelFreer {
        void operator()(pg_cancel* c) const;
    };
    void RenewCancel();
    using ResultPtr = std::unique_ptr<pg_result, ResultClearer>;

    /// A column of a table, as the catalogs declare it.
    struct CatalogColumn {
        QString Name;
        bool NotNull = false;
        bool InKey = false;
    };
    struct CatalogTable {
        QString Name;
        QHash<int, CatalogColumn> Columns; // by attribute number
    };

    ResultPtr Run(const QString& sql, const QList<TParamValue>& params);
    void Reconnect();
    /// The unique indexes of the tables, for the message of a duplicate key a client statement
    /// meets: row-level security keeps the key out of the engine's own.
    void LoadUniqueKeys();
    /// The connection's own settings (value formats, limits) when every transaction must set
    /// them for itself, behind a pooler: one SELECT of set_config(..., true) calls; empty when
    /// the session holds them. Begin() runs them with the BEGIN, before an access's settings,
    /// and a statement outside a transaction runs after them in one implicit transaction, so
    /// nothing of them outlives the transaction.
    QByteArray TransactionSettings() const;
    ResultPtr RunAfterSettings(const QByteArray& settings, const QByteArray& sql, int count, const unsigned int* types,
                               const char* const* values, const int* lengths, const int* formats);
    void CheckClientStatement(const QString& sql);
    void CheckClientText(const QString& sql) const;
    void CheckClientCommand(pg_result* result) const;
    /// The settings that put a transaction under an access: the client role last.
    QByteArray AccessSettings(const SqlAccess& access) const;
    /// Puts the transaction open now under the access set (or back under the server's own role)
    /// when it is not already; every transaction's set-up happens here and in Begin().
    void SetUpTransaction();
    ResultPtr Check(ResultPtr result, const QString& context = QString()) const;
    void SimpleCommand(const char* command);
    void ForgetSchema();
    const CatalogTable& Table(unsigned int oid);

    std::unique_ptr<pg_conn, ConnCloser> FConn;
    SqlLimits FLimits;
    std::mutex FCancelLock; // the cancel handle is used from the thread that interrupts
    std::unique_ptr<pg_cancel, CancelFreer> FCancel;
    std::atomic<bool> FInterrupted{false};
    struct Prepared {
        QByteArray Name;
        QStringList ParamNames;
    };
    QHash<QString, Prepared> FPrepared; // by SQL text and parameter types; never behind a pooler
    QHash<unsigned int, CatalogTable> FTables;
    int FNextStatement = 0;
    const SqlAccess* FAccess = nullptr;
    QString FAccessKey;
    QHash<QString, QString> FCheckedStatements; // by access key and text: the refusal, or empty
    QHash<QString, QPair<QString, QStringList>> FUniqueKeys; // index -> table and columns
    QByteArray FSearchPath;      // the connection's own, behind the client views
    QByteArray FWantedSettings;  // of FAccess; empty for the server's own statements
    QByteArray FSettingsInForce; // of the transaction open now
};
