#pragma once
// A scrolling container: the client area grows to hold every child; scroll bars appear as needed.

#include "platform/ui/TWinControl.h"

class QScrollArea;

class TScrollBox : public TWinControl {
    Q_OBJECT

public:
    explicit TScrollBox(TComponent* AOwner = nullptr);

    QWidget* ClientWidget() const override { return FClient; }
    int ClientWidth() const override;
    int ClientHeight() const override;
    void AlignControls() override;
    /// Scrolls so that the control is in view.
    void ScrollInView(TControl* control);

    QScrollArea* ScrollArea() const;

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Window; }

private:
    QWidget* FClient;

protected:
    void ControlsChanged() override { AlignControls(); }
};
