#pragma once
// An SQL time stamp (date and time to the millisecond).

#include "platform/db/TDateTimeField.h"

class TSQLTimeStampField : public TDateTimeField {
    Q_OBJECT

public:
    explicit TSQLTimeStampField(TComponent* AOwner = nullptr);
};
