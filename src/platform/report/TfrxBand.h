#pragma once
// A horizontal strip of a page that the engine prints as a whole: at a fixed place (title, page
// header and footer, summary) or once per row or group. Stretched bands grow to fit their
// stretching memos. A band may name a child band printed right after it.

#include "platform/report/TfrxComponent.h"

class TfrxBand : public TfrxComponent {
    Q_OBJECT
    Q_PROPERTY(bool Stretched READ Stretched WRITE SetStretched)
    Q_PROPERTY(QString ChildName READ ChildName WRITE SetChildName)

public:
    explicit TfrxBand(TComponent* AOwner = nullptr) : TfrxComponent(AOwner) {}

    bool Stretched() const { return FStretched; }
    void SetStretched(bool value) { FStretched = value; }
    /// The name of the child band printed after this one.
    const QString& ChildName() const { return FChildName; }
    void SetChildName(const QString& value) { FChildName = value; }
    void SetChild(TfrxBand* child);
    /// The child band, or null.
    TfrxBand* Child() const;

private:
    bool FStretched = false;
    QString FChildName;
};
