/*
 * Keeps FState and the Qt check box in step in both directions and runs Click once per change. A
 * user's change arrives through stateChanged; a change from code goes through SetState.
 */
#include "platform/ui/TCheckBox.h"

#include <QCheckBox>

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QCheckBox>()) {
    CheckBox()->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(CheckBox(), &QCheckBox::stateChanged, this, [this](int state) {
        const int mapped = state == Qt::Checked            ? cbChecked
                           : state == Qt::PartiallyChecked ? cbGrayed
                                                           : cbUnchecked;
        if (mapped == FState) return;
        FState = mapped;
        SafeCall([this] { Click(); });
    });
    SetParentColor(true);
    SetBounds(0, 0, 97, 17);
}

QCheckBox* TCheckBox::CheckBox() const {
    return static_cast<QCheckBox*>(Widget());
}

void TCheckBox::SetState(int value) {
    // Without AllowGrayed a grayed request becomes unchecked, which may then equal the current
    // state and do nothing.
    if (value == cbGrayed && !FAllowGrayed) value = cbUnchecked;
    if (value == FState) return;
    // Stored before the widget changes, so the stateChanged handler finds no difference and Click
    // is not run twice.
    FState = value;
    CheckBox()->setCheckState(value == cbChecked  ? Qt::Checked
                              : value == cbGrayed ? Qt::PartiallyChecked
                                                  : Qt::Unchecked);
    Click();
}

void TCheckBox::SetAllowGrayed(bool value) {
    FAllowGrayed = value;
    CheckBox()->setTristate(value);
}

void TCheckBox::TextChanged() {
    CheckBox()->setText(FText);
}
