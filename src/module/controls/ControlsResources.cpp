/*
 * Draws button pictures in code, with one small paint function per picture, and offers them to the
 * program as named bitmap resources. RegisterControlsBitmaps pairs each name with its function and
 * registers a callback; when called, the callback runs Strip, which paints the glyph on a 25 x 25
 * canvas and puts a greyed copy beside it. The paint functions share the colours, and their
 * coordinates are pixels of that canvas.
 */
#include "module/controls/ControlsResources.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int GlyphSize = 25;
// The transparent colour (the bottom-left pixel): close to the button face, so that smoothed edges
// blend into it.
const QColor Transparent(0xF0, 0xF0, 0xF1);
const QColor Blue(0x2F, 0x7C, 0xBB); // the suite's title blue
const QColor Green(0x2E, 0x8B, 0x3A);
const QColor Red(0xC0, 0x39, 0x2B);
const QColor Ink(0x24, 0x3B, 0x55);

using Painter = void (*)(QPainter& p);

/// A 50 x 25 strip: the picture, then its greyed copy.
QImage Strip(Painter paint) {
    QImage glyph(GlyphSize, GlyphSize, QImage::Format_RGB888);
    glyph.fill(Transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // Drawing must be finished before the image is read, both for the strip and for the grey copy.
    p.end();
    QImage strip(2 * GlyphSize, GlyphSize, QImage::Format_RGB888);
    strip.fill(Transparent);
    QPainter s(&strip);
    s.drawImage(0, 0, glyph);
    // The disabled glyph: the same shapes in grey, on the transparent colour.
    QImage grey = glyph;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const QColor c = grey.pixelColor(x, y);
            // Exact background pixels are kept, so the second glyph has the same transparent
            // colour; smoothed edge pixels differ from it and are greyed.
            if (c == Transparent) continue;
            // Maps brightness 0..255 to the light range 150..235, which fades the glyph but keeps
            // some contrast. Blue has qGray 107, giving 150 + 35 = 185.
            const int v = 150 + qGray(c.rgb()) / 3;
            grey.setPixelColor(x, y, QColor(v, v, v));
        }
    s.drawImage(GlyphSize, 0, grey);
    return strip;
}

// The base lies 8 pixels behind the tip, to the right of it for a left arrow. Rows 6 to 19 match
// the height of Bar.
void Arrow(QPainter& p, int tipX, bool left) {
    QPainterPath path;
    const int back = left ? tipX + 8 : tipX - 8;
    path.moveTo(back, 6);
    path.lineTo(tipX, 12.5);
    path.lineTo(back, 19);
    path.closeSubpath();
    p.fillPath(path, Blue);
}

void Bar(QPainter& p, int x) {
    p.fillRect(QRectF(x, 6, 3, 13), Blue);
}

// The arrows cover x 9 to 17 and 14 to 22, so they overlap by 3 pixels. Ultimo is this picture
// mirrored about x = 12.5.
void Primero(QPainter& p) {
    Bar(p, 5);
    Arrow(p, 9, true);
    Arrow(p, 14, true);
}
void Anterior(QPainter& p) {
    Arrow(p, 8, true);
    Arrow(p, 13, true);
}
void Proximo(QPainter& p) {
    Arrow(p, 17, false);
    Arrow(p, 12, false);
}
void Ultimo(QPainter& p) {
    Bar(p, 17);
    Arrow(p, 16, false);
    Arrow(p, 11, false);
}
void Insertar(QPainter& p) {
    p.fillRect(QRectF(11, 5, 3, 15), Green);
    p.fillRect(QRectF(5, 11, 15, 3), Green);
}
void Borrar(QPainter& p) {
    p.fillRect(QRectF(5, 11, 15, 3), Red);
}
void Editar(QPainter& p) {
    p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 18), QPointF(17, 8));
    p.setPen(QPen(QColor(0xE0, 0xA0, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 8), QPointF(19, 6));
    p.setPen(QPen(Ink, 1.5));
    p.drawLine(QPointF(5, 20), QPointF(9, 20));
}
void Aplicar(QPainter& p) {
    p.setPen(QPen(Green, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(6, 13), QPointF(10.5, 17.5), QPointF(19, 7)}));
}
void Cancelar(QPainter& p) {
    p.setPen(QPen(Red, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(18, 18));
    p.drawLine(QPointF(18, 7), QPointF(7, 18));
}
void Refrescar(QPainter& p) {
    p.setPen(QPen(Blue, 2.5, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock: the arc runs
    // from 70 to 360 degrees, and the arrow head sits at its start.
    p.drawArc(QRectF(6, 6, 13, 13), 70 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(13, 3);
    head.lineTo(18.5, 6.5);
    head.lineTo(13, 10);
    head.closeSubpath();
    p.fillPath(head, Blue);
}
void Fecha(QPainter& p) {
    const QRectF page(4, 5, 17, 16);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.fillRect(QRectF(4, 5, 17, 5), Blue);
    p.fillRect(QRectF(7, 3, 2, 4), Ink);
    p.fillRect(QRectF(16, 3, 2, 4), Ink);
    // Cells are 4 pixels apart across and 3 down; the red one, row 1 and column 2, is at x = 14, y
    // = 15.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.fillRect(QRectF(6 + col * 4, 12 + row * 3, 2, 2), row == 1 && col == 2 ? Red : Ink);
}

} // namespace

void RegisterControlsBitmaps() {
    static bool done = false;
    if (done) return;
    done = true;
    const struct {
        const char* name;
        Painter paint;
    } pictures[] = {{"DBN_PRIMERO", Primero},
                    {"DBN_ANTERIOR", Anterior},
                    {"DBN_PROXIMO", Proximo},
                    {"DBN_ULTIMO", Ultimo},
                    {"DBN_INSERTAR", Insertar},
                    {"DBN_BORRAR", Borrar},
                    {"DBN_EDITAR", Editar},
                    {"DBN_APLICAR", Aplicar},
                    {"DBN_CANCELAR", Cancelar},
                    {"DBN_REFRESCAR", Refrescar},
                    {"Fecha", Fecha}};
    for (const auto& picture : pictures) {
        const QString name = QString::fromLatin1(picture.name);
        // A picture the program already has (a form's own) is kept.
        if (HasBitmapResource(name)) continue;
        // The function pointer is captured by value because the pictures array is local and the
        // callback may run after it is gone.
        const Painter paint = picture.paint;
        RegisterBitmapResource(name, [paint] { return Strip(paint); });
    }
}
