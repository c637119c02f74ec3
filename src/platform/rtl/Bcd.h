#pragma once
// An exact decimal number, as the host platform keeps decimal columns: an integer mantissa and a
// count of decimals (value = mantissa / 10^scale), up to 38 digits. Decimal fields, their record
// buffers, data packets, the wire and the SQL backends carry it instead of a double.
// In variants it is the meta-type "TBcd", convertible to double and to text ("." as separator).

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <optional>

class TBcd {
public:
    static constexpr int MaxDigits = 38;

    constexpr TBcd() = default;
    explicit TBcd(qint64 value);

    /// mantissa / 10^scale; raises EConvertError when it has more than MaxDigits digits or the
    /// scale is outside 0..MaxDigits.
    static TBcd FromMantissa(__int128 mantissa, int scale);
    /// Reads "[+|-]digits[.digits][E[+|-]digits]" with the given decimal separator, spaces
    /// around allowed. Decimals beyond what 38 digits hold are rounded; nothing when the text is
    /// no number or its integer part is too long.
    static std::optional<TBcd> TryParse(QStringView text, QChar decimalSeparator = QLatin1Char('.'));
    /// The same, raising EConvertError for text that is no decimal number.
    static TBcd Parse(QStringView text, QChar decimalSeparator = QLatin1Char('.'));
    /// The double's 15 significant digits, as the host platform converts a float to a decimal:
    /// the number a user typed, not the binary fraction next to it. EConvertError for NaN and
    /// infinities.
    static TBcd FromDouble(double value);
    /// A count of ten-thousandths, the host platform's Currency.
    static TBcd FromCurrency(qint64 tenThousandths);

    __int128 Mantissa() const;
    int Scale() const { return FScale; }
    /// Digits of the mantissa, at least 1.
    int Precision() const;
    bool IsZero() const { return FHi == 0 && FLo == 0; }
    bool IsNegative() const { return FHi < 0; }

    /// Every decimal of the scale ("1.10"), a minus sign when negative.
    QString ToString(QChar decimalSeparator = QLatin1Char('.')) const;
    /// The nearest double.
    double ToDouble() const;
    /// Rounded half away from zero to an integer; EConvertError when it does not fit 64 bits.
    qint64 ToInt64() const;
    /// Rounded half away from zero to ten-thousandths; EConvertError outside the Currency range.
    qint64 ToCurrency() const;

    /// Without the trailing zeros of its decimals ("1.10" -> "1.1").
    TBcd Normalized() const;
    /// Rounded half away from zero to at most `decimals` places; a value with fewer stays as it is.
    TBcd Rounded(int decimals) const;

    friend TBcd operator+(const TBcd& a, const TBcd& b);
    friend TBcd operator-(const TBcd& a, const TBcd& b);
    friend TBcd operator-(const TBcd& a);
    /// The exact product; decimals beyond what 38 digits hold are rounded half away from zero
    /// (operands whose product passes 128 bits give up their last decimals first). EConvertError
    /// when its integer part alone takes more than 38 digits.
    friend TBcd operator*(const TBcd& a, const TBcd& b);
    /// By value: 1.10 equals 1.1.
    friend bool operator==(const TBcd& a, const TBcd& b);
    friend std::strong_ordering operator<=>(const TBcd& a, const TBcd& b);

private:
    void SetMantissa(__int128 m);

    // The mantissa as two words keeps the value small enough to sit inside a QVariant.
    qint64 FHi = 0;
    quint64 FLo = 0;
    qint32 FScale = 0;
};

Q_DECLARE_METATYPE(TBcd)

/// True when the variant holds a TBcd.
bool VarIsBcd(const QVariant& value);
/// The decimal a variant stands for: a TBcd, an integer, a double (its 15 digits), a bool or a
/// text with "." as separator; nothing for anything else.
std::optional<TBcd> VarToBcd(const QVariant& value);
/// The variant of a decimal; the only way to make one, so that its conversions are registered.
QVariant VarFromBcd(const TBcd& value);
