/*
 * Holds a picture in one QImage member that loading, resizing and drawing replace or change, while
 * the canvas made on first use keeps pointing at that same member. The glyph functions at the end
 * work on copies and leave their input untouched. ToPixmap combines TransparentColor and
 * MaskedImage to cut out the background.
 */
#include "platform/ui/TBitmap.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"

#include <QFileInfo>
#include <QPainter>

TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}

// FCanvas stays out of the copy: it points at this object's own FImage, and one taken from the
// source would draw on the other bitmap.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        FImage = other.FImage;
        FTransparentColor = other.FTransparentColor;
    }
    return *this;
}

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height()) return;
    QImage image(qMax(0, width), qMax(0, height), QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (!FImage.isNull()) {
        QPainter p(&image);
        p.drawImage(0, 0, FImage);
    }
    // A size of zero or less in either direction leaves the bitmap empty.
    FImage = width > 0 && height > 0 ? image : QImage();
}

void TBitmap::LoadFromFile(const QString& fileName) {
    QImage image;
    if (!image.load(fileName))
        throw EInOutError(
            QStringLiteral("No se puede abrir el archivo \"%1\". El archivo no es una imagen.").arg(fileName));
    // Assigned only after a successful load, so a failed one keeps the old picture.
    FImage = image.convertToFormat(QImage::Format_ARGB32);
}

void TBitmap::SaveToFile(const QString& fileName) const {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Any other extension, or none at all, is written as BMP.
    const char* format = suffix == QLatin1String("png")                                        ? "PNG"
                         : (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) ? "JPEG"
                                                                                               : "BMP";
    if (FImage.isNull() || !FImage.save(fileName, format))
        throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\".").arg(fileName));
}

void TBitmap::LoadFromResourceName(const QString& name) {
    FImage = LoadBitmapResource(name).Image();
    // Drops a colour set for the previous picture, so the bottom-left pixel of the new one
    // decides.
    FTransparentColor = clDefault;
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(&FImage);
    return FCanvas.get();
}

TColor TBitmap::TransparentColor() const {
    if (FTransparentColor != clDefault || FImage.isNull()) return FTransparentColor;
    return QColorToColor(FImage.pixelColor(0, FImage.height() - 1));
}

QPixmap TBitmap::ToPixmap(bool transparent) const {
    if (FImage.isNull()) return QPixmap();
    return QPixmap::fromImage(transparent ? MaskedImage(FImage, TransparentColor()) : FImage);
}

QList<QImage> SplitGlyphs(const QImage& strip, int count) {
    QList<QImage> images;
    if (strip.isNull() || count < 1) return images;
    // Whole-number division: a strip 33 wide with 2 glyphs gives 16 each, and the last column is
    // dropped.
    const int w = strip.width() / count;
    for (int i = 0; i < count; ++i)
        images << strip.copy(i * w, 0, w, strip.height());
    return images;
}

QImage DisabledImage(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            // Lighten towards the button face so the picture reads as unavailable.
            const int v = 128 + g / 2;
            line[x] = qRgba(v, v, v, qAlpha(line[x]));
        }
    }
    return grey;
}

QImage TwoStateStrip(const QImage& image) {
    QImage strip(image.width() * 2, image.height(), QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.drawImage(0, 0, image);
    p.drawImage(image.width(), 0, DisabledImage(image));
    return strip;
}

QImage MaskedImage(const QImage& image, TColor color) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    if (color == clNone || color == clDefault) return result;
    // Alpha is left out on both sides, so only the exact RGB value matches; a pixel one shade off
    // stays visible.
    const QRgb key = ColorToQColor(color).rgb() & 0xFFFFFF;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return result;
}
