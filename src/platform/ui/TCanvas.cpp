/*
 * Draws on an image the canvas does not own, which must outlive it. Drawing calls open a painter
 * of their own and close it on return, so pen, brush and font changes take effect at the next
 * call. On an empty image they do nothing.
 */
#include "platform/ui/TCanvas.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/TApplication.h"

#include <QFontMetrics>
#include <QPainter>

void TCanvas::LineTo(int x, int y) {
    if (FImage->isNull()) return;
    QPainter p(FImage);
    p.setPen(QPen(ColorToQColor(Pen.Color), Pen.Width));
    p.drawLine(FPen, QPoint(x, y));
    FPen = QPoint(x, y);
}

void TCanvas::FillRect(const QRect& rect) {
    if (FImage->isNull()) return;
    QPainter p(FImage);
    p.fillRect(rect, ColorToQColor(Brush.Color));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (FImage->isNull()) return;
    QPainter p(FImage);
    p.setPen(QPen(ColorToQColor(Pen.Color), Pen.Width));
    p.setBrush(Brush.Clear ? QBrush(Qt::NoBrush) : QBrush(ColorToQColor(Brush.Color)));
    // Qt's outline with a one-pixel pen covers one pixel more than the given size, hence the -1:
    // Rectangle(0, 0, 10, 10) passes 9 and touches pixels 0 to 9.
    p.drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (FImage->isNull()) return;
    QPainter p(FImage);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ColorToQColor(Pen.Color), Pen.Width));
    p.setBrush(Brush.Clear ? QBrush(Qt::NoBrush) : QBrush(ColorToQColor(Brush.Color)));
    p.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    if (FImage->isNull()) return;
    EnsureGuiApplication(); // text needs the font database
    QPainter p(FImage);
    const QFont font = Font.ToQFont();
    p.setFont(font);
    const QFontMetrics metrics(font);
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    if (!Brush.Clear) p.fillRect(box, ColorToQColor(Brush.Color));
    p.setPen(ColorToQColor(Font.Color()));
    // The caller gives the top of the text but Qt draws from the baseline: with y 5 and ascent 12
    // the baseline is 17.
    p.drawText(x, y + metrics.ascent(), text);
}

int TCanvas::TextWidth(const QString& text) const {
    EnsureGuiApplication();
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(text);
}
// The text is ignored, so even an empty string measures one line of the font.
int TCanvas::TextHeight(const QString&) const {
    EnsureGuiApplication();
    return QFontMetrics(Font.ToQFont()).height();
}

void TCanvas::Draw(int x, int y, const QImage& image) {
    if (FImage->isNull()) return;
    QPainter p(FImage);
    p.drawImage(x, y, image);
}

TColor TCanvas::Pixels(int x, int y) const {
    // Outside the image, or on an empty one, the answer is clNone.
    if (!FImage->valid(x, y)) return clNone;
    return QColorToColor(FImage->pixelColor(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (FImage->valid(x, y)) FImage->setPixelColor(x, y, ColorToQColor(color));
}
