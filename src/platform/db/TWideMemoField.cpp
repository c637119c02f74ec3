/*
 * A memo field that differs in its data type and type word.
 */
#include "platform/db/TWideMemoField.h"

TWideMemoField::TWideMemoField(TComponent* AOwner) : TMemoField(AOwner) {
    SetDataType(TFieldType::ftWideMemo);
}
