/*
 * Wraps a QToolButton whose pressed state is held in FDown, while Qt's checked flag only mirrors
 * it. A click goes from the clicked signal to Click(), which changes FDown through SetDown() and
 * then runs the inherited click. Glyph and caption changes both end in UpdateStyle().
 */
#include "platform/ui/TSpeedButton.h"

#include <QToolButton>

TSpeedButton::TSpeedButton(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QToolButton>()) {
    QToolButton* button = Button();
    button->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    QObject::connect(button, &QToolButton::clicked, this, [this] {
        // A checkable QToolButton has already toggled itself when clicked arrives, so this puts it
        // back to FDown and leaves the decision to Click().
        Button()->setChecked(FDown);
        SafeCall([this] { Click(); });
    });
    SetBounds(0, 0, 23, 22);
    UpdateStyle();
}

QToolButton* TSpeedButton::Button() const {
    return static_cast<QToolButton*>(Widget());
}

void TSpeedButton::SetGlyph(const TBitmap& glyph) {
    FGlyph = glyph;
    GlyphChanged();
}

void TSpeedButton::GlyphChanged() {
    const QImage up = GlyphImage(bsUp);
    Button()->setIcon(GlyphIcon(FGlyph, FNumGlyphs));
    if (!up.isNull()) Button()->setIconSize(up.size());
    UpdateStyle();
}

void TSpeedButton::SetNumGlyphs(int value) {
    FNumGlyphs = qBound(1, value, 4);
    GlyphChanged();
}

void TSpeedButton::SetFlat(bool value) {
    FFlat = value;
    Button()->setAutoRaise(value);
}

void TSpeedButton::SetGroupIndex(int value) {
    FGroupIndex = value;
    Button()->setCheckable(value != 0);
    if (value == 0) SetDown(false);
}

void TSpeedButton::SetDown(bool value) {
    if (FGroupIndex == 0) value = false;
    if (value == FDown) return;
    FDown = value;
    Button()->setChecked(value);
    // Releases the rest of the group: with A down, SetDown(true) on B calls SetDown(false) on A,
    // and the false value ends the chain there.
    if (value && Parent()) {
        for (TControl* c : Parent()->ControlList())
            if (auto* other = qobject_cast<TSpeedButton*>(c);
                other && other != this && other->FGroupIndex == FGroupIndex)
                other->SetDown(false);
    }
}

void TSpeedButton::Click() {
    if (FGroupIndex != 0) {
        // A button that is down stays down on a second click unless FAllowAllUp is set.
        if (!FDown)
            SetDown(true);
        else if (FAllowAllUp)
            SetDown(false);
    }
    TWinControl::Click();
}

void TSpeedButton::TextChanged() {
    Button()->setText(FText);
    UpdateStyle();
}

void TSpeedButton::UpdateStyle() {
    const bool glyph = !FGlyph.Empty();
    const bool text = !FText.isEmpty();
    Button()->setToolButtonStyle(glyph && text ? Qt::ToolButtonTextBesideIcon
                                 : glyph       ? Qt::ToolButtonIconOnly
                                               : Qt::ToolButtonTextOnly);
}
