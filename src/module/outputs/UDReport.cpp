/*
 * Lets the user build a tabular report from chosen columns of a dataset, preview it, edit it and
 * store it per program in GN_DREPO. The constructor lays out a starting report in frxRptInicial.
 * Generating copies it into frxRptDesign and adds a title and a data text per chosen field, and
 * preview, design, storing and reopening then work on frxRptDesign. IniciarReporteDinamico has to
 * run before the form is shown or a stored report opened, because it supplies the server, the
 * program and user codes and the dataset that the other methods read.
 */
#include "module/outputs/UDReport.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "module/controls/ZsSelCampos.h"
#include "module/data/ErroresServidor.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/outputs/MontoEscrito.h"
#include "module/outputs/UNvFrxDBComponents.h"
#include "platform/db/EReconcileError.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxLineView.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPageFooter.h"
#include "platform/report/TfrxPageHeader.h"
#include "platform/report/TfrxPictureView.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"

#include <QBuffer>
#include <QSet>

// The program name is matched without regard to case. The rows come in no promised order, so
// callers search by RMT_DREP or collect the numbers instead of relying on position.
const QString kSelectDRepo = QStringLiteral("SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\r\n"
                                            "FOR_DREP, RMT_DREP, NOM_DREP,\r\n"
                                            "RUT_DREP, REP_PLAN\r\n"
                                            "FROM GN_DREPO\r\n"
                                            "WHERE UPPER (FOR_DREP) = UPPER (:FORDREP)");

namespace {

// The band takes the page's printable width at the moment of creation. FormaQuickDesigner sets the
// widths again once the orientation is known.
template <typename T> T* Banda(TfrxReportPage* page, const char* name, double top, double height) {
    auto* band = new T(page);
    band->SetName(QString::fromLatin1(name));
    band->SetBounds(0, top, page->PrintableWidth(), height);
    return band;
}

// Left and top are relative to the band that owns the text. The name matters as much as the
// position: FormaQuickDesigner finds the header and footer texts again by name.
TfrxMemoView* Memo(TComponent* band, const QString& name, const QString& text, double left, double top,
                   double width, double height, double size = 8, TFontStyles style = 0, int halign = haLeft) {
    auto* memo = new TfrxMemoView(band);
    memo->SetName(name);
    memo->SetText(text);
    memo->SetBounds(left, top, width, height);
    memo->SetFont(QStringLiteral("Arial"), size, style);
    memo->SetHAlign(halign);
    memo->SetVAlign(vaCenter);
    return memo;
}

// An aggregate without grouping returns one row even when the program has no reports; MAXIMO is
// then null, which MaximoForma turns into 0.
const QString kMaximoDRepo =
    QStringLiteral("SELECT MAX(RMT_DREP) AS MAXIMO FROM GN_DREPO WHERE UPPER(FOR_DREP) = UPPER(:FORDREP) ");
// Read by AbrirEmpresa when the company code is 0: the company flagged as default heads the
// report.
const QString kEmpresaDefecto = QStringLiteral(" SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, "
                                               "PAI_EMPR  FROM GN_EMPRE  WHERE (EMP_DEFA='S')");
// Goes into RUT_DREP of the reports stored here; the definition itself travels in REP_PLAN.
const QString kRutaDinamica = QStringLiteral("PLANTILLA DINAMICA FASTREPORTS");

// Tries after a refused number before giving up: each try takes the highest number stored then.
constexpr int kIntentosNumero = 5;

/// The objects of the header that keep to the right edge of the printable width.
const char* const kDerecha[] = {"MemPagina", "MemFecha", "MemHora"};
/// The header texts centred between the logo and the right-hand texts.
const char* const kCentro[] = {"MemEmpresa", "MemNit", "MemTitulo", "MemDefinicion"};
// The logo has to end before the centred texts, which start at kAnchoDerecha + 8 = 158; 151 leaves
// 7 units between them.
constexpr double kAnchoLogo = 151;
// Used on both sides of the header: it is the width of the right-hand texts and, with a gap of 8,
// the left offset of the centred ones, which keeps the centre symmetrical.
constexpr double kAnchoDerecha = 150;

} // namespace

// Answers the report's variables by name, ignoring case. A name that matches none of the cases
// leaves Value as it came in. gStDefinicion is answered with an empty text, so its line in the
// header prints blank.
void ValorVariableDinamica(const QString& VarName, QVariant& Value, const QString& pStCodiUsua,
                           const QString& pStNombProg, const QString& pStTituloForma, short pSmCodiEmpr) {
    if (VarName.compare(QLatin1String("gStCodUsua"), Qt::CaseInsensitive) == 0)
        Value = pStCodiUsua;
    else if (VarName.compare(QLatin1String("gStNomProg"), Qt::CaseInsensitive) == 0)
        Value = pStNombProg;
    else if (VarName.compare(QLatin1String("gStTitulo"), Qt::CaseInsensitive) == 0)
        Value = QStringLiteral("Reporte Dinámico ") + pStTituloForma;
    else if (VarName.compare(QLatin1String("gStDefinicion"), Qt::CaseInsensitive) == 0)
        Value = QString();
    else if (VarName.compare(QLatin1String("gSmCodEmpr"), Qt::CaseInsensitive) == 0)
        Value = int(pSmCodiEmpr);
}

// Both reports of the form receive the function, so a definition copied, edited or loaded from the
// table can call ValorEscrito in its expressions.
void AgregarFuncionesTesmar(TfrxReport& pReporte) {
    pReporte.AddFunction(QStringLiteral("Function ValorEscrito(pExValor:Extended):string;"),
                         QStringLiteral("Funciones Tesmar"),
                         QStringLiteral("Convierte un valor numérico a Letras"),
                         [](const QVariantList& args) -> QVariant {
                             if (args.isEmpty())
                                 throw EfrxReportError(QStringLiteral("ValorEscrito needs a value"));
                             // The value passes through double before it is widened, so it carries
                             // no more than double precision; an argument that cannot be converted
                             // counts as 0.
                             return MontoEnLetras(static_cast<long double>(args[0].toDouble()));
                         });
}

// Opens the company whose name, tax number and logo the page header prints. A code other than 0
// goes as a parameter to the company provider; 0 sends the default-company query through the
// general one. The dataset is closed first because provider, text and parameters all change.
void AbrirEmpresa(SClientDataSet* pCdsGnEmpre, short pSmCodiEmpr) {
    pCdsGnEmpre->Close();
    if (pSmCodiEmpr != 0) {
        pCdsGnEmpre->SetProviderName(QStringLiteral("DtsGnEmpre"));
        // An earlier call with code 0 leaves its query in the command text; emptying it keeps that
        // query from being sent to DtsGnEmpre.
        pCdsGnEmpre->SetCommandText(QString());
        pCdsGnEmpre->Params().Clear();
        pCdsGnEmpre->Params().CreateParam(TFieldType::ftSmallint, QStringLiteral("PSM_COD_EMPR"));
        pCdsGnEmpre->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(pSmCodiEmpr);
    } else {
        pCdsGnEmpre->SetProviderName(QStringLiteral("DtsPTemporal"));
        // The default-company query takes no parameters, so a PSM_COD_EMPR left from an earlier
        // opening is removed.
        pCdsGnEmpre->Params().Clear();
        pCdsGnEmpre->SetCommandText(kEmpresaDefecto);
    }
    pCdsGnEmpre->Open();
}

// Creates the controls, the client datasets and the two reports, but opens no data: the server and
// the dataset to print arrive later through IniciarReporteDinamico.
TFrmUDRepor::TFrmUDRepor(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmUDRepor"));
    SetCaption(QStringLiteral("Reportes Dinámicos"));
    SetClientWidth(520);
    SetClientHeight(330);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    PnlCampos = new TZsSelectorCampos(this, this, 210);
    // Copies the selector's set of parts into this form's own base, so that members such as
    // ZLCSele can be used here directly and refer to the controls inside PnlCampos.
    static_cast<TPartesSelectorCampos&>(*this) = *PnlCampos;

    LblNomRepo = Etiqueta(this, this, "LblNomRepo", QStringLiteral("Nombre del Reporte:"), 8, 246, 200);
    EdtNomRepo = Nuevo<TEdit>(this, this, "EdtNomRepo", 8, 264, 504, 21);
    EdtNomRepo->SetMaxLength(50);

    // Several actions and no single answer: no default button; Escape leaves.
    TButtonRow acciones(this, this, 8, 296, 94, 26, 8);
    BtnGenerar = acciones.Other<TBitBtn>(QStringLiteral("BtnGenerar"), QStringLiteral("&Generar"));
    BtnPreview = acciones.Other<TBitBtn>(QStringLiteral("BtnPreview"), QStringLiteral("&Preview"));
    BtnGuardar = acciones.Other<TBitBtn>(QStringLiteral("BtnGuardar"), QStringLiteral("&Guardar"));
    BtnDiseno = acciones.Other<TBitBtn>(QStringLiteral("BtnDiseno"), QStringLiteral("&Diseño"));
    BtnSalir = acciones.Skip(2).Cancel<TBitBtn>(QStringLiteral("BtnSalir"), QStringLiteral("&Salir"));
    BtnGuardar->SetHint(QStringLiteral("Guardar en el Menú"));
    BtnGuardar->SetShowHint(true);
    BtnGenerar->OnClick = [this](TComponent* s) { BtnGenerarClick(s); };
    BtnPreview->OnClick = [this](TComponent* s) { BtnPreviewClick(s); };
    BtnDiseno->OnClick = [this](TComponent* s) { BtnDisenoClick(s); };
    BtnGuardar->OnClick = [this](TComponent* s) { BtnGuardarClick(s); };
    // Preview, design and store need a generated report, and none exists yet.
    HabilitarResultado(false);

    QrTemporal = new SClientDataSet(this);
    QrTemporal->SetName(QStringLiteral("QrTemporal"));
    QrTemporal->SetProviderName(QStringLiteral("DtsPTemporal"));
    QrDRepo = new SClientDataSet(this);
    QrDRepo->SetName(QStringLiteral("QrDRepo"));
    QrDRepo->SetProviderName(QStringLiteral("DtsPTemporal"));
    QrDRepo->SetSMainTable(QStringLiteral("GN_DREPO"));
    QrDRepo->SetCommandText(kSelectDRepo);
    CdsGnEmpre = new SClientDataSet(this);
    CdsGnEmpre->SetName(QStringLiteral("CdsGnEmpre"));
    CdsGnEmpre->SetProviderName(QStringLiteral("DtsGnEmpre"));

    frxDBDtsGnEmpre = new TfrxDBDataset(this);
    frxDBDtsGnEmpre->SetName(QStringLiteral("frxDBDtsGnEmpre"));
    // The user name, not the component name, is what expressions such as [QryGnEmpre."NOM_EMPR"]
    // refer to. Stored definitions contain it as well, so renaming it here would cut them off from
    // their data. The same holds for QryDatos.
    frxDBDtsGnEmpre->SetUserName(QStringLiteral("QryGnEmpre"));
    frxDBDtsGnEmpre->SetDataSet(CdsGnEmpre);
    frxDBDtsDatos = new TfrxDBDataset(this);
    frxDBDtsDatos->SetName(QStringLiteral("frxDBDtsDatos"));
    frxDBDtsDatos->SetUserName(QStringLiteral("QryDatos"));

    frxRptInicial = new TfrxReport(this);
    frxRptInicial->SetName(QStringLiteral("frxRptInicial"));
    frxRptDesign = new TfrxReport(this);
    frxRptDesign->SetName(QStringLiteral("frxRptDesign"));
    // Both reports get the same functions and the same source of variable values. The handler
    // reads the form's fields when a value is requested, so it picks up whatever the latest
    // IniciarReporteDinamico set.
    for (TfrxReport* report : {frxRptInicial, frxRptDesign}) {
        AgregarFuncionesTesmar(*report);
        report->OnGetValue = [this](const QString& VarName, QVariant& Value) {
            ValorVariableDinamica(VarName, Value, gStCodiUsua, gStNombProg, gStTituloForma, gSmCodiEmpr);
        };
    }
    CrearPlantilla();

    NvFrxDBComponents1 = new TNvFrxDBComponents(this);
    NvFrxDBComponents1->SetName(QStringLiteral("NvFrxDBComponents1"));

    OnShow = [this](TComponent* s) { FormShow(s); };
}

// Builds the starting report in code: header with logo and texts, title band, empty data band and
// footer. FormaQuickDesigner looks these objects up by name, so a name changed here must change
// there too.
void TFrmUDRepor::CrearPlantilla() {
    TfrxReport* report = frxRptInicial;
    report->Variables().Add(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
    report->Variables().Add(QStringLiteral(" Globales"), QStringLiteral("gStDateFormat"));
    report->Variables().Add(QStringLiteral(" Globales"), QStringLiteral("gStNomProg"));
    report->Variables().Add(QStringLiteral(" Reporte"), QStringLiteral("gSmCodEmpr"));
    report->Variables().Add(QStringLiteral(" Reporte"), QStringLiteral("gStTitulo"));
    report->Variables().Add(QStringLiteral(" Reporte"), QStringLiteral("gStDefinicion"));

    auto* page = new TfrxReportPage(report);
    page->SetName(QStringLiteral("Page1"));
    // Letter size in millimetres. With margins of 10 on each side the printable width is 215.9 -
    // 20 = 195.9 mm.
    page->SetPaperWidth(215.9);
    page->SetPaperHeight(279.4);
    page->SetMargins(10, 10, 10, 10);
    const double ancho = page->PrintableWidth();

    auto* cabecera = Banda<TfrxPageHeader>(page, "PageHeader1", 0, 104);
    auto* logo = new TfrxPictureView(cabecera);
    logo->SetName(QStringLiteral("PicLogo"));
    logo->SetBounds(0, 0, kAnchoLogo, 94);
    logo->SetDataSetName(QStringLiteral("QryGnEmpre"));
    logo->SetDataField(QStringLiteral("BMP_REPO"));
    // The space between two side strips of 158 units. For a printable width of 740 it is 740 - 316
    // = 424: the centred texts run from 158 to 582 and the right-hand ones start at 590.
    const double centro = ancho - 2 * (kAnchoDerecha + 8);
    Memo(cabecera, QStringLiteral("MemEmpresa"), QStringLiteral("[Trim(QryGnEmpre.\"NOM_EMPR\")]"),
         kAnchoDerecha + 8, 2, centro, 22, 12, fsBold, haCenter);
    Memo(cabecera, QStringLiteral("MemNit"), QStringLiteral("NIT: [QryGnEmpre.\"NIT_EMPR\"]"),
         kAnchoDerecha + 8, 26, centro, 18, 9, 0, haCenter);
    Memo(cabecera, QStringLiteral("MemTitulo"), QStringLiteral("[gStTitulo]"), kAnchoDerecha + 8, 48, centro,
         20, 10, fsBold, haCenter);
    Memo(cabecera, QStringLiteral("MemDefinicion"), QStringLiteral("[gStDefinicion]"), kAnchoDerecha + 8, 70,
         centro, 18, 8, 0, haCenter);
    Memo(cabecera, QStringLiteral("MemPagina"), QStringLiteral("Página: [PAGE#]"), ancho - kAnchoDerecha, 2,
         kAnchoDerecha, 18, 8, 0, haRight);
    Memo(cabecera, QStringLiteral("MemFecha"), QStringLiteral("Fecha: [DATE]"), ancho - kAnchoDerecha, 22,
         kAnchoDerecha, 18, 8, 0, haRight);
    Memo(cabecera, QStringLiteral("MemHora"), QStringLiteral("Hora: [TIME]"), ancho - kAnchoDerecha, 42,
         kAnchoDerecha, 18, 8, 0, haRight);

    // The column titles are repeated at the top of each page the data runs on to.
    auto* titulos = Banda<TfrxHeader>(page, "Header1", 124, kAltoMemo);
    titulos->SetReprintOnNewPage(true);
    // The grey background belongs to the title band before any column title is added to it. It
    // stretches with the band, so it still fills the row when a long title wraps.
    auto* fondo = Memo(titulos, QStringLiteral("MemFondo"), QString(), 0, 0, ancho, kAltoMemo);
    fondo->SetColor(clSilver);
    fondo->SetFrameTyp(frAllFrames);
    fondo->SetStretchMode(smMaxHeight);

    // Left without texts or dataset; FormaQuickDesigner binds it to QryDatos and fills it with one
    // text per column.
    Banda<TfrxMasterData>(page, "MasterData1", 160, kAltoMemo);

    auto* pie = Banda<TfrxPageFooter>(page, "PageFooter1", 200, 40);
    auto* regla = new TfrxLineView(pie);
    regla->SetName(QStringLiteral("LinPie"));
    regla->SetBounds(0, 2, ancho, 0);
    Memo(pie, QStringLiteral("MemPrograma"), QStringLiteral("Tesmar: [gStNomProg]"), 0, 6, 220, 16, 7);
    Memo(pie, QStringLiteral("MemUsuario"), QStringLiteral("Usuario: [gStCodUsua]"), 0, 22, 220, 16, 7);
    Memo(pie, QStringLiteral("MemMarca"), QStringLiteral("Tesmar by Corvel"), ancho - 220, 6, 220, 16, 7,
         fsBold, haRight);
    Memo(pie, QStringLiteral("MemFabricante"), QStringLiteral("Norvale"), ancho - 220, 22, 220, 16, 7, 0,
         haRight);
}

// ---- start --------------------------------------------------------------------------------------

void TFrmUDRepor::IniciarReporteDinamico(TCustomRemoteServer* pDCServidor, short pSmCodiEmpr,
                                         const QString& pStNombProg, const QString& pStCodiUsua,
                                         const QString& pNombreForma, const QString& pStTituloForma,
                                         bool pBoUsuaAudi, TDataSet* pQr) {
    gSmCodiEmpr = pSmCodiEmpr;
    gStNombProg = pStNombProg;
    gStCodiUsua = pStCodiUsua;
    gStForma = pNombreForma;
    gStTituloForma = pStTituloForma;
    gBoUsuaAudi = pBoUsuaAudi;
    // The servers have to be set before AbrirEmpresa below, which opens CdsGnEmpre at once.
    QrDRepo->SetRemoteServer(pDCServidor);
    QrTemporal->SetRemoteServer(pDCServidor);
    CdsGnEmpre->SetRemoteServer(pDCServidor);
    NvFrxDBComponents1->SetDefaultDatabase(pDCServidor);
    // The report walks the caller's own dataset, so it prints the records that dataset holds when
    // the pages are prepared.
    frxDBDtsDatos->SetDataSet(pQr);
    gBoCreoReporte = false;
    gBoGeneroReporte = false;
    AbrirEmpresa(CdsGnEmpre, gSmCodiEmpr);
    SetCaption(QStringLiteral("Tesmar - ") + gStTituloForma);
}

// ---- columns ------------------------------------------------------------------------------------

void TFrmUDRepor::CargarCampos(TDataSet* pDataset) {
    // Depends on gBoUsuaAudi, so IniciarReporteDinamico has to come first.
    PnlCampos->CargarCampos(pDataset, gBoUsuaAudi, true);
}

void TFrmUDRepor::SeleccionarCampo(int pSmItem) {
    PnlCampos->SeleccionarCampo(pSmItem);
}

void TFrmUDRepor::DisponerCampo(int pSmItem) {
    PnlCampos->DisponerCampo(pSmItem);
}

// ---- layout -------------------------------------------------------------------------------------

void TFrmUDRepor::HabilitarResultado(bool pBoHabilitar) {
    // The three buttons change together: on after a report has been generated, off at the start
    // and after the store button has done its work.
    BtnPreview->SetEnabled(pBoHabilitar);
    BtnDiseno->SetEnabled(pBoHabilitar);
    BtnGuardar->SetEnabled(pBoHabilitar);
}

// Runs the definition against the data and produces the pages that ShowPreparedReport displays. It
// has to be repeated after any change to the definition, or the preview would show the earlier
// pages.
void TFrmUDRepor::PrepararReporte(TfrxReport& pReporte) {
    pReporte.SetReportTitle(QStringLiteral("Reporte Dinámico ") + gStTituloForma);
    pReporte.PrepareReport();
}

// Generates the report from the selected columns. Both checks on their number come before
// frxRptDesign is touched, so a refused selection leaves the previously generated report as it
// was.
void TFrmUDRepor::FormaQuickDesigner() {
    const int n = ZLCSele->Count();
    if (n == 0) throw Exception(QStringLiteral("No Ha Seleccionado ningún Campo."));
    if (n > kMaximoCampos)
        throw Exception(QStringLiteral(
            "Para un correcto diseño automático del reporte, solo se permite seleccionar un máximo de 13 "
            "campos. "
            "Durante el diseño del mismo podrá modificar la presentación y cantidad de campos."));
    TScreenCursor cursor;
    // Starting again from the initial report discards the columns of an earlier run, which would
    // otherwise stay in the bands beside the new ones and share their names.
    frxRptDesign->Assign(*frxRptInicial);
    frxRptDesign->AddDataSet(frxDBDtsGnEmpre);
    frxRptDesign->AddDataSet(frxDBDtsDatos);
    auto* datos = qobject_cast<TfrxMasterData*>(frxRptDesign->FindObject(QStringLiteral("MasterData1")));
    auto* titulos = qobject_cast<TfrxHeader*>(frxRptDesign->FindObject(QStringLiteral("Header1")));
    // A lookup gives null both when the object is absent and when it is of another class; either
    // way there is no band to hold the columns.
    if (!datos || !titulos || frxRptDesign->Pages().isEmpty())
        throw EfrxReportError(QStringLiteral("The starting report has no MasterData1 or Header1 band"));
    datos->SetDataSet(frxDBDtsDatos);
    datos->SetStretched(true);
    titulos->SetStretched(true);

    TfrxReportPage* page = frxRptDesign->Pages().first();
    // More columns than kMaximoVertical turn the page to landscape, so that each one keeps a
    // readable width.
    const TfrxPrinterOrientation orientation = n > kMaximoVertical ? poLandscape : poPortrait;
    if (page->Orientation() != orientation) page->SetOrientation(orientation);
    // Computed only after the orientation is settled, because the paper width depends on it. In
    // portrait this is 215.9 - 10 - 10 = 195.9 mm, converted to report units.
    const double ancho = (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * kMmAUnidades;
    datos->SetWidth(ancho);
    titulos->SetWidth(ancho);

    // The header follows the page's width: the right-hand texts to the edge, the centre between.
    for (const char* name : kDerecha)
        if (TfrxComponent* c = frxRptDesign->FindObject(QString::fromLatin1(name)))
            c->SetLeft(ancho - c->Width());
    // Keeps each text's left offset and leaves the same space on the right. With a width of 1000
    // and a left of 158 the text is 684 wide and ends at 842, clear of the right-hand texts at
    // 850.
    for (const char* name : kCentro)
        if (TfrxComponent* c = frxRptDesign->FindObject(QString::fromLatin1(name)))
            c->SetWidth(ancho - 2 * c->Left());
    for (const char* name : {"MemFondo", "LinPie"})
        if (TfrxComponent* c = frxRptDesign->FindObject(QString::fromLatin1(name))) c->SetWidth(ancho);
    for (const char* name : {"MemMarca", "MemFabricante"})
        if (TfrxComponent* c = frxRptDesign->FindObject(QString::fromLatin1(name)))
            c->SetLeft(ancho - c->Width());
    for (TfrxBand* band : page->Bands())
        band->SetWidth(ancho);

    // All columns share the width equally, and the check above guarantees that n is at least 1. A
    // width of 700 with 4 columns gives 175 each, starting at 0, 175, 350 and 525.
    const double columna = ancho / n;
    for (int i = 0; i < n; ++i) {
        // The same normalised code serves the expression and the data field below, so both name
        // the same column.
        const QString campo = ZLCSele->Codigos()->Strings(i).trimmed().toUpper();
        // Numbering from 1 keeps these names apart from each other and from the header's own
        // MemTitulo, which has no number.
        auto* titulo = Memo(titulos, QStringLiteral("MemTitulo%1").arg(i + 1), ZLCSele->Items()->Strings(i),
                            i * columna, 0, columna, kAltoMemo, 8, fsBold, haCenter);
        // Title and data texts take the height of the tallest one in their row, so frames and
        // neighbours stay level when one of them wraps.
        titulo->SetStretchMode(smMaxHeight);
        auto* dato = Memo(datos, QStringLiteral("MemDato%1").arg(i + 1),
                          QStringLiteral("[QryDatos.\"%1\"]").arg(campo), i * columna, 0, columna, kAltoMemo,
                          8, 0, haBlock);
        dato->SetDataSetName(QStringLiteral("QryDatos"));
        dato->SetDataField(campo);
        dato->SetStretchMode(smMaxHeight);
    }
    // If preparing fails, the exception leaves before the buttons are enabled and gBoGeneroReporte
    // is set.
    PrepararReporte(*frxRptDesign);
    HabilitarResultado(true);
    gBoGeneroReporte = true;
}

void TFrmUDRepor::BtnGenerarClick(TComponent*) {
    FormaQuickDesigner();
}

void TFrmUDRepor::BtnPreviewClick(TComponent*) {
    // Shows the pages already prepared by generating or designing; nothing is calculated again
    // here.
    frxRptDesign->ShowPreparedReport();
}

void TFrmUDRepor::BtnDisenoClick(TComponent*) {
    frxRptDesign->DesignReport();
    // Cancelled or not, the prepared pages must match the definition the report holds now.
    PrepararReporte(*frxRptDesign);
}

// ---- storing ------------------------------------------------------------------------------------

void TFrmUDRepor::AbrirReportes() {
    // Closing and reopening brings in the reports other users have stored since the last call. The
    // parameter must be filled in before Open, since it selects the program.
    QrDRepo->Close();
    QrDRepo->SetCommandText(kSelectDRepo);
    QrDRepo->Params().ParamByName(QStringLiteral("FORDREP")).SetAsString(gStNombProg);
    QrDRepo->Open();
}

// Returns the next number to use, not the highest one stored: 1 when the program has no reports, 8
// when the highest is 7. Nothing is reserved, so another user can take the same number before the
// row is sent; GuardarReporte deals with that.
int TFrmUDRepor::MaximoForma(const QString& pStForma) {
    QrTemporal->Close();
    QrTemporal->SetCommandText(kMaximoDRepo);
    QrTemporal->Params().ParamByName(QStringLiteral("FORDREP")).SetAsString(pStForma);
    int maximo = 0;
    {
        // QrTemporal is left closed and without text on the way out, also when opening or reading
        // fails. The value is copied into maximo beforehand because the field can only be read
        // while the dataset is open.
        TOnExit restore([&] {
            QrTemporal->Close();
            QrTemporal->SetCommandText(QString());
        });
        QrTemporal->Open();
        TField* field = QrTemporal->FieldByName(QStringLiteral("MAXIMO"));
        maximo = field->IsNull() ? 0 : field->AsInteger();
    }
    return maximo + 1;
}

void TFrmUDRepor::BtnGuardarClick(TComponent*) {
    // Runs on every way out: after storing, after an error and also when the user answers No. In
    // each case the selection is emptied and the report must be generated again before it can be
    // previewed or stored.
    TOnExit limpiar([this] {
        PnlCampos->LimpiarSeleccion();
        HabilitarResultado(false);
    });
    GuardarReporte();
}

// Stores the current design as a new row of GN_DREPO. The row is posted locally, sent, and sent
// again under a new number if another user took the first one. On failure the pending row is
// dropped and the error goes on to the caller with a prefix.
void TFrmUDRepor::GuardarReporte() {
    if (Application->MessageBox(QStringLiteral("Desea Guardar Este Diseño de Reporte?"), gStTituloForma,
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Both settings are saved before the try block so that the success path and the error path can
    // each put them back.
    const bool autoApply = QrDRepo->AutoApply();
    auto reconcile = QrDRepo->OnReconcileError;
    bool renumerado = false;
    try {
        // The whole definition is serialised into memory first, so a failure here happens before
        // any row has been added.
        QByteArray plan;
        QBuffer stream(&plan);
        stream.open(QIODevice::WriteOnly);
        frxRptDesign->SaveToStream(stream);
        stream.close();

        AbrirReportes();
        // With automatic sending off, Post only records the row locally. ApplyUpdates then sends
        // it under the control of the retry loop below.
        QrDRepo->SetAutoApply(false);
        // Another user may store a report of the same program between reading the highest number
        // and sending this one: the refused row takes the next free number and goes again.
        QrDRepo->OnReconcileError = [this, &renumerado](TClientDataSet* DataSet, EReconcileError& E,
                                                        TUpdateKind UpdateKind, TReconcileAction& Action) {
            // The position among the field definitions is used as the index into E.NewValues; the
            // checks below cover a missing field and a shorter list.
            const int rmt = QrDRepo->FieldDefs().IndexOf(QStringLiteral("RMT_DREP"));
            if (UpdateKind == ukInsert && EsLlaveDuplicada(E.Message()) && rmt >= 0 &&
                rmt < E.NewValues.size()) {
                // MaximoForma already returns the highest number plus one, so its result is used
                // as it is. The flag tells the loop below that another sending is worthwhile.
                E.NewValues[rmt] = MaximoForma(gStNombProg);
                Action = raCorrect;
                renumerado = true;
                return;
            }
            // Errors other than a duplicate key on the inserted row go to the dataset's usual
            // handling, and the flag stays false, which ends the retries.
            QrDRepo->TesmarReconcileError(DataSet, E, UpdateKind, Action);
        };
        // The local clock is only a fallback. When the connection is of the expected class the
        // time comes from the server, so rows from different machines share one clock.
        QVariant hora = QVariant::fromValue(Now());
        if (auto* connection = qobject_cast<SDCOMConnection*>(QrDRepo->RemoteServer())) {
            QVariantList none;
            hora = connection->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), none);
        }
        const int numero = MaximoForma(gStNombProg);
        QrDRepo->Append();
        auto poner = [this](const char* campo, const QVariant& valor) {
            QrDRepo->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        };
        poner("ACT_USUA", gStCodiUsua);
        poner("ACT_HORA", hora);
        poner("ACT_ESTA", QStringLiteral("A"));
        poner("FOR_DREP", gStNombProg);
        poner("RMT_DREP", numero);
        poner("NOM_DREP", EdtNomRepo->Text());
        poner("RUT_DREP", kRutaDinamica);
        QrDRepo->FieldByName(QStringLiteral("REP_PLAN"))->SetAsBytes(plan);
        QrDRepo->Post();
        // No errors are tolerated: a refused row stays in the change log, where ChangeCount finds
        // it.
        QrDRepo->ApplyUpdates(0);
        // Sends again only while the last attempt gave the row a new number and it is still
        // pending. If 7 is refused because another user stored it, the handler writes 8 and this
        // loop sends that. With the first sending there are at most six attempts.
        for (int intento = 0; renumerado && QrDRepo->ChangeCount() > 0 && intento < kIntentosNumero;
             ++intento) {
            renumerado = false;
            QrDRepo->ApplyUpdates(0);
        }
        // A row still pending at this point was not stored. Throwing takes it through the cleanup
        // below instead of leaving it to be sent with a later change.
        if (QrDRepo->ChangeCount() > 0)
            throw EDatabaseError(QStringLiteral("No fue posible asignar un número al reporte: otros usuarios "
                                                "guardaron reportes al mismo tiempo."));
        // The temporary handler holds a reference to the local variable renumerado, so it must be
        // gone before this method returns; the error path removes it as well.
        QrDRepo->OnReconcileError = reconcile;
        QrDRepo->SetAutoApply(autoApply);
        gBoCreoReporte = true;
    } catch (const Exception&) {
        // Two stages to undo: Cancel drops a row still being edited when the failure came between
        // Append and Post, and CancelUpdates then drops one already posted but not accepted by the
        // server.
        if (QrDRepo->Active() && QrDRepo->State() != dsBrowse) QrDRepo->Cancel();
        if (QrDRepo->Active() && QrDRepo->ChangeCount() > 0) QrDRepo->CancelUpdates();
        QrDRepo->OnReconcileError = reconcile;
        QrDRepo->SetAutoApply(autoApply);
        gBoCreoReporte = false;
        RaiseWithContext(QStringLiteral("Error al guardar el Reporte Dinámico: "));
    }
}

// ---- shown and stored reports -------------------------------------------------------------------

void TFrmUDRepor::FormShow(TComponent*) {
    // Proposes a name for the new report each time the form is shown, with a number no stored
    // report of the program uses.
    AbrirReportes();
    QSet<int> usados;
    for (QrDRepo->First(); !QrDRepo->Eof(); QrDRepo->Next())
        usados.insert(QrDRepo->FieldByName(QStringLiteral("RMT_DREP"))->AsInteger());
    // Starts at the count plus one and moves up past numbers in use. With 1, 2 and 4 stored it
    // tries 4, finds it taken and proposes 5; with 1 and 5 stored it proposes 3. The number
    // appears only in the suggested name; the stored RMT_DREP comes from MaximoForma.
    int n = QrDRepo->RecordCount() + 1;
    while (usados.contains(n))
        ++n;
    QrDRepo->First();
    EdtNomRepo->SetText(QStringLiteral("Reporte Dinámico %1").arg(n));
}

// Opens a stored report by its number and shows it directly. An unknown number or a row without a
// definition ends the call silently. Only the definition is stored, so the pages are prepared anew
// from the records the dataset holds now.
void TFrmUDRepor::AbrirReporteDinamico(int pInRmt) {
    AbrirReportes();
    if (!QrDRepo->Locate(QStringLiteral("RMT_DREP"), pInRmt)) return;
    TField* plan = QrDRepo->FieldByName(QStringLiteral("REP_PLAN"));
    if (plan->IsNull()) return;
    // The stream reads from this array without owning it, so the array has to outlive the loading.
    QByteArray bytes = plan->AsBytes();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // Replaces whatever frxRptDesign held, including a report generated earlier on this form.
    frxRptDesign->LoadFromStream(stream);
    // This form's own datasets answer for the names the definition uses.
    frxRptDesign->AddDataSet(frxDBDtsGnEmpre);
    frxRptDesign->AddDataSet(frxDBDtsDatos);
    PrepararReporte(*frxRptDesign);
    frxRptDesign->ShowPreparedReport();
}
