/*
 * The changing calls all end in Changed(), after the bitmap is updated, so OnChange sees the new
 * content.
 */
#include "platform/ui/TPicture.h"

void TPicture::SetBitmap(const TBitmap& bitmap) {
    FBitmap = bitmap;
    Changed();
}

void TPicture::LoadFromFile(const QString& fileName) {
    FBitmap.LoadFromFile(fileName);
    Changed();
}

void TPicture::Clear() {
    FBitmap.Clear();
    Changed();
}

void TPicture::Changed() {
    if (OnChange) OnChange();
}
