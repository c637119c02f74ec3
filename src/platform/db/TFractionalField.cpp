#include "platform/db/TFractionalField.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"

#include <cmath>

TFractionalField::TFractionalField(TComponent* AOwner, TFieldType dataType, int precision)
    : TNumericField(AOwner), FPrecision(precision) {
    SetDataType(dataType);
}

QString TFractionalField::AsString() const {
    const QVariant& v = Data();
    return VarIsClear(v) ? QString() : FloatToStr(v.toDouble());
}

void TFractionalField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    SetAsFloat(ParseFloat(value));
}

int TFractionalField::AsInteger() const {
    return int(std::lround(Data().toDouble()));
}
void TFractionalField::SetAsInteger(int value) {
    SetAsFloat(value);
}
qint64 TFractionalField::AsLargeInt() const {
    return std::llround(Data().toDouble());
}
void TFractionalField::SetAsLargeInt(qint64 value) {
    SetAsFloat(double(value));
}
double TFractionalField::AsFloat() const {
    const QVariant& v = Data();
    if (const double* d = VarPeek<double>(v)) return *d;
    return v.toDouble();
}
void TFractionalField::SetAsFloat(double value) {
    SetData(value);
}
bool TFractionalField::IsValidChar(QChar ch) const {
    return IsValidFloatChar(ch);
}

QString TFractionalField::GetText(bool displayText) const {
    if (IsNull()) return QString();
    const double v = AsFloat();
    if (FCurrency && DisplayFormat().isEmpty() && displayText) return Format(QStringLiteral("%m"), {v});
    return FormatNumber(v, displayText, AsString());
}
