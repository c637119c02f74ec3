/*
 * Stores the label's settings in plain fields and passes them on to an inner QLabel, which does
 * the drawing. The overridden hooks react when the base class reports a new text, font or colour.
 * Since AutoSize starts on, a size set by hand lasts only until the next such adjustment.
 */
#pragma once
// A text label; AutoSize fits it to its caption, FocusControl takes the focus for its '&' key.

#include "platform/ui/TControl.h"

class QLabel;
class TWinControl;

class TLabel : public TControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int Layout READ Layout WRITE SetLayout)

public:
    explicit TLabel(TComponent* AOwner = nullptr);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);
    int Layout() const { return FLayout; }
    void SetLayout(int value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* control);

    QLabel* Label() const;

protected:
    void TextChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Does nothing while AutoSize is off or the component is loading.
    void AdjustBounds();
    void ApplyAlignment();

    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
    int FAlignment = taLeftJustify;
    int FLayout = tlTop;
    // Not owned; Notification() resets it when that control is destroyed.
    TWinControl* FFocusControl = nullptr;
};
