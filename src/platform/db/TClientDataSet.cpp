/*
 * Keeps a whole result set in memory, lets it be edited there and sends the changes to a provider
 * as one delta. FRows owns the live rows and FDeleted the logged deletions; FView holds plain
 * pointers to the rows that pass the filter, with FPos as the cursor in it. An edit stays in
 * FBuffer until InternalPost stores it and adds an entry to FLog, which undo walks backwards and
 * BuildDelta folds into one record per row. Whoever frees a row must also take it out of FView,
 * and changed rows call for RowsChanged, because the filter indexes point to them.
 */
#include "platform/db/TClientDataSet.h"

#include "platform/db/DBConsts.h"
#include "platform/db/FieldValues.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TField.h"
#include "platform/db/XmlDataPacket.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Variants.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

const QVariant& nullValue() {
    static const QVariant value = Null();
    return value;
}

// The bookmark is the raw bytes of the row's id, not a position, so it still finds the row after
// others before it were inserted, deleted or filtered out.
TBookmark encodeId(qint64 id) {
    return TBookmark(reinterpret_cast<const char*>(&id), sizeof id);
}

qint64 decodeId(const TBookmark& b) {
    qint64 id = 0;
    // A bookmark of another size decodes to 0, which InternalBookmarkPosition takes as no row. The
    // bytes are copied because the array need not be aligned for a qint64.
    if (b.size() == sizeof id) std::memcpy(&id, b.constData(), sizeof id);
    return id;
}

QVariantList toList(const std::vector<QVariant>& v) {
    return QVariantList(v.begin(), v.end());
}

/// The definitions of a packet's columns.
TFieldDefs DefsOf(const QList<TFieldDesc>& fields) {
    TFieldDefs defs;
    for (const TFieldDesc& desc : fields) {
        TFieldDef def = TFieldDef::FromDesc(desc);
        // A join may report the same column name twice; the second becomes NAME_1 as on the host.
        const QString base = def.Name;
        // Goes on until the name is free: with ID and ID_1 already there, another ID becomes ID_2.
        for (int k = 1; defs.IndexOf(def.Name) >= 0; ++k)
            def.Name = base + QStringLiteral("_%1").arg(k);
        defs.AddDef(def);
    }
    return defs;
}

// The order of the columns counts too, since a bound field reaches its value by column number.
// SetData keeps the fields bound only when this holds.
bool SameDefs(const TFieldDefs& a, const TFieldDefs& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        const TFieldDef &x = a[i], &y = b[i];
        if (x.Name != y.Name || x.DataType != y.DataType || x.Size != y.Size || x.Precision != y.Precision ||
            x.Required != y.Required || x.ReadOnly != y.ReadOnly || x.InKey != y.InKey)
            return false;
    }
    return true;
}
} // namespace

/// The rows by the keys of their values in some fields, for filters that begin with equalities of
/// those fields with constants. Built once, it serves every such filter until the rows change.
struct TClientDataSet::FilterIndex {
    using Key = QVarLengthArray<TFilterKey, 2>; // one part per field

    // Slots[j] is the column that part j of a key comes from. The order matters: the same columns
    // in another order make another index.
    std::vector<int> Slots;
    bool CaseInsensitive = false;
    std::vector<Row*> Rows;  // in their order when built
    std::vector<int> Unsure; // rows whose comparison only an evaluation can tell
    // Holds positions in Rows instead of pointers, so that sorting the positions found gives back
    // the row order.
    QHash<Key, std::vector<int>> Buckets;

    /// Calls visit with every key made of one key of each part.
    template <typename Visit>
    static void EachCombination(const std::vector<QVarLengthArray<TFilterKey, 2>>& parts, Visit visit) {
        // Counts like an odometer whose first wheel turns fastest: parts {a, b} and {x, y} give
        // ax, bx, ay, by, and the loop ends when the last wheel wraps. Each part needs at least
        // one key, because its first one is read before any test.
        Key key(qsizetype(parts.size()));
        std::vector<qsizetype> at(parts.size(), 0);
        for (;;) {
            for (size_t j = 0; j < parts.size(); ++j)
                key[qsizetype(j)] = parts[j][at[j]];
            visit(key);
            size_t j = 0;
            while (j < parts.size() && ++at[j] == parts[j].size())
                at[j++] = 0;
            if (j == parts.size()) return;
        }
    }

    void Build(const GapVector<std::unique_ptr<Row>>& rows) {
        Rows.reserve(rows.size());
        std::vector<QVarLengthArray<TFilterKey, 2>> parts(Slots.size());
        for (const auto& r : rows) {
            const int at = int(Rows.size());
            Rows.push_back(r.get());
            bool never = false;
            bool unsure = false;
            // An unsure column ends the loop and outweighs a Never found in an earlier column: the
            // row then stays a candidate for the filter itself to decide. A row that is Never
            // without being unsure goes nowhere, so no lookup returns it.
            for (size_t j = 0; j < Slots.size() && !unsure; ++j) {
                const TFilterKeying keying =
                    TFilterExpression::KeysOf(r->Values[size_t(Slots[j])], CaseInsensitive, parts[j]);
                never = never || keying == TFilterKeying::Never;
                unsure = keying == TFilterKeying::Unsure;
            }
            if (unsure)
                Unsure.push_back(at);
            else if (!never)
                EachCombination(parts, [&](const Key& key) { Buckets[key].push_back(at); });
        }
    }

    // Gives the rows worth testing, not the final matches: RebuildView still runs the filter on
    // each one. The unsure rows are part of any answer.
    std::vector<Row*> Candidates(const std::vector<TFilterExpression::TEquality>& equalities) const {
        std::vector<QVarLengthArray<TFilterKey, 2>> parts;
        for (const TFilterExpression::TEquality& e : equalities)
            parts.push_back(e.Keys);
        std::vector<int> found = Unsure;
        EachCombination(parts, [&](const Key& key) {
            const auto bucket = Buckets.constFind(key);
            if (bucket != Buckets.cend()) found.insert(found.end(), bucket->begin(), bucket->end());
        });
        // A row under several keys is found more than once.
        std::sort(found.begin(), found.end());
        // The sort is needed twice over: unique drops only neighbouring repeats, and the view has
        // to keep the rows in their order.
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<Row*> candidates;
        candidates.reserve(found.size());
        for (int at : found)
            candidates.push_back(Rows[size_t(at)]);
        return candidates;
    }
};

TClientDataSet::TClientDataSet(TComponent* AOwner) : TDataSet(AOwner), FParams(this) {}

TClientDataSet::~TClientDataSet() {
    if (Active()) {
        // Closing can't be left to the base destructor: by the time that runs, neither this
        // class's methods nor its rows are there any more.
        SetState(dsInactive);
        InternalClose();
    }
}

// ---- provider ------------------------------------------------------------------------------

void TClientDataSet::SetCommandText(const QString& value) {
    FCommandText = value;
    // The new text is parsed into a separate list so that the values already given to FParams can
    // be carried over before the old list is replaced.
    TParams fresh(this);
    fresh.ParseSQL(value, true);
    fresh.AssignValues(FParams);
    FParams.Assign(fresh);
}

void TClientDataSet::SetRemoteServer(TCustomRemoteServer* value) {
    if (value == FRemoteServer) return;
    // The free notification has to move along with the pointer. Notification clears FRemoteServer
    // when that component goes away, so AppServer doesn't follow a pointer to a destroyed one.
    if (FRemoteServer) RemoveFreeNotification(FRemoteServer);
    FRemoteServer = value;
    if (value) FreeNotification(value);
}

void TClientDataSet::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FRemoteServer) FRemoteServer = nullptr;
}

IAppServer* TClientDataSet::AppServer() const {
    // A server interface set directly wins over the remote server component. The result may be
    // null, and the callers test it before they ask for anything.
    if (FAppServer) return FAppServer;
    return FRemoteServer ? FRemoteServer->GetServer() : nullptr;
}

// ---- opening -------------------------------------------------------------------------------

void TClientDataSet::CreateDataSet() {
    CheckInactive();
    // Definitions already there are used as they stand. Only an empty list is filled from the
    // fields, leaving out those that are not fkData, since they have no stored column.
    if (FieldDefs().Count() == 0) {
        for (TField* f : Fields()) {
            if (f->FieldKind() != fkData) continue;
            const bool decimal = f->DataType() == TFieldType::ftBCD || f->DataType() == TFieldType::ftFMTBcd;
            TFieldDef& def = FieldDefs().Add(f->FieldName(), f->DataType(),
                                             IsTextFieldType(f->DataType()) ? f->Size() : 0, f->Required());
            // The two properties trade names here: a decimal field with Precision 18 and Size 4
            // gives a definition with Size 18 and Precision 4.
            if (decimal) {
                // The field's Precision digits with Size decimals, as the definition counts them.
                def.Size = f->property("Precision").toInt();
                def.Precision = f->Size();
            }
            def.InKey = f->ProviderFlags() & pfInKey;
        }
    }
    if (FieldDefs().Count() == 0) DatabaseErrorFmt(DBConsts::SNoFieldDefs, {}, this);
    OpenWith(Source::Created);
}

// Tells InternalOpen through FSource where the rows come from. Both ways out set it back to
// Provider, so that a later plain Open asks the server again. A failed open also drops the pending
// packet, which InternalOpen releases only after a successful load.
void TClientDataSet::OpenWith(Source source) {
    FSource = source;
    try {
        Open();
    } catch (...) {
        FSource = Source::Provider;
        FPendingData.reset();
        FPendingPacket.reset();
        throw;
    }
    FSource = Source::Provider;
}

// Makes the row exactly as long as the definitions: with three columns, a list of two values gets
// a Null added, and a fourth value would be dropped. Other methods index Values by slot without a
// test because of this. Unassigned becomes Null, since in a change record it means an untouched
// column.
std::vector<QVariant> TClientDataSet::CanonicalRow(const QVariantList& values) const {
    const int n = FieldDefs().Count();
    std::vector<QVariant> row(n);
    for (int i = 0; i < n; ++i) {
        const QVariant& v = i < values.size() ? values[i] : nullValue();
        row[i] = VarIsEmpty(v) ? Null() : CanonicalFieldValue(FieldDefs()[i].DataType, v);
    }
    return row;
}

std::unique_ptr<TClientDataSet::Row> TClientDataSet::NewRow() {
    auto row = std::make_unique<Row>();
    // The counter isn't set back when the data set closes or opens, so an old bookmark or log
    // entry doesn't match a newer row by accident.
    row->Id = FNextId++;
    return row;
}

void TClientDataSet::LoadRows(const TDataPacketData& data) {
    // The definitions must be in place before AppendRows, because CanonicalRow takes the column
    // count and types from them.
    FieldDefs() = DefsOf(data.Fields);
    AppendRows(data);
}

void TClientDataSet::AppendRows(const TDataPacketData& data) {
    FRows.reserve(FRows.size() + size_t(data.Rows.size()));
    for (const QVariantList& values : data.Rows) {
        auto row = NewRow();
        row->Values = CanonicalRow(values);
        FRows.push_back(std::move(row));
    }
}

void TClientDataSet::LoadPacket(const TXmlDataPacket& packet) {
    TDataPacketData shape;
    shape.Fields = packet.Fields;
    // A packet with columns but no rows sets only the definitions. The rows follow one by one
    // below, since the state of each decides which list and which log entry it gets.
    LoadRows(shape);
    for (int i = 0; i < packet.Rows.size(); ++i) {
        const TXmlPacketRow& r = packet.Rows[i];
        auto row = NewRow();
        row->Values = CanonicalRow(r.Values);
        if (r.RowState & dsRecDeleted) {
            row->Deleted = true;
            // The number of live rows read so far is kept as the place to put the row back on
            // undo. The entry's pointer stays good when the row moves to FDeleted, because only
            // its owner changes, not its address.
            FLog.push_back({LogKind::Delete, row->Id, usUnmodified, {}, int(FRows.size()), row.get()});
            FDeleted.push_back(std::move(row));
        } else if (r.RowState & dsRecNew) {
            row->Status = usInserted;
            FLog.push_back({LogKind::Insert, row->Id, usUnmodified, {}, 0, row.get()});
            FRows.push_back(std::move(row));
        } else if ((r.RowState & dsRecOrg) && i + 1 < packet.Rows.size() &&
                   (packet.Rows[i + 1].RowState & dsRecModified)) {
            // A modified row takes two packet rows, the original and then its changes, and the ++i
            // uses up the second. Unassigned keeps the original value, while Null is a real
            // change: original (1, a) with changes (Unassigned, b) gives (1, b).
            const QVariantList& changes = packet.Rows[++i].Values;
            row->Original = std::make_unique<std::vector<QVariant>>(row->Values);
            for (int c = 0; c < changes.size() && c < int(row->Values.size()); ++c)
                if (!VarIsEmpty(changes[c]))
                    row->Values[c] = VarIsNull(changes[c])
                                         ? changes[c]
                                         : CanonicalFieldValue(FieldDefs()[c].DataType, changes[c]);
            row->Status = usModified;
            // However many edits led to these values, they come back as one log entry and are
            // undone in one step.
            FLog.push_back({LogKind::Modify, row->Id, usUnmodified, *row->Original, 0, row.get()});
            FRows.push_back(std::move(row));
        } else {
            FRows.push_back(std::move(row));
        }
    }
}

void TClientDataSet::InternalOpen() {
    RowsChanged();
    FRows.clear();
    FDeleted.clear();
    FLog.clear();
    FView.clear();
    FPos = -1;
    switch (FSource) {
    case Source::Created:
        break;
    case Source::Packet:
        if (FPendingPacket)
            LoadPacket(*FPendingPacket);
        else if (FPendingData)
            LoadRows(*FPendingData);
        FPendingPacket.reset();
        FPendingData.reset();
        break;
    case Source::Provider: {
        IAppServer* server = AppServer();
        if (!server || FProviderName.isEmpty()) DatabaseErrorFmt(DBConsts::SNoDataProvider, {}, this);
        // The answer also brings the columns: LoadRows replaces the definitions with them before
        // it stores any row.
        LoadRows(server->AS_GetRecords(FProviderName, FCommandText, FParams.ToParamValues()));
        break;
    }
    }
}

void TClientDataSet::InternalClose() {
    RowsChanged();
    FRows.clear();
    FDeleted.clear();
    FLog.clear();
    FView.clear();
    FTemp.clear();
    FPos = -1;
    FBuffer = Row();
    // Both pointers refer to rows just freed, so they must not outlive them.
    FEditRow = nullptr;
    FInsertBefore = nullptr;
}

// ---- values --------------------------------------------------------------------------------

const TClientDataSet::Row* TClientDataSet::ActiveRow() const {
    // A row under test by RowAccepted comes before everything else, then the edit buffer, then the
    // row at the cursor.
    if (!FTemp.empty()) return FTemp.back();
    TDataSetState s = State();
    // While calculated fields or a filter are being worked out, the state no longer shows an edit
    // in progress. The saved state does, and so tells whether FBuffer is the row meant.
    if (s == dsCalcFields || s == dsFilter) s = SavedState();
    if (s == dsEdit || s == dsInsert) return &FBuffer;
    return CurrentRow();
}

TClientDataSet::Row* TClientDataSet::WritableRow() {
    // The rows and the buffer are not const objects themselves, only seen as const through
    // ActiveRow, so writing through the cast pointer is allowed.
    return const_cast<Row*>(ActiveRow());
}

const QVariant& TClientDataSet::GetFieldValue(const TField* field) const {
    // Browsing, the cursor's row is read straight away; a data column is read in place.
    const Row* row = !FTemp.empty()                ? FTemp.back()
                     : State() != dsBrowse         ? ActiveRow()
                     : size_t(FPos) < FView.size() ? FView[size_t(FPos)]
                                                   : nullptr;
    // As a size_t a negative number becomes huge, so a single comparison turns away a cursor of -1
    // above and a field without a slot here. Calculated fields, whose slots come after the stored
    // columns, fail it as well and go on to CalcFieldValue.
    const size_t column = size_t(field->Slot());
    if (row && column < row->Values.size()) [[likely]]
        return row->Values[column];
    return CalcFieldValue(row, field);
}

const QVariant& TClientDataSet::CalcFieldValue(const Row* row, const TField* field) const {
    const int slot = field->Slot();
    if (!row || slot < 0) return nullValue();
    // Calculated slots count on from the stored ones: with 5 definitions, slot 6 is Calc[1]. Calc
    // may be shorter than that, or empty after an undo, and the value then reads as null.
    const size_t c = size_t(slot - FieldDefs().Count());
    return c < row->Calc.size() ? row->Calc[c] : nullValue();
}

QVariant TClientDataSet::GetOldFieldValue(const TField* field) const {
    const int slot = field->Slot();
    if (slot < 0 || slot >= FieldDefs().Count()) return GetFieldValue(field);
    if (State() == dsInsert) return Null();
    // During an edit the stored row is asked, not the buffer. The old value is the one from before
    // the first logged change: 1 posted as 2 and now being edited to 3 still gives 1. An inserted
    // row has none.
    const Row* row = State() == dsEdit ? FEditRow : CurrentRow();
    if (!row || row->Status == usInserted) return Null();
    return row->Original ? (*row->Original)[slot] : row->Values[slot];
}

void TClientDataSet::StoreFieldValue(const TField* field, const QVariant& value) {
    Row* row = WritableRow();
    const int slot = field->Slot();
    if (!row || slot < 0) return;
    // Unassigned must not get into a stored row: in a delta it stands for an untouched column.
    const QVariant stored = VarIsEmpty(value) ? Null() : value;
    if (slot < FieldDefs().Count()) {
        if (row != &FBuffer) RowsChanged(); // a stored row written in place
        row->Values[slot] = stored;
        return;
    }
    const size_t c = size_t(slot - FieldDefs().Count());
    // The first calculated value written makes room for all of them, so the rest only assign.
    if (row->Calc.size() <= c) row->Calc.resize(size_t(CalcFieldCount()), Null());
    row->Calc[c] = stored;
}

quint64 TClientDataSet::ActiveCalcStamp() const {
    const Row* row = ActiveRow();
    return row ? row->CalcStamp : 0;
}

void TClientDataSet::SetActiveCalcStamp(quint64 stamp) {
    // The stamp travels with the Calc values: InternalEdit and InternalPost copy both, and undoing
    // a modification resets both.
    if (Row* row = WritableRow()) row->CalcStamp = stamp;
}

// ---- editing -------------------------------------------------------------------------------

void TClientDataSet::InternalEdit() {
    // Needs a current row, which is read at once. That row stays as it is until InternalPost, so
    // cancelling has only the buffer to drop.
    FEditRow = CurrentRow();
    FBuffer.Values = FEditRow->Values;
    FBuffer.Calc = FEditRow->Calc;
    FBuffer.CalcStamp = FEditRow->CalcStamp;
}

void TClientDataSet::InternalInsert(bool append) {
    FBuffer.Values.assign(size_t(FieldDefs().Count()), Null());
    FBuffer.Calc.assign(size_t(CalcFieldCount()), Null());
    FBuffer.CalcStamp = 0;
    FEditRow = nullptr;
    FInsertAppend = append;
    // The place is remembered as a row, not as an index. Null means an append or an empty view,
    // and InternalPost then puts the new row last.
    FInsertBefore = append ? nullptr : CurrentRow();
}

int TClientDataSet::RowIndex(const Row* row) const {
    // Unfiltered, the view is every row in order: the current row stands at the cursor.
    if (FPos >= 0 && size_t(FPos) < FRows.size() && FRows[size_t(FPos)].get() == row) return FPos;
    // Filtered, the rows changed one after another stand next to each other: the search goes
    // outwards from the last place changed.
    const int n = int(FRows.size());
    const int from = int(FRows.GapPosition());
    // Step d tests the places from - d - 1 and from + d: with the gap at 10 that is 9, 10, 8, 11
    // and so on. Going up to n reaches both ends wherever the gap stands. Only addresses are
    // compared, so the pointer is never followed.
    for (int d = 0; d <= n; ++d) {
        if (from - d - 1 >= 0 && FRows[size_t(from - d - 1)].get() == row) return from - d - 1;
        if (from + d < n && FRows[size_t(from + d)].get() == row) return from + d;
    }
    return -1;
}

// Deleted rows are not searched, so null tells the callers that the row is gone, for example after
// its insert was undone.
TClientDataSet::Row* TClientDataSet::FindLiveRow(qint64 id) const {
    for (const auto& r : FRows)
        if (r->Id == id) return r.get();
    return nullptr;
}

void TClientDataSet::CheckUniqueIndexes(const Row& candidate, const Row* self) {
    for (const TIndexDef& index : IndexDefs().Items()) {
        if (!(index.Options & (ixPrimary | ixUnique))) continue;
        std::vector<int> columns;
        // Only stored columns take part in the comparison, and an index without one is skipped.
        for (TField* f : GetFieldList(index.Fields))
            if (f->FieldKind() == fkData) columns.push_back(f->Slot());
        if (columns.empty()) continue;
        // All live rows are compared, also those the filter hides, but no deleted ones. self is
        // the row being edited, which must not clash with its own old values; for an insert it is
        // null.
        for (const auto& r : FRows) {
            if (r.get() == self) continue;
            bool same = true;
            for (int s : columns)
                if (!SameFieldValue(r->Values[s], candidate.Values[s])) {
                    same = false;
                    break;
                }
            if (same) DatabaseErrorFmt(DBConsts::SKeyViol, {}, this);
        }
    }
}

bool TClientDataSet::RowAccepted(Row* row) {
    if (!Filtered()) return true;
    // Makes this row the active one while the filter reads its fields. The pop is tied to leaving
    // the scope, so a filter that throws doesn't leave the row on the stack, where later reads
    // would take it for the current one.
    FTemp.push_back(row);
    TOnExit pop([this] { FTemp.pop_back(); });
    return FilterAccepts();
}

void TClientDataSet::InternalPost() {
    // Comes before anything is changed: when a key is already taken, the error leaves the rows,
    // the log and the buffer as they were, and the edit can go on.
    if (IndexDefs().Count() > 0) CheckUniqueIndexes(FBuffer, FEditRow);
    RowsChanged();
    if (State() == dsEdit) {
        Row* row = FEditRow;
        if (FLogChanges) {
            // The entry takes the values and status from just before this post, for undo, while
            // Original is filled only by the first change. Posting 1, then 2, then 3 logs entries
            // with 1 and 2, and Original stays 1. An inserted row keeps its status when edited, so
            // it still goes out as an insert.
            LogEntry entry{LogKind::Modify, row->Id, row->Status, row->Values, 0, row};
            if (row->Status == usUnmodified) {
                row->Original = std::make_unique<std::vector<QVariant>>(row->Values);
                row->Status = usModified;
            }
            FLog.push_back(std::move(entry));
        }
        row->Values = std::move(FBuffer.Values);
        row->Calc = std::move(FBuffer.Calc);
        row->CalcStamp = FBuffer.CalcStamp;
        FEditRow = nullptr;
        // Only this row can have stopped passing the filter, so the view isn't rebuilt. The cursor
        // lands on the row that followed, or on the new last one, or at -1 when none is left.
        if (!RowAccepted(row)) {
            FView.erase(size_t(FPos));
            if (FPos >= int(FView.size())) FPos = int(FView.size()) - 1;
        }
        return;
    }
    auto fresh = NewRow();
    fresh->Values = std::move(FBuffer.Values);
    fresh->Calc = std::move(FBuffer.Calc);
    fresh->CalcStamp = FBuffer.CalcStamp;
    if (FLogChanges) {
        fresh->Status = usInserted;
        FLog.push_back({LogKind::Insert, fresh->Id, usUnmodified, {}, 0, fresh.get()});
    }
    Row* row = fresh.get();
    if (FInsertAppend || !FInsertBefore) {
        FRows.push_back(std::move(fresh));
    } else {
        // A row that is no longer live gives -1, and the new one then goes to the end.
        const int at = RowIndex(FInsertBefore);
        FRows.insert(at < 0 ? FRows.size() : size_t(at), std::move(fresh));
    }
    FInsertBefore = nullptr;
    // A new row that the filter refuses is stored and logged all the same; it just gets no place
    // in the view, and the cursor stays where it was.
    if (!RowAccepted(row)) return;
    if (FInsertAppend || FPos < 0) {
        FView.push_back(row);
        FPos = int(FView.size()) - 1;
    } else {
        // The new row takes the cursor's place and becomes the current one, with the former
        // current row right after it.
        FView.insert(size_t(FPos), row);
    }
}

void TClientDataSet::InternalCancel() {
    FEditRow = nullptr;
    FInsertBefore = nullptr;
    FBuffer.Values.clear();
    FBuffer.Calc.clear();
}

void TClientDataSet::InternalDelete() {
    RowsChanged();
    Row* row = CurrentRow();
    FEditRow = nullptr;
    const int index = RowIndex(row);
    // The row is taken out of its slot before the slot is erased; otherwise the erase would free
    // it while the log still points to it.
    std::unique_ptr<Row> owned = std::move(FRows[size_t(index)]);
    FRows.erase(size_t(index));
    FView.erase(size_t(FPos));
    if (FPos >= int(FView.size())) FPos = int(FView.size()) - 1;
    // With logging on, the row moves to FDeleted instead of being freed, and its old index goes
    // into the entry for undo. Its Status stays as it was, which is how BuildDelta knows a deleted
    // row that was also inserted here.
    if (FLogChanges) {
        owned->Deleted = true;
        FLog.push_back({LogKind::Delete, owned->Id, owned->Status, {}, index, owned.get()});
        FDeleted.push_back(std::move(owned));
    } else if (owned->Status != usUnmodified) {
        // The row is freed: the changes logged before for it go with it.
        const qint64 id = owned->Id;
        FLog.erase(std::remove_if(FLog.begin(), FLog.end(), [id](const LogEntry& e) { return e.RowId == id; }),
                   FLog.end());
    }
}

void TClientDataSet::InternalRefresh() {
    // New rows from the server would wipe out changes not yet sent, so any log entry stops the
    // refresh before the server is asked.
    if (!FLog.empty()) DatabaseErrorFmt(DBConsts::SRefreshError, {}, this);
    IAppServer* server = AppServer();
    if (!server || FProviderName.isEmpty()) DatabaseErrorFmt(DBConsts::SNoDataProvider, {}, this);
    // The position is kept by the key of the current record (every value when there is no key).
    std::vector<int> keySlots;
    for (TField* f : Fields())
        if (f->FieldKind() == fkData && (f->ProviderFlags() & pfInKey)) keySlots.push_back(f->Slot());
    if (keySlots.empty())
        for (int i = 0; i < FieldDefs().Count(); ++i)
            keySlots.push_back(i);
    std::vector<QVariant> key;
    if (const Row* current = CurrentRow())
        for (int s : keySlots)
            key.push_back(current->Values[size_t(s)]);
    const int oldPos = FPos;

    const TDataPacketData data = server->AS_GetRecords(FProviderName, FCommandText, FParams.ToParamValues());
    const TFieldDefs oldDefs = FieldDefs();
    // The new rows are built apart, and FRows is replaced only once they are complete. An error
    // from the server or in a conversion leaves the old rows and the view untouched.
    GapVector<std::unique_ptr<Row>> rows;
    rows.reserve(size_t(data.Rows.size()));
    // Columns are matched by name, so a reordered answer still fills the fields already bound.
    std::vector<int> from;
    for (const TFieldDef& def : oldDefs.Items()) {
        int k = -1;
        for (int j = 0; j < data.Fields.size(); ++j)
            if (data.Fields[j].Name.compare(def.Name, Qt::CaseInsensitive) == 0) k = j;
        // -1 marks a column the answer doesn't have, which is filled with Null below.
        from.push_back(k);
    }
    for (const QVariantList& values : data.Rows) {
        QVariantList ordered;
        for (int k : from)
            ordered << (k >= 0 && k < values.size() ? values[k] : Null());
        auto row = NewRow();
        row->Values = CanonicalRow(ordered);
        rows.push_back(std::move(row));
    }
    FRows = std::move(rows);
    FDeleted.clear();
    RowsChanged();
    // Must follow the exchange of the rows at once, since until then the view points to rows
    // already freed.
    RebuildView(nullptr);
    // The old position is only the fallback: position 8 with 5 rows left gives 4. The loop below
    // moves the cursor to the first row with the remembered key, if there is one.
    FPos = FView.empty() ? -1 : qBound(0, oldPos, int(FView.size()) - 1);
    if (!key.empty())
        for (size_t i = 0; i < FView.size(); ++i) {
            bool same = true;
            for (size_t k = 0; k < keySlots.size() && same; ++k)
                same = SameFieldValue(FView[i]->Values[size_t(keySlots[k])], key[k]);
            if (same) {
                FPos = int(i);
                break;
            }
        }
}

void TClientDataSet::RebuildView(const Row* keep) {
    FView.clear();
    // Candidates only shorten the list of rows to test. Both branches run the whole filter and
    // keep the order of FRows.
    if (const std::optional<std::vector<Row*>> candidates = FilterCandidates()) {
        FView.reserve(candidates->size());
        for (Row* r : *candidates)
            if (RowAccepted(r)) FView.push_back(r);
    } else {
        FView.reserve(FRows.size());
        for (const auto& r : FRows)
            if (RowAccepted(r.get())) FView.push_back(r.get());
    }
    // The cursor starts on the first row and moves only if keep is in the view. keep is compared,
    // never read, so null is allowed.
    FPos = FView.empty() ? -1 : 0;
    if (keep)
        for (size_t i = 0; i < FView.size(); ++i)
            if (FView[i] == keep) FPos = int(i);
}

void TClientDataSet::InternalFilterChanged() {
    RebuildView(CurrentRow());
}

// An empty result means that any row may match and all must be tested; an empty list means that
// none can.
std::optional<std::vector<TClientDataSet::Row*>> TClientDataSet::FilterCandidates() {
    // Composite keys multiply with the fields: a few are selective enough.
    constexpr size_t kMaxIndexedFields = 4;
    const TFilterExpression* filter = ActiveFilter();
    if (!filter) return std::nullopt;
    std::vector<TFilterExpression::TEquality> equalities = filter->LeadingEqualities();
    std::vector<int> columns;
    // Takes the equalities from the front and stops at the first one that isn't on a stored
    // column. What follows is left to the full filter, which still tests each candidate.
    for (const TFilterExpression::TEquality& e : equalities) {
        if (columns.size() == kMaxIndexedFields || e.Field >= FilterFields().size()) break;
        const TField* field = FilterFields()[e.Field];
        if (field->FieldKind() != fkData || field->Slot() < 0 || field->Slot() >= FieldDefs().Count()) break;
        columns.push_back(field->Slot());
    }
    if (columns.empty()) return std::nullopt;
    // Cut down to the columns taken, because a lookup key gets one part per equality and must have
    // as many parts as the keys in the index.
    equalities.resize(columns.size());
    const bool caseInsensitive = filter->CaseInsensitive();
    for (const auto& index : FFilterIndexes)
        if (index->Slots == columns && index->CaseInsensitive == caseInsensitive) return index->Candidates(equalities);
    // Building costs about one evaluation of every row: it pays from the second view on.
    if (!FFilterScanned) {
        // The first such filter after a change of the rows scans them all and only leaves this
        // mark; the next one builds the index.
        FFilterScanned = true;
        return std::nullopt;
    }
    auto index = std::make_unique<FilterIndex>();
    index->Slots = std::move(columns);
    index->CaseInsensitive = caseInsensitive;
    index->Build(FRows);
    FFilterIndexes.push_back(std::move(index));
    return FFilterIndexes.back()->Candidates(equalities);
}

// Must be called whenever a stored row is added, freed or given other values. The indexes hold
// plain pointers to the rows and keys made from their values, so an old one would return freed
// rows or miss changed ones.
void TClientDataSet::RowsChanged() {
    FFilterIndexes.clear();
    FFilterScanned = false;
}

// ---- bookmarks -----------------------------------------------------------------------------

TBookmark TClientDataSet::InternalGetBookmark() const {
    const Row* row = CurrentRow();
    return row ? encodeId(row->Id) : TBookmark();
}

int TClientDataSet::InternalBookmarkPosition(const TBookmark& bookmark) const {
    const qint64 id = decodeId(bookmark);
    if (id == 0) return -1;
    // The cursor's row is tried first to save the search. The result is a place in the view, so a
    // live row that the filter hides gives -1 as well.
    if (const Row* row = CurrentRow(); row && row->Id == id) return FPos;
    for (size_t i = 0; i < FView.size(); ++i)
        if (FView[i]->Id == id) return int(i);
    return -1;
}

// ---- change log ----------------------------------------------------------------------------

TUpdateStatus TClientDataSet::UpdateStatus() const {
    if (State() == dsInsert) return usInserted;
    const Row* row = ActiveRow();
    // During an edit the active row is the buffer, and InternalEdit copies no status into it, so
    // the stored row being edited is asked instead.
    return row && row != &FBuffer ? row->Status : (FEditRow ? FEditRow->Status : usUnmodified);
}

// Gives at most one record per row, in the order in which the rows were first changed. The log
// only says which rows to look at; the record comes from the row's present state, so 1 posted as 2
// and then as 3 gives old 1 and new 3. rows receives the row of each record at the same index,
// which ApplyUpdates needs to get from a refused record back to its row.
TDeltaPacket TClientDataSet::BuildDelta(std::vector<Row*>* rows) const {
    TDeltaPacket delta;
    for (const TFieldDef& def : FieldDefs().Items())
        delta.Fields << def.ToDesc();
    QSet<qint64> seen;
    for (const LogEntry& entry : FLog) {
        if (seen.contains(entry.RowId)) continue;
        seen.insert(entry.RowId);
        Row* row = entry.Target;
        TDeltaRecord rec;
        if (row->Deleted) {
            if (row->Status == usInserted) continue; // never reached the server
            rec.Status = usDeleted;
            // A row edited before it was deleted sends its original values, because those are the
            // ones the server knows.
            rec.OldValues = toList(row->Original ? *row->Original : row->Values);
        } else if (row->Status == usInserted) {
            rec.Status = usInserted;
            rec.NewValues = toList(row->Values);
        } else if (row->Status == usModified) {
            rec.Status = usModified;
            rec.OldValues = toList(*row->Original);
            bool changed = false;
            for (size_t i = 0; i < row->Values.size(); ++i) {
                if (SameFieldValue(row->Values[i], (*row->Original)[i])) {
                    // Marks a column that wasn't changed, so that it can't be mistaken for one set
                    // to Null.
                    rec.NewValues << Unassigned();
                } else {
                    rec.NewValues << row->Values[i];
                    changed = true;
                }
            }
            // A row edited back to its old values sends nothing; its log entries stay until
            // DropSettledChanges.
            if (!changed) continue;
        } else {
            continue;
        }
        delta.Records << rec;
        if (rows) rows->push_back(row);
    }
    return delta;
}

TDeltaPacket TClientDataSet::Delta() const {
    return BuildDelta(nullptr);
}

void TClientDataSet::MergeRows(const std::vector<Row*>& rows) {
    if (rows.empty()) return;
    // One pass over the log and one over the deleted rows, whatever the number of rows merged.
    std::unordered_set<qint64> ids;
    std::unordered_set<const Row*> gone;
    for (Row* row : rows) {
        ids.insert(row->Id);
        if (row->Deleted) {
            // A deleted row is freed at the end of this method, so its pointer in the caller's
            // list must not be used afterwards.
            gone.insert(row);
            continue;
        }
        row->Status = usUnmodified;
        row->Original.reset();
    }
    // The log entries go before the rows they point to are freed.
    FLog.erase(std::remove_if(FLog.begin(), FLog.end(), [&](const LogEntry& e) { return ids.count(e.RowId) > 0; }),
               FLog.end());
    if (!gone.empty())
        FDeleted.erase(std::remove_if(FDeleted.begin(), FDeleted.end(),
                                      [&](const std::unique_ptr<Row>& d) { return gone.count(d.get()) > 0; }),
                       FDeleted.end());
}

void TClientDataSet::DropSettledChanges() {
    // Changes that cancel out never reach the server: a record inserted and deleted again, or
    // edited back to its original values.
    std::vector<Row*> settled;
    for (const auto& d : FDeleted)
        if (d->Status == usInserted) settled.push_back(d.get());
    for (const auto& r : FRows)
        if (r->Status == usModified && r->Original) {
            bool same = true;
            for (size_t i = 0; i < r->Values.size() && same; ++i)
                same = SameFieldValue(r->Values[i], (*r->Original)[i]);
            if (same) settled.push_back(r.get());
        }
    // The rows are collected first and merged afterwards, because MergeRows erases from FDeleted,
    // which the first loop is still walking.
    MergeRows(settled);
}

// Takes back one change. The entries of a row must be undone from the newest to the oldest, as
// each restores the state just before it. The view isn't touched, so the callers have to rebuild
// it: an undone insert frees its row.
void TClientDataSet::UndoEntry(const LogEntry& entry) {
    RowsChanged();
    switch (entry.Kind) {
    case LogKind::Insert: {
        const int index = RowIndex(entry.Target);
        // The address of a freed row may be given to a newer one, so the id has to agree before
        // anything is erased.
        if (index >= 0 && FRows[size_t(index)]->Id == entry.RowId) FRows.erase(size_t(index));
        break;
    }
    case LogKind::Modify:
        if (Row* row = entry.Target; !row->Deleted) {
            row->Values = entry.PriorValues;
            row->Status = entry.PriorStatus;
            // Original goes only when the first change is undone. After 1, 2 and 3, one undo gives
            // 2 with Original still 1, and the next gives 1 and an unmodified row.
            if (entry.PriorStatus == usUnmodified) row->Original.reset();
            row->Calc.clear();
            row->CalcStamp = 0;
        }
        break;
    case LogKind::Delete:
        // Undone from the last change backwards: the row is found near the end.
        for (auto it = FDeleted.rbegin(); it != FDeleted.rend(); ++it) {
            if ((*it)->Id != entry.RowId) continue;
            std::unique_ptr<Row> row = std::move(*it);
            // The base of a reverse iterator is one element further on, hence the std::next to
            // erase the row just emptied.
            FDeleted.erase(std::next(it).base());
            row->Deleted = false;
            row->Status = entry.PriorStatus;
            // The index was right when the row was deleted, but other rows may have gone since:
            // index 7 with 4 rows left becomes 4, the end.
            const size_t at = std::min(size_t(std::max(entry.PriorIndex, 0)), FRows.size());
            FRows.insert(at, std::move(row));
            break;
        }
        break;
    }
}

void TClientDataSet::RevertRow(qint64 id) {
    // Walks backwards so that the row's newest change is undone first. Erasing entry i moves only
    // later entries, so the indexes still to come stay right.
    for (int i = int(FLog.size()) - 1; i >= 0; --i) {
        if (FLog[size_t(i)].RowId != id) continue;
        const LogEntry entry = std::move(FLog[size_t(i)]);
        FLog.erase(FLog.begin() + i);
        UndoEntry(entry);
    }
}

bool TClientDataSet::UndoLastChange(bool followChange) {
    CheckBrowseMode();
    if (FLog.empty()) return false;
    const LogEntry entry = std::move(FLog.back());
    FLog.pop_back();
    // Remembered by id, because the undo may free the current row.
    const qint64 currentId = CurrentRow() ? CurrentRow()->Id : 0;
    UndoEntry(entry);
    const Row* changed = FindLiveRow(entry.RowId);
    // An undone insert leaves no row to follow, so the cursor then goes back to the row that was
    // current before.
    RebuildView(followChange && changed ? changed : FindLiveRow(currentId));
    Resync();
    return true;
}

void TClientDataSet::RevertRecord() {
    CheckBrowseMode();
    const Row* current = CurrentRow();
    if (!current) return;
    const qint64 id = current->Id;
    const int pos = FPos;
    RevertRow(id);
    const Row* row = FindLiveRow(id);
    RebuildView(row);
    // The row is gone because its insert was undone: the cursor keeps its place in the view, or
    // takes the last row if the view got too short.
    if (!row && !FView.empty()) FPos = qBound(0, pos, int(FView.size()) - 1);
    Resync();
}

void TClientDataSet::CancelUpdates() {
    CheckBrowseMode();
    const Row* current = CurrentRow();
    const qint64 id = current ? current->Id : 0;
    // Undoing the log from its end lets each entry find the rows as they were right after that
    // change, so a deleted row goes back to its own index.
    while (!FLog.empty()) {
        const LogEntry entry = std::move(FLog.back());
        FLog.pop_back();
        UndoEntry(entry);
    }
    RebuildView(FindLiveRow(id));
    Resync();
}

// Takes the changes as final without sending them: they can then be neither undone nor applied.
// The values of the live rows stay as they are, and the view holds no deleted row, so it needs no
// rebuilding.
void TClientDataSet::MergeChangeLog() {
    FLog.clear();
    FDeleted.clear();
    for (const auto& r : FRows) {
        r->Status = usUnmodified;
        r->Original.reset();
    }
}

void TClientDataSet::SetSavePoint(int value) {
    CheckBrowseMode();
    const qint64 currentId = CurrentRow() ? CurrentRow()->Id : 0;
    // A save point is a length of the log: with 5 entries and a value of 3, the last two are
    // undone. A negative value counts as 0, and one not below the length undoes nothing.
    while (int(FLog.size()) > std::max(value, 0)) {
        const LogEntry entry = std::move(FLog.back());
        FLog.pop_back();
        UndoEntry(entry);
    }
    RebuildView(FindLiveRow(currentId));
    Resync();
}

int TClientDataSet::ApplyUpdates(int maxErrors) {
    CheckBrowseMode();
    if (FLog.empty()) return 0;
    IAppServer* server = AppServer();
    if (!server || FProviderName.isEmpty()) DatabaseErrorFmt(DBConsts::SNoDataProvider, {}, this);
    std::vector<Row*> rows;
    const TDeltaPacket delta = BuildDelta(&rows);
    // The changes in the log cancel out, such as an insert deleted again, so the log is tidied
    // without calling the server.
    if (delta.Records.isEmpty()) {
        DropSettledChanges();
        return 0;
    }
    int errorCount = 0;
    const QList<TRecordError> errors =
        server->AS_ApplyUpdates(FProviderName, FCommandText, delta, maxErrors, errorCount);
    // The server's count may be higher than the number of errors it lists, but is never taken as
    // lower.
    errorCount = std::max(errorCount, int(errors.size()));
    // Over the limit the server undid the whole apply: nothing leaves the log.
    const bool rolledBack = maxErrors >= 0 && errorCount > maxErrors;
    QSet<int> failed;
    for (const TRecordError& e : errors)
        failed.insert(e.RecordIndex);
    // With maxErrors 0 a single error keeps everything in the log; with -1 no number of errors
    // does. Otherwise the accepted rows are merged and only the refused ones stay logged.
    if (!rolledBack) {
        std::vector<Row*> applied;
        applied.reserve(rows.size());
        for (int i = 0; i < delta.Records.size(); ++i)
            if (!failed.contains(i)) applied.push_back(rows[size_t(i)]);
        MergeRows(applied);
        DropSettledChanges();
    }

    qint64 keepId = CurrentRow() ? CurrentRow()->Id : 0;
    for (const TRecordError& e : errors) {
        if (e.RecordIndex < 0 || e.RecordIndex >= delta.Records.size()) continue;
        const TDeltaRecord& rec = delta.Records[e.RecordIndex];
        // Only refused records are looked up here. An applied deletion has been freed by
        // MergeRows, and its pointer in rows is no longer good.
        Row* row = rows[size_t(e.RecordIndex)];
        const TUpdateKind kind = rec.Status == usInserted  ? ukInsert
                                 : rec.Status == usDeleted ? ukDelete
                                                           : ukModify;
        EReconcileError error(e.Message, e.ErrorCode, rec.OldValues, rec.NewValues, e.CurrentValues);
        TReconcileAction action = raSkip;
        if (OnReconcileError) {
            // The handler sees the refused record as the current one.
            if (!row->Deleted && State() == dsBrowse)
                for (size_t i = 0; i < FView.size(); ++i)
                    if (FView[i] == row) {
                        FPos = int(i);
                        keepId = row->Id;
                        Resync();
                    }
            OnReconcileError(this, error, kind, action);
        }
        if (action == raAbort) break;
        // The handler may have started an edit. Reverting could then free the very row that
        // FEditRow points to, so cancel and refresh are left out.
        const bool editing = State() == dsEdit || State() == dsInsert;
        if (action != raSkip) RowsChanged();
        // Reverting may free the row (an insert undone), so it is found again by its id.
        const qint64 id = row->Id;
        switch (action) {
        case raSkip:
        case raAbort:
            break;
        case raCancel:
            if (!editing) RevertRow(id);
            break;
        case raRefresh:
            if (editing) break;
            RevertRow(id);
            if (!e.CurrentValues.isEmpty()) {
                // The local changes are undone first, and the server's values then replace the
                // whole row. After an undone insert there is no live row to fill.
                if (Row* live = FindLiveRow(id)) {
                    live->Values = CanonicalRow(e.CurrentValues);
                    live->Status = usUnmodified;
                    live->Original.reset();
                    live->Calc.clear();
                    live->CalcStamp = 0;
                }
            }
            break;
        case raCorrect:
            // A deletion has no new values to correct. Otherwise Unassigned leaves a column alone,
            // and the row keeps its status and log entries, so the corrected values go out with
            // the next apply.
            if (row->Deleted) break;
            for (int i = 0; i < error.NewValues.size() && i < int(row->Values.size()); ++i)
                if (!VarIsEmpty(error.NewValues[i]))
                    row->Values[size_t(i)] = CanonicalFieldValue(FieldDefs()[i].DataType, error.NewValues[i]);
            break;
        case raMerge:
            if (row->Deleted || e.CurrentValues.isEmpty() || !row->Original) break;
            {
                // Columns not changed here take the server's value, changed ones keep theirs, and
                // the server's row becomes the new Original. Original (1, 2), local (1, 5) and
                // server (9, 3) give (9, 5), and the next delta sends only the 5.
                const std::vector<QVariant> current = CanonicalRow(e.CurrentValues);
                for (size_t i = 0; i < row->Values.size(); ++i)
                    if (SameFieldValue(row->Values[i], (*row->Original)[i])) row->Values[i] = current[i];
                *row->Original = current;
            }
            break;
        }
        // No pointer to a row that an undone insert freed may stay visible.
        if (action == raCancel || action == raRefresh) RebuildView(FindLiveRow(keepId));
    }
    if (State() == dsBrowse) {
        // Without refused records the view is as it was: merging leaves every row in place.
        if (!errors.isEmpty()) RebuildView(FindLiveRow(keepId));
        Resync();
    }
    return errorCount;
}

void TClientDataSet::EmptyDataSet() {
    CheckActive();
    // The edit is given up first, since it points to a row about to be freed. The log goes with
    // the rows, so emptying the data set sends no deletions to the server.
    if (State() == dsEdit || State() == dsInsert) Cancel();
    RowsChanged();
    FRows.clear();
    FDeleted.clear();
    FLog.clear();
    FView.clear();
    FPos = -1;
    First();
}

// ---- data and files ------------------------------------------------------------------------

TDataPacketData TClientDataSet::Data() const {
    TDataPacketData data;
    for (const TFieldDef& def : FieldDefs().Items())
        data.Fields << def.ToDesc();
    // Gives the live rows, also those the filter hides, with their present values. Deleted rows
    // and original values are left out, so the change log doesn't survive a round trip through
    // this packet.
    for (const auto& r : FRows)
        data.Rows << toList(r->Values);
    return data;
}

void TClientDataSet::SetData(const TDataPacketData& data) {
    // Rows of the columns already open replace the browsed ones under the bound fields: the
    // controls show the new rows without being closed and opened again, which is what makes a
    // detail refilled on every move of its master cheap.
    if (State() == dsBrowse && FTemp.empty() && SameDefs(FieldDefs(), DefsOf(data.Fields))) {
        // The view points to freed rows from the clearing below until RebuildView, so nothing in
        // between may read a field.
        RowsChanged();
        FRows.clear();
        FDeleted.clear();
        FLog.clear();
        AppendRows(data);
        RebuildView(nullptr);
        First();
        return;
    }
    // Other columns, or a data set that isn't simply browsing, need a full close and open, in
    // which LoadRows replaces the definitions. The rows wait in FPendingData until InternalOpen
    // takes them.
    Close();
    FPendingData = std::make_shared<TDataPacketData>(data);
    OpenWith(Source::Packet);
}

void TClientDataSet::SaveToStream(QIODevice& stream) const {
    CheckActive();
    TXmlDataPacket packet;
    for (const TFieldDef& def : FieldDefs().Items())
        packet.Fields << def.ToDesc();
    for (const auto& r : FRows) {
        if (r->Status == usModified && r->Original) {
            // The original and its changes must stand next to each other, because LoadPacket pairs
            // a row only with the one right after it. The steps between the two are not saved.
            packet.Rows << TXmlPacketRow{dsRecOrg, toList(*r->Original)};
            QVariantList changes;
            for (size_t i = 0; i < r->Values.size(); ++i)
                changes << (SameFieldValue(r->Values[i], (*r->Original)[i]) ? Unassigned() : r->Values[i]);
            packet.Rows << TXmlPacketRow{dsRecModified, changes};
        } else {
            packet.Rows << TXmlPacketRow{r->Status == usInserted ? dsRecNew : dsRecUnmodified,
                                         toList(r->Values)};
        }
    }
    // Deleted rows come last and without their old index, so after loading, an undo puts them
    // behind the live rows. Those also inserted here are left out, as the server never had them.
    for (const auto& d : FDeleted)
        if (d->Status != usInserted)
            packet.Rows << TXmlPacketRow{dsRecDeleted, toList(d->Original ? *d->Original : d->Values)};
    WriteXmlDataPacket(packet, stream);
}

void TClientDataSet::LoadFromStream(QIODevice& stream) {
    // The packet is read in full before Close, so a stream that can't be read leaves the open data
    // set as it was.
    auto packet = std::make_shared<TXmlDataPacket>(ReadXmlDataPacket(stream));
    Close();
    FPendingPacket = std::move(packet);
    OpenWith(Source::Packet);
}

void TClientDataSet::SaveToFile(const QString& fileName) const {
    // The packet is made in memory first: if that fails, for instance because the data set is
    // closed, an existing file hasn't been cut to nothing yet.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(buffer.data()) != buffer.data().size())
        throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\". %2").arg(fileName, file.errorString()));
}

void TClientDataSet::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede abrir el archivo \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}
