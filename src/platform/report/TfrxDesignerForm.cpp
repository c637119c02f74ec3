/*
 * Lets a user edit the first page of a report, with a list of its objects, a drawn view of the
 * page and a panel of properties. Keys, mouse drags and the panel write straight to the report's
 * components, after which the image is drawn again whole. Drawing and hit testing both take their
 * rectangles from ViewRect, so a press lands on what is shown. FSelected is the state all of this
 * shares; it changes through Select, which keeps list, panel and image in agreement. FSyncing is
 * raised while code fills the controls, so that their change events do not write back to the
 * component.
 */
#include "platform/report/TfrxDesignerForm.h"

#include "platform/report/TfrxBand.h"
#include "platform/report/TfrxLineView.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPictureView.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TBitmap.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScrollBox.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPair>
#include <QRegularExpression>

namespace {

// The page view shows report units as pixels; a titled strip sits above each band's body.
constexpr int kStripTitle = 18;
// The gap also belongs to the zone that grabs a band's bottom edge, so narrowing it makes that
// edge harder to hit.
constexpr int kBandGap = 4;
constexpr int kPageTop = 8;
// Arrow keys move by the designer's grid; with Ctrl, by a single unit.
constexpr double kGrid = 4;
// A resize stops at this size (or the object's own, when it is smaller, as a line's height).
constexpr double kMinSize = 4;
// Half the side of a handle as hit; drawn a pixel smaller.
constexpr int kHandleHit = 3;
// A press that moves no further than this is a click, not a drag.
constexpr int kDragSlop = 2;

// The two decimals guarantee a point in the text, so trimming cannot eat the zeros of a whole
// number: 100.00 becomes 100 and 12.50 becomes 12.5.
QString Number(double value) {
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Takes a comma or a point as the decimal mark, so 12,5 reads as 12.5. On empty or unreadable text
// it returns false and leaves value as it was.
bool ReadNumber(const TEdit* edit, double& value) {
    bool ok = false;
    const double v = edit->Text().trimmed().replace(',', '.').toDouble(&ok);
    if (ok) value = v;
    return ok;
}

// The eight handles of a selected object's rectangle and the edges each pulls.
QList<QPair<QPoint, int>> HandlesOf(const QRect& r) {
    using F = TfrxDesignerForm;
    // QRect's right and bottom are the last pixels inside it: an object 100 wide at x 20 has its
    // handles at 20, 69 and 119.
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

TCursor CursorFor(TfrxDesignerForm::TDragKind kind, int edges) {
    using F = TfrxDesignerForm;
    switch (kind) {
    case F::TDragKind::Move:
        return crSizeAll;
    case F::TDragKind::BandHeight:
        return crSizeNS;
    case F::TDragKind::Resize:
        // Left with top, or right with bottom, pulls along one diagonal and the other two pairs
        // along the other. A single edge drops through to the horizontal or vertical arrow.
        if (edges == (F::EdgeLeft | F::EdgeTop) || edges == (F::EdgeRight | F::EdgeBottom)) return crSizeNWSE;
        if (edges == (F::EdgeRight | F::EdgeTop) || edges == (F::EdgeLeft | F::EdgeBottom)) return crSizeNESW;
        return (edges & (F::EdgeLeft | F::EdgeRight)) ? crSizeWE : crSizeNS;
    case F::TDragKind::None:
        break;
    }
    return crDefault;
}

// The pair \r\n is tried first so that it counts as one break, not two. Empty text gives no lines
// at all, where split would give one empty line.
QStringList LinesOf(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

} // namespace

// The report must not be null: its title is read at once and later methods use FReport unchecked.
// The controls are owned by the form.
TfrxDesignerForm::TfrxDesignerForm(TComponent* AOwner, TfrxReport* report) : TForm(AOwner), FReport(report) {
    SetName(QStringLiteral("frxDesignerForm"));
    SetCaption(report->ReportTitle().isEmpty()
                   ? QStringLiteral("Diseño de Reporte")
                   : QStringLiteral("Diseño de Reporte - ") + report->ReportTitle());
    SetBounds(0, 0, 1100, 720);
    SetPosition(poScreenCenter);

    PnlBotones = new TPanel(this);
    PnlBotones->SetName(QStringLiteral("PnlBotones"));
    PnlBotones->SetParent(this);
    PnlBotones->SetAlign(alTop);
    PnlBotones->SetHeight(34);
    PnlBotones->SetCaption(QString());

    // Running x position of the next button: the first stands at 4 and is 100 wide, so the second
    // starts at 108.
    int left = 4;
    auto button = [&](const QString& name, const QString& caption, int width, TNotifyEvent onClick) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(PnlBotones);
        b->SetCaption(caption);
        b->SetBounds(left, 4, width, 26);
        b->OnClick = std::move(onClick);
        left += width + 4;
        return b;
    };
    BtnNuevoTexto = button(QStringLiteral("BtnNuevoTexto"), QStringLiteral("Nuevo Texto"), 100,
                           [this](TComponent*) { NewText(); });
    BtnEliminar = button(QStringLiteral("BtnEliminar"), QStringLiteral("Eliminar"), 80,
                         [this](TComponent*) { DeleteSelection(); });
    BtnVistaPrevia = button(QStringLiteral("BtnVistaPrevia"), QStringLiteral("Vista Previa"), 100,
                            [this](TComponent*) { Preview(); });
    // Sets the closing buttons apart from the editing ones: Aceptar starts at 336 instead of 296.
    left += 40;
    // Edits reach the report as they are made, so this button has nothing to apply and just
    // carries a modal result.
    BtnAceptar = button(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"), 90, nullptr);
    BtnAceptar->SetModalResult(mrOk);
    BtnAceptar->SetDefault(true);
    BtnCancelar = button(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), 90, nullptr);
    BtnCancelar->SetModalResult(mrCancel);
    BtnCancelar->SetCancel(true);

    LbxObjetos = new TListBox(this);
    LbxObjetos->SetName(QStringLiteral("LbxObjetos"));
    LbxObjetos->SetParent(this);
    LbxObjetos->SetAlign(alLeft);
    LbxObjetos->SetWidth(210);
    // Row i of the list stands for FListed[i]. The range check covers a click that leaves no row
    // chosen.
    LbxObjetos->OnClick = [this](TComponent*) {
        const int i = LbxObjetos->ItemIndex();
        if (i >= 0 && i < FListed.size()) Select(FListed[i]);
    };

    PnlPropiedades = new TPanel(this);
    PnlPropiedades->SetName(QStringLiteral("PnlPropiedades"));
    PnlPropiedades->SetParent(this);
    PnlPropiedades->SetAlign(alRight);
    PnlPropiedades->SetWidth(240);
    PnlPropiedades->SetCaption(QString());

    int top = 8;
    auto label = [&](const QString& caption, int x, int width) {
        auto* l = new TLabel(this);
        l->SetParent(PnlPropiedades);
        l->SetCaption(caption);
        l->SetBounds(x, top + 3, width, 16);
        return l;
    };
    // One handler serves all the property controls, and ApplyProperty tells them apart by sender.
    // It captures just this, so it can be stored in events; the helpers around it hold references
    // to locals and must not outlive the constructor.
    auto applying = [this](TComponent* sender) { ApplyProperty(sender); };
    auto edit = [&](const QString& name, const QString& caption) {
        label(caption, 8, 110);
        auto* e = new TEdit(this);
        e->SetName(name);
        e->SetParent(PnlPropiedades);
        e->SetBounds(122, top, 106, 22);
        e->OnChange = applying;
        top += 28;
        return e;
    };
    LblSeleccion = label(QString(), 8, 224);
    LblSeleccion->SetName(QStringLiteral("LblSeleccion"));
    LblSeleccion->Font()->SetStyle(fsBold);
    top += 24;
    label(QStringLiteral("Texto:"), 8, 110);
    top += 20;
    MemTexto = new TMemo(this);
    MemTexto->SetName(QStringLiteral("MemTexto"));
    MemTexto->SetParent(PnlPropiedades);
    MemTexto->SetBounds(8, top, 220, 80);
    MemTexto->SetScrollBars(ssVertical);
    MemTexto->OnChange = applying;
    top += 88;
    EdtIzquierda = edit(QStringLiteral("EdtIzquierda"), QStringLiteral("Izquierda:"));
    EdtArriba = edit(QStringLiteral("EdtArriba"), QStringLiteral("Arriba:"));
    EdtAncho = edit(QStringLiteral("EdtAncho"), QStringLiteral("Ancho:"));
    EdtAlto = edit(QStringLiteral("EdtAlto"), QStringLiteral("Alto:"));
    EdtTamanoFuente = edit(QStringLiteral("EdtTamanoFuente"), QStringLiteral("Tamaño de fuente:"));
    ChkNegrita = new TCheckBox(this);
    ChkNegrita->SetName(QStringLiteral("ChkNegrita"));
    ChkNegrita->SetParent(PnlPropiedades);
    ChkNegrita->SetCaption(QStringLiteral("Negrita"));
    ChkNegrita->SetBounds(8, top, 160, 20);
    ChkNegrita->OnClick = applying;
    top += 28;
    label(QStringLiteral("Alineación:"), 8, 110);
    CmbAlineacion = new TComboBox(this);
    CmbAlineacion->SetName(QStringLiteral("CmbAlineacion"));
    CmbAlineacion->SetParent(PnlPropiedades);
    CmbAlineacion->SetStyle(csDropDownList);
    CmbAlineacion->SetBounds(122, top, 106, 22);
    // In the order of TfrxHAlign.
    CmbAlineacion->SetItemList({QStringLiteral("Izquierda"), QStringLiteral("Derecha"),
                                QStringLiteral("Centro"), QStringLiteral("Justificado")});
    CmbAlineacion->OnSelect = applying;

    SbxPagina = new TScrollBox(this);
    SbxPagina->SetName(QStringLiteral("SbxPagina"));
    SbxPagina->SetParent(this);
    SbxPagina->SetAlign(alClient);
    SbxPagina->SetColor(clGray);
    SbxPagina->OnKeyDown = [this](TComponent*, Word& key, TShiftState shift) { KeyDownInPage(key, shift); };
    ImgPagina = new TImage(this);
    ImgPagina->SetName(QStringLiteral("ImgPagina"));
    ImgPagina->SetParent(SbxPagina);
    // The control takes the size of its picture, so mouse positions are pixels of the page image
    // and need no conversion.
    ImgPagina->SetAutoSize(true);
    ImgPagina->OnMouseDown = [this](TComponent*, TMouseButton button, TShiftState, int x, int y) {
        MouseDownInPage(button, x, y);
        // The page's keys are handled by the scroll box, so a click on the image makes it the
        // active control. Otherwise Delete and the arrows would still go to the field edited last.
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

    // The list comes first because Select looks its argument up in FListed. Selecting null then
    // empties the panel and draws the first image.
    FillList();
    Select(nullptr);
}

// The first page is the one edited. The result is null for a report without pages, which callers
// have to check.
TfrxReportPage* TfrxDesignerForm::Page() const {
    const QList<TfrxReportPage*> pages = FReport->Pages();
    return pages.isEmpty() ? nullptr : pages.first();
}

// A selected band is its own answer; for an object it is the owner. Null when nothing is selected
// or the owner is not a band.
TfrxBand* TfrxDesignerForm::SelectedBand() const {
    if (!FSelected) return nullptr;
    if (auto* band = qobject_cast<TfrxBand*>(FSelected.data())) return band;
    return qobject_cast<TfrxBand*>(FSelected->Owner());
}

// Rebuilds rows and FListed in step, since the list is read back by index. It has to run after an
// object is added or deleted and before Select, and it leaves the selection itself alone.
void TfrxDesignerForm::FillList() {
    FListed.clear();
    QStringList rows;
    if (TfrxReportPage* page = Page())
        for (TfrxBand* band : page->Bands()) {
            FListed.append(band);
            rows.append(QStringLiteral("%1: %2").arg(band->Name(), band->ClassName()));
            for (TfrxComponent* object : band->Objects()) {
                FListed.append(object);
                // Objects are indented under their band. A memo also shows its first line, cut to
                // 30 characters; value(0) yields an empty string when there are no lines.
                QString row = QStringLiteral("    ") + object->Name();
                if (auto* memo = qobject_cast<TfrxMemoView*>(object))
                    row += QStringLiteral(" \"%1\"").arg(LinesOf(memo->Text()).value(0).left(30));
                rows.append(row);
            }
        }
    FSyncing = true;
    LbxObjetos->SetItemList(rows);
    // With nothing selected indexOf gives -1, which marks no row.
    LbxObjetos->SetItemIndex(FListed.indexOf(FSelected.data()));
    FSyncing = false;
}

// Ends any drag first, so the mouse cannot go on moving the previous object. Passing null clears
// the selection.
void TfrxDesignerForm::Select(TfrxComponent* component) {
    EndDrag();
    FSelected = component;
    FSyncing = true;
    LbxObjetos->SetItemIndex(FListed.indexOf(component));
    FSyncing = false;
    ShowProperties();
    DrawPage();
}

// Fills the panel from the selection and disables what does not apply: a band offers just its
// height, other objects position and size, and a memo its text and font settings too.
void TfrxDesignerForm::ShowProperties() {
    // This is a plain flag, not a count. Calling FillList or Select before the end of this method
    // would clear it early and let the remaining assignments reach ApplyProperty.
    FSyncing = true;
    TfrxComponent* c = FSelected;
    // qobject_cast of null is null, so with no selection the same lines below empty and disable
    // the fields.
    auto* memo = qobject_cast<TfrxMemoView*>(c);
    const bool band = qobject_cast<TfrxBand*>(c) != nullptr;
    const bool object = c && !band;
    LblSeleccion->SetCaption(c ? QStringLiteral("%1 (%2)").arg(c->Name(), c->ClassName()) : QString());
    MemTexto->SetLineList(memo ? LinesOf(memo->Text()) : QStringList());
    EdtIzquierda->SetText(object ? Number(c->Left()) : QString());
    EdtArriba->SetText(object ? Number(c->Top()) : QString());
    EdtAncho->SetText(object ? Number(c->Width()) : QString());
    EdtAlto->SetText(c ? Number(c->Height()) : QString());
    EdtTamanoFuente->SetText(memo ? Number(memo->FontSize()) : QString());
    ChkNegrita->SetChecked(memo && (memo->FontStyle() & fsBold));
    CmbAlineacion->SetItemIndex(memo ? int(memo->HAlign()) : -1);
    for (TControl* control : {static_cast<TControl*>(MemTexto), static_cast<TControl*>(EdtTamanoFuente),
                              static_cast<TControl*>(ChkNegrita), static_cast<TControl*>(CmbAlineacion)})
        control->SetEnabled(memo != nullptr);
    for (TEdit* e : {EdtIzquierda, EdtArriba, EdtAncho})
        e->SetEnabled(object);
    EdtAlto->SetEnabled(c != nullptr);
    BtnEliminar->SetEnabled(object);
    BtnNuevoTexto->SetEnabled(SelectedBand() != nullptr);
    FSyncing = false;
}

// Writes the one control that changed to the component. Unreadable or out of range input reaches
// the last else and changes nothing. The panel is not refilled here, because that would rewrite a
// field while it is being typed in: 12.0 would turn into 12 before 12.05 could be finished.
void TfrxDesignerForm::ApplyProperty(TComponent* sender) {
    if (FSyncing || !FSelected) return;
    TfrxComponent* c = FSelected;
    auto* memo = qobject_cast<TfrxMemoView*>(c);
    // Left and top may be negative, width and height may be zero, and a font size must be above
    // zero.
    double value = 0;
    if (sender == MemTexto && memo) {
        memo->SetText(MemTexto->LineList().join('\n'));
        // The memo's row shows its first line, so the list is rebuilt along with the text.
        FillList();
    } else if (sender == EdtIzquierda && ReadNumber(EdtIzquierda, value))
        c->SetLeft(value);
    else if (sender == EdtArriba && ReadNumber(EdtArriba, value))
        c->SetTop(value);
    else if (sender == EdtAncho && ReadNumber(EdtAncho, value) && value >= 0)
        c->SetWidth(value);
    else if (sender == EdtAlto && ReadNumber(EdtAlto, value) && value >= 0)
        c->SetHeight(value);
    else if (sender == EdtTamanoFuente && memo && ReadNumber(EdtTamanoFuente, value) && value > 0)
        memo->SetFontSize(value);
    else if (sender == ChkNegrita && memo)
        memo->SetFontStyle(ChkNegrita->Checked() ? (memo->FontStyle() | fsBold)
                                                 : (memo->FontStyle() & ~fsBold));
    else if (sender == CmbAlineacion && memo && CmbAlineacion->ItemIndex() >= 0)
        memo->SetHAlign(CmbAlineacion->ItemIndex());
    else
        return;
    DrawPage();
}

// Serves the keyboard. Unlike a drag it does not hold the object inside its band; just the sizes
// are bounded, at 0.
void TfrxDesignerForm::MoveSelection(double dx, double dy, bool resize) {
    TfrxComponent* c = FSelected;
    if (!c) return;
    // A band's place follows from the bands above it, so it cannot be moved and takes just the
    // vertical part of a resize. A height of 3 reduced by 4 becomes 0.
    if (qobject_cast<TfrxBand*>(c)) {
        if (resize) c->SetHeight(std::max(0.0, c->Height() + dy));
    } else if (resize) {
        c->SetWidth(std::max(0.0, c->Width() + dx));
        c->SetHeight(std::max(0.0, c->Height() + dy));
    } else {
        c->SetLeft(c->Left() + dx);
        c->SetTop(c->Top() + dy);
    }
    ShowProperties();
    DrawPage();
}

// Arrows move the selection and with Shift resize it, by 4 units or, with Ctrl, by 1. Delete
// removes it.
void TfrxDesignerForm::KeyDownInPage(Word& key, TShiftState shift) {
    const double step = (shift & ssCtrl) ? 1 : kGrid;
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
    MoveSelection(dx, dy, (shift & ssShift) != 0);
    // A zero key marks the press as handled, by the VCL convention. Keys not dealt with here
    // return above with key untouched.
    key = 0;
}

// Says what a drag from this point would act on. Objects that are not selected are not reported;
// MouseDownInPage finds those through SelectAt.
TfrxDesignerForm::TPageHit TfrxDesignerForm::HitAt(int x, int y) const {
    TfrxReportPage* page = Page();
    if (!page) return {};
    TfrxComponent* selected = FSelected;
    // Handles are tested before the body because each one lies partly inside it. The other way
    // round, the inner part of a handle would move the object instead of resizing it.
    if (selected && !qobject_cast<TfrxBand*>(selected)) {
        const QRect r = ViewRect(selected);
        for (const auto& [at, edges] : HandlesOf(r))
            if (std::abs(x - at.x()) <= kHandleHit && std::abs(y - at.y()) <= kHandleHit)
                return {TDragKind::Resize, edges, selected};
        if (r.contains(x, y)) return {TDragKind::Move, 0, selected};
    }
    // A band's bottom edge: its last pixels and the gap below it.
    for (TfrxBand* band : page->Bands()) {
        const QRect strip = ViewRect(band);
        // First pixel row below the strip. For a first band 20 high the strip runs from 8 to 45,
        // end is 46, and rows 44 to 49 take hold of the edge.
        const int end = strip.top() + strip.height();
        if (x >= strip.left() && x <= strip.right() && y >= end - 2 && y < end + kBandGap)
            return {TDragKind::BandHeight, 0, band};
    }
    return {};
}

void TfrxDesignerForm::MouseDownInPage(TMouseButton button, int x, int y) {
    // Other buttons select but do not start a drag.
    if (button != mbLeft) return SelectAt(x, y);
    TPageHit hit = HitAt(x, y);
    if (hit.Kind == TDragKind::BandHeight) {
        // The press may fall in the gap below the band, where SelectAt would find no band, so the
        // target is selected directly.
        if (FSelected != hit.Target) Select(hit.Target);
    } else if (hit.Kind != TDragKind::Resize) {
        // Even a press on the selected object goes through SelectAt, so that an object drawn over
        // it in the same band takes the press. A press that ends on a band or on bare page just
        // selects.
        SelectAt(x, y);
        TfrxComponent* selected = FSelected;
        if (!selected || qobject_cast<TfrxBand*>(selected)) return;
        hit = {TDragKind::Move, 0, selected};
    }
    // The drag is recorded after any Select above, since Select calls EndDrag and would wipe it.
    FDragKind = hit.Kind;
    FDragEdges = hit.Edges;
    FDragTarget = hit.Target;
    FDragStart = QPoint(x, y);
    // The geometry at the press is kept because DragTo works out each position from it, not from
    // the last one drawn.
    FDragFrom = QRectF(hit.Target->Left(), hit.Target->Top(), hit.Target->Width(), hit.Target->Height());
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
    // The slop counts just until the drag goes live: 2 pixels are ignored and 3 start it. After
    // that small offsets act too, so an object can be brought back close to where it began.
    if (!FDragLive && std::abs(x - FDragStart.x()) <= kDragSlop && std::abs(y - FDragStart.y()) <= kDragSlop)
        return;
    FDragLive = true;
    // Ctrl turns the grid off for as long as it is held.
    DragTo(x, y, !(shift & ssCtrl));
}

// The last mouse move has already written the geometry, so a release just ends the drag and sets
// the cursor for what now lies under the point.
void TfrxDesignerForm::MouseUpInPage(int x, int y) {
    EndDrag();
    const TPageHit hit = HitAt(x, y);
    ImgPagina->SetCursor(CursorFor(hit.Kind, hit.Edges));
}

// Leaves the component as the drag last set it. The edges, start point and starting geometry stay
// behind, but are read just while a drag is running.
void TfrxDesignerForm::EndDrag() {
    FDragKind = TDragKind::None;
    FDragTarget = nullptr;
    FDragLive = false;
}

// Applies the whole offset since the press to the starting geometry, so rounding to the grid does
// not build up from one move to the next.
void TfrxDesignerForm::DragTo(int x, int y, bool snap) {
    TfrxComponent* c = FDragTarget;
    TfrxReportPage* page = Page();
    if (!c || !page) return EndDrag();
    // The view draws a report unit as a pixel.
    const double dx = x - FDragStart.x();
    const double dy = y - FDragStart.y();
    // The resulting position is rounded, not the offset: a left of 5.5 dragged by 10 gives 15.5
    // and lands on 16. Limits are applied afterwards, so an object can rest against a band edge
    // that is off the grid.
    auto snapped = [snap](double v) { return snap ? std::round(v / kGrid) * kGrid : v; };
    const QRectF& from = FDragFrom;
    if (FDragKind == TDragKind::BandHeight) {
        // A band has no upper limit here, and its objects keep their positions within it.
        c->SetHeight(std::max(0.0, snapped(from.height() + dy)));
    } else {
        auto* band = qobject_cast<TfrxBand*>(c->Owner());
        if (!band) return EndDrag();
        // The band's body bounds the drag; an object already outside it is not pulled in, only
        // kept from going further.
        const double bandWidth = page->PrintableWidth();
        const double bandHeight = band->Height();
        // Only the sides the drag pulls are written: the others keep their exact values.
        if (FDragKind == TDragKind::Move) {
            // In a band 700 wide, an object 100 wide starting at 50 can go from 0 to 600; one
            // starting at -10 can go back to -10. The starting value lies within both limits, so
            // the lower cannot exceed the upper, as std::clamp requires.
            if (dx != 0)
                c->SetLeft(std::clamp(snapped(from.left() + dx), std::min(0.0, from.left()),
                                      std::max(bandWidth - from.width(), from.left())));
            if (dy != 0)
                c->SetTop(std::clamp(snapped(from.top() + dy), std::min(0.0, from.top()),
                                     std::max(bandHeight - from.height(), from.top())));
        } else {
            const double minWidth = std::min(kMinSize, from.width());
            const double minHeight = std::min(kMinSize, from.height());
            if ((FDragEdges & EdgeLeft) && dx != 0) {
                // The right side stays put, so left and width change together. With left 20 and
                // width 100, a drag of 30 gives 50, snapped to 52, and a width of 68; the right
                // side is still at 120.
                const double left = std::clamp(snapped(from.left() + dx), std::min(0.0, from.left()),
                                               from.right() - minWidth);
                c->SetLeft(left);
                c->SetWidth(from.right() - left);
            }
            // The edge is snapped, not the width: with left 10 and width 50, a drag of 17 takes
            // the right edge from 60 to 77, snapped to 76, for a width of 66.
            if ((FDragEdges & EdgeRight) && dx != 0)
                c->SetWidth(std::clamp(snapped(from.right() + dx), from.left() + minWidth,
                                       std::max(bandWidth, from.right())) -
                            from.left());
            // Same rule as for the left edge: the bottom stays where it was.
            if ((FDragEdges & EdgeTop) && dy != 0) {
                const double top = std::clamp(snapped(from.top() + dy), std::min(0.0, from.top()),
                                              from.bottom() - minHeight);
                c->SetTop(top);
                c->SetHeight(from.bottom() - top);
            }
            // The band does not grow with the object. In a band 20 high, a bottom edge at 18
            // dragged down by 10 stops at 20.
            if ((FDragEdges & EdgeBottom) && dy != 0)
                c->SetHeight(std::clamp(snapped(from.bottom() + dy), from.top() + minHeight,
                                        std::max(bandHeight, from.bottom())) -
                             from.top());
        }
    }
    // Done on each move, so the numbers in the panel follow the mouse.
    ShowProperties();
    DrawPage();
}

// Adds a text to the selected band, or to the band of the selected object. Returns null and adds
// nothing when there is neither.
TfrxMemoView* TfrxDesignerForm::NewText() {
    TfrxBand* band = SelectedBand();
    if (!band) return nullptr;
    // Takes the lowest number free in the whole report: with Memo1 and Memo3 present the new one
    // is Memo2.
    int n = 1;
    while (FReport->FindObject(QStringLiteral("Memo%1").arg(n)))
        ++n;
    // The band is passed as owner, which is how ViewRect, SelectedBand and DragTo find the band of
    // an object.
    auto* memo = new TfrxMemoView(band);
    memo->SetName(QStringLiteral("Memo%1").arg(n));
    memo->SetText(QStringLiteral("Texto"));
    memo->SetFont(QStringLiteral("Arial"), 8);
    // The height is 15.12 unless the band is lower: 10 in a band of 10, 15.12 in one of 40. A band
    // of height 0 also gets 15.12, so the text does not start out flat.
    memo->SetBounds(0, 0, 100, std::min(band->Height() > 0 ? band->Height() : 15.12, 15.12));
    // The list is rebuilt first so that Select finds a row for the new memo.
    FillList();
    Select(memo);
    return memo;
}

// Bands are not deleted here. The object's band is selected afterwards, so pressing Delete again
// does nothing.
void TfrxDesignerForm::DeleteSelection() {
    TfrxComponent* c = FSelected;
    if (!c || qobject_cast<TfrxBand*>(c)) return;
    // The owner has to be read before the object is destroyed.
    TfrxBand* band = qobject_cast<TfrxBand*>(c->Owner());
    delete c;
    // FListed still holds the freed pointer until this call rebuilds it.
    FillList();
    Select(band);
}

// Runs the report with the edits made so far. Nothing is shown when PrepareReport returns false,
// and exceptions other than EfrxReportError pass through.
void TfrxDesignerForm::Preview() {
    try {
        if (FReport->PrepareReport()) FReport->ShowPreparedReport();
    } catch (const EfrxReportError& e) {
        // A definition the engine refuses is the user's to fix here, not a failure of the window.
        ShowMessage(e.Message());
    }
}

// Adds up the strips above the band. With heights 20 and 30 the first strip starts at 8, the
// second at 50 and a third at 102. Each height is rounded before it is added, as DrawPage does for
// the image height. A band not on the page gets the position after the last one.
int TfrxDesignerForm::BandStripTop(const TfrxBand* band) const {
    int y = kPageTop;
    if (TfrxReportPage* page = Page())
        for (TfrxBand* b : page->Bands()) {
            if (b == band) return y;
            y += kStripTitle + qRound(b->Height()) + kBandGap;
        }
    return y;
}

// Gives a component's place in the page image. A band's rectangle includes its title strip, while
// an object is placed from the top of its band's body, below the title. Null, a missing page or an
// owner that is not a band gives an empty rectangle, which contains no point.
QRect TfrxDesignerForm::ViewRect(const TfrxComponent* component) const {
    TfrxReportPage* page = Page();
    if (!component || !page) return {};
    const int x0 = qRound(MMToUnits(page->LeftMargin()));
    const int width = qRound(page->PrintableWidth());
    if (auto* band = qobject_cast<const TfrxBand*>(component))
        return QRect(x0, BandStripTop(band), width, kStripTitle + qRound(band->Height()));
    auto* band = qobject_cast<const TfrxBand*>(component->Owner());
    if (!band) return {};
    const int bodyTop = BandStripTop(band) + kStripTitle;
    // At least one pixel each way, so a line of height 0 can still be clicked.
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
    // Bands wait until the objects of all bands have been tried, so an object hanging over the
    // next band can still be picked there.
    for (TfrxBand* band : bands)
        if (ViewRect(band).contains(x, y)) return Select(band);
    Select(nullptr);
}

void TfrxDesignerForm::DrawPage() {
    TfrxReportPage* page = Page();
    // Without a page the result is a blank image of 400 by 100.
    const int pageWidth = page ? qRound(MMToUnits(page->PaperWidth())) : 400;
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
        // The painter lives in this block so that it has finished with the image before the image
        // is copied below.
        QPainter p(&image);
        QFont caption(QStringLiteral("Arial"));
        // At 96 dots per inch 8 points are about 10.7 pixels, which fits the title strip of 18.
        caption.setPointSizeF(8);
        for (TfrxBand* band : page->Bands()) {
            const QRect strip = ViewRect(band);
            const QRect title(strip.left(), strip.top(), strip.width(), kStripTitle);
            p.fillRect(title, band == FSelected ? QColor(255, 210, 120) : QColor(220, 225, 235));
            p.setPen(QColor(60, 60, 80));
            p.setFont(caption);
            p.drawText(title.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1: %2").arg(band->ClassName(), band->Name()));
            p.setPen(QPen(QColor(170, 175, 190), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            // A one pixel pen draws the right and bottom sides one pixel beyond the rectangle, so
            // it is shrunk to keep the frame inside the strip.
            p.drawRect(strip.adjusted(0, 0, -1, -1));
            for (TfrxComponent* object : band->Objects()) {
                const QRect r = ViewRect(object);
                if (auto* view = qobject_cast<TfrxView*>(object); view && view->Color() != clNone)
                    p.fillRect(r, ColorToQColor(view->Color()));
                if (qobject_cast<TfrxLineView*>(object)) {
                    // The end point uses the object's own size, not r, which is at least one
                    // pixel: a line of height 0 stays level.
                    p.setPen(QPen(Qt::black, 1));
                    p.drawLine(r.topLeft(), QPoint(r.left() + qRound(object->Width()),
                                                   r.top() + qRound(object->Height())));
                } else if (auto* memo = qobject_cast<TfrxMemoView*>(object)) {
                    p.setPen(ColorToQColor(memo->FontColor()));
                    p.setFont(memo->Font());
                    static const int hAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                                 Qt::AlignJustify};
                    static const int vAlign[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter};
                    // The tables are indexed by the memo's alignment values, so their order
                    // matters. Clamping makes a value out of range use the nearest entry.
                    const int flags = hAlign[std::clamp(int(memo->HAlign()), 0, 3)] |
                                      vAlign[std::clamp(int(memo->VAlign()), 0, 2)] |
                                      (memo->WordWrap() ? int(Qt::TextWordWrap) : 0);
                    // A local copy: the placeholder and the changed line breaks below are for the
                    // view and do not reach the memo.
                    QString text = memo->Text();
                    // A memo with no text but a field shows where its value comes from, in the
                    // form [Dataset."Field"].
                    if (text.isEmpty() && !memo->DataField().isEmpty())
                        text = QStringLiteral("[%1.\"%2\"]").arg(memo->DataSetName(), memo->DataField());
                    // Saving and restoring limits the clip to this memo; without it later objects
                    // would be cut to this rectangle.
                    p.save();
                    p.setClipRect(r);
                    p.drawText(
                        r.adjusted(qRound(memo->GapX()), qRound(memo->GapY()), -qRound(memo->GapX()), 0),
                        flags, text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                    p.restore();
                } else if (auto* picture = qobject_cast<TfrxPictureView*>(object)) {
                    // Its own picture shows; one read from a dataset is only known at run time.
                    const QImage own = QImage::fromData(picture->Picture());
                    // Empty or unreadable data gives a null image, and a caption is drawn in its
                    // place. A real picture is stretched to the rectangle.
                    if (!own.isNull()) {
                        p.drawImage(r, own);
                    } else {
                        p.setPen(QColor(120, 120, 120));
                        p.setFont(caption);
                        p.drawText(r, Qt::AlignCenter, QStringLiteral("Imagen"));
                    }
                }
                // The outline comes after fill and content, so they do not cover it.
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
                p.drawRect(r.adjusted(0, 0, -1, -1));
            }
        }
        // The selection is drawn after all bands, so no object hides its frame or handles.
        if (FSelected && !qobject_cast<TfrxBand*>(FSelected.data())) {
            const QRect r = ViewRect(FSelected);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(0, 90, 220), 2));
            p.drawRect(r.adjusted(-1, -1, 0, 0));
            p.setBrush(QColor(0, 90, 220));
            for (const auto& handle : HandlesOf(r))
                p.drawRect(QRect(handle.first - QPoint(2, 2), QSize(5, 5)));
        } else if (auto* band = qobject_cast<TfrxBand*>(FSelected.data())) {
            // A selected band shows the edge that sets its height.
            const QRect r = ViewRect(band);
            p.setPen(QPen(QColor(0, 90, 220), 2));
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.setBrush(QColor(0, 90, 220));
            // The square just marks the edge; HitAt accepts a press anywhere along it.
            p.drawRect(QRect(QPoint(r.center().x() - 2, r.bottom() - 2), QSize(5, 5)));
        }
    }
    FPageImage = image;
    TBitmap bitmap;
    bitmap.Image() = image;
    // The image control sizes itself to its picture, so a band made taller also lengthens the area
    // to scroll.
    ImgPagina->Picture()->SetBitmap(bitmap);
}
