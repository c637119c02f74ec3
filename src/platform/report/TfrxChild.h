#pragma once
// A band printed right after the band that names it as its child.

#include "platform/report/TfrxBand.h"

class TfrxChild : public TfrxBand {
    Q_OBJECT

public:
    explicit TfrxChild(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}
};
