/*
 * Narrows the fractional field to doubles; the conversions are all inherited.
 */
#pragma once
// A floating-point number.

#include "platform/db/TFractionalField.h"

class TFloatField : public TFractionalField {
    Q_OBJECT

public:
    explicit TFloatField(TComponent* AOwner = nullptr);
};
