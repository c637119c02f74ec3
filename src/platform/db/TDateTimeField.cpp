/*
 * Converts a date-time column between its stored variant and text, QDateTime or a day count.
 * Non-blank text and float writes both funnel into SetAsDateTime, which normalizes before storing,
 * and text and float reads go through AsDateTime. Subclasses change the kind of value by
 * overriding DefaultText, ParseText and Normalize.
 */
#include "platform/db/TDateTimeField.h"

#include "platform/db/FieldValues.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variants.h"

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(TFieldType::ftDateTime);
}

QString TDateTimeField::AsString() const {
    return GetText(false);
}

void TDateTimeField::SetAsString(const QString& value) {
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    SetAsDateTime(ParseText(value));
}

QDateTime TDateTimeField::AsDateTime() const {
    const QVariant& v = Data();
    if (VarIsClear(v)) return QDateTime();
    // A value stored in another form is converted according to DataType first.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                              : CanonicalFieldValue(DataType(), v).toDateTime();
}

void TDateTimeField::SetAsDateTime(const QDateTime& value) {
    if (!value.isValid()) {
        Clear();
        return;
    }
    SetData(Normalize(value));
}

double TDateTimeField::AsFloat() const {
    const QDateTime v = AsDateTime();
    // Null reads as 0.0, the same number as midnight on 30/12/1899; IsNull tells them apart.
    return v.isValid() ? DateTimeToFloat(v) : 0.0;
}

void TDateTimeField::SetAsFloat(double value) {
    SetAsDateTime(FloatToDateTime(value));
}

QString TDateTimeField::GetText(bool displayText) const {
    const QDateTime v = AsDateTime();
    if (!v.isValid()) return QString();
    if (displayText && !DisplayFormat().isEmpty()) return FormatDateTime(DisplayFormat(), v);
    return DefaultText(v);
}

QString TDateTimeField::DefaultText(const QDateTime& value) const {
    return DateTimeToStr(value);
}
QDateTime TDateTimeField::ParseText(const QString& text) const {
    return StrToDateTime(text);
}
