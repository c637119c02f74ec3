#pragma once
// A radio button; the buttons of one parent exclude each other. OnClick runs when it becomes checked.

#include "platform/ui/TWinControl.h"

class QRadioButton;

class TRadioButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TRadioButton(TComponent* AOwner = nullptr);

    bool Checked() const;
    void SetChecked(bool value);
    QRadioButton* RadioButton() const;

protected:
    void TextChanged() override;
    bool ClickOnMouseUp() const override { return false; }
};
