#pragma once
// Printed at the top of every page.

#include "platform/report/TfrxBand.h"

class TfrxPageHeader : public TfrxBand {
    Q_OBJECT

public:
    explicit TfrxPageHeader(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}
};
