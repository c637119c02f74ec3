/*
 * Writes the chosen columns of the caller's query to a tab-separated text file, prepares a Word
 * template to go with it, and stores the pair as a numbered combination of the program. The usual
 * order is generate, template, save: generating enables the other two buttons, and saving requires
 * both files on disk. A stored combination is reopened by number, which writes its data file again
 * from the current query and opens its template. The selector panel, the query and the two
 * directory captions are the state these steps share.
 */
#include "module/outputs/UCrearWord.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "module/controls/ZsSelCampos.h"
#include "module/data/ErroresServidor.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/outputs/UINFOP50.h"
#include "platform/db/EReconcileError.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/report/TfrxDOCXExport.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/SysInfo.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/TextFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <memory>

namespace {

const QString kSelectCWord = QStringLiteral("SELECT * FROM GN_CWORD WHERE FOR_CWOR = :FORCWOR");
// MAX without GROUP BY gives one row even when the program has no combinations, with a null
// MAXIMO; MaximoForma turns that null into 0.
const QString kMaximoCWord =
    QStringLiteral(" SELECT MAX(RMT_CWOR) AS MAXIMO  FROM GN_CWORD  WHERE FOR_CWOR = :FORCWOR ");
const QString kErrorArchivoDatos = QStringLiteral(
    "Error Creando el Archivo de Datos. Verifique que el Directorio Exista y que el Nombre del "
    "Archivo este Correcto.\r\r");

// Tries after a refused number before giving up: each try takes the highest number stored then.
constexpr int kIntentosNumero = 5;

} // namespace

TFrmCrearWord::TFrmCrearWord(TComponent* AOwner, TCustomRemoteServer* pServidor) : TForm(AOwner) {
    SetName(QStringLiteral("FrmCrearWord"));
    SetCaption(QStringLiteral("Combinación con Word"));
    SetClientWidth(520);
    SetClientHeight(438);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    PnlCampos = new TZsSelectorCampos(this, this, 190);
    // Name columns and captions added by the caller are not fields to offer again.
    PnlCampos->OnOfrecible = [](const QString& codigo) {
        return codigo != QLatin1String("DtfNmbEmpleado") && codigo != QLatin1String("DtfApeEmpleado") &&
               !codigo.startsWith(QLatin1Char('&'));
    };
    // Copies the panel's parts into the form's own base, as they stand at this moment, so the
    // form's methods can reach them directly. It has to come after the panel is built.
    static_cast<TPartesSelectorCampos&>(*this) = *PnlCampos;

    LblNomRepo = Etiqueta(this, this, "LblNomRepo", QStringLiteral("Nombre:"), 8, 230, 120);
    EdtNomRepo = Nuevo<TEdit>(this, this, "EdtNomRepo", 8, 248, 504, 21);
    EdtNomRepo->SetMaxLength(50);

    LblDatos = Etiqueta(this, this, "LblDatos", QStringLiteral("Archivo de Datos:"), 8, 278, 200);
    LblDireDatos = Etiqueta(this, this, "LblDireDatos", QString(), 8, 296, 470);
    SpdBttnDireDatos = Nuevo<TSpeedButton>(this, this, "SpdBttnDireDatos", 486, 292, 26, 22);
    SpdBttnDireDatos->SetCaption(QStringLiteral("..."));
    SpdBttnDireDatos->SetHint(QStringLiteral("Seleccionar Directorio"));
    SpdBttnDireDatos->OnClick = [this](TComponent* s) { SpdBttnDireDatosClick(s); };
    EdtFileDatos = Nuevo<TEdit>(this, this, "EdtFileDatos", 8, 314, 504, 21);

    LblPlantilla = Etiqueta(this, this, "LblPlantilla", QStringLiteral("Plantilla de Word:"), 8, 342, 200);
    LblDirePlantilla = Etiqueta(this, this, "LblDirePlantilla", QString(), 8, 360, 470);
    SpdBttnDirePlantilla = Nuevo<TSpeedButton>(this, this, "SpdBttnDirePlantilla", 486, 356, 26, 22);
    SpdBttnDirePlantilla->SetCaption(QStringLiteral("..."));
    SpdBttnDirePlantilla->SetHint(QStringLiteral("Seleccionar Directorio"));
    SpdBttnDirePlantilla->OnClick = [this](TComponent* s) { SpdBttnDirePlantillaClick(s); };
    EdtFilePlantilla = Nuevo<TEdit>(this, this, "EdtFilePlantilla", 8, 378, 504, 21);

    // Several actions and no single answer: no default button; Escape closes.
    TButtonRow buttons(this, this, 170, 404, 82, 25, 4);
    BtnGenerar = buttons.Other<TBitBtn>(QStringLiteral("BtnGenerar"), QStringLiteral("&Generar"));
    BtnGenerar->OnClick = [this](TComponent* s) { BtnGenerarClick(s); };
    BtnPlantilla = buttons.Other<TBitBtn>(QStringLiteral("BtnPlantilla"), QStringLiteral("&Plantilla"));
    // Stays off, like Guardar, until BtnGenerarClick has gone through; GuardarReporte turns both
    // off again after storing.
    BtnPlantilla->SetEnabled(false);
    BtnPlantilla->OnClick = [this](TComponent* s) { BtnPlantillaClick(s); };
    BtnGuardar = buttons.Other<TBitBtn>(QStringLiteral("BtnGuardar"), QStringLiteral("&Guardar"));
    BtnGuardar->SetEnabled(false);
    BtnGuardar->OnClick = [this](TComponent* s) { BtnGuardarClick(s); };
    BtnCerrar = buttons.Skip(2).Cancel<TBitBtn>(QStringLiteral("BtnCerrar"), QStringLiteral("&Cerrar"));

    CdsCWord = new SClientDataSet(this);
    CdsCWord->SetName(QStringLiteral("CdsCWord"));
    CdsCWord->SetProviderName(QStringLiteral("DtsPCWord"));
    CdsCWord->SetSMainTable(QStringLiteral("GN_CWORD"));
    CdsCWord->SetCommandText(kSelectCWord);
    CdsCWord->SetRemoteServer(pServidor);
    CdsTemporal = new SClientDataSet(this);
    CdsTemporal->SetName(QStringLiteral("CdsTemporal"));
    CdsTemporal->SetProviderName(QStringLiteral("DtsPTemporal"));
    CdsTemporal->SetRemoteServer(pServidor);

    frxReport1 = new TfrxReport(this);
    frxReport1->SetName(QStringLiteral("frxReport1"));
    // This page receives no objects here: AbrirAplicacionWord exports it to create a blank
    // template when the chosen file does not exist yet.
    auto* page = new TfrxReportPage(frxReport1);
    page->SetName(QStringLiteral("Page1"));
    page->SetPaperWidth(215.9);
    page->SetPaperHeight(279.4);
    page->SetLeftMargin(30);
    page->SetRightMargin(30);
    page->SetTopMargin(25);
    page->SetBottomMargin(25);
    frxDOCXExport1 = new TfrxDOCXExport(this);
    frxDOCXExport1->SetName(QStringLiteral("frxDOCXExport1"));
    frxDOCXExport1->SetShowDialog(false);

    OnShow = [this](TComponent* s) { FormShow(s); };
}

// ---- columns ------------------------------------------------------------------------------------

void TFrmCrearWord::CargarCampos() {
    PnlCampos->CargarCampos(gQrPrinc, gBoUsuaAudi, false);
}

void TFrmCrearWord::SeleccionarCampo(int pSmItem) {
    PnlCampos->SeleccionarCampo(pSmItem);
}

void TFrmCrearWord::DisponerCampo(int pSmItem) {
    PnlCampos->DisponerCampo(pSmItem);
}

QString TFrmCrearWord::ListaCamposGenerados() const {
    // Gives the text stored in CAM_GENE, such as "COD_A,COD_B", which GenerarListas splits again
    // when the combination is reopened.
    QStringList codigos;
    for (int i = 0; i < ZLCSele->Codigos()->Count(); ++i)
        codigos.append(ZLCSele->Codigos()->Strings(i).trimmed());
    return codigos.join(QLatin1Char(','));
}

void TFrmCrearWord::GenerarListas(TStrings* pStlCodigos, TStrings* pStlTitulos,
                                  const QString& pStListaCampos) {
    for (const QString& parte : pStListaCampos.split(QLatin1Char(','))) {
        // Spaces and empty parts are dropped, so "COD_A, ,COD_B" gives two codes. Titles are not
        // stored with the combination: they come from the display labels of the query open now.
        const QString codigo = parte.trimmed();
        if (codigo.isEmpty()) continue;
        pStlCodigos->Add(codigo);
        if (gQrPrinc)
            if (TField* field = gQrPrinc->FindField(codigo)) pStlTitulos->Add(field->DisplayLabel());
    }
}

// ---- shown --------------------------------------------------------------------------------------

QString TFrmCrearWord::DirectorioPorDefecto() {
    // Gives an empty text when there is no user profile or the folder cannot be created. Otherwise
    // the result ends in a delimiter, because ArchivoDatos and ArchivoPlantilla join directory and
    // file name with nothing between.
    const QString perfil = GetEnvironmentVariable(QStringLiteral("USERPROFILE"));
    if (perfil.isEmpty()) return QString();
    const QString carpeta =
        IncludeTrailingPathDelimiter(perfil) + QStringLiteral("Desktop/Tesmar Combinacion Word");
    if (!ForceDirectories(carpeta)) return QString();
    return IncludeTrailingPathDelimiter(carpeta);
}

void TFrmCrearWord::AbrirCombinaciones() {
    // Closed first, so that opening runs the statement again for the current program and brings in
    // rows stored by other users since the last time.
    CdsCWord->Close();
    CdsCWord->SetCommandText(kSelectCWord);
    CdsCWord->Params().ParamByName(QStringLiteral("FORCWOR")).SetAsString(gStNombProg);
    CdsCWord->Open();
}

int TFrmCrearWord::NumeroPropuesto() const {
    QSet<int> usados;
    int guardadas = 0;
    if (CdsCWord->Active()) {
        // Reads the numbers from the data packet instead of walking the dataset, so its current
        // record does not move.
        const TDataPacketData data = CdsCWord->Data();
        guardadas = int(data.Rows.size());
        int columna = -1;
        for (int i = 0; i < data.Fields.size(); ++i)
            if (data.Fields[i].Name.compare(QLatin1String("RMT_CWOR"), Qt::CaseInsensitive) == 0) columna = i;
        for (const QVariantList& row : data.Rows)
            if (columna >= 0 && columna < row.size()) usados.insert(row[columna].toInt());
    }
    // Starts at the count plus one and steps over numbers in use: with 1, 2 and 4 stored it tries
    // 4, finds it taken and gives 5. With 2 and 5 stored it gives 3, although the row would be
    // saved as 6. The result serves for the proposed names alone; the stored number comes from
    // MaximoForma.
    int n = guardadas + 1;
    while (usados.contains(n))
        ++n;
    return n;
}

void TFrmCrearWord::FormShow(TComponent*) {
    gStDirectorio = DirectorioPorDefecto();
    LblDireDatos->SetCaption(gStDirectorio);
    LblDirePlantilla->SetCaption(gStDirectorio);
    const int n = NumeroPropuesto();
    // Pads to two digits for the file names: 7 gives "07", while 12 and 123 stay as they are. The
    // visible name on the next line uses the number without padding.
    const QString dos = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    EdtNomRepo->SetText(QStringLiteral("Combinación Word %1").arg(n));
    EdtFileDatos->SetText(QStringLiteral("CW_Data") + dos + QLatin1Char('_') + gStForma +
                          QStringLiteral(".txt"));
    EdtFilePlantilla->SetText(QStringLiteral("CW_Plan") + dos + QLatin1Char('_') + gStForma +
                              QStringLiteral(".docx"));
}

void TFrmCrearWord::ElegirDirectorio(TLabel* pLabel) {
    QString carpeta = pLabel->Caption();
    // The current directory goes in and the chosen one comes back in the same variable; on cancel
    // the label keeps its text. The delimiter is put back because the file name is appended
    // directly to this caption.
    if (SelectDirectory(QStringLiteral("Seleccione el Directorio"), QString(), carpeta))
        pLabel->SetCaption(IncludeTrailingPathDelimiter(carpeta));
}

void TFrmCrearWord::SpdBttnDireDatosClick(TComponent*) {
    ElegirDirectorio(LblDireDatos);
}

void TFrmCrearWord::SpdBttnDirePlantillaClick(TComponent*) {
    ElegirDirectorio(LblDirePlantilla);
}

QString TFrmCrearWord::ArchivoDatos() const {
    // A blank file name gives an empty text even with a directory chosen, so callers can test for
    // "not defined" with isEmpty and never receive a bare directory.
    if (EdtFileDatos->Text().trimmed().isEmpty()) return QString();
    return (LblDireDatos->Caption() + EdtFileDatos->Text()).trimmed();
}

QString TFrmCrearWord::ArchivoPlantilla() const {
    if (EdtFilePlantilla->Text().trimmed().isEmpty()) return QString();
    return (LblDirePlantilla->Caption() + EdtFilePlantilla->Text()).trimmed();
}

// ---- the data file ------------------------------------------------------------------------------

void TFrmCrearWord::BtnGenerarClick(TComponent*) {
    TScreenCursor cursor;
    if (ZLCSele->Count() == 0) throw Exception(QStringLiteral("No Ha Seleccionado ningun Campo."));
    if (!gQrPrinc || !gQrPrinc->Active())
        throw Exception(QStringLiteral("No Hay Datos Abiertos. Por Favor Abra el Query Haciendo QBE"));
    if (gQrPrinc->IsEmpty())
        throw Exception(QStringLiteral(
            "El Query QBE no Tiene Registros. Sin Registros Word no Permite Crear un Combinación."));
    const QString archivo = ArchivoDatos();
    if (archivo.isEmpty()) throw Exception(QStringLiteral("No Hay Definido Archivo de Datos."));
    // False means the user chose to keep the existing file. The saved message is then skipped, but
    // the template and save buttons are still enabled, as there is a data file to work with.
    if (GenerarArchivoPlano(archivo, ZLCSele->Codigos(), ZLCSele->Items()))
        ShowFileSaved(SuitePath(archivo));
    gBoGeneroReporte = true;
    BtnPlantilla->SetEnabled(true);
    BtnGuardar->SetEnabled(true);
}

bool TFrmCrearWord::GenerarArchivoPlano(const QString& pStArchivo, const TStrings* pStlCodigos,
                                        const TStrings* pStlTitulos) {
    if (!gQrPrinc) throw Exception(QStringLiteral("No Ha Sido Asignado SQL Interno."));
    // The mapped path is used for disk access, while messages show the path as the user sees it.
    const QString local = SuitePath(pStArchivo);
    const auto quiet = gQrPrinc->DisabledControls();

    // The path is checked before any record is read, so a wrong directory or a refusal to
    // overwrite costs no pass over the query. The errors raised inside are caught below and raised
    // again with the general explanation in front.
    try {
        const QFileInfo info(local);
        if (info.exists() && info.isDir())
            throw EInOutError(QStringLiteral("%1 es un directorio.").arg(pStArchivo));
        if (info.exists() &&
            Application->MessageBox(QStringLiteral("Desea Sobreescribir el Archivo de Datos Existente?"),
                                    Application->Title(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        if (!info.absoluteDir().exists())
            throw EInOutError(QStringLiteral("El directorio %1 no existe.").arg(ExtractFilePath(pStArchivo)));
    } catch (const Exception&) {
        RaiseWithContext<EInOutError>(kErrorArchivoDatos);
    }

    TStringList lineas;
    QString encabezado;
    // Each title is followed by a tab, the last one too, and the rows below are built the same
    // way, so heading and data have equal column counts. Titles "Código" and "Nombre" give
    // "Código", tab, "Nombre", tab.
    for (int i = 0; i < pStlTitulos->Count(); ++i)
        encabezado += pStlTitulos->Strings(i) + QLatin1Char('\t');
    lineas.Add(encabezado);

    QList<TField*> campos;
    // Fields are looked up once, in the order of the codes, rather than again for each record; the
    // column order of the file is the order of this list.
    for (int i = 0; i < pStlCodigos->Count(); ++i)
        campos.append(gQrPrinc->FieldByName(pStlCodigos->Strings(i)));

    TScopedForm<TFrmInfoP50> info(new TFrmInfoP50(this));
    FrmInfoP50 = info.get();
    // Declared after the form's owner, so it is destroyed before it: the member is cleared while
    // the progress form still exists, also when an exception leaves the loop.
    TOnExit olvidar([this] { FrmInfoP50 = nullptr; });
    info->Inicializar(gQrPrinc->RecordCount(), true);
    gQrPrinc->First();
    while (!gQrPrinc->Eof() && info->FContinuarProceso) {
        info->NombreItemActual(QStringLiteral("Generando Registros..."));
        info->MensajeDelProceso(QStringLiteral("Combinación con Word"));
        QString linea;
        for (TField* campo : campos)
            linea += campo->AsString() + QLatin1Char('\t');
        lineas.Add(linea);
        gQrPrinc->Next();
        info->ItemActualTerminado();
    }
    info->Finalizar();
    // The query is left on its first record, not on the one that was current before generating.
    gQrPrinc->First();
    try {
        // The whole text is held in memory until here, so an error while reading records leaves an
        // existing file untouched.
        lineas.SaveToFile(local, TTextEncoding::Windows1252);
    } catch (const Exception&) {
        RaiseWithContext<EInOutError>(kErrorArchivoDatos);
    }
    return true;
}

// ---- the template -------------------------------------------------------------------------------

void TFrmCrearWord::BtnPlantillaClick(TComponent*) {
    const QString plantilla = ArchivoPlantilla();
    if (plantilla.isEmpty()) return;
    AbrirAplicacionWord(plantilla);
}

void TFrmCrearWord::AbrirAplicacionWord(const QString& pStArchivoPlantilla) {
    // Made absolute because another program receives it, and that program may resolve relative
    // paths from a different directory.
    const QString local = QFileInfo(SuitePath(pStArchivoPlantilla)).absoluteFilePath();
    // A blank document is exported just when the template is missing, so one the user has already
    // edited is opened as it is.
    if (!FileExists(local)) {
        frxDOCXExport1->SetFileName(IncludeTrailingPathDelimiter(ExtractFileDir(local)) +
                                    ExtractFileName(local));
        // The report has to be prepared before it is exported: the export works on the prepared
        // pages.
        frxReport1->PrepareReport();
        frxReport1->Export(*frxDOCXExport1);
        ShowFileSaved(local);
    }
    TScreenCursor cursor;
    QString error;
    // The template travels as one argument, never through a shell. Without the program itself
    // the desktop's application for documents opens it.
    bool abierto = ShellStartProgram(QStringLiteral("winword.exe"), {local}, &error);
    // Tried when the first start failed; the error message appears if this one fails as well.
    if (!abierto) abierto = ShellOpen(local, &error);
    if (!abierto)
        Application->MessageBox(
            QStringLiteral(
                "No Fue Posible Abrir la Aplicación Word\rPosiblemente No se encuentra instalado."),
            Application->Title(), MB_OK | MB_ICONERROR);
}

// ---- storing ------------------------------------------------------------------------------------

int TFrmCrearWord::MaximoForma(const QString& pStForma) {
    CdsTemporal->Close();
    CdsTemporal->SetCommandText(kMaximoCWord);
    CdsTemporal->Params().ParamByName(QStringLiteral("FORCWOR")).SetAsString(pStForma);
    int maximo = 0;
    {
        // Closes the shared query and clears its statement when the block ends, even if opening it
        // fails. The number is copied out before that happens.
        TOnExit restore([&] {
            CdsTemporal->Close();
            CdsTemporal->SetCommandText(QString());
        });
        CdsTemporal->Open();
        TField* field = CdsTemporal->FieldByName(QStringLiteral("MAXIMO"));
        // No stored combination counts as 0, so the caller's "+ 1" makes the first number 1; a
        // highest number of 7 makes the next one 8.
        maximo = field->IsNull() ? 0 : field->AsInteger();
    }
    return maximo;
}

void TFrmCrearWord::BtnGuardarClick(TComponent*) {
    GuardarReporte();
}

void TFrmCrearWord::GuardarReporte() {
    if (Application->MessageBox(QStringLiteral("Desea Guardar Esta Definición de Combinación con Word?"),
                                Application->Title(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString datos = ArchivoDatos();
    const QString plantilla = ArchivoPlantilla();
    // AbrirCombinacion refuses a combination whose data file or template is missing, so both must
    // be on disk before the row is stored.
    if (datos.isEmpty() || !FileExists(SuitePath(datos)))
        throw Exception(QStringLiteral("Archivo de Datos no Existe o no ha sido Generado."));
    if (plantilla.isEmpty() || !FileExists(SuitePath(plantilla)))
        throw Exception(QStringLiteral("Archivo de Plantilla de Word no Existe o no ha sido Creado."));

    // The dataset's own settings are put aside here and restored on both the normal and the error
    // path.
    const bool autoApply = CdsCWord->AutoApply();
    auto reconcile = CdsCWord->OnReconcileError;
    bool renumerada = false;
    try {
        AbrirCombinaciones();
        // With automatic sending off, Post leaves the row in the change log and ApplyUpdates sends
        // it, so a refused row stays there to be sent again.
        CdsCWord->SetAutoApply(false);
        // Another user may store a combination of the same program between reading the highest
        // number and sending this one: the refused row takes the next free number and goes again.
        CdsCWord->OnReconcileError = [this, &renumerada](TClientDataSet* DataSet, EReconcileError& E,
                                                         TUpdateKind UpdateKind, TReconcileAction& Action) {
            // The new values follow the order of the field definitions, so the column's position
            // there is also its index in NewValues.
            const int rmt = CdsCWord->FieldDefs().IndexOf(QStringLiteral("RMT_CWOR"));
            if (UpdateKind == ukInsert && EsLlaveDuplicada(E.Message()) && rmt >= 0 &&
                rmt < E.NewValues.size()) {
                // If this user read 4 as the highest and sends 5 while another user stores 5, the
                // refused row reads 5 as the highest and becomes 6.
                E.NewValues[rmt] = MaximoForma(gStNombProg) + 1;
                // raCorrect puts the corrected values into the pending row but does not send it;
                // the loop after the first ApplyUpdates does that.
                Action = raCorrect;
                renumerada = true;
                return;
            }
            CdsCWord->TesmarReconcileError(DataSet, E, UpdateKind, Action);
        };
        // The local clock serves when the remote server is not an SDCOMConnection; otherwise the
        // application server's time replaces it, so rows from different machines share one clock.
        QVariant hora = QVariant::fromValue(Now());
        if (auto* connection = qobject_cast<SDCOMConnection*>(CdsCWord->RemoteServer())) {
            QVariantList none;
            hora = connection->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), none);
        }
        CdsCWord->Append();
        auto poner = [this](const char* campo, const QVariant& valor) {
            CdsCWord->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        };
        poner("ACT_ESTA", QStringLiteral("A"));
        poner("ACT_USUA", gStCodiUsua);
        poner("ACT_HORA", hora);
        poner("FOR_CWOR", gStNombProg);
        poner("RMT_CWOR", MaximoForma(gStNombProg) + 1);
        poner("NOM_CWOR", EdtNomRepo->Text().trimmed());
        poner("RUT_PLAN", plantilla);
        poner("RUT_DATA", datos);
        poner("CAM_GENE", ListaCamposGenerados());
        CdsCWord->Post();
        CdsCWord->ApplyUpdates(0);
        // Goes on just while the last send was refused for its number and the row is still
        // pending. The flag is cleared before each send, so a refusal for another reason ends the
        // loop. Counting the first send above, a row goes out at most six times.
        for (int intento = 0; renumerada && CdsCWord->ChangeCount() > 0 && intento < kIntentosNumero;
             ++intento) {
            renumerada = false;
            CdsCWord->ApplyUpdates(0);
        }
        if (CdsCWord->ChangeCount() > 0)
            throw EDatabaseError(QStringLiteral("No fue posible asignar un número a la combinación: otros "
                                                "usuarios guardaron combinaciones al mismo tiempo."));
        // The temporary handler holds a reference to the local renumerada, so it must not stay on
        // the dataset after this method ends.
        CdsCWord->OnReconcileError = reconcile;
        CdsCWord->SetAutoApply(autoApply);
        gBoCreoReporte = true;
        PnlCampos->LimpiarSeleccion();
        BtnPlantilla->SetEnabled(false);
        BtnGuardar->SetEnabled(false);
    } catch (const Exception&) {
        // A row still being edited is not in the change log yet, so Cancel drops that one first;
        // CancelUpdates then removes a row already posted but not accepted. Without both, the
        // failed combination would remain in the dataset.
        if (CdsCWord->State() != dsBrowse && CdsCWord->Active()) CdsCWord->Cancel();
        if (CdsCWord->Active() && CdsCWord->ChangeCount() > 0) CdsCWord->CancelUpdates();
        CdsCWord->OnReconcileError = reconcile;
        CdsCWord->SetAutoApply(autoApply);
        gBoCreoReporte = false;
        RaiseWithContext(QStringLiteral("Ocurrió un error al momento de guardar la plantilla: "));
    }
}

// ---- a stored combination -----------------------------------------------------------------------

void TFrmCrearWord::AbrirCombinacion(int pInNumero) {
    // An already open dataset is used as it is, so a combination stored by someone else after it
    // was opened is not found here.
    if (!CdsCWord->Active()) AbrirCombinaciones();
    if (!CdsCWord->Locate(QStringLiteral("RMT_CWOR"), pInNumero))
        throw Exception(QStringLiteral("La Combinación con Word %1 no Existe.").arg(pInNumero));
    const QString plantilla = CdsCWord->FieldByName(QStringLiteral("RUT_PLAN"))->AsString().trimmed();
    const QString datos = CdsCWord->FieldByName(QStringLiteral("RUT_DATA"))->AsString().trimmed();
    if (!FileExists(SuitePath(plantilla)))
        throw Exception(QStringLiteral("Archivo de Plantilla de Word ") + plantilla +
                        QStringLiteral(" no Encontrato."));
    if (!FileExists(SuitePath(datos)))
        throw Exception(QStringLiteral("Archivo de Datos para Combinación ") + datos +
                        QStringLiteral(" no Encontrato."));
    TStringList codigos, titulos;
    GenerarListas(&codigos, &titulos, CdsCWord->FieldByName(QStringLiteral("CAM_GENE"))->AsString());
    // The data file was just found to exist, so the overwrite question comes up here. The answer
    // is not looked at: after a "no", the template opens with the earlier data file still in
    // place.
    GenerarArchivoPlano(datos, &codigos, &titulos);
    AbrirAplicacionWord(plantilla);
}
