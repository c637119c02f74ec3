#pragma once
// Value helpers of the dataset engine: the one QVariant type each field type is stored as, and
// value comparison for Locate and keys.

#include "platform/remote/ProviderTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

/// The value converted to the type a field of `type` stores (int, qlonglong, double, TBcd, bool,
/// QString, QDateTime, QByteArray). Null and Unassigned stay as they are; a value that cannot
/// be converted is returned unchanged.
QVariant CanonicalFieldValue(TFieldType type, const QVariant& value);

/// True for string, memo and GUID types.
bool IsTextFieldType(TFieldType type);
bool IsIntegerFieldType(TFieldType type);
bool IsFloatFieldType(TFieldType type);
bool IsDateTimeFieldType(TFieldType type);
bool IsBlobFieldType(TFieldType type);

/// Two field values are the same: Null equals only Null, numbers compare by value (a decimal
/// with a double by the double's 15 digits),
/// texts exactly.
bool SameFieldValue(const QVariant& a, const QVariant& b);

/// The date the host platform counts from; a time alone is stored on that day.
QDate ZeroDate();
