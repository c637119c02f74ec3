/*
 * Makes a string field report ftWideString; the rest comes from TStringField.
 */
#include "platform/db/TWideStringField.h"

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) {
    SetDataType(TFieldType::ftWideString);
}
