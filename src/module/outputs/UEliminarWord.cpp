#include "module/outputs/UEliminarWord.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "module/data/USClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TLabel.h"

TFrmEliminarWord::TFrmEliminarWord(TComponent* AOwner, TCustomRemoteServer* pServidor) : TForm(AOwner) {
    SetName(QStringLiteral("FrmEliminarWord"));
    SetCaption(QStringLiteral("Eliminar Combinación con Word"));
    SetClientWidth(320);
    SetClientHeight(260);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    LblSeleccione = Nuevo<TLabel>(this, this, "LblSeleccione", 8, 8, 304, 16);
    LblSeleccione->SetAutoSize(false);
    LblSeleccione->SetCaption(QStringLiteral("Seleccione los documentos a Eliminar :"));
    ZLCWord = Nuevo<TZsListCodigo>(this, this, "ZLCWord", 8, 26, 304, 196);
    ZLCWord->SetMultiSelect(true);
    ZLCWord->OnDblClick = [this](TComponent* s) { BtnAceptarClick(s); };

    TButtonRow buttons(this, this, 142, 230, 82, 25);
    BtnAceptar = buttons.Ok<TBitBtn>(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"), mrNone);
    BtnAceptar->OnClick = [this](TComponent* s) { BtnAceptarClick(s); };
    BtnCancelar = buttons.Cancel<TBitBtn>(QStringLiteral("BtnCancelar"));

    CdsCWord = new SClientDataSet(this);
    CdsCWord->SetName(QStringLiteral("CdsCWord"));
    CdsCWord->SetProviderName(QStringLiteral("DtsPCWord"));
    CdsCWord->SetSMainTable(QStringLiteral("GN_CWORD"));
    CdsCWord->SetCommandText(QStringLiteral("SELECT * FROM GN_CWORD WHERE FOR_CWOR = :FORCWOR"));
    CdsCWord->SetRemoteServer(pServidor);
}

// The dataset must already be open, otherwise the list stays empty. Each name and its number share
// one index, by which EliminarSeleccionados reads the number of a selected line.
void TFrmEliminarWord::CargarCombinaciones() {
    ZLCWord->Clear();
    ZLCWord->Codigos()->Clear();
    if (!CdsCWord->Active()) return;
    CdsCWord->First();
    while (!CdsCWord->Eof()) {
        ZLCWord->Items()->Add(CdsCWord->FieldByName(QStringLiteral("NOM_CWOR"))->AsString());
        ZLCWord->Codigos()->Add(CdsCWord->FieldByName(QStringLiteral("RMT_CWOR"))->AsString());
        CdsCWord->Next();
    }
    CdsCWord->First();
}

void TFrmEliminarWord::BtnAceptarClick(TComponent*) {
    gBoConfirmado = Application->MessageBox(
                        QStringLiteral("Esta Seguro Desea Eliminar los Reportes Dinámicos Seleccionados?"),
                        Application->Title(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    // mrOk is set after a no as well, so the modal result alone doesn't tell whether to delete.
    SetModalResult(mrOk);
}

void TFrmEliminarWord::EliminarSeleccionados() {
    // The numbers are gathered first, so the deleting depends on row numbers and not on list
    // positions. With no selection both loops do nothing.
    QList<int> numeros;
    for (int i = 0; i < ZLCWord->Count(); ++i)
        if (ZLCWord->Selected(i)) numeros.append(ZLCWord->Codigos()->Strings(i).toInt());
    for (int numero : numeros) {
        if (!CdsCWord->Locate(QStringLiteral("RMT_CWOR"), numero)) continue;
        // The paths are fields of the current row, so they have to be read before Delete moves the
        // cursor off it.
        for (const char* campo : {"RUT_PLAN", "RUT_DATA"}) {
            const QString archivo =
                SuitePath(CdsCWord->FieldByName(QString::fromLatin1(campo))->AsString().trimmed());
            // An empty path or a file that is already gone is passed over, and the row is still
            // deleted.
            if (!archivo.isEmpty() && FileExists(archivo)) DeleteFile(archivo);
        }
        CdsCWord->Delete();
    }
}
