/*
 * Converts a field's value to and from text, integers, doubles and decimals, in one of two storage
 * forms that IsDecimal picks from the data type. Setters end in SetAsBCD for the decimal types and
 * in SetAsFloat for the others, and these two hand a value to each other when the form is not
 * their own.
 */
#include "platform/db/TFractionalField.h"

#include "platform/db/DBConsts.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"

#include <cmath>

TFractionalField::TFractionalField(TComponent* AOwner, TFieldType dataType, int precision)
    : TNumericField(AOwner), FPrecision(precision) {
    SetDataType(dataType);
}

bool TFractionalField::IsDecimal() const {
    return DataType() == TFieldType::ftBCD || DataType() == TFieldType::ftFMTBcd;
}

QString TFractionalField::AsString() const {
    const QVariant& v = Data();
    if (VarIsClear(v)) return QString();
    return IsDecimal() ? FormatBcd(QString(), AsBCD()) : FloatToStr(v.toDouble());
}

void TFractionalField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    if (!IsDecimal()) {
        SetAsFloat(ParseFloat(value));
        return;
    }
    const auto decimal = TBcd::TryParse(value, FormatSettings.DecimalSeparator);
    if (!decimal) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {value, DisplayName()});
    SetAsBCD(*decimal);
}

int TFractionalField::AsInteger() const {
    return int(AsLargeInt());
}
void TFractionalField::SetAsInteger(int value) {
    SetAsLargeInt(value);
}
qint64 TFractionalField::AsLargeInt() const {
    if (IsDecimal()) return IsNull() ? 0 : AsBCD().ToInt64();
    // Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return std::llround(Data().toDouble());
}
void TFractionalField::SetAsLargeInt(qint64 value) {
    if (IsDecimal())
        SetAsBCD(TBcd(value));
    else
        SetAsFloat(double(value));
}
double TFractionalField::AsFloat() const {
    const QVariant& v = Data();
    if (const double* d = VarPeek<double>(v)) return *d;
    return v.toDouble();
}
void TFractionalField::SetAsFloat(double value) {
    if (IsDecimal())
        SetAsBCD(TBcd::FromDouble(value));
    else
        SetData(value);
}
TBcd TFractionalField::AsBCD() const {
    if (IsNull()) return TBcd();
    // A value that converts to a decimal keeps its digits; the detour through a double is the
    // fallback.
    if (const auto decimal = VarToBcd(Data())) return *decimal;
    return TBcd::FromDouble(AsFloat());
}
void TFractionalField::SetAsBCD(const TBcd& value) {
    // Decimal setters meet here, so this is the one place where a subclass's Kept has to apply.
    if (IsDecimal())
        SetData(VarFromBcd(Kept(value)));
    else
        SetAsFloat(value.ToDouble());
}
bool TFractionalField::IsValidChar(QChar ch) const {
    return IsValidFloatChar(ch);
}

QString TFractionalField::GetText(bool displayText) const {
    if (IsNull()) return QString();
    // The money form is for display alone: edit text, and a field with its own display format, go
    // through FormatNumber.
    const bool money = FCurrency && DisplayFormat().isEmpty() && displayText;
    if (IsDecimal()) {
        const TBcd v = AsBCD();
        return money ? Format(QStringLiteral("%m"), {VarFromBcd(v)}) : FormatNumber(v, displayText, AsString());
    }
    const double v = AsFloat();
    if (money) return Format(QStringLiteral("%m"), {v});
    return FormatNumber(v, displayText, AsString());
}
