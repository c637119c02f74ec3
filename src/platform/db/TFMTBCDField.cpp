/*
 * Exchanges its numbers with the dataset as double. Non-empty text and both integer setters pass
 * through SetAsFloat, so that is the one place where a value is stored, and the getters convert
 * what Data() returns.
 */
#include "platform/db/TFMTBCDField.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"

#include <cmath>

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(TFieldType::ftFMTBcd);
    SetSize(8);
}

QString TFMTBCDField::AsString() const {
    const QVariant& v = Data();
    return VarIsClear(v) ? QString() : FloatToStr(v.toDouble());
}

void TFMTBCDField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    SetAsFloat(ParseFloat(value));
}

int TFMTBCDField::AsInteger() const {
    // lround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(Data().toDouble()));
}
void TFMTBCDField::SetAsInteger(int value) {
    SetAsFloat(value);
}
qint64 TFMTBCDField::AsLargeInt() const {
    return std::llround(Data().toDouble());
}
void TFMTBCDField::SetAsLargeInt(qint64 value) {
    SetAsFloat(double(value));
}
double TFMTBCDField::AsFloat() const {
    return Data().toDouble();
}
void TFMTBCDField::SetAsFloat(double value) {
    SetData(value);
}
bool TFMTBCDField::IsValidChar(QChar ch) const {
    return IsValidFloatChar(ch);
}

QString TFMTBCDField::GetText(bool displayText) const {
    // Null has to leave here, because AsFloat would turn it into 0 and it would be shown as a
    // number.
    if (IsNull()) return QString();
    const double v = AsFloat();
    if (FCurrency && DisplayFormat().isEmpty() && displayText) return Format(QStringLiteral("%m"), {v});
    return FormatNumber(v, displayText, AsString());
}
