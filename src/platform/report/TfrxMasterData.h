#pragma once
// The first-level data band: one print per row of its dataset.

#include "platform/report/TfrxDataBand.h"

class TfrxMasterData : public TfrxDataBand {
    Q_OBJECT

public:
    explicit TfrxMasterData(TComponent* AOwner = nullptr) : TfrxDataBand(AOwner) {}
};
