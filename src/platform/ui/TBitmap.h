#pragma once
// A bitmap picture (on a QImage, usable without a display): size, files, resources, a canvas,
// and the transparent colour that the host takes from the bottom-left pixel.

#include "platform/ui/TCanvas.h"

#include <QImage>
#include <QPixmap>
#include <memory>

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height);
    explicit TBitmap(const QImage& image) : FImage(image) {}
    TBitmap(const TBitmap& other) : FImage(other.FImage), FTransparentColor(other.FTransparentColor) {}
    TBitmap& operator=(const TBitmap& other);

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    void SetWidth(int value) { SetSize(value, Height()); }
    void SetHeight(int value) { SetSize(Width(), value); }
    /// Resizes keeping the top-left content; new area white.
    void SetSize(int width, int height);
    bool Empty() const { return FImage.isNull(); }

    /// Raises EInOutError when the file cannot be read as a picture.
    void LoadFromFile(const QString& fileName);
    /// Writes BMP, PNG or JPEG by the file extension; raises EInOutError on failure.
    void SaveToFile(const QString& fileName) const;
    /// Loads a bitmap resource by name (case-insensitive); raises EResNotFound when unknown.
    void LoadFromResourceName(const QString& name);
    void Assign(const TBitmap& source) { *this = source; }
    void Clear() { FImage = QImage(); }

    TCanvas* Canvas();

    /// The colour drawn transparent: the bottom-left pixel unless set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color) { FTransparentColor = color; }

    const QImage& Image() const { return FImage; }
    QImage& Image() { return FImage; }
    /// The picture with the transparent colour made transparent.
    QPixmap ToPixmap(bool transparent = true) const;

private:
    QImage FImage;
    TColor FTransparentColor = clDefault;
    std::unique_ptr<TCanvas> FCanvas;
};

/// The images of a glyph strip: `count` equal images side by side.
QList<QImage> SplitGlyphs(const QImage& strip, int count);
/// A greyed copy of an image, for disabled buttons (transparent pixels kept).
QImage DisabledImage(const QImage& image);
/// A 2-glyph strip (normal, disabled) built from one image.
QImage TwoStateStrip(const QImage& image);
/// The image with every pixel of `color` made transparent.
QImage MaskedImage(const QImage& image, TColor color);
