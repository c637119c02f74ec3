#pragma once
// A grid of text cells, Cells(col, row), with FixedRows/FixedCols shown as headers inside the
// grid (they count in ColCount/RowCount and hold cells too, as on the host).

#include "platform/ui/TCanvas.h"
#include "platform/ui/TWinControl.h"

class QTableWidget;

enum TGridOption {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20,
    goRowSizing = 0x40,
    goColSizing = 0x80,
    goRowMoving = 0x100,
    goColMoving = 0x200,
    goEditing = 0x400,
    goTabs = 0x800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000
};
using TGridOptions = int;
/// Rect is the cell's rectangle on Canvas() (which holds that one cell while the handler runs).
using TDrawCellEvent =
    std::function<void(TComponent* Sender, int ACol, int ARow, const QRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TComponent* Sender, int ACol, int ARow, bool& CanSelect)>;

class TStringGrid : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(int Options READ Options WRITE SetOptions)
    Q_PROPERTY(int Row READ Row WRITE SetRow)
    Q_PROPERTY(int Col READ Col WRITE SetCol)

public:
    explicit TStringGrid(TComponent* AOwner = nullptr);

    int ColCount() const;
    void SetColCount(int value);
    int RowCount() const;
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(int value);

    /// Cells(ACol, ARow); raises EInvalidArgument "Grid index out of range" outside the grid.
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& value);
    QStringList Cols(int index) const;
    void SetCols(int index, const QStringList& values);
    QStringList Rows(int index) const;
    void SetRows(int index, const QStringList& values);
    /// The width a column is drawn with; the stretch column may show wider.
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    /// The width that shows every column whole: the columns, the frame and a vertical scroll bar.
    int ColumnsWidth() const;
    /// The column that takes the width the other columns leave in sight, never narrower than its
    /// ColWidths (-1: none, the blank stays right of the last column).
    int StretchCol() const { return FStretchCol; }
    void SetStretchCol(int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);

    int Row() const { return FRow; }
    /// Moves the current cell (OnSelectCell may refuse).
    void SetRow(int value) { SelectCell(FCol, value); }
    int Col() const { return FCol; }
    void SetCol(int value) { SelectCell(value, FRow); }
    /// Makes (ACol, ARow) the current cell when it is not fixed and OnSelectCell agrees.
    bool SelectCell(int ACol, int ARow);

    TSelectCellEvent OnSelectCell;
    /// Runs after the grid drew a cell (text and background), to draw over it on Canvas().
    TDrawCellEvent OnDrawCell;
    /// The canvas of the cell being drawn (valid inside OnDrawCell).
    TCanvas* Canvas() { return &FCanvas; }
    /// Draws one cell as the grid shows it, OnDrawCell included (the delegate's work).
    QImage DrawCell(int ACol, int ARow, const QSize& size, TGridDrawState state);
    TNotifyEvent OnSetEditText;

    QTableWidget* Table() const;

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    bool ClickOnMouseUp() const override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CheckCell(int ACol, int ARow) const;
    void StyleCells();
    void EnsureItem(int ACol, int ARow) const;
    void FitStretchCol();

    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FStretchCol = -1;
    int FStretchWidth = 0;
    int FDefaultRowHeight = 24;
    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    int FRow = 1;
    int FCol = 1;
    bool FMoving = false;
    QImage FCellImage;
    TCanvas FCanvas{&FCellImage};
};
