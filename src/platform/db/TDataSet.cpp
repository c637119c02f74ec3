/*
 * Implements the storage-independent half of a dataset: opening, states, navigation, editing,
 * calculated fields, searching and filtering. Descendants supply the rows through the Internal
 * methods, while this code decides when those run and which events surround them. Moves and edits
 * start from CheckBrowseMode, which posts or cancels a pending edit, and finish by telling the
 * data sources through DataEvent. Searching, lookups and painting read other rows through
 * BeginTempRecord and EndTempRecord without moving the cursor. Calculated values are kept with
 * their row under a stamp, and a newer FCalcStamp makes them stale.
 */
#include "platform/db/TDataSet.h"

#include "platform/db/DBConsts.h"
#include "platform/db/FieldFactory.h"
#include "platform/db/FieldValues.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Variants.h"

namespace {

// Field types that can stand for each other when a persistent field meets its column: the SQL
// backends do not all report the same width of integer or kind of text.
int typeFamily(TFieldType t) {
    // The first test that fits wins, so a type that counted as both blob and text would be in the
    // blob family.
    if (IsBlobFieldType(t)) return 1;
    if (IsTextFieldType(t)) return 2;
    if (IsIntegerFieldType(t)) return 3;
    if (IsFloatFieldType(t)) return 4;
    if (IsDateTimeFieldType(t)) return 5;
    if (t == TFieldType::ftBoolean) return 6;
    // The offset keeps other types clear of families 1 to 6, so such a type matches nothing but
    // itself.
    return 100 + int(t);
}
} // namespace

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
    FState = dsInactive;
    // The loop runs over a copy, so a source that takes itself off FDataSources meanwhile does not
    // disturb it.
    const auto sources = FDataSources;
    for (TDataSource* s : sources)
        s->SetDataSet(nullptr);
    while (!FFields.isEmpty()) {
        TField* f = FFields.takeLast();
        // The field is out of the list and detached before it is deleted, so its destructor finds
        // no dataset to call back into.
        f->FDataSet = nullptr;
        delete f;
    }
}

// ---- opening and state ---------------------------------------------------------------------

void TDataSet::SetActive(bool value) {
    if (IsLoading()) {
        // While the component is being streamed in, only the wish to be open is noted; Loaded
        // carries it out once the properties are there.
        FStreamedActive = value;
        return;
    }
    if (value == Active()) return;
    if (value) {
        if (BeforeOpen) BeforeOpen(this);
        // The cursor opens before the state changes: when OpenCursor throws, the dataset is still
        // dsInactive and no link has been told of an opening.
        OpenCursor();
        SetState(dsBrowse);
        CalcCurrent();
        if (AfterOpen) AfterOpen(this);
        if (!IsEmpty() && AfterScroll) AfterScroll(this);
    } else {
        if (!IsDestroying() && BeforeClose) BeforeClose(this);
        // The links hear of the closing while the fields still exist, because CloseCursor then
        // deletes the default ones.
        SetState(dsInactive);
        CloseCursor();
        if (!IsDestroying() && AfterClose) AfterClose(this);
    }
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FStreamedActive) {
        FStreamedActive = false;
        SetActive(true);
    }
}

void TDataSet::OpenCursor() {
    // The order matters: the filter looks up its names among the fields, so it is prepared after
    // BindFields, and the record count is read after the filter has been applied. A failure at any
    // step undoes the partial opening through CloseCursor and goes on to the caller.
    try {
        InternalOpen();
        BindFields();
        InternalInitFields();
        if (FFiltered) PrepareFilter();
        InternalFilterChanged();
        const int count = InternalRecordCount();
        InternalSetPosition(count > 0 ? 0 : -1);
        FBof = true;
        FEof = count == 0;
    } catch (...) {
        CloseCursor();
        throw;
    }
}

// Also runs after a failed opening, so InternalClose has to cope with a cursor that is only partly
// open. The filter's field pointers go before DestroyDefaultFields, which would leave them
// dangling.
void TDataSet::CloseCursor() {
    InternalClose();
    for (TField* f : FFields)
        f->FLookupResults.clear();
    FFilterFields.clear();
    DestroyDefaultFields();
    for (TField* f : FFields)
        f->FSlot = -1;
    FCalcFieldCount = 0;
    FBof = FEof = true;
}

void TDataSet::BindFields() {
    // Without persistent fields, one default field is made per definition, and these live until
    // the cursor closes.
    FDefaultFields = FFields.isEmpty();
    if (FDefaultFields) {
        for (const TFieldDef& def : FFieldDefs.Items()) {
            TField* f = CreateFieldOfType(def.DataType, this);
            f->FFieldName = def.Name;
            if (def.Size > 0 && IsTextFieldType(def.DataType))
                f->FSize = def.Size;
            else if (def.DataType == TFieldType::ftBCD || def.DataType == TFieldType::ftFMTBcd) {
                // A definition counts a decimal's digits in Size and its decimals in Precision;
                // the field, as on the host platform, the other way round.
                f->FSize = def.Precision;
                f->setProperty("Precision", def.Size);
            }
            f->FRequired = def.Required;
            f->FReadOnly = def.ReadOnly;
            f->FDefaultField = true;
            f->FDataSet = this;
            FFields.append(f);
        }
    }
    int calc = 0;
    const int defs = FFieldDefs.Count();
    // Gives each field its slot in a row. Data fields take the index of their definition and the
    // other kinds follow after the last one: with 5 definitions and 2 calculated fields, the
    // calculated ones get slots 5 and 6. A data field without a column, or with one of another
    // type family, stops the opening.
    for (TField* f : FFields) {
        if (f->FFieldKind == fkData) {
            const int i = FFieldDefs.IndexOf(f->FFieldName);
            if (i < 0) DatabaseErrorFmt(DBConsts::SFieldNotFound, {f->FFieldName}, this);
            const TFieldDef& def = FFieldDefs[i];
            if (typeFamily(def.DataType) != typeFamily(f->FDataType))
                DatabaseErrorFmt(DBConsts::SFieldTypeMismatch,
                                 {f->FFieldName, FieldTypeName(f->FDataType), FieldTypeName(def.DataType)}, this);
            // The key flag is added to the flags a persistent field already has, none of which are
            // cleared.
            if (def.InKey) f->FProviderFlags |= pfInKey;
            f->FSlot = i;
        } else {
            f->FSlot = defs + calc++;
        }
    }
    FCalcFieldCount = calc;
}

void TDataSet::DestroyDefaultFields() {
    if (!FDefaultFields) return;
    FDefaultFields = false;
    // Rebuilds the list from a copy, so fields added by hand beside the default ones survive in
    // their order.
    const auto fields = FFields;
    FFields.clear();
    for (TField* f : fields) {
        if (f->FDefaultField) {
            f->FDataSet = nullptr;
            delete f;
        } else {
            FFields.append(f);
        }
    }
}

// Each real change of state clears FModified before the sources are told, so a new edit starts out
// unmodified.
void TDataSet::SetState(TDataSetState value) {
    if (FState == value) return;
    FState = value;
    FModified = false;
    DataEvent(deUpdateState, 0);
}

// Switches the state silently: no event is sent and FModified stays. FSavedState holds the state
// just below the current one and FSavedStates the deeper ones, so calls can nest. Filtering in
// dsBrowse that calculates fields goes to dsFilter with dsBrowse saved, then to dsCalcFields with
// dsFilter saved; each RestoreState takes one level back.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
    const TDataSetState old = FState;
    FSavedStates.append(FSavedState);
    FSavedState = old;
    FState = value;
    return old;
}

void TDataSet::RestoreState(TDataSetState value) {
    FState = value;
    FSavedState = FSavedStates.isEmpty() ? dsInactive : FSavedStates.takeLast();
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive) DatabaseErrorFmt(DBConsts::SDataSetClosed, {}, this);
}

void TDataSet::CheckInactive() const {
    if (FState != dsInactive) DatabaseErrorFmt(DBConsts::SDataSetOpen, {}, this);
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) DatabaseErrorFmt(DBConsts::SDataSetReadOnly, {}, this);
}

bool TDataSet::IsEmpty() const {
    // A record being inserted counts, although the storage does not hold it yet.
    return !Active() || (InternalRecordCount() == 0 && FState != dsInsert);
}

int TDataSet::RecordCount() const {
    return Active() ? InternalRecordCount() : 0;
}

int TDataSet::RecNo() const {
    if (!Active() || FState == dsInsert) return -1;
    const int pos = InternalGetPosition();
    return pos < 0 ? -1 : pos + 1;
}

void TDataSet::SetRecNo(int value) {
    // Comes first because posting a pending edit can change both the position and the record count
    // that the next line tests. A number out of range, or the current one, is ignored without
    // scroll events.
    CheckBrowseMode();
    if (value == RecNo() || value < 1 || value > InternalRecordCount()) return;
    if (BeforeScroll) BeforeScroll(this);
    const int from = InternalGetPosition();
    InternalSetPosition(value - 1);
    FBof = FEof = false;
    DoScrolled(value - 1 - from);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::Resync() {
    // As the host platform's resynchronisation: neither end is reached, unless nothing is left.
    FBof = FEof = InternalRecordCount() == 0;
    // The new stamp differs from the one kept with every row, so calculated values are computed
    // again when a row is next read.
    ++FCalcStamp;
    CalcCurrent();
    DataEvent(deDataSetChange, 0);
}

// ---- navigation ----------------------------------------------------------------------------

void TDataSet::First() {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(this);
    const int count = InternalRecordCount();
    InternalSetPosition(count > 0 ? 0 : -1);
    FBof = true;
    // Both ends are reported together only for an empty dataset; with a single record, First
    // leaves Eof false.
    FEof = count == 0;
    CalcCurrent();
    DataEvent(deDataSetChange, 0);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::Last() {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(this);
    const int count = InternalRecordCount();
    // For an empty dataset this gives -1, the position that stands for no record.
    InternalSetPosition(count - 1);
    FEof = true;
    FBof = count == 0;
    CalcCurrent();
    DataEvent(deDataSetChange, 0);
    if (AfterScroll) AfterScroll(this);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    int moved = 0;
    if (BeforeScroll) BeforeScroll(this);
    // At an end already reached there is nothing to do in that direction, though BeforeScroll has
    // fired by then.
    if ((distance > 0 && !FEof) || (distance < 0 && !FBof)) {
        FBof = FEof = false;
        const int count = InternalRecordCount();
        const int pos = InternalGetPosition();
        // The target is clamped to the rows and the end that stopped it is flagged. With 10
        // records at position 8, a distance of 5 aims at 13, lands on 9, sets Eof and returns 1.
        // One more step from 9, before Eof is set, moves 0 but sets Eof, which is what ends a loop
        // that runs until Eof.
        int target = pos + distance;
        if (count == 0) {
            FBof = FEof = true;
            target = -1;
        } else if (target >= count) {
            target = count - 1;
            FEof = true;
        } else if (target < 0) {
            target = 0;
            FBof = true;
        }
        moved = target - pos;
        if (moved != 0) {
            InternalSetPosition(target);
            DoScrolled(moved);
        }
        if (AfterScroll) AfterScroll(this);
    }
    return moved;
}

// ---- editing -------------------------------------------------------------------------------

void TDataSet::CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent) {
    // Repeats the operation until it succeeds or the handler gives up. Without a handler the
    // action stays daFail and the error is rethrown. An action other than daFail and daAbort means
    // another try, so a handler that asks for one must first change something. Exceptions of other
    // types pass straight through.
    for (;;) {
        try {
            operation();
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            if (errorEvent) errorEvent(this, e, action);
            if (action == daFail) throw;
            if (action == daAbort) Abort();
        }
    }
}

void TDataSet::DoInsertAppend(bool append) {
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeInsert) BeforeInsert(this);
    if (BeforeScroll) BeforeScroll(this);
    // The ends as the host platform sets them: an appended record is the last one; an inserted
    // one is first only in an empty dataset.
    if (append) {
        FBof = false;
        FEof = true;
    } else if (InternalRecordCount() == 0) {
        FEof = false;
    } else {
        FBof = false;
    }
    InternalInsert(append);
    SetState(dsInsert);
    try {
        // An exception from the handler takes the new record back, so the caller finds the dataset
        // browsing again.
        if (OnNewRecord) OnNewRecord(this);
    } catch (...) {
        InternalCancel();
        SetState(dsBrowse);
        Resync();
        throw;
    }
    // Values the handler set as defaults do not count as changes, so leaving the new record
    // untouched cancels it instead of posting it.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    if (AfterInsert) AfterInsert(this);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::Insert() {
    DoInsertAppend(false);
}
void TDataSet::Append() {
    DoInsertAppend(true);
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert) return;
    CheckActive();
    // With no record to edit, editing means inserting the first one.
    if (InternalRecordCount() == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeEdit) BeforeEdit(this);
    // The state changes only after InternalEdit has succeeded, so a refused edit leaves the
    // dataset browsing.
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    if (AfterEdit) AfterEdit(this);
}

void TDataSet::UpdateRecord() {
    // Asks the links to write pending control input into the fields, which is possible only in a
    // state where SetFieldData accepts values; the others raise.
    switch (FState) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
        break;
    default:
        DatabaseErrorFmt(DBConsts::SNotEditing, {}, this);
    }
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckRequiredFields() const {
    for (TField* f : FFields)
        if (f->FRequired && !f->FReadOnly && f->FFieldKind == fkData && f->IsNull())
            DatabaseErrorFmt(DBConsts::SFieldRequired, {f->DisplayName()});
}

void TDataSet::Post() {
    // Brings in what the controls still hold before anything is checked; in dsBrowse this call
    // raises.
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    if (BeforePost) BeforePost(this);
    CheckOperation(
        [this] {
            // The check runs inside the retried operation, so OnPostError hears of a missing
            // value, can fill it in and ask for another try. BeforePost stays outside and fires
            // once. If the error is passed on, the dataset remains in its edit or insert state.
            CheckRequiredFields();
            InternalPost();
        },
        OnPostError);
    SetState(dsBrowse);
    Resync();
    if (AfterPost) AfterPost(this);
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    if (BeforeCancel) BeforeCancel(this);
    // Taken before the state changes; giving up an insertion moves the cursor back to another
    // record, while cancelling an edit stays where it is.
    const bool scrollEvents = FState == dsInsert;
    if (scrollEvents && BeforeScroll) BeforeScroll(this);
    InternalCancel();
    SetState(dsBrowse);
    Resync();
    if (AfterCancel) AfterCancel(this);
    if (scrollEvents && AfterScroll) AfterScroll(this);
}

void TDataSet::Delete() {
    CheckActive();
    // A record still being inserted is not stored yet, so deleting it means cancelling it.
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (InternalRecordCount() == 0) DatabaseErrorFmt(DBConsts::SDataSetEmpty, {}, this);
    CheckCanModify();
    DataEvent(deCheckBrowseMode, 0);
    if (BeforeDelete) BeforeDelete(this);
    if (BeforeScroll) BeforeScroll(this);
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    // Deleting is also allowed during an edit, which ends here without being posted.
    SetState(dsBrowse);
    Resync();
    if (AfterDelete) AfterDelete(this);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    if (BeforeRefresh) BeforeRefresh(this);
    InternalRefresh();
    Resync();
    if (AfterRefresh) AfterRefresh(this);
}

void TDataSet::CheckBrowseModeSlow() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (FState == dsEdit || FState == dsInsert) {
        // The controls write their input first, and that can be what sets FModified. A changed
        // record is then posted and an unchanged one cancelled. An error while posting reaches the
        // caller, so the move or search that wanted browse mode does not happen.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::AppendRecord(const QVariantList& values) {
    Append();
    // Values go to the fields by position; surplus ones are ignored, and an empty one leaves what
    // OnNewRecord put there.
    for (int i = 0; i < values.size() && i < FFields.size(); ++i)
        if (!VarIsEmpty(values[i])) FFields[i]->SetAsVariant(values[i]);
    Post();
}

void TDataSet::InsertRecord(const QVariantList& values) {
    Insert();
    for (int i = 0; i < values.size() && i < FFields.size(); ++i)
        if (!VarIsEmpty(values[i])) FFields[i]->SetAsVariant(values[i]);
    Post();
}

void TDataSet::SetFieldData(TField* field, const QVariant& value) {
    switch (FState) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
        break;
    default:
        DatabaseErrorFmt(DBConsts::SNotEditing, {}, this);
    }
    // A calculation may write calculated fields but not the stored data it is computed from.
    if (FState == dsCalcFields && field->FFieldKind == fkData)
        DatabaseErrorFmt(DBConsts::SNotEditing, {}, this);
    if ((FState == dsEdit || FState == dsInsert) && field->FFieldKind == fkData && field->FReadOnly)
        DatabaseErrorFmt(DBConsts::SFieldReadOnly, {field->DisplayName()});
    // Values written during a calculation or a filter test are stored silently. A notification
    // there would reach NotifyDataEvent, mark the record as modified or start another calculation.
    const bool notify =
        FState != dsCalcFields && FState != dsFilter && FState != dsNewValue && FState != dsInternalCalc;
    // Validation comes before the store, so a value it refuses with an exception leaves the old
    // one in place.
    if (notify) field->Validate(value);
    StoreFieldValue(field, value);
    if (notify) {
        DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
        field->Change();
    }
}

QVariant TDataSet::GetOldFieldValue(const TField* field) const {
    return GetFieldValue(field);
}

void TDataSet::CalculateFields() {
    // Everything starts as Null, so nothing carries over from an earlier calculation, and a lookup
    // without an open source dataset stays Null. Lookups are filled before OnCalcFields, whose
    // handler can therefore use them. A lookup keyed on another lookup later in the field order
    // still sees Null there.
    const auto calculating = TempState(dsCalcFields);
    for (TField* f : FFields)
        if (f->FFieldKind == fkCalculated || f->FFieldKind == fkLookup) StoreFieldValue(f, Null());
    for (TField* f : FFields) {
        if (f->FFieldKind != fkLookup) continue;
        TDataSet* source = f->FLookupDataSet;
        if (!source || !source->Active() || f->FKeyFields.isEmpty()) continue;
        const QList<TField*> keys = GetFieldList(f->FKeyFields);
        QVariant keyValues;
        if (keys.size() == 1) {
            keyValues = keys[0]->AsVariant();
        } else {
            QVariantList list;
            for (TField* k : keys)
                list << k->AsVariant();
            keyValues = list;
        }
        if (!f->FLookupCache) {
            StoreFieldValue(f, source->Lookup(f->FLookupKeyFields, keyValues, f->FLookupResultField));
            continue;
        }
        // The key's text stands for it: typed values of one key field compare the same way.
        QString key;
        // Each part ends in a separator, so the keys "a", "bc" and "ab", "c" give different texts,
        // and a null part has its own mark, distinct from empty text. Failed lookups are cached as
        // Null too. CloseCursor empties the cache.
        for (TField* k : keys)
            key += (k->IsNull() ? QStringLiteral("\x02") : k->AsString()) + QChar(1);
        auto hit = f->FLookupResults.constFind(key);
        if (hit == f->FLookupResults.constEnd())
            hit = f->FLookupResults.insert(
                key, source->Lookup(f->FLookupKeyFields, keyValues, f->FLookupResultField));
        StoreFieldValue(f, hit.value());
    }
    if (OnCalcFields) OnCalcFields(this);
    // Marks the row's values as current, which lets ReadRecord skip the calculation until
    // FCalcStamp moves on.
    SetActiveCalcStamp(FCalcStamp);
}

// ---- fields --------------------------------------------------------------------------------

TField* TDataSet::FindField(const QString& name) const {
    for (TField* f : FFields)
        if (f->FFieldName.compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (!f) DatabaseErrorFmt(DBConsts::SFieldNotFound, {name}, this);
    return f;
}

QList<TField*> TDataSet::GetFieldList(const QString& fieldNames) const {
    QList<TField*> list;
    // Names are separated by semicolons; blanks around them and empty parts are dropped, so "A;
    // B;" gives two fields. An unknown name raises.
    for (const QString& part : fieldNames.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) list << FieldByName(name);
    }
    return list;
}

QStringList TDataSet::GetFieldNames() const {
    QStringList names;
    for (TField* f : FFields)
        names << f->FFieldName;
    return names;
}

QVariant TDataSet::FieldValue(const QString& fieldName) const {
    return FieldByName(fieldName)->AsVariant();
}

void TDataSet::SetFieldValue(const QString& fieldName, const QVariant& value) {
    FieldByName(fieldName)->SetAsVariant(value);
}

void TDataSet::AddField(TField* field) {
    if (FFields.contains(field)) return;
    FFields.append(field);
    field->FDataSet = this;
}

void TDataSet::RemoveField(TField* field) {
    FFields.removeOne(field);
    FFilterFields.removeAll(field);
    field->FDataSet = nullptr;
}

void TDataSet::MoveField(TField* field, int index) {
    const int from = int(FFields.indexOf(field));
    if (from < 0) return;
    // An index beyond either end is clamped. FSlot stays as it is, so the move changes the order
    // of the fields but not where their values are kept.
    index = qBound(0, index, int(FFields.size()) - 1);
    if (from == index) return;
    FFields.move(from, index);
    DataEvent(deLayoutChange, 0);
}

// ---- data sources --------------------------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* source) {
    if (!FDataSources.contains(source)) FDataSources.append(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    FDataSources.removeAll(source);
}

void TDataSet::NotifyDataEvent(TDataEvent event, intptr_t info) {
    bool recalculado = false;
    if (event == deFieldChange) {
        auto* field = reinterpret_cast<TField*>(info);
        // Done before looking at FDisableCount, so a change made with the controls disabled still
        // counts for posting and still recalculates.
        if (field->FFieldKind == fkData || field->FFieldKind == fkInternalCalc) FModified = true;
        if (FState != dsSetKey && FAutoCalcFields && HasCalcFields() && field->FFieldKind == fkData) {
            CalculateFields();
            recalculado = true;
        }
    }
    if (FDisableCount == 0) {
        const auto sources = FDataSources;
        for (TDataSource* s : sources)
            s->DataEvent(event, info);
        // The controls of calculated and lookup fields show what the change made of them at once,
        // not only after the post.
        if (recalculado)
            for (TField* f : FFields)
                if (f->FFieldKind == fkCalculated || f->FFieldKind == fkLookup)
                    for (TDataSource* s : sources)
                        s->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(f));
        return;
    }
    if (event == deUpdateState && FState == dsInactive && FDisableState != dsInactive) {
        // Closing while controls are disabled is still told, so no control shows stale data.
        const auto sources = FDataSources;
        for (TDataSource* s : sources)
            s->DataEvent(event, info);
        // Equal states keep EnableControls from announcing the same closing again. Other events
        // that arrive while disabled are dropped, except that a layout change replaces the data
        // change sent at the end.
        FDisableState = dsInactive;
    } else if (event == deLayoutChange) {
        FEnableEvent = deLayoutChange;
    }
}

TDataSet::TSilenced::TSilenced(TDataSet* dataSet, bool calcFields)
    : FDataSet(dataSet), FCalcFields(calcFields), FBeforeScroll(dataSet->BeforeScroll),
      FAfterScroll(dataSet->AfterScroll), FOnCalcFields(dataSet->OnCalcFields) {
    // Silences scrolling for the lifetime of this object. The destructor puts the saved handlers
    // back before it enables the controls, so they are in place when the links are told; a handler
    // assigned in between is overwritten.
    FDataSet->DisableControls();
    FDataSet->BeforeScroll = nullptr;
    FDataSet->AfterScroll = nullptr;
    if (FCalcFields) FDataSet->OnCalcFields = nullptr;
}

TDataSet::TSilenced::~TSilenced() {
    FDataSet->BeforeScroll = FBeforeScroll;
    FDataSet->AfterScroll = FAfterScroll;
    if (FCalcFields) FDataSet->OnCalcFields = FOnCalcFields;
    FDataSet->EnableControls();
}

void TDataSet::DisableControls() {
    // Only the outermost call notes the state, so nested pairs end in one comparison and one
    // closing event in EnableControls.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    if (--FDisableCount > 0) return;
    if (FDisableState != FState) DataEvent(deUpdateState, 0);
    // Sent only if the dataset was open before and still is; an opening or closing in between is
    // told by the state event instead.
    if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

// ---- searching -----------------------------------------------------------------------------

QVariantList TDataSet::KeyValueList(const QVariant& values, int count) const {
    // A single key is taken as given, or unwrapped from a list of one. For several keys the list
    // is filled up with Null: values 1 and 2 for three fields become 1, 2, Null. A plain value
    // where several are expected gives an empty list and so only Nulls.
    if (count == 1) {
        if (VarIsArray(values) && values.toList().size() == 1) return values.toList();
        return {values};
    }
    QVariantList list = values.toList();
    while (list.size() < count)
        list << Null();
    return list;
}

int TDataSet::FindRecord(const QList<TField*>& fields, const QVariantList& values, TLocateOptions options) {
    const int n = int(fields.size());
    const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & loPartialKey;
    // Keys converted once to each field's stored type.
    QVariantList keys;
    QList<bool> text;
    bool needCalc = false;
    for (int k = 0; k < n; ++k) {
        const bool isText = IsTextFieldType(fields[k]->FDataType);
        text << isText;
        keys << (isText || VarIsClear(values[k]) ? values[k]
                                                 : CanonicalFieldValue(fields[k]->FDataType, values[k]));
        if (fields[k]->FFieldKind != fkData) needCalc = true;
    }
    const int count = InternalRecordCount();
    // Scans the visible records in order and returns the first match, or -1. Each row becomes the
    // active one for its test and is released even when a calculation throws. A key on a field
    // that is not plain data costs a calculation for every row visited.
    for (int i = 0; i < count; ++i) {
        BeginTempRecord(i);
        bool match = true;
        {
            TOnExit restore([&] { EndTempRecord(); });
            if (needCalc) CalculateFields();
            for (int k = 0; k < n && match; ++k) {
                const QVariant& v = fields[k]->Data();
                const QVariant& key = keys[k];
                // A null key matches null fields only, and a null field matches no other key. With
                // a partial key, "Smi" finds "Smith"; partial and case options apply to text
                // fields alone.
                if (VarIsClear(key))
                    match = VarIsClear(v);
                else if (VarIsClear(v))
                    match = false;
                else if (text[k]) {
                    const QString s = v.toString(), ks = key.toString();
                    match = partial ? s.startsWith(ks, cs) : s.compare(ks, cs) == 0;
                } else {
                    match = SameFieldValue(v, key);
                }
            }
        }
        if (match) return i;
    }
    return -1;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    const QList<TField*> fields = GetFieldList(keyFields);
    const QVariantList values = KeyValueList(keyValues, int(fields.size()));
    if (BeforeScroll) BeforeScroll(this);
    const int found = FindRecord(fields, values, options);
    // When nothing is found the cursor and its end flags stay as they were, and AfterScroll does
    // not fire although BeforeScroll already has.
    if (found < 0) return false;
    const int from = InternalGetPosition();
    InternalSetPosition(found);
    FBof = FEof = false;
    DoScrolled(found - from);
    if (AfterScroll) AfterScroll(this);
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) {
    CheckActive();
    const QList<TField*> fields = GetFieldList(keyFields);
    const QList<TField*> results = GetFieldList(resultFields);
    const int found = FindRecord(fields, KeyValueList(keyValues, int(fields.size())), {});
    if (found < 0) return Null();
    // Reads the result from the found row in place, so the cursor, a pending edit and the scroll
    // events are untouched. One result field gives its value, several give a list in the order
    // named.
    BeginTempRecord(found);
    QVariant result;
    {
        TOnExit restore([&] { EndTempRecord(); });
        bool needCalc = false;
        for (TField* f : results)
            if (f->FFieldKind != fkData) needCalc = true;
        if (needCalc) CalculateFields();
        if (results.size() == 1) {
            result = results[0]->AsVariant();
        } else {
            QVariantList list;
            for (TField* f : results)
                list << f->AsVariant();
            result = list;
        }
    }
    return result;
}

void TDataSet::ReadRecord(int position, const std::function<void()>& read, bool calculated) {
    CheckActive();
    // Checked before the row is made active, so an error here leaves no temporary record behind.
    if (position < 0 || position >= InternalRecordCount())
        DatabaseErrorFmt(DBConsts::SRecordNotFound, {}, this);
    BeginTempRecord(position);
    TOnExit restore([&] { EndTempRecord(); });
    // A repaint with nothing changed computes nothing: the values kept with the record stand.
    if (calculated && HasCalcFields() && ActiveCalcStamp() != FCalcStamp) CalculateFields();
    read();
}

// ---- bookmarks -----------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const {
    if (!Active() || FState == dsInsert) return {};
    return InternalGetBookmark();
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    const int pos = bookmark.isEmpty() ? -1 : InternalBookmarkPosition(bookmark);
    // An empty bookmark or one whose record is not in view raises before any event has fired or
    // the cursor has moved.
    if (pos < 0) DatabaseErrorFmt(DBConsts::SRecordNotFound, {}, this);
    if (BeforeScroll) BeforeScroll(this);
    const int from = InternalGetPosition();
    InternalSetPosition(pos);
    FBof = FEof = false;
    DoScrolled(pos - from);
    if (AfterScroll) AfterScroll(this);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    return Active() && !bookmark.isEmpty() && InternalBookmarkPosition(bookmark) >= 0;
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // An empty bookmark sorts before one that is set, and two empty ones are equal.
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const int pa = InternalBookmarkPosition(a), pb = InternalBookmarkPosition(b);
    if (a == b) return 0;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---- filtering -----------------------------------------------------------------------------

bool TDataSet::FilterActive() const {
    return FFiltered;
}

void TDataSet::PrepareFilter() {
    auto expr = std::make_shared<TFilterExpression>(FFilter, bool(FFilterOptions & foCaseInsensitive),
                                                    !(FFilterOptions & foNoPartialCompare));
    QList<TField*> fields;
    for (const QString& name : expr->FieldNames())
        fields << FieldByName(name);
    // The members are assigned after parsing and every field lookup have succeeded, so a faulty
    // filter leaves the previous one intact. The fields are kept in the order of FieldNames, the
    // order by which FilterAccepts finds them.
    FFilterBlank = expr->Text().trimmed().isEmpty();
    FFilterExpr = std::move(expr);
    FFilterFields = fields;
}

void TDataSet::ApplyFilterChange() {
    InternalFilterChanged();
    First();
}

void TDataSet::SetFilter(const QString& value) {
    if (value == FFilter) return;
    if (Active() && FFiltered) {
        CheckBrowseMode();
        const QString old = FFilter;
        FFilter = value;
        try {
            PrepareFilter();
        } catch (...) {
            // A filter that cannot be prepared is taken back, leaving the text and the visible
            // rows as they were.
            FFilter = old;
            throw;
        }
        ApplyFilterChange();
    } else {
        FFilter = value;
        // The text is not parsed while no filter is in force; dropping the old expression makes
        // its next use prepare a new one.
        FFilterExpr.reset();
    }
}

void TDataSet::SetFiltered(bool value) {
    if (value == FFiltered) return;
    if (Active()) {
        CheckBrowseMode();
        // Prepared before the flag is set, so a faulty filter raises and the dataset stays
        // unfiltered.
        if (value) PrepareFilter();
        FFiltered = value;
        ApplyFilterChange();
    } else {
        FFiltered = value;
    }
}

void TDataSet::SetFilterOptions(TFilterOptions value) {
    if (value == FFilterOptions) return;
    const TFilterOptions old = FFilterOptions;
    FFilterOptions = value;
    if (Active() && FFiltered) {
        CheckBrowseMode();
        try {
            PrepareFilter();
        } catch (...) {
            FFilterOptions = old;
            throw;
        }
        ApplyFilterChange();
    }
}

const TFilterExpression* TDataSet::ActiveFilter() {
    if (!FFiltered) return nullptr;
    if (!FFilterExpr) PrepareFilter();
    // A blank expression gives nullptr just as an unfiltered dataset does, although OnFilterRecord
    // may still reject rows then.
    return FFilterBlank ? nullptr : FFilterExpr.get();
}

bool TDataSet::FilterAccepts() {
    if (!FFiltered) return true;
    if (!FFilterExpr) PrepareFilter();
    // Tests the row that is active at the moment. The handler is asked only about rows the
    // expression has accepted, so it can narrow the result but not bring back a rejected row.
    const auto filtering = TempState(dsFilter);
    if (HasCalcFields() && FFilterCalcFields) CalculateFields();
    bool accept = true;
    if (!FFilterBlank)
        accept = FFilterExpr->EvaluateByRef([this](int i) -> const QVariant& { return FFilterFields[i]->Data(); });
    if (accept && OnFilterRecord) OnFilterRecord(this, accept);
    return accept;
}
