#pragma once
// Text in the wide (UTF-16) character set of the server.

#include "platform/db/TStringField.h"

class TWideStringField : public TStringField {
    Q_OBJECT

public:
    explicit TWideStringField(TComponent* AOwner = nullptr);
};
