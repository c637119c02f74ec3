#pragma once
// Text of any length in the wide character set.

#include "platform/db/TMemoField.h"

class TWideMemoField : public TMemoField {
    Q_OBJECT

public:
    explicit TWideMemoField(TComponent* AOwner = nullptr);

protected:
    QString TypeWord() const override { return QStringLiteral("WIDEMEMO"); }
};
