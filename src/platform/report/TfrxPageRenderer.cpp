/*
 * Paints a prepared page by walking its objects in list order, so a later object covers an earlier
 * one. Rectangles are scaled from report units to device pixels, then fill, content and frame go
 * on top of each other. RenderToImage only sets up a bitmap and hands it to the same Draw that
 * printing uses, which keeps screen and paper alike.
 */
#include "platform/report/TfrxPageRenderer.h"

#include "platform/report/TfrxTextMetrics.h"
#include "platform/ui/TApplication.h"

#include <QPainter>
#include <QPen>

namespace {

QRectF Scaled(const QRectF& r, double s) {
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

void DrawFrame(QPainter& painter, const TfrxPreparedObject& o, const QRectF& r, double s) {
    if (!o.Frame) return;
    QPen pen(frxColor(o.FrameColor));
    // Half a pixel is the thinnest pen: a width of 1 at scale 0.25 would give 0.25 and is raised
    // to 0.5, so frames stay visible when zoomed out.
    pen.setWidthF(std::max(0.5, o.FrameWidth * s));
    painter.setPen(pen);
    if (o.Frame & ftTop) painter.drawLine(r.topLeft(), r.topRight());
    if (o.Frame & ftBottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (o.Frame & ftLeft) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (o.Frame & ftRight) painter.drawLine(r.topRight(), r.bottomRight());
}

// Unstretched pictures scale with the page, and stretched ones fill the box unless the aspect
// ratio is kept. A 200x100 image kept in a 100x100 box becomes 100x50 at the top, or 25 lower with
// Center.
QRectF PictureRect(const TfrxPreparedObject& o, const QRectF& r, double s) {
    QSizeF size = o.Image.size();
    if (o.Stretched) {
        if (!o.KeepAspectRatio) return r;
        size.scale(r.size(), Qt::KeepAspectRatio);
    } else {
        size *= s; // one image pixel per report unit
    }
    QRectF target(r.topLeft(), size);
    if (o.Center) target.moveCenter(r.center());
    return target;
}

} // namespace

void TfrxPageRenderer::Draw(QPainter& painter, const TfrxPreparedPage& page, double s) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TfrxPreparedObject& o : page.Objects) {
        const QRectF r = Scaled(o.Rect, s);
        if (o.Kind != TfrxPreparedObject::pkLine && o.Fill != clNone) painter.fillRect(r, frxColor(o.Fill));
        switch (o.Kind) {
        case TfrxPreparedObject::pkText: {
            painter.setFont(o.Font);
            painter.setPen(frxColor(o.FontColor));
            const QRectF inner = r.adjusted(o.GapX * s, o.GapY * s, -o.GapX * s, -o.GapY * s);
            // A text larger than its box is clipped to it by drawText itself; a clip of our own
            // for every text would cost the PDF a saved state each.
            painter.drawText(inner, frxTextFlags(o), o.Text);
            break;
        }
        case TfrxPreparedObject::pkPicture:
            if (!o.Image.isNull()) painter.drawImage(PictureRect(o, r, s), o.Image);
            break;
        case TfrxPreparedObject::pkLine: {
            QPen pen(frxColor(o.FrameColor));
            pen.setWidthF(std::max(0.5, o.FrameWidth * s));
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        }
        // A line uses the frame's colour and width for its own stroke, so it gets no frame around
        // it.
        if (o.Kind != TfrxPreparedObject::pkLine) DrawFrame(painter, o, r, s);
    }
    painter.restore();
}

QImage TfrxPageRenderer::RenderToImage(const TfrxPreparedPage& page, double dpi) {
    EnsureGuiApplication();
    const double s = dpi / 96.0;
    QImage image(QSize(int(page.WidthUnits() * s + 0.5), int(page.HeightUnits() * s + 0.5)),
                 QImage::Format_RGB32);
    // Fonts are in points, which Qt turns into pixels by the image's resolution, so this must be
    // set before the painter starts or text would not grow with the boxes. 96 dpi gives 3779.5
    // dots per metre, rounded to 3780.
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, page, s);
    return image;
}
