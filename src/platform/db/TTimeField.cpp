/*
 * Specializes the date-time field to times by replacing its text conversions and its
 * normalization.
 */
#include "platform/db/TTimeField.h"

#include "platform/db/FieldValues.h"
#include "platform/rtl/DateUtils.h"

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(TFieldType::ftTime);
}

QString TTimeField::DefaultText(const QDateTime& value) const {
    return TimeToStr(value);
}
QDateTime TTimeField::ParseText(const QString& text) const {
    return StrToTime(text);
}
QDateTime TTimeField::Normalize(const QDateTime& value) const {
    // Giving every value the same date makes equal times compare equal.
    return QDateTime(ZeroDate(), value.time());
}
