/*
 * Narrows the date-time field to whole days, using date-only text conversions.
 */
#include "platform/db/TDateField.h"

#include "platform/db/FieldValues.h"
#include "platform/rtl/DateUtils.h"

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(TFieldType::ftDate);
}

QString TDateField::DefaultText(const QDateTime& value) const {
    return DateToStr(value);
}
QDateTime TDateField::ParseText(const QString& text) const {
    return StrToDate(text);
}
// Keeps the date and zeroes the time: 5 March 14:30 becomes 5 March 00:00.
QDateTime TDateField::Normalize(const QDateTime& value) const {
    return QDateTime(value.date(), QTime(0, 0));
}
