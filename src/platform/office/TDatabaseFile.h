#pragma once
// A database file of the database export: an SQLite file written through libsqlite3, with RAII
// around the connection and its statements. Failures raise Exception with SQLite's message.

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class TDatabaseFile {
public:
    /// One prepared statement; values are bound by 1-based position.
    class TStatement {
    public:
        int ColumnCount() const;
        QString ColumnName(int index) const;
        /// The column's declared type as written in CREATE TABLE ("VARCHAR (10)", "DOUBLE").
        QString ColumnDeclType(int index) const;

        /// Null (or an invalid variant) binds NULL, a byte array a BLOB, whole numbers and
        /// booleans an INTEGER, floats a REAL, anything else its text.
        void Bind(int position, const QVariant& value);
        /// Runs the statement to its end and makes it ready to run again.
        void Execute();

    private:
        friend class TDatabaseFile;
        struct TFinalizer {
            void operator()(sqlite3_stmt* statement) const;
        };
        TStatement(sqlite3* db, sqlite3_stmt* statement) : FDb(db), FStatement(statement) {}

        sqlite3* FDb;
        std::unique_ptr<sqlite3_stmt, TFinalizer> FStatement;
    };

    /// Creates a new database file at `fileName`; a file already there is replaced.
    explicit TDatabaseFile(const QString& fileName);
    ~TDatabaseFile();

    TDatabaseFile(const TDatabaseFile&) = delete;
    TDatabaseFile& operator=(const TDatabaseFile&) = delete;

    const QString& FileName() const { return FFileName; }
    /// Runs one statement that returns no rows.
    void Execute(const QString& sql);
    TStatement Prepare(const QString& sql);

    /// An identifier quoted for SQL, whatever characters it holds.
    static QString QuoteName(const QString& name);

private:
    struct TCloser {
        void operator()(sqlite3* db) const;
    };
    [[noreturn]] void Fail() const;

    QString FFileName;
    std::unique_ptr<sqlite3, TCloser> FDb;
};
