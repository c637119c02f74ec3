#pragma once
// An unsigned 16-bit integer.

#include "platform/db/TIntegerField.h"

class TWordField : public TIntegerField {
    Q_OBJECT

public:
    explicit TWordField(TComponent* AOwner = nullptr);
};
