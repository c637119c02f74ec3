/*
 * Sets up an auto-increment integer field that spans the whole int range.
 */
#include "platform/db/TAutoIncField.h"

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(TFieldType::ftAutoInc);
    SetRange(INT_MIN, INT_MAX);
}
