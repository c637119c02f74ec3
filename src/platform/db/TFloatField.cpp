/*
 * Builds a fractional field that holds doubles, with a precision of 15.
 */
#include "platform/db/TFloatField.h"

TFloatField::TFloatField(TComponent* AOwner) : TFractionalField(AOwner, TFieldType::ftFloat, 15) {}
