/*
 * Carries out exact decimal arithmetic on a signed 128-bit integer mantissa, with the scale kept
 * beside it. Text, doubles, integers and variants are turned into a mantissa and a scale on the
 * way in. Results of arithmetic pass through FromMantissa, which enforces the 38-digit limit,
 * while TryParse applies the same limit itself and reports failure as an empty result. An
 * operation that runs out of room gives up decimals, rounding half away from zero, and raises
 * EConvertError once integer digits would have to go.
 */
#include "platform/rtl/Bcd.h"

#include "platform/rtl/Exceptions.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

using i128 = __int128;

// Holds for n up to 38: 10^38 is below 2^127, about 1.7 * 10^38, but 10^39 is not. A zero or
// negative n gives 1.
constexpr i128 Pow10(int n) {
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

/// No mantissa reaches 10^38.
constexpr i128 kLimit = Pow10(TBcd::MaxDigits);

i128 Abs(i128 m) {
    return m < 0 ? -m : m;
}

/// The decimal digits of a non-negative mantissa.
QByteArray DigitsOf(i128 m) {
    // The loop below writes nothing for zero, so zero gets its digit here.
    if (m == 0) return QByteArrayLiteral("0");
    // A 128-bit mantissa has at most 39 digits, which leaves room to spare.
    char buffer[48];
    int n = 0;
    // Digits come out lowest first, so the copy below reverses them.
    while (m > 0) {
        buffer[n++] = char('0' + int(m % 10));
        m /= 10;
    }
    QByteArray digits(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        digits[i] = buffer[n - 1 - i];
    return digits;
}

[[noreturn]] void Overflow(const QString& what) {
    throw EConvertError(QStringLiteral("El número %1 no cabe en un decimal exacto de %2 dígitos")
                            .arg(what)
                            .arg(TBcd::MaxDigits));
}

/// m / 10^drop rounded half away from zero.
i128 DropDigits(i128 m, int drop) {
    // Callers pass a plain difference of scales; a negative one means there is nothing to drop.
    if (drop <= 0) return m;
    // A 128-bit value is below 1.8 * 10^38, less than half of 10^39, so it rounds to zero, and
    // Pow10 is not asked for a power it cannot hold.
    if (drop > TBcd::MaxDigits) return 0;
    const i128 p = Pow10(drop);
    i128 q = m / p;
    const i128 r = Abs(m % p);
    // Division truncates toward zero, so the correction steps outward by sign: -125 with one digit
    // dropped gives q = -12 and r = 5, and 10 >= 10 makes it -13.
    if (r * 2 >= p) q += m < 0 ? -1 : 1;
    return q;
}

/// Both mantissas at one scale, the larger of the two when that fits; else the largest that does,
/// the finer operand rounded to it.
struct Aligned {
    i128 A, B;
    int Scale;
};

// Starts at the finer scale and steps down until both products fit 128 bits. 1.5 and 2.25 become
// 150 and 225 at scale 2. Both values are rederived from a and b at each scale, so rounding is not
// applied twice. The result may still exceed 10^38, which the caller has to check.
Aligned Align(i128 a, int sa, i128 b, int sb) {
    for (int s = qMax(sa, sb); s >= 0; --s) {
        i128 x = DropDigits(a, sa - s), y = DropDigits(b, sb - s);
        if (!__builtin_mul_overflow(x, Pow10(qMax(0, s - sa)), &x) &&
            !__builtin_mul_overflow(y, Pow10(qMax(0, s - sb)), &y))
            return {x, y, s};
    }
    Overflow(QStringLiteral("resultante"));
}

/// Lets generic code read a decimal variant as a double or as text. Several libraries of one
/// process may carry this code: the first registration stands.
bool RegisterConverters() {
    if (!QMetaType::hasRegisteredConverterFunction<TBcd, double>())
        QMetaType::registerConverter<TBcd, double>(&TBcd::ToDouble);
    if (!QMetaType::hasRegisteredConverterFunction<TBcd, QString>())
        QMetaType::registerConverter<TBcd, QString>([](const TBcd& b) { return b.ToString(); });
    return true;
}

} // namespace

// A 64-bit integer has at most 19 digits, so no limit check is needed; the scale stays 0.
TBcd::TBcd(qint64 value) {
    SetMantissa(value);
}

void TBcd::SetMantissa(i128 m) {
    // The shift keeps the sign in the high word, which is what IsNegative reads: -1 is stored as
    // FHi = -1 and FLo with its 64 bits set.
    FHi = qint64(m >> 64);
    FLo = quint64(m);
}

i128 TBcd::Mantissa() const {
    // FLo is unsigned and widens with zeros; a signed low word would smear its top bit over FHi.
    return (i128(FHi) << 64) | i128(FLo);
}

TBcd TBcd::FromMantissa(i128 mantissa, int scale) {
    // Arithmetic and rounding results are checked here. The message shows the bare mantissa
    // digits, without sign or separator.
    if (scale < 0 || scale > MaxDigits || Abs(mantissa) >= kLimit)
        Overflow(QString::fromLatin1(DigitsOf(Abs(mantissa))));
    TBcd b;
    b.SetMantissa(mantissa);
    b.FScale = scale;
    return b;
}

std::optional<TBcd> TBcd::TryParse(QStringView text, QChar decimalSeparator) {
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    QByteArray digits;
    int decimals = 0;
    bool anyDigit = false, inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            anyDigit = true;
            if (inFraction) ++decimals;
            // Leading zeros of the integer part are skipped, but zeros after the separator are
            // kept because decimals counts them: "0.05" collects "05" with two decimals.
            if (!digits.isEmpty() || c != QLatin1Char('0') || inFraction) digits += char(c.unicode());
        } else if (c == decimalSeparator && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    // Rejects an empty text, a lone sign and a lone separator.
    if (!anyDigit) return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        bool ok = false;
        exponent = text.mid(i + 1).toInt(&ok);
        // The bound also limits how many zeros a large exponent can append below.
        if (!ok || std::abs(exponent) > 4 * MaxDigits) return std::nullopt;
        i = text.size();
    }
    if (i != text.size()) return std::nullopt;

    // digits * 10^-scale, leading zeros gone.
    qsizetype lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == '0')
        ++lead;
    digits.remove(0, lead);
    // A positive exponent uses up decimals, then adds zeros: "1.5E3" has digits 15 and scale 1 - 3
    // = -2, so it becomes 1500 at scale 0.
    int scale = decimals - exponent;
    if (scale < 0) {
        digits.append(QByteArray(-scale, '0'));
        scale = 0;
    }
    const int drop = qMax(0, qMax(int(digits.size()) - MaxDigits, scale - MaxDigits));
    // Only decimals may be dropped. A number of 40 digits with one decimal needs drop = 2 and is
    // refused.
    if (drop > scale) return std::nullopt;
    const qsizetype keep = digits.size() - drop;
    i128 m = 0;
    for (qsizetype k = 0; k < keep; ++k)
        m = m * 10 + (digits[k] - '0');
    // keep is negative when the value lies far below the last decimal, and then it becomes zero.
    // With keep = 0 the first digit still rounds: 5E-39 gives m = 1 at scale 38.
    if (drop > 0 && keep >= 0 && keep < digits.size() && digits[keep] >= '5') ++m;
    scale -= drop;
    // Rounding up 38 nines gives 10^38, one digit too many; another decimal is given up, if there
    // is one.
    if (m >= kLimit) {
        if (scale == 0) return std::nullopt;
        m = DropDigits(m, 1);
        --scale;
    }
    TBcd b;
    // The sign is applied after rounding the magnitude, which makes the rounding half away from
    // zero.
    b.SetMantissa(negative ? -m : m);
    b.FScale = scale;
    return b;
}

TBcd TBcd::Parse(QStringView text, QChar decimalSeparator) {
    if (const auto b = TryParse(text, decimalSeparator)) return *b;
    throw EConvertError(QStringLiteral("'%1' no es un número decimal válido").arg(text.toString()));
}

TBcd TBcd::FromDouble(double value) {
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("'%1' no es un número decimal válido").arg(value));
    // Written in scientific form by to_chars (correctly rounded, no locale, no allocation) and
    // read back digit by digit: this runs for every double bound to a decimal column. Exponents
    // far out take the text route, which rounds what 38 digits cannot hold.
    char text[32];
    // Precision 14 means one digit before the point and 14 after. 1.1 is read back as
    // 110000000000000 with exponent 0, so scale 14, and stripping 13 zeros leaves 11 at scale 1.
    const auto written = std::to_chars(std::begin(text), std::end(text), value,
                                       std::chars_format::scientific, 14);
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    qint64 digits = 0;
    for (; p != written.ptr && *p != 'e'; ++p)
        if (*p != '.') digits = digits * 10 + (*p - '0');
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over together with the "e".
    if (p != written.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), written.ptr, exponent);
    if (digits == 0) return TBcd();
    // Within this range the scale is at most 34 and the mantissa has at most 21 digits, so
    // FromMantissa accepts both.
    if (std::abs(exponent) <= 20) {
        int scale = 14 - exponent;
        while (scale > 0 && digits % 10 == 0) {
            digits /= 10;
            --scale;
        }
        i128 m = digits;
        for (; scale < 0; ++scale)
            m *= 10;
        return FromMantissa(negative ? -m : m, scale);
    }
    const QString general = QString::number(value, 'g', 15);
    if (const auto b = TryParse(general)) return *b;
    Overflow(general);
}

TBcd TBcd::FromCurrency(qint64 tenThousandths) {
    return FromMantissa(tenThousandths, 4);
}

int TBcd::Precision() const {
    // Counted against powers of ten, without writing the digits: this runs for every decimal bound.
    const i128 m = Abs(Mantissa());
    int digits = 1;
    for (i128 power = 10; digits < MaxDigits && power <= m; power *= 10)
        ++digits;
    return digits;
}

QString TBcd::ToString(QChar decimalSeparator) const {
    const i128 m = Mantissa();
    QByteArray digits = DigitsOf(Abs(m));
    // Pads so that a digit stands before the separator: mantissa 5 at scale 2 becomes "005" and
    // then "0.05".
    if (digits.size() <= FScale) digits.prepend(QByteArray(FScale + 1 - digits.size(), '0'));
    QString text = QString::fromLatin1(digits);
    if (FScale > 0) text.insert(text.size() - FScale, decimalSeparator);
    return m < 0 ? QLatin1Char('-') + text : text;
}

double TBcd::ToDouble() const {
    // Both operands exact as doubles: the quotient is the correctly rounded value.
    constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const i128 m = Mantissa();
    if (Abs(m) < (i128(1) << 53) && FScale < int(std::size(kPowers))) return double(m) / kPowers[FScale];
    return ToString().toDouble();
}

qint64 TBcd::ToInt64() const {
    const i128 m = DropDigits(Mantissa(), FScale);
    // Checked while still 128 bits wide, since the narrowing cast would silently wrap.
    if (m < std::numeric_limits<qint64>::min() || m > std::numeric_limits<qint64>::max()) Overflow(ToString());
    return qint64(m);
}

qint64 TBcd::ToCurrency() const {
    // Above four decimals this rounds, below four the next line scales up: 1.23456 gives 12346,
    // and 1.5 gives 15 * 1000 = 15000.
    i128 m = DropDigits(Mantissa(), FScale - 4);
    if (FScale < 4) m *= Pow10(4 - FScale);
    if (m < std::numeric_limits<qint64>::min() || m > std::numeric_limits<qint64>::max())
        throw EConvertError(QStringLiteral("El número %1 está fuera del rango de la moneda").arg(ToString()));
    return qint64(m);
}

TBcd TBcd::Normalized() const {
    i128 m = Mantissa();
    int scale = FScale;
    // Stops at scale 0, so the zeros of an integer such as 100 stay.
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    return FromMantissa(m, scale);
}

TBcd TBcd::Rounded(int decimals) const {
    decimals = qMax(0, decimals);
    if (FScale <= decimals) return *this;
    return FromMantissa(DropDigits(Mantissa(), FScale - decimals), decimals);
}

TBcd operator+(const TBcd& a, const TBcd& b) {
    const Aligned x = Align(a.Mantissa(), a.FScale, b.Mantissa(), b.FScale);
    i128 sum;
    const bool wraps = __builtin_add_overflow(x.A, x.B, &sum);
    if (!wraps && Abs(sum) < kLimit) return TBcd::FromMantissa(sum, x.Scale);
    // One decimal fewer: the exact sum rounded when it was computed, else each operand.
    if (x.Scale == 0) Overflow(a.ToString() + QStringLiteral(" + ") + b.ToString());
    // Two operands of 38 nines at scale 1 add up past 128 bits; each is rounded to 10^37 first,
    // and the sum is 2 * 10^37 at scale 0.
    return TBcd::FromMantissa(wraps ? DropDigits(x.A, 1) + DropDigits(x.B, 1) : DropDigits(sum, 1), x.Scale - 1);
}

TBcd operator-(const TBcd& a) {
    return TBcd::FromMantissa(-a.Mantissa(), a.FScale);
}

TBcd operator-(const TBcd& a, const TBcd& b) {
    // Negation keeps the scale, so subtraction shares the alignment and rounding of addition.
    return a + -b;
}

TBcd operator*(const TBcd& a, const TBcd& b) {
    // Trailing zeros would use up width and force rounding too early. The product is not
    // normalized again: 1.5 * 0.20 is 15 * 2 = 30 at scale 2, that is 0.30.
    const TBcd x = a.Normalized(), y = b.Normalized();
    i128 mx = x.Mantissa(), my = y.Mantissa();
    int sx = x.FScale, sy = y.FScale;
    i128 product;
    // Past 128 bits, the finer operand gives up a decimal until the product fits.
    while (__builtin_mul_overflow(mx, my, &product)) {
        if (sx == 0 && sy == 0) Overflow(a.ToString() + QStringLiteral(" * ") + b.ToString());
        if (sx >= sy) {
            mx = DropDigits(mx, 1);
            --sx;
        } else {
            my = DropDigits(my, 1);
            --sy;
        }
    }
    const int scale = sx + sy;
    // Either limit can bind: too many digits in the product, or more than 38 decimals.
    const int excess = qMax(int(DigitsOf(Abs(product)).size()) - TBcd::MaxDigits, scale - TBcd::MaxDigits);
    if (excess <= 0) return TBcd::FromMantissa(product, scale);
    if (excess > scale) Overflow(a.ToString() + QStringLiteral(" * ") + b.ToString());
    return TBcd::FromMantissa(DropDigits(product, excess), scale - excess);
}

std::strong_ordering operator<=>(const TBcd& a, const TBcd& b) {
    // Scaling whole mantissas to a common scale could overflow, so they are split. 1.10 and 1.1
    // share integer part 1 and decimals 10 and 1 * 10. Remainders keep the sign, so -1.5 compares
    // as -5 against -2 for -1.2.
    const i128 ma = a.Mantissa(), mb = b.Mantissa();
    // Integer parts first, then the decimals at the finer scale (both below 10^38).
    const i128 ia = ma / Pow10(a.FScale), ib = mb / Pow10(b.FScale);
    if (ia != ib) return ia <=> ib;
    const int s = qMax(a.FScale, b.FScale);
    const i128 fa = (ma % Pow10(a.FScale)) * Pow10(s - a.FScale);
    const i128 fb = (mb % Pow10(b.FScale)) * Pow10(s - b.FScale);
    return fa <=> fb;
}

bool operator==(const TBcd& a, const TBcd& b) {
    return (a <=> b) == 0;
}

bool VarIsBcd(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<TBcd>();
}

std::optional<TBcd> VarToBcd(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return TBcd(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TBcd(value.toLongLong());
    // Values above the signed 64-bit maximum would turn negative in the qint64 constructor, so
    // these take the 128-bit route.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return TBcd::FromMantissa(i128(value.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // FromDouble raises for NaN and infinities; here they count as no decimal.
        if (!std::isfinite(d)) return std::nullopt;
        return TBcd::FromDouble(d);
    }
    case QMetaType::QString:
        return TBcd::TryParse(value.toString());
    case QMetaType::QByteArray:
        return TBcd::TryParse(QString::fromLatin1(value.toByteArray()));
    default:
        // The id of TBcd is assigned at run time, so it cannot be a case label.
        if (VarIsBcd(value)) return value.value<TBcd>();
        return std::nullopt;
    }
}

QVariant VarFromBcd(const TBcd& value) {
    // A function-local static runs the registration once, before the first variant is returned.
    static const bool registered = RegisterConverters();
    Q_UNUSED(registered);
    return QVariant::fromValue(value);
}
