#pragma once
// What the statements of one client call may do. The server sets it on its database connection
// for the length of the call; the backends enforce it with the engine's own means (SQLite's
// authorizer and per-connection views, PostgreSQL's roles and row-level security), so that no
// client text is trusted to say what it touches.

#include <QHash>
#include <QList>
#include <QString>

enum class SqlWriteKind { Insert, Modify, Delete };

struct SqlAccess {
    QString Session;      // the session the call belongs to, for the server's journal
    QString User;         // upper case
    QList<int> Companies; // rows of other companies are neither read nor written
    QString Program;      // upper case; empty for a suite session without a program
    QHash<QString, QString> Writes; // table (upper case) -> the kinds it may be written: "I", "M", "D"
    /// Set by a caller that has itself checked the company of every row its statements write and
    /// matches it in their conditions (the resolver): the engine then checks tables and kinds only.
    bool CompaniesChecked = false;

    bool MayWrite(const QString& table, SqlWriteKind kind) const;
    /// The tables a session without a program may read: the suite's own catalogue.
    bool MayReadWithoutProgram(const QString& table) const;
    /// The same for every call with the same table rights: statements prepared under one access
    /// are reused only under an equal one.
    QString Key() const;
};

/// Tables that no client statement reads or writes: password hashes, sessions, numbering, the
/// record of program starts, the server's journal, the program rights map and failed log-ins.
bool IsPrivateTable(const QString& table);

/// "No tiene permiso para insertar en la tabla X" and its two siblings.
QString WriteRefusal(const QString& table, SqlWriteKind kind);
