#pragma once
// A list of equally sized images (toolbar, tree and menu pictures).

#include "platform/rtl/TComponent.h"
#include "platform/ui/TBitmap.h"

#include <QIcon>
#include <QList>

class TImageList : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)

public:
    explicit TImageList(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    int Width() const { return FWidth; }
    /// Changing the size clears the list, as the host does.
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    int Count() const { return int(FImages.size()); }

    /// Adds the images of `image` (a strip of Width-wide images); `mask` marks the transparent
    /// pixels (black = transparent) when given. Returns the index of the first one added.
    int Add(const TBitmap& image, const TBitmap* mask = nullptr);
    /// Adds the strip with every pixel of `maskColor` transparent.
    int AddMasked(const TBitmap& image, TColor maskColor);
    /// Replaces the list by the strip of a bitmap resource; false when there is no such resource.
    bool ResourceLoad(const QString& resourceName, TColor maskColor);
    void Delete(int index);
    void Clear();
    /// The image at `index` into `bitmap` (resized to the list's size); false when out of range.
    bool GetBitmap(int index, TBitmap& bitmap) const;
    QImage Image(int index) const { return index >= 0 && index < Count() ? FImages.at(index) : QImage(); }
    QIcon Icon(int index) const;

signals:
    void Changed();

private:
    int AddStrip(const QImage& strip);

    int FWidth = 16;
    int FHeight = 16;
    QList<QImage> FImages;
};
