/*
 * Makes an integer field typed ftWord with the range 0 to 65535.
 */
#include "platform/db/TWordField.h"

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(TFieldType::ftWord);
    SetRange(0, 65535);
}
