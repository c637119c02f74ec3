/*
 * Declares an image control that keeps its picture by value together with five display switches,
 * which are off by default. Owners change the picture through Picture() and the switches through
 * their setters. DestRect() gives the target rectangle in the control's own coordinates.
 */
#pragma once
// A picture on a form: drawn at its size, centred, or stretched (optionally keeping proportions).

#include "platform/ui/TControl.h"
#include "platform/ui/TPicture.h"

class TImage : public TControl {
    Q_OBJECT
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit TImage(TComponent* AOwner = nullptr);

    // Points into the control itself: it stays valid only as long as the TImage does, and the
    // caller must not delete it.
    TPicture* Picture() { return &FPicture; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    /// Where the picture is drawn inside the control.
    QRect DestRect() const;

private:
    void PictureChanged();

    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FTransparent = false;
    bool FAutoSize = false;
};
