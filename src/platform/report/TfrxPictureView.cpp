/*
 * Encodes an image as PNG in memory and replaces the stored picture bytes.
 */
#include "platform/report/TfrxPictureView.h"

#include <QBuffer>

void TfrxPictureView::SetImage(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    FPicture = bytes;
}
