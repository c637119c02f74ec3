#pragma once
// Printed once, after the last row of the report.

#include "platform/report/TfrxBand.h"

class TfrxReportSummary : public TfrxBand {
    Q_OBJECT

public:
    explicit TfrxReportSummary(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}
};
