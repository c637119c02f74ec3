/*
 * Edits a report definition in a window whose list, page view and property panel show one
 * selection, held in FSelected, FSelection and FDataSet. User actions write to the live report
 * objects, and a snapshot taken beforehand lets Undo and Redo restore the whole definition. When
 * rows change, FillList has to rebuild FListed before Select or Refresh looks components up in it.
 * FSyncing is raised while code fills the controls, so that their events are not taken for edits.
 * A drag runs from MouseDownInPage through MouseMoveInPage to MouseUpInPage and becomes an undo
 * step once it leaves the click range.
 */
#include "platform/report/TfrxDesignerForm.h"

#include "platform/report/TfrxBand.h"
#include "platform/report/TfrxCustomQuery.h"
#include "platform/report/TfrxDataBand.h"
#include "platform/report/TfrxDetailData.h"
#include "platform/report/TfrxGroupFooter.h"
#include "platform/report/TfrxGroupHeader.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxLineView.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPageFooter.h"
#include "platform/report/TfrxPageHeader.h"
#include "platform/report/TfrxPictureView.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportStreamer.h"
#include "platform/report/TfrxReportSummary.h"
#include "platform/report/TfrxReportTitle.h"
#include "platform/report/TfrxShapeView.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TBitmap.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TColorDialog.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScrollBox.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QFile>
#include <QPainter>
#include <QPair>
#include <QRegularExpression>

namespace {

// The page view shows report units as pixels; a titled strip sits above each band's body.
constexpr int kStripTitle = 18;
// The gap counts as part of the band above it, both when the mouse grabs a bottom edge and when a
// band is dropped.
constexpr int kBandGap = 4;
// Blank pixels above the first strip. DrawPage counts them twice in the image height, so the same
// space stays free at the bottom.
constexpr int kPageTop = 8;
// Arrow keys move by the designer's grid; with Ctrl, by a single unit.
constexpr double kGrid = 4;
// A resize stops at this size (or the object's own, when it is smaller, as a line's height).
constexpr double kMinSize = 4;
// Half the side of a handle as hit; drawn a pixel smaller.
constexpr int kHandleHit = 3;
// A press that moves no further than this is a click, not a drag.
constexpr int kDragSlop = 2;
// Steps undone at most; older ones are forgotten.
constexpr int kUndoLimit = 200;

// What a property row is shown for.
enum : int {
    // Each kind is a bit of its own, so one row can serve several kinds. LayoutProperties shows a
    // row when its mask and the selection's share a bit: a row for kText | kPicture has mask 3, a
    // selected picture gives 2 | 1024, and bit 2 is common to both.
    kText = 1,
    kPicture = 2,
    kLine = 4,
    kShape = 8,
    kBand = 16,
    kDataBand = 32,
    kGroup = 64,
    kReprint = 128,
    kPage = 256,
    kQuery = 512,
    kGeometry = 1024, // any objects
    kFields = 2048,   // any dataset
    kDetail = 4096,
    kObject = kText | kPicture | kLine | kShape,
};

// A band class the toolbar can add. Prefix starts the names of new bands and, put after "Tfrx",
// must also spell the class name, because BandCaption finds the caption by that comparison.
struct TBandKind {
    const char* Caption;
    const char* Prefix;
    std::function<TfrxBand*(TComponent*)> Create;
};

// The lambda returns a plain TfrxBand*, which lets one list hold makers of different classes. T
// must derive from TfrxBand and take its owner as the constructor argument.
template <class T> TBandKind Kind(const char* caption, const char* prefix) {
    return {caption, prefix, [](TComponent* owner) -> TfrxBand* { return new T(owner); }};
}

// In the order of CmbBanda.
const QList<TBandKind>& BandKinds() {
    // NewBand uses the combo's index in this list directly, and BuildToolBar preselects index 4,
    // the master data band. An entry inserted before it would shift that default.
    static const QList<TBandKind> kinds = {
        Kind<TfrxReportTitle>("Título del reporte", "ReportTitle"),
        Kind<TfrxPageHeader>("Encabezado de página", "PageHeader"),
        Kind<TfrxHeader>("Encabezado de columnas", "Header"),
        Kind<TfrxGroupHeader>("Encabezado de grupo", "GroupHeader"),
        Kind<TfrxMasterData>("Datos maestros", "MasterData"),
        Kind<TfrxDetailData>("Datos de detalle", "DetailData"),
        Kind<TfrxGroupFooter>("Pie de grupo", "GroupFooter"),
        Kind<TfrxReportSummary>("Resumen", "ReportSummary"),
        Kind<TfrxPageFooter>("Pie de página", "PageFooter"),
    };
    return kinds;
}

// Width must be the smaller side: ShowProperties compares it with the smaller side of the page,
// and ApplyPageProperty swaps the two for a landscape page.
struct TPaperSize {
    const char* Caption;
    double Width, Height; // millimetres, portrait
};
// In the order of CmbPapel; "Personalizado" follows.
constexpr TPaperSize kPapers[] = {
    {"Carta", 215.9, 279.4}, {"Oficio", 215.9, 330.2}, {"Legal", 215.9, 355.6},
    {"A4", 210, 297},        {"A5", 148, 210},
};

// In the order of CmbMarco.
constexpr TfrxFrameTypes kFrames[] = {0, frAllFrames, ftTop | ftBottom, ftBottom, ftLeft | ftRight};

QString Number(double value) {
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Takes a decimal comma as well as a point, so 1,5 and 1.5 both give 1.5. When the text is not a
// number, value is left as it was and the result is false, which lets callers pass over half-typed
// input such as an empty edit or a lone minus sign.
bool ReadNumber(const TEdit* edit, double& value) {
    bool ok = false;
    const double v = edit->Text().trimmed().replace(',', '.').toDouble(&ok);
    if (ok) value = v;
    return ok;
}

// The eight handles of a selected object's rectangle and the edges each pulls.
QList<QPair<QPoint, int>> HandlesOf(const QRect& r) {
    using F = TfrxDesignerForm;
    // The right and bottom of a QRect are its last pixels inside, so an object drawn at x 10 with
    // a width of 100 has its right handles at 109, not 110.
    const int cx = r.center().x(), cy = r.center().y();
    // Corners first: on a tiny object they win over the edges they overlap.
    return {{r.topLeft(), F::EdgeLeft | F::EdgeTop},
            {r.topRight(), F::EdgeRight | F::EdgeTop},
            {r.bottomLeft(), F::EdgeLeft | F::EdgeBottom},
            {r.bottomRight(), F::EdgeRight | F::EdgeBottom},
            {QPoint(cx, r.top()), F::EdgeTop},
            {QPoint(cx, r.bottom()), F::EdgeBottom},
            {QPoint(r.left(), cy), F::EdgeLeft},
            {QPoint(r.right(), cy), F::EdgeRight}};
}

// Shows in advance what a press would do. The two corners on one diagonal share a cursor, so whole
// edge pairs are compared before single edges; a lone left or right edge then gives the horizontal
// cursor and a lone top or bottom edge the vertical one.
TCursor CursorFor(TfrxDesignerForm::TDragKind kind, int edges) {
    using F = TfrxDesignerForm;
    switch (kind) {
    case F::TDragKind::Move:
        return crSizeAll;
    case F::TDragKind::BandHeight:
    case F::TDragKind::BandMove:
        return crSizeNS;
    case F::TDragKind::Resize:
        if (edges == (F::EdgeLeft | F::EdgeTop) || edges == (F::EdgeRight | F::EdgeBottom)) return crSizeNWSE;
        if (edges == (F::EdgeRight | F::EdgeTop) || edges == (F::EdgeLeft | F::EdgeBottom)) return crSizeNESW;
        return (edges & (F::EdgeLeft | F::EdgeRight)) ? crSizeWE : crSizeNS;
    case F::TDragKind::None:
        break;
    }
    return crDefault;
}

// Empty text gives no lines at all, where split would return one blank line. The pattern tries
// \r\n first, so that a Windows line end does not count as two breaks.
QStringList LinesOf(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// Gives [QryDatos."NOMBRE"] for QryDatos and NOMBRE. ApplyProperty compares a memo's text with
// exactly this form to tell whether it still shows its bound field, so whatever binds a memo has
// to build the text here too.
QString FieldExpression(const QString& dataSet, const QString& field) {
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
}

/// The parameter type the suite's naming gives: "PSM_" small integer, "PIN_" integer, "PDT_"
/// date and time, anything else text.
TFieldType ParamTypeOf(const QString& name) {
    // Upper-casing first makes the prefix test ignore case: pin_cliente is an integer parameter
    // just as PIN_CLIENTE is.
    const QString upper = name.toUpper();
    if (upper.startsWith(QLatin1String("PSM_"))) return TFieldType::ftSmallint;
    if (upper.startsWith(QLatin1String("PIN_"))) return TFieldType::ftInteger;
    if (upper.startsWith(QLatin1String("PDT_"))) return TFieldType::ftDateTime;
    return TFieldType::ftString;
}

// A band class that BandKinds does not list, such as TfrxChild, is shown under its class name.
QString BandCaption(const TfrxBand* band) {
    for (const TBandKind& kind : BandKinds())
        if (band->ClassName() == QLatin1String("Tfrx") + QLatin1String(kind.Prefix))
            return QString::fromUtf8(kind.Caption);
    return band->ClassName();
}

} // namespace

// The report must not be null, as its title is read at once. The controls have to exist before
// FillList and Select run at the end, because those write to the list, the property panel, the
// buttons and the page image.
TfrxDesignerForm::TfrxDesignerForm(TComponent* AOwner, TfrxReport* report) : TForm(AOwner), FReport(report) {
    SetName(QStringLiteral("frxDesignerForm"));
    SetCaption(report->ReportTitle().isEmpty()
                   ? QStringLiteral("Diseño de Reporte")
                   : QStringLiteral("Diseño de Reporte - ") + report->ReportTitle());
    SetBounds(0, 0, 1240, 800);
    SetPosition(poScreenCenter);

    BuildToolBar();

    LbxObjetos = new TListBox(this);
    LbxObjetos->SetName(QStringLiteral("LbxObjetos"));
    LbxObjetos->SetParent(this);
    LbxObjetos->SetAlign(alLeft);
    LbxObjetos->SetWidth(220);
    LbxObjetos->SetMultiSelect(true);
    LbxObjetos->OnClick = [this](TComponent*) { SyncFromList(); };
    // The arrow keys walk the list; the row they reach is selected as a click selects it.
    LbxObjetos->OnKeyUp = [this](TComponent*, Word& key, TShiftState) {
        if (key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END || key == VK_PRIOR ||
            key == VK_NEXT)
            SyncFromList();
    };
    // If a plain arrow were passed on, KeyDown would move the selected object while the user only
    // walks the list.
    LbxObjetos->OnKeyDown = [this](TComponent*, Word& key, TShiftState shift) {
        // Arrows belong to the list here; only the designer's commands are taken.
        if (key == VK_DELETE || (shift & ssCtrl)) KeyDown(key, shift);
    };

    BuildProperties();

    SbxPagina = new TScrollBox(this);
    SbxPagina->SetName(QStringLiteral("SbxPagina"));
    SbxPagina->SetParent(this);
    SbxPagina->SetAlign(alClient);
    SbxPagina->SetColor(clGray);
    // Here the arrows do belong to the designer: KeyDown moves or resizes the selection with them.
    SbxPagina->OnKeyDown = [this](TComponent*, Word& key, TShiftState shift) { KeyDown(key, shift); };
    ImgPagina = new TImage(this);
    ImgPagina->SetName(QStringLiteral("ImgPagina"));
    ImgPagina->SetParent(SbxPagina);
    // The mouse handlers take their coordinates as pixels of the image DrawPage made, so the
    // picture has to be shown at its own size and not scaled.
    ImgPagina->SetAutoSize(true);
    ImgPagina->OnMouseDown = [this](TComponent*, TMouseButton button, TShiftState shift, int x, int y) {
        MouseDownInPage(button, shift, x, y);
        // The page view takes the focus after a press, so that the arrow and Delete keys that
        // follow reach KeyDown through its handler.
        SetActiveControl(SbxPagina);
    };
    ImgPagina->OnMouseMove = [this](TComponent*, TShiftState shift, int x, int y) {
        MouseMoveInPage(shift, x, y);
    };
    ImgPagina->OnMouseUp = [this](TComponent*, TMouseButton, TShiftState, int x, int y) {
        MouseUpInPage(x, y);
    };
    // Moves without a button pressed set the cursor over the handles.
    ImgPagina->Widget()->setMouseTracking(true);
    // Tab walks the list, the page view (its arrows move the selection), then the properties.
    SbxPagina->SetTabOrder(LbxObjetos->TabOrder() + 1);

    // FillList comes first because Select refreshes the list from FListed. Selecting nothing gives
    // no kinds, so the property rows start hidden.
    FillList();
    Select(nullptr);
}

// Lays out two rows of controls from left to right. The variables left and top act as a cursor
// shared with the button helper, so the order of the calls is the order on the screen.
void TfrxDesignerForm::BuildToolBar() {
    PnlBotones = new TPanel(this);
    PnlBotones->SetName(QStringLiteral("PnlBotones"));
    PnlBotones->SetParent(this);
    PnlBotones->SetAlign(alTop);
    PnlBotones->SetHeight(64);
    PnlBotones->SetCaption(QString());

    int left = 4, top = 4;
    auto button = [&](const QString& name, const QString& caption, int width, TNotifyEvent onClick) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(PnlBotones);
        b->SetCaption(caption);
        b->SetBounds(left, top, width, 26);
        b->OnClick = std::move(onClick);
        // Moves the cursor past the button and a gap of 4: the first button starts at 4 and is 80
        // wide, so the next one starts at 88.
        left += width + 4;
        return b;
    };
    BtnDeshacer = button(QStringLiteral("BtnDeshacer"), QStringLiteral("Deshacer"), 80,
                         [this](TComponent*) { Undo(); });
    BtnRehacer = button(QStringLiteral("BtnRehacer"), QStringLiteral("Rehacer"), 80, [this](TComponent*) { Redo(); });
    left += 16;
    BtnCopiar = button(QStringLiteral("BtnCopiar"), QStringLiteral("Copiar"), 70,
                       [this](TComponent*) { CopySelection(); });
    BtnPegar = button(QStringLiteral("BtnPegar"), QStringLiteral("Pegar"), 70, [this](TComponent*) { Paste(); });
    BtnEliminar = button(QStringLiteral("BtnEliminar"), QStringLiteral("Eliminar"), 80,
                         [this](TComponent*) { DeleteSelection(); });
    left += 16;
    BtnNuevaConsulta = button(QStringLiteral("BtnNuevaConsulta"), QStringLiteral("Nueva Consulta SQL"), 140,
                              [this](TComponent*) { NewQuery(); });
    BtnVistaPrevia = button(QStringLiteral("BtnVistaPrevia"), QStringLiteral("Vista Previa"), 100,
                            [this](TComponent*) { Preview(); });
    ChkCuadricula = new TCheckBox(this);
    ChkCuadricula->SetName(QStringLiteral("ChkCuadricula"));
    ChkCuadricula->SetParent(PnlBotones);
    ChkCuadricula->SetCaption(QStringLiteral("Cuadrícula"));
    ChkCuadricula->SetBounds(left + 8, top + 4, 100, 20);
    ChkCuadricula->SetChecked(true);
    // Snapping reads the box afresh for each key or drag, so only the drawn dots need an update
    // here.
    ChkCuadricula->OnClick = [this](TComponent*) { DrawPage(); };
    // The helper did not place this box, so left is moved on by hand. The box starts 8 pixels in
    // and is 100 wide, which leaves 32 free before the next buttons.
    left += 140;
    TButtonRow buttons(this, PnlBotones, left, top, 90, 26, 4);
    BtnAceptar = buttons.Ok(QStringLiteral("BtnAceptar"));
    BtnCancelar = buttons.Cancel(QStringLiteral("BtnCancelar"));

    // Starts the second row. The helper captured both variables by reference and simply goes on
    // from here.
    left = 4;
    top = 34;
    BtnNuevoTexto = button(QStringLiteral("BtnNuevoTexto"), QStringLiteral("Nuevo Texto"), 96,
                           [this](TComponent*) { NewText(); });
    BtnNuevaImagen = button(QStringLiteral("BtnNuevaImagen"), QStringLiteral("Imagen"), 70,
                            [this](TComponent*) { NewPicture(); });
    BtnNuevaLinea = button(QStringLiteral("BtnNuevaLinea"), QStringLiteral("Línea"), 60,
                           [this](TComponent*) { NewLine(); });
    BtnNuevoRectangulo = button(QStringLiteral("BtnNuevoRectangulo"), QStringLiteral("Rectángulo"), 90,
                                [this](TComponent*) { NewRectangle(); });
    left += 16;
    CmbBanda = new TComboBox(this);
    CmbBanda->SetName(QStringLiteral("CmbBanda"));
    CmbBanda->SetParent(PnlBotones);
    CmbBanda->SetStyle(csDropDownList);
    CmbBanda->SetBounds(left, top + 2, 170, 22);
    QStringList kinds;
    for (const TBandKind& kind : BandKinds())
        kinds.append(QString::fromUtf8(kind.Caption));
    CmbBanda->SetItemList(kinds);
    CmbBanda->SetItemIndex(4);
    left += 174;
    BtnNuevaBanda = button(QStringLiteral("BtnNuevaBanda"), QStringLiteral("Agregar Banda"), 110,
                           [this](TComponent*) { NewBand(CmbBanda->ItemIndex()); });
    BtnSubirBanda = button(QStringLiteral("BtnSubirBanda"), QStringLiteral("Subir"), 60,
                           [this](TComponent*) { MoveBand(-1); });
    BtnBajarBanda = button(QStringLiteral("BtnBajarBanda"), QStringLiteral("Bajar"), 60,
                           [this](TComponent*) { MoveBand(1); });
    left += 16;
    BtnAlinearIzquierda = button(QStringLiteral("BtnAlinearIzquierda"), QStringLiteral("Alinear Izq."), 90,
                                 [this](TComponent*) { AlignSelection(EdgeLeft); });
    BtnAlinearDerecha = button(QStringLiteral("BtnAlinearDerecha"), QStringLiteral("Alinear Der."), 90,
                               [this](TComponent*) { AlignSelection(EdgeRight); });
    BtnAlinearArriba = button(QStringLiteral("BtnAlinearArriba"), QStringLiteral("Alinear Arriba"), 100,
                              [this](TComponent*) { AlignSelection(EdgeTop); });
    BtnAlinearAbajo = button(QStringLiteral("BtnAlinearAbajo"), QStringLiteral("Alinear Abajo"), 100,
                             [this](TComponent*) { AlignSelection(EdgeBottom); });
}

// Makes the property controls and records each in FRows with the kinds of selection it serves.
// Nothing is placed here: LayoutProperties stacks the rows that apply whenever the selection is
// shown. A new property therefore needs a row here, a value in ShowProperties and a branch in one
// of the Apply methods.
void TfrxDesignerForm::BuildProperties() {
    SbxPropiedades = new TScrollBox(this);
    SbxPropiedades->SetName(QStringLiteral("SbxPropiedades"));
    SbxPropiedades->SetParent(this);
    SbxPropiedades->SetAlign(alRight);
    SbxPropiedades->SetWidth(286);
    // Tab goes from the list straight to the properties, not to their scroll box.
    SbxPropiedades->SetTabStop(false);
    PnlPropiedades = new TPanel(this);
    PnlPropiedades->SetName(QStringLiteral("PnlPropiedades"));
    PnlPropiedades->SetParent(SbxPropiedades);
    // The height is provisional; LayoutProperties sets it to fit the rows it shows.
    PnlPropiedades->SetBounds(0, 0, 262, 900);
    PnlPropiedades->SetCaption(QString());

    LblSeleccion = new TLabel(this);
    LblSeleccion->SetName(QStringLiteral("LblSeleccion"));
    LblSeleccion->SetParent(PnlPropiedades);
    LblSeleccion->SetBounds(8, 8, 246, 16);
    LblSeleccion->Font()->SetStyle(fsBold);

    // One handler serves most rows: ApplyProperty tells them apart by the sender and ignores
    // events that arrive while FSyncing is set.
    auto applying = [this](TComponent* sender) { ApplyProperty(sender); };
    // An empty caption gives a row without a label, for check boxes and buttons that carry their
    // own text. LayoutProperties therefore has to test the label for null.
    auto row = [&](const QString& caption, TControl* control, int height, int kinds) {
        TLabel* label = nullptr;
        if (!caption.isEmpty()) {
            label = new TLabel(this);
            label->SetParent(PnlPropiedades);
            label->SetCaption(caption);
        }
        control->SetParent(PnlPropiedades);
        FRows.append({label, control, height, kinds});
    };
    auto edit = [&](const char* name, const QString& caption, int kinds) {
        auto* e = new TEdit(this);
        e->SetName(QString::fromLatin1(name));
        // The event comes with each keystroke, not when the edit is left. Half-typed values must
        // be tolerated for that reason, and Changing folds the keystrokes into one undo step.
        e->OnChange = applying;
        row(caption, e, 22, kinds);
        return e;
    };
    auto memo = [&](const char* name, const QString& caption, int height, int kinds) {
        auto* m = new TMemo(this);
        m->SetName(QString::fromLatin1(name));
        m->SetScrollBars(ssVertical);
        m->OnChange = applying;
        row(caption, m, height, kinds);
        return m;
    };
    auto combo = [&](const char* name, const QString& caption, const QStringList& items, int kinds) {
        auto* c = new TComboBox(this);
        c->SetName(QString::fromLatin1(name));
        c->SetStyle(csDropDownList);
        c->SetItemList(items);
        c->OnSelect = applying;
        row(caption, c, 22, kinds);
        return c;
    };
    auto check = [&](const char* name, const QString& caption, int kinds) {
        auto* c = new TCheckBox(this);
        c->SetName(QString::fromLatin1(name));
        c->SetCaption(caption);
        c->OnClick = applying;
        row(QString(), c, 20, kinds);
        return c;
    };
    auto action = [&](const char* name, const QString& caption, int kinds, TNotifyEvent onClick) {
        auto* b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetCaption(caption);
        b->OnClick = std::move(onClick);
        row(QString(), b, 24, kinds);
        return b;
    };

    EdtNombreDatos = edit("EdtNombreDatos", QStringLiteral("Nombre:"), kQuery);
    MemSQL = memo("MemSQL", QStringLiteral("SQL:"), 140, kQuery);
    MemParametros = memo("MemParametros", QStringLiteral("Parámetros (NOMBRE=expresión):"), 80, kQuery);
    MemCampos = memo("MemCampos", QStringLiteral("Campos:"), 120, kFields);
    // ApplyDataSetProperty has no branch for this box; it only shows names to use in expressions.
    MemCampos->SetReadOnly(true);

    CmbPapel = combo("CmbPapel", QStringLiteral("Papel:"), {}, kPage);
    QStringList papers;
    for (const TPaperSize& paper : kPapers)
        papers.append(QString::fromLatin1(paper.Caption));
    // The custom entry comes right after the papers, so its index equals the number of entries in
    // kPapers. ShowProperties selects it by that number and ApplyPageProperty takes that index as
    // no paper.
    papers.append(QStringLiteral("Personalizado"));
    CmbPapel->SetItemList(papers);
    // The items must follow TfrxPrinterOrientation, since the index goes to and from the page
    // unchanged: 0 is portrait and 1 is landscape.
    CmbOrientacion = combo("CmbOrientacion", QStringLiteral("Orientación:"),
                           {QStringLiteral("Vertical"), QStringLiteral("Horizontal")}, kPage);
    EdtAnchoPapel = edit("EdtAnchoPapel", QStringLiteral("Ancho (mm):"), kPage);
    EdtAltoPapel = edit("EdtAltoPapel", QStringLiteral("Alto (mm):"), kPage);
    EdtMargenIzquierdo = edit("EdtMargenIzquierdo", QStringLiteral("Margen izquierdo:"), kPage);
    EdtMargenSuperior = edit("EdtMargenSuperior", QStringLiteral("Margen superior:"), kPage);
    EdtMargenDerecho = edit("EdtMargenDerecho", QStringLiteral("Margen derecho:"), kPage);
    EdtMargenInferior = edit("EdtMargenInferior", QStringLiteral("Margen inferior:"), kPage);

    // A band shows these four rows too, but ShowProperties enables only its height: its top
    // follows from the order of the bands and its width from the page.
    EdtIzquierda = edit("EdtIzquierda", QStringLiteral("Izquierda:"), kGeometry | kBand);
    EdtArriba = edit("EdtArriba", QStringLiteral("Arriba:"), kGeometry | kBand);
    EdtAncho = edit("EdtAncho", QStringLiteral("Ancho:"), kGeometry | kBand);
    EdtAlto = edit("EdtAlto", QStringLiteral("Alto:"), kGeometry | kBand);

    CmbDatos = combo("CmbDatos", QStringLiteral("Datos:"), {}, kDataBand);
    EdtCondicion = edit("EdtCondicion", QStringLiteral("Condición del grupo:"), kGroup);
    EdtCamposDetalle = edit("EdtCamposDetalle", QStringLiteral("Campos de enlace:"), kDetail);
    EdtCamposDetalle->SetHint(QStringLiteral("Campos de estos datos, separados por «;», que igualan a los del maestro"));
    EdtCamposMaestro = edit("EdtCamposMaestro", QStringLiteral("Campos del maestro:"), kDetail);
    EdtCamposMaestro->SetHint(QStringLiteral("En blanco cuando se llaman igual que los de enlace"));
    ChkReimprimir = check("ChkReimprimir", QStringLiteral("Repetir en cada página"), kReprint);
    ChkAjustar = check("ChkAjustar", QStringLiteral("Crecer con su contenido"), kBand);

    MemTexto = memo("MemTexto", QStringLiteral("Texto:"), 80, kText);
    CmbCampo = combo("CmbCampo", QStringLiteral("Campo:"), {}, kText | kPicture);
    // Replaces the handler the helper installed. Choosing a field binds the object and rewrites a
    // memo's text, for which ApplyProperty has no branch.
    CmbCampo->OnSelect = [this](TComponent*) { ChooseField(); };
    CmbInsertar = combo("CmbInsertar", QStringLiteral("Insertar en el texto:"), {}, kText);
    // This one is an action too: it appends to the text instead of setting a property to the
    // chosen value.
    CmbInsertar->OnSelect = [this](TComponent*) { InsertExpression(); };
    EdtTamanoFuente = edit("EdtTamanoFuente", QStringLiteral("Tamaño de fuente:"), kText);
    ChkNegrita = check("ChkNegrita", QStringLiteral("Negrita"), kText);
    // In the order of TfrxHAlign.
    CmbAlineacion = combo("CmbAlineacion", QStringLiteral("Alineación:"),
                          {QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QStringLiteral("Centro"),
                           QStringLiteral("Justificado")},
                          kText);
    auto choosing = [this](TComponent* sender) { ChooseColor(sender); };
    BtnColorFuente = action("BtnColorFuente", QStringLiteral("Color del texto..."), kText, choosing);
    BtnCargarImagen = action("BtnCargarImagen", QStringLiteral("Cargar imagen..."), kPicture,
                             [this](TComponent*) { LoadPicture(); });
    BtnColorFondo = action("BtnColorFondo", QStringLiteral("Color de fondo..."), kText | kPicture | kShape, choosing);
    ChkSinFondo = check("ChkSinFondo", QStringLiteral("Sin fondo"), kText | kPicture | kShape);
    CmbMarco = combo("CmbMarco", QStringLiteral("Marco:"),
                     {QStringLiteral("Sin marco"), QStringLiteral("Completo"), QStringLiteral("Arriba y abajo"),
                      QStringLiteral("Abajo"), QStringLiteral("Izquierda y derecha")},
                     kText | kPicture | kShape);
    // Lines get this row as well, because a line is drawn with the width and colour of its frame.
    EdtAnchoMarco = edit("EdtAnchoMarco", QStringLiteral("Grosor de línea:"), kGeometry);
    BtnColorMarco = action("BtnColorMarco", QStringLiteral("Color de línea..."), kGeometry, choosing);
}

// The designer works on the first page only. A report without pages gives null, so callers have to
// test the result.
TfrxReportPage* TfrxDesignerForm::Page() const {
    const QList<TfrxReportPage*> pages = FReport->Pages();
    return pages.isEmpty() ? nullptr : pages.first();
}

// Leaves out entries that have become null. DeleteSelection counts on this, as it refills the list
// while FSelection still holds the entries of the deleted objects. The order of choosing is kept,
// and the first entry is the one others are aligned to.
QList<TfrxComponent*> TfrxDesignerForm::Selection() const {
    QList<TfrxComponent*> result;
    for (const auto& c : FSelection)
        if (c) result.append(c);
    return result;
}

// Empty when a page, a band or a dataset is selected, which is how callers tell a selection of
// objects from those.
QList<TfrxView*> TfrxDesignerForm::SelectedViews() const {
    QList<TfrxView*> views;
    for (TfrxComponent* c : Selection())
        if (auto* view = qobject_cast<TfrxView*>(c)) views.append(view);
    return views;
}

// Finds the band that new and pasted objects go into: the selected band itself, or the band that
// owns the selected object. With nothing or a dataset selected it is null, and those commands do
// nothing.
TfrxBand* TfrxDesignerForm::SelectedBand() const {
    if (!FSelected) return nullptr;
    if (auto* band = qobject_cast<TfrxBand*>(FSelected.data())) return band;
    return qobject_cast<TfrxBand*>(FSelected->Owner());
}

// ---- the list of the definition ----------------------------------------------------------------

void TfrxDesignerForm::FillList() {
    // The rows and FListed are built side by side and must match index for index, because
    // SyncFromList turns a row number into a component and Refresh turns a component back into a
    // row. The page comes first, then the datasets, then each band followed by its objects.
    FListed.clear();
    QStringList rows;
    TfrxReportPage* page = Page();
    if (page) {
        FListed.append(page);
        rows.append(QStringLiteral("Página: %1").arg(page->Name()));
    }
    for (const QString& name : FReport->DataSetNames())
        if (TfrxDBDataset* ds = FReport->FindDataSet(name)) {
            FListed.append(ds);
            rows.append(QStringLiteral("Datos: %1%2")
                            .arg(name, qobject_cast<TfrxCustomQuery*>(ds) ? QStringLiteral(" (SQL)") : QString()));
        }
    if (page)
        for (TfrxBand* band : page->Bands()) {
            FListed.append(band);
            rows.append(QStringLiteral("%1: %2").arg(band->Name(), band->ClassName()));
            for (TfrxComponent* object : band->Objects()) {
                FListed.append(object);
                QString row = QStringLiteral("    ") + object->Name();
                // A memo's row shows up to 30 characters of its first line; value(0) gives an
                // empty string when the memo has no lines. Code that changes a memo's text calls
                // FillList to keep this row current.
                if (auto* memo = qobject_cast<TfrxMemoView*>(object))
                    row += QStringLiteral(" \"%1\"").arg(LinesOf(memo->Text()).value(0).left(30));
                rows.append(row);
            }
        }
    // Changing the items or the marked rows can raise the list's own events; the flag makes
    // SyncFromList ignore them.
    FSyncing = true;
    LbxObjetos->SetItemList(rows);
    LbxObjetos->ClearSelection();
    for (TfrxComponent* c : Selection())
        if (const int i = FListed.indexOf(c); i >= 0) LbxObjetos->SetSelected(i, true);
    if (FDataSet) LbxObjetos->SetSelected(FListed.indexOf(FDataSet.data()), true);
    FSyncing = false;
}

void TfrxDesignerForm::SyncFromList() {
    if (FSyncing) return;
    const int current = LbxObjetos->ItemIndex();
    if (current < 0 || current >= FListed.size()) return;
    QObject* row = FListed[current];
    // A dataset is not a TfrxComponent, so the cast further down would give null; it takes its own
    // path and is selected alone.
    if (auto* ds = qobject_cast<TfrxDBDataset*>(row)) return SelectDataSet(ds);
    auto* chosen = qobject_cast<TfrxComponent*>(row);
    // Several objects chosen in the list are selected together; the row under the cursor first.
    QList<TfrxComponent*> objects;
    // The other marked rows are collected before Select is called, since its Refresh clears the
    // marks in the list and they could not be read afterwards. A page or a band under the cursor
    // takes no others with it.
    if (qobject_cast<TfrxView*>(chosen))
        for (int i = 0; i < FListed.size(); ++i)
            if (auto* view = qobject_cast<TfrxView*>(FListed[i]); view && view != chosen && LbxObjetos->Selected(i))
                objects.append(view);
    Select(chosen);
    for (TfrxComponent* object : objects)
        ToggleSelected(object);
}

// Makes the component the whole selection, or clears the selection when it is null. A drag is
// ended first, as its saved positions belong to the old target. Clearing FCoalesce makes the next
// edit start a new undo step, and FDataSet is reset because a component and a dataset are not
// selected together.
void TfrxDesignerForm::Select(TfrxComponent* component) {
    EndDrag();
    FCoalesce.clear();
    FSelected = component;
    FSelection.clear();
    FDataSet = nullptr;
    if (component) FSelection.append(component);
    Refresh();
}

void TfrxDesignerForm::SelectDataSet(TfrxDBDataset* dataSet) {
    EndDrag();
    FCoalesce.clear();
    FSelected = nullptr;
    FSelection.clear();
    FDataSet = dataSet;
    Refresh();
}

// Adds the object to the selection, or takes it out when it is already there. When the clicked
// component or the present selection is not an object, this falls back to a plain Select.
void TfrxDesignerForm::ToggleSelected(TfrxComponent* object) {
    if (!qobject_cast<TfrxView*>(object)) return Select(object);
    // Objects go together with objects only.
    if (!qobject_cast<TfrxView*>(FSelected.data())) return Select(object);
    FCoalesce.clear();
    const int at = FSelection.indexOf(object);
    if (at < 0) {
        FSelection.append(object);
    } else if (FSelection.size() > 1) {
        // This is reached only with more than one object, so the last one cannot be toggled off.
        // The first of those left becomes FSelected, whose values the property panel shows.
        FSelection.removeAt(at);
        FSelected = FSelection.first();
    }
    Refresh();
}

// Brings the list marks, the properties and the page in line with the selection. It does not
// rebuild the rows: after components are added, deleted, renamed or reordered, FillList has to run
// before it.
void TfrxDesignerForm::Refresh() {
    FSyncing = true;
    LbxObjetos->ClearSelection();
    if (TfrxComponent* c = FSelected) LbxObjetos->SetItemIndex(FListed.indexOf(c));
    if (FDataSet) LbxObjetos->SetItemIndex(FListed.indexOf(FDataSet.data()));
    for (TfrxComponent* c : Selection())
        if (const int i = FListed.indexOf(c); i >= 0) LbxObjetos->SetSelected(i, true);
    FSyncing = false;
    ShowProperties();
    DrawPage();
}

// ---- properties ---------------------------------------------------------------------------------

int TfrxDesignerForm::SelectionKinds() const {
    if (FDataSet) {
        // Only a query the report owns is part of its definition and can be edited. A dataset of
        // the program shows just its field names.
        auto* query = qobject_cast<TfrxCustomQuery*>(FDataSet.data());
        return kFields | (query && query->Owner() == FReport ? kQuery : 0);
    }
    TfrxComponent* c = FSelected;
    if (!c) return 0;
    if (qobject_cast<TfrxReportPage*>(c)) return kPage;
    if (auto* band = qobject_cast<TfrxBand*>(c)) {
        // The kinds of a band add up: a group header gets kBand, kGroup and kReprint, or 16 | 64 |
        // 128 = 208, and so sees the rows of all three.
        int kinds = kBand;
        if (qobject_cast<TfrxDataBand*>(band)) kinds |= kDataBand;
        if (qobject_cast<TfrxDetailData*>(band)) kinds |= kDetail;
        if (qobject_cast<TfrxGroupHeader*>(band)) kinds |= kGroup | kReprint;
        if (qobject_cast<TfrxHeader*>(band)) kinds |= kReprint;
        return kinds;
    }
    // Several objects show the rows every one of them has.
    int kinds = kObject;
    // Each object narrows the mask. Two memos keep kText, while a memo together with a picture
    // leaves 1 & 2 = 0, so that only the geometry rows added below remain.
    for (TfrxComponent* object : Selection()) {
        if (qobject_cast<TfrxMemoView*>(object))
            kinds &= kText;
        else if (qobject_cast<TfrxPictureView*>(object))
            kinds &= kPicture;
        else if (qobject_cast<TfrxLineView*>(object))
            kinds &= kLine;
        else if (qobject_cast<TfrxShapeView*>(object))
            kinds &= kShape;
    }
    return kinds | kGeometry;
}

// Stacks the rows that share a bit with kinds from the top down. Hidden rows take no space, so the
// panel closes up around what applies.
void TfrxDesignerForm::LayoutProperties(int kinds) {
    int top = 30;
    for (const TPropertyRow& row : FRows) {
        const bool shown = (row.Kinds & kinds) != 0;
        row.Control->SetVisible(shown);
        if (row.Label) row.Label->SetVisible(shown);
        if (!shown) continue;
        // A low control shares a line with its label, while a memo or a taller control gets the
        // label above it. A labelled edit of height 22 takes 22 + 6 = 28 pixels, and the SQL box
        // takes 18 + 140 + 6 = 164.
        const bool beside = row.Label && row.Height <= 22 && row.Control->ClassName() != QLatin1String("TMemo");
        if (row.Label && beside) {
            row.Label->SetBounds(8, top + 3, 118, 16);
            row.Control->SetBounds(128, top, 126, row.Height);
        } else {
            if (row.Label) {
                row.Label->SetBounds(8, top, 246, 16);
                top += 18;
            }
            row.Control->SetBounds(8, top, 246, row.Height);
        }
        top += row.Height + 6;
    }
    // The panel must be as tall as its rows for the scroll box to reach the last one. The floor of
    // 100 holds when few rows or none are shown.
    PnlPropiedades->SetHeight(std::max(top + 8, 100));
}

// Returns the field names of a dataset from a cache keyed by its upper-cased name, because
// ShowProperties may ask for the fields of all datasets each time an object is shown. FFields has
// to be cleared when a query is edited or deleted or the definition is restored.
QStringList TfrxDesignerForm::FieldsOf(const QString& dataSet) {
    const QString key = dataSet.toUpper();
    if (const auto it = FFields.constFind(key); it != FFields.constEnd()) return *it;
    QStringList fields;
    if (TfrxDBDataset* ds = FReport->FindDataSet(dataSet)) {
        try {
            fields = ds->GetFieldList();
        } catch (const Exception&) {
            // A query that cannot run yet (its SQL is being written) offers no fields; the
            // preview tells the user what is wrong with it.
        }
    }
    // An unknown dataset or one that failed is stored with an empty list as well, so it is not
    // tried again at each refresh but only after the cache has been cleared.
    FFields.insert(key, fields);
    return fields;
}

// Writes the selection into the controls and blanks those that do not apply. FSyncing covers the
// whole method, since setting a text or an index can raise the same event as a user's edit and
// would write the value straight back.
void TfrxDesignerForm::ShowProperties() {
    FSyncing = true;
    const int kinds = SelectionKinds();
    TfrxComponent* c = FSelected;
    auto* memo = qobject_cast<TfrxMemoView*>(c);
    auto* view = qobject_cast<TfrxView*>(c);
    auto* band = qobject_cast<TfrxBand*>(c);
    auto* page = qobject_cast<TfrxReportPage*>(c);
    if (FDataSet)
        LblSeleccion->SetCaption(QStringLiteral("%1 (%2)").arg(FDataSet->UserName(), FDataSet->ClassName()));
    else if (Selection().size() > 1)
        LblSeleccion->SetCaption(QStringLiteral("%1 objetos").arg(Selection().size()));
    else
        LblSeleccion->SetCaption(c ? QStringLiteral("%1 (%2)").arg(c->Name(), c->ClassName()) : QString());
    LayoutProperties(kinds);

    // With several objects selected, the values shown are those of FSelected, the first one
    // chosen; an edit is then applied to the others too.
    const bool object = view != nullptr;
    EdtIzquierda->SetText(object ? Number(c->Left()) : QString());
    EdtArriba->SetText(object ? Number(c->Top()) : QString());
    EdtAncho->SetText(object ? Number(c->Width()) : QString());
    EdtAlto->SetText(object || band ? Number(c->Height()) : QString());
    for (TEdit* e : {EdtIzquierda, EdtArriba, EdtAncho})
        e->SetEnabled(object);
    EdtAlto->SetEnabled(object || band);

    MemTexto->SetLineList(memo ? LinesOf(memo->Text()) : QStringList());
    EdtTamanoFuente->SetText(memo ? Number(memo->FontSize()) : QString());
    ChkNegrita->SetChecked(memo && (memo->FontStyle() & fsBold));
    CmbAlineacion->SetItemIndex(memo ? int(memo->HAlign()) : -1);
    ChkSinFondo->SetChecked(view && view->Color() == clNone);
    // Starting from -1 leaves the combo blank for a set of edges that kFrames does not hold, such
    // as the left edge alone.
    CmbMarco->SetItemIndex(-1);
    for (int i = 0; view && i < int(std::size(kFrames)); ++i)
        if (view->FrameTyp() == kFrames[i]) CmbMarco->SetItemIndex(i);
    EdtAnchoMarco->SetText(view ? Number(view->FrameWidth()) : QString());

    // Fields: the ones of the band's dataset first, then those of the other datasets.
    FFieldChoices.clear();
    // Entry 0 stands for no field, so entry i of the combo belongs to FFieldChoices[i - 1].
    // ChooseField depends on this shift.
    QStringList choices{QStringLiteral("(ninguno)")};
    int chosen = 0;
    if ((kinds & (kText | kPicture)) && view) {
        QStringList order = FReport->DataSetNames();
        // Moves the dataset of the object's band to the front: with A, B and C and a band on B the
        // order is B, A, C. The contains test ensures that move gets a valid index when the band
        // names a dataset the report does not know.
        if (auto* data = qobject_cast<TfrxDataBand*>(view->Owner()); data && order.contains(data->DataSetName()))
            order.move(order.indexOf(data->DataSetName()), 0);
        for (const QString& ds : order)
            for (const QString& field : FieldsOf(ds)) {
                FFieldChoices.append({ds, field});
                choices.append(ds + QLatin1Char('.') + field);
                if (ds.compare(view->DataSetName(), Qt::CaseInsensitive) == 0 &&
                    field.compare(view->DataField(), Qt::CaseInsensitive) == 0)
                    chosen = int(choices.size()) - 1;
            }
    }
    CmbCampo->SetItemList(choices);
    CmbCampo->SetItemIndex(chosen);
    // The entries are complete expressions that InsertExpression appends as they stand. A function
    // comes with empty parentheses, so its arguments are left to the user.
    QStringList inserts{QStringLiteral("[PAGE#]"), QStringLiteral("[TOTALPAGES#]"), QStringLiteral("[DATE]"),
                        QStringLiteral("[TIME]"), QStringLiteral("[LINE#]")};
    for (const TfrxVariable& v : FReport->Variables().Items())
        inserts.append(QStringLiteral("[%1]").arg(v.Name));
    for (const TfrxFunction& f : FReport->Functions())
        inserts.append(QStringLiteral("[%1()]").arg(f.Name));
    CmbInsertar->SetItemList(inserts);
    // No entry stays chosen, because the combo performs an action and does not show a state of the
    // memo.
    CmbInsertar->SetItemIndex(-1);

    auto* data = qobject_cast<TfrxDataBand*>(band);
    CmbDatos->SetItemList(FReport->DataSetNames());
    CmbDatos->SetItemIndex(data ? FReport->DataSetNames().indexOf(data->DataSetName()) : -1);
    auto* group = qobject_cast<TfrxGroupHeader*>(band);
    EdtCondicion->SetText(group ? group->Condition() : QString());
    auto* detail = qobject_cast<TfrxDetailData*>(band);
    EdtCamposDetalle->SetText(detail ? detail->DetailFields() : QString());
    EdtCamposMaestro->SetText(detail ? detail->MasterFields() : QString());
    auto* header = qobject_cast<TfrxHeader*>(band);
    ChkReimprimir->SetChecked((group && group->ReprintOnNewPage()) || (header && header->ReprintOnNewPage()));
    ChkAjustar->SetChecked(band && band->Stretched());

    CmbPapel->SetItemIndex(-1);
    if (page) {
        // Comparing the smaller and the larger side makes the match independent of orientation: a
        // page of 279.4 by 215.9 is still Carta. The tolerance of 0.05 mm lets slightly rounded
        // sizes match.
        const double w = std::min(page->PaperWidth(), page->PaperHeight());
        const double h = std::max(page->PaperWidth(), page->PaperHeight());
        // One past the last paper is the custom entry, which stays chosen when no size matches.
        int paper = int(std::size(kPapers));
        for (int i = 0; i < int(std::size(kPapers)); ++i)
            if (std::abs(kPapers[i].Width - w) < 0.05 && std::abs(kPapers[i].Height - h) < 0.05) paper = i;
        CmbPapel->SetItemIndex(paper);
    }
    CmbOrientacion->SetItemIndex(page ? int(page->Orientation()) : -1);
    EdtAnchoPapel->SetText(page ? Number(page->PaperWidth()) : QString());
    EdtAltoPapel->SetText(page ? Number(page->PaperHeight()) : QString());
    EdtMargenIzquierdo->SetText(page ? Number(page->LeftMargin()) : QString());
    EdtMargenSuperior->SetText(page ? Number(page->TopMargin()) : QString());
    EdtMargenDerecho->SetText(page ? Number(page->RightMargin()) : QString());
    EdtMargenInferior->SetText(page ? Number(page->BottomMargin()) : QString());

    auto* query = qobject_cast<TfrxCustomQuery*>(FDataSet.data());
    EdtNombreDatos->SetText(query ? query->UserName() : QString());
    MemSQL->SetLineList(query ? query->SQLLines() : QStringList());
    // Writes each parameter as NAME=expression, the form ApplyDataSetProperty reads back.
    QStringList params;
    if (query)
        for (const TfrxQueryParam& p : query->Params())
            params.append(p.Name + QLatin1Char('=') + p.Expression);
    MemParametros->SetLineList(params);
    MemCampos->SetLineList(FDataSet ? FieldsOf(FDataSet->UserName()) : QStringList());
    FSyncing = false;
    UpdateButtons();
}

// Enables the commands that would have an effect now. It has to run after a change to the
// selection, the clipboard, the undo list or the redo list.
void TfrxDesignerForm::UpdateButtons() {
    const bool objects = !SelectedViews().isEmpty();
    const bool band = SelectedBand() != nullptr;
    const bool ownDataSet = FDataSet && FDataSet->Owner() == FReport;
    BtnEliminar->SetEnabled(objects || qobject_cast<TfrxBand*>(FSelected.data()) || ownDataSet);
    for (TButton* b : {BtnNuevoTexto, BtnNuevaImagen, BtnNuevaLinea, BtnNuevoRectangulo})
        b->SetEnabled(band);
    BtnCopiar->SetEnabled(objects);
    // Pasting needs both a band to put the objects in and something copied before.
    BtnPegar->SetEnabled(band && !FClipboard.isEmpty());
    BtnNuevaBanda->SetEnabled(Page() != nullptr);
    BtnSubirBanda->SetEnabled(qobject_cast<TfrxBand*>(FSelected.data()) != nullptr);
    BtnBajarBanda->SetEnabled(qobject_cast<TfrxBand*>(FSelected.data()) != nullptr);
    for (TButton* b : {BtnAlinearIzquierda, BtnAlinearDerecha, BtnAlinearArriba, BtnAlinearAbajo})
        b->SetEnabled(SelectedViews().size() > 1);
    BtnNuevaConsulta->SetEnabled(!frxDataSetClasses().isEmpty());
    BtnDeshacer->SetEnabled(CanUndo());
    BtnRehacer->SetEnabled(CanRedo());
}

// Carries an edit from one control to the selected components. Text that is no number or is out of
// range fails its branch's condition and ends in the last else, which returns before a snapshot is
// taken, so the report stays as it was and the edit keeps what is typed.
void TfrxDesignerForm::ApplyProperty(TComponent* sender) {
    if (FSyncing) return;
    if (FDataSet) return ApplyDataSetProperty(sender);
    if (qobject_cast<TfrxReportPage*>(FSelected.data())) return ApplyPageProperty(sender);
    TfrxComponent* c = FSelected;
    if (!c) return;
    const QList<TfrxView*> views = SelectedViews();
    // Objects are changed together. A selected band gives no views and is then the only target.
    const QList<TfrxComponent*> targets = views.isEmpty() ? QList<TfrxComponent*>{c} : Selection();
    QStringList names;
    for (TfrxComponent* t : targets)
        names.append(t->Name());
    // The key names the control and its targets, as in EdtAncho:Memo1,Memo2. While it stays the
    // same, Changing takes no further snapshot, so typing 1, 12 and 120 into the width is undone
    // in one step; another control or selection starts a new one.
    const QString key = sender->Name() + QLatin1Char(':') + names.join(QLatin1Char(','));
    auto* memo = qobject_cast<TfrxMemoView*>(c);
    auto* band = qobject_cast<TfrxBand*>(c);
    double value = 0;
    // Changing has to come before the first write, because the snapshot must hold the old values.
    auto forEach = [&](auto apply) {
        Changing(key);
        for (TfrxComponent* t : targets)
            apply(t);
    };
    auto forMemos = [&](auto apply) {
        Changing(key);
        for (TfrxView* v : views)
            if (auto* m = qobject_cast<TfrxMemoView*>(v)) apply(m);
    };
    auto forViews = [&](auto apply) {
        Changing(key);
        for (TfrxView* v : views)
            apply(v);
    };
    if (sender == MemTexto && memo) {
        Changing(key);
        memo->SetText(MemTexto->LineList().join('\n'));
        // Typed text of its own replaces the field the text was bound to.
        if (!memo->DataField().isEmpty() && memo->Text() != FieldExpression(memo->DataSetName(), memo->DataField())) {
            memo->SetDataField(QString());
            memo->SetDataSetName(QString());
        }
        // The memo's row in the list shows the start of its text, so the rows are rebuilt.
        FillList();
    } else if (sender == EdtIzquierda && !views.isEmpty() && ReadNumber(EdtIzquierda, value)) {
        forEach([&](TfrxComponent* t) { t->SetLeft(value); });
    } else if (sender == EdtArriba && !views.isEmpty() && ReadNumber(EdtArriba, value)) {
        forEach([&](TfrxComponent* t) { t->SetTop(value); });
    } else if (sender == EdtAncho && !views.isEmpty() && ReadNumber(EdtAncho, value) && value >= 0) {
        forEach([&](TfrxComponent* t) { t->SetWidth(value); });
    } else if (sender == EdtAlto && ReadNumber(EdtAlto, value) && value >= 0) {
        // This branch does not ask for selected objects, as a band takes a height too.
        forEach([&](TfrxComponent* t) { t->SetHeight(value); });
    } else if (sender == EdtTamanoFuente && ReadNumber(EdtTamanoFuente, value) && value > 0) {
        forMemos([&](TfrxMemoView* m) { m->SetFontSize(value); });
    } else if (sender == ChkNegrita) {
        const bool bold = ChkNegrita->Checked();
        // Only the bold bit is set or cleared, so each memo keeps its other font styles.
        forMemos([&](TfrxMemoView* m) { m->SetFontStyle(bold ? (m->FontStyle() | fsBold) : (m->FontStyle() & ~fsBold)); });
    } else if (sender == CmbAlineacion && CmbAlineacion->ItemIndex() >= 0) {
        const int align = CmbAlineacion->ItemIndex();
        forMemos([&](TfrxMemoView* m) { m->SetHAlign(align); });
    } else if (sender == ChkSinFondo) {
        if (!ChkSinFondo->Checked()) return; // a colour comes from the colour button
        forViews([](TfrxView* v) { v->SetColor(clNone); });
    } else if (sender == CmbMarco && CmbMarco->ItemIndex() >= 0) {
        const TfrxFrameTypes frame = kFrames[CmbMarco->ItemIndex()];
        forViews([&](TfrxView* v) {
            if (!qobject_cast<TfrxLineView*>(v)) v->SetFrameTyp(frame);
        });
    } else if (sender == EdtAnchoMarco && ReadNumber(EdtAnchoMarco, value) && value > 0) {
        forViews([&](TfrxView* v) { v->SetFrameWidth(value); });
    } else if (sender == CmbDatos && band) {
        auto* data = qobject_cast<TfrxDataBand*>(band);
        if (!data || CmbDatos->ItemIndex() < 0) return;
        Changing(key);
        data->SetDataSetName(CmbDatos->ItemList().value(CmbDatos->ItemIndex()));
    } else if (sender == EdtCondicion && qobject_cast<TfrxGroupHeader*>(band)) {
        Changing(key);
        static_cast<TfrxGroupHeader*>(band)->SetCondition(EdtCondicion->Text());
    } else if ((sender == EdtCamposDetalle || sender == EdtCamposMaestro) && qobject_cast<TfrxDetailData*>(band)) {
        Changing(key);
        auto* detail = static_cast<TfrxDetailData*>(band);
        if (sender == EdtCamposDetalle)
            detail->SetDetailFields(EdtCamposDetalle->Text());
        else
            detail->SetMasterFields(EdtCamposMaestro->Text());
    } else if (sender == ChkReimprimir && band) {
        Changing(key);
        if (auto* group = qobject_cast<TfrxGroupHeader*>(band)) group->SetReprintOnNewPage(ChkReimprimir->Checked());
        if (auto* header = qobject_cast<TfrxHeader*>(band)) header->SetReprintOnNewPage(ChkReimprimir->Checked());
    } else if (sender == ChkAjustar && band) {
        Changing(key);
        band->SetStretched(ChkAjustar->Checked());
    } else {
        return;
    }
    // ShowProperties is left out on purpose: it would rewrite the edit while the user is typing in
    // it, turning a typed "12." into "12" before the decimals follow.
    UpdateButtons();
    DrawPage();
}

void TfrxDesignerForm::ApplyPageProperty(TComponent* sender) {
    auto* page = qobject_cast<TfrxReportPage*>(FSelected.data());
    const QString key = sender->Name() + QLatin1Char(':') + page->Name();
    double value = 0;
    if (sender == CmbPapel) {
        const int i = CmbPapel->ItemIndex();
        if (i < 0 || i >= int(std::size(kPapers))) return; // "Personalizado": the edits say
        Changing(key);
        // kPapers holds portrait sizes, so the sides are swapped on a landscape page: A4 then gets
        // a width of 297 and a height of 210.
        const bool landscape = page->Orientation() == poLandscape;
        page->SetPaperWidth(landscape ? kPapers[i].Height : kPapers[i].Width);
        page->SetPaperHeight(landscape ? kPapers[i].Width : kPapers[i].Height);
    } else if (sender == CmbOrientacion && CmbOrientacion->ItemIndex() >= 0) {
        Changing(key);
        page->SetOrientation(CmbOrientacion->ItemIndex());
    } else {
        // Pairs each edit with the setter it feeds, so the number test and the margin test below
        // are written once for all six.
        const struct {
            TEdit* Edit;
            void (TfrxReportPage::*Set)(double);
        } edits[] = {{EdtAnchoPapel, &TfrxReportPage::SetPaperWidth},
                     {EdtAltoPapel, &TfrxReportPage::SetPaperHeight},
                     {EdtMargenIzquierdo, &TfrxReportPage::SetLeftMargin},
                     {EdtMargenSuperior, &TfrxReportPage::SetTopMargin},
                     {EdtMargenDerecho, &TfrxReportPage::SetRightMargin},
                     {EdtMargenInferior, &TfrxReportPage::SetBottomMargin}};
        const auto it = std::find_if(std::begin(edits), std::end(edits), [&](const auto& e) { return e.Edit == sender; });
        if (it == std::end(edits) || !ReadNumber(it->Edit, value) || value < 0) return;
        // A page needs room for its bands: margins that leave none are not taken.
        const double width = (it->Edit == EdtAnchoPapel ? value : page->PaperWidth()) -
                             (it->Edit == EdtMargenIzquierdo ? value : page->LeftMargin()) -
                             (it->Edit == EdtMargenDerecho ? value : page->RightMargin());
        // The typed value stands in for the stored one in whichever term it belongs to, so the
        // page is judged as it would be after the change.
        const double height = (it->Edit == EdtAltoPapel ? value : page->PaperHeight()) -
                              (it->Edit == EdtMargenSuperior ? value : page->TopMargin()) -
                              (it->Edit == EdtMargenInferior ? value : page->BottomMargin());
        // A page 210 wide with side margins of 10 leaves 190 for the bands. A left margin of 200
        // would leave 210 - 200 - 10 = 0 and is refused before a snapshot is taken.
        if (width <= 0 || height <= 0) return;
        Changing(key);
        (page->*(it->Set))(value);
    }
    // Paper and margins decide the printable width, which FitBands gives to all bands of the page.
    FitBands();
    // The edit being typed in keeps its text as typed; a paper or an orientation changes others.
    if (sender == CmbPapel || sender == CmbOrientacion) ShowProperties();
    UpdateButtons();
    DrawPage();
}

void TfrxDesignerForm::ApplyDataSetProperty(TComponent* sender) {
    auto* query = qobject_cast<TfrxCustomQuery*>(FDataSet.data());
    if (!query || query->Owner() != FReport) return;
    // The key uses the component name, which a new user name does not touch. Typing a whole new
    // name thus stays one undo step.
    const QString key = sender->Name() + QLatin1Char(':') + query->Name();
    if (sender == EdtNombreDatos) {
        // A quote or a dot in the name would break the [Name."FIELD"] form of expressions, so such
        // names are refused below along with blank ones.
        const QString name = EdtNombreDatos->Text().trimmed();
        // Read before SetUserName, because the loops below recognise the bands and objects to
        // update by the old name.
        const QString old = query->UserName();
        // Blank or taken names are not taken; the edit keeps what is typed until one fits.
        if (name.isEmpty() || name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('.'))) return;
        // A name that differs from the old one only in case passes, so QryVentas can become
        // QRYVENTAS; a match with another dataset is refused.
        for (const QString& other : FReport->DataSetNames())
            if (other.compare(name, Qt::CaseInsensitive) == 0 && other.compare(old, Qt::CaseInsensitive) != 0) return;
        Changing(key);
        query->SetUserName(name);
        // Bands and objects that read the dataset follow its new name.
        if (TfrxReportPage* page = Page())
            for (TfrxBand* band : page->Bands()) {
                if (auto* data = qobject_cast<TfrxDataBand*>(band); data && data->DataSetName() == old)
                    data->SetDataSetName(name);
                for (TfrxComponent* object : band->Objects())
                    if (auto* view = qobject_cast<TfrxView*>(object); view && view->DataSetName() == old)
                        view->SetDataSetName(name);
            }
        FillList();
    } else if (sender == MemSQL) {
        Changing(key);
        query->SetSQLLines(MemSQL->LineList());
    } else if (sender == MemParametros) {
        Changing(key);
        QList<TfrxQueryParam> params;
        for (const QString& line : MemParametros->LineList()) {
            // Only the first equals sign separates: PIN_ID=A=B gives the name PIN_ID and the
            // expression A=B. A line without a name is dropped, and the data type comes from the
            // name's prefix.
            const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
            if (name.isEmpty()) continue;
            params.append({name, ParamTypeOf(name), line.section(QLatin1Char('='), 1).trimmed(), QVariant()});
        }
        // The list is replaced as a whole, so deleting a line in the box removes its parameter.
        query->Params() = params;
    } else {
        return;
    }
    // The cached field lists go by the query's name and depend on its SQL and parameters, so each
    // of the three edits makes them stale.
    FFields.clear();
    LblSeleccion->SetCaption(QStringLiteral("%1 (%2)").arg(query->UserName(), query->ClassName()));
    UpdateButtons();
}

// Serves the three colour buttons; the sender decides which colour is read and written. The dialog
// opens on the colour of the first selected object, and the choice goes to all of them.
void TfrxDesignerForm::ChooseColor(TComponent* sender) {
    const QList<TfrxView*> views = SelectedViews();
    if (views.isEmpty()) return;
    TfrxView* first = views.first();
    auto* memo = qobject_cast<TfrxMemoView*>(first);
    TColorDialog dialog;
    // clNone means no background and is no colour to start a dialog with, so white takes its
    // place.
    dialog.SetColor(sender == BtnColorFuente ? (memo ? memo->FontColor() : clBlack)
                    : sender == BtnColorFondo ? (first->Color() == clNone ? clWhite : first->Color())
                                              : first->FrameColor());
    if (!dialog.Execute()) return;
    // Without a key Changing takes a snapshot on each call, so each accepted dialog is an undo
    // step of its own. A cancelled one has already returned.
    Changing();
    for (TfrxView* v : views) {
        if (sender == BtnColorFuente) {
            if (auto* m = qobject_cast<TfrxMemoView*>(v)) m->SetFontColor(dialog.Color());
        } else if (sender == BtnColorFondo) {
            v->SetColor(dialog.Color());
        } else {
            v->SetFrameColor(dialog.Color());
        }
    }
    // Also unticks the box for no background once a background colour has been chosen.
    ShowProperties();
    DrawPage();
}

void TfrxDesignerForm::LoadPicture() {
    auto* picture = qobject_cast<TfrxPictureView*>(FSelected.data());
    if (!picture) return;
    TOpenDialog dialog;
    dialog.SetTitle(QStringLiteral("Cargar imagen"));
    dialog.SetFilter(QStringLiteral("Imágenes (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp"));
    dialog.SetOptions(dialog.Options() | ofFileMustExist);
    if (!dialog.Execute()) return;
    QFile file(dialog.FileName());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // A file that cannot be opened leaves the bytes empty, and those decode to a null image too,
    // so both failures end in the same message and the old picture stays.
    if (QImage::fromData(bytes).isNull()) {
        ShowMessage(QStringLiteral("El archivo %1 no es una imagen que se pueda leer.").arg(dialog.FileName()));
        return;
    }
    Changing();
    // The file's bytes are stored as they were read; the decoding above was only a test, so the
    // picture keeps its original format.
    picture->SetPicture(bytes);
    // Its own picture replaces the field it was bound to.
    picture->SetDataSetName(QString());
    picture->SetDataField(QString());
    ShowProperties();
    DrawPage();
}

void TfrxDesignerForm::ChooseField() {
    if (FSyncing) return;
    auto* view = qobject_cast<TfrxView*>(FSelected.data());
    const int i = CmbCampo->ItemIndex();
    if (!view || i < 0) return;
    Changing();
    // The first entry removes the binding but leaves a memo's text as it is.
    if (i == 0) {
        view->SetDataSetName(QString());
        view->SetDataField(QString());
    } else {
        const auto& [dataSet, field] = FFieldChoices.at(i - 1);
        view->SetDataSetName(dataSet);
        view->SetDataField(field);
        if (auto* memo = qobject_cast<TfrxMemoView*>(view)) memo->SetText(FieldExpression(dataSet, field));
    }
    // A memo's text may have changed, and its row in the list shows the start of it.
    FillList();
    ShowProperties();
    DrawPage();
}

void TfrxDesignerForm::InsertExpression() {
    if (FSyncing) return;
    auto* memo = qobject_cast<TfrxMemoView*>(FSelected.data());
    const int i = CmbInsertar->ItemIndex();
    if (!memo || i < 0) return;
    Changing();
    // The text now holds more than the bound field, so the binding is removed, just as when the
    // user types text of his own.
    memo->SetText(memo->Text() + CmbInsertar->ItemList().value(i));
    memo->SetDataSetName(QString());
    memo->SetDataField(QString());
    FillList();
    ShowProperties();
    DrawPage();
}

// ---- undo and redo ------------------------------------------------------------------------------

TfrxDesignerForm::TSnapshot TfrxDesignerForm::Snapshot() const {
    // Stores the whole definition, so that any kind of change is undone in the same way. The
    // selection is kept as names and not as pointers, because RestoreSnapshot has to find it again
    // in the restored definition.
    TSnapshot s;
    s.Definition = FReport->Definition();
    for (TfrxComponent* c : Selection())
        s.Selection.append(c->Name());
    if (FDataSet) s.DataSet = FDataSet->UserName();
    return s;
}

// Records the state before a change and so must be called ahead of it. An empty key always stores
// a step, while a key equal to the last one stores none. The redo list is cleared with a new step,
// because its states no longer follow from the present one.
void TfrxDesignerForm::Changing(const QString& coalesce) {
    if (!coalesce.isEmpty() && coalesce == FCoalesce) return;
    FCoalesce = coalesce;
    FUndo.append(Snapshot());
    if (FUndo.size() > kUndoLimit) FUndo.removeFirst();
    FRedo.clear();
}

// Puts the report back to a stored state. The pointers to components, the rows and the cached
// fields are dropped before Restore, which may replace the objects behind them, and the selection
// is then found again by name.
void TfrxDesignerForm::RestoreSnapshot(const TSnapshot& snapshot) {
    EndDrag();
    FSelection.clear();
    FSelected = nullptr;
    FDataSet = nullptr;
    FListed.clear();
    FFields.clear();
    FReport->Restore(snapshot.Definition);
    for (const QString& name : snapshot.Selection) {
        TfrxComponent* c = FReport->FindObject(name);
        // The page is tried by its own name when FindObject does not give it. A name that is found
        // nowhere is left out of the selection.
        if (!c && Page() && Page()->Name() == name) c = Page();
        if (c) FSelection.append(c);
    }
    if (!FSelection.isEmpty()) FSelected = FSelection.first();
    if (!snapshot.DataSet.isEmpty()) FDataSet = FReport->FindDataSet(snapshot.DataSet);
    FillList();
    // The next edit must store a step even when it comes from the same control as the last one
    // before the undo.
    FCoalesce.clear();
    Refresh();
}

// The present state goes to the redo list first, so that Redo can come back to it. Redo mirrors
// this with the lists exchanged, and neither uses Changing, which would clear the redo list.
void TfrxDesignerForm::Undo() {
    if (FUndo.isEmpty()) return;
    FRedo.append(Snapshot());
    RestoreSnapshot(FUndo.takeLast());
}

void TfrxDesignerForm::Redo() {
    if (FRedo.isEmpty()) return;
    FUndo.append(Snapshot());
    RestoreSnapshot(FRedo.takeLast());
}

// ---- editing the page ---------------------------------------------------------------------------

QString TfrxDesignerForm::UniqueName(const QString& prefix) const {
    // Counts up from 1 until the name is free among the report's objects, its components and its
    // dataset names. With Memo1 and Memo3 in use the result is Memo2, so gaps are filled.
    int n = 1;
    auto taken = [&](const QString& name) {
        return FReport->FindObject(name) || FReport->FindComponent(name) ||
               FReport->DataSetNames().contains(name, Qt::CaseInsensitive);
    };
    while (taken(prefix + QString::number(n)))
        ++n;
    return prefix + QString::number(n);
}

// Makes an object in the band of the selection and selects it, or returns null when there is no
// band. The snapshot is taken before the object exists, so that undoing removes it.
template <class T> T* TfrxDesignerForm::AddObject(const QString& prefix, double width, double height) {
    TfrxBand* band = SelectedBand();
    if (!band) return nullptr;
    Changing();
    // The band becomes the owner, and this is what puts the object on it: a band's Objects are the
    // components it owns.
    auto* object = new T(band);
    object->SetName(UniqueName(prefix));
    // The object is made no taller than its band: a picture asked for with 60 in a band of 20 gets
    // 20. A band of height 0 sets no limit.
    object->SetBounds(0, 0, width, std::min(band->Height() > 0 ? band->Height() : height, height));
    FillList();
    Select(object);
    return object;
}

TfrxMemoView* TfrxDesignerForm::NewText() {
    TfrxBand* band = SelectedBand();
    if (!band) return nullptr;
    // AddObject has already stored the undo step, so the text, font and field set below are undone
    // together with the new memo.
    auto* memo = AddObject<TfrxMemoView>(QStringLiteral("Memo"), 100, 15.12);
    FSyncing = true;
    memo->SetText(QStringLiteral("Texto"));
    memo->SetFont(QStringLiteral("Arial"), 8);
    // A text in a data band starts on the band's first field: that is what it is there for.
    if (auto* data = qobject_cast<TfrxDataBand*>(band)) {
        const QStringList fields = FieldsOf(data->DataSetName());
        if (!fields.isEmpty()) {
            memo->SetDataSetName(data->DataSetName());
            memo->SetDataField(fields.first());
            memo->SetText(FieldExpression(data->DataSetName(), fields.first()));
        }
    }
    FSyncing = false;
    // The row and the panel were filled by AddObject while the memo had no text yet, so both are
    // brought up to date.
    FillList();
    Refresh();
    return memo;
}

TfrxPictureView* TfrxDesignerForm::NewPicture() {
    return AddObject<TfrxPictureView>(QStringLiteral("Picture"), 100, 60);
}

TfrxLineView* TfrxDesignerForm::NewLine() {
    // A line runs from its top left corner to the opposite corner, so a height of 0 makes it
    // horizontal.
    TfrxLineView* line = AddObject<TfrxLineView>(QStringLiteral("Line"), 100, 0);
    if (line) {
        line->SetHeight(0);
        Refresh();
    }
    return line;
}

TfrxShapeView* TfrxDesignerForm::NewRectangle() {
    return AddObject<TfrxShapeView>(QStringLiteral("Shape"), 100, 40);
}

// Turns the order of the list into Top values. Heights of 20, 0 and 30 give tops of 0, 21 and 22;
// the extra unit keeps the tops apart even after a band without height.
void TfrxDesignerForm::Restack(const QList<TfrxBand*>& bands) {
    double top = 0;
    for (TfrxBand* band : bands) {
        band->SetTop(top);
        top += band->Height() + 1;
    }
}

void TfrxDesignerForm::FitBands() {
    if (TfrxReportPage* page = Page())
        for (TfrxBand* band : page->Bands())
            band->SetWidth(page->PrintableWidth());
}

TfrxBand* TfrxDesignerForm::NewBand(int kind) {
    TfrxReportPage* page = Page();
    if (!page || kind < 0 || kind >= BandKinds().size()) return nullptr;
    Changing();
    const TBandKind& k = BandKinds()[kind];
    // Read before the new band is made, so the list holds only the old bands and the new one can
    // be inserted at its proper place.
    QList<TfrxBand*> bands = page->Bands();
    TfrxBand* band = k.Create(page);
    band->SetName(UniqueName(QString::fromLatin1(k.Prefix)));
    band->SetBounds(0, 0, page->PrintableWidth(), 20);
    if (auto* data = qobject_cast<TfrxDataBand*>(band); data && !FReport->DataSetNames().isEmpty())
        data->SetDataSetName(FReport->DataSetNames().first());
    // The band goes right after the selected one, or after the band of the selected object.
    // Without either, indexOf gives -1 and it goes to the end.
    const int after = bands.indexOf(SelectedBand());
    bands.insert(after < 0 ? bands.size() : after + 1, band);
    Restack(bands);
    FillList();
    Select(band);
    return band;
}

// Makes a query of the first registered dataset class, or returns null when none is registered. It
// starts with the same component name and user name, and later edits in the panel change only the
// user name.
TfrxCustomQuery* TfrxDesignerForm::NewQuery() {
    if (frxDataSetClasses().isEmpty()) return nullptr;
    Changing();
    TfrxCustomQuery* query = frxDataSetClasses().first().Create(*FReport);
    const QString name = UniqueName(QStringLiteral("Consulta"));
    query->SetName(name);
    query->SetUserName(name);
    FReport->AddDataSet(query);
    FillList();
    SelectDataSet(query);
    return query;
}

void TfrxDesignerForm::MoveBand(int by) {
    auto* band = qobject_cast<TfrxBand*>(FSelected.data());
    TfrxReportPage* page = Page();
    if (!band || !page) return;
    QList<TfrxBand*> bands = page->Bands();
    const int from = bands.indexOf(band);
    // The clamp holds the first band at the top and the last at the bottom. The test after it then
    // returns before Changing, so a move that leads nowhere adds no undo step.
    const int to = std::clamp(from + by, 0, int(bands.size()) - 1);
    if (to == from) return;
    Changing();
    bands.move(from, to);
    Restack(bands);
    FillList();
    Refresh();
}

void TfrxDesignerForm::DeleteSelection() {
    if (FDataSet) {
        if (FDataSet->Owner() != FReport) return; // the program's datasets are not the designer's
        Changing();
        TfrxDBDataset* ds = FDataSet;
        // The report lets go of the dataset before it is deleted, so that it is not left with a
        // pointer to a destroyed object.
        FReport->RemoveDataSet(ds);
        delete ds;
        FFields.clear();
        FillList();
        Select(nullptr);
        return;
    }
    const QList<TfrxView*> views = SelectedViews();
    if (!views.isEmpty()) {
        Changing();
        // The owner has to be read before the objects are deleted. Their band is selected
        // afterwards, so that a new object or a paste can go to the same place.
        TfrxBand* band = qobject_cast<TfrxBand*>(views.first()->Owner());
        qDeleteAll(views);
        FillList();
        Select(band);
        return;
    }
    if (auto* band = qobject_cast<TfrxBand*>(FSelected.data())) {
        Changing();
        // The band's objects belong to it and go with it. The other bands keep their tops: their
        // order does not change, and the page view stacks them by height anyway.
        delete band;
        FillList();
        Select(nullptr);
    }
}

// FClipboard holds saved data and not pointers, so what was copied can still be pasted after the
// originals are deleted or an undo has restored the report. The report itself is not changed, so
// no undo step is stored.
void TfrxDesignerForm::CopySelection() {
    QList<TfrxComponent*> objects;
    for (TfrxView* view : SelectedViews())
        objects.append(view);
    if (objects.isEmpty()) return;
    FClipboard = TfrxReportStreamer::SaveObjects(objects);
    UpdateButtons();
}

void TfrxDesignerForm::Paste() {
    TfrxBand* band = SelectedBand();
    if (!band || FClipboard.isEmpty()) return;
    Changing();
    const QList<TfrxComponent*> pasted = TfrxReportStreamer::LoadObjects(
        *band, FClipboard, [this](const QString& name) {
            // The number at the end is dropped before a new one is sought, so a copy of Memo12
            // gets the next free Memo number and not Memo121. A name made only of digits falls
            // back to Objeto.
            const QString prefix = QString(name).remove(QRegularExpression(QStringLiteral("\\d+$")));
            return UniqueName(prefix.isEmpty() ? QStringLiteral("Objeto") : prefix);
        });
    // Pasted right over objects of the band they would hide them: they step aside together.
    auto covers = [&](double offset) {
        for (TfrxComponent* o : band->Objects())
            if (!pasted.contains(o))
                for (TfrxComponent* c : pasted)
                    if (o->Left() == c->Left() + offset && o->Top() == c->Top() + offset) return true;
        return false;
    };
    double offset = 0;
    // Each step is 8 units on both axes. An object at 10, 10 pasted into its own band lands at 18,
    // 18 and a second paste at 26, 26. All pasted objects share the one offset, so they keep their
    // places relative to each other.
    while (covers(offset))
        offset += 2 * kGrid;
    for (TfrxComponent* c : pasted) {
        c->SetLeft(c->Left() + offset);
        c->SetTop(c->Top() + offset);
    }
    FillList();
    // Nothing was loaded, so there is no first object to select.
    if (pasted.isEmpty()) return Refresh();
    Select(pasted.first());
    for (int i = 1; i < pasted.size(); ++i)
        ToggleSelected(pasted[i]);
}

// The first object chosen stays where it is and gives the edge for the others. For the right edge,
// a first object at 20 with a width of 100 puts an object 30 wide at 20 + 100 - 30 = 90. Sizes are
// not changed.
void TfrxDesignerForm::AlignSelection(int edge) {
    const QList<TfrxView*> views = SelectedViews();
    if (views.size() < 2) return;
    Changing();
    const TfrxView* first = views.first();
    for (TfrxView* v : views) {
        if (edge == EdgeLeft) v->SetLeft(first->Left());
        if (edge == EdgeRight) v->SetLeft(first->Left() + first->Width() - v->Width());
        if (edge == EdgeTop) v->SetTop(first->Top());
        if (edge == EdgeBottom) v->SetTop(first->Top() + first->Height() - v->Height());
    }
    ShowProperties();
    DrawPage();
}

void TfrxDesignerForm::MoveSelection(double dx, double dy, bool resize) {
    TfrxComponent* c = FSelected;
    if (!c) return;
    if (qobject_cast<TfrxBand*>(c)) {
        // A band reacts only to a change of height. Its place follows from the order of the bands,
        // so plain arrow keys leave it alone and store no undo step.
        if (!resize || dy == 0) return;
        Changing();
        c->SetHeight(std::max(0.0, c->Height() + dy));
    } else if (!SelectedViews().isEmpty()) {
        // No key is passed, so each key press can be undone on its own.
        Changing();
        for (TfrxView* v : SelectedViews()) {
            if (resize) {
                v->SetWidth(std::max(0.0, v->Width() + dx));
                v->SetHeight(std::max(0.0, v->Height() + dy));
            } else {
                v->SetLeft(v->Left() + dx);
                v->SetTop(v->Top() + dy);
            }
        }
    } else {
        return;
    }
    ShowProperties();
    DrawPage();
}

void TfrxDesignerForm::Preview() {
    try {
        if (FReport->PrepareReport()) FReport->ShowPreparedReport();
    } catch (const Exception& e) {
        // A definition the engine (or a query's database) refuses is the user's to fix here,
        // not a failure of the window.
        ShowMessage(e.Message());
    }
}

// ---- keyboard and mouse -------------------------------------------------------------------------

bool TfrxDesignerForm::Snapping(TShiftState shift) const {
    // Decides on the grid for keys and drags alike; holding Ctrl lifts it for that one event even
    // while the box is ticked.
    return ChkCuadricula->Checked() && !(shift & ssCtrl);
}

// Handles the designer's keys for both the list and the page view. Setting key to 0 marks a key as
// used, so the control does not act on it as well; other keys return untouched and go on to the
// control.
void TfrxDesignerForm::KeyDown(Word& key, TShiftState shift) {
    if (shift & ssCtrl) {
        switch (key) {
        case 'Z':
            (shift & ssShift) ? Redo() : Undo();
            key = 0;
            return;
        case 'Y':
            Redo();
            key = 0;
            return;
        case 'C':
            CopySelection();
            key = 0;
            return;
        case 'V':
            Paste();
            key = 0;
            return;
        default:
            // Ctrl with another key goes on to the switch below, where Ctrl with an arrow moves by
            // a single unit.
            break;
        }
    }
    const double step = Snapping(shift) ? kGrid : 1;
    double dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT:
        dx = -step;
        break;
    case VK_RIGHT:
        dx = step;
        break;
    case VK_UP:
        dy = -step;
        break;
    case VK_DOWN:
        dy = step;
        break;
    case VK_DELETE:
        DeleteSelection();
        key = 0;
        return;
    default:
        return;
    }
    // Shift turns the move into a resize, so Shift with the right arrow widens the objects and
    // with the down arrow makes them taller.
    MoveSelection(dx, dy, (shift & ssShift) != 0);
    key = 0;
}

// Tells what a press at the point would start. The narrowest targets are tested first: the handles
// of a single object, then the selected objects, the bottom edges of bands and their titles. An
// object that is not selected gives no hit of its own here; MouseDownInPage finds it through
// SelectAt.
TfrxDesignerForm::TPageHit TfrxDesignerForm::HitAt(int x, int y) const {
    TfrxReportPage* page = Page();
    if (!page) return {};
    const QList<TfrxComponent*> selection = Selection();
    if (selection.size() == 1 && qobject_cast<TfrxView*>(selection.first())) {
        const QRect r = ViewRect(selection.first());
        for (const auto& [at, edges] : HandlesOf(r))
            if (std::abs(x - at.x()) <= kHandleHit && std::abs(y - at.y()) <= kHandleHit)
                return {TDragKind::Resize, edges, selection.first()};
    }
    for (TfrxComponent* c : selection)
        if (qobject_cast<TfrxView*>(c) && ViewRect(c).contains(x, y)) return {TDragKind::Move, 0, c};
    // A band's bottom edge: its last pixels and the gap below it.
    for (TfrxBand* band : page->Bands()) {
        const QRect strip = ViewRect(band);
        // The sum is the first row below the strip. For a first band of height 20 the strip runs
        // from 8 to 46, so the rows 44 to 49 grab its edge: two inside it and the four of the gap.
        const int end = strip.top() + strip.height();
        if (x >= strip.left() && x <= strip.right() && y >= end - 2 && y < end + kBandGap)
            return {TDragKind::BandHeight, 0, band};
    }
    for (TfrxBand* band : page->Bands()) {
        const QRect strip = ViewRect(band);
        if (QRect(strip.left(), strip.top(), strip.width(), kStripTitle).contains(x, y))
            return {TDragKind::BandMove, 0, band};
    }
    return {};
}

void TfrxDesignerForm::MouseDownInPage(TMouseButton button, TShiftState shift, int x, int y) {
    // Another button only selects what lies under the mouse and starts no drag.
    if (button != mbLeft) return SelectAt(x, y);
    TPageHit hit = HitAt(x, y);
    if (shift & ssShift) {
        // Shift adds the object under the mouse to the selection, or takes it out.
        TfrxReportPage* page = Page();
        if (!page) return;
        for (TfrxBand* band : page->Bands()) {
            const QList<TfrxComponent*> objects = band->Objects();
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                if (ViewRect(*it).contains(x, y)) return ToggleSelected(*it);
        }
        return;
    }
    if (hit.Kind == TDragKind::BandHeight || hit.Kind == TDragKind::BandMove) {
        if (FSelected != hit.Target) Select(hit.Target);
    } else if (hit.Kind == TDragKind::None) {
        // Nothing that can be dragged was under the mouse, so the press selects first. If that
        // finds an object, the same press goes on as a move of it, and the user need not click
        // twice.
        SelectAt(x, y);
        TfrxComponent* selected = FSelected;
        if (!selected || !qobject_cast<TfrxView*>(selected)) return;
        hit = {TDragKind::Move, 0, selected};
    }
    // The drag state is set only after the calls to Select above, since Select ends with EndDrag's
    // reset already done and would wipe out anything stored earlier.
    FDragKind = hit.Kind;
    FDragEdges = hit.Edges;
    FDragTarget = hit.Target;
    FDragStart = QPoint(x, y);
    // Keeps the geometry each moved component had at the press. DragTo works from these values and
    // the whole distance since then, so rounding to the grid does not add up over many small
    // moves.
    FDragFrom.clear();
    const QList<TfrxComponent*> moved =
        hit.Kind == TDragKind::Move ? Selection() : QList<TfrxComponent*>{hit.Target};
    for (TfrxComponent* c : moved)
        FDragFrom.insert(c, QRectF(c->Left(), c->Top(), c->Width(), c->Height()));
    // The state is taken now but goes to the undo list only when the mouse leaves the click range,
    // so a plain click leaves no step behind.
    FDragBefore = Snapshot();
    FDragLive = false;
    ImgPagina->SetCursor(CursorFor(hit.Kind, hit.Edges));
}

void TfrxDesignerForm::MouseMoveInPage(TShiftState shift, int x, int y) {
    // A release seen elsewhere (the window lost the mouse) ends the drag.
    if (FDragKind != TDragKind::None && !(shift & ssLeft)) EndDrag();
    if (FDragKind == TDragKind::None) {
        const TPageHit hit = HitAt(x, y);
        ImgPagina->SetCursor(CursorFor(hit.Kind, hit.Edges));
        return;
    }
    // The press still counts as a click while both distances are within the limit. Once the drag
    // is live the test no longer applies, so an object can be brought back close to where it
    // started.
    if (!FDragLive && std::abs(x - FDragStart.x()) <= kDragSlop && std::abs(y - FDragStart.y()) <= kDragSlop)
        return;
    if (!FDragLive) {
        // The drag is one change: undone as a whole.
        FUndo.append(FDragBefore);
        FRedo.clear();
        // Ends a run of typing, so that the next edit in the panel stores a step of its own.
        FCoalesce.clear();
        FDragLive = true;
    }
    // A band that is being moved stays put until the button is released; DropBand then finds its
    // new place.
    if (FDragKind != TDragKind::BandMove) DragTo(x, y, Snapping(shift));
}

void TfrxDesignerForm::MouseUpInPage(int x, int y) {
    // DropBand needs FDragTarget and so has to run before EndDrag clears it. A click on a title
    // that never became a drag moves nothing.
    if (FDragKind == TDragKind::BandMove && FDragLive) DropBand(y);
    EndDrag();
    UpdateButtons();
    const TPageHit hit = HitAt(x, y);
    ImgPagina->SetCursor(CursorFor(hit.Kind, hit.Edges));
}

// Forgets the drag but keeps what it has already written to the objects. Calling it with no drag
// under way changes nothing of note.
void TfrxDesignerForm::EndDrag() {
    FDragKind = TDragKind::None;
    FDragTarget = nullptr;
    FDragFrom.clear();
    FDragLive = false;
}

void TfrxDesignerForm::DropBand(int y) {
    auto* band = qobject_cast<TfrxBand*>(FDragTarget.data());
    TfrxReportPage* page = Page();
    if (!band || !page) return;
    // The band goes to the place of the band it is dropped on.
    QList<TfrxBand*> bands = page->Bands();
    int to = -1;
    for (int i = 0; i < bands.size(); ++i) {
        const QRect strip = ViewRect(bands[i]);
        if (y >= strip.top() && y < strip.top() + strip.height() + kBandGap) to = i;
    }
    // The strips and their gaps leave no holes between bands, so a point that matched none lies
    // either above the first strip or below the last one.
    if (to < 0) to = y < ViewRect(bands.first()).top() ? 0 : int(bands.size()) - 1;
    const int from = bands.indexOf(band);
    // MouseMoveInPage stored an undo step when the drag went live. It is taken back here, as
    // undoing it would show no effect.
    if (to == from) {
        FUndo.removeLast(); // nothing changed after all
        return;
    }
    // The bands in between close up: with A, B and C, dropping A on C gives B, C, A.
    bands.move(from, to);
    Restack(bands);
    FillList();
    Refresh();
}

void TfrxDesignerForm::DragTo(int x, int y, bool snap) {
    TfrxComponent* c = FDragTarget;
    TfrxReportPage* page = Page();
    // Without the target or its starting geometry there is nothing to compute from, so the drag
    // ends.
    if (!c || !page || !FDragFrom.contains(c)) return EndDrag();
    // The view draws a report unit as a pixel.
    const double dx = x - FDragStart.x();
    const double dy = y - FDragStart.y();
    // Rounds the resulting position and not the distance, so an object off the grid comes onto it:
    // from 10, a pull of 5 gives 15, which goes to 16.
    auto snapped = [snap](double v) { return snap ? std::round(v / kGrid) * kGrid : v; };
    const QRectF from = FDragFrom.value(c);
    if (FDragKind == TDragKind::BandHeight) {
        c->SetHeight(std::max(0.0, snapped(from.height() + dy)));
    } else if (FDragKind == TDragKind::Move) {
        // The grabbed object lands on the grid; the others keep their distance to it.
        const double ddx = snapped(from.left() + dx) - from.left();
        // The distance is taken back from the snapped position. An object grabbed at top 10 and
        // pulled down by 5 lands on 16, so ddy is 6 and the others move by 6 as well.
        const double ddy = snapped(from.top() + dy) - from.top();
        for (auto it = FDragFrom.constBegin(); it != FDragFrom.constEnd(); ++it) {
            TfrxComponent* o = it.key();
            auto* band = qobject_cast<TfrxBand*>(o->Owner());
            if (!band) continue;
            // On a page 700 wide, an object 100 wide can go from 0 to 600, while one that started
            // at -20 can go no further left than -20. Having the starting value in both bounds
            // also keeps the lower one from passing the upper one, which std::clamp requires, when
            // an object is larger than its band.
            const QRectF& f = it.value();
            // The band's body bounds the drag; an object already outside it is not pulled in,
            // only kept from going further. Only the sides the drag pulls are written.
            if (dx != 0)
                o->SetLeft(std::clamp(f.left() + ddx, std::min(0.0, f.left()),
                                      std::max(page->PrintableWidth() - f.width(), f.left())));
            if (dy != 0)
                o->SetTop(std::clamp(f.top() + ddy, std::min(0.0, f.top()),
                                     std::max(band->Height() - f.height(), f.top())));
        }
    } else {
        auto* band = qobject_cast<TfrxBand*>(c->Owner());
        if (!band) return EndDrag();
        const double bandWidth = page->PrintableWidth();
        const double bandHeight = band->Height();
        // Taking the object's own size when it is below the minimum keeps its starting edge inside
        // the limits used below. A line of height 0 is thus not forced to a height of 4.
        const double minWidth = std::min(kMinSize, from.width());
        const double minHeight = std::min(kMinSize, from.height());
        // An axis the mouse has not moved along is skipped; otherwise a purely vertical pull on a
        // corner would also snap the left edge to the grid.
        if ((FDragEdges & EdgeLeft) && dx != 0) {
            const double left =
                std::clamp(snapped(from.left() + dx), std::min(0.0, from.left()), from.right() - minWidth);
            c->SetLeft(left);
            // The opposite edge stays in place, so the width follows from it: an object from 20 to
            // 120 whose left edge is pulled to 40 gets a width of 80.
            c->SetWidth(from.right() - left);
        }
        if ((FDragEdges & EdgeRight) && dx != 0)
            c->SetWidth(std::clamp(snapped(from.right() + dx), from.left() + minWidth,
                                   std::max(bandWidth, from.right())) -
                        from.left());
        if ((FDragEdges & EdgeTop) && dy != 0) {
            const double top =
                std::clamp(snapped(from.top() + dy), std::min(0.0, from.top()), from.bottom() - minHeight);
            c->SetTop(top);
            c->SetHeight(from.bottom() - top);
        }
        if ((FDragEdges & EdgeBottom) && dy != 0)
            c->SetHeight(std::clamp(snapped(from.bottom() + dy), from.top() + minHeight,
                                    std::max(bandHeight, from.bottom())) -
                         from.top());
    }
    // Shows the new numbers in the panel while the drag is still going on.
    ShowProperties();
    DrawPage();
}

// ---- the page view ------------------------------------------------------------------------------

int TfrxDesignerForm::BandStripTop(const TfrxBand* band) const {
    // Strips are placed by adding up the heights in page order and not by the stored Top, so they
    // cannot overlap. Bands of heights 20 and 30 start at 8 and at 8 + 18 + 20 + 4 = 50.
    int y = kPageTop;
    if (TfrxReportPage* page = Page())
        for (TfrxBand* b : page->Bands()) {
            if (b == band) return y;
            y += kStripTitle + qRound(b->Height()) + kBandGap;
        }
    // A band that is not on the page gives the position below the last strip.
    return y;
}

// Maps a component to pixels of the page view. Drawing and hit testing both go through it, so what
// the user sees is what the mouse grabs. A band gives its whole strip with the title; an object is
// placed from below the title. The page, or anything not on a band, gives an empty rectangle.
QRect TfrxDesignerForm::ViewRect(const TfrxComponent* component) const {
    TfrxReportPage* page = Page();
    if (!component || !page) return {};
    // Margins are in millimetres and the view has one pixel per unit: 10 mm is 37.8 units and so
    // 38 pixels.
    const int x0 = qRound(MMToUnits(page->LeftMargin()));
    const int width = qRound(page->PrintableWidth());
    if (auto* band = qobject_cast<const TfrxBand*>(component))
        return QRect(x0, BandStripTop(band), width, kStripTitle + qRound(band->Height()));
    auto* band = qobject_cast<const TfrxBand*>(component->Owner());
    if (!band) return {};
    const int bodyTop = BandStripTop(band) + kStripTitle;
    // Each side is at least one pixel, so that a line of height 0 can still be hit by the mouse.
    return QRect(x0 + qRound(component->Left()), bodyTop + qRound(component->Top()),
                 std::max(1, qRound(component->Width())), std::max(1, qRound(component->Height())));
}

void TfrxDesignerForm::SelectAt(int x, int y) {
    TfrxReportPage* page = Page();
    if (!page) return;
    const QList<TfrxBand*> bands = page->Bands();
    // Objects first, the last drawn (topmost) winning; then the band under the point.
    for (TfrxBand* band : bands) {
        const QList<TfrxComponent*> objects = band->Objects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (ViewRect(*it).contains(x, y)) return Select(*it);
    }
    for (TfrxBand* band : bands)
        if (ViewRect(band).contains(x, y)) return Select(band);
    // A point in no strip clears the selection; the page itself is selected through the list.
    Select(nullptr);
}

// Draws the whole view anew into an image. Each band gets its title, grid dots and outline and
// then its objects in creation order, so later ones cover earlier ones. The selection marks come
// last and stay on top of all of them.
void TfrxDesignerForm::DrawPage() {
    TfrxReportPage* page = Page();
    // An A4 sheet 210 mm wide gives 794 pixels. Without a page a blank image of 400 by 100 is
    // shown.
    const int pageWidth = page ? qRound(MMToUnits(page->PaperWidth())) : 400;
    // The sum must use the same parts as BandStripTop, or the last strips would run out of the
    // image.
    int height = kPageTop * 2;
    if (page)
        for (TfrxBand* b : page->Bands())
            height += kStripTitle + qRound(b->Height()) + kBandGap;
    QImage image(pageWidth, std::max(height, 100), QImage::Format_RGB32);
    // Report fonts are in points: the view is drawn at 96 dots per inch, one pixel per unit.
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    image.fill(Qt::white);
    if (page) {
        // The painter lives only inside this block, so painting has ended before the image is
        // copied below.
        QPainter p(&image);
        QFont caption(QStringLiteral("Arial"));
        caption.setPointSizeF(8);
        for (TfrxBand* band : page->Bands()) {
            const QRect strip = ViewRect(band);
            const QRect title(strip.left(), strip.top(), strip.width(), kStripTitle);
            p.fillRect(title, band == FSelected ? QColor(255, 210, 120) : QColor(220, 225, 235));
            p.setPen(QColor(60, 60, 80));
            p.setFont(caption);
            QString text = QStringLiteral("%1: %2").arg(BandCaption(band), band->Name());
            if (auto* data = qobject_cast<TfrxDataBand*>(band))
                text += QStringLiteral(" (%1)").arg(data->DataSetName());
            else if (auto* group = qobject_cast<TfrxGroupHeader*>(band))
                text += QStringLiteral(" (%1)").arg(group->Condition());
            p.drawText(title.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            if (ChkCuadricula->Checked()) {
                p.setPen(QColor(205, 205, 215));
                // The dots are 8 units apart, twice the step of 4 that snapping uses, so an object
                // can also come to rest halfway between two dots.
                for (int gy = strip.top() + kStripTitle; gy < strip.bottom(); gy += int(2 * kGrid))
                    for (int gx = strip.left(); gx < strip.right(); gx += int(2 * kGrid))
                        p.drawPoint(gx, gy);
            }
            p.setPen(QPen(QColor(170, 175, 190), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            // With a thin pen drawRect paints one pixel further right and down than the rectangle
            // reaches, so it is made one smaller each way to stay inside the strip.
            p.drawRect(strip.adjusted(0, 0, -1, -1));
            for (TfrxComponent* object : band->Objects()) {
                const QRect r = ViewRect(object);
                auto* view = qobject_cast<TfrxView*>(object);
                if (view && view->Color() != clNone && !qobject_cast<TfrxLineView*>(object))
                    p.fillRect(r, ColorToQColor(view->Color()));
                if (qobject_cast<TfrxLineView*>(object)) {
                    p.setPen(QPen(ColorToQColor(view->FrameColor()), std::max(1.0, view->FrameWidth())));
                    // The far end comes from the object's own size, since r is at least one pixel
                    // high and wide: with a height of 0 both ends have the same y.
                    p.drawLine(r.topLeft(), QPoint(r.left() + qRound(object->Width()),
                                                   r.top() + qRound(object->Height())));
                } else if (auto* memo = qobject_cast<TfrxMemoView*>(object)) {
                    p.setPen(ColorToQColor(memo->FontColor()));
                    p.setFont(memo->Font());
                    // The two tables are indexed by TfrxHAlign and TfrxVAlign and must keep the
                    // order of those enums. The clamps below keep an unexpected value from reading
                    // past their ends.
                    static const int hAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                                 Qt::AlignJustify};
                    static const int vAlign[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter};
                    const int flags = hAlign[std::clamp(int(memo->HAlign()), 0, 3)] |
                                      vAlign[std::clamp(int(memo->VAlign()), 0, 2)] |
                                      (memo->WordWrap() ? int(Qt::TextWordWrap) : 0);
                    // A memo bound to a field but without text shows the field's expression, so
                    // that it does not look empty.
                    QString text = memo->Text();
                    if (text.isEmpty() && !memo->DataField().isEmpty())
                        text = FieldExpression(memo->DataSetName(), memo->DataField());
                    p.save();
                    // The text is cut off at the object's edges. The surrounding save and restore
                    // keep the clip from applying to what is drawn next.
                    p.setClipRect(r);
                    p.drawText(
                        r.adjusted(qRound(memo->GapX()), qRound(memo->GapY()), -qRound(memo->GapX()), 0),
                        flags, text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                    p.restore();
                } else if (auto* picture = qobject_cast<TfrxPictureView*>(object)) {
                    // Its own picture shows; one read from a dataset is only known at run time.
                    const QImage own = QImage::fromData(picture->Picture());
                    if (!own.isNull()) {
                        p.drawImage(r, own);
                    } else {
                        p.setPen(QColor(120, 120, 120));
                        p.setFont(caption);
                        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap,
                                   picture->DataField().isEmpty()
                                       ? QStringLiteral("Imagen")
                                       : FieldExpression(picture->DataSetName(), picture->DataField()));
                    }
                }
                if (view && view->FrameTyp() && !qobject_cast<TfrxLineView*>(object)) {
                    p.setPen(QPen(ColorToQColor(view->FrameColor()), std::max(1.0, view->FrameWidth())));
                    const QRect f = r.adjusted(0, 0, -1, -1);
                    if (view->FrameTyp() & ftTop) p.drawLine(f.topLeft(), f.topRight());
                    if (view->FrameTyp() & ftBottom) p.drawLine(f.bottomLeft(), f.bottomRight());
                    if (view->FrameTyp() & ftLeft) p.drawLine(f.topLeft(), f.bottomLeft());
                    if (view->FrameTyp() & ftRight) p.drawLine(f.topRight(), f.bottomRight());
                } else {
                    // A line or an object without a frame gets a dotted outline here, so that it
                    // can be seen and grabbed even when it is empty.
                    p.setBrush(Qt::NoBrush);
                    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                }
            }
        }
        const QList<TfrxComponent*> selection = Selection();
        if (!SelectedViews().isEmpty()) {
            for (TfrxComponent* c : selection) {
                const QRect r = ViewRect(c);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(0, 90, 220), 2));
                p.drawRect(r.adjusted(-1, -1, 0, 0));
            }
            // Handles only on a single object: several are moved, not resized, together.
            if (selection.size() == 1) {
                // The squares come from HandlesOf, which HitAt uses as well, so they lie where the
                // mouse grabs them.
                p.setBrush(QColor(0, 90, 220));
                for (const auto& handle : HandlesOf(ViewRect(selection.first())))
                    p.drawRect(QRect(handle.first - QPoint(2, 2), QSize(5, 5)));
            }
        } else if (auto* band = qobject_cast<TfrxBand*>(FSelected.data())) {
            // A selected band shows the edge that sets its height.
            const QRect r = ViewRect(band);
            p.setPen(QPen(QColor(0, 90, 220), 2));
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.setBrush(QColor(0, 90, 220));
            p.drawRect(QRect(QPoint(r.center().x() - 2, r.bottom() - 2), QSize(5, 5)));
        }
    }
    FPageImage = image;
    TBitmap bitmap;
    bitmap.Image() = image;
    ImgPagina->Picture()->SetBitmap(bitmap);
}
