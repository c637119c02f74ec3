/*
 * Holds a command parameter's value together with its data type. The typed setters go through Set,
 * which overwrites the type each time, while SetValue infers a type only when none is known. Both
 * mark the parameter as bound, and the readers give a neutral default for a null value.
 */
#include "platform/db/TParam.h"

#include "platform/db/FieldValues.h"
#include "platform/rtl/Variants.h"

namespace {
// Unsigned 32-bit values go to the large type because they may exceed int, as 3000000000 does,
// whereas 16-bit values of either sign fit ftInteger.
TFieldType typeOfValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return TFieldType::ftString;
    case QMetaType::Bool:
        return TFieldType::ftBoolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return TFieldType::ftInteger;
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return TFieldType::ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldType::ftFloat;
    case QMetaType::QDate:
        return TFieldType::ftDate;
    case QMetaType::QTime:
        return TFieldType::ftTime;
    case QMetaType::QDateTime:
        return TFieldType::ftDateTime;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftUnknown;
    }
}
} // namespace

void TParam::Set(TFieldType type, const QVariant& value) {
    FDataType = type;
    FValue = value;
    FBound = true;
}

void TParam::SetValue(const QVariant& value) {
    // The first non-null value fixes the type: after SetValue(5), a later SetValue("x") still
    // leaves ftInteger. A null value leaves an unknown type open for a later one.
    if (FDataType == TFieldType::ftUnknown && !VarIsClear(value)) FDataType = typeOfValue(value);
    // Empty is stored as Null, so a parameter given no real value still counts as bound to null.
    FValue = VarIsEmpty(value) ? Null() : value;
    FBound = true;
}

bool TParam::IsNull() const {
    return VarIsClear(FValue);
}

QString TParam::AsString() const {
    return IsNull() ? QString() : FValue.toString();
}
void TParam::SetAsString(const QString& value) {
    Set(TFieldType::ftString, value);
}
int TParam::AsInteger() const {
    return IsNull() ? 0 : FValue.toInt();
}
void TParam::SetAsInteger(int value) {
    Set(TFieldType::ftInteger, value);
}
void TParam::SetAsSmallInt(int value) {
    Set(TFieldType::ftSmallint, value);
}
double TParam::AsFloat() const {
    return IsNull() ? 0.0 : FValue.toDouble();
}
void TParam::SetAsFloat(double value) {
    Set(TFieldType::ftFloat, value);
}
void TParam::SetAsCurrency(double value) {
    Set(TFieldType::ftCurrency, value);
}
bool TParam::AsBoolean() const {
    return !IsNull() && FValue.toBool();
}
void TParam::SetAsBoolean(bool value) {
    Set(TFieldType::ftBoolean, value);
}

QDateTime TParam::AsDateTime() const {
    // Converts through CanonicalFieldValue, as the stored variant need not be a QDateTime.
    return IsNull() ? QDateTime() : CanonicalFieldValue(TFieldType::ftDateTime, FValue).toDateTime();
}
void TParam::SetAsDateTime(const QDateTime& value) {
    Set(TFieldType::ftDateTime, value);
}
void TParam::SetAsDate(const QDateTime& value) {
    // Drops the time of day but keeps the QDateTime form: 14:30 on a day becomes 00:00 on that
    // day.
    Set(TFieldType::ftDate, QDateTime(value.date(), QTime(0, 0)));
}

// The direction and the bound flag are not carried over.
TParamValue TParam::ToParamValue() const {
    TParamValue p;
    p.Name = FName;
    p.DataType = FDataType;
    p.Value = FValue;
    return p;
}
