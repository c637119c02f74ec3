#pragma once
// The data grid: a Qt table view over a data source. Rows are the dataset's records, read for
// painting without moving the cursor (TDataSet::ReadRecord), so a grid over 100 000 records
// paints only what is visible. The current row follows the dataset and moving in the grid moves
// the dataset; typing puts the dataset into edit mode, leaving the row posts, Esc cancels.
// Cells are drawn on a TCanvas by DefaultDrawColumnCell and OnDrawColumnCell.

#include "platform/db/TDataSource.h"
#include "platform/dbctrls/TColumn.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TWinControl.h"

#include <memory>

class QTableView;
class TDataLink;
class TField;

enum TDBGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
    dgMultiSelect = 0x1000,
    dgTitleClick = 0x2000,
    dgTitleHotTrack = 0x4000
};
using TDBGridOptions = int;
constexpr TDBGridOptions DefaultDBGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize |
                                                dgColLines | dgRowLines | dgTabs | dgConfirmDelete |
                                                dgCancelOnExit;


using TDrawColumnCellEvent = std::function<void(TComponent* Sender, const QRect& Rect, int DataCol,
                                                TColumn* Column, TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TDBGrid : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(int Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE SetDefaultDrawing)
    Q_PROPERTY(int FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)

public:
    explicit TDBGrid(TComponent* AOwner = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    TDBGridColumns* Columns() { return &FColumns; }
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    /// The grid draws each cell itself before OnDrawColumnCell; off, the handler draws alone.
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    TFont* TitleFont() { return &FTitleFont; }

    /// The column of the current cell among Columns (-1 without columns).
    int SelectedIndex() const;
    void SetSelectedIndex(int value);
    TField* SelectedField() const;
    /// Makes the column of that field current (nothing when no column shows it).
    void SetSelectedField(TField* value);
    int FieldCount() const { return FColumns.Count(); }
    TField* Fields(int index) const { return FColumns.Items(index)->Field(); }
    /// Grid row (0-based) of the current record; -1 without records.
    int Row() const;
    /// The rows of a dgMultiSelect grid the user marked (Ctrl+click, Shift+arrows), as bookmarks.
    QList<QByteArray> SelectedRows() const;

    /// The in-place editor is open.
    bool EditorMode() const;
    /// Opens (when the cell may be edited) or closes the in-place editor of the current cell.
    void SetEditorMode(bool value);
    /// The ellipsis button of the current column was pressed (also Ctrl+Enter).
    void EditButtonClick();

    /// The canvas of the cell being drawn (valid in OnDrawColumnCell and DrawColumnCell only).
    TCanvas* Canvas() const { return FCanvas; }
    /// Fills Rect with the canvas brush and writes the field's DisplayText with the column's
    /// alignment in the canvas font.
    void DefaultDrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
    /// While a cell is drawn: the record number of its row (-1 for a new record) and whether it is
    /// the current row. Field reads during drawing see that row's record.
    int DrawingRecNo() const { return FDrawingRecNo; }
    bool DrawingCurrentRow() const { return FDrawingCurrent; }

    /// Repaints every visible cell.
    void InvalidateGrid();
    QTableView* View() const;
    /// Client rectangle of a data cell (visible column, grid row), empty when not shown.
    QRect CellRect(int column, int row) const;
    /// The grid cell under a point of the control, counted as the host's grid does: with titles
    /// row 0 is the title row, with the indicator column 0 is the indicator; (-1, -1) outside.
    QPoint MouseCoord(int X, int Y) const;

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnTitleClick;
    TDBGridClickEvent OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnEditButtonClick;

protected:
    /// Draws one data cell: DefaultDrawColumnCell when DefaultDrawing, then OnDrawColumnCell.
    /// The canvas' brush and font are set up for the cell (selection colours when selected).
    virtual void DrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
    /// The dataset moved by `distance` records (after the grid followed it).
    virtual void Scrolled(int distance);
    /// The columns changed (rebuilt, added, resized, hidden).
    virtual void ColumnsChanged();
    TDataLink* DataLink() const;

private:
    friend class TDBGridColumns;
    friend class TColumn;
    friend class TDBGridModel;
    friend class TDBGridDelegate;
    friend class TDBGridView;
    friend class TDBGridHeader;
    class TGridDataLink;

    // data link notifications
    void LinkActive();
    void LinkDataSetChanged();
    void LinkScrolled(int distance);
    void LinkRecordChanged(TField* field);
    void LinkEditingChanged();
    void LinkUpdateData();

    void ResetModel();
    void TitlesChanged();
    void ApplyColumns();
    void SyncCurrentRow();
    /// Storage position of a grid row; -2 for the row of a new record.
    int RowPosition(int row) const;
    int CurrentPosition() const;
    void ReadRow(int row, const std::function<void()>& read) const;
    /// The grid's current row changed by the user.
    void UserMovedTo(int row);
    void UserColumnChanged(int previous, int current);
    /// A key the view has (no handler swallowed it); true when the grid handled it.
    bool GridKey(int key, Qt::KeyboardModifiers modifiers);
    bool CanEditColumn(TColumn* column) const;
    void ApplyOptions();
    void ApplyFixedStyle();
    void PaintCell(QPainter* painter, const QRect& rect, int row, int column, bool selected, bool focused);
    void PaintFixedCell(QPainter* painter, const QRect& rect, Qt::Orientation orientation, int section);
    TColumn* VisibleColumn(int column) const;
    int VisibleIndexOf(int columnIndex) const;

    std::unique_ptr<TGridDataLink> FDataLink;
    TDBGridColumns FColumns;
    class TDBGridModel* FModel = nullptr;
    class TDBGridDelegate* FDelegate = nullptr;
    QList<int> FVisible; // Columns index of each view column
    TDBGridOptions FOptions = DefaultDBGridOptions;
    bool FReadOnly = false;
    bool FDefaultDrawing = true;
    TColor FFixedColor = clBtnFace;
    TFont FTitleFont;
    TCanvas* FCanvas = nullptr;
    int FDrawingRecNo = -1;
    bool FDrawingCurrent = false;
    int FInsertRow = -1;
    int FCurrentRow = -1;
    bool FPendingAppend = false;
    bool FSyncing = false;
    int FSelectedIndex = 0;
};
