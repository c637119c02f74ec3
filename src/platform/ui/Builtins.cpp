// The program's built-in pictures, drawn with QPainter in one flat style: strong outlines, a few
// clear colours, olive (the host's usual mask colour) as the transparent background.

#include "platform/ui/Resources.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/TApplication.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The other fixed colours and the mixed ones used below must stay different from this value: a
// glyph pixel of exactly this olive would vanish together with the background.
const QColor kKey(128, 128, 0); // clOlive: the bottom-left pixel, drawn transparent
const QColor kInk(38, 50, 56);
const QColor kBlue(30, 100, 190);
const QColor kDarkBlue(20, 60, 120);
const QColor kGreen(46, 125, 50);
const QColor kRed(198, 40, 40);
const QColor kYellow(249, 200, 40);
const QColor kPaper(255, 255, 255);
const QColor kGrey(120, 135, 145);
const QColor kLightGrey(210, 215, 220);
const QColor kMaroon(140, 30, 50);

using Painter = std::function<void(QPainter&, double)>; // draws on a 16-unit square

// Draws one glyph with alpha at `size` pixels.
QImage Draw(int size, const Painter& paint) {
    // The image starts fully transparent and keeps its alpha, so the result can still be greyed by
    // TwoStates before Strip turns it into solid and key pixels.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Pictures are described once on a 16-unit square and scaled to the wanted size. At 25 pixels
    // a unit is 25 / 16 = 1.5625 pixels, at 24 it is 1.5, at 16 exactly 1. Pen widths and font
    // sizes grow with it, since they pass through the same painter scale.
    const double unit = size / 16.0;
    p.scale(unit, unit);
    paint(p, unit);
    return image;
}

// Glyphs side by side on the key colour; half-covered pixels become solid or key, so that no
// olive fringe shows once the key is made transparent.
QImage Strip(const QList<QImage>& glyphs) {
    // The first glyph sets the cell size for the whole strip, so the list must not be empty and
    // the glyphs must share one size. Four 16 x 16 glyphs give a strip of 64 x 16.
    const int w = glyphs.first().width(), h = glyphs.first().height();
    QImage strip(w * int(glyphs.size()), h, QImage::Format_ARGB32);
    // The key shows wherever no glyph pixel is copied. The bottom-left pixel tells readers of the
    // strip which colour is transparent, so a picture must leave that corner of the first glyph
    // uncovered.
    strip.fill(kKey);
    for (int i = 0; i < glyphs.size(); ++i) {
        const QImage& g = glyphs[i];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QColor c = g.pixelColor(x, y);
                // Alpha below 110 of 255 leaves the key in place; from 110 up the pixel is copied
                // with its alpha dropped. An edge pixel of kBlue with alpha 128 becomes solid (30,
                // 100, 190), one with alpha 60 stays olive. The ARGB32 format keeps colour
                // unmultiplied by alpha, so such an edge pixel does not turn darker.
                if (c.alpha() >= 110) strip.setPixelColor(i * w + x, y, QColor(c.red(), c.green(), c.blue()));
            }
    }
    return strip;
}

// Even a single glyph passes through Strip, because that is where it gets its key-coloured ground
// and hard edges.
QImage OneState(int size, const Painter& paint) {
    return Strip({Draw(size, paint)});
}
// The disabled picture is made from the drawing while it still has real alpha; made from the
// finished strip it would have to deal with the olive ground as well. The order, normal first and
// disabled second, is the one button glyphs are read in. A size of 25 gives a strip of 50 x 25.
QImage TwoStates(int size, const Painter& paint) {
    const QImage normal = Draw(size, paint);
    return Strip({normal, DisabledImage(normal)});
}

// The width is in drawing units, not pixels: the default 1.2 comes out as 1.875 pixels on a
// 25-pixel glyph. Round caps reach half the width past the end points, which counts when a line
// runs close to the edge.
QPen Pen(const QColor& c, double w = 1.2) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with its top right corner cut off by 3 units. The default rectangle ends at x = 13, so
// the cut runs from (10, 1.5) to (13, 4.5). The ink pen and paper brush stay set afterwards, so
// callers choose their own before drawing anything different.
void Page(QPainter& p, const QRectF& r = QRectF(3, 1.5, 10, 13)) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
}

void Lines(QPainter& p, double x0, double x1, double y0, int n, const QColor& c = kGrey) {
    p.setPen(Pen(c, 1));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(x0, y0 + i * 2.2), QPointF(x1, y0 + i * 2.2));
}

// The handle leaves at 45 degrees. The rim crosses that diagonal at about 0.71 r on each axis, so
// starting at 0.75 r puts the handle just outside the lens and keeps the glass clear.
void Magnifier(QPainter& p, const QPointF& c, double r, const QColor& rim = kInk) {
    p.setPen(Pen(rim, 1.6));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(c, r, r);
    p.setPen(Pen(rim, 2.4));
    p.drawLine(c + QPointF(r * 0.75, r * 0.75), c + QPointF(r * 1.9, r * 1.9));
}

void Letter(QPainter& p, const QRectF& r, const QString& text, const QColor& c, double pixel) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qMax(1, int(pixel)));
    p.save();
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

// x is the left edge in both directions; the triangle is 6 units wide and centred on y = 8. With x
// = 4.5 it covers 4.5 to 10.5, its point at 10.5 when `right` is set and at 4.5 otherwise.
void Triangle(QPainter& p, double x, bool right, const QColor& c) {
    QPolygonF t;
    if (right)
        t << QPointF(x, 3.5) << QPointF(x + 6, 8) << QPointF(x, 12.5);
    else
        t << QPointF(x + 6, 3.5) << QPointF(x, 8) << QPointF(x + 6, 12.5);
    p.setPen(Pen(c.darker(130), 0.8));
    p.setBrush(c);
    p.drawPolygon(t);
}

// The tick spans x 3 to 13 and y 4 to 12; callers that want it elsewhere move the painter first.
// Without the empty brush drawPath would fill the area between the two strokes, as it closes open
// paths for filling.
void Check(QPainter& p, const QColor& c = kGreen, double w = 2.4) {
    p.setPen(Pen(c, w));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(3, 8.5);
    path.lineTo(6.5, 12);
    path.lineTo(13, 4);
    p.drawPath(path);
}

// Two strokes between the corners of a square from 4 to 12. Lines take no filling, so the brush is
// left alone.
void Cross(QPainter& p, const QColor& c = kRed, double w = 2.4) {
    p.setPen(Pen(c, w));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

// Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. Starting
// at 90 degrees and running 270 leaves the top right quarter open. The head sits at the start of
// the arc, near (8, 3), and points right into the gap, so the arrow reads as turning clockwise.
void CircularArrow(QPainter& p, const QColor& c) {
    p.setPen(Pen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
    QPolygonF head;
    head << QPointF(7.5, 0.8) << QPointF(11, 3) << QPointF(7.5, 5.4);
    p.setPen(Pen(c, 0.8));
    p.setBrush(c);
    p.drawPolygon(head);
}

// Built up in layers whose order matters: the outlined body and bottom ellipse first, then a fill
// without outline that hides the seam between them, then the lid over the top edge.
void Cylinder(QPainter& p, const QColor& c) {
    p.setPen(Pen(kInk, 1));
    p.setBrush(c);
    p.drawRect(QRectF(3, 4, 10, 9));
    p.drawEllipse(QRectF(3, 11, 10, 4));
    p.setPen(Qt::NoPen);
    // Inset by half a unit at each side so that the side outlines survive. It ends at y = 13, the
    // middle of the bottom ellipse, and so covers the upper half of that ellipse's outline and
    // leaves the lower curve.
    p.drawRect(QRectF(3.5, 4, 9, 9));
    p.setPen(Pen(kInk, 1));
    p.setBrush(c.lighter(140));
    p.drawEllipse(QRectF(3, 2, 10, 4));
    p.setPen(Pen(c.lighter(160), 0.8));
    // Starts at nine o'clock and runs 180 degrees through the bottom, giving a light band parallel
    // to the lower edge of the lid.
    p.drawArc(QRectF(3, 6, 10, 4), 180 * 16, 180 * 16);
}

// Both forms share the back with its tab. The open one adds a slanted front panel over it, ending
// on the same bottom edge at y = 13.5 and using the outline pen set here.
void Folder(QPainter& p, bool open) {
    p.setPen(Pen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 190, 70));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    if (open) {
        QPolygonF front;
        front << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
        p.setBrush(QColor(252, 215, 110));
        p.drawPolygon(front);
    }
}

// One shape for both states, told apart by three signs: a filled note is strong yellow with three
// dark lines and a red dot, an empty one is pale with a single grey line.
void Note(QPainter& p, bool withNotes) {
    p.setPen(Pen(QColor(150, 120, 0), 1));
    p.setBrush(withNotes ? kYellow : QColor(255, 245, 190));
    QPainterPath path;
    path.moveTo(2.5, 2);
    path.lineTo(13.5, 2);
    path.lineTo(13.5, 10.5);
    path.lineTo(10, 14);
    path.lineTo(2.5, 14);
    path.closeSubpath();
    p.drawPath(path);
    // These two strokes draw the fold of the cut corner at the bottom right. They must come before
    // Lines, which replaces the outline pen.
    p.drawLine(QPointF(13.5, 10.5), QPointF(10, 10.5));
    p.drawLine(QPointF(10, 10.5), QPointF(10, 14));
    Lines(p, 4.5, 11.5, 5, withNotes ? 3 : 1, withNotes ? kInk : kGrey);
    if (withNotes) {
        p.setPen(Pen(kRed.darker(120), 0.8));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(12.5, 3.5), 2.6, 2.6);
    }
}

// `rows` counts the rows below the header, so the height is divided by rows + 1. A table 9 high
// with 3 rows has bands of 2.25; with its top at 2.5 the dividers fall at 4.75, 7 and 9.25.
void Table(QPainter& p, const QRectF& r, int cols, int rows) {
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setBrush(QColor(190, 210, 235));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() / (rows + 1)));
    p.setPen(Pen(kGrey, 0.8));
    for (int c = 1; c < cols; ++c) {
        const double x = r.left() + r.width() * c / cols;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    // Runs up to and including `rows`, since the first divider is the lower edge of the header.
    // The bottom edge itself is already there from the outline.
    for (int i = 1; i <= rows; ++i) {
        const double y = r.top() + r.height() * i / (rows + 1);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

// Hands over a function that draws the picture rather than a finished image. Whatever such a
// function uses must therefore be held by value, as it may run after the registering code has
// returned.
void Register(const char* name, std::function<QImage()> make) {
    RegisterBitmapResource(QString::fromLatin1(name), std::move(make));
}

} // namespace

// Ties each resource name to its drawing. The names are the keys by which pictures are asked for,
// so renaming one here also means changing its users. The helpers nav, menu and bb fix the size
// and number of states of a group and copy the drawing into the function they return, because
// their own parameter is gone by then. Each glyph gets a fresh painter, so pens, brushes and
// shifts never carry over from one picture to the next.
void RegisterBuiltinBitmaps() {
    // Navigator buttons: 25 x 25 glyphs, normal and disabled side by side.
    const auto nav = [](Painter paint) { return [paint] { return TwoStates(25, paint); }; };
    // The bar covers 3 to 4.8 and the triangle 5.5 to 11.5. DBN_ULTIMO is the exact mirror about x
    // = 8, with its triangle at 4.5 to 10.5 and its bar at 11.2 to 13.
    Register("DBN_PRIMERO", nav([](QPainter& p, double) {
                 p.setPen(Pen(kDarkBlue, 0.8));
                 p.setBrush(kDarkBlue);
                 p.drawRect(QRectF(3, 3.5, 1.8, 9));
                 Triangle(p, 5.5, false, kBlue);
             }));
    Register("DBN_ANTERIOR", nav([](QPainter& p, double) { Triangle(p, 4.5, false, kBlue); }));
    Register("DBN_PROXIMO", nav([](QPainter& p, double) { Triangle(p, 5.5, true, kBlue); }));
    Register("DBN_ULTIMO", nav([](QPainter& p, double) {
                 Triangle(p, 4.5, true, kBlue);
                 // Triangle leaves its own outline pen and fill behind, so both are set again for
                 // the bar.
                 p.setPen(Pen(kDarkBlue, 0.8));
                 p.setBrush(kDarkBlue);
                 p.drawRect(QRectF(11.2, 3.5, 1.8, 9));
             }));
    Register("DBN_INSERTAR", nav([](QPainter& p, double) {
                 p.setPen(Pen(kGreen, 2.6));
                 p.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
                 p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
             }));
    Register("DBN_BORRAR", nav([](QPainter& p, double) {
                 p.setPen(Pen(kRed, 2.6));
                 p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
             }));
    // The pencil is drawn upright around the origin and then placed by the painter, which is moved
    // to the centre and turned 45 degrees clockwise. Its point at (0, 6.2) ends up near (3.6,
    // 12.4), at the lower left.
    Register("DBN_EDITAR", nav([](QPainter& p, double) {
                 p.save();
                 p.translate(8, 8);
                 p.rotate(45);
                 p.setPen(Pen(kInk, 0.9));
                 p.setBrush(kYellow);
                 p.drawRect(QRectF(-1.8, -6.5, 3.6, 9.5));
                 QPolygonF tip;
                 tip << QPointF(-1.8, 3) << QPointF(1.8, 3) << QPointF(0, 6.2);
                 p.setBrush(QColor(240, 210, 170));
                 p.drawPolygon(tip);
                 p.setBrush(kRed);
                 p.drawRect(QRectF(-1.8, -7.5, 3.6, 1.6));
                 p.restore();
             }));
    Register("DBN_APLICAR", nav([](QPainter& p, double) { Check(p); }));
    Register("DBN_CANCELAR", nav([](QPainter& p, double) { Cross(p); }));
    Register("DBN_REFRESCAR", nav([](QPainter& p, double) { CircularArrow(p, kBlue); }));

    // The date button: a calendar page, 25 x 25, two glyphs.
    Register("Fecha", [] {
        return TwoStates(25, [](QPainter& p, double) {
            p.setPen(Pen(kInk, 1));
            p.setBrush(kPaper);
            p.drawRect(QRectF(2.5, 3, 11, 11));
            p.setBrush(kRed);
            p.drawRect(QRectF(2.5, 3, 11, 3));
            p.setPen(Pen(kInk, 1.2));
            p.drawLine(QPointF(5, 1.8), QPointF(5, 4));
            p.drawLine(QPointF(11, 1.8), QPointF(11, 4));
            p.setPen(Qt::NoPen);
            p.setBrush(kGrey);
            // Twelve day cells, 2.3 units apart across and 2.1 down. The last one starts at (10.9,
            // 11.5) and ends at (12.3, 12.8), inside the page that ends at (13.5, 14).
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    p.drawRect(QRectF(4 + c * 2.3, 7.3 + r * 2.1, 1.4, 1.3));
            p.setBrush(kBlue);
            // Paints over the cell of column 2 and row 1, both counted from zero, so the offsets
            // must follow any change to the spacing in the loop above.
            p.drawRect(QRectF(4 + 2 * 2.3, 7.3 + 2.1, 1.4, 1.3));
        });
    });

    // Framework buttons: 16 x 16 glyphs, two states (32 x 16).
    Register("ZPFIELD", [] {
        return TwoStates(16, [](QPainter& p, double) {
            // The table ends at y = 11.5, which leaves room for the three dots centred on y = 14.
            Table(p, QRectF(1.5, 2.5, 13, 9), 2, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(kDarkBlue);
            for (int i = 0; i < 3; ++i)
                p.drawEllipse(QPointF(6 + i * 2.5, 14), 0.9, 0.9);
        });
    });
    Register("QBE", [] {
        return TwoStates(16, [](QPainter& p, double) {
            Page(p, QRectF(1.5, 1.5, 10, 13));
            Lines(p, 3.5, 9, 5, 3);
            Magnifier(p, QPointF(9.5, 9), 3.2, kDarkBlue);
        });
    });
    Register("ZNivel", [] {
        return TwoStates(16, [](QPainter& p, double) {
            p.setPen(Pen(kInk, 1));
            // The connecting lines run from the lower edge of the upper box at y = 5.5 to the top
            // of the lower boxes at y = 10, branching at y = 8.
            p.drawLine(QPointF(8, 5.5), QPointF(8, 8));
            p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
            p.drawLine(QPointF(3.5, 8), QPointF(3.5, 10));
            p.drawLine(QPointF(12.5, 8), QPointF(12.5, 10));
            p.setBrush(kBlue);
            p.drawRect(QRectF(5, 1.5, 6, 4));
            p.setBrush(kGreen);
            p.drawRect(QRectF(1, 10, 5, 4.5));
            p.drawRect(QRectF(10, 10, 5, 4.5));
        });
    });
    Register("ZsDivPol", [] {
        return TwoStates(16, [](QPainter& p, double) {
            p.setPen(Pen(kDarkBlue, 1));
            p.setBrush(QColor(120, 190, 240));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Qt::NoBrush);
            // The narrow ellipse has the same height as the globe and serves as a pair of
            // meridians. The land is drawn last so that it covers the grid lines.
            p.drawEllipse(QRectF(5, 1.5, 6, 13));
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            p.setPen(Pen(kGreen.darker(110), 0.8));
            p.setBrush(kGreen);
            QPolygonF land;
            land << QPointF(3.5, 4.5) << QPointF(7, 3.5) << QPointF(7.5, 7) << QPointF(4.5, 9.5)
                 << QPointF(3, 7);
            p.drawPolygon(land);
        });
    });
    Register("NOTAS", [] { return OneState(24, [](QPainter& p, double) { Note(p, false); }); });
    Register("NOTASB", [] { return OneState(24, [](QPainter& p, double) { Note(p, true); }); });

    // Tree pictures: closed folder, open folder, leaf, chosen leaf (16 x 16 each).
    Register("Hojas", [] {
        const auto leaf = [](const QColor& c) {
            return Draw(16, [c](QPainter& p, double) {
                p.setPen(Pen(c.darker(150), 1));
                p.setBrush(c);
                QPainterPath path;
                path.moveTo(3, 13);
                // Two curves, from the stem at (3, 13) to the tip at (13.5, 2.5) and back, enclose
                // the blade; the vein drawn afterwards follows the same diagonal.
                path.cubicTo(3, 5, 8, 2.5, 13.5, 2.5);
                path.cubicTo(13.5, 9, 9, 13, 3, 13);
                p.drawPath(path);
                p.setPen(Pen(c.darker(170), 0.8));
                p.drawLine(QPointF(3, 13), QPointF(10.5, 5.5));
            });
        };
        return Strip({Draw(16, [](QPainter& p, double) { Folder(p, false); }),
                      Draw(16, [](QPainter& p, double) { Folder(p, true); }), leaf(QColor(110, 180, 70)),
                      leaf(QColor(230, 150, 40))});
    });

    // Menu pictures, 16 x 16.
    const auto menu = [](Painter paint) { return [paint] { return OneState(16, paint); }; };
    Register("presentacion", menu([](QPainter& p, double) {
                 Page(p, QRectF(1.5, 1.5, 10, 13));
                 Lines(p, 3.5, 9, 5, 4);
                 Magnifier(p, QPointF(10, 9.5), 3, kDarkBlue);
             }));
    Register("confprint", menu([](QPainter& p, double) {
                 Page(p);
                 p.setPen(Pen(kBlue, 1));
                 p.setBrush(Qt::NoBrush);
                 p.drawRect(QRectF(5, 4.5, 6, 7.5));
                 Lines(p, 6, 10, 6.5, 2);
             }));
    // Drawn from back to front: the body hides the lower edge of the sheet going in, and the sheet
    // coming out lies over the body.
    Register("printer", menu([](QPainter& p, double) {
                 p.setPen(Pen(kInk, 1));
                 p.setBrush(kPaper);
                 p.drawRect(QRectF(4.5, 1.5, 7, 5));
                 p.setBrush(kGrey);
                 p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1.5, 1.5);
                 p.setBrush(kPaper);
                 p.drawRect(QRectF(4.5, 10, 7, 4.5));
                 p.setPen(Qt::NoPen);
                 p.setBrush(kGreen);
                 p.drawEllipse(QPointF(12.5, 8), 0.8, 0.8);
             }));
    Register("cortar", menu([](QPainter& p, double) {
                 p.setPen(Pen(kInk, 1.3));
                 p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
                 p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
                 p.setPen(Pen(kRed, 1.4));
                 p.setBrush(Qt::NoBrush);
                 p.drawEllipse(QPointF(4.5, 12), 2.3, 2.3);
                 p.drawEllipse(QPointF(11.5, 12), 2.3, 2.3);
             }));
    // The second page must come last, as it overlaps the lower right part of the first.
    Register("copiar", menu([](QPainter& p, double) {
                 Page(p, QRectF(1.5, 1.5, 8, 10));
                 Page(p, QRectF(6, 4.5, 8.5, 10));
                 Lines(p, 7.5, 12, 8, 3);
             }));
    Register("pegar", menu([](QPainter& p, double) {
                 p.setPen(Pen(kInk, 1));
                 p.setBrush(QColor(180, 130, 70));
                 p.drawRoundedRect(QRectF(2, 2.5, 10, 12), 1, 1);
                 p.setBrush(kLightGrey);
                 p.drawRect(QRectF(4.5, 1.5, 5, 2.5));
                 Page(p, QRectF(6.5, 6, 8, 9));
                 Lines(p, 8, 12.5, 9, 2);
             }));
    Register("tinyqbe", menu([](QPainter& p, double) { Magnifier(p, QPointF(6.5, 6.5), 4, kDarkBlue); }));
    Register("lista", menu([](QPainter& p, double) { Table(p, QRectF(1.5, 2.5, 13, 11), 3, 3); }));
    // The text lines begin at x = 9, just under the tile that ends at 9.5, so the tile has to be
    // drawn after them. It is outlined with the green pen that Lines leaves set.
    Register("excel", menu([](QPainter& p, double) {
                 p.setPen(Pen(kGreen.darker(140), 1));
                 p.setBrush(kPaper);
                 p.drawRect(QRectF(5.5, 2.5, 9, 11));
                 Lines(p, 9, 13, 5, 4, kGreen);
                 p.setBrush(kGreen);
                 p.drawRoundedRect(QRectF(1.5, 4, 8, 8), 1, 1);
                 Letter(p, QRectF(1.5, 4, 8, 8), QStringLiteral("X"), kPaper, 7);
             }));
    Register("TZAccessExport", menu([](QPainter& p, double) {
                 Cylinder(p, kMaroon);
                 Letter(p, QRectF(3, 6, 10, 7), QStringLiteral("A"), kPaper, 6.5);
             }));
    Register("ayuda", menu([](QPainter& p, double) {
                 p.setPen(Pen(kDarkBlue, 1));
                 p.setBrush(kBlue);
                 p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
                 Letter(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("?"), kPaper, 10);
             }));
    Register("correo", menu([](QPainter& p, double) {
                 p.setPen(Pen(kInk, 1));
                 p.setBrush(QColor(255, 250, 235));
                 p.drawRect(QRectF(1.5, 3.5, 13, 9));
                 // The flap is an open path, so a brush would fill it as a triangle.
                 p.setBrush(Qt::NoBrush);
                 QPainterPath flap;
                 flap.moveTo(1.5, 3.5);
                 flap.lineTo(8, 9);
                 flap.lineTo(14.5, 3.5);
                 p.drawPath(flap);
             }));
    Register("reportes", menu([](QPainter& p, double) {
                 Page(p);
                 p.setPen(Qt::NoPen);
                 p.setBrush(kBlue);
                 // Each bar's top and height add up to 13, the common base line: 9 + 4, 6.5 + 6.5
                 // and 8 + 5. Change the two numbers together.
                 p.drawRect(QRectF(5, 9, 1.6, 4));
                 p.drawRect(QRectF(7.5, 6.5, 1.6, 6.5));
                 p.drawRect(QRectF(10, 8, 1.6, 5));
                 Lines(p, 5, 10, 4, 1);
             }));
    Register("graficas", menu([](QPainter& p, double) {
                 p.setPen(Pen(kInk, 1));
                 p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
                 p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
                 p.setPen(Pen(kInk, 0.7));
                 p.setBrush(kBlue);
                 // As in "reportes", top and height belong together; here the bars stand on the
                 // axis at 14.5.
                 p.drawRect(QRectF(3.5, 8, 2.6, 6.5));
                 p.setBrush(kGreen);
                 p.drawRect(QRectF(7, 4, 2.6, 10.5));
                 p.setBrush(kYellow);
                 p.drawRect(QRectF(10.5, 6, 2.6, 8.5));
             }));
    Register("word", menu([](QPainter& p, double) {
                 p.setPen(Pen(kDarkBlue, 1));
                 p.setBrush(kPaper);
                 p.drawRect(QRectF(5.5, 2.5, 9, 11));
                 Lines(p, 9, 13, 5, 4, kBlue);
                 p.setBrush(kBlue);
                 p.drawRoundedRect(QRectF(1.5, 4, 8, 8), 1, 1);
                 Letter(p, QRectF(1.5, 4, 8, 8), QStringLiteral("W"), kPaper, 6.5);
             }));
    Register("sumatoria", menu([](QPainter& p, double) {
                 p.setPen(Pen(kDarkBlue, 1.8));
                 p.setBrush(Qt::NoBrush);
                 QPainterPath sigma;
                 sigma.moveTo(12.5, 3);
                 sigma.lineTo(3.5, 3);
                 sigma.lineTo(8.5, 8);
                 sigma.lineTo(3.5, 13);
                 sigma.lineTo(12.5, 13);
                 p.drawPath(sigma);
             }));
    Register("calculadora", menu([](QPainter& p, double) {
                 p.setPen(Pen(kInk, 1));
                 p.setBrush(kGrey);
                 p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.2, 1.2);
                 p.setBrush(QColor(200, 235, 200));
                 p.drawRect(QRectF(4, 3, 8, 3));
                 p.setPen(Qt::NoPen);
                 p.setBrush(kPaper);
                 // Nine keys, the last starting at (9.8, 11.9) and ending at (11.8, 13.5), which
                 // keeps them under the display and inside the case.
                 for (int r = 0; r < 3; ++r)
                     for (int c = 0; c < 3; ++c)
                         p.drawRect(QRectF(4 + c * 2.9, 7.3 + r * 2.3, 2, 1.6));
             }));
    Register("EJECFILTRO", menu([](QPainter& p, double) {
                 p.setPen(Pen(kDarkBlue, 1));
                 p.setBrush(kBlue);
                 QPolygonF funnel;
                 funnel << QPointF(1.5, 2.5) << QPointF(14.5, 2.5) << QPointF(9.5, 8.5) << QPointF(9.5, 13.5)
                        << QPointF(6.5, 14.5) << QPointF(6.5, 8.5);
                 p.drawPolygon(funnel);
             }));
    Register("TNvFrxDataSet", menu([](QPainter& p, double) { Cylinder(p, kBlue); }));

    // Standard button kinds: 16 x 16, two states.
    const auto bb = [](Painter paint) { return [paint] { return TwoStates(16, paint); }; };
    Register("BBOK", bb([](QPainter& p, double) { Check(p); }));
    Register("BBCANCEL", bb([](QPainter& p, double) { Cross(p); }));
    Register("BBHELP", bb([](QPainter& p, double) {
                 Letter(p, QRectF(0, 0, 16, 16), QStringLiteral("?"), kBlue, 13);
             }));
    Register("BBCLOSE", bb([](QPainter& p, double) {
                 p.setPen(Pen(kInk, 1));
                 p.setBrush(QColor(170, 120, 70));
                 p.drawRect(QRectF(2.5, 1.5, 7, 13));
                 p.setPen(Pen(kGreen, 1.8));
                 p.drawLine(QPointF(8, 8), QPointF(14.5, 8));
                 p.drawLine(QPointF(12, 5.5), QPointF(14.5, 8));
                 p.drawLine(QPointF(12, 10.5), QPointF(14.5, 8));
             }));
    Register("BBRETRY", bb([](QPainter& p, double) { CircularArrow(p, kGreen); }));
    Register("BBIGNORE", bb([](QPainter& p, double) {
                 p.setPen(Pen(kGrey, 2.4));
                 p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
             }));
    // Apply button of the audit-date filter: a calendar page with a tick.
    Register("FECHA1", bb([](QPainter& p, double) {
                 p.setPen(Pen(kInk, 1));
                 p.setBrush(kPaper);
                 p.drawRect(QRectF(1.5, 2.5, 11, 11));
                 p.setBrush(kRed);
                 p.drawRect(QRectF(1.5, 2.5, 11, 3));
                 // Moves the tick towards the lower right corner of the page, its first point
                 // going from (3, 8.5) to (6, 11.5). The shift need not be undone because nothing
                 // is drawn after it.
                 p.translate(3, 3);
                 Check(p, kGreen, 1.8);
             }));
    // The suite's logo of the master form's top band, 180 x 56.
    Register("TESMAR", [] {
        // The one picture here that bypasses Draw and Strip. Its coordinates and letter sizes are
        // real pixels, its ground is opaque white instead of the key colour, and its smooth edges
        // are kept.
        QImage image(180, 56, QImage::Format_ARGB32);
        image.fill(kPaper);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Pen(kDarkBlue, 1.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4.5, 6.5, 44, 44), 8, 8);
        Letter(p, QRectF(4.5, 6.5, 44, 44), QStringLiteral("T"), kPaper, 30);
        Letter(p, QRectF(54, 4, 122, 34), QStringLiteral("Tesmar"), kDarkBlue, 26);
        Letter(p, QRectF(54, 34, 122, 18), QStringLiteral("HCM"), kGrey, 12);
        return image;
    });
    Register("BBALL", bb([](QPainter& p, double) {
                 // Shifts add up: the first tick lies 1.5 units up and left of the usual place,
                 // and after the second shift the other lies 1.5 down and right of it, 3 units
                 // apart in each direction.
                 p.translate(-1.5, -1.5);
                 Check(p, kGreen, 1.8);
                 p.translate(3, 3);
                 Check(p, kGreen, 1.8);
             }));
}

// Knows a single cursor name, in any letter case, and throws EResNotFound for every other one.
// Unlike the glyphs, the cursor is drawn directly in pixels and keeps its alpha, with no key
// colour.
QImage CursorResourceImage(const QString& name) {
    if (name.compare(QLatin1String("AYUDA"), Qt::CaseInsensitive) != 0)
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    // Must come before the drawing, because Qt can only lay out text with a font once a GUI
    // application object exists.
    EnsureGuiApplication();
    // A pointing hand with a question mark beside it, 32 x 32, on transparent ground.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One closed outline, clockwise from the fingertip at (8, 2) down to the fist and back up the
    // left side.
    QPainterPath hand;
    hand.moveTo(8, 2);
    hand.cubicTo(10.5, 2, 10.5, 2, 10.5, 4);
    hand.lineTo(10.5, 11);
    hand.lineTo(13, 10.5);
    hand.lineTo(15.5, 11);
    hand.lineTo(18, 11.5);
    hand.cubicTo(20, 12, 20, 13, 20, 15);
    hand.lineTo(20, 21);
    hand.cubicTo(20, 24, 18, 26, 16, 26);
    hand.lineTo(10, 26);
    hand.cubicTo(8, 26, 7, 24, 5.5, 22);
    hand.lineTo(2.5, 16.5);
    hand.cubicTo(2, 15, 3.5, 14, 5, 15);
    hand.lineTo(5.5, 16);
    hand.lineTo(5.5, 4);
    hand.cubicTo(5.5, 2, 5.5, 2, 8, 2);
    p.setPen(QPen(Qt::black, 1.4));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.setPen(QPen(Qt::black, 1));
    // The strokes between the folded fingers go on after the white fill, which would otherwise
    // hide them.
    p.drawLine(QPointF(13, 11), QPointF(13, 16));
    p.drawLine(QPointF(15.5, 11.2), QPointF(15.5, 16));
    p.drawLine(QPointF(18, 11.8), QPointF(18, 16));
    // The badge repeats the values of kDarkBlue and kBlue as plain numbers, so a change to those
    // constants does not reach it.
    p.setPen(QPen(QColor(20, 60, 120), 1));
    p.setBrush(QColor(30, 100, 190));
    p.drawEllipse(QRectF(19.5, 1.5, 11, 11));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(19.5, 1.5, 11, 11), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}
