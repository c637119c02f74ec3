#pragma once
// A fixed-point decimal of high precision: Size decimals of Precision digits.

#include "platform/db/TFractionalField.h"

class TFMTBCDField : public TFractionalField {
    Q_OBJECT

public:
    explicit TFMTBCDField(TComponent* AOwner = nullptr);
};
