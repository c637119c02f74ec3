#include "module/audit/ZDatasetLog.h"

#include "module/data/USClientDataSet.h"
#include "module/data/USQuery.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysInfo.h"
#include "platform/ui/TTimer.h"

namespace {

const QString kLogSelect = QStringLiteral("SELECT * FROM GN_LOGBO WHERE 1 = 0");
const QString kNotUpdatable =
    QStringLiteral("La consulta para las pistas de Auditoría debe ser modificable y de una sola tabla");

} // namespace

/// One installed handler. While its log lives it runs the log's handler; once the log is gone
/// it only passes the call on to the handler the log had saved.
struct TZDatasetLog::THook {
    TZDatasetLog* Log;
    void (TZDatasetLog::*Own)(TDataSet*);
    TDataSet::TDataSetNotifyEvent* Saved;   // the log's field while it lives
    TDataSet::TDataSetNotifyEvent Orphaned; // a copy of it afterwards

    void operator()(TDataSet* dataSet) const {
        if (Log)
            (Log->*Own)(dataSet);
        else if (Orphaned)
            Orphaned(dataSet);
    }
};

/// The callable put into the dataset's event, found again there through std::function::target.
struct TZDatasetLog::THookCall {
    std::shared_ptr<THook> Hook;
    void operator()(TDataSet* dataSet) const { (*Hook)(dataSet); }
};

TZDatasetLog::TZDatasetLog(TComponent* AOwner) : TComponent(AOwner) {
    FTimer = new TTimer(this);
    FTimer->OnTimer = [this](TComponent* Sender) { TimerTick(Sender); };
    SetEnabled(true);
    SetCloseTime(60000);
}

TZDatasetLog::~TZDatasetLog() {
    Detach();
}

void TZDatasetLog::SetCloseTime(int value) {
    FCloseTime = value;
    FTimer->SetInterval(value);
}

TDataSet::TDataSetNotifyEvent TZDatasetLog::Hook(TDataSet::TDataSetNotifyEvent& saved,
                                                 void (TZDatasetLog::*own)(TDataSet*)) {
    auto hook = std::make_shared<THook>(THook{this, own, &saved, {}});
    FHooks.append(hook);
    return THookCall{hook};
}

void TZDatasetLog::SetDataSet(TDataSet* value) {
    if (FDataSet && FDataSet != value) {
        // Another dataset is another table, with other keys.
        FTableName.clear();
        FFieldsPrimaryKey.clear();
        FFieldsPrimaryKeyVerified = false;
    }
    // Hooked once only, also when the same dataset is assigned again.
    Detach();
    FDataSet = value;
    delete FCds;
    FCds = nullptr;
    if (!value) return;
    value->FreeNotification(this);

    if (qobject_cast<SClientDataSet*>(value)) {
        auto* cds = new SClientDataSet(this);
        cds->SetCommandText(kLogSelect);
        cds->SetAutoApply(true);
        // A row the server refuses refuses the watched change with the server's message.
        cds->OnReconcileError = [cds](TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                      TReconcileAction& Action) {
            cds->TesmarReconcileError(DataSet, E, UpdateKind, Action);
        };
        FCds = cds;
    } else if (qobject_cast<SQuery*>(value)) {
        auto* query = new SQuery(this);
        query->SetCommandText(kLogSelect);
        // A direct query writes its row at once: a row the server refuses refuses the change.
        query->OnReconcileError = [](TClientDataSet*, EReconcileError& E, TUpdateKind, TReconcileAction&) {
            throw EDatabaseError(E.Message());
        };
        FCds = query;
    } else if (qobject_cast<TClientDataSet*>(value)) {
        auto* cds = new TClientDataSet(this);
        cds->SetCommandText(kLogSelect);
        FCds = cds;
    }

    value->BeforeDelete = Hook(FDatasetBeforeDelete = value->BeforeDelete, &TZDatasetLog::LogBeforeDelete);
    value->BeforeEdit = Hook(FDatasetBeforeEdit = value->BeforeEdit, &TZDatasetLog::LogBeforeEdit);
    value->BeforePost = Hook(FDatasetBeforePost = value->BeforePost, &TZDatasetLog::LogBeforePost);
}

void TZDatasetLog::Detach() {
    if (FDataSet) {
        // Where the dataset still holds this log's own hook, the saved handler goes back in its
        // place; where someone chained on top, the hook stays and only passes the call on.
        auto restore = [this](TDataSet::TDataSetNotifyEvent& event) {
            const THookCall* call = event.target<THookCall>();
            if (!call) return;
            if (call->Hook->Log == this) event = WithoutFreedLogs(*call->Hook->Saved);
        };
        restore(FDataSet->BeforeDelete);
        restore(FDataSet->BeforeEdit);
        restore(FDataSet->BeforePost);
        FDataSet->RemoveFreeNotification(this);
    }
    for (const std::shared_ptr<THook>& hook : FHooks) {
        hook->Orphaned = WithoutFreedLogs(*hook->Saved);
        hook->Log = nullptr;
    }
    FHooks.clear();
    FDatasetBeforeDelete = nullptr;
    FDatasetBeforeEdit = nullptr;
    FDatasetBeforePost = nullptr;
}

TDataSet::TDataSetNotifyEvent TZDatasetLog::WithoutFreedLogs(TDataSet::TDataSetNotifyEvent handler) {
    while (const auto* call = handler.target<THookCall>()) {
        if (call->Hook->Log) break;
        handler = TDataSet::TDataSetNotifyEvent(call->Hook->Orphaned);
    }
    return handler;
}

void TZDatasetLog::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FDataSet) {
        // The dataset and its events are gone; the hooks go with them.
        for (const std::shared_ptr<THook>& hook : FHooks)
            hook->Log = nullptr;
        FHooks.clear();
        FDataSet = nullptr;
    }
}

void TZDatasetLog::LogBeforeEdit(TDataSet* DataSet) {
    if (FDatasetBeforeEdit) FDatasetBeforeEdit(DataSet);
    if (!FEnabled) return;
    FFieldsValuesBeforeEdit.Clear();
    for (TField* field : DataSet->Fields())
        FFieldsValuesBeforeEdit.Add(field->AsString());
}

void TZDatasetLog::PrepareEntry(bool edit) {
    ConnectLogDataSet();
    FindTableName();
    if (FUsuario.isEmpty())
        throw Exception(QStringLiteral("No se ha asignado el campo usuario para las pistas de Auditoria"));
    if (edit) FindPrimaryKey();
    ReadWorkstation();
    FEmpleado = 0;
}

void TZDatasetLog::ConnectLogDataSet() {
    auto* watched = qobject_cast<TClientDataSet*>(FDataSet);
    auto* cds = qobject_cast<TClientDataSet*>(FCds);
    if (!watched || !cds)
        throw Exception(QStringLiteral("El componente ") + FDataSet->ClassName() +
                        QStringLiteral(" no tiene programación"));
    // A direct query reaches the database through its connection, here the same remote server.
    cds->SetProviderName(QStringLiteral("DtsPTemporal"));
    cds->SetRemoteServer(watched->RemoteServer());
    if (!watched->RemoteServer()) cds->SetAppServer(watched->AppServer());
}

void TZDatasetLog::FindTableName() {
    if (!FTableName.isEmpty()) return;
    if (auto* cds = qobject_cast<SClientDataSet*>(FDataSet)) {
        if (cds->ReadOnly()) throw Exception(kNotUpdatable);
        if (Trim(cds->SMainTable()).isEmpty())
            throw Exception(QStringLiteral("La consulta no tiene asignada la tabla principal"));
        FTableName = Trim(cds->SMainTable());
    } else if (auto* query = qobject_cast<SQuery*>(FDataSet)) {
        if (query->ReadOnly()) throw Exception(kNotUpdatable);
        if (Trim(query->SMainTable).isEmpty())
            throw Exception(QStringLiteral("ZDataSetLog: La consulta no tiene asignada la tabla principal"));
        FTableName = Trim(query->SMainTable);
    } else if (auto* plain = qobject_cast<TClientDataSet*>(FDataSet)) {
        if (plain->ReadOnly()) throw Exception(kNotUpdatable);
        const QString text = plain->CommandText();
        FTableName = Trim(Copy(text, Pos(QStringLiteral("FROM"), UpperCase(text)) + 4, 10));
    }
}

void TZDatasetLog::FindPrimaryKey() {
    if (FFieldsPrimaryKeyVerified) return;
    for (const TIndexDef& index : FDataSet->IndexDefs().Items()) {
        if (index.Options & (ixPrimary | ixUnique)) {
            FFieldsPrimaryKey = UpperCase(index.Fields);
            break;
        }
    }
    // A dataset fetched from the application server declares no index; its key is what the
    // provider marked as the resolved table's primary key.
    if (FFieldsPrimaryKey.isEmpty()) {
        QStringList llave;
        for (TField* field : FDataSet->Fields())
            if (field->FieldKind() == fkData && (field->ProviderFlags() & pfInKey))
                llave << UpperCase(field->FieldName());
        FFieldsPrimaryKey = llave.join(QLatin1Char(';'));
    }
    FFieldsPrimaryKeyVerified = true;
}

void TZDatasetLog::ReadWorkstation() {
    FNmbMachine = GetEnvironmentVariable(QStringLiteral("COMPUTERNAME"));
    FDipMachine = Trim(HostIPv4Addresses().join(QStringLiteral("\r\n")));
}

void TZDatasetLog::LogBeforePost(TDataSet* DataSet) {
    if (FDatasetBeforePost) FDatasetBeforePost(DataSet);
    if (!FEnabled || DataSet->State() != dsEdit) return;
    PrepareEntry(true);
    const QString reported = UpperCase(FFieldsToReportOnEdit);
    TStringList lines;
    for (TField* field : DataSet->Fields()) {
        if (field->FieldKind() != fkData) continue;
        const int position = field->Index();
        // No snapshot when logging was switched on during the edit: the old value is unknown.
        const QString old =
            position < FFieldsValuesBeforeEdit.Count() ? FFieldsValuesBeforeEdit[position] : QString();
        const QString current = field->AsString();
        const QString name = UpperCase(field->FieldName());
        if (old != current || Pos(name, FFieldsPrimaryKey) > 0 || Pos(name, reported) > 0)
            lines.Add(field->DisplayName() + QStringLiteral(": Anterior = ") + old +
                      QStringLiteral(", Actual = ") + current);
        if (name == QStringLiteral("COD_EMPL")) FEmpleado = field->AsFloat();
    }
    WriteLogEntry(QStringLiteral("E"), lines);
    EntryWritten();
}

void TZDatasetLog::LogBeforeDelete(TDataSet* DataSet) {
    if (FDatasetBeforeDelete) FDatasetBeforeDelete(DataSet);
    if (!FEnabled) return;
    PrepareEntry(false);
    TStringList lines;
    for (TField* field : DataSet->Fields()) {
        if (field->FieldKind() == fkData)
            lines.Add(field->DisplayName() + QStringLiteral(" = ") + field->AsString());
        if (UpperCase(field->FieldName()) == QStringLiteral("COD_EMPL")) FEmpleado = field->AsFloat();
    }
    WriteLogEntry(QStringLiteral("D"), lines);
    EntryWritten();
}

void TZDatasetLog::WriteLogEntry(const QString& kind, const TStringList& lines) {
    auto* cds = qobject_cast<TClientDataSet*>(FCds);
    const bool direct = qobject_cast<SQuery*>(FCds) != nullptr;
    cds->Close();
    cds->Open();
    cds->Append();
    const QList<TField*>& fields = cds->Fields();
    fields.at(0)->SetAsString(kind);
    fields.at(1)->SetAsString(FUsuario);
    if (direct) {
        fields.at(2)->SetAsDateTime(Now());
    } else {
        IAppServer* server = qobject_cast<TClientDataSet*>(FDataSet)->AppServer();
        QVariantList none;
        fields.at(2)->SetValue(server->Call(QStringLiteral("BuscarFechaServidor"), none));
    }
    fields.at(3)->SetAsString(FTableName);
    fields.at(4)->SetAsString(lines.Text());
    fields.at(5)->SetAsString(FDipMachine);
    fields.at(6)->SetAsString(FNmbMachine);
    fields.at(7)->SetAsFloat(FEmpleado);
    cds->Post();
    if (direct) {
        cds->ApplyUpdates(0);
        return;
    }
    try {
        cds->ApplyUpdates(-1);
    } catch (const Exception&) {
        // The row is a record of the change, not part of it: a late failure must not undo it.
    }
}

void TZDatasetLog::EntryWritten() {
    FLastTimePosted = Now();
    if (!FTimer->Enabled()) FTimer->SetEnabled(true);
}

void TZDatasetLog::TimerTick(TComponent*) {
    // Before the first row there is no period to wait for.
    if (!FLastTimePosted.isValid() || FLastTimePosted.msecsTo(Now()) > FCloseTime) FTimer->SetEnabled(false);
}
