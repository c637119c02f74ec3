/*
 * Lets the user rename and redesign the stored reports of one program, working on rows held
 * locally. EditarReporteDinamico takes the session values, connects the datasets, opens and lists
 * the reports and then runs the form modally. FNumero ties the name edit to one row:
 * MostrarReporte sets it, and PostearNombre and DisenarReporte locate that row again before they
 * write. Both write through Edit, MarcarModificado and Post, so QrDRepo gathers the changes until
 * BtnAceptarClick applies them. PostearNombre has to run before FNumero moves to another report,
 * or the typed name would be lost.
 */
#include "module/outputs/UEditarDRepo.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/outputs/UDReport.h"
#include "module/outputs/UNvFrxDBComponents.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxReport.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"

#include <QBuffer>

TFrmEditarDRepo::TFrmEditarDRepo(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmEditarDRepo"));
    SetCaption(QStringLiteral("Editar Reportes Dinámicos"));
    SetClientWidth(360);
    SetClientHeight(316);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    LblSeleccione = Nuevo<TLabel>(this, this, "LblSeleccione", 8, 8, 344, 16);
    LblSeleccione->SetAutoSize(false);
    LblSeleccione->SetCaption(QStringLiteral("Seleccione el Reporte a Editar :"));
    ZLCRepo = Nuevo<TZsListCodigo>(this, this, "ZLCRepo", 8, 26, 344, 190);
    ZLCRepo->OnClick = [this](TComponent* s) { ZLCRepoClick(s); };
    LblNuevoNombre = Nuevo<TLabel>(this, this, "LblNuevoNombre", 8, 226, 344, 16);
    LblNuevoNombre->SetAutoSize(false);
    LblNuevoNombre->SetCaption(QStringLiteral("Nuevo Nombre Reporte"));
    EdtNomRepo = Nuevo<TEdit>(this, this, "EdtNomRepo", 8, 244, 344, 21);
    EdtNomRepo->SetMaxLength(50);
    EdtNomRepo->OnExit = [this](TComponent*) { PostearNombre(); };

    BtnDiseno = Nuevo<TBitBtn>(this, this, "BtnDiseno", 8, 280, 82, 26);
    BtnDiseno->SetCaption(QStringLiteral("&Diseño"));
    // Starts hidden and disabled: EditarReporteDinamico shows it once the provider is known, and
    // MostrarReporte enables it report by report.
    BtnDiseno->SetVisible(false);
    BtnDiseno->SetEnabled(false);
    BtnDiseno->OnClick = [this](TComponent*) { DisenarReporte(); };
    TButtonRow buttons(this, this, 182, 280, 82, 26);
    // mrNone keeps the click itself from closing the form, so BtnAceptarClick can leave it open
    // when the user answers no.
    BtnAceptar = buttons.Ok<TBitBtn>(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"), mrNone);
    BtnAceptar->OnClick = [this](TComponent* s) { BtnAceptarClick(s); };
    BtnCancelar = buttons.Cancel<TBitBtn>(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), mrNone);
    BtnCancelar->OnClick = [this](TComponent* s) { BtnCancelarClick(s); };

    QrDRepo = new SClientDataSet(this);
    QrDRepo->SetName(QStringLiteral("QrDRepo"));
    QrDRepo->SetSMainTable(QStringLiteral("GN_DREPO"));
    // Posted rows stay in the change log, which ChangeCount, ApplyUpdates and CancelUpdates work
    // on in the button handlers.
    QrDRepo->SetAutoApply(false);
    QrDRepo->OnReconcileError = [this](TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                       TReconcileAction& Action) {
        QrDRepo->TesmarReconcileError(DataSet, E, UpdateKind, Action);
    };
    CdsGnEmpre = new SClientDataSet(this);
    CdsGnEmpre->SetName(QStringLiteral("CdsGnEmpre"));
    frxDBDtsGnEmpre = new TfrxDBDataset(this);
    frxDBDtsGnEmpre->SetName(QStringLiteral("frxDBDtsGnEmpre"));
    frxDBDtsGnEmpre->SetUserName(QStringLiteral("QryGnEmpre"));
    frxDBDtsGnEmpre->SetDataSet(CdsGnEmpre);
    frxDBDtsDatos = new TfrxDBDataset(this);
    frxDBDtsDatos->SetName(QStringLiteral("frxDBDtsDatos"));
    frxDBDtsDatos->SetUserName(QStringLiteral("QryDatos"));

    frxRptDiseno = new TfrxReport(this);
    frxRptDiseno->SetName(QStringLiteral("frxRptDiseno"));
    NvFrxDBComponents1 = new TNvFrxDBComponents(this);
    NvFrxDBComponents1->SetName(QStringLiteral("NvFrxDBComponents1"));
    AgregarFuncionesTesmar(*frxRptDiseno);
    // The same variables the builder offers, so that the designer's preview runs the definition.
    frxRptDiseno->OnGetValue = [this](const QString& VarName, QVariant& Value) {
        ValorVariableDinamica(VarName, Value, gStCodiUsua, gStNombProg, gStTituloForma, gSmCodiEmpr);
    };
}

// The server has to be set on the datasets before AbrirEmpresa and AbrirReportes read through
// them. The result is true for mrOk alone; accepting with nothing changed ends in mrCancel and
// gives false.
bool TFrmEditarDRepo::EditarReporteDinamico(TCustomRemoteServer* pDCServidor, TDataSet* pCds,
                                            short pSmCodiEmpr, const QString& pStNombProg,
                                            const QString& pStCodiUsua, const QString&,
                                            const QString& pStTituloForma) {
    gStNombProg = pStNombProg;
    gStCodiUsua = pStCodiUsua;
    gStTituloForma = pStTituloForma;
    gSmCodiEmpr = pSmCodiEmpr;
    SetCaption(QStringLiteral("Tesmar - ") + pStTituloForma);
    QrDRepo->SetRemoteServer(pDCServidor);
    CdsGnEmpre->SetRemoteServer(pDCServidor);
    NvFrxDBComponents1->SetDefaultDatabase(pDCServidor);
    frxDBDtsDatos->SetDataSet(pCds);
    AbrirEmpresa(CdsGnEmpre, gSmCodiEmpr);
    // Declared before the opening, so the reports are closed on every way out, including an
    // exception from AbrirReportes or CargarReportes.
    TOnExit cerrar([this] { QrDRepo->Close(); });
    AbrirReportes();
    // gBoProveedorDRepo is settled by AbrirReportes, so neither this line nor CargarReportes,
    // which reads it through MostrarReporte, can move above that call.
    BtnDiseno->SetVisible(gBoProveedorDRepo);
    CargarReportes();
    return ShowModal() == mrOk;
}

// Runs the same opening with one provider and then, if that raises, with the other. A failure of
// the second is not caught and reaches the caller.
void TFrmEditarDRepo::AbrirReportes() {
    auto abrir = [this](const QString& proveedor) {
        QrDRepo->Close();
        QrDRepo->SetProviderName(proveedor);
        // The parameter is looked up by name among those of the statement, so the text is set
        // first.
        QrDRepo->SetCommandText(kSelectDRepo);
        QrDRepo->Params().ParamByName(QStringLiteral("FORDREP")).SetAsString(gStNombProg);
        QrDRepo->Open();
    };
    try {
        abrir(gStProveedor);
        gBoProveedorDRepo = true;
    } catch (const Exception&) {
        // A server without the reports' own provider still lets the names be changed.
        gBoProveedorDRepo = false;
        abrir(QStringLiteral("DtsPTemporal"));
    }
}

void TFrmEditarDRepo::CargarReportes() {
    ZLCRepo->Clear();
    ZLCRepo->Codigos()->Clear();
    // With -1 PostearNombre returns at once, so the emptied edit is not taken for a blank name of
    // the report shown before.
    FNumero = -1;
    EdtNomRepo->SetText(QString());
    BtnDiseno->SetEnabled(false);
    if (!QrDRepo->Active()) return;
    // Name and number are added in pairs, so one index means the same report in Items and in
    // Codigos; MostrarReporte and PostearNombre rely on it.
    for (QrDRepo->First(); !QrDRepo->Eof(); QrDRepo->Next()) {
        ZLCRepo->Items()->Add(QrDRepo->FieldByName(QStringLiteral("NOM_DREP"))->AsString());
        ZLCRepo->Codigos()->Add(QrDRepo->FieldByName(QStringLiteral("RMT_DREP"))->AsString());
    }
    if (ZLCRepo->Count() > 0) {
        ZLCRepo->SetItemIndex(0);
        MostrarReporte(0);
    }
}

// Makes the entry at pIndice the one being edited: takes its number into FNumero, moves QrDRepo to
// its row and copies the stored name into the edit. An index outside the list changes nothing.
void TFrmEditarDRepo::MostrarReporte(int pIndice) {
    if (pIndice < 0 || pIndice >= ZLCRepo->Count()) return;
    FNumero = ZLCRepo->Codigos()->Strings(pIndice).toInt();
    const bool hallado = QrDRepo->Locate(QStringLiteral("RMT_DREP"), FNumero);
    if (hallado) EdtNomRepo->SetText(QrDRepo->FieldByName(QStringLiteral("NOM_DREP"))->AsString());
    // hallado is tested first, so REP_PLAN is read from the located row and not from whichever row
    // happens to be current.
    BtnDiseno->SetEnabled(hallado && gBoProveedorDRepo &&
                          !QrDRepo->FieldByName(QStringLiteral("REP_PLAN"))->IsNull());
}

// Writes into the current row, so callers must have called Edit before and must Post afterwards.
// The local clock serves only when the connection is not an SDCOMConnection.
void TFrmEditarDRepo::MarcarModificado() {
    QVariant hora = QVariant::fromValue(Now());
    if (auto* connection = qobject_cast<SDCOMConnection*>(QrDRepo->RemoteServer())) {
        QVariantList none;
        hora = connection->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), none);
    }
    QrDRepo->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("M"));
    QrDRepo->FieldByName(QStringLiteral("ACT_HORA"))->SetValue(hora);
    QrDRepo->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(gStCodiUsua);
}

void TFrmEditarDRepo::DisenarReporte() {
    // A pending name goes first: the design is posted to the same row.
    PostearNombre();
    // Locates the row even when PostearNombre left early, because the edit and the post below work
    // on the current row.
    if (FNumero < 0 || !QrDRepo->Active() || !QrDRepo->Locate(QStringLiteral("RMT_DREP"), FNumero)) return;
    TField* plan = QrDRepo->FieldByName(QStringLiteral("REP_PLAN"));
    if (plan->IsNull()) return;
    // PostearNombre lets a blank name through when the stored one is equally blank, as the two
    // then match; such a report is stopped here before the designer opens.
    if (QrDRepo->FieldByName(QStringLiteral("NOM_DREP"))->AsString().trimmed().isEmpty())
        throw Exception(QStringLiteral("Nuevo Nombre del Reporte Inválido."));
    // Kept unchanged through the design (the buffer only reads it) to be compared with the result.
    QByteArray bytes = plan->AsBytes();
    {
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        frxRptDiseno->LoadFromStream(stream);
    }
    frxRptDiseno->AddDataSet(frxDBDtsGnEmpre);
    frxRptDiseno->AddDataSet(frxDBDtsDatos);
    frxRptDiseno->SetReportTitle(QStringLiteral("Reporte Dinámico ") + gStTituloForma);
    if (!frxRptDiseno->DesignReport()) return;
    QByteArray disenado;
    {
        QBuffer stream(&disenado);
        stream.open(QIODevice::WriteOnly);
        frxRptDiseno->SaveToStream(stream);
    }
    // An identical definition is not posted, so ChangeCount stays as it was and BtnAceptarClick
    // does not ask about a design nobody altered.
    if (disenado == bytes) return;
    QrDRepo->Edit();
    QrDRepo->FieldByName(QStringLiteral("REP_PLAN"))->SetAsBytes(disenado);
    MarcarModificado();
    QrDRepo->Post();
}

// The list already stands on the clicked entry while FNumero still names the earlier one, so the
// pending name goes to the right row. A blank name raises before MostrarReporte, and FNumero and
// the edit keep belonging to the earlier report.
void TFrmEditarDRepo::ZLCRepoClick(TComponent*) {
    const int indice = ZLCRepo->ItemIndex();
    PostearNombre();
    // Renaming the entry in the list may move the list's own choice.
    ZLCRepo->SetItemIndex(indice);
    MostrarReporte(indice);
}

void TFrmEditarDRepo::PostearNombre() {
    if (FNumero < 0 || !QrDRepo->Active()) return;
    if (!QrDRepo->Locate(QStringLiteral("RMT_DREP"), FNumero)) return;
    const QString nombre = EdtNomRepo->Text();
    // Compares the text exactly as typed; trimming serves only the blank test below. "Ventas "
    // against a stored "Ventas" is therefore a change and is posted with its space.
    if (nombre == QrDRepo->FieldByName(QStringLiteral("NOM_DREP"))->AsString()) return;
    if (nombre.trimmed().isEmpty()) throw Exception(QStringLiteral("Nuevo Nombre del Reporte Inválido."));
    QrDRepo->Edit();
    QrDRepo->FieldByName(QStringLiteral("NOM_DREP"))->SetAsString(nombre);
    MarcarModificado();
    QrDRepo->Post();
    // Found by number and not by ItemIndex: when the user goes from report 3 to report 7,
    // ItemIndex already points to 7 while the new name belongs to 3.
    const int indice = ZLCRepo->Codigos()->IndexOf(QString::number(FNumero));
    if (indice >= 0) ZLCRepo->Items()->SetStrings(indice, nombre);
}

void TFrmEditarDRepo::BtnAceptarClick(TComponent*) {
    // Takes in a name still waiting in the edit, so that the count below includes it. A blank name
    // raises here and the form stays open.
    PostearNombre();
    if (QrDRepo->ChangeCount() == 0) {
        SetModalResult(mrCancel);
        return;
    }
    if (Application->MessageBox(
            QStringLiteral(
                "Está Seguro que Desea Cambiar la Información del Reporte Dinámico?.\rLos cambios "
                "realizados al diseño serán irreversibles y solo podrán modificarse mediante la opción "
                "de Edición."),
            gStTituloForma, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try {
        // -1 sets no limit on errors, so one refused row does not stop the others; refused rows go
        // to OnReconcileError.
        QrDRepo->ApplyUpdates(-1);
    } catch (const Exception&) {
        RaiseWithContext(QStringLiteral("Error durante la edición de reportes dinámicos: "));
    }
    SetModalResult(mrOk);
}

void TFrmEditarDRepo::BtnCancelarClick(TComponent*) {
    if (QrDRepo->Active() && QrDRepo->ChangeCount() > 0 &&
        Application->MessageBox(
            QStringLiteral(
                "Ésto realizará la cancelación de todos las actualizaciones realizadas e incluso las "
                "modificaciones realizadas a los diseños se perderán.\rDesea continuar?."),
            gStTituloForma, MB_YESNO | MB_ICONQUESTION) == IDYES)
        QrDRepo->CancelUpdates();
    SetModalResult(mrCancel);
}
