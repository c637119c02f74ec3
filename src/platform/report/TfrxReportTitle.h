#pragma once
// Printed once, at the top of the first page.

#include "platform/report/TfrxBand.h"

class TfrxReportTitle : public TfrxBand {
    Q_OBJECT

public:
    explicit TfrxReportTitle(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}
};
