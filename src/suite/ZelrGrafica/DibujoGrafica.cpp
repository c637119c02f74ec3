/*
 * Paints a finished series of points into an image. DibujarGrafica writes the title and subtitle,
 * works out the area left below them, and hands it to DrawPie for a pie or to DrawAxesChart for
 * bars and lines; an empty series gets a message instead. Colours are taken by point index, which
 * is what ties a pie slice to its legend entry. FormatoValor gives the axis and the legend the
 * same number format.
 */
#include "DibujoGrafica.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// The twelve colours repeat, so index 12 gets the colour of index 0. The index must not be
// negative.
QColor Color(int index) {
    static const QColor palette[] = {
        QColor(0x2E, 0x6F, 0xB5), QColor(0xE0, 0x7B, 0x26), QColor(0x3C, 0x9D, 0x4E),
        QColor(0xC4, 0x3B, 0x3B), QColor(0x7E, 0x57, 0xB0), QColor(0x8C, 0x6D, 0x3F),
        QColor(0xD9, 0x6B, 0xB3), QColor(0x6E, 0x6E, 0x6E), QColor(0xA8, 0xB5, 0x2B),
        QColor(0x23, 0xAE, 0xC0), QColor(0x1B, 0x3A, 0x6B), QColor(0xF2, 0xC1, 0x2E)};
    return palette[index % int(std::size(palette))];
}

/// A round step (1, 2 or 5 times a power of ten) that splits [0, max] into about five parts.
double NiceStep(double max) {
    // Zero has no logarithm, so a series without a positive magnitude gets a step of 1. For a max
    // of 730, raw is 146 and power 100; 1 x 100 is too small, so the step is 200.
    if (max <= 0) return 1;
    const double raw = max / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

QString Elide(const QFontMetrics& fm, const QString& text, int width) {
    return fm.elidedText(text, Qt::ElideRight, width);
}

void DrawAxesChart(QPainter& p, const TDefGrafica& def, const QList<TPuntoGrafica>& serie,
                   const QRect& area) {
    // Both limits start at 0, so the axis includes the zero line even when all values lie on one
    // side of it.
    double max = 0, min = 0;
    for (const TPuntoGrafica& pt : serie) {
        max = qMax(max, pt.Valor);
        min = qMin(min, pt.Valor);
    }
    // The larger magnitude of the two sides sets the step, and both ends are then rounded outwards
    // to a multiple of it. Values from -30 to 730 give a step of 200 and an axis from -200 to 800.
    const double step = NiceStep(qMax(max, -min));
    const double top = step * std::ceil(max / step);
    const double bottom = step * std::floor(min / step);
    // When all values are 0, top and bottom coincide; the span of 1 avoids a division by zero in
    // yOf.
    const double span = top - bottom > 0 ? top - bottom : 1;
    const QFontMetrics fm = p.fontMetrics();
    const int labelWidth = fm.horizontalAdvance(FormatoValor(top)) + 12;
    // The space kept below the plot holds two lines of text, which the staggered group labels
    // need.
    const QRect plot(area.left() + labelWidth, area.top() + 8, area.width() - labelWidth - 8,
                     area.height() - 8 - 2 * fm.height() - 6);
    // Pixel rows grow downwards, so larger values are subtracted from the bottom edge.
    auto yOf = [&](double v) { return plot.bottom() - (v - bottom) / span * plot.height(); };

    p.setPen(QColor(0xDD, 0xDD, 0xDD));
    // Adding the step repeatedly gathers rounding error; the half step of tolerance keeps the top
    // grid line from being lost.
    for (double v = bottom; v <= top + step / 2; v += step) {
        const int y = qRound(yOf(v));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(Qt::black);
        p.drawText(QRect(area.left(), y - fm.height() / 2, labelWidth - 6, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, FormatoValor(v));
        p.setPen(QColor(0xDD, 0xDD, 0xDD));
    }
    p.setPen(Qt::black);
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawLine(plot.left(), qRound(yOf(0)), plot.right(), qRound(yOf(0)));

    const int n = qMax(1, int(serie.size()));
    const double slot = double(plot.width()) / n;
    QPolygonF line;
    for (int i = 0; i < serie.size(); ++i) {
        const double x = plot.left() + slot * i;
        const double y = yOf(serie[i].Valor);
        const double y0 = yOf(0);
        if (def.Tipo == TTipoGrafica::Barras) {
            // Starting at the smaller of the two rows keeps the height positive, so negative
            // values hang below the zero line. The bar takes 70% of its slot, with 15% free on
            // either side.
            const QRectF bar(x + slot * 0.15, qMin(y, y0), slot * 0.7, qAbs(y0 - y));
            p.fillRect(bar, Color(i));
            p.setPen(Color(i).darker(130));
            p.drawRect(bar);
        } else {
            line << QPointF(x + slot / 2, y);
        }
        p.setPen(Qt::black);
        // With more than eight points, odd labels drop to a second row and labels become two slots
        // wide. The shift of half a slot to the left below keeps them centred under their point.
        const QRect label(int(x), plot.bottom() + 4 + (serie.size() > 8 && i % 2 ? fm.height() : 0),
                          int(slot * (serie.size() > 8 ? 2 : 1)), fm.height());
        p.drawText(label.translated(serie.size() > 8 ? -int(slot / 2) : 0, 0),
                   Qt::AlignHCenter | Qt::AlignTop, Elide(fm, serie[i].Grupo, label.width()));
    }
    if (def.Tipo == TTipoGrafica::Lineas && !line.isEmpty()) {
        p.setPen(QPen(Color(0), 2.5));
        p.drawPolyline(line);
        p.setBrush(Color(1));
        for (const QPointF& pt : line)
            p.drawEllipse(pt, 4, 4);
        p.setBrush(Qt::NoBrush);
    }
}

void DrawPie(QPainter& p, const QList<TPuntoGrafica>& serie, const QRect& area) {
    double total = 0;
    // Negative values have no slice: they count as 0 here, in the spans and in the percentages,
    // although the legend still prints the value itself.
    for (const TPuntoGrafica& pt : serie)
        total += qMax(0.0, pt.Valor);
    const QFontMetrics fm = p.fontMetrics();
    const int side = qMin(area.height(), area.width() * 3 / 5) - 16;
    const QRect pie(area.left() + 16, area.top() + (area.height() - side) / 2, side, side);
    // QPainter measures angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // The pie therefore starts at twelve o'clock, and negative spans run clockwise: a quarter of
    // the total is -1440.
    int start = 90 * 16;
    for (int i = 0; i < serie.size() && total > 0; ++i) {
        const int span = -qRound(qMax(0.0, serie[i].Valor) / total * 360 * 16);
        p.setBrush(Color(i));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawPie(pie, start, span);
        start += span;
    }
    p.setBrush(Qt::NoBrush);
    const int left = pie.right() + 32;
    int y = area.top() + 16;
    p.setPen(Qt::black);
    // Entries that don't fit in the height of the area are left out of the legend, though their
    // slices are drawn.
    for (int i = 0; i < serie.size() && y + fm.height() < area.bottom(); ++i) {
        p.fillRect(QRect(left, y + 2, fm.height() - 4, fm.height() - 4), Color(i));
        const double share = total > 0 ? qMax(0.0, serie[i].Valor) / total * 100 : 0;
        const QString text = QStringLiteral("%1: %2 (%3%)")
                                 .arg(serie[i].Grupo, FormatoValor(serie[i].Valor),
                                      QLocale(QLocale::Spanish).toString(share, 'f', 1));
        p.drawText(QRect(left + fm.height() + 4, y, area.right() - left - fm.height() - 4, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, Elide(fm, text, area.right() - left - fm.height() - 4));
        y += fm.height() + 6;
    }
}

} // namespace

QString FormatoValor(double value) {
    QLocale locale(QLocale::Spanish, QLocale::Colombia);
    // Rounding comes before the choice of decimals: 2.999 becomes 3 and is written without them,
    // while 2.5 is written with two.
    const double rounded = std::round(value * 100) / 100;
    return locale.toString(rounded, 'f', rounded == std::floor(rounded) ? 0 : 2);
}

QImage DibujarGrafica(const TDefGrafica& def, const QList<TPuntoGrafica>& serie, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title = p.font();
    title.setPointSize(13);
    title.setBold(true);
    p.setFont(title);
    const QFontMetrics tfm(title);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 10, size.width(), tfm.height()), Qt::AlignHCenter, def.Nombre);
    QFont normal = p.font();
    normal.setPointSize(9);
    normal.setBold(false);
    p.setFont(normal);
    const int subtitleTop = 14 + tfm.height();
    p.drawText(QRect(0, subtitleTop, size.width(), p.fontMetrics().height()), Qt::AlignHCenter,
               def.Descripcion());
    // Leaves 16 pixels at the sides and 12 both below the subtitle and at the bottom edge.
    const QRect area(16, subtitleTop + p.fontMetrics().height() + 12, size.width() - 32,
                     size.height() - subtitleTop - p.fontMetrics().height() - 24);
    if (serie.isEmpty()) {
        p.drawText(area, Qt::AlignCenter, QStringLiteral("No hay datos para la gráfica."));
    } else if (def.Tipo == TTipoGrafica::Torta) {
        DrawPie(p, serie, area);
    } else {
        DrawAxesChart(p, def, serie, area);
    }
    return image;
}
