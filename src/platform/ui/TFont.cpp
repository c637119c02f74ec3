/*
 * Stores the font attributes and reports real changes only: setters return early on an equal
 * value, otherwise they store it and call OnChange if one is set.
 */
#include "platform/ui/TFont.h"

#include <cstdlib>

TFont::TFont() : FName(QStringLiteral("Tahoma")), FSize(8), FColor(clWindowText) {}

void TFont::SetName(const QString& value) {
    if (value == FName) return;
    FName = value;
    Changed();
}

void TFont::SetSize(int value) {
    if (value == FSize) return;
    FSize = value;
    Changed();
}

void TFont::SetHeight(int value) {
    // Drops the sign and rounds to the nearest point at 96 dpi: -11 gives (792 + 48) / 96 = 8, and
    // Height() turns 8 back into -11.
    SetSize((std::abs(value) * 72 + 48) / 96);
}

void TFont::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TFont::Assign(const TFont& source) {
    if (*this == source) return;
    FName = source.FName;
    FSize = source.FSize;
    FColor = source.FColor;
    FStyle = source.FStyle;
    // The fields are copied directly, since going through the setters would notify once per
    // attribute.
    Changed();
}

bool TFont::operator==(const TFont& other) const {
    return FName == other.FName && FSize == other.FSize && FColor == other.FColor && FStyle == other.FStyle;
}

QFont TFont::ToQFont() const {
    QFont font(FName);
    // Qt rejects point sizes of zero or less, so 1 is the floor.
    font.setPointSize(qMax(1, FSize));
    font.setBold(FStyle & fsBold);
    font.setItalic(FStyle & fsItalic);
    font.setUnderline(FStyle & fsUnderline);
    font.setStrikeOut(FStyle & fsStrikeOut);
    return font;
}

void TFont::Changed() {
    if (OnChange) OnChange();
}
