#pragma once
// Applies a client's delta to one table of the database.

#include "appserver/SqlBackend.h"

/// Applies every record of the delta to table, keyed by the table's primary key (a table without
/// one is keyed by the old values of all its columns). Updates set only the changed columns and
/// require every changed column to still hold its old value; deletes require the key and the old
/// values; inserts write the assigned columns. Delta fields that are not columns of the table
/// (calculated or joined) are ignored. A record that matches no row or breaks a constraint becomes
/// a TRecordError carrying the row as it now is. All records run in one transaction; when more
/// than maxErrors fail (-1: no limit) everything is rolled back, otherwise the rest is committed.
///
/// With the access of a client, a delta that holds a kind of change the access may not make to
/// the table, or a row of a company outside it (old or new values), is refused whole before
/// anything is written, and the rows written are entered in the server's journal.
QList<TRecordError> ResolveDelta(SqlBackend& db, const QString& table, const TDeltaPacket& delta,
                                 int maxErrors, int& errorCount, const SqlAccess* access = nullptr);
