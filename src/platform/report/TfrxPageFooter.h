#pragma once
// Printed at the bottom of every page, the last one included.

#include "platform/report/TfrxBand.h"

class TfrxPageFooter : public TfrxBand {
    Q_OBJECT

public:
    explicit TfrxPageFooter(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}
};
