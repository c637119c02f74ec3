#pragma once
// Making the field class that fits a column type, as default fields and persistent field lists do.

#include "platform/remote/ProviderTypes.h"

class TComponent;
class TField;

/// A new field of the class for `type` (TStringField with FixedChar for ftFixedChar ...), owned by
/// `owner`. Raises EDatabaseError for ftUnknown.
TField* CreateFieldOfType(TFieldType type, TComponent* owner);

/// The platform's name of a field type ("String", "Integer" ...), used in type-mismatch messages.
QString FieldTypeName(TFieldType type);
