#include "appserver/Resolver.h"

#include "appserver/Journal.h"
#include "appserver/SqlText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <optional>

namespace {

const QString kChangedMessage = QStringLiteral("Registro no encontrado o modificado por otro usuario");

// Records under one savepoint at most: what a failure makes run again.
constexpr qsizetype kBatchRecords = 500;

/// The journal's letter for a record's change.
QChar JournalKind(TUpdateStatus status) {
    return status == TUpdateStatus::usInserted ? u'I' : status == TUpdateStatus::usModified ? u'M' : u'D';
}

// Memo types count as blobs here. Such columns are left out of the WHERE clause of a table without
// a key and of the old-value checks of a delete, but an update that changes one still compares its
// old value.
bool IsBlobType(TFieldType t) {
    using enum TFieldType;
    return t == ftBlob || t == ftGraphic || t == ftBytes || t == ftVarBytes || t == ftMemo ||
           t == ftFmtMemo || t == ftWideMemo;
}

bool IsFixedType(TFieldType t) {
    return t == TFieldType::ftFixedChar || t == TFieldType::ftFixedWideChar;
}

/// One statement under construction: its text and its bound values (never spliced).
struct Statement {
    QString Sql;
    QList<TParamValue> Params;

    /// The value's placeholder, ":Pn".
    QString Bind(const TFieldDesc& column, const QVariant& value) {
        Add(column, value);
        return u':' + Params.last().Name;
    }
    /// Binds the value as parameter i, which exists.
    void Set(qsizetype i, const TFieldDesc& column, const QVariant& value) {
        TParamValue& p = Params[i];
        p.DataType = column.DataType;
        if (VarIsEmpty(value))
            p.Value = Null();
        else
            p.Value = value;
    }
    /// Binds the value as the next parameter, "Pn".
    void Add(const TFieldDesc& column, const QVariant& value) {
        static const QStringList names = [] {
            QStringList list;
            for (int i = 1; i <= 512; ++i)
                list << QStringLiteral("P%1").arg(i);
            return list;
        }();
        const QString name = Params.size() < names.size() ? names[Params.size()]
                                                          : QStringLiteral("P%1").arg(Params.size() + 1);
        Params << TParamValue{name, column.DataType, VarIsEmpty(value) ? Null() : value};
    }
};

class TableResolver {
public:
    TableResolver(SqlBackend& db, const QString& table, const QList<TFieldDesc>& deltaFields)
        : FDb(db), FTable(table) {
        FColumns = db.TableColumns(table);
        // An empty column list is how the backend reports that there is no such table.
        if (FColumns.isEmpty()) throw EDatabaseError(QStringLiteral("Table not found: %1").arg(table));
        FKey = db.PrimaryKey(table);
        FSqlite = db.EngineName() == u"SQLite";
        for (const TFieldDesc& f : deltaFields) {
            const QString name = f.Name.toUpper();
            qsizetype found = -1;
            for (qsizetype c = 0; c < FColumns.size(); ++c)
                if (FColumns[c].Name == name) found = c;
            // A field without a column still gets an entry, so positions here stay equal to
            // positions in the records' value lists. Fields NAME, TOTAL, ID over columns ID, NAME
            // give 1, -1, 0.
            FColumnOf << found;
        }
    }

    /// Runs one record; returns the rows it touched.
    qint64 Apply(const TDeltaRecord& r) {
        switch (r.Status) {
        case TUpdateStatus::usModified:
            return Update(r);
        case TUpdateStatus::usDeleted:
            return Delete(r);
        case TUpdateStatus::usInserted:
            return Insert(r);
        case TUpdateStatus::usUnmodified:
            break;
        }
        // An unmodified record reports one row because ResolveDelta takes zero as a conflict.
        return 1;
    }

    /// Throws when the client may not make the record's change: the kind is not allowed on the
    /// table, or the old or new values name a company outside the access.
    void Check(const TDeltaRecord& r, const SqlAccess& access) const {
        SqlWriteKind kind = SqlWriteKind::Insert;
        if (r.Status == TUpdateStatus::usUnmodified) return;
        if (r.Status == TUpdateStatus::usModified) kind = SqlWriteKind::Modify;
        if (r.Status == TUpdateStatus::usDeleted) kind = SqlWriteKind::Delete;
        if (!access.MayWrite(FTable, kind)) throw EDatabaseError(WriteRefusal(FTable, kind));
        const qsizetype company = ColumnIndex(QStringLiteral("COD_EMPR"));
        if (company < 0) return;
        const qsizetype field = FColumnOf.indexOf(company);
        auto check = [&](const QVariant& value) {
            if (!VarIsClear(value) && access.Companies.contains(value.toInt())) return;
            throw EDatabaseError(VarIsClear(value)
                                     ? QStringLiteral("No tiene permiso para escribir filas sin empresa en la tabla %1")
                                           .arg(FTable)
                                     : QStringLiteral("No tiene permiso para escribir datos de la empresa %1")
                                           .arg(value.toInt()));
        };
        if (kind != SqlWriteKind::Insert) check(At(r.OldValues, field));
        if (kind == SqlWriteKind::Insert || (kind == SqlWriteKind::Modify && !VarIsEmpty(At(r.NewValues, field))))
            check(At(r.NewValues, field));
    }

    /// The row the record names as it is now, in delta field order; empty when there is none.
    QVariantList CurrentValues(const TDeltaRecord& r) {
        // An inserted record has no old row, so its key is looked up in the new values; the others
        // are found by the key they were fetched with.
        const QVariantList& keyValues = r.Status == TUpdateStatus::usInserted ? r.NewValues : r.OldValues;
        Statement st;
        QStringList where;
        if (FKey.isEmpty()) return {};
        for (const QString& k : FKey) {
            const qsizetype field = FColumnOf.indexOf(ColumnIndex(k));
            // Without all key columns in the delta the row can't be singled out, so no values are
            // returned instead of those of some other row.
            if (field < 0) return {};
            where << Match(st, FColumns[ColumnIndex(k)], At(keyValues, field));
        }
        QStringList names;
        for (const TFieldDesc& c : FColumns)
            names << c.Name;
        // The columns are selected in FColumns order, which lets the entries of FColumnOf serve
        // directly as indexes into the result row.
        st.Sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(u", "), FTable, where.join(u" AND "));
        const SqlResult found = FDb.Execute(st.Sql, st.Params);
        if (found.Rows.isEmpty()) return {};
        QVariantList values;
        // Puts the row back into delta field order; fields that are not columns keep their place
        // as Unassigned.
        for (qsizetype field = 0; field < FColumnOf.size(); ++field)
            values << (FColumnOf[field] < 0 ? Unassigned() : found.Rows[0][FColumnOf[field]]);
        return values;
    }

private:
    static QVariant At(const QVariantList& values, qsizetype i) {
        return i >= 0 && i < values.size() ? values[i] : QVariant();
    }

    qsizetype ColumnIndex(const QString& name) const {
        for (qsizetype c = 0; c < FColumns.size(); ++c)
            if (FColumns[c].Name == name) return c;
        return -1;
    }

    /// "column = :Pn", NULL-safe; fixed strings compare without their padding on SQLite, as the
    /// server databases compare CHAR values. PostgreSQL keeps microseconds that a fetched value
    /// (milliseconds) does not carry, so its time stamps compare at millisecond precision. SQLite
    /// keeps dates as text, which other programs may write in another spelling of the same
    /// moment ("2024-05-01 00:00:00" for "2024-05-01"): they compare as the moments they name.
    QString Match(Statement& st, const TFieldDesc& column, const QVariant& oldValue) const {
        if (VarIsClear(oldValue)) return column.Name + QStringLiteral(" IS NULL");
        const bool stamp =
            column.DataType == TFieldType::ftDateTime || column.DataType == TFieldType::ftTimeStamp;
        if (FSqlite && (stamp || column.DataType == TFieldType::ftDate))
            return QStringLiteral("julianday(%1) = julianday(%2)").arg(column.Name, st.Bind(column, oldValue));
        QString condition =
            (!FSqlite && stamp ? QStringLiteral("date_trunc('milliseconds', %1)").arg(column.Name)
                               : column.Name) +
            QStringLiteral(" = ") + st.Bind(column, oldValue);
        if (FSqlite && IsFixedType(column.DataType)) condition += QStringLiteral(" COLLATE RTRIM");
        return condition;
    }

    /// The key part of a WHERE clause: the key columns, or every comparable column without a key.
    QStringList KeyConditions(Statement& st, const TDeltaRecord& r, QList<qsizetype>& used) const {
        for (const QString& k : FKey)
            if (FColumnOf.indexOf(ColumnIndex(k)) < 0)
                throw EDatabaseError(
                    QStringLiteral("Key column %1 of %2 is missing from the data").arg(k, FTable));
        QStringList where;
        for (qsizetype field = 0; field < FColumnOf.size(); ++field) {
            const qsizetype c = FColumnOf[field];
            if (c < 0) continue;
            // The company is matched too, so that the old values checked against the client's
            // companies are the row's own.
            const bool inKey = FKey.isEmpty() ? !IsBlobType(FColumns[c].DataType)
                                              : FKey.contains(FColumns[c].Name) || FColumns[c].Name == u"COD_EMPR";
            if (!inKey) continue;
            where << Match(st, FColumns[c], At(r.OldValues, field));
            used << c;
        }
        return where;
    }

    // Binds the new values first and the conditions after them. Changing NAME from A to B in the
    // row with key ID 7 gives "SET NAME = :P1 WHERE ID = :P2 AND NAME = :P3" with B, 7 and A.
    qint64 Update(const TDeltaRecord& r) {
        Statement st;
        QStringList sets;
        QList<qsizetype> changed;
        for (qsizetype field = 0; field < FColumnOf.size(); ++field) {
            const qsizetype c = FColumnOf[field];
            // An unassigned new value means the field was not touched and stays out of the SET
            // list.
            if (c < 0 || VarIsEmpty(At(r.NewValues, field))) continue;
            sets << FColumns[c].Name + QStringLiteral(" = ") + st.Bind(FColumns[c], r.NewValues[field]);
            changed << field;
        }
        if (sets.isEmpty()) return 1; // only calculated or joined fields changed
        QList<qsizetype> used;
        QStringList where = KeyConditions(st, r, used);
        for (qsizetype field : changed) {
            const qsizetype c = FColumnOf[field];
            if (!used.contains(c)) where << Match(st, FColumns[c], At(r.OldValues, field));
        }
        st.Sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(FTable, sets.join(u", "), where.join(u" AND "));
        return FDb.Execute(st.Sql, st.Params).RowsAffected;
    }

    qint64 Delete(const TDeltaRecord& r) {
        Statement st;
        QList<qsizetype> used;
        QStringList where = KeyConditions(st, r, used);
        for (qsizetype field = 0; field < FColumnOf.size(); ++field) {
            const qsizetype c = FColumnOf[field];
            // Blobs are not compared, and a field beyond the end of a short OldValues list adds no
            // condition.
            if (c < 0 || used.contains(c) || IsBlobType(FColumns[c].DataType) || field >= r.OldValues.size())
                continue;
            where << Match(st, FColumns[c], r.OldValues[field]);
        }
        st.Sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(FTable, where.join(u" AND "));
        return FDb.Execute(st.Sql, st.Params).RowsAffected;
    }

    qint64 Insert(const TDeltaRecord& r) {
        // Which columns the record assigns; records of one shape share their text, and a batch is
        // mostly of one shape, so the last one is kept at hand. The values go into the same
        // parameters every time: their names stay, only the values are set again.
        Statement& st = FInsert;
        FShape.clear();
        qsizetype bound = 0;
        for (qsizetype field = 0; field < FColumnOf.size(); ++field) {
            const qsizetype c = FColumnOf[field];
            if (c < 0 || VarIsEmpty(At(r.NewValues, field))) continue;
            if (bound < st.Params.size())
                st.Set(bound, FColumns[c], r.NewValues[field]);
            else
                st.Add(FColumns[c], r.NewValues[field]);
            ++bound;
            FShape << c;
        }
        st.Params.resize(bound);
        if (FShape.isEmpty()) throw EDatabaseError(QStringLiteral("The record has no values to insert"));
        if (FShape != FLastShape || !FLastSql) {
            FLastShape = FShape;
            FLastSql = &FInsertSql[FShape];
        }
        QString& sql = *FLastSql;
        const QList<qsizetype>& columns = FShape;
        if (sql.isEmpty()) {
            QStringList names, values;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                names << FColumns[columns[i]].Name;
                values << u':' + st.Params[i].Name;
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(FTable, names.join(u", "), values.join(u", "));
        }
        return FDb.Execute(sql, st.Params).RowsAffected;
    }

    SqlBackend& FDb;
    QString FTable;
    QList<TFieldDesc> FColumns;
    QStringList FKey;
    QList<qsizetype> FColumnOf; // per delta field: index into FColumns, -1 when not a column
    bool FSqlite = false;
    QHash<QList<qsizetype>, QString> FInsertSql;
    Statement FInsert; // the parameters of the last insert
    QList<qsizetype> FShape, FLastShape;
    QString* FLastSql = nullptr; // FInsertSql's text for FLastShape, taken again whenever a shape is added
};

} // namespace

QList<TRecordError> ResolveDelta(SqlBackend& db, const QString& table, const TDeltaPacket& delta,
                                 int maxErrors, int& errorCount, const SqlAccess* access) {
    errorCount = 0;
    if (!IsSqlIdentifier(table))
        throw EDatabaseError(QStringLiteral("Unable to resolve the table of the statement"));
    TableResolver resolver(db, table.toUpper(), delta.Fields);
    // Refused whole, before anything is written. Every record's companies are checked here and
    // matched in the statements' conditions, so the engine need not check them row by row again.
    SqlAccess checked;
    if (access) {
        for (const TDeltaRecord& record : delta.Records)
            resolver.Check(record, *access);
        checked = *access;
        checked.CompaniesChecked = true;
        db.SetAccess(&checked);
    }
    const struct Restore {
        SqlBackend& Db;
        const SqlAccess* Access;
        ~Restore() {
            if (Access) Db.SetAccess(Access);
        }
    } restore{db, access};
    QHash<QChar, qint64> written; // rows per kind, for the journal
    QList<TRecordError> errors;
    const QString savepoint = QStringLiteral("SAVEPOINT APPLY_BATCH");
    const QString release = QStringLiteral("RELEASE SAVEPOINT APPLY_BATCH");
    const QString undo = QStringLiteral("ROLLBACK TO SAVEPOINT APPLY_BATCH");
    // A failed statement aborts a whole PostgreSQL transaction, so the records run there in
    // batches, each under one savepoint: a savepoint per record would cost every record three
    // round trips. A record that fails undoes its batch; the records before it run again as a
    // batch of their own, and then the failed one is reported with the error it met, in the
    // state it met it. SQLite undoes just the failed statement by itself and needs no savepoint.
    const bool savepoints = db.EngineName() != u"SQLite";
    const qsizetype count = delta.Records.size();
    db.Begin();
    try {
        qsizetype next = 0;
        // A record that failed, reported once the records before it are written again.
        std::optional<TRecordError> failed;
        while (next < count) {
            if (failed && failed->RecordIndex == next) {
                failed->CurrentValues = resolver.CurrentValues(delta.Records[next]);
                errors << *failed;
                failed.reset();
                ++errorCount;
                if (maxErrors >= 0 && errorCount > maxErrors) {
                    db.Rollback();
                    return errors;
                }
                ++next;
                continue;
            }
            const qsizetype end = qMin(next + kBatchRecords, failed ? qsizetype(failed->RecordIndex) : count);
            if (savepoints) db.Execute(savepoint);
            QHash<QChar, qint64> batch;
            TRecordError error;
            qsizetype i = next;
            for (; i < end && error.Message.isEmpty(); ++i) {
                const TDeltaRecord& record = delta.Records[i];
                try {
                    if (resolver.Apply(record) == 0) error.Message = kChangedMessage;
                } catch (const EDatabaseError& e) {
                    error.Message = e.Message();
                    error.ErrorCode = 1;
                }
                if (error.Message.isEmpty() && record.Status != TUpdateStatus::usUnmodified)
                    ++batch[JournalKind(record.Status)];
            }
            if (error.Message.isEmpty()) {
                if (savepoints) db.Execute(release);
                next = end;
            } else {
                error.RecordIndex = int(i - 1);
                if (savepoints) {
                    db.Execute(undo);
                    db.Execute(release);
                    batch.clear();
                } else {
                    next = i - 1;
                }
                // A failure that ended the whole transaction fails the whole apply: nothing is kept.
                if (!db.InTransaction()) throw EDatabaseError(error.Message);
                failed = error;
            }
            for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
                written[it.key()] += it.value();
        }
        if (access)
            for (auto it = written.constBegin(); it != written.constEnd(); ++it)
                WriteJournal(db, checked, it.key(), table.toUpper(), it.value());
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
    return errors;
}
