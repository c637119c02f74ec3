#pragma once
// The dataset: its state machine, its events in the host platform's order, its fields and the
// notifications its data sources pass on to controls. It knows nothing about where records are
// kept: a descendant supplies the storage through the protected Internal* hooks.

#include "platform/db/DBTypes.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TIndexDefs.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/TComponent.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <memory>

class TField;
class TDataSource;
class TFilterExpression;

class TDataSet : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(int FilterOptions READ FilterOptionsValue WRITE SetFilterOptionsValue)
    Q_PROPERTY(bool AutoCalcFields READ AutoCalcFields WRITE SetAutoCalcFields)

public:
    using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
    using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
    using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

    explicit TDataSet(TComponent* AOwner = nullptr);
    /// Frees every field of the dataset (persistent ones too) and detaches its data sources.
    /// A descendant closes the dataset in its own destructor, while its storage still exists.
    ~TDataSet() override;

    // ---- opening and state ----
    bool Active() const { return FState != dsInactive; }
    /// Opening: BeforeOpen, the storage opens, fields are bound, AfterOpen, AfterScroll (when not
    /// empty). Closing: BeforeClose, AfterClose; an unposted edit is dropped. While the owner is
    /// being loaded, the value is kept and applied by Loaded().
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    /// A data field changed since the edit or insert began.
    bool Modified() const { return FModified; }
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const;
    int RecordCount() const;
    /// 1-based number of the current record; -1 when there is none (empty, or inserting).
    int RecNo() const;
    /// Moves to that record (out-of-range numbers are ignored), with the scroll events.
    void SetRecNo(int value);
    /// The dataset accepts changes.
    virtual bool CanModify() const { return true; }

    // ---- navigation ----
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    /// Moves by `distance` records, stopping at either end (which sets Eof or Bof); returns how
    /// far it moved. An edit is posted first (or cancelled when nothing changed).
    int MoveBy(int distance);

    // ---- editing ----
    /// A new record before the current one.
    void Insert();
    /// A new record at the end.
    void Append();
    /// Edits the current record; on an empty dataset it inserts.
    void Edit();
    /// Posts the edit or insert; raises "Dataset not in edit or insert mode" in browse mode.
    /// A failed post leaves the dataset in edit or insert with the values entered.
    virtual void Post();
    virtual void Cancel();
    /// Deletes the current record; in insert mode cancels the insert.
    void Delete();
    /// Fetches the records again and keeps the position where it can.
    void Refresh();
    /// Posts a modified edit, cancels an unmodified one; raises when the dataset is closed.
    void CheckBrowseMode() {
        // Browsing with no data source to ask for pending edits: nothing to do, on every move.
        if (FState == dsBrowse && FDataSources.isEmpty()) return;
        CheckBrowseModeSlow();
    }
    /// Tells the data links to write their pending edits into the fields.
    void UpdateRecord();
    /// Appends a record with the values in field order (Unassigned leaves a field alone) and posts.
    void AppendRecord(const QVariantList& values);
    void InsertRecord(const QVariantList& values);

    // ---- fields ----
    const QList<TField*>& Fields() const { return FFields; }
    int FieldCount() const { return int(FFields.size()); }
    /// Raises "<name>: Field 'X' not found" when there is none.
    TField* FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;
    /// Fields of a "A;B" list; raises for an unknown one.
    QList<TField*> GetFieldList(const QString& fieldNames) const;
    QStringList GetFieldNames() const;
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    TIndexDefs& IndexDefs() { return FIndexDefs; }
    const TIndexDefs& IndexDefs() const { return FIndexDefs; }
    /// The fields were made from the field definitions at Open.
    bool DefaultFields() const { return FDefaultFields; }
    QVariant FieldValue(const QString& fieldName) const;
    void SetFieldValue(const QString& fieldName, const QVariant& value);
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }

    // ---- searching ----
    /// Moves to the first record whose key fields ("A;B") hold the values (a QVariantList for
    /// several fields). Partial keys and case-insensitivity apply to text fields. BeforeScroll
    /// always fires, AfterScroll only when found.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});
    /// The result fields of the first matching record, without moving: one value, or a
    /// QVariantList for several fields; Null when none matches.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    /// Runs `read` with field reads seeing the visible record at `position` (0-based), its
    /// calculated fields computed, without moving the cursor or firing any event: how a grid
    /// paints rows other than the current one. The stored record is seen, not an unposted edit.
    /// A reader of stored fields alone passes `calculated` false: nothing is computed, and a
    /// calculated field read then has whatever it was last given.
    void ReadRecord(int position, const std::function<void()>& read, bool calculated = true);

    // ---- bookmarks ----
    /// Marks the current record; empty when there is none.
    TBookmark GetBookmark() const;
    /// Raises "Record not found" when the record is gone or filtered out.
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark) const;
    void FreeBookmark(TBookmark& bookmark) const { bookmark.clear(); }
    /// -1, 0 or 1 by the records' order; an empty bookmark sorts first.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
    /// The current record now; the dataset goes back to it when the returned guard ends, however
    /// the scope ends, as long as it is open and the record is still there.
    [[nodiscard]] auto KeptPosition() {
        return TOnExit([this, position = GetBookmark()] {
            if (Active() && BookmarkValid(position)) GotoBookmark(position);
        });
    }

    /// The current record changed: Bof and Eof are cleared (set when no record is left),
    /// calculated fields are computed and the links told. Calculated values kept for other
    /// records are computed again when next read, as after a fetch. Public, as on the host
    /// platform: what the calculated fields read may change outside the dataset.
    void Resync();

    // ---- controls ----
    /// Nested; while disabled the data sources hear nothing, and EnableControls tells them once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    /// While it lives the dataset moves in silence: controls disabled, BeforeScroll and AfterScroll
    /// off, and OnCalcFields too when asked; all of them are back when it ends.
    class TSilenced {
    public:
        explicit TSilenced(TDataSet* dataSet, bool calcFields = false);
        ~TSilenced();
        TSilenced(const TSilenced&) = delete;
        TSilenced& operator=(const TSilenced&) = delete;

    private:
        TDataSet* FDataSet;
        bool FCalcFields;
        TDataSetNotifyEvent FBeforeScroll, FAfterScroll, FOnCalcFields;
    };
    /// DisableControls now, EnableControls when the returned guard ends, however the scope ends.
    [[nodiscard]] auto DisabledControls() {
        DisableControls();
        return TOnExit([this] { EnableControls(); });
    }

    // ---- filtering ----
    const QString& Filter() const { return FFilter; }
    /// Raises EDatabaseError on bad syntax when the filter is in force (nothing changes then).
    void SetFilter(const QString& value);
    bool Filtered() const { return FFiltered; }
    /// Switching the filter on or off goes to the first record.
    void SetFiltered(bool value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions value);
    /// Off when Filter and OnFilterRecord read data fields only: filtering then spares computing
    /// the calculated fields of every record it looks at (on by default).
    bool FilterCalcFields() const { return FFilterCalcFields; }
    void SetFilterCalcFields(bool value) { FFilterCalcFields = value; }

    // ---- events ----
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TFilterRecordEvent OnFilterRecord;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // ---- for fields and data sources ----
    /// The field's value in the active record: the record being edited, the one a filter or
    /// search is looking at, or the current one; Null when there is none.
    virtual const QVariant& GetFieldValue(const TField* field) const = 0;
    /// The value before the current edit.
    virtual QVariant GetOldFieldValue(const TField* field) const;
    /// Checks the state and the field, validates, stores, and tells fields and links.
    void SetFieldData(TField* field, const QVariant& value);
    void DataEvent(TDataEvent event, intptr_t info) {
        // No one to tell and nothing to keep for later: a move costs no call.
        if (FDataSources.isEmpty() && FDisableCount == 0 && event != deFieldChange) return;
        NotifyDataEvent(event, info);
    }
    void CheckActive() const;
    void CheckInactive() const;
    void AddField(TField* field);
    void RemoveField(TField* field);
    void MoveField(TField* field, int index);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    bool HasCalcFields() const { return FCalcFieldCount > 0; }
    /// Number of calculated and lookup fields (their values follow the data columns).
    int CalcFieldCount() const { return FCalcFieldCount; }

protected:
    // ---- storage hooks ----
    /// Opens the storage: fills FieldDefs and makes the records available.
    virtual void InternalOpen() = 0;
    /// Called after the fields are bound to their slots.
    virtual void InternalInitFields() {}
    virtual void InternalClose() = 0;
    /// Visible records (after the filter).
    virtual int InternalRecordCount() const = 0;
    /// 0-based position of the current record; -1 when there is none.
    virtual int InternalGetPosition() const = 0;
    virtual void InternalSetPosition(int position) = 0;
    /// Copies the current record into an edit buffer.
    virtual void InternalEdit() = 0;
    /// Makes a new blank record buffer, to go before the current record or at the end.
    virtual void InternalInsert(bool append) = 0;
    /// Stores the edit buffer; on failure leaves it as it is.
    virtual void InternalPost() = 0;
    virtual void InternalCancel() = 0;
    virtual void InternalDelete() = 0;
    virtual void InternalRefresh() = 0;
    /// The filter changed: rebuild the visible records.
    virtual void InternalFilterChanged() = 0;
    /// Lets field reads see the visible record at `position` without moving the cursor; nested
    /// calls stack, each EndTempRecord going back to the previous one.
    virtual void BeginTempRecord(int position) = 0;
    virtual void EndTempRecord() = 0;
    virtual TBookmark InternalGetBookmark() const = 0;
    /// Position of the bookmarked record among the visible ones; -1 when gone.
    virtual int InternalBookmarkPosition(const TBookmark& bookmark) const = 0;
    /// Stores a value into the active record (the edit buffer, or the calculated values).
    virtual void StoreFieldValue(const TField* field, const QVariant& value) = 0;
    /// When the calculated values of the active record were last computed (CalcStamp() then);
    /// 0 for never. A storage that keeps them per record spares the computation of a record read
    /// again with nothing changed.
    virtual quint64 ActiveCalcStamp() const { return 0; }
    virtual void SetActiveCalcStamp(quint64) {}

    // ---- for descendants ----
    void SetState(TDataSetState value);
    /// Enters a temporary state (calculating, filtering) without telling anyone; returns the
    /// state to give back to RestoreState. Nested calls restore in reverse order.
    TDataSetState SetTempState(TDataSetState value);
    void RestoreState(TDataSetState value);
    /// SetTempState now, RestoreState when the returned guard ends, however the scope ends.
    [[nodiscard]] auto TempState(TDataSetState value) {
        const TDataSetState saved = SetTempState(value);
        return TOnExit([this, saved] { RestoreState(saved); });
    }
    /// Clears and computes the calculated and lookup fields of the active record.
    void CalculateFields();
    /// Whether the record a filter is looking at (BeginTempRecord) passes Filter and
    /// OnFilterRecord.
    bool FilterAccepts();
    bool FilterActive() const;
    /// The filter expression in force, null when not filtered or blank; FilterFields() are the
    /// fields its names stand for.
    const TFilterExpression* ActiveFilter();
    const QList<TField*>& FilterFields() const { return FFilterFields; }
    void CheckCanModify() const;
    void CheckRequiredFields() const;
    /// Runs a storage operation; an EDatabaseError goes to the error event, which may retry.
    void CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent);
    /// The state before the temporary one of a calculation or a filter.
    TDataSetState SavedState() const { return FSavedState; }
    void Loaded() override;

private:
    void CheckBrowseModeSlow();
    void NotifyDataEvent(TDataEvent event, intptr_t info);
    void OpenCursor();
    void CloseCursor();
    void BindFields();
    void DestroyDefaultFields();
    void DoInsertAppend(bool append);
    void PrepareFilter();
    void ApplyFilterChange();
    void DoScrolled(int distance) {
        CalcCurrent();
        DataEvent(deDataSetScroll, distance);
    }
    void CalcCurrent() {
        if (HasCalcFields() && FState != dsInactive && InternalGetPosition() >= 0) CalculateFields();
    }
    /// Position of the first visible record matching, -1 when none.
    int FindRecord(const QList<TField*>& fields, const QVariantList& values, TLocateOptions options);
    QVariantList KeyValueList(const QVariant& values, int count) const;
    int FilterOptionsValue() const { return int(FFilterOptions); }
    void SetFilterOptionsValue(int value) { SetFilterOptions(TFilterOptions(value)); }

    TDataSetState FState = dsInactive;
    TDataSetState FSavedState = dsInactive;
    QList<TDataSetState> FSavedStates;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    QList<TField*> FFields;
    QList<TDataSource*> FDataSources;
    TFieldDefs FFieldDefs;
    TIndexDefs FIndexDefs;
    QString FFilter;
    TFilterOptions FFilterOptions;
    std::shared_ptr<TFilterExpression> FFilterExpr;
    QList<TField*> FFilterFields;
    int FCalcFieldCount = 0;
    quint64 FCalcStamp = 1;
    int FDisableCount = 0;
    bool FFiltered = false;
    bool FFilterBlank = true;
    bool FFilterCalcFields = true;
    bool FModified = false;
    bool FEof = true;
    bool FBof = true;
    bool FDefaultFields = false;
    bool FAutoCalcFields = true;
    bool FStreamedActive = false;
};
