/*
 * Routes the Qt clicked signal to the virtual Click, which gives the parent form its modal result
 * before the inherited click runs, so the form already has the result by then.
 */
#include "platform/ui/TButton.h"

#include "platform/ui/TCustomForm.h"

#include <QPushButton>

TButton::TButton(TComponent* AOwner) : TButton(AOwner, NewWidget<QPushButton>()) {}

TButton::TButton(TComponent* AOwner, QAbstractButton* button) : TWinControl(AOwner, button) {
    button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button, &QAbstractButton::clicked, this, [this] { SafeCall([this] { Click(); }); });
    SetBounds(0, 0, 75, 25);
}

QAbstractButton* TButton::Button() const {
    return static_cast<QAbstractButton*>(Widget());
}

void TButton::TextChanged() {
    Button()->setText(FText);
}

void TButton::SetDefault(bool value) {
    FDefault = value;
    // Other button widgets passed to the protected constructor only keep the flag.
    if (auto* push = qobject_cast<QPushButton*>(Button())) push->setDefault(value);
}

void TButton::Click() {
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm()) form->SetModalResult(FModalResult);
    TWinControl::Click();
}
