/*
 * Holds a decimal number as a double and converts it to and from text and integers. The setters
 * end in SetAsFloat, apart from empty text, which clears the field instead.
 */
#include "platform/db/TBCDField.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"

#include <cmath>

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(TFieldType::ftBCD);
    SetSize(4);
}

QString TBCDField::AsString() const {
    const QVariant& v = Data();
    return VarIsClear(v) ? QString() : FloatToStr(v.toDouble());
}

void TBCDField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    SetAsFloat(ParseFloat(value));
}

int TBCDField::AsInteger() const {
    return int(std::lround(Data().toDouble()));
}
void TBCDField::SetAsInteger(int value) {
    SetAsFloat(value);
}
qint64 TBCDField::AsLargeInt() const {
    return std::llround(Data().toDouble());
}
void TBCDField::SetAsLargeInt(qint64 value) {
    SetAsFloat(double(value));
}
double TBCDField::AsFloat() const {
    return Data().toDouble();
}
void TBCDField::SetAsFloat(double value) {
    SetData(value);
}
bool TBCDField::IsValidChar(QChar ch) const {
    return IsValidFloatChar(ch);
}

QString TBCDField::GetText(bool displayText) const {
    if (IsNull()) return QString();
    const double v = AsFloat();
    // The currency form is used just for display, and an explicit DisplayFormat takes precedence
    // over it.
    if (FCurrency && DisplayFormat().isEmpty() && displayText) return Format(QStringLiteral("%m"), {v});
    return FormatNumber(v, displayText, AsString());
}
