/*
 * Builds the typed INI readers and writers on the string and section operations that a derived
 * class supplies. A reader fetches the text with an empty default and converts it, so a missing
 * key and unreadable text both end in the caller's default. Writers convert to text and pass it to
 * WriteString; saving it to disk is left to UpdateFile.
 */
#include "platform/rtl/TCustomIniFile.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) {
    QString text = ReadString(section, ident, QString());
    // Rewrites "0x1F" as "$1F" before converting. The length test leaves a bare "0x" as it is, and
    // a signed "-0x1F" is not rewritten.
    if (text.size() > 2 && text[0] == QLatin1Char('0') &&
        (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X')))
        text = QLatin1Char('$') + text.mid(2);
    return StrToIntDef(text, defaultValue);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) {
    // Goes through the integer reader, so a word such as "yes" does not convert and gives the
    // default, while "2" is true.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) {
    return StrToFloatDef(ReadString(section, ident, QString()), defaultValue);
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value) {
    // The text uses the current decimal separator, so it reads back correctly only under the same
    // format settings.
    WriteString(section, ident, FloatToStr(value));
}

QDate TCustomIniFile::ReadDate(const QString& section, const QString& ident, const QDate& defaultValue) {
    QDate date;
    return TryStrToDate(ReadString(section, ident, QString()), date) ? date : defaultValue;
}

void TCustomIniFile::WriteDate(const QString& section, const QString& ident, const QDate& value) {
    // As with numbers, the date format in force when reading must match the one used here.
    WriteString(section, ident, DateToStr(value));
}

QDateTime TCustomIniFile::ReadDateTime(const QString& section, const QString& ident,
                                       const QDateTime& defaultValue) {
    return StrToDateTimeDef(ReadString(section, ident, QString()), defaultValue);
}

void TCustomIniFile::WriteDateTime(const QString& section, const QString& ident, const QDateTime& value) {
    WriteString(section, ident, DateTimeToStr(value));
}

bool TCustomIniFile::SectionExists(const QString& section) {
    TStringList keys;
    ReadSection(section, keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) {
    TStringList keys;
    ReadSection(section, keys);
    // Looks for the key name only, so the value plays no part; blanks around ident are ignored.
    return keys.IndexOf(Trim(ident)) >= 0;
}
