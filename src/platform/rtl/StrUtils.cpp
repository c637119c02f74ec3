/*
 * Gives the program text and number helpers in the manner of the host platform's runtime:
 * searching and cutting with 1-based positions, case folding, parsing, and building text from
 * formats. Parsers are built in pairs, where a Try function reports success and a throwing or
 * defaulting wrapper calls it. Fixed, currency and picture formatting share one path: the value
 * becomes a Number (decimal digits and a point position), toDecimal rounds it, and fixedText or
 * applyMask writes the result. Rounding therefore happens on decimal digits, not on binary
 * fractions. Overloads without a settings argument read the process-wide FormatSettings at the
 * moment of the call.
 */
#include "platform/rtl/StrUtils.h"

#include "platform/rtl/SysConsts.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"

#include <QMetaType>
#include <cmath>
#include <limits>

int Pos(const QString& sub, const QString& s) {
    return PosEx(sub, s, 1);
}

// Positions count from 1 and 0 means not found, which is what indexOf's -1 becomes after adding
// one. PosEx("b", "abcb", 3) searches from index 2 and returns 4. An empty `sub` is refused first,
// because indexOf would report a match for it.
int PosEx(const QString& sub, const QString& s, int offset) {
    if (sub.isEmpty() || offset < 1 || offset > s.size()) return 0;
    return int(s.indexOf(sub, offset - 1)) + 1;
}

// An index below 1 is raised to 1 without shortening the count, so Copy("abc", 0, 2) is "ab". A
// count that reaches past the end gives what is left.
QString Copy(const QString& s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return QString();
    return s.mid(index - 1, count);
}

// Unlike Copy, an index below 1 is not raised: the string stays as it was.
void Delete(QString& s, int index, int count) {
    if (index < 1 || index > s.size() || count <= 0) return;
    s.remove(index - 1, count);
}

// An index out of range is clamped to the nearest end, so the text is inserted at the front or
// appended, not dropped.
void Insert(const QString& sub, QString& s, int index) {
    if (index < 1) index = 1;
    if (index > s.size() + 1) index = int(s.size()) + 1;
    s.insert(index - 1, sub);
}

// Blank means any code up to the space, so tabs and line breaks go too, while a no-break space
// (U+00A0) stays. The second loop stops at `first`, so an all-blank text gives an empty one.
QString Trim(const QString& s) {
    qsizetype first = 0, last = s.size();
    while (first < last && s[first] <= QLatin1Char(' '))
        ++first;
    while (last > first && s[last - 1] <= QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}

QString TrimLeft(const QString& s) {
    qsizetype first = 0;
    while (first < s.size() && s[first] <= QLatin1Char(' '))
        ++first;
    return s.mid(first);
}

QString TrimRight(const QString& s) {
    qsizetype last = s.size();
    while (last > 0 && s[last - 1] <= QLatin1Char(' '))
        --last;
    return s.left(last);
}

// Folds a to z and nothing else, independent of locale: accented letters come back unchanged.
// UpperCase, CompareText and the hexadecimal parser rely on this; the Ansi functions use Qt's
// Unicode folding instead.
static inline char16_t asciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}
static inline char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

QString UpperCase(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        c = QChar(asciiUpper(c.unicode()));
    return r;
}

QString LowerCase(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        c = QChar(asciiLower(c.unicode()));
    return r;
}

QString AnsiUpperCase(const QString& s) {
    return s.toUpper();
}
QString AnsiLowerCase(const QString& s) {
    return s.toLower();
}

// Returns a difference, not just -1, 0 or 1, so callers should test its sign. Letters are compared
// in upper case, which places '_' (95) after 'Z' (90). When one text is the start of the other,
// the shorter comes first: "ab" against "ABC" gives -1.
int CompareText(const QString& a, const QString& b) {
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(asciiUpper(a[i].unicode())) - int(asciiUpper(b[i].unicode()));
        if (d != 0) return d;
    }
    return int(a.size() - b.size());
}

bool SameText(const QString& a, const QString& b) {
    // The length test is a shortcut that spares the character loop; texts of different length
    // could not compare equal anyway.
    return a.size() == b.size() && CompareText(a, b) == 0;
}
int CompareStr(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseSensitive);
}
int AnsiCompareText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}
bool AnsiSameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      TReplaceFlags flags) {
    // An empty pattern matches everywhere without moving `from` forward, so replacing all would
    // not end.
    if (oldPattern.isEmpty()) return s;
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    qsizetype from = 0;
    while (true) {
        // The search runs over the source, not the result, so inserted text is not matched again:
        // replacing "a" by "aa" in "aa" gives "aaaa" and stops.
        const qsizetype at = s.indexOf(oldPattern, from, cs);
        if (at < 0) break;
        result += QStringView(s).mid(from, at - from);
        result += newPattern;
        from = at + oldPattern.size();
        if (!(flags & rfReplaceAll)) break;
    }
    // Adds the tail after the last match, or the whole text when nothing matched.
    result += QStringView(s).mid(from);
    return result;
}

QString IntToStr(qint64 value) {
    return QString::number(value);
}

// Reads leading spaces, an optional sign, an optional "$" or "0x" prefix, then digits up to the
// very end; a trailing space makes it fail. `value` is written on success only, so callers can
// keep a default in it.
bool TryStrToInt64(const QString& s, qint64& value) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == QLatin1Char('0') &&
               (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix with no digit after it is not a number.
    if (i >= s.size()) return false;
    quint64 magnitude = 0;
    for (; i < s.size(); ++i) {
        // isDigit also accepts digits of other scripts, hence the test for codes below 128.
        // Anything that is not a digit of the base becomes -1 and is refused below.
        const int digit = s[i].isDigit() && s[i].unicode() < 128 ? s[i].unicode() - '0'
                          : (base == 16 && s[i].unicode() < 128 && std::isxdigit(s[i].unicode()))
                              ? (asciiUpper(s[i].unicode()) - 'A' + 10)
                              : -1;
        if (digit < 0 || digit >= base) return false;
        // Tested before multiplying, since the unsigned product would wrap round silently and a
        // too long number would pass as a small one.
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / base) return false;
        magnitude = magnitude * base + digit;
    }
    if (base == 10) {
        // The negative range reaches one further than the positive: "-9223372036854775808" is
        // accepted, the same digits without the sign are not.
        const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                       : quint64(std::numeric_limits<qint64>::max());
        if (magnitude > limit) return false;
        // The negation is done on the unsigned value, because the magnitude of the lowest 64-bit
        // number does not fit a signed one.
        value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    } else {
        // Hexadecimal digits spell a bit pattern, so no range check applies here:
        // "$FFFFFFFFFFFFFFFF" gives -1.
        value = negative ? -qint64(magnitude) : qint64(magnitude);
    }
    return true;
}

bool TryStrToInt(const QString& s, int& value) {
    qint64 v = 0;
    if (!TryStrToInt64(s, v)) return false;
    // Hexadecimal texts may spell a negative 32-bit value ("$FFFFFFFF").
    const bool hex = s.contains(QLatin1Char('$')) || s.contains(QLatin1String("0x"), Qt::CaseInsensitive);
    // Turns 4294967295 from "$FFFFFFFF" into -1. The same number in decimal, or a hexadecimal one
    // wider than 32 bits, is left alone and fails the range test below.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) v = qint32(quint32(v));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = int(v);
    return true;
}

int StrToInt(const QString& s) {
    int v = 0;
    if (!TryStrToInt(s, v)) throw ConvertError(SysConsts::SInvalidInteger, s);
    return v;
}

qint64 StrToInt64(const QString& s) {
    qint64 v = 0;
    if (!TryStrToInt64(s, v)) throw ConvertError(SysConsts::SInvalidInteger, s);
    return v;
}

// The default also stands in for a number too large for an int, such as "3000000000", not just for
// text that is no number.
int StrToIntDef(const QString& s, int defaultValue) {
    int v = 0;
    return TryStrToInt(s, v) ? v : defaultValue;
}

// `digits` is a minimum, so longer values are not cut: 255 with 4 gives "00FF". The unsigned cast
// makes -1 come out as sixteen F digits.
QString IntToHex(qint64 value, int digits) {
    const QString hex = QString::number(quint64(value), 16).toUpper();
    return hex.size() >= digits ? hex : QString(digits - hex.size(), QLatin1Char('0')) + hex;
}

// General format with `precision` significant digits: "1E20", "1E-5", "0,5".
static QString generalText(double value, int precision, const TFormatSettings& fs) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString text = QString::number(value, 'g', qBound(1, precision, 17));
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Qt writes the exponent with a sign and at least two digits. Passing it through an int drops
    // the plus and the padding: "1e+20" becomes "1E20" and "1e-05" becomes "1E-5".
    if (e >= 0) {
        const QString mantissa = text.left(e);
        const int exponent = text.mid(e + 1).toInt();
        text = mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    text.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return text;
}

QString FloatToStr(double value) {
    return FloatToStr(value, FormatSettings);
}
// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, with the decimal
// separator of the settings. Two doubles that differ further down give the same text.
QString FloatToStr(double value, const TFormatSettings& settings) {
    return generalText(value == 0 ? 0.0 : value, 15, settings); // no "-0"
}

bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& settings) {
    const QString t = Trim(s);
    if (t.isEmpty()) return false;
    QString normal;
    normal.reserve(t.size());
    for (QChar c : t) {
        if (c == settings.DecimalSeparator)
            normal += QLatin1Char('.');
        else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('e') ||
                 c == QLatin1Char('E'))
            normal += c;
        else
            return false;
    }
    bool ok = false;
    const double v = normal.toDouble(&ok);
    // Refuses a number beyond the range of a double, such as "1E999".
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool TryStrToFloat(const QString& s, double& value) {
    return TryStrToFloat(s, value, FormatSettings);
}

double StrToFloat(const QString& s, const TFormatSettings& settings) {
    double v = 0;
    if (!TryStrToFloat(s, v, settings))
        throw ConvertError(SysConsts::SInvalidFloat, s);
    return v;
}

double StrToFloat(const QString& s) {
    return StrToFloat(s, FormatSettings);
}

double StrToFloatDef(const QString& s, double defaultValue) {
    double v = 0;
    return TryStrToFloat(s, v) ? v : defaultValue;
}

// The numeric form writes true as "-1"; TryStrToBool reads both forms back, since it takes any
// number other than zero as true.
QString BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs) return value ? QStringLiteral("True") : QStringLiteral("False");
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const QString& s, bool& value) {
    const QString t = Trim(s);
    if (SameText(t, QStringLiteral("True"))) {
        value = true;
        return true;
    }
    if (SameText(t, QStringLiteral("False"))) {
        value = false;
        return true;
    }
    double number = 0;
    // Goes through the process-wide settings, so the decimal separator in force applies here as
    // well.
    if (!TryStrToFloat(t, number)) return false;
    value = number != 0;
    return true;
}

bool StrToBool(const QString& s) {
    bool v = false;
    if (!TryStrToBool(s, v)) throw ConvertError(SysConsts::SInvalidBoolean, s);
    return v;
}

// An empty `sub` counts as found, where Pos answers 0.
bool AnsiContainsText(const QString& text, const QString& sub) {
    return text.contains(sub, Qt::CaseInsensitive);
}
bool AnsiStartsText(const QString& sub, const QString& text) {
    return text.startsWith(sub, Qt::CaseInsensitive);
}
bool AnsiEndsText(const QString& sub, const QString& text) {
    return text.endsWith(sub, Qt::CaseInsensitive);
}

QString AnsiReplaceStr(const QString& text, const QString& from, const QString& to) {
    return StringReplace(text, from, to, rfReplaceAll);
}

QString AnsiReplaceText(const QString& text, const QString& from, const QString& to) {
    return StringReplace(text, from, to, rfReplaceAll | rfIgnoreCase);
}

QString DupeString(const QString& s, int count) {
    return count > 0 ? s.repeated(count) : QString();
}

QString ReverseString(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (qsizetype i = s.size(); i > 0; --i)
        r += s[i - 1];
    return r;
}

// Inner quotes are doubled before the outer ones are added: it's becomes 'it''s'.
QString QuotedStr(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString AnsiDequotedStr(const QString& s, QChar quote) {
    // Text not enclosed in the quote at both ends is returned as it is, and so is a lone quote
    // character, which cannot be both the opening and the closing one.
    if (s.size() < 2 || s.front() != quote || s.back() != quote) return s;
    QString inner = s.mid(1, s.size() - 2);
    // Runs after the outer quotes are gone, so that they cannot pair up with an inner one.
    inner.replace(QString(2, quote), QString(quote));
    return inner;
}

QString StringOfChar(QChar ch, int count) {
    return count > 0 ? QString(count, ch) : QString();
}
// The test on the count is needed because Qt's left() returns the whole string for a negative
// count; right() does the same.
QString LeftStr(const QString& s, int count) {
    return count > 0 ? s.left(count) : QString();
}
QString RightStr(const QString& s, int count) {
    return count > 0 ? s.right(count) : QString();
}

bool IsDelimiter(const QString& delimiters, const QString& s, int index) {
    return index >= 1 && index <= s.size() && delimiters.contains(s[index - 1]);
}

// Looks for any one of the characters, not for the sequence, and returns a 1-based position or 0.
// LastDelimiter("/.", "a/b.c") is 4.
int LastDelimiter(const QString& delimiters, const QString& s) {
    for (qsizetype i = s.size(); i > 0; --i)
        if (delimiters.contains(s[i - 1])) return int(i);
    return 0;
}

namespace {

// A number to format as its decimal digits: 0.digits x 10^point. A double gives its 15
// significant digits; a decimal every digit it has.
struct Number {
    // 1234.5 is held as digits beginning "12345" with point 4, and 0.05 as digits beginning "5"
    // with point -1. Trailing zeros may be present and do not change the value.
    bool negative = false;
    QString digits; // "" for zero
    int point = 0;
};

Number numberOf(double value) {
    Number n;
    n.negative = value < 0;
    value = std::fabs(value);
    // NaN and infinity leave the digits empty, which reads as zero; fixedText and FormatFloat turn
    // them into words before coming here.
    if (value != 0 && std::isfinite(value)) {
        // One digit before the point and 14 after make the 15 significant digits: 1234.5 gives
        // "1.23450000000000e+03", so point is 3 + 1 = 4. Rounding these digits later turns 1.005
        // into 1.01 at two places, although the binary value lies slightly below 1.005.
        const QString e = QString::number(value, 'e', 14);
        const qsizetype ePos = e.indexOf(QLatin1Char('e'));
        n.digits = e.left(ePos).remove(QLatin1Char('.'));
        n.point = e.mid(ePos + 1).toInt() + 1;
    }
    return n;
}

Number numberOf(const TBcd& value) {
    Number n;
    n.negative = value.IsNegative();
    if (value.IsZero()) return n;
    n.digits = value.ToString().remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    // The scale says how many digits follow the point: "12.34" has four digits and scale 2, so
    // point is 2. Leading zeros do no harm, since "005" with scale 2 and point 1 is still 0.05.
    n.point = int(n.digits.size()) - value.Scale();
    return n;
}

// |value| rounded half away from zero to `decimals` places.
struct DecimalText {
    QString intDigits;  // no leading zeros; "" for a zero integer part
    QString fracDigits; // exactly `decimals` digits
    // Tells whether the rounded result is zero, not the original value. The callers use it to
    // leave out the minus sign, so that -0.004 at two places is "0,00".
    bool isZero = true;
};

DecimalText toDecimal(const Number& number, int decimals) {
    DecimalText r;
    if (!number.digits.isEmpty()) {
        QString digits = number.digits;
        int point = number.point;
        // The number of leading digits that survive the rounding. Below zero, even the first digit
        // lies beyond the deciding place, so the result is zero: 0.004 at one place has point -2
        // and keep -1.
        const int keep = point + decimals;
        if (keep < 0) {
            digits.clear();
        } else if (keep < digits.size()) {
            // The first dropped digit alone decides, as half rounds away from zero. With keep 0 it
            // is the first digit itself: 0.05 at one place is cut to nothing, then the carry below
            // puts "1" there and point becomes 0, giving 0.1.
            const bool up = digits[keep] >= QLatin1Char('5');
            digits.truncate(keep);
            if (up) {
                // Carries through the nines. 9.996 at two places is cut to "999", becomes "000"
                // and then "1000" with point 2, which is 10.00.
                qsizetype i = digits.size() - 1;
                while (i >= 0 && digits[i] == QLatin1Char('9'))
                    digits[i--] = QLatin1Char('0');
                if (i < 0) {
                    digits.prepend(QLatin1Char('1'));
                    ++point;
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                }
            }
        }
        if (!digits.isEmpty()) {
            // Places the point: zeros are put in front for small values ("5" with point -1 is .05)
            // or appended for values longer than their digits, such as 1E20 with its 15 digits and
            // point 21.
            if (point <= 0) {
                r.fracDigits = QString(-point, QLatin1Char('0')) + digits;
            } else if (point >= digits.size()) {
                r.intDigits = digits + QString(point - digits.size(), QLatin1Char('0'));
            } else {
                r.intDigits = digits.left(point);
                r.fracDigits = digits.mid(point);
            }
        }
    }
    while (r.intDigits.startsWith(QLatin1Char('0')))
        r.intDigits.remove(0, 1);
    // Brings the fraction to exactly `decimals` digits; a zero value arrives here with none at
    // all.
    r.fracDigits = r.fracDigits.left(decimals);
    if (r.fracDigits.size() < decimals)
        r.fracDigits += QString(decimals - r.fracDigits.size(), QLatin1Char('0'));
    r.isZero = r.intDigits.isEmpty();
    for (QChar c : r.fracDigits)
        if (c != QLatin1Char('0')) r.isZero = false;
    return r;
}

QString groupThousands(const QString& digits, QChar separator) {
    QString r;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        r += digits[i];
        // Counting the digits still to come groups from the right: "1234567" gets a separator with
        // 6 and with 3 digits left, giving 1.234.567 with the default settings.
        const qsizetype rest = digits.size() - 1 - i;
        if (rest > 0 && rest % 3 == 0) r += separator;
    }
    return r;
}

// Fixed notation with `decimals` places and optional grouping, sign included.
QString fixedText(const Number& value, int decimals, bool thousands, const TFormatSettings& fs) {
    const DecimalText d = toDecimal(value, decimals);
    QString intPart = d.intDigits.isEmpty() ? QStringLiteral("0") : d.intDigits;
    if (thousands) intPart = groupThousands(intPart, fs.ThousandSeparator);
    QString text = intPart;
    if (decimals > 0) text += fs.DecimalSeparator + d.fracDigits;
    return (value.negative && !d.isZero ? QStringLiteral("-") : QString()) + text;
}

QString fixedText(double value, int decimals, bool thousands, const TFormatSettings& fs) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return fixedText(numberOf(value), decimals, thousands, fs);
}

QString exponentText(double value, int precision, const TFormatSettings& fs) {
    // `precision` counts significant digits while Qt's 'E' counts those after the point, hence the
    // minus one. 1234.5 with precision 3 gives "1,23E+003" under the default settings.
    QString text = QString::number(value, 'E', qBound(1, precision, 18) - 1);
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    const int exponent = text.mid(e + 1).toInt();
    text = text.left(e);
    text.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return text + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
           QString::number(std::abs(exponent)).rightJustified(3, QLatin1Char('0'));
}

QString currencyText(Number value, int decimals, const TFormatSettings& fs) {
    const bool negative = value.negative;
    // The amount is formatted without its sign so that the minus can go ahead of the currency
    // symbol: "-$1.234,50" with the default settings.
    value.negative = false;
    QString amount = fixedText(value, decimals, true, fs);
    switch (fs.CurrencyFormat) {
    case 1:
        amount = amount + fs.CurrencyString;
        break;
    case 2:
        amount = fs.CurrencyString + QLatin1Char(' ') + amount;
        break;
    case 3:
        amount = amount + QLatin1Char(' ') + fs.CurrencyString;
        break;
    default:
        amount = fs.CurrencyString + amount;
        break;
    }
    return (negative && !toDecimal(value, decimals).isZero ? QStringLiteral("-") : QString()) + amount;
}

/// The digits of a numeric argument: a decimal exactly, anything else as a double.
Number numberOf(const QVariant& arg) {
    return VarIsBcd(arg) ? numberOf(arg.value<TBcd>()) : numberOf(arg.toDouble());
}

bool isIntegerType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Integers are accepted too, so a whole number can be passed to the floating-point types without
// conversion.
bool isFloatType(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || isIntegerType(v) ||
           VarIsBcd(v);
}

bool is64Bit(const QVariant& v) {
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong;
}

} // namespace

QString Format(const QString& fmt, const QVariantList& args) {
    return Format(fmt, args, FormatSettings);
}

QString Format(const QString& fmt, const QVariantList& args, const TFormatSettings& fs) {
    const auto invalid = [&fmt]() {
        return ConvertError(SysConsts::SInvalidFormat, fmt);
    };
    QString out;
    int argIndex = 0;
    qsizetype i = 0;
    // Hands out the arguments in order for values and for "*" alike. In "%*d" the width is thus
    // taken before the value: 5 and 42 give 42 padded to five characters.
    const auto nextArg = [&]() -> const QVariant& {
        if (argIndex >= args.size())
            throw ConvertError(SysConsts::SArgumentMissing, fmt);
        return args[argIndex++];
    };
    const auto readNumber = [&](int& target) -> bool {
        if (i < fmt.size() && fmt[i] == QLatin1Char('*')) {
            const QVariant& a = nextArg();
            if (!isIntegerType(a)) throw invalid();
            target = a.toInt();
            ++i;
            return true;
        }
        const qsizetype start = i;
        while (i < fmt.size() && fmt[i].isDigit())
            ++i;
        // Without digits the target keeps its value, so -1 continues to mean "not given".
        if (i == start) return false;
        target = fmt.mid(start, i - start).toInt();
        return true;
    };
    while (i < fmt.size()) {
        const QChar c = fmt[i++];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i >= fmt.size()) throw invalid();
        if (fmt[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // [index:][-][width][.precision]type
        qsizetype digitsEnd = i;
        while (digitsEnd < fmt.size() && fmt[digitsEnd].isDigit())
            ++digitsEnd;
        // A run of digits is an argument index only when ":" follows; otherwise `i` has not moved
        // and the digits are read again as the width. The index also moves the counter: after
        // "%0:s" a plain "%s" takes argument 1.
        if (digitsEnd > i && digitsEnd < fmt.size() && fmt[digitsEnd] == QLatin1Char(':')) {
            argIndex = fmt.mid(i, digitsEnd - i).toInt();
            i = digitsEnd + 1;
        }
        bool left = false;
        if (i < fmt.size() && fmt[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = -1, precision = -1;
        readNumber(width);
        if (i < fmt.size() && fmt[i] == QLatin1Char('.')) {
            ++i;
            // A point with nothing after it means precision 0, not the default.
            if (!readNumber(precision)) precision = 0;
        }
        if (i >= fmt.size()) throw invalid();
        const QChar type = fmt[i++].toLower();
        const QVariant& arg = nextArg();
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!isIntegerType(arg)) throw invalid();
            qint64 v = arg.toLongLong();
            // A negative value of 32 bits or fewer is shown as its unsigned 32-bit counterpart: -1
            // becomes 4294967295.
            if (type == QLatin1Char('u') && v < 0) v = is64Bit(arg) ? v : qint64(quint32(qint32(v)));
            QString digits = QString::number(v < 0 ? -v : v);
            // For integers the precision is a minimum number of digits, and the sign is added
            // afterwards: "%.5d" with -42 gives "-00042".
            if (precision > digits.size())
                digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
            text = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case 'x': {
            if (!isIntegerType(arg)) throw invalid();
            const qint64 v = arg.toLongLong();
            // Cutting to 32 bits keeps the sign extension out of the text: an int of -1 gives 8 F
            // digits, a 64-bit one gives 16.
            const quint64 bits = is64Bit(arg) ? quint64(v) : quint64(quint32(qint32(v)));
            text = IntToHex(qint64(bits), precision < 0 ? 0 : precision);
            break;
        }
        case 'f':
        case 'n':
            if (!isFloatType(arg)) throw invalid();
            // A decimal is formatted from its own digits, as passing it through a double would
            // lose those past the fifteenth. The other branch picks the double overload, which
            // also handles NaN and infinity.
            if (VarIsBcd(arg))
                text = fixedText(numberOf(arg), precision < 0 ? 2 : qMin(precision, 18),
                                 type == QLatin1Char('n'), fs);
            else
                text = fixedText(arg.toDouble(), precision < 0 ? 2 : qMin(precision, 18),
                                 type == QLatin1Char('n'), fs);
            break;
        case 'm':
            if (!isFloatType(arg)) throw invalid();
            text = currencyText(numberOf(arg), precision < 0 ? fs.CurrencyDecimals : precision, fs);
            break;
        case 'g':
            if (!isFloatType(arg)) throw invalid();
            text = generalText(arg.toDouble(), precision < 0 ? 15 : precision, fs);
            break;
        case 'e':
            if (!isFloatType(arg)) throw invalid();
            text = exponentText(arg.toDouble(), precision < 0 ? 15 : precision, fs);
            break;
        case 's':
            // Doubles and booleans are handled first because QVariant's own text would ignore the
            // decimal separator of the settings and write "true" in lower case. An invalid variant
            // gives an empty text.
            if (arg.typeId() == QMetaType::Double)
                text = generalText(arg.toDouble(), 15, fs);
            else if (arg.typeId() == QMetaType::Bool)
                text = arg.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            else if (arg.canConvert<QString>() || !arg.isValid())
                text = arg.toString();
            else
                throw invalid();
            // For text the precision is a maximum length: "%.3s" cuts "abcdef" to "abc".
            if (precision >= 0) text.truncate(precision);
            break;
        default:
            throw invalid();
        }
        // The width only pads; longer text is kept whole.
        if (width > text.size()) text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

namespace {

struct MaskItem {
    enum Kind { Zero, Hash, Point, Literal } kind;
    QString text;
};

struct Mask {
    QList<MaskItem> items;
    bool thousands = false;
    // The minimums and maximums are digit counts set by the placeholders. "#,##0.0#" has four
    // integer places of which one is always written, and one to two decimals.
    int intPlaceholders = 0, intMin = 0, fracMax = 0, fracMin = 0;
};

Mask parseMask(const QString& section) {
    Mask m;
    bool seenPoint = false;
    int firstIntZero = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = section.indexOf(c, i + 1);
            // A quote left open takes the rest of the section as literal text.
            const qsizetype stop = end < 0 ? section.size() : end;
            m.items.append({MaskItem::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const bool zero = c == QLatin1Char('0');
            m.items.append({zero ? MaskItem::Zero : MaskItem::Hash, QString()});
            if (seenPoint) {
                ++m.fracMax;
                // The last "0" after the point fixes the minimum, counting any "#" before it:
                // "0.0#0" always shows three decimals.
                if (zero) m.fracMin = m.fracMax;
            } else {
                if (zero && firstIntZero < 0) firstIntZero = m.intPlaceholders;
                ++m.intPlaceholders;
            }
        } else if (c == QLatin1Char('.')) {
            if (!seenPoint) m.items.append({MaskItem::Point, QString()});
            seenPoint = true;
        } else if (c == QLatin1Char(',')) {
            // A comma turns grouping on wherever it stands, and writes nothing at its own place.
            m.thousands = true;
        } else {
            m.items.append({MaskItem::Literal, QString(c)});
        }
    }
    // From the first "0" on, integer places are mandatory: "#00" has three places, the first zero
    // at index 1, so at least two digits are written.
    if (firstIntZero >= 0) m.intMin = m.intPlaceholders - firstIntZero;
    return m;
}

QStringList splitSections(const QString& fmt) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : fmt) {
        // Inside quotes a semicolon does not split. The quote characters stay in the section,
        // because parseMask needs them to recognise the literal.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // Added even when empty, so the list has at least one entry and formatPicture can read
    // sections[0] without a test.
    sections.append(current);
    return sections;
}

QString applyMask(const Mask& m, const Number& value, const TFormatSettings& fs) {
    const DecimalText d = toDecimal(value, m.fracMax);
    QString intDigits = d.intDigits;
    if (intDigits.size() < m.intMin)
        intDigits = QString(m.intMin - intDigits.size(), QLatin1Char('0')) + intDigits;
    QString frac = d.fracDigits;
    // Drops trailing zeros that stand only for "#" places: 1.5 rounded to "50" under "0.0#" leaves
    // "5".
    while (frac.size() > m.fracMin && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    const qsizetype total = intDigits.size();
    const auto emitDigits = [&](qsizetype from, qsizetype to) {
        for (qsizetype j = qMax<qsizetype>(0, from); j < to; ++j) {
            out += intDigits[j];
            const qsizetype rest = total - 1 - j;
            if (m.thousands && rest > 0 && rest % 3 == 0) out += fs.ThousandSeparator;
        }
    };
    // The surplus of digits over places. When positive, the first place writes all the extra
    // digits: 12345 under "#0" has offset 3, so the first place writes "1234" and the second "5".
    // When negative, the leading "#" places write nothing.
    const qsizetype offset = total - m.intPlaceholders;
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false;
    for (const MaskItem& item : m.items) {
        switch (item.kind) {
        case MaskItem::Literal:
            out += item.text;
            break;
        case MaskItem::Point:
            // A mask such as ".00" has no integer place, so the integer digits are written just
            // before the point; a zero integer part has none.
            if (m.intPlaceholders == 0) emitDigits(0, total);
            // No fraction digits left means no separator: 5 under "0.##" is "5".
            if (!frac.isEmpty()) out += fs.DecimalSeparator;
            afterPoint = true;
            break;
        case MaskItem::Zero:
        case MaskItem::Hash:
            if (afterPoint) {
                if (fracSeen < frac.size()) out += frac[fracSeen];
                ++fracSeen;
            } else {
                const qsizetype end = offset + intSeen + 1;
                emitDigits(intSeen == 0 ? 0 : end - 1, end);
                ++intSeen;
            }
            break;
        }
    }
    // A mask with neither an integer place nor a point still shows the integer digits, after its
    // literals.
    if (m.intPlaceholders == 0 && !afterPoint) emitDigits(0, total);
    return out;
}

} // namespace

QString FormatFloat(const QString& fmt, double value) {
    return FormatFloat(fmt, value, FormatSettings);
}

namespace {

QString formatPicture(const QString& fmt, const Number& value, const TFormatSettings& fs) {
    const QStringList sections = splitSections(fmt);
    // The third section is for an exact zero; a small value that merely rounds to zero stays with
    // the section for its sign. An empty section falls back to the first.
    if (value.digits.isEmpty() && sections.size() > 2 && !sections[2].isEmpty())
        return applyMask(parseMask(sections[2]), value, fs);
    // The section for negatives writes no minus of its own, as its literals are to show the sign:
    // -5 under "0.00;(0.00)" gives "(5,00)" with the default settings.
    if (value.negative && sections.size() > 1 && !sections[1].isEmpty())
        return applyMask(parseMask(sections[1]), value, fs);
    const Mask m = parseMask(sections[0]);
    const QString text = applyMask(m, value, fs);
    // The minus goes before the whole text, literals included, and is left out when rounding to
    // the mask's places gives zero.
    return value.negative && !toDecimal(value, m.fracMax).isZero ? QLatin1Char('-') + text : text;
}

} // namespace

QString FormatFloat(const QString& fmt, double value, const TFormatSettings& fs) {
    if (fmt.isEmpty()) return FloatToStr(value, fs);
    // NaN and infinity have no digits for the mask, so they are written as words.
    if (!std::isfinite(value)) return FloatToStr(value, fs);
    return formatPicture(fmt, numberOf(value), fs);
}

QString FormatBcd(const QString& fmt, const TBcd& value) {
    return FormatBcd(fmt, value, FormatSettings);
}

QString FormatBcd(const QString& fmt, const TBcd& value, const TFormatSettings& fs) {
    // An empty picture writes the decimal's own text, without passing through a double.
    if (fmt.isEmpty()) return value.Normalized().ToString(fs.DecimalSeparator);
    return formatPicture(fmt, numberOf(value), fs);
}

QString CurrToStr(double value) {
    QString text = fixedText(value, 4, false, FormatSettings);
    // The separator test leaves "NAN" and "INF" alone and keeps the trimming within the fraction:
    // 100 is first "100,0000", loses its zeros down to "100,", then the separator.
    if (text.contains(FormatSettings.DecimalSeparator)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(FormatSettings.DecimalSeparator)) text.chop(1);
    }
    return text;
}
