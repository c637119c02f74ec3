#pragma once
// A push button with a glyph; Kind gives the standard caption, glyph and modal result.

#include "platform/ui/ButtonGlyph.h"
#include "platform/ui/TButton.h"

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(int Kind READ Kind WRITE SetKind)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)

public:
    explicit TBitBtn(TComponent* AOwner = nullptr);

    int Kind() const { return FKind; }
    /// A standard kind sets caption, glyph, modal result, and Default (OK, Yes) or Cancel (Cancel, No).
    void SetKind(int value);
    TBitmap* Glyph() { return &FGlyph; }
    void SetGlyph(const TBitmap& glyph);
    void GlyphChanged();
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    QImage GlyphImage(TButtonState state) const { return ::GlyphImage(FGlyph, FNumGlyphs, state); }

    /// bkClose closes the form instead of running OnClick.
    void Click() override;

private:
    TBitmap FGlyph;
    int FNumGlyphs = 1;
    int FKind = bkCustom;
};
