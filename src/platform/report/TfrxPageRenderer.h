#pragma once
// Draws prepared pages on any Qt paint device: preview images, printers and PDF files. Text is
// drawn as text, so PDF readers can extract it.

#include "platform/report/TfrxPreparedPages.h"

class QPainter;
class QPaintDevice;

class TfrxPageRenderer {
public:
    /// Draws the page with its top-left corner at the painter's origin; `scale` is device pixels per
    /// report unit (the device's dots per inch / 96).
    static void Draw(QPainter& painter, const TfrxPreparedPage& page, double scale);
    /// The page as an image at `dpi` dots per inch (96 shows it at its real size on a screen).
    static QImage RenderToImage(const TfrxPreparedPage& page, double dpi = 96);
};
