/*
 * Turns the alignment, wrapping, font and colour of a prepared text box into Qt terms and measures
 * the height its text needs.
 */
#include "platform/report/TfrxTextMetrics.h"

#include "platform/ui/TApplication.h"

#include <QColor>
#include <QFontMetricsF>

namespace {
/// A paint device of 96 dots per inch: one device pixel is one report unit.
const QImage& UnitDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // 96 dots per inch divided by 0.0254 metres per inch is about 3779.5, rounded to 3780 dots
        // per metre.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}
} // namespace

int frxTextFlags(const TfrxPreparedObject& o) {
    int flags = 0;
    switch (o.HAlign) {
    case haLeft:
        flags |= Qt::AlignLeft;
        break;
    case haRight:
        flags |= Qt::AlignRight;
        break;
    case haCenter:
        flags |= Qt::AlignHCenter;
        break;
    case haBlock:
        flags |= Qt::AlignJustify;
        break;
    }
    switch (o.VAlign) {
    case vaTop:
        flags |= Qt::AlignTop;
        break;
    case vaBottom:
        flags |= Qt::AlignBottom;
        break;
    case vaCenter:
        flags |= Qt::AlignVCenter;
        break;
    }
    if (o.WordWrap) flags |= Qt::TextWordWrap;
    return flags;
}

double frxTextHeight(const TfrxPreparedObject& o) {
    // Qt's font classes need a running GUI application.
    EnsureGuiApplication();
    if (o.Text.isEmpty()) return 2 * o.GapY;
    QFontMetricsF metrics(o.Font, &UnitDevice());
    // Padding counts on both sides: a width of 100 with a GapX of 2 leaves 96. The minimum of 1
    // keeps the layout width positive in very narrow boxes.
    const double width = std::max(1.0, o.Rect.width() - 2 * o.GapX);
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, width, 1e6), frxTextFlags(o) & ~Qt::AlignVertical_Mask, o.Text);
    return bounds.height() + 2 * o.GapY;
}

QColor frxColor(TColor color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
