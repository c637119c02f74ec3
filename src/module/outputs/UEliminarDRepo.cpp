#include "module/outputs/UEliminarDRepo.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "module/data/USClientDataSet.h"
#include "module/outputs/UDReport.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/rtl/OnExit.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TLabel.h"

TFrmEliminarDRepo::TFrmEliminarDRepo(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmEliminarDRepo"));
    SetCaption(QStringLiteral("Eliminar Reportes Dinámicos"));
    SetClientWidth(340);
    SetClientHeight(280);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    LblSeleccione = Nuevo<TLabel>(this, this, "LblSeleccione", 8, 8, 324, 16);
    LblSeleccione->SetAutoSize(false);
    LblSeleccione->SetCaption(QStringLiteral("Seleccione los Reportes a Eliminar :"));
    ZLCRepo = Nuevo<TZsListCodigo>(this, this, "ZLCRepo", 8, 26, 324, 212);
    ZLCRepo->SetMultiSelect(true);
    ZLCRepo->OnDblClick = [this](TComponent* s) { BtnAceptarClick(s); };

    TButtonRow buttons(this, this, 162, 248, 82, 25);
    BtnAceptar = buttons.Ok<TBitBtn>(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"), mrNone);
    BtnAceptar->OnClick = [this](TComponent* s) { BtnAceptarClick(s); };
    BtnCancelar = buttons.Cancel<TBitBtn>(QStringLiteral("BtnCancelar"));

    QrDRepo = new SClientDataSet(this);
    QrDRepo->SetName(QStringLiteral("QrDRepo"));
    QrDRepo->SetProviderName(QStringLiteral("DtsPTemporal"));
    QrDRepo->SetSMainTable(QStringLiteral("GN_DREPO"));
    QrDRepo->SetCommandText(kSelectDRepo);
}

void TFrmEliminarDRepo::EliminarReporteDinamico(TCustomRemoteServer* pDCServidor, short,
                                                const QString& pStNombProg, const QString&, const QString&,
                                                const QString&, const QString& pStTituloForma,
                                                bool& pBoEliminoReporte) {
    gStNombProg = pStNombProg;
    gStTituloForma = pStTituloForma;
    gBoEliminoReporte = false;
    TOnExit cerrar([this] { QrDRepo->Close(); });
    QrDRepo->SetRemoteServer(pDCServidor);
    QrDRepo->Close();
    QrDRepo->SetCommandText(kSelectDRepo);
    QrDRepo->Params().ParamByName(QStringLiteral("FORDREP")).SetAsString(gStNombProg);
    QrDRepo->Open();
    CargarReportes();
    ShowModal();
    pBoEliminoReporte = gBoEliminoReporte;
}

// Names and row numbers go in at equal indexes; BtnAceptarClick relies on this to turn a selected
// line into a number.
void TFrmEliminarDRepo::CargarReportes() {
    ZLCRepo->Clear();
    ZLCRepo->Codigos()->Clear();
    if (!QrDRepo->Active()) return;
    for (QrDRepo->First(); !QrDRepo->Eof(); QrDRepo->Next()) {
        ZLCRepo->Items()->Add(QrDRepo->FieldByName(QStringLiteral("NOM_DREP"))->AsString());
        ZLCRepo->Codigos()->Add(QrDRepo->FieldByName(QStringLiteral("RMT_DREP"))->AsString());
    }
    QrDRepo->First();
}

void TFrmEliminarDRepo::BtnAceptarClick(TComponent*) {
    QList<int> numeros;
    for (int i = 0; i < ZLCRepo->Count(); ++i)
        if (ZLCRepo->Selected(i)) numeros.append(ZLCRepo->Codigos()->Strings(i).toInt());
    // With nothing selected there is no question and the form stays open; answering no also keeps
    // it open.
    if (numeros.isEmpty()) return;
    if (Application->MessageBox(
            QStringLiteral("Esta Seguro Desea Eliminar los Reportes Dinámicos Seleccionados?"),
            gStTituloForma, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (int numero : numeros) {
        // A row that can't be found is skipped and the others are still deleted. The flag is
        // raised after Delete returns, so it stands for at least one completed deletion.
        if (!QrDRepo->Locate(QStringLiteral("RMT_DREP"), numero)) continue;
        QrDRepo->Delete();
        gBoEliminoReporte = true;
    }
    CargarReportes();
    SetModalResult(mrOk);
}
