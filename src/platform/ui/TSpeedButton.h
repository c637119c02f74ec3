#pragma once
// A flat-capable tool button with a glyph strip; buttons of one GroupIndex on the same parent
// stay down one at a time.

#include "platform/ui/ButtonGlyph.h"
#include "platform/ui/TWinControl.h"

class QToolButton;

class TSpeedButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)

public:
    explicit TSpeedButton(TComponent* AOwner = nullptr);

    TBitmap* Glyph() { return &FGlyph; }
    /// Replaces the picture (call GlyphChanged after drawing on Glyph() directly).
    void SetGlyph(const TBitmap& glyph);
    void GlyphChanged();
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    /// The image shown in a state, after splitting the glyph strip.
    QImage GlyphImage(TButtonState state) const { return ::GlyphImage(FGlyph, FNumGlyphs, state); }

    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }

    /// A user's click: toggles within the group, then OnClick.
    void Click() override;

    QToolButton* Button() const;

protected:
    void TextChanged() override;
    bool ClickOnMouseUp() const override { return false; }

private:
    void UpdateStyle();

    TBitmap FGlyph;
    int FNumGlyphs = 1;
    bool FFlat = false;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
};
