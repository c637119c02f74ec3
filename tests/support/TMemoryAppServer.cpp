/*
 * Serves tables from memory and applies change packets to them. Provider names are upper-cased on
 * the way in and on lookup, so they match in any case. AS_GetRecords turns parameters into column
 * conditions and returns the rows that meet all of them. AS_ApplyUpdates works through the delta
 * in order on the live rows, collects errors, and puts back a copy of the rows if there are too
 * many. Both count their calls in public fields.
 */
#include "support/TMemoryAppServer.h"

#include "platform/db/DBConsts.h"
#include "platform/db/FieldValues.h"
#include "platform/rtl/Variants.h"

namespace {
// Gives indexes into the field list. The fallback to every column matters: with an empty list
// sameKey would be true for any two rows, and findRow would return the first row it looked at.
QList<int> keyColumns(const QList<TFieldDesc>& fields) {
    QList<int> keys;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].InKey) keys << i;
    if (keys.isEmpty())
        for (int i = 0; i < fields.size(); ++i)
            keys << i;
    return keys;
}

// value(k) gives an invalid QVariant for a row shorter than the key index, where operator[] would
// run out of range.
bool sameKey(const QVariantList& a, const QVariantList& b, const QList<int>& keys) {
    for (int k : keys)
        if (!SameFieldValue(a.value(k), b.value(k))) return false;
    return true;
}

// Returns the first match or -1. `skip` leaves one row out, so a row being modified isn't taken
// for a duplicate of itself.
int findRow(const QList<QVariantList>& rows, const QVariantList& key, const QList<int>& keys, int skip = -1) {
    for (int i = 0; i < rows.size(); ++i)
        if (i != skip && sameKey(rows[i], key, keys)) return i;
    return -1;
}

const char* const SRecordChanged = "Record not found or changed by another user";
} // namespace

void TMemoryAppServer::AddTable(const QString& providerName, const QList<TFieldDesc>& fields,
                                const QList<QVariantList>& rows) {
    FTables.insert(providerName.toUpper(), Table{fields, rows});
}

TMemoryAppServer::Table& TMemoryAppServer::TableOf(const QString& providerName) {
    auto it = FTables.find(providerName.toUpper());
    if (it == FTables.end()) DatabaseError(QStringLiteral("Provider not found: %1").arg(providerName));
    return it.value();
}

TDataPacketData TMemoryAppServer::AS_GetRecords(const QString& providerName, const QString&,
                                                const QList<TParamValue>& params) {
    // Counted before the lookup, so a request for an unknown provider counts too.
    ++GetRecordsCount;
    const Table& table = TableOf(providerName);
    QList<QPair<int, QVariant>> conditions;
    for (const TParamValue& p : params) {
        for (int i = 0; i < table.Fields.size(); ++i) {
            const QString& column = table.Fields[i].Name;
            const QString name = p.Name;
            // Only the first underscore splits off a prefix: P_COD_PAIS also matches column
            // COD_PAIS. A leading underscore (index 0) is no prefix.
            const int underscore = int(name.indexOf(QLatin1Char('_')));
            if (name.compare(column, Qt::CaseInsensitive) == 0 ||
                (underscore > 0 && name.mid(underscore + 1).compare(column, Qt::CaseInsensitive) == 0)) {
                conditions << qMakePair(i, p.Value);
                // The first matching column wins. A parameter that matches no column adds no
                // condition and so filters nothing.
                break;
            }
        }
    }
    TDataPacketData data;
    data.Fields = table.Fields;
    for (const QVariantList& row : table.Rows) {
        bool keep = true;
        for (const auto& c : conditions)
            if (!SameFieldValue(CanonicalFieldValue(table.Fields[c.first].DataType, row.value(c.first)),
                                CanonicalFieldValue(table.Fields[c.first].DataType, c.second)))
                keep = false;
        if (keep) data.Rows << row;
    }
    return data;
}

QList<TRecordError> TMemoryAppServer::AS_ApplyUpdates(const QString& providerName, const QString&,
                                                      const TDeltaPacket& delta, int maxErrors,
                                                      int& errorCount) {
    ++ApplyCount;
    LastDelta = delta;
    Table& table = TableOf(providerName);
    // Taken before the first change, as the state to return to when the error limit is passed.
    const QList<QVariantList> before = table.Rows;
    const QList<int> keys = keyColumns(table.Fields);
    QList<TRecordError> errors;
    errorCount = 0;
    // `row` is -1 when there is no stored row to report. CurrentValues include what earlier
    // records of the same delta have already changed.
    auto fail = [&](int index, const char* message, int row) {
        TRecordError e;
        e.RecordIndex = index;
        e.Message = QString::fromLatin1(message);
        if (row >= 0) e.CurrentValues = table.Rows[row];
        errors << e;
        ++errorCount;
    };
    for (int i = 0; i < delta.Records.size(); ++i) {
        const TDeltaRecord& rec = delta.Records[i];
        switch (rec.Status) {
        case TUpdateStatus::usInserted: {
            // Searches the live rows, so two inserts with the same key in one delta collide as
            // well.
            const int existing = findRow(table.Rows, rec.NewValues, keys);
            if (existing >= 0)
                fail(i, DBConsts::SKeyViol, existing);
            else
                table.Rows << rec.NewValues;
            break;
        }
        case TUpdateStatus::usModified: {
            const int row = findRow(table.Rows, rec.OldValues, keys);
            if (row < 0) {
                fail(i, SRecordChanged, -1);
                break;
            }
            bool matches = true;
            QVariantList updated = table.Rows[row];
            for (int c = 0; c < rec.NewValues.size(); ++c) {
                // An empty new value means the column is unchanged: it is neither compared nor
                // written.
                if (VarIsEmpty(rec.NewValues[c])) continue;
                // Must run before the assignment below, while updated still holds the stored value
                // of this column.
                if (!SameFieldValue(CanonicalFieldValue(table.Fields[c].DataType, updated.value(c)),
                                    CanonicalFieldValue(table.Fields[c].DataType, rec.OldValues.value(c))))
                    matches = false;
                updated[c] = rec.NewValues[c];
            }
            // The stored row is replaced only when both checks pass; a conflict is reported ahead
            // of a key violation.
            if (!matches)
                fail(i, SRecordChanged, row);
            else if (findRow(table.Rows, updated, keys, row) >= 0)
                fail(i, DBConsts::SKeyViol, row);
            else
                table.Rows[row] = updated;
            break;
        }
        case TUpdateStatus::usDeleted: {
            const int row = findRow(table.Rows, rec.OldValues, keys);
            if (row < 0)
                fail(i, SRecordChanged, -1);
            else
                table.Rows.removeAt(row);
            break;
        }
        case TUpdateStatus::usUnmodified:
            break;
        }
        // A negative maxErrors means no limit. With 0 the first error undoes everything; with 2
        // the third does. The errors found so far are still returned.
        if (maxErrors >= 0 && errorCount > maxErrors) {
            table.Rows = before;
            break;
        }
    }
    return errors;
}

QVariant TMemoryAppServer::Call(const QString& method, QVariantList& args) {
    return OnCall ? OnCall(method, args) : QVariant();
}
