#pragma once
// Button pictures: a glyph strip of NumGlyphs equal images side by side, in the host's order
// (up, disabled, down, exclusive); the bottom-left pixel's colour is transparent.

#include "platform/ui/TBitmap.h"

#include <QIcon>

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

/// The image a button shows in `state`; a missing disabled image is greyed from the up image,
/// a missing down or exclusive image is the up image.
QImage GlyphImage(const TBitmap& glyph, int numGlyphs, TButtonState state);
/// The Qt icon with every state of the glyph.
QIcon GlyphIcon(const TBitmap& glyph, int numGlyphs);
