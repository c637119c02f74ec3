#pragma once
// A picture stored as binary data.

#include "platform/db/TBlobField.h"

class TGraphicField : public TBlobField {
    Q_OBJECT

public:
    explicit TGraphicField(TComponent* AOwner = nullptr);

protected:
    QString TypeWord() const override { return QStringLiteral("GRAPHIC"); }
};
