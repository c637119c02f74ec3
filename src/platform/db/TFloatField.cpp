/*
 * Stores a floating-point column. Text and integer writes are converted and passed to SetAsFloat,
 * while the getters convert from Data(); GetText then chooses between money and number formatting.
 */
#include "platform/db/TFloatField.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"

#include <cmath>

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(TFieldType::ftFloat);
}

QString TFloatField::AsString() const {
    const QVariant& v = Data();
    return VarIsClear(v) ? QString() : FloatToStr(v.toDouble());
}

void TFloatField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    SetAsFloat(ParseFloat(value));
}

int TFloatField::AsInteger() const {
    // Rounds to the nearest whole number instead of truncating: 2.7 gives 3.
    return int(std::lround(Data().toDouble()));
}
void TFloatField::SetAsInteger(int value) {
    SetAsFloat(value);
}
qint64 TFloatField::AsLargeInt() const {
    return std::llround(Data().toDouble());
}
void TFloatField::SetAsLargeInt(qint64 value) {
    // A double represents whole numbers exactly up to 2^53; beyond that, neighbouring values can
    // become equal.
    SetAsFloat(double(value));
}
double TFloatField::AsFloat() const {
    return Data().toDouble();
}
void TFloatField::SetAsFloat(double value) {
    SetData(value);
}
bool TFloatField::IsValidChar(QChar ch) const {
    return IsValidFloatChar(ch);
}

QString TFloatField::GetText(bool displayText) const {
    if (IsNull()) return QString();
    const double v = AsFloat();
    // Edit text skips the money format, and a DisplayFormat takes precedence over it.
    if (FCurrency && DisplayFormat().isEmpty() && displayText) return Format(QStringLiteral("%m"), {v});
    return FormatNumber(v, displayText, AsString());
}
