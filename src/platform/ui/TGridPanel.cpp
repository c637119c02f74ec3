/*
 * Divides the panel's align rectangle into cells and gives visible, unaligned children one each,
 * laying out again when a count changes.
 */
#include "platform/ui/TGridPanel.h"

TGridPanel::TGridPanel(TComponent* AOwner) : TPanel(AOwner) {}

void TGridPanel::SetColumnCount(int value) {
    // At least one column, because CellRect divides by the count.
    FColumnCount = qMax(1, value);
    AlignControls();
}

void TGridPanel::SetRowCount(int value) {
    FRowCount = qMax(1, value);
    AlignControls();
}

QRect TGridPanel::CellRect(int column, int row) const {
    const QRect area = AlignRect();
    // Both edges are computed from the full width, so rounding leaves no gaps: 100 pixels in 3
    // columns give widths 33, 33 and 34.
    const int x0 = area.left() + area.width() * column / FColumnCount;
    const int x1 = area.left() + area.width() * (column + 1) / FColumnCount;
    const int y0 = area.top() + area.height() * row / FRowCount;
    const int y1 = area.top() + area.height() * (row + 1) / FRowCount;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void TGridPanel::AlignControls() {
    TPanel::AlignControls();
    int cell = 0;
    for (TControl* c : ControlList()) {
        if (!c->Visible() || c->Align() != alNone) continue;
        // Children beyond the last cell keep their bounds, such as a fifth in a 2 by 2 grid.
        if (cell >= FColumnCount * FRowCount) break;
        // Each child is centred in its cell at its own size.
        const QRect r = CellRect(cell % FColumnCount, cell / FColumnCount);
        const int w = qMin(c->Width(), r.width()), h = qMin(c->Height(), r.height());
        c->SetBounds(r.left() + (r.width() - w) / 2, r.top() + (r.height() - h) / 2, w, h);
        ++cell;
    }
}
