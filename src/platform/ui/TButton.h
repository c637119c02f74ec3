#pragma once
// A push button; its ModalResult ends a modal form, Default answers Enter, Cancel answers Escape.

#include "platform/ui/TWinControl.h"

class QAbstractButton;
class QPushButton;

class TButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)

public:
    explicit TButton(TComponent* AOwner = nullptr);

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }

    /// Sets the form's ModalResult (when the button has one), then runs OnClick.
    void Click() override;

    QAbstractButton* Button() const;

protected:
    TButton(TComponent* AOwner, QAbstractButton* button);
    void TextChanged() override;
    bool ClickOnMouseUp() const override { return false; }

private:
    int FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};
