#pragma once
// The change log of one dataset: hooks its BeforeEdit, BeforePost and BeforeDelete events (the
// handlers found there keep running, before the log's own work) and writes one row into GN_LOGBO
// for every edit and every delete, with the old and new values. Inserts are not logged.

#include "platform/db/TDataSet.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"

#include <QDateTime>
#include <memory>

class TTimer;

class TZDatasetLog : public TComponent {
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/TDataSet.h")
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int CloseTime READ CloseTime WRITE SetCloseTime)
    Q_PROPERTY(QString FieldsToReportOnEdit READ FieldsToReportOnEdit WRITE SetFieldsToReportOnEdit)

public:
    /// Enabled, CloseTime 60000; the inactivity timer runs from here.
    explicit TZDatasetLog(TComponent* AOwner = nullptr);
    /// A dataset that outlives the log gets back the handlers it had before the log came.
    ~TZDatasetLog() override;

    TDataSet* DataSet() const { return FDataSet; }
    /// Attaches to the dataset: a new log dataset suited to its class, and the three hooks.
    /// A dataset attached before is given back its own handlers, and what was learnt about its
    /// table is forgotten.
    virtual void SetDataSet(TDataSet* value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    int CloseTime() const { return FCloseTime; }
    /// Also the interval of the inactivity timer.
    void SetCloseTime(int value);
    const QString& FieldsToReportOnEdit() const { return FFieldsToReportOnEdit; }
    /// Fields listed on every edit, changed or not; a field counts when its name occurs anywhere
    /// in this text.
    void SetFieldsToReportOnEdit(const QString& value) { FFieldsToReportOnEdit = value; }
    /// The user code written into LOG_USUA.
    const QString& Usuario() const { return FUsuario; }
    void SetUsuario(const QString& value) { FUsuario = value; }

    /// The log's own dataset over GN_LOGBO (nullptr for a dataset class it cannot write for).
    TDataSet* LogDataSet() const { return FCds; }
    TTimer* Timer() const { return FTimer; }
    /// When the last row was written.
    const QDateTime& LastTimePosted() const { return FLastTimePosted; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    struct THook;
    struct THookCall;

    void LogBeforeEdit(TDataSet* DataSet);
    void LogBeforePost(TDataSet* DataSet);
    void LogBeforeDelete(TDataSet* DataSet);
    /// The steps before every logged change; raises what refuses the change.
    void PrepareEntry(bool edit);
    void ConnectLogDataSet();
    void FindTableName();
    void FindPrimaryKey();
    void ReadWorkstation();
    void WriteLogEntry(const QString& kind, const TStringList& lines);
    void EntryWritten();
    void TimerTick(TComponent* Sender);
    void Detach();
    /// The handler without the pass-through hooks of logs already freed.
    static TDataSet::TDataSetNotifyEvent WithoutFreedLogs(TDataSet::TDataSetNotifyEvent handler);
    TDataSet::TDataSetNotifyEvent Hook(TDataSet::TDataSetNotifyEvent& saved,
                                       void (TZDatasetLog::*own)(TDataSet*));

    TDataSet* FDataSet = nullptr;
    QString FUsuario;
    TDataSet* FCds = nullptr;
    QString FTableName;
    double FEmpleado = 0;
    QString FDipMachine;
    QString FNmbMachine;
    TDataSet::TDataSetNotifyEvent FDatasetBeforeDelete;
    TDataSet::TDataSetNotifyEvent FDatasetBeforeEdit;
    TDataSet::TDataSetNotifyEvent FDatasetBeforePost;
    TStringList FFieldsValuesBeforeEdit;
    bool FEnabled = true;
    TTimer* FTimer = nullptr;
    int FCloseTime = 60000;
    QDateTime FLastTimePosted;
    QString FFieldsPrimaryKey;
    bool FFieldsPrimaryKeyVerified = false;
    QString FFieldsToReportOnEdit;
    /// The hooks installed in the dataset; they outlive the log when another component chained
    /// on top of them, and then only pass the call on.
    QList<std::shared_ptr<THook>> FHooks;
};
