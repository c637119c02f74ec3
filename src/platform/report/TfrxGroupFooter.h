#pragma once
// Printed when the group of the matching group header ends (matched by nesting, innermost first).

#include "platform/report/TfrxBand.h"

class TfrxGroupFooter : public TfrxBand {
    Q_OBJECT

public:
    explicit TfrxGroupFooter(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}
};
