/*
 * Paints the grid's cells in its own colours and turns column titles into links. DrawColumnCell
 * chooses a colour for each cell from the current row, the record number and the column's own
 * colour. CrearVinculos stores field names and paths in two parallel lists, which VinculoDe
 * searches. The event filter turns the widgets' mouse events into MouseMove, which marks a linked
 * title, and MouseDown, which opens its link through AbrirVinculo. The condition for the link and
 * its opening come from the functions shared with the field help.
 */
#include "module/controls/UTesmarDBgrid.h"

#include "module/controls/ZInfoAyuda.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Variants.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

namespace {

constexpr TColor kColorEspecial1 = 15329769;
constexpr TColor kGris = 8421504;

} // namespace

TTesmarDBgrid::TTesmarDBgrid(TComponent* AOwner)
    : TDBGrid(AOwner), FColorA(clWhite), FColorB(clInfoBk), FColorF(clHighlight) {
    // With default drawing off, the cells get their colours from DrawColumnCell.
    SetDefaultDrawing(false);
    // Row selection is taken out because it excludes the cell editor that the other two options
    // ask for.
    SetOptions((Options() & ~dgRowSelect) | dgEditing | dgAlwaysShowEditor);
    // Titles follow the mouse without a button held.
    View()->horizontalHeader()->setMouseTracking(true);
    View()->horizontalHeader()->viewport()->setMouseTracking(true);
}

void TTesmarDBgrid::SetColorFilaA(TColor value) {
    FColorA = value;
    InvalidateGrid();
}

void TTesmarDBgrid::SetColorFilaB(TColor value) {
    FColorB = value;
    InvalidateGrid();
}

void TTesmarDBgrid::SetColorFoco(TColor value) {
    FColorF = value;
    InvalidateGrid();
}

bool TTesmarDBgrid::EsColorEspecial(TColor color) {
    return color == kColorEspecial1 || color == clInactiveCaption || color == clScrollBar || color == kGris;
}

// A second call adds to the lists instead of replacing them. Both lists grow together, since
// VinculoDe uses the index found in one to read the other.
void TTesmarDBgrid::CrearVinculos(const QStringList& pCampos, const QVariant& pPaths) {
    const QVariantList paths = pPaths.toList();
    if (pCampos.size() != paths.size()) return;
    FVincular = true;
    for (int i = 0; i < pCampos.size(); ++i) {
        FCampos.Add(pCampos[i]);
        FPaths.Add(VarToStr(paths[i]));
    }
}

QString TTesmarDBgrid::VinculoDe(const QString& pCampo) const {
    const int index = FCampos.IndexOf(pCampo);
    return index >= 0 ? FPaths[index] : QString();
}

void TTesmarDBgrid::EstablecerColores(bool pBoDefault, int pChItem, const QVariant& pColor) {
    // The item arrives as a character code. An unknown one changes no colour, and "G" with
    // pBoDefault leaves the focus colour as it is.
    switch (pChItem) {
    case 'A':
        FColorA = TColor(pColor.toInt());
        break;
    case 'B':
        FColorB = TColor(pColor.toInt());
        break;
    case 'F':
        FColorF = TColor(pColor.toInt());
        break;
    case 'G':
        if (pBoDefault) {
            FColorA = clInfoBk;
            FColorB = clInfoBk;
        } else {
            FColorA = clWhite;
            FColorB = clInfoBk;
            FColorF = clHighlight;
        }
        break;
    default:
        break;
    }
    Refresh();
    InvalidateGrid();
}

// The brush and font must be set before DefaultDrawColumnCell, which paints with them. A reserved
// column colour wins over the focus colour too, and then the text takes the normal window colour
// in place of the highlight one.
void TTesmarDBgrid::DrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
    TCanvas* canvas = Canvas();
    const TColor own = Column->Color();
    if (DrawingCurrentRow()) {
        if (EsColorEspecial(own)) {
            canvas->Brush.Color = own;
            canvas->Font.SetColor(clWindowText);
        } else {
            canvas->Brush.Color = FColorF;
            canvas->Font.SetColor(clHighlightText);
        }
    } else {
        const int recNo = DrawingRecNo();
        // Record 1 takes FColorA, record 2 FColorB, record 3 FColorA again. Because the colour
        // follows the record number and not the screen row, a record keeps it while scrolling.
        canvas->Brush.Color = (recNo == -1 || recNo % 2 == 1) ? FColorA : FColorB;
        if (EsColorEspecial(own)) canvas->Brush.Color = own;
    }
    DefaultDrawColumnCell(Rect, DataCol, Column, State);
    TDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
}

// CellRect is given a position among visible columns, so hidden ones before the selected column
// are left out. With column 1 hidden, selected column 3 becomes position 2. Without a selected
// column or row the rectangle is empty.
QRect TTesmarDBgrid::RectanguloFoco() const {
    const int selected = SelectedIndex();
    if (selected < 0 || Row() < 0) return QRect();
    int visible = 0;
    for (int i = 0; i < selected; ++i)
        if (const_cast<TTesmarDBgrid*>(this)->Columns()->Items(i)->Visible()) ++visible;
    return CellRect(visible, Row());
}

void TTesmarDBgrid::Scrolled(int distance) {
    // The base class scrolls first, so that RectanguloFoco measures the new position; the former
    // rectangle moves to FRectAnte before it is replaced.
    TDBGrid::Scrolled(distance);
    FRectAnte = FRectFoco;
    FRectFoco = RectanguloFoco();
    FScroll = true;
    // The alternating colours belong to the records, so every visible row is painted again.
    InvalidateGrid();
}

// Takes off the indicator column, if shown, and then counts visible columns only. With the
// indicator shown and column 1 hidden, grid column 2 gives index 1, which is column 2. Beyond the
// last visible column the answer is null.
TColumn* TTesmarDBgrid::ColumnaEn(int gridColumn) const {
    int index = gridColumn - ((Options() & dgIndicator) ? 1 : 0);
    if (index < 0) return nullptr;
    TDBGridColumns* columns = const_cast<TTesmarDBgrid*>(this)->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        if (!columns->Items(i)->Visible()) continue;
        if (index-- == 0) return columns->Items(i);
    }
    return nullptr;
}

void TTesmarDBgrid::RestaurarTitulos() {
    TDBGridColumns* columns = Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TFont* font = columns->Items(i)->Title()->Font();
        font->SetColor(clBlack);
        font->SetStyle(fsBold);
    }
}

void TTesmarDBgrid::MouseMove(TShiftState, int X, int Y) {
    if (!FVincular || !Visible() || !(Options() & dgTitles)) return;
    const QPoint cell = MouseCoord(X, Y);
    if (cell.y() != 0) return;
    TColumn* column = ColumnaEn(cell.x());
    if (!column) return;
    // All titles are reset first, so at most the one under the mouse is marked as a link.
    RestaurarTitulos();
    if (!VinculoDe(column->FieldName()).isEmpty()) {
        column->Title()->Font()->SetColor(clBlue);
        column->Title()->Font()->SetStyle(fsBold | fsUnderline);
    }
    View()->horizontalHeader()->viewport()->update();
}

// Only row 0, the titles, reacts. Shift, Ctrl or Alt held down rules the press out, and a title
// without a path does nothing.
void TTesmarDBgrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbRight || (Shift & (ssShift | ssCtrl | ssAlt)) || !(Options() & dgTitles)) return;
    const QPoint cell = MouseCoord(X, Y);
    if (cell.y() != 0) return;
    TColumn* column = ColumnaEn(cell.x());
    if (column && !VinculoDe(column->FieldName()).isEmpty()) AbrirVinculo(column);
}

void TTesmarDBgrid::AbrirVinculo(TColumn* pColumn) {
    // A column without a field has no value to filter on, so nothing opens.
    TField* field = pColumn ? pColumn->Field() : nullptr;
    if (!field) return;
    const QString path = VinculoDe(field->FieldName());
    const QString condicion = CondicionCampo(field);
    if (!EsVinculoWeb(path)) {
        // Like any program start of the links, a failure is not reported.
        EjecutarVinculo(path, condicion);
        return;
    }
    // The company comes from the grid's dataset, or from the application when there is no dataset.
    AbrirVinculoWeb(path, condicion, EmpresaVinculo(DataSource() ? DataSource()->DataSet() : nullptr));
}

bool TTesmarDBgrid::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseMove || type == QEvent::MouseButtonPress) && Widget() &&
        watched->isWidgetType()) {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* from = static_cast<QWidget*>(watched);
        const QPoint pos =
            from == Widget() ? me->position().toPoint() : from->mapTo(Widget(), me->position().toPoint());
        const TShiftState shift = ShiftStateOf(me->modifiers(), me->buttons());
        if (type == QEvent::MouseMove)
            SafeCall([&] { MouseMove(shift, pos.x(), pos.y()); });
        else
            SafeCall([&] {
                MouseDown(me->button() == Qt::RightButton    ? mbRight
                          : me->button() == Qt::MiddleButton ? mbMiddle
                                                             : mbLeft,
                          shift, pos.x(), pos.y());
            });
    }
    // The base class still gets the event and decides whether it is consumed, so normal selection
    // and editing go on.
    return TDBGrid::eventFilter(watched, event);
}
