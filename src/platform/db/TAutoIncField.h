#pragma once
// An integer the database numbers itself.

#include "platform/db/TIntegerField.h"

class TAutoIncField : public TIntegerField {
    Q_OBJECT

public:
    explicit TAutoIncField(TComponent* AOwner = nullptr);
};
