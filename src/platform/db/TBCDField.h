#pragma once
// A fixed-point decimal: Size decimals of Precision digits. It holds what the host platform's
// Currency holds: at most four decimals, in the range of a 64-bit count of ten-thousandths.

#include "platform/db/TFractionalField.h"

class TBCDField : public TFractionalField {
    Q_OBJECT

public:
    explicit TBCDField(TComponent* AOwner = nullptr);

protected:
    /// Rounded to four decimals; EConvertError outside the Currency range.
    TBcd Kept(const TBcd& value) const override;
};
