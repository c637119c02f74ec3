#pragma once
// The server's own journal of the writes it carries out for clients (SV_BITAC): who, when, what
// kind, which table and how many rows. Written with the server's rights inside the transaction
// of the write, so that a write is never kept without its entry.

#include "appserver/SqlBackend.h"

#include <QDateTime>

struct JournalEntry {
    QString Session;
    QString User;
    QString Program;
    QDateTime Time;
    QChar Kind; // I insert, M modify, D delete, S a statement of "EjecutarSQL"
    QString Table;
    qint64 Rows = 0;
};

/// Appends the entry for the client of access; the backend's access is set back afterwards.
void WriteJournal(SqlBackend& db, const SqlAccess& access, QChar kind, const QString& table, qint64 rows);

/// The newest entries first, at most limit of them.
QList<JournalEntry> ReadJournal(SqlBackend& db, int limit);
