/*
 * Cuts picture strips into cells of FWidth by FHeight pixels and keeps them as ARGB images. The
 * adding methods turn their mask or mask colour into transparent pixels first, then hand the strip
 * to AddStrip(), which emits Changed once for the whole strip. A new cell size empties the list,
 * since the old cells would no longer fit.
 */
#include "platform/ui/TImageList.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"

#include <QPainter>
#include <QPixmap>

void TImageList::SetWidth(int value) {
    if (value == FWidth) return;
    // At least 1, because AddStrip() divides by FWidth.
    FWidth = qMax(1, value);
    Clear();
}

void TImageList::SetHeight(int value) {
    if (value == FHeight) return;
    FHeight = qMax(1, value);
    Clear();
}

int TImageList::AddStrip(const QImage& strip) {
    const int first = Count();
    // With 16-pixel cells a strip 70 wide gives 4 images and drops the last 6 pixels; one 10 wide
    // still gives 1, transparent on the right.
    const int count = qMax(1, strip.width() / FWidth);
    for (int i = 0; i < count; ++i) {
        QImage image(FWidth, FHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.drawImage(0, 0, strip, i * FWidth, 0, FWidth, FHeight);
        p.end();
        FImages << image;
    }
    emit Changed();
    return first;
}

int TImageList::Add(const TBitmap& image, const TBitmap* mask) {
    QImage strip = image.Image().convertToFormat(QImage::Format_ARGB32);
    if (mask && !mask->Empty()) {
        const QImage m = mask->Image();
        for (int y = 0; y < strip.height() && y < m.height(); ++y)
            for (int x = 0; x < strip.width() && x < m.width(); ++x)
                if (qGray(m.pixel(x, y)) > 127) strip.setPixel(x, y, 0); // white in the mask: transparent
    }
    return AddStrip(strip);
}

int TImageList::AddMasked(const TBitmap& image, TColor maskColor) {
    return AddStrip(MaskedImage(image.Image(), maskColor));
}

bool TImageList::ResourceLoad(const QString& resourceName, TColor maskColor) {
    if (!HasBitmapResource(resourceName)) return false;
    const TBitmap strip = LoadBitmapResource(resourceName);
    FImages.clear();
    // Set directly, as SetHeight() would emit an extra Changed for the emptied list.
    FHeight = strip.Height();
    AddMasked(strip, maskColor);
    return true;
}

void TImageList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FImages.removeAt(index);
    emit Changed();
}

void TImageList::Clear() {
    FImages.clear();
    emit Changed();
}

bool TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    if (index < 0 || index >= Count()) return false;
    bitmap = TBitmap(FImages.at(index));
    return true;
}

QIcon TImageList::Icon(int index) const {
    const QImage image = Image(index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
