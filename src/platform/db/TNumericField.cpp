/*
 * Shared helpers by which number fields format, parse and filter text. FormatNumber asks Picture
 * for the display or edit format and returns the caller's plain text when that is empty.
 */
#include "platform/db/TNumericField.h"

#include "platform/db/DBConsts.h"
#include "platform/rtl/StrUtils.h"

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {
    FAlignment = 1;
}

QString TNumericField::Picture(bool displayText) const {
    return displayText ? DisplayFormat() : EditFormat();
}

QString TNumericField::FormatNumber(double value, bool displayText, const QString& plain) const {
    const QString fmt = Picture(displayText);
    return fmt.isEmpty() ? plain : FormatFloat(fmt, value);
}

QString TNumericField::FormatNumber(const TBcd& value, bool displayText, const QString& plain) const {
    const QString fmt = Picture(displayText);
    return fmt.isEmpty() ? plain : FormatBcd(fmt, value);
}

double TNumericField::ParseFloat(const QString& text) const {
    double value = 0;
    // The blanks are trimmed for parsing, but the error quotes the text as it was typed.
    if (!TryStrToFloat(text.trimmed(), value))
        DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {text, DisplayName()});
    return value;
}

bool TNumericField::IsValidFloatChar(QChar ch) const {
    // Judges one character without its place, so "1e-5" passes but so does "e-"; ParseFloat judges
    // the whole text.
    return ch.isDigit() || ch == QLatin1Char('+') || ch == QLatin1Char('-') ||
           ch == FormatSettings.DecimalSeparator || ch == QLatin1Char('E') || ch == QLatin1Char('e');
}
