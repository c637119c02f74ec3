/*
 * An integer field whose storage range is narrowed to 16 bits.
 */
#include "platform/db/TSmallintField.h"

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(TFieldType::ftSmallint);
    SetRange(-32768, 32767);
}
