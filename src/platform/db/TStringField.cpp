/*
 * Keeps text and serves the other types by converting through it: the typed getters start from
 * AsString, and the typed setters end in SetAsString. The size limit and the Null for empty text
 * therefore hold for numbers, booleans and dates too.
 */
#include "platform/db/TStringField.h"

#include "platform/db/FieldValues.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(TFieldType::ftString);
    SetSize(20);
}

void TStringField::SetFixedChar(bool value) {
    FFixedChar = value;
    // Switches within the narrow or the wide pair, so a wide field stays wide; a field of another
    // type changes its flag alone.
    if (DataType() == TFieldType::ftString || DataType() == TFieldType::ftFixedChar)
        SetDataType(value ? TFieldType::ftFixedChar : TFieldType::ftString);
    else if (DataType() == TFieldType::ftWideString || DataType() == TFieldType::ftFixedWideChar)
        SetDataType(value ? TFieldType::ftFixedWideChar : TFieldType::ftWideString);
}

QString TStringField::AsString() const {
    const QVariant& v = Data();
    // Stored text is returned directly; a value of another type is first brought to the field's
    // own type.
    if (const QString* s = VarPeek<QString>(v)) return *s;
    if (VarIsClear(v)) return QString();
    return CanonicalFieldValue(DataType(), v).toString();
}

void TStringField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        SetData(Null());
        return;
    }
    // Size 0 means no limit. With Size 4, "abcdef" is stored as "abcd".
    SetData(Size() > 0 && value.size() > Size() ? value.left(Size()) : value);
}

int TStringField::AsInteger() const {
    return StrToInt(AsString().trimmed());
}
void TStringField::SetAsInteger(int value) {
    SetAsString(QString::number(value));
}
qint64 TStringField::AsLargeInt() const {
    return StrToInt64(AsString().trimmed());
}
void TStringField::SetAsLargeInt(qint64 value) {
    SetAsString(QString::number(value));
}
double TStringField::AsFloat() const {
    return StrToFloat(AsString().trimmed());
}
void TStringField::SetAsFloat(double value) {
    SetAsString(FloatToStr(value));
}

bool TStringField::AsBoolean() const {
    const QString s = AsString();
    // The first character decides: "Yes" and "t" are true, while "1" and empty text are false.
    return !s.isEmpty() && QStringLiteral("TtYy").contains(s[0]);
}
void TStringField::SetAsBoolean(bool value) {
    SetAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
}
QDateTime TStringField::AsDateTime() const {
    return StrToDateTime(AsString());
}
void TStringField::SetAsDateTime(const QDateTime& value) {
    SetAsString(DateTimeToStr(value));
}
