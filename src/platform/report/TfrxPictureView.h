#pragma once
// A picture: its own (Picture, the bytes of a PNG, BMP or JPEG file) or the image held in a
// blob field of a report dataset (DataSetName, DataField).

#include "platform/report/TfrxView.h"

#include <QByteArray>
#include <QImage>

class TfrxPictureView : public TfrxView {
    Q_OBJECT
    Q_PROPERTY(QByteArray Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretched READ Stretched WRITE SetStretched)
    Q_PROPERTY(bool KeepAspectRatio READ KeepAspectRatio WRITE SetKeepAspectRatio)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)

public:
    explicit TfrxPictureView(TComponent* AOwner = nullptr) : TfrxView(AOwner) {}

    const QByteArray& Picture() const { return FPicture; }
    void SetPicture(const QByteArray& value) { FPicture = value; }
    /// Stores the image as PNG.
    void SetImage(const QImage& image);
    bool Stretched() const { return FStretched; }
    void SetStretched(bool value) { FStretched = value; }
    bool KeepAspectRatio() const { return FKeepAspectRatio; }
    void SetKeepAspectRatio(bool value) { FKeepAspectRatio = value; }
    bool Center() const { return FCenter; }
    void SetCenter(bool value) { FCenter = value; }

private:
    QByteArray FPicture;
    bool FStretched = true;
    bool FKeepAspectRatio = true;
    bool FCenter = false;
};
