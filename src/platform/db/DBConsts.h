/*
 * Holds the dataset engine's message texts as constants and declares two helpers that turn a
 * finished message into an error. A caller makes a QString from a constant, fills its numbered
 * markers and passes the result to DatabaseError, which throws. DatabaseErrorText gives the same
 * wording to code that needs the text without the throw. The constants are plain C strings, so no
 * QString is built for them at program start.
 */
#pragma once
// The dataset engine's own error texts, worded as the host platform words them, and the helpers
// that raise them prefixed with the component's name.

#include "platform/rtl/Exceptions.h"

#include <QString>

// A forward declaration is enough here because the helpers take the component by pointer; the
// source file includes the full class to read its name.
class TComponent;

namespace DBConsts {
// The %1, %2 markers are meant for QString::arg. A text passed on without filling them shows the
// bare marker to the user, so a change to a marker's number or count must be matched at the places
// that fill it.
inline const char* const SFieldNotFound = "Field '%1' not found";
inline const char* const SNotEditing = "Dataset not in edit or insert mode";
inline const char* const SDataSetReadOnly = "Cannot modify a read-only dataset";
inline const char* const SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
inline const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline const char* const SFieldReadOnly = "Field '%1' cannot be modified";
inline const char* const SFieldRequired = "Field '%1' must have a value";
inline const char* const SFieldAccessError = "Cannot access field '%1' as type %2";
inline const char* const SFieldTypeMismatch = "Type mismatch for field '%1', expecting: %2 actual: %3";
// The offending value comes first and the field name second. Fill both in one arg(value, name)
// call: with chained calls, a value that itself contains "%2" would have that part replaced too.
inline const char* const SInvalidIntegerValue = "'%1' is not a valid integer value for field '%2'";
inline const char* const SInvalidFloatValue = "'%1' is not a valid floating point value for field '%2'";
inline const char* const SInvalidBoolValue = "'%1' is not a valid boolean value for field '%2'";
// Takes four values in this order: the value, the field name, the lowest and the highest allowed
// value.
inline const char* const SFieldRangeError =
    "%1 is not a valid value for field '%2'. The allowed range is %3 to %4";
inline const char* const SInvalidInteger = "'%1' is not a valid integer value";
inline const char* const SInvalidFloat = "'%1' is not a valid floating point value";
inline const char* const SInvalidDate = "'%1' is not a valid date";
inline const char* const SInvalidTime = "'%1' is not a valid time";
inline const char* const SInvalidDateTime = "'%1' is not a valid date and time";
inline const char* const SInvalidBoolean = "'%1' is not a valid boolean value";
inline const char* const SParameterNotFound = "Parameter '%1' not found";
inline const char* const SFieldNameMissing = "Field name missing";
inline const char* const SDuplicateFieldName = "Duplicate field name '%1'";
inline const char* const SFieldIndexError = "Field index out of range";
inline const char* const SDataSetMissing = "Field '%1' has no dataset";
inline const char* const SRecordNotFound = "Record not found";
inline const char* const SBookmarkNotFound = "Bookmark not found";
inline const char* const SNoDataProvider = "Missing data provider or data packet";
inline const char* const SNoFieldDefs = "No fields defined. Cannot create dataset";
inline const char* const SRefreshError = "Must apply updates before refreshing data";
inline const char* const SKeyViol = "Key violation";
inline const char* const SInvalidCalcType = "Calculated field '%1' cannot be set outside of OnCalcFields";
inline const char* const SNoChangeLog = "Change log is empty";
inline const char* const SLookupInfoError = "Lookup information for field '%1' is incomplete";
inline const char* const SCircularDataLink = "Circular datalinks are not allowed";
inline const char* const SFieldValueError = "Invalid value for field '%1'";
} // namespace DBConsts

/// Raises EDatabaseError with the message, prefixed "<name>: " when the component has a name.
[[noreturn]] void DatabaseError(const QString& message, const TComponent* component = nullptr);

/// The message of DatabaseError without raising it.
QString DatabaseErrorText(const QString& message, const TComponent* component);
