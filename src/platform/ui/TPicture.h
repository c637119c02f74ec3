#pragma once
// The picture of an image control: a bitmap that tells its control when it changes.

#include "platform/ui/TBitmap.h"

#include <functional>

class TPicture {
public:
    TBitmap* Bitmap() { return &FBitmap; }
    const TBitmap* Bitmap() const { return &FBitmap; }
    void SetBitmap(const TBitmap& bitmap);
    int Width() const { return FBitmap.Width(); }
    int Height() const { return FBitmap.Height(); }
    bool Empty() const { return FBitmap.Empty(); }
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const { FBitmap.SaveToFile(fileName); }
    void Assign(const TPicture& source) { SetBitmap(source.FBitmap); }
    void Clear();
    /// Tells the owner after a change made through the picture (drawing on the bitmap's canvas
    /// directly needs Changed()).
    void Changed();

    std::function<void()> OnChange;

private:
    TBitmap FBitmap;
};
