#pragma once
// A panel that places its (unaligned) children in a grid of equal cells, row by row.

#include "platform/ui/TPanel.h"

class TGridPanel : public TPanel {
    Q_OBJECT
    Q_PROPERTY(int ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)

public:
    explicit TGridPanel(TComponent* AOwner = nullptr);

    int ColumnCount() const { return FColumnCount; }
    void SetColumnCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    /// The cell rectangle of a column and row.
    QRect CellRect(int column, int row) const;

    void AlignControls() override;

private:
    int FColumnCount = 2;
    int FRowCount = 2;

protected:
    void ControlsChanged() override { AlignControls(); }
};
