/*
 * Edits the name, data file and template path of the stored Word merges, one at a time.
 * CargarCombinaciones lists the rows of CdsCWord, ZLCWordClick spreads the chosen row over the
 * edits and labels, and BtnActualizarClick checks them and posts them back. Each path is shown in
 * two pieces, folder in a label and file name in an edit, and is joined again when stored.
 * BtnActualizar is enabled only while there is something to save; FLlenando keeps the form's own
 * filling of the edits from counting as a user's change.
 */
#include "module/outputs/UEditarWord.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "module/data/USClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TSpeedButton.h"

TFrmEditarWord::TFrmEditarWord(TComponent* AOwner, TCustomRemoteServer* pServidor) : TForm(AOwner) {
    SetName(QStringLiteral("FrmEditarWord"));
    SetCaption(QStringLiteral("Editar Combinación con Word"));
    SetClientWidth(420);
    SetClientHeight(372);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    LblSeleccione = Etiqueta(this, this, "LblSeleccione",
                             QStringLiteral("Seleccione el Documento a Editar :"), 8, 8, 400);
    ZLCWord = Nuevo<TZsListCodigo>(this, this, "ZLCWord", 8, 26, 404, 130);
    ZLCWord->OnClick = [this](TComponent* s) { ZLCWordClick(s); };

    LblNomRepo = Etiqueta(this, this, "LblNomRepo", QStringLiteral("Nombre:"), 8, 166, 120);
    EdtNomRepo = Nuevo<TEdit>(this, this, "EdtNomRepo", 8, 184, 404, 21);
    EdtNomRepo->SetMaxLength(50);
    LblDatos = Etiqueta(this, this, "LblDatos", QStringLiteral("Archivo de Datos:"), 8, 214, 200);
    // The caption is more than display: it holds the folder part of the path, and
    // BtnActualizarClick reads it back from here.
    LblDireDatos = Etiqueta(this, this, "LblDireDatos", QString(), 8, 232, 370);
    SpdBttnDireDatos = Nuevo<TSpeedButton>(this, this, "SpdBttnDireDatos", 386, 228, 26, 22);
    SpdBttnDireDatos->SetCaption(QStringLiteral("..."));
    SpdBttnDireDatos->OnClick = [this](TComponent* s) { SpdBttnDireDatosClick(s); };
    EdtFileDatos = Nuevo<TEdit>(this, this, "EdtFileDatos", 8, 250, 404, 21);
    LblPlantilla = Etiqueta(this, this, "LblPlantilla", QStringLiteral("Plantilla de Word:"), 8, 278, 200);
    LblDirePlantilla = Etiqueta(this, this, "LblDirePlantilla", QString(), 8, 296, 370);
    SpdBttnDirePlantilla = Nuevo<TSpeedButton>(this, this, "SpdBttnDirePlantilla", 386, 292, 26, 22);
    SpdBttnDirePlantilla->SetCaption(QStringLiteral("..."));
    SpdBttnDirePlantilla->OnClick = [this](TComponent* s) { SpdBttnDirePlantillaClick(s); };
    EdtFilePlantilla = Nuevo<TEdit>(this, this, "EdtFilePlantilla", 8, 314, 404, 21);
    // One handler for the three edits, since any of them makes the entry worth saving. The folder
    // labels have no such event, so ElegirDirectorio enables the button itself.
    for (TEdit* edit : {EdtNomRepo, EdtFileDatos, EdtFilePlantilla})
        edit->OnChange = [this](TComponent* s) { CambioEdit(s); };

    TButtonRow buttons(this, this, 242, 342, 82, 25);
    // With mrNone the form stays open after an update, and another document can be chosen.
    BtnActualizar = buttons.Ok<TBitBtn>(QStringLiteral("BtnActualizar"), QStringLiteral("&Actualizar"), mrNone);
    BtnActualizar->SetEnabled(false);
    BtnActualizar->OnClick = [this](TComponent* s) { BtnActualizarClick(s); };
    BtnCancelar = buttons.Cancel<TBitBtn>(QStringLiteral("BtnCancelar"));

    // The dataset is left closed here. FORCWOR needs its value and the dataset has to be opened
    // before CargarCombinaciones can list anything.
    CdsCWord = new SClientDataSet(this);
    CdsCWord->SetName(QStringLiteral("CdsCWord"));
    CdsCWord->SetProviderName(QStringLiteral("DtsPCWord"));
    CdsCWord->SetSMainTable(QStringLiteral("GN_CWORD"));
    CdsCWord->SetCommandText(QStringLiteral("SELECT * FROM GN_CWORD WHERE FOR_CWOR = :FORCWOR"));
    CdsCWord->SetRemoteServer(pServidor);
}

// Rebuilds the list with name and number at the same index, which ZLCWordClick and
// BtnActualizarClick use to get from the chosen entry to its row. A closed dataset gives an empty
// list. No entry is shown afterwards, so the edits are cleared too.
void TFrmEditarWord::CargarCombinaciones() {
    ZLCWord->Clear();
    ZLCWord->Codigos()->Clear();
    if (CdsCWord->Active()) {
        CdsCWord->First();
        while (!CdsCWord->Eof()) {
            ZLCWord->Items()->Add(CdsCWord->FieldByName(QStringLiteral("NOM_CWOR"))->AsString());
            ZLCWord->Codigos()->Add(CdsCWord->FieldByName(QStringLiteral("RMT_CWOR"))->AsString());
            CdsCWord->Next();
        }
        CdsCWord->First();
    }
    LimpiarEdits();
}

void TFrmEditarWord::LimpiarEdits() {
    // Clearing an edit can fire OnChange; the flag makes CambioEdit ignore it.
    FLlenando = true;
    EdtNomRepo->Clear();
    LblDireDatos->SetCaption(QString());
    EdtFileDatos->Clear();
    LblDirePlantilla->SetCaption(QString());
    EdtFilePlantilla->Clear();
    FLlenando = false;
    BtnActualizar->SetEnabled(false);
}

// Changes not yet saved for the entry shown before are overwritten, not posted. When there is no
// choice, the dataset is closed or the row is not found, the edits stay as they are.
void TFrmEditarWord::ZLCWordClick(TComponent*) {
    const int i = ZLCWord->ItemIndex();
    if (i < 0 || !CdsCWord->Active()) return;
    if (!CdsCWord->Locate(QStringLiteral("RMT_CWOR"), ZLCWord->Codigos()->Strings(i).toInt())) return;
    const QString datos = CdsCWord->FieldByName(QStringLiteral("RUT_DATA"))->AsString().trimmed();
    const QString plantilla = CdsCWord->FieldByName(QStringLiteral("RUT_PLAN"))->AsString().trimmed();
    // Filling the edits for the entry is not a change of the user's.
    FLlenando = true;
    EdtNomRepo->SetText(ZLCWord->Items()->Strings(i));
    // ExtractFilePath keeps the closing delimiter: on Windows "C:\Docs\datos.txt" becomes
    // "C:\Docs\" in the label and "datos.txt" in the edit, and joining the two gives the path
    // back.
    LblDireDatos->SetCaption(ExtractFilePath(datos));
    EdtFileDatos->SetText(ExtractFileName(datos));
    LblDirePlantilla->SetCaption(ExtractFilePath(plantilla));
    EdtFilePlantilla->SetText(ExtractFileName(plantilla));
    FLlenando = false;
    BtnActualizar->SetEnabled(false);
}

void TFrmEditarWord::CambioEdit(TComponent*) {
    if (!FLlenando) BtnActualizar->SetEnabled(true);
}

// carpeta goes in as the present folder and comes out as the chosen one. If the dialog is
// cancelled, the label and the button keep their state.
void TFrmEditarWord::ElegirDirectorio(TLabel* pLabel) {
    QString carpeta = pLabel->Caption();
    if (SelectDirectory(QStringLiteral("Seleccione el Directorio"), QString(), carpeta)) {
        // The file name is appended directly to this caption, so without the delimiter "C:\Cartas"
        // and "carta.doc" would be stored as "C:\Cartascarta.doc".
        pLabel->SetCaption(IncludeTrailingPathDelimiter(carpeta));
        BtnActualizar->SetEnabled(true);
    }
}

void TFrmEditarWord::SpdBttnDireDatosClick(TComponent*) {
    ElegirDirectorio(LblDireDatos);
}

void TFrmEditarWord::SpdBttnDirePlantillaClick(TComponent*) {
    ElegirDirectorio(LblDirePlantilla);
}

void TFrmEditarWord::BtnActualizarClick(TComponent*) {
    // Runs on every way out, also after a "no" or a failed check; the next change in an edit or a
    // folder enables the button again.
    TOnExit deshabilitar([this] { BtnActualizar->SetEnabled(false); });
    const int i = ZLCWord->ItemIndex();
    if (i < 0) return;
    if (Application->MessageBox(
            QStringLiteral("Esta Seguro Desea Cambiar la Información de la Combinación con Word?"),
            Application->Title(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // All checks come before Edit, so an exception leaves the dataset out of edit state and the
    // row untouched.
    const QString nombre = EdtNomRepo->Text().trimmed();
    if (nombre.isEmpty()) throw Exception(QStringLiteral("Nuevo Nombre del Reporte Inválido."));
    if (EdtFileDatos->Text().trimmed().isEmpty())
        throw Exception(QStringLiteral("Nombre Archivo de Datos Inválido."));
    if (EdtFilePlantilla->Text().trimmed().isEmpty())
        throw Exception(QStringLiteral("Nombre Archivo de Plantilla de Word Inválido."));
    // The number is looked up again, so the write depends on the list entry and not on where the
    // dataset's cursor was left.
    if (!CdsCWord->Locate(QStringLiteral("RMT_CWOR"), ZLCWord->Codigos()->Strings(i).toInt())) return;
    CdsCWord->Edit();
    CdsCWord->FieldByName(QStringLiteral("NOM_CWOR"))->SetAsString(nombre);
    CdsCWord->FieldByName(QStringLiteral("RUT_DATA"))
        ->SetAsString((LblDireDatos->Caption() + EdtFileDatos->Text()).trimmed());
    CdsCWord->FieldByName(QStringLiteral("RUT_PLAN"))
        ->SetAsString((LblDirePlantilla->Caption() + EdtFilePlantilla->Text()).trimmed());
    CdsCWord->Post();
    // A change still pending after Post means the row was not stored, so the list keeps the old
    // name.
    if (CdsCWord->ChangeCount() > 0) return; // refused: the reconcile dialog has dealt with it
    // ZLCWordClick fills the name edit from the list and not from the row, so the entry has to
    // follow the stored name.
    ZLCWord->Items()->SetStrings(i, nombre);
}
