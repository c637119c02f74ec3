#pragma once
// A panel: a container with raised or lowered bevels and an optional centred caption.

#include "platform/ui/TWinControl.h"

class TPanel : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)

public:
    explicit TPanel(TComponent* AOwner = nullptr);

    int BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(int value);
    int BevelInner() const { return FBevelInner; }
    void SetBevelInner(int value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    int Alignment() const { return FAlignment; }
    /// The caption as drawn: cut at the end with "…" when it is wider than the panel, so that its
    /// start stays readable.
    QString ShownCaption() const;
    void SetAlignment(int value);

protected:
    // The caption is painted by hand, so a new text needs a repaint to show.
    void TextChanged() override { Widget()->update(); }
    QRect AlignRect() const override;

private:
    // paintEvent() reads the private fields directly.
    friend class PanelWidget;
    int FBevelOuter = bvRaised;
    // bvNone takes no room, so by default only the outer bevel insets the children.
    int FBevelInner = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    int FAlignment = taCenter;
};
