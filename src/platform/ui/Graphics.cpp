/*
 * Converts TColor numbers to and from Qt colours and into text. Two tables drive it: the palette,
 * indexed by the low byte of a system colour, and a name list searched from the front.
 * ColorToQColor settles clNone and clDefault first, resolves system colours through ColorToRGB and
 * then splits the bytes. The way back builds plain RGB numbers, so a system colour does not
 * survive a round trip.
 */
#include "platform/ui/Graphics.h"

#include <QString>

namespace {

// The system palette: the desktop defaults users expect from this kind of application.
constexpr TColor kSystemColors[] = {
    RGB(200, 200, 200), // clScrollBar
    RGB(0, 0, 0),       // clBackground
    RGB(153, 180, 209), // clActiveCaption
    RGB(191, 205, 219), // clInactiveCaption
    RGB(240, 240, 240), // clMenu
    RGB(255, 255, 255), // clWindow
    RGB(100, 100, 100), // clWindowFrame
    RGB(0, 0, 0),       // clMenuText
    RGB(0, 0, 0),       // clWindowText
    RGB(0, 0, 0),       // clCaptionText
    RGB(180, 180, 180), // clActiveBorder
    RGB(244, 247, 252), // clInactiveBorder
    RGB(171, 171, 171), // clAppWorkSpace
    RGB(0, 120, 215),   // clHighlight
    RGB(255, 255, 255), // clHighlightText
    RGB(240, 240, 240), // clBtnFace
    RGB(160, 160, 160), // clBtnShadow
    RGB(109, 109, 109), // clGrayText
    RGB(0, 0, 0),       // clBtnText
    RGB(0, 0, 0),       // clInactiveCaptionText
    RGB(255, 255, 255), // clBtnHighlight
    RGB(105, 105, 105), // cl3DDkShadow
    RGB(227, 227, 227), // cl3DLight
    RGB(0, 0, 0),       // clInfoText
    RGB(255, 255, 225), // clInfoBk
    RGB(0, 0, 0),       // (unused index)
    RGB(0, 102, 204),   // clHotLight
    RGB(185, 209, 234), // clGradientActiveCaption
    RGB(215, 228, 242), // clGradientInactiveCaption
    RGB(0, 120, 215),   // clMenuHighlight
    RGB(240, 240, 240), // clMenuBar
};

struct NamedColor {
    TColor color;
    const char* name;
};
// ColorToString takes the first match, so a second name for the same number has no effect unless
// it stands earlier in the list.
constexpr NamedColor kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clBtnFace, "clBtnFace"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clGrayText, "clGrayText"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clBtnHighlight, "clBtnHighlight"},
    {clMenu, "clMenu"},
    {clMenuText, "clMenuText"},
    {clAppWorkSpace, "clAppWorkSpace"},
};

} // namespace

bool IsSystemColor(TColor color) {
    // The whole top byte must be 0x80. Other numbers with the high bit set, such as 0xFF000000, do
    // not count as system colours.
    return (unsigned(color) & 0xFF000000u) == 0x80000000u;
}

TColor ColorToRGB(TColor color) {
    if (IsSystemColor(color)) {
        const unsigned index = unsigned(color) & 0xFF;
        // The table has 31 entries: 0x8000000F picks entry 15, while 0x8000001F (31) lies past the
        // end and gives black.
        return index < std::size(kSystemColors) ? kSystemColors[index] : clBlack;
    }
    return color;
}

QColor ColorToQColor(TColor color) {
    if (color == clNone) return QColor(0, 0, 0, 0);
    // Must come before ColorToRGB, which would return clDefault unchanged and leave its raw bytes
    // to be read as a colour.
    if (color == clDefault) color = clWindow;
    const TColor rgb = ColorToRGB(color);
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

QString ColorToString(TColor color) {
    for (const NamedColor& n : kNames)
        if (n.color == color) return QString::fromLatin1(n.name);
    // Pads to eight digits, so pure red (255) would read $000000FF if it had no name.
    return QStringLiteral("$%1").arg(uint(color), 8, 16, QLatin1Char('0')).toUpper();
}
