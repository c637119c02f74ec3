/*
 * Keeps a 32-bit integer and converts it to and from text, wider integers and doubles. Setters
 * with a value meet in SetAsLargeInt, which checks the range in 64 bits before it narrows to int.
 */
#include "platform/db/TIntegerField.h"

#include "platform/db/DBConsts.h"
#include "platform/rtl/Variants.h"

#include <cmath>

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(TFieldType::ftInteger);
}

void TIntegerField::CheckRange(qint64 value) const {
    qint64 low = FMinRange, high = FMaxRange;
    // One nonzero limit is enough to replace the storage range with both: MaxValue 100 with
    // MinValue left at 0 refuses -1.
    if (FMinValue != 0 || FMaxValue != 0) {
        low = FMinValue;
        high = FMaxValue;
    }
    if (value < low || value > high)
        DatabaseErrorFmt(DBConsts::SFieldRangeError,
                         {QString::number(value), DisplayName(), QString::number(low), QString::number(high)});
}

QString TIntegerField::AsString() const {
    const QVariant& v = Data();
    return VarIsClear(v) ? QString() : QString::number(v.toLongLong());
}

void TIntegerField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    // Parsing in 64 bits lets 3000000000 reach CheckRange, which raises the range error and names
    // the limits.
    const qint64 v = value.trimmed().toLongLong(&ok);
    if (!ok) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {value, DisplayName()});
    SetAsLargeInt(v);
}

int TIntegerField::AsInteger() const {
    const QVariant& v = Data();
    if (const int* i = VarPeek<int>(v)) return *i;
    return v.toInt();
}
void TIntegerField::SetAsInteger(int value) {
    SetAsLargeInt(value);
}
qint64 TIntegerField::AsLargeInt() const {
    const QVariant& v = Data();
    if (const int* i = VarPeek<int>(v)) return *i;
    return v.toLongLong();
}

void TIntegerField::SetAsLargeInt(qint64 value) {
    // Must come before the cast below, which would otherwise change a value that does not fit.
    CheckRange(value);
    SetData(int(value));
}

double TIntegerField::AsFloat() const {
    return Data().toDouble();
}
void TIntegerField::SetAsFloat(double value) {
    SetAsLargeInt(qint64(std::llround(value)));
}

bool TIntegerField::IsValidChar(QChar ch) const {
    return ch.isDigit() || ch == QLatin1Char('+') || ch == QLatin1Char('-');
}

QString TIntegerField::GetText(bool displayText) const {
    if (IsNull()) return QString();
    // A double holds 32-bit integers exactly, so formatting loses nothing.
    return FormatNumber(AsFloat(), displayText, AsString());
}
