/*
 * Sets up a blob field whose data type is ftGraphic.
 */
#include "platform/db/TGraphicField.h"

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) {
    SetDataType(TFieldType::ftGraphic);
}
