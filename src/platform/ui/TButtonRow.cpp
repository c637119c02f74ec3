/*
 * Places each button at a running position and then moves that position past it, so the order of
 * the calls is the layout. The public templates create the button and hand it to Arrange, which
 * derives its keys and picture from the role. With left 10, width 75 and gap 6, the second button
 * of a horizontal row starts at 91.
 */
#include "platform/ui/TButtonRow.h"

#include "platform/ui/Resources.h"
#include "platform/ui/TBitBtn.h"

TButtonRow::TButtonRow(TComponent* owner, TWinControl* parent, int left, int top, int width, int height,
                       int gap, bool vertical)
    : FOwner(owner), FParent(parent), FLeft(left), FTop(top), FWidth(width), FHeight(height), FGap(gap),
      FVertical(vertical) {}

TButtonRow& TButtonRow::Width(int width) {
    FWidth = width;
    return *this;
}

TButtonRow& TButtonRow::Skip(int pixels) {
    (FVertical ? FTop : FLeft) += pixels;
    return *this;
}

void TButtonRow::Arrange(TButton* button, const QString& name, const QString& caption, int modalResult,
                         Role role) {
    button->SetName(name);
    button->SetParent(FParent);
    button->SetCaption(caption);
    button->SetModalResult(modalResult);
    button->SetDefault(role == Role::Ok || role == Role::Close);
    button->SetCancel(role == Role::Cancel || role == Role::Close);
    button->SetBounds(FLeft, FTop, FWidth, FHeight);
    if (auto* bit = qobject_cast<TBitBtn*>(button)) {
        const QString glyph = role == Role::Ok       ? QStringLiteral("BBOK")
                              : role == Role::Cancel ? QStringLiteral("BBCANCEL")
                              : role == Role::Close  ? QStringLiteral("BBCLOSE")
                                                     : QString();
        // Asking first avoids the EResNotFound that LoadBitmapResource raises for an unknown name;
        // the button then keeps the glyph it has.
        if (!glyph.isEmpty() && HasBitmapResource(glyph)) {
            bit->SetNumGlyphs(2);
            bit->SetGlyph(LoadBitmapResource(glyph));
        }
    }
    (FVertical ? FTop : FLeft) += (FVertical ? FHeight : FWidth) + FGap;
}
