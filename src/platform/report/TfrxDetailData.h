#pragma once
// The second-level data band: its rows are printed under each master row, from the detail dataset as the
// master's current row leaves it (the datasets are linked by their owners).

#include "platform/report/TfrxDataBand.h"

class TfrxDetailData : public TfrxDataBand {
    Q_OBJECT

public:
    explicit TfrxDetailData(TComponent* AOwner = nullptr) : TfrxDataBand(AOwner) {}
};
