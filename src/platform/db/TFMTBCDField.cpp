#include "platform/db/TFMTBCDField.h"

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TFractionalField(AOwner, TFieldType::ftFMTBcd, 15) {
    SetSize(8);
}
