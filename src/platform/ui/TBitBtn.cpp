/*
 * Turns a kind number into caption, glyph, modal result and key roles through one table, and
 * passes each glyph change on to the Qt button's icon; a close button shuts its form instead of
 * clicking.
 */
#include "platform/ui/TBitBtn.h"

#include "platform/ui/Resources.h"
#include "platform/ui/TCustomForm.h"

#include <QPushButton>

namespace {

struct KindInfo {
    const char* caption;
    const char* glyph;
    int modalResult;
};

// Rows are indexed by the TBitBtnKind value, so their order must match the enum: bkYes is 4 and
// picks the &Yes row.
constexpr KindInfo kKinds[] = {
    {"", "", mrNone},
    {"OK", "BBOK", mrOk},
    {"Cancel", "BBCANCEL", mrCancel},
    {"&Help", "BBHELP", mrNone},
    {"&Yes", "BBOK", mrYes},
    {"&No", "BBCANCEL", mrNo},
    {"&Close", "BBCLOSE", mrNone},
    {"Abort", "BBCANCEL", mrAbort},
    {"&Retry", "BBRETRY", mrRetry},
    {"&Ignore", "BBIGNORE", mrIgnore},
    {"&All", "BBALL", mrAll},
};

} // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(int value) {
    FKind = qBound(0, value, int(std::size(kKinds)) - 1);
    if (FKind == bkCustom) return;
    const KindInfo& info = kKinds[FKind];
    SetCaption(QString::fromLatin1(info.caption));
    SetModalResult(info.modalResult);
    SetDefault(FKind == bkOK || FKind == bkYes);
    SetCancel(FKind == bkCancel || FKind == bkNo);
    const QString glyph = QString::fromLatin1(info.glyph);
    if (HasBitmapResource(glyph)) {
        // Set before SetGlyph, whose GlyphChanged call already cuts the strip by this count.
        FNumGlyphs = 2;
        SetGlyph(LoadBitmapResource(glyph));
    }
}

void TBitBtn::SetGlyph(const TBitmap& glyph) {
    FGlyph = glyph;
    GlyphChanged();
}

void TBitBtn::GlyphChanged() {
    Button()->setIcon(GlyphIcon(FGlyph, FNumGlyphs));
    const QImage up = GlyphImage(bsUp);
    if (!up.isNull()) Button()->setIconSize(up.size());
}

void TBitBtn::SetNumGlyphs(int value) {
    FNumGlyphs = qBound(1, value, 4);
    GlyphChanged();
}

void TBitBtn::Click() {
    if (FKind == bkClose) {
        // A button without a parent form falls through to the ordinary click.
        if (TCustomForm* form = GetParentForm()) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}
