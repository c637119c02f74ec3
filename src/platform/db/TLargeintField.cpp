/*
 * Keeps a 64-bit integer and converts it to and from text, int and double. Setters with a value
 * meet in SetAsLargeInt, which stores it with no limits to check.
 */
#include "platform/db/TLargeintField.h"

#include "platform/db/DBConsts.h"
#include "platform/rtl/Variants.h"

#include <cmath>

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(TFieldType::ftLargeint);
}

QString TLargeintField::AsString() const {
    const QVariant& v = Data();
    return VarIsClear(v) ? QString() : QString::number(v.toLongLong());
}

void TLargeintField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    // A number beyond 64 bits fails to parse, so it raises the same error as text that is no
    // number.
    const qint64 v = value.trimmed().toLongLong(&ok);
    if (!ok) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {value, DisplayName()});
    SetAsLargeInt(v);
}

int TLargeintField::AsInteger() const {
    return int(Data().toLongLong());
}
void TLargeintField::SetAsInteger(int value) {
    SetAsLargeInt(value);
}
qint64 TLargeintField::AsLargeInt() const {
    return Data().toLongLong();
}
void TLargeintField::SetAsLargeInt(qint64 value) {
    SetData(qlonglong(value));
}
double TLargeintField::AsFloat() const {
    return Data().toDouble();
}
void TLargeintField::SetAsFloat(double value) {
    // Rounds halves away from zero: 2.5 is stored as 3.
    SetAsLargeInt(qint64(std::llround(value)));
}

bool TLargeintField::IsValidChar(QChar ch) const {
    return ch.isDigit() || ch == QLatin1Char('+') || ch == QLatin1Char('-');
}

QString TLargeintField::GetText(bool displayText) const {
    if (IsNull()) return QString();
    // AsString supplies the text when no format is set, so the digits then come from the integer
    // itself.
    return FormatNumber(AsFloat(), displayText, AsString());
}
