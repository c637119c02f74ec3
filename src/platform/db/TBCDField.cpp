#include "platform/db/TBCDField.h"

TBCDField::TBCDField(TComponent* AOwner) : TFractionalField(AOwner, TFieldType::ftBCD, 0) {
    SetSize(4);
}

TBcd TBCDField::Kept(const TBcd& value) const {
    // Through ten-thousandths, keeping the decimals the value had up to four.
    return TBcd::FromCurrency(value.ToCurrency()).Rounded(value.Scale());
}
