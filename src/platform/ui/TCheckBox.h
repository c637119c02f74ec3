/*
 * Keeps the check state in one field that both Checked and State read, so the two views cannot
 * disagree.
 */
#pragma once
// A check box; OnClick runs whenever the state changes, by the user or by setting Checked.

#include "platform/ui/TWinControl.h"

class QCheckBox;

class TCheckBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(int State READ State WRITE SetState)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)

public:
    explicit TCheckBox(TComponent* AOwner = nullptr);

    // A grayed box counts as not checked.
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    int State() const { return FState; }
    void SetState(int value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value);

    QCheckBox* CheckBox() const;

protected:
    void TextChanged() override;
    // Click already follows from the state change.
    bool ClickOnMouseUp() const override { return false; }

private:
    // Compared with each new state to tell a real change from the widget's echo.
    int FState = cbUnchecked;
    bool FAllowGrayed = false;
};
