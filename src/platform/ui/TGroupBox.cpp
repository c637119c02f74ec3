/*
 * Shows the caption as the QGroupBox title and keeps aligned children below it.
 */
#include "platform/ui/TGroupBox.h"

#include <QGroupBox>

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QGroupBox>()) {
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

QGroupBox* TGroupBox::GroupBox() const {
    return static_cast<QGroupBox*>(Widget());
}
void TGroupBox::TextChanged() {
    GroupBox()->setTitle(FText);
}

void TGroupBox::FontChanged() {
    TWinControl::FontChanged();
    // AlignRect takes its top from the font height, so a new font moves the area and the children
    // must be aligned again.
    AlignControls();
}

QRect TGroupBox::AlignRect() const {
    const int top = QFontMetrics(GroupBox()->font()).height() + 2;
    return QRect(2, top, qMax(0, ClientWidth() - 4), qMax(0, ClientHeight() - top - 2));
}
