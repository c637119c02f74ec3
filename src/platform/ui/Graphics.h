#pragma once
// Colour helpers: TColor numbers (0x00BBGGRR, system colours, clNone) to and from Qt colours.

#include "platform/ui/UITypes.h"

#include <QColor>

/// The colour number of red, green and blue parts (0..255 each).
constexpr TColor RGB(int r, int g, int b) {
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
/// The plain 0x00BBGGRR number of a colour: a system colour resolves through the system palette;
/// clNone and clDefault stay as they are.
TColor ColorToRGB(TColor color);
/// The Qt colour of a TColor; clNone gives a fully transparent colour.
QColor ColorToQColor(TColor color);
/// The TColor of a Qt colour (alpha ignored).
TColor QColorToColor(const QColor& color);
bool IsSystemColor(TColor color);
/// The host name of a colour ("clBtnFace") or its hexadecimal number ("$00FF8000").
QString ColorToString(TColor color);
