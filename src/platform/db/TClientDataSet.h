#pragma once
// The in-memory dataset: rows kept as contiguous value vectors, a change log of every post and
// delete, and the provider protocol (fetch on Open, Delta and ApplyUpdates with reconciliation
// of the records the server refused). Saves and loads the XML data packet with its change log.

#include "platform/db/EReconcileError.h"
#include "platform/db/GapVector.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TParams.h"
#include "platform/remote/ProviderTypes.h"

#include <QIODevice>
#include <memory>
#include <optional>
#include <vector>

class TCustomRemoteServer;
struct TXmlDataPacket;

using enum TUpdateStatus;

class TClientDataSet : public TDataSet {
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/TCustomRemoteServer.h")
    Q_PROPERTY(QString CommandText READ CommandText WRITE SetCommandText)
    Q_PROPERTY(QString ProviderName READ ProviderName WRITE SetProviderName)
    Q_PROPERTY(TCustomRemoteServer* RemoteServer READ RemoteServer WRITE SetRemoteServer)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool LogChanges READ LogChanges WRITE SetLogChanges)

public:
    using TReconcileErrorEvent = std::function<void(TClientDataSet* DataSet, EReconcileError& E,
                                                    TUpdateKind UpdateKind, TReconcileAction& Action)>;

    explicit TClientDataSet(TComponent* AOwner = nullptr);
    ~TClientDataSet() override;

    // ---- in-memory use ----
    /// Opens an empty dataset with the columns of FieldDefs (or, when there are none, of the
    /// persistent data fields). Raises when open or without columns.
    void CreateDataSet();
    /// Drops every record and the change log.
    void EmptyDataSet();

    // ---- provider ----
    const QString& CommandText() const { return FCommandText; }
    /// Takes the text and re-reads its parameters, keeping the values of those that remain.
    virtual void SetCommandText(const QString& value);
    const QString& ProviderName() const { return FProviderName; }
    void SetProviderName(const QString& value) { FProviderName = value; }
    TCustomRemoteServer* RemoteServer() const { return FRemoteServer; }
    void SetRemoteServer(TCustomRemoteServer* value);
    /// A server to use directly instead of a remote server component (not owned).
    void SetAppServer(IAppServer* value) { FAppServer = value; }
    /// The server in use: the one set directly, else the remote server's; nullptr when none.
    IAppServer* AppServer() const;
    TParams& Params() { return FParams; }
    const TParams& Params() const { return FParams; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool CanModify() const override { return !FReadOnly; }

    // ---- change log ----
    bool LogChanges() const { return FLogChanges; }
    void SetLogChanges(bool value) { FLogChanges = value; }
    /// Posts and deletes in the log.
    int ChangeCount() const { return int(FLog.size()); }
    /// The state of the current record.
    TUpdateStatus UpdateStatus() const;
    /// The pending changes: a record per changed row in the order first changed; modified ones
    /// with their old values and Unassigned new values where unchanged.
    TDeltaPacket Delta() const;
    /// Sends the pending changes; each refused record goes to OnReconcileError. Records that
    /// applied leave the log. Returns the number of refused records.
    int ApplyUpdates(int maxErrors);
    /// Undoes every pending change.
    void CancelUpdates();
    /// Accepts every pending change as the original data.
    void MergeChangeLog();
    /// Undoes the pending changes of the current record.
    void RevertRecord();
    /// Undoes the last post or delete; with followChange the cursor goes to that record.
    bool UndoLastChange(bool followChange);
    /// The log's length, to go back to with SetSavePoint.
    int SavePoint() const { return int(FLog.size()); }
    void SetSavePoint(int value);
    TReconcileErrorEvent OnReconcileError;

    // ---- data and files ----
    /// The columns and current values of every row (without the change log).
    TDataPacketData Data() const;
    /// Replaces the content by these rows and opens, with an empty change log. Browsing, rows of
    /// the same columns take the place of the current ones in the open dataset (fields, links
    /// and controls stay; the cursor goes to the first row as First moves it).
    void SetData(const TDataPacketData& data);
    void SaveToStream(QIODevice& stream) const;
    void LoadFromStream(QIODevice& stream);
    /// Raises EInOutError when the file cannot be written or read.
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);

    // ---- storage ----
    const QVariant& GetFieldValue(const TField* field) const override;
    QVariant GetOldFieldValue(const TField* field) const override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() const override { return int(FView.size()); }
    int InternalGetPosition() const override { return FPos; }
    void InternalSetPosition(int position) override { FPos = position; }
    void InternalEdit() override;
    void InternalInsert(bool append) override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void InternalFilterChanged() override;
    void BeginTempRecord(int position) override { FTemp.push_back(FView[position]); }
    void EndTempRecord() override { FTemp.pop_back(); }
    TBookmark InternalGetBookmark() const override;
    int InternalBookmarkPosition(const TBookmark& bookmark) const override;
    void StoreFieldValue(const TField* field, const QVariant& value) override;
    quint64 ActiveCalcStamp() const override;
    void SetActiveCalcStamp(quint64 stamp) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    struct Row {
        std::vector<QVariant> Values;                    // one per field definition
        std::vector<QVariant> Calc;                      // calculated and lookup fields, sized when first set
        quint64 CalcStamp = 0;                           // when Calc was computed (TDataSet::ActiveCalcStamp)
        std::unique_ptr<std::vector<QVariant>> Original; // as fetched, while modified
        TUpdateStatus Status = usUnmodified;
        bool Deleted = false;
        qint64 Id = 0;
    };
    enum class LogKind { Insert, Modify, Delete };
    struct LogEntry {
        LogKind Kind;
        qint64 RowId;
        TUpdateStatus PriorStatus;
        std::vector<QVariant> PriorValues; // Modify: the values before the post
        int PriorIndex = 0;                // Delete: where the row stood
        Row* Target = nullptr;             // the row, live or deleted, while the entry is logged
    };
    enum class Source { Provider, Created, Packet };

    const Row* ActiveRow() const;
    /// A calculated or lookup field's value in `row`; Null when there is none.
    const QVariant& CalcFieldValue(const Row* row, const TField* field) const;
    Row* WritableRow();
    Row* CurrentRow() const { return FPos >= 0 && FPos < int(FView.size()) ? FView[FPos] : nullptr; }
    Row* FindLiveRow(qint64 id) const;
    int RowIndex(const Row* row) const;
    std::unique_ptr<Row> NewRow();
    void CheckUniqueIndexes(const Row& candidate, const Row* self);
    bool RowAccepted(Row* row);
    void RebuildView(const Row* keep);
    struct FilterIndex;
    /// The rows that can pass the filter, in their order, found through an index on the fields
    /// of the equalities it begins with; nullopt when every row has to be evaluated.
    std::optional<std::vector<Row*>> FilterCandidates();
    /// The rows or their values changed: the filter indexes built on them go.
    void RowsChanged();
    void UndoEntry(const LogEntry& entry);
    /// The rows' changes are settled: their log entries go, deleted ones are freed.
    void MergeRows(const std::vector<Row*>& rows);
    void DropSettledChanges();
    void RevertRow(qint64 id);
    TDeltaPacket BuildDelta(std::vector<Row*>* rows) const;
    void LoadRows(const TDataPacketData& data);
    void AppendRows(const TDataPacketData& data);
    void LoadPacket(const TXmlDataPacket& packet);
    void OpenWith(Source source);
    std::vector<QVariant> CanonicalRow(const QVariantList& values) const;

    QString FCommandText;
    QString FProviderName;
    TCustomRemoteServer* FRemoteServer = nullptr;
    IAppServer* FAppServer = nullptr;
    TParams FParams;
    bool FReadOnly = false;
    bool FLogChanges = true;

    GapVector<std::unique_ptr<Row>> FRows; // live rows in their order
    GapVector<Row*> FView;                 // the visible ones
    std::vector<std::unique_ptr<Row>> FDeleted;
    std::vector<LogEntry> FLog;
    std::vector<const Row*> FTemp;
    int FPos = -1;
    Row FBuffer;             // the record being edited or inserted
    Row* FEditRow = nullptr; // the row being edited
    Row* FInsertBefore = nullptr;
    bool FInsertAppend = false;
    qint64 FNextId = 1;
    Source FSource = Source::Provider;
    std::shared_ptr<TDataPacketData> FPendingData;
    std::shared_ptr<TXmlDataPacket> FPendingPacket;
    std::vector<std::unique_ptr<FilterIndex>> FFilterIndexes;
    bool FFilterScanned = false; // a view evaluated every row since the rows last changed
};
