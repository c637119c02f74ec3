#include "platform/db/TBCDField.h"

TBCDField::TBCDField(TComponent* AOwner) : TFractionalField(AOwner, TFieldType::ftBCD, 0) {
    SetSize(4);
}
