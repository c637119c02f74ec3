/*
 * Presets a float field with the currency type and currency display flag.
 */
#include "platform/db/TCurrencyField.h"

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(TFieldType::ftCurrency);
    SetCurrency(true);
}
