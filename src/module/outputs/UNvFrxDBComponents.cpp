#include "module/outputs/UNvFrxDBComponents.h"

#include "module/data/USClientDataSet.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/report/TfrxReport.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <mutex>

namespace {

TNvFrxDBComponents*& CurrentComponents() {
    static TNvFrxDBComponents* current = nullptr;
    return current;
}

TCustomRemoteServer* DefaultDatabase() {
    TNvFrxDBComponents* current = CurrentComponents();
    return current ? current->DefaultDatabase() : nullptr;
}

// Searches depth first: a component's own children are looked through before its next sibling. A
// null parent gives null, so DesignCreate can pass a missing report or owner.
TCustomRemoteServer* FirstRemoteServer(const TComponent* parent) {
    if (!parent) return nullptr;
    for (TComponent* c : parent->Components()) {
        if (auto* server = qobject_cast<TCustomRemoteServer*>(c)) return server;
        if (TCustomRemoteServer* inner = FirstRemoteServer(c)) return inner;
    }
    return nullptr;
}

bool EsFecha(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime ||
           type == TFieldType::ftTimeStamp;
}

} // namespace

void RegistrarNvFrxDataSet() {
    static std::once_flag once;
    std::call_once(once, [] {
        frxRegisterDataSetClass({QStringLiteral("TNvFrxDataSet"), QStringLiteral("Consulta SQL del servidor"),
                                 [](TfrxReport& report) -> TfrxCustomQuery* {
                                     return TNvFrxDataSet::DesignCreate(&report, &report);
                                 }});
    });
}

// Load-time registration, as the unit's initialisation does.
[[maybe_unused]] static const bool gBoNvFrxDataSetRegistrado = (RegistrarNvFrxDataSet(), true);

// ---- TNvFrxDBComponents -------------------------------------------------------------------------

TNvFrxDBComponents::TNvFrxDBComponents(TComponent* AOwner) : TComponent(AOwner) {
    RegistrarNvFrxDataSet();
    FOldComponents = CurrentComponents();
    CurrentComponents() = this;
}

TNvFrxDBComponents::~TNvFrxDBComponents() {
    // An instance that is no longer current leaves the current one alone. FOldComponents is a
    // QPointer, so a predecessor already destroyed comes back as null and not as a dangling
    // pointer.
    if (CurrentComponents() == this) CurrentComponents() = FOldComponents.data();
}

TNvFrxDBComponents* TNvFrxDBComponents::Current() {
    return CurrentComponents();
}

void TNvFrxDBComponents::SetDefaultDatabase(TCustomRemoteServer* value) {
    FDefaultDatabase = value;
}

// ---- TNvFrxDataSet ------------------------------------------------------------------------------

TNvFrxDataSet::TNvFrxDataSet(TComponent* AOwner) : TfrxCustomQuery(AOwner) {
    FQuery = new SClientDataSet(this);
    FQuery->SetName(QStringLiteral("FQuery"));
    FQuery->SetProviderName(QStringLiteral("DtsPTemporal"));
    FQuery->SetRemoteServer(::DefaultDatabase());
    SetDataSet(FQuery);
}

TNvFrxDataSet::~TNvFrxDataSet() = default;

TNvFrxDataSet* TNvFrxDataSet::DesignCreate(TComponent* AOwner, TfrxReport* pReport) {
    auto* dataSet = new TNvFrxDataSet(AOwner);
    TCustomRemoteServer* server = FirstRemoteServer(pReport);
    if (!server && pReport) server = FirstRemoteServer(pReport->Owner());
    if (server) dataSet->SetDataBase(server);
    return dataSet;
}

TCustomRemoteServer* TNvFrxDataSet::DataBase() const {
    return FDataBase ? FDataBase.data() : ::DefaultDatabase();
}

void TNvFrxDataSet::SetDataBase(TCustomRemoteServer* value) {
    FDataBase = value;
    // Compares with the resolved server, not with the argument, so passing FDataBase again also
    // picks up a default that has changed since. The query is closed before it moves to another
    // server.
    if (FQuery->RemoteServer() != DataBase()) {
        FQuery->Close();
        FQuery->SetRemoteServer(DataBase());
    }
}

void TNvFrxDataSet::SetSQLLines(const QStringList& lines) {
    // Another text is another query: the fields of the old one no longer hold.
    if (lines != FStrings.ToStringList()) FQuery->Close();
    FStrings.Clear();
    for (const QString& line : lines)
        FStrings.Add(line);
}

QStringList TNvFrxDataSet::GetFieldList() {
    if (!FieldAliases.isEmpty()) {
        QStringList names;
        for (const QString& alias : FieldAliases)
            names.append(alias.section(QLatin1Char('='), 0, 0).trimmed());
        return names;
    }
    if (FStrings.Text().trimmed().isEmpty()) return {};
    if (!FQuery->Active()) {
        SetDataBase(FDataBase);
        // The report holding the dataset answers the parameters' expressions.
        UpdateParams(qobject_cast<TfrxReport*>(Owner()));
        FQuery->Open();
    }
    QStringList names;
    for (TField* field : FQuery->Fields())
        names.append(field->FieldName());
    return names;
}

void TNvFrxDataSet::UpdateParams(TfrxReport* pReport) {
    if (FLock) return;
    FLock = true;
    TOnExit unlock([this] { FLock = false; });

    const QString sql = FStrings.ToStringList().join(QStringLiteral("\r\n"));
    if (FQuery->CommandText() != sql) FQuery->SetCommandText(sql);
    TParams& params = FQuery->Params();
    for (int i = 0; i < params.Count(); ++i) {
        TParam& param = params[i];
        const TfrxQueryParam* own = nullptr;
        for (const TfrxQueryParam& p : Params())
            if (p.Name.compare(param.Name(), Qt::CaseInsensitive) == 0) own = &p;
        if (!own) continue;
        param.Clear();
        param.SetDataType(own->DataType);
        QVariant value = own->Value;
        const bool evaluate = pReport && !pReport->IsLoading() && !(pReport->ComponentState() & csDesigning);
        if (evaluate && !own->Expression.trimmed().isEmpty()) value = pReport->Calc(own->Expression);
        if (VarIsClear(value) || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            continue;
        if (EsFecha(own->DataType) || value.typeId() == QMetaType::QDateTime ||
            value.typeId() == QMetaType::QDate)
            param.SetValue(value);
        else
            param.SetValue(value.toString()); // assigning marks the parameter bound
    }
}

void TNvFrxDataSet::BeforeStartReport(TfrxReport* pReport) {
    SetDataBase(FDataBase);
    // GetFieldList may have left the query open on values bound without the report.
    FQuery->Close();
    UpdateParams(pReport);
    if (!FStrings.Text().trimmed().isEmpty()) FQuery->Open();
}
