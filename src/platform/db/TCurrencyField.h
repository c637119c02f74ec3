#pragma once
// Money: a floating-point number shown with the currency format.

#include "platform/db/TFloatField.h"

class TCurrencyField : public TFloatField {
    Q_OBJECT

public:
    explicit TCurrencyField(TComponent* AOwner = nullptr);
};
