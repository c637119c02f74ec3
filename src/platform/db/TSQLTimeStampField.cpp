/*
 * A date-time field that differs only in its data type, set after the base constructor has run.
 */
#include "platform/db/TSQLTimeStampField.h"

TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(TFieldType::ftTimeStamp);
}
