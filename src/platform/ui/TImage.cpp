/*
 * Paints a picture on a plain widget. Changes to the picture or its options only request a
 * repaint, and paintEvent then asks DestRect where to draw, so the placement is worked out afresh
 * each time; auto-size also resizes the control to the picture.
 */
#include "platform/ui/TImage.h"

#include <QPainter>

namespace {

class ImageWidget : public QWidget {
public:
    TImage* image = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!image || image->Picture()->Empty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(image->DestRect(), image->Picture()->Bitmap()->ToPixmap(image->Transparent()));
    }
};

} // namespace

TImage::TImage(TComponent* AOwner) : TControl(AOwner, NewWidget<ImageWidget>()) {
    static_cast<ImageWidget*>(Widget())->image = this;
    FPicture.OnChange = [this] { PictureChanged(); };
    SetParentColor(true);
    Widget()->setAutoFillBackground(false);
    SetBounds(0, 0, 105, 105);
}

void TImage::PictureChanged() {
    // An empty picture keeps the present size instead of shrinking the control to nothing.
    if (FAutoSize && !FPicture.Empty()) SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
    Widget()->update();
}

void TImage::SetStretch(bool value) {
    FStretch = value;
    Widget()->update();
}

void TImage::SetCenter(bool value) {
    FCenter = value;
    Widget()->update();
}

void TImage::SetProportional(bool value) {
    FProportional = value;
    Widget()->update();
}

void TImage::SetTransparent(bool value) {
    FTransparent = value;
    Widget()->update();
}

void TImage::SetAutoSize(bool value) {
    FAutoSize = value;
    PictureChanged();
}

QRect TImage::DestRect() const {
    int w = FPicture.Width(), h = FPicture.Height();
    const int cw = Width(), ch = Height();
    // Without FStretch, a proportional picture is only ever scaled down, when it exceeds the
    // control.
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            // Compares cw / w with ch / h without division; the smaller ratio limits the scale. A
            // 200 by 100 picture in a 100 by 100 control has 10000 < 20000, so it becomes 100 by
            // 50.
            if (cw * h < ch * w) {
                h = h * cw / w;
                w = cw;
            } else {
                w = w * ch / h;
                h = ch;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    if (FCenter) return QRect((cw - w) / 2, (ch - h) / 2, w, h);
    return QRect(0, 0, w, h);
}
