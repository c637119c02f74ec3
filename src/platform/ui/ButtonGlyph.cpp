/*
 * Cuts a button's glyph strip into one image per state and packs them into a QIcon. GlyphIcon gets
 * each picture from GlyphImage, so both follow the same fallbacks when the strip is short.
 */
#include "platform/ui/ButtonGlyph.h"

#include <QPixmap>

QImage GlyphImage(const TBitmap& glyph, int numGlyphs, TButtonState state) {
    if (glyph.Empty()) return QImage();
    const int count = qBound(1, numGlyphs, 4);
    const QList<QImage> images = SplitGlyphs(MaskedImage(glyph.Image(), glyph.TransparentColor()), count);
    // The enumerators follow the strip order, so a state is its own index. With two images bsDown
    // (2) fails this test and ends at the up image.
    if (state < count) return images.at(state);
    if (state == bsDisabled) return DisabledImage(images.at(bsUp));
    return images.at(bsUp);
}

QIcon GlyphIcon(const TBitmap& glyph, int numGlyphs) {
    QIcon icon;
    if (glyph.Empty()) return icon;
    icon.addPixmap(QPixmap::fromImage(GlyphImage(glyph, numGlyphs, bsUp)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(GlyphImage(glyph, numGlyphs, bsDisabled)), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(GlyphImage(glyph, numGlyphs, bsDisabled)), QIcon::Disabled, QIcon::On);
    icon.addPixmap(QPixmap::fromImage(GlyphImage(glyph, numGlyphs, bsExclusive)), QIcon::Normal, QIcon::On);
    icon.addPixmap(QPixmap::fromImage(GlyphImage(glyph, numGlyphs, bsDown)), QIcon::Active, QIcon::On);
    return icon;
}
