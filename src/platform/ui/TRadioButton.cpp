/*
 * Wraps a QRadioButton and turns its toggled signal into Click(), whether the user or SetChecked()
 * caused the change.
 */
#include "platform/ui/TRadioButton.h"

#include <QRadioButton>

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QRadioButton>()) {
    RadioButton()->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(RadioButton(), &QRadioButton::toggled, this, [this](bool on) {
        // toggled also fires for the button that loses the check; only the newly checked one
        // clicks.
        if (on) SafeCall([this] { Click(); });
    });
    SetParentColor(true);
    SetBounds(0, 0, 113, 17);
}

QRadioButton* TRadioButton::RadioButton() const {
    return static_cast<QRadioButton*>(Widget());
}
bool TRadioButton::Checked() const {
    return RadioButton()->isChecked();
}
void TRadioButton::SetChecked(bool value) {
    RadioButton()->setChecked(value);
}
void TRadioButton::TextChanged() {
    RadioButton()->setText(FText);
}
