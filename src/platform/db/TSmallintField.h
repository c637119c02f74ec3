/*
 * Declares the 16-bit variant, which inherits all conversions and checks.
 */
#pragma once
// A 16-bit integer.

#include "platform/db/TIntegerField.h"

class TSmallintField : public TIntegerField {
    Q_OBJECT

public:
    explicit TSmallintField(TComponent* AOwner = nullptr);
};
