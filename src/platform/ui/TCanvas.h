#pragma once
// Simple drawing on a bitmap: pen, brush and font, lines, rectangles and text.

#include "platform/ui/TFont.h"
#include "platform/ui/UITypes.h"

#include <QImage>
#include <QRect>

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
    bool Clear = false; // bsClear: shapes are not filled
};

class TCanvas {
public:
    explicit TCanvas(QImage* image) : FImage(image) {}

    TPen Pen;
    TBrush Brush;
    TFont Font;

    void MoveTo(int x, int y) { FPen = QPoint(x, y); }
    /// Draws from the pen position to (x, y), excluding the end point, and moves there.
    void LineTo(int x, int y);
    void FillRect(const QRect& rect);
    /// Outline with the pen, filled with the brush; right and bottom edges excluded.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    void Draw(int x, int y, const QImage& image);
    TColor Pixels(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

private:
    QImage* FImage;
    QPoint FPen;
};
