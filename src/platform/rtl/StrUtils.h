#pragma once
// Text helpers with the host platform's semantics on QString: positions are 1-based (0 = not
// found), conversions raise EConvertError with the platform's messages, and number formatting
// reads the decimal and thousands separators of the format settings.

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <QVariantList>
#include <cstdint>

class TBcd;

/// Position of the first `sub` in `s`, 1-based; 0 when absent or when `sub` is empty.
int Pos(const QString& sub, const QString& s);
/// As Pos, searching from `offset` (1-based); 0 when offset is outside 1..Length(s).
int PosEx(const QString& sub, const QString& s, int offset = 1);
/// `count` characters from `index` (1-based). index < 1 counts as 1; past the end gives "".
QString Copy(const QString& s, int index, int count);
/// Removes `count` characters at `index`; nothing when index is outside 1..Length(s).
void Delete(QString& s, int index, int count);
/// Inserts `sub` before position `index` (clamped to 1..Length(s)+1).
void Insert(const QString& sub, QString& s, int index);
inline int Length(const QString& s) {
    return int(s.size());
}

/// Trimming removes spaces and control characters (every character <= ' ').
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

/// ASCII-only case mapping; other letters stay as they are.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
/// Unicode case mapping.
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);
/// ASCII case-insensitive ordinal comparison: < 0, 0 or > 0.
int CompareText(const QString& a, const QString& b);
bool SameText(const QString& a, const QString& b);
int CompareStr(const QString& a, const QString& b);
/// Unicode case-insensitive comparison.
int AnsiCompareText(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);

enum TReplaceFlag { rfReplaceAll = 0x1, rfIgnoreCase = 0x2 };
using TReplaceFlags = int;
/// Replaces the first (or, with rfReplaceAll, every) occurrence of `oldPattern`.
QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      TReplaceFlags flags = 0);

QString IntToStr(qint64 value);
/// Decimal, or hexadecimal after "$", "0x" or "0X"; leading blanks and a sign allowed.
/// Raises EConvertError "'abc' is not a valid integer value".
int StrToInt(const QString& s);
qint64 StrToInt64(const QString& s);
int StrToIntDef(const QString& s, int defaultValue);
bool TryStrToInt(const QString& s, int& value);
bool TryStrToInt64(const QString& s, qint64& value);
/// Upper-case hexadecimal with at least `digits` digits.
QString IntToHex(qint64 value, int digits);

/// The shortest text of up to 15 significant digits, with the decimal separator;
/// scientific ("1E20", "1E-5") outside that range.
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& settings);
/// Accepts the decimal separator (not the thousands separator) and an exponent.
/// Raises EConvertError "'x' is not a valid floating point value".
double StrToFloat(const QString& s);
double StrToFloat(const QString& s, const TFormatSettings& settings);
double StrToFloatDef(const QString& s, double defaultValue);
bool TryStrToFloat(const QString& s, double& value);
bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& settings);

/// "-1" / "0", or "True" / "False" with `useBoolStrs`.
QString BoolToStr(bool value, bool useBoolStrs = false);
/// "True"/"False" in any case, or a number (non-zero is true).
/// Raises EConvertError "'x' is not a valid boolean value".
bool StrToBool(const QString& s);
bool TryStrToBool(const QString& s, bool& value);

inline int AnsiPos(const QString& sub, const QString& s) {
    return Pos(sub, s);
}
bool AnsiContainsText(const QString& text, const QString& sub);
bool AnsiStartsText(const QString& sub, const QString& text);
bool AnsiEndsText(const QString& sub, const QString& text);
/// Every occurrence replaced (case-sensitive / case-insensitive).
QString AnsiReplaceStr(const QString& text, const QString& from, const QString& to);
QString AnsiReplaceText(const QString& text, const QString& from, const QString& to);
QString DupeString(const QString& s, int count);
QString ReverseString(const QString& s);

/// `s` between single quotes, inner quotes doubled.
QString QuotedStr(const QString& s);
/// Removes the quotes `quote` around `s` and undoubles inner ones; `s` unchanged when not quoted.
QString AnsiDequotedStr(const QString& s, QChar quote);
QString StringOfChar(QChar ch, int count);
QString LeftStr(const QString& s, int count);
QString RightStr(const QString& s, int count);
/// True when the character at `index` (1-based) is one of `delimiters`.
bool IsDelimiter(const QString& delimiters, const QString& s, int index);
/// 1-based position of the last character of `s` that is one of `delimiters`; 0 when none.
int LastDelimiter(const QString& delimiters, const QString& s);

/// printf-like formatting: %[index:][-][width][.precision]type with the types
/// d u x (upper-case hexadecimal) e f g n (thousands separators) m (currency) s and %%.
/// Precision is the minimum digit count for d/u/x, the decimals for f/n/m/e, the significant
/// digits for g and the maximum length for s. Raises EConvertError on a bad format or argument.
QString Format(const QString& fmt, const QVariantList& args);
QString Format(const QString& fmt, const QVariantList& args, const TFormatSettings& settings);

/// Formats with a picture: '0' digit, '#' optional digit, '.' decimal point, ',' thousands
/// grouping, "..." or '...' literals, up to three sections "positive;negative;zero".
QString FormatFloat(const QString& fmt, double value);
QString FormatFloat(const QString& fmt, double value, const TFormatSettings& settings);
/// A decimal with the same pictures, every digit its own; without a picture its digits, trailing
/// decimal zeros dropped.
QString FormatBcd(const QString& fmt, const TBcd& value);
QString FormatBcd(const QString& fmt, const TBcd& value, const TFormatSettings& settings);
/// Currency amounts: the same pictures as FormatFloat.
inline QString FormatCurr(const QString& fmt, double value) {
    return FormatFloat(fmt, value);
}
/// Fixed notation with at most four decimals (the currency type's precision), trailing zeros dropped.
QString CurrToStr(double value);
