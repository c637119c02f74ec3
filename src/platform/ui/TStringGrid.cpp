/*
 * Wraps a QTableWidget as a grid whose fixed rows and columns are ordinary cells styled as
 * headers. User moves arrive by currentCellChanged and pass through SelectCell, which asks
 * OnSelectCell before FRow and FCol change; typed text goes from the editor into the cell and on
 * to OnSetEditText. FMoving marks changes the grid makes itself, so the table's signals do not
 * come back as user actions. CellDelegate paints through DrawCell once OnDrawCell is set. The
 * public calls take column before row, Qt's take row before column.
 */
#include "platform/ui/TStringGrid.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/TApplication.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// Paints each cell through the grid when it has an OnDrawCell handler. The in-place editor writes
// each change into its cell at once, so the cell holds what is typed even while the editor is
// still open (a dialog closed by Enter reads it before the editor would commit).
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(TStringGrid* grid, QObject* parent) : QStyledItemDelegate(parent), FGrid(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // A persistent index follows its cell when rows or columns shift and turns invalid
            // when the cell is removed, which the handler tests before writing.
            const QPersistentModelIndex cell(index);
            // textEdited fires for typing but not for setText, so refreshing the editor from the
            // cell does not write back. With the line edit as context, the connection ends with
            // the editor.
            QObject::connect(line, &QLineEdit::textEdited, line, [cell](const QString& text) {
                if (cell.isValid())
                    const_cast<QAbstractItemModel*>(cell.model())->setData(cell, text, Qt::EditRole);
            });
        }
        return editor;
    }
    // The view calls this for an open editor whenever its cell's data changes, so also after each
    // typed character. Text set by the program differs from the editor's and still goes through.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The cell changed because of the editor itself: resetting the text would move the caret.
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && line->text() == index.data(Qt::EditRole).toString())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Without a handler Qt paints the cell; DrawCell calls OnDrawCell without testing it, so
        // this check must come first.
        if (!FGrid->OnDrawCell) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        TGridDrawState state = 0;
        if (option.state & QStyle::State_Selected) state |= gdSelected;
        if (option.state & QStyle::State_HasFocus) state |= gdFocused;
        if (index.row() < FGrid->FixedRows() || index.column() < FGrid->FixedCols()) state |= gdFixed;
        painter->drawImage(option.rect.topLeft(),
                           FGrid->DrawCell(index.column(), index.row(), option.rect.size(), state));
    }

private:
    TStringGrid* FGrid;
};

} // namespace

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QTableWidget>(5, 5)) {
    QTableWidget* table = Table();
    table->setFocusPolicy(Qt::StrongFocus);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    WatchWidget(table->viewport());
    // The table has already moved when this signal comes. A refusal therefore moves it back to the
    // old cell, under FMoving so that the return does not ask OnSelectCell again.
    QObject::connect(table, &QTableWidget::currentCellChanged, this,
                     [this](int row, int col, int oldRow, int oldCol) {
                         if (FMoving || (row == FRow && col == FCol)) return;
                         bool ok = true;
                         SafeCall([&] { ok = SelectCell(col, row); });
                         if (!ok) {
                             FMoving = true;
                             Table()->setCurrentCell(oldRow, oldCol);
                             FMoving = false;
                         }
                     });
    QObject::connect(table, &QTableWidget::cellClicked, this, [this] { SafeCall([this] { Click(); }); });
    // Fires for edits by the user; SetCells and StyleCells raise FMoving around their changes,
    // because new text, flags or background also emit cellChanged.
    QObject::connect(table, &QTableWidget::cellChanged, this, [this] {
        if (OnSetEditText && !FMoving) SafeCall([this] { OnSetEditText(this); });
    });
    // A view does not own its delegate, so the table is passed as parent to delete it.
    table->setItemDelegate(new CellDelegate(this, table));
    SetColor(clWindow);
    SetDefaultRowHeight(24);
    SetDefaultColWidth(64);
    SetOptions(FOptions);
    StyleCells();
    SetBounds(0, 0, 320, 120);
}

QTableWidget* TStringGrid::Table() const {
    return static_cast<QTableWidget*>(Widget());
}

int TStringGrid::ColCount() const {
    return Table()->columnCount();
}
int TStringGrid::RowCount() const {
    return Table()->rowCount();
}

void TStringGrid::SetColCount(int value) {
    // At least one column remains, which keeps the upper bound in SetFixedCols from going below
    // zero. StyleCells then gives new cells their items and pulls the current cell back inside.
    Table()->setColumnCount(qMax(1, value));
    StyleCells();
}

void TStringGrid::SetRowCount(int value) {
    Table()->setRowCount(qMax(1, value));
    StyleCells();
}

void TStringGrid::SetFixedCols(int value) {
    // Leaves at least one column that is not fixed: with 5 columns, a value of 9 becomes 4.
    FFixedCols = qBound(0, value, ColCount() - 1);
    StyleCells();
}

void TStringGrid::SetFixedRows(int value) {
    FFixedRows = qBound(0, value, RowCount() - 1);
    StyleCells();
}

// Overwrites widths set one by one, since the header's default alone would not change them. The
// stretch column's requested width is reset too, then fitted again.
void TStringGrid::SetDefaultColWidth(int value) {
    FDefaultColWidth = value;
    Table()->horizontalHeader()->setDefaultSectionSize(value);
    for (int c = 0; c < ColCount(); ++c)
        Table()->setColumnWidth(c, value);
    FStretchWidth = value;
    FitStretchCol();
}

void TStringGrid::SetDefaultRowHeight(int value) {
    FDefaultRowHeight = value;
    // Lowers the style's minimum section size, which would otherwise keep small row heights from
    // taking effect.
    Table()->verticalHeader()->setMinimumSectionSize(1);
    Table()->verticalHeader()->setDefaultSectionSize(value);
    for (int r = 0; r < RowCount(); ++r)
        Table()->setRowHeight(r, value);
}

void TStringGrid::SetOptions(int value) {
    FOptions = value;
    QTableWidget* table = Table();
    // The table has one switch for its lines, so either option shows both directions.
    table->setShowGrid(value & (goVertLine | goHorzLine));
    // Fixed cells stay closed to editing even with goEditing, because StyleCells leaves the
    // editable flag off them.
    table->setEditTriggers(value & goEditing
                               ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(value & goRowSelect ? QAbstractItemView::SelectRows
                                                    : QAbstractItemView::SelectItems);
    // Fixed stops dragging by the user only; setColumnWidth still works, as the width setters and
    // FitStretchCol need.
    table->horizontalHeader()->setSectionResizeMode(value & goColSizing ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
}

void TStringGrid::EnsureItem(int ACol, int ARow) const {
    if (!Table()->item(ARow, ACol)) Table()->setItem(ARow, ACol, new QTableWidgetItem());
}

// Must run after a change to the size or the fixed counts, as it brings items, flags, colours and
// the current cell into line with them.
void TStringGrid::StyleCells() {
    // Fixed cells look like headers and cannot be selected or edited.
    FMoving = true;
    const QColor face = ColorToQColor(clBtnFace);
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c) {
            // Flags and background live on the item, so a cell needs one before it can be styled.
            EnsureItem(c, r);
            QTableWidgetItem* item = Table()->item(r, c);
            const bool fixed = r < FFixedRows || c < FFixedCols;
            item->setFlags(fixed ? Qt::ItemIsEnabled
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            // An empty brush removes the header colour from a cell that is no longer fixed.
            item->setBackground(fixed ? QBrush(face) : QBrush());
        }
    // A current cell that became fixed or fell off the grid moves to the first free row. If the
    // fixed rows cover the grid, the last row is used: with one row and one fixed row, FRow
    // becomes 0.
    if (FRow < FFixedRows || FRow >= RowCount()) FRow = qMin(FFixedRows, RowCount() - 1);
    if (FCol < FFixedCols || FCol >= ColCount()) FCol = qMin(FFixedCols, ColCount() - 1);
    Table()->setCurrentCell(FRow, FCol);
    FMoving = false;
}

void TStringGrid::CheckCell(int ACol, int ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        throw EInvalidArgument(QStringLiteral("Grid index out of range"));
}

QString TStringGrid::Cells(int ACol, int ARow) const {
    CheckCell(ACol, ARow);
    QTableWidgetItem* item = Table()->item(ARow, ACol);
    return item ? item->text() : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& value) {
    CheckCell(ACol, ARow);
    EnsureItem(ACol, ARow);
    // Keeps a write by the program from running OnSetEditText.
    FMoving = true;
    Table()->item(ARow, ACol)->setText(value);
    FMoving = false;
}

QStringList TStringGrid::Cols(int index) const {
    QStringList values;
    for (int r = 0; r < RowCount(); ++r)
        values << Cells(index, r);
    return values;
}

void TStringGrid::SetCols(int index, const QStringList& values) {
    // A short list leaves the remaining cells as they were, and extra values are ignored. Fixed
    // rows count, so values[0] goes to row 0.
    for (int r = 0; r < RowCount() && r < values.size(); ++r)
        SetCells(index, r, values[r]);
}

QStringList TStringGrid::Rows(int index) const {
    QStringList values;
    for (int c = 0; c < ColCount(); ++c)
        values << Cells(c, index);
    return values;
}

void TStringGrid::SetRows(int index, const QStringList& values) {
    for (int c = 0; c < ColCount() && c < values.size(); ++c)
        SetCells(c, index, values[c]);
}

int TStringGrid::ColWidths(int index) const {
    // Gives the width asked for, not the one on screen: a stretch column set to 64 and shown at
    // 144 returns 64.
    return index == FStretchCol ? FStretchWidth : Table()->columnWidth(index);
}
void TStringGrid::SetColWidths(int index, int value) {
    if (index == FStretchCol)
        FStretchWidth = value;
    else
        Table()->setColumnWidth(index, value);
    FitStretchCol();
}
// Counts the stretch column at its requested width, so the result does not grow with the current
// size of the grid. The scroll bar's room is included even while the bar is hidden.
int TStringGrid::ColumnsWidth() const {
    QTableWidget* table = Table();
    int width =
        2 * table->frameWidth() + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    for (int c = 0; c < ColCount(); ++c)
        width += ColWidths(c);
    return width;
}

void TStringGrid::SetStretchCol(int value) {
    if (value == FStretchCol) return;
    // FStretchWidth serves one column at a time, so the old column gets its width back before the
    // new one's is stored over it.
    if (FStretchCol >= 0 && FStretchCol < ColCount()) Table()->setColumnWidth(FStretchCol, FStretchWidth);
    FStretchCol = value;
    if (value >= 0) FStretchWidth = Table()->columnWidth(value);
    FitStretchCol();
}

// With a viewport of 400 and four other columns of 64, the stretch column gets 400 - 256 = 144. At
// 300 only 44 would remain, so a requested width of 64 is kept and the columns run past the edge.
void TStringGrid::FitStretchCol() {
    if (FStretchCol < 0 || FStretchCol >= ColCount()) return;
    QTableWidget* table = Table();
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (c != FStretchCol) others += table->columnWidth(c);
    table->setColumnWidth(FStretchCol, qMax(FStretchWidth, table->viewport()->width() - others));
}

// Only watches: the event still goes to the base class. A resize event arrives after the viewport
// has its new size, so FitStretchCol reads the current width.
bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    // The viewport narrows or widens with the grid and with its vertical scroll bar.
    if (watched == Table()->viewport() && event->type() == QEvent::Resize) FitStretchCol();
    return TWinControl::eventFilter(watched, event);
}

int TStringGrid::RowHeights(int index) const {
    return Table()->rowHeight(index);
}
void TStringGrid::SetRowHeights(int index, int value) {
    Table()->setRowHeight(index, value);
}

// The handler runs before FCol and FRow change, so Col() and Row() still give the old cell inside
// it. A refusal leaves them untouched.
bool TStringGrid::SelectCell(int ACol, int ARow) {
    if (ACol < FFixedCols || ARow < FFixedRows || ACol >= ColCount() || ARow >= RowCount()) return false;
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, canSelect);
    if (!canSelect) return false;
    FCol = ACol;
    FRow = ARow;
    // Without the flag, moving the table would report a user move.
    FMoving = true;
    Table()->setCurrentCell(ARow, ACol);
    FMoving = false;
    return true;
}

// FCanvas keeps a pointer to FCellImage, so the image is replaced inside the same member and the
// canvas draws on the new one. Fixed wins over selected for both background and text colour.
QImage TStringGrid::DrawCell(int ACol, int ARow, const QSize& size, TGridDrawState state) {
    // The grid's own drawing first: background and text, as with the host's default drawing.
    FCellImage = QImage(size, QImage::Format_ARGB32);
    const bool fixed = state & gdFixed;
    FCellImage.fill(ColorToQColor(fixed ? clBtnFace : (state & gdSelected) ? clHighlight : Color()));
    {
        // The inner scope ends this painter before the handler runs, because an image takes only
        // one active painter at a time.
        QPainter p(&FCellImage);
        p.setFont(Font()->ToQFont());
        p.setPen(ColorToQColor((state & gdSelected) && !fixed ? clHighlightText : Font()->Color()));
        p.drawText(QRect(QPoint(2, 0), size - QSize(4, 0)), Qt::AlignVCenter | Qt::AlignLeft,
                   Cells(ACol, ARow));
    }
    // Set again for each cell, so a font, brush or pen colour changed by the handler does not
    // carry over to the next.
    FCanvas.Font.Assign(*Font());
    FCanvas.Brush.Color = fixed ? clBtnFace : Color();
    FCanvas.Pen.Color = clBlack;
    Application->Protect(this, [&] { OnDrawCell(this, ACol, ARow, QRect(QPoint(0, 0), size), state); });
    return FCellImage;
}
