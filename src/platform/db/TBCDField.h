#pragma once
// A fixed-point decimal: Size decimals of Precision digits.

#include "platform/db/TFractionalField.h"

class TBCDField : public TFractionalField {
    Q_OBJECT

public:
    explicit TBCDField(TComponent* AOwner = nullptr);
};
