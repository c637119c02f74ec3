/*
 * Checks the decimal type TBcd through tables of texts: reading and printing, arithmetic,
 * rounding, conversions to integers, currency amounts and doubles, transport in a QVariant, and
 * formatting with pictures. Most tests parse a text, apply one operation and compare the printed
 * result, so a lost digit or decimal shows up as a text difference. They therefore lean on the
 * parser and printer that the first test covers; when that one fails, look there before the
 * others. The formatting test depends on the global format settings and resets them before it
 * starts.
 */
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST(Bcd, TextReadsAndWritesEveryDigitExactly) {
    struct Case {
        const char* Text;
        QChar Separator;
        const char* Written; // ToString with "."
        // Decimals kept, trailing zeros included: "+1.10" has 2. An exponent is folded in, so
        // "1.5E3" becomes 1500 with 0 and "25e-4" becomes 0.0025 with 4.
        int Scale;
        // Significant digits without leading zeros: 0.0015 has 2 and "000042" has 2, while zero
        // still counts as 1.
        int Precision;
    };
    // The last case loses two decimals, not one: rounding 39 nines to 37 decimals carries into 10,
    // which would again need 39 digits, so only 36 decimals fit beside the two integer digits.
    const Case cases[] = {
        {"12345678901234.5678", '.', "12345678901234.5678", 4, 18},
        {"123456789012345678", '.', "123456789012345678", 0, 18},
        {"-999999999999999999.99", '.', "-999999999999999999.99", 2, 20},
        {"0.1", '.', "0.1", 1, 1},
        {"-0,0015", ',', "-0.0015", 4, 2},
        {"  +1.10 ", '.', "1.10", 2, 3},
        {"000042", '.', "42", 0, 2},
        {".5", '.', "0.5", 1, 1},
        {"7.", '.', "7", 0, 1},
        {"1.5E3", '.', "1500", 0, 4},
        {"25e-4", '.', "0.0025", 4, 2},
        {"-0", '.', "0", 0, 1},
        {"12345678901234567890123456789012345678", '.', "12345678901234567890123456789012345678", 0, 38},
        // Decimals past 38 digits are rounded, half away from zero.
        {"1.23456789012345678901234567890123456789", '.', "1.2345678901234567890123456789012345679", 37, 38},
        {"-9.99999999999999999999999999999999999999", '.', "-10.000000000000000000000000000000000000", 36, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // The assertion below must come before the dereferences; it leaves the whole test, so the
        // cases after a refused text are not run.
        const auto b = TBcd::TryParse(QString::fromLatin1(c.Text), c.Separator);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->ToString(), QLatin1String(c.Written));
        EXPECT_EQ(b->Scale(), c.Scale);
        EXPECT_EQ(b->Precision(), c.Precision);
        // Equality goes by value and ignores trailing zeros, so this round trip alone would not
        // notice a changed scale; the two checks above do.
        EXPECT_EQ(TBcd::Parse(b->ToString(c.Separator), c.Separator), *b);
    }
    // The 39-digit integer is refused, not rounded, because only decimals may be given up to fit
    // 38 digits. "1,5" fails because the separator is left at its default here.
    for (const char* bad : {"", "-", ".", "1.2.3", "12a", "1,5", "1e", "1e999", "--1",
                            "123456789012345678901234567890123456789"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TBcd::TryParse(QString::fromLatin1(bad)).has_value());
        EXPECT_THROW(TBcd::Parse(QString::fromLatin1(bad)), EConvertError);
    }
}

TEST(Bcd, SumsAndComparisonsAreExactWhereDoublesAreNot) {
    const TBcd tenth = TBcd::Parse(u"0.1");
    EXPECT_EQ(tenth + TBcd::Parse(u"0.2"), TBcd::Parse(u"0.3"));
    // Shows that the sum above would fail with doubles: the nearest double to 0.1 plus that to 0.2
    // is 0.30000000000000004.
    EXPECT_NE(0.1 + 0.2, 0.3);

    // Relies on a default TBcd being zero.
    TBcd total;
    for (int i = 0; i < 10; ++i)
        total = total + tenth;
    // A sum keeps the larger number of decimals of its operands, hence "1.0"; the next line shows
    // that it still equals a 1 without decimals.
    EXPECT_EQ(total.ToString(), "1.0");
    EXPECT_EQ(total, TBcd(1));

    struct Case {
        const char* A;
        const char* B;
        const char* Sum;
        const char* Difference;
        int Order; // sign of A <=> B
    };
    // In the last case the 38 integer digits leave no room for a decimal, so the results are
    // rounded half away from zero: ...678.5 becomes ...679, and ...677.5 becomes ...678. A zero
    // result keeps its decimals too, as in "0.00".
    const Case cases[] = {
        {"12345678901234.5678", "0.0001", "12345678901234.5679", "12345678901234.5677", 1},
        {"999999999999999999", "1", "1000000000000000000", "999999999999999998", 1},
        {"-1.5", "-1.25", "-2.75", "-0.25", -1},
        {"-0.5", "0.5", "0.0", "-1.0", -1},
        {"1.10", "1.1", "2.20", "0.00", 0},
        {"7", "0.001", "7.001", "6.999", 1},
        // Aligning both to 38 decimals would not fit: the sum keeps the decimals that do.
        {"12345678901234567890123456789012345678", "0.5", "12345678901234567890123456789012345679",
         "12345678901234567890123456789012345678", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " " + c.B);
        const TBcd a = TBcd::Parse(QString::fromLatin1(c.A)), b = TBcd::Parse(QString::fromLatin1(c.B));
        EXPECT_EQ((a + b).ToString(), QLatin1String(c.Sum));
        EXPECT_EQ((a - b).ToString(), QLatin1String(c.Difference));
        const auto order = a <=> b;
        // An ordering can only be compared with literal zero, so it is folded to -1, 0 or 1 to
        // match the table.
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.Order);
        // Checked apart from the ordering, because a type can define == separately from <=> and
        // the two could disagree.
        EXPECT_EQ(a == b, c.Order == 0);
    }
    // 38 nines plus 1 needs 39 integer digits, and there are no decimals to drop, so the sum must
    // raise.
    const TBcd top = TBcd::Parse(u"99999999999999999999999999999999999999");
    EXPECT_THROW(top + TBcd(1), EConvertError);
}

TEST(Bcd, ProductsAreExactUpTo38Digits) {
    // Trailing zeros of the product are expected to go, but one decimal may stay: 1.10 * 2.00 is
    // 2.2000 and prints "2.2", while 0 * -7.5 prints "0.0". In the last case 5 * 3 gives 15 one
    // place too far down, and the half rounds up to 2.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"0.1", "3", "0.3"},
        {"1234567890123.45", "3", "3703703670370.35"},
        {"-1.5", "1.25", "-1.875"},
        {"1.10", "2.00", "2.2"},
        {"0", "-7.5", "0.0"},
        {"99999999999999999999", "99999999999999999", "9999999999999999899900000000000000001"},
        // Past 38 decimals the product is rounded.
        {"0.05", "0.0000000000000000000000000000000000003", "0.00000000000000000000000000000000000002"},
    };
    for (const auto& [a, b, product] : cases) {
        const TBcd x = TBcd::Parse(QString::fromLatin1(a)), y = TBcd::Parse(QString::fromLatin1(b));
        EXPECT_EQ((x * y).ToString(), QLatin1String(product)) << a << " * " << b;
        // The swapped operands must give the same text, so neither scale nor rounding may depend
        // on their order.
        EXPECT_EQ((y * x).ToString(), QLatin1String(product)) << b << " * " << a;
    }
    // The product is 10 to the 38th, which has 39 digits.
    EXPECT_THROW(TBcd::Parse(u"10000000000000000000") * TBcd::Parse(u"10000000000000000000"), EConvertError);
}

TEST(Bcd, RoundingAndConversionsToTheHostTypes) {
    struct Case {
        const char* Text;
        // An upper limit, not a padding width: 1.5 rounded to 3 decimals stays "1.5".
        int Decimals;
        const char* Rounded;
        qint64 Integer;
        // The amount in ten-thousandths: 2.345 is 23450.
        qint64 Currency;
    };
    // Halves go away from zero in each conversion: 2.5 gives the integer 3, and 1.00005 gives
    // 10001 ten-thousandths. The last amount is exactly the largest qint64 when counted in
    // ten-thousandths.
    const Case cases[] = {
        {"2.345", 2, "2.35", 2, 23450},
        {"-2.345", 2, "-2.35", -2, -23450},
        {"2.5", 0, "3", 3, 25000},
        {"1.00005", 4, "1.0001", 1, 10001},
        {"1.5", 3, "1.5", 2, 15000},
        {"922337203685477.5807", 4, "922337203685477.5807", 922337203685478, 9223372036854775807},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TBcd b = TBcd::Parse(QString::fromLatin1(c.Text));
        EXPECT_EQ(b.Rounded(c.Decimals).ToString(), QLatin1String(c.Rounded));
        EXPECT_EQ(b.ToInt64(), c.Integer);
        EXPECT_EQ(b.ToCurrency(), c.Currency);
    }
    EXPECT_EQ(TBcd::FromCurrency(-12345).ToString(), "-1.2345");
    EXPECT_EQ(TBcd::Parse(u"1.2300").Normalized().ToString(), "1.23");
    // Only zeros after the decimal point are dropped; those of an integer are part of its value.
    EXPECT_EQ(TBcd::Parse(u"100").Normalized().ToString(), "100");
    // One ten-thousandth above the largest currency amount, and on the next line one above the
    // largest qint64: both must raise instead of wrapping.
    EXPECT_THROW(TBcd::Parse(u"922337203685477.5808").ToCurrency(), EConvertError);
    EXPECT_THROW(TBcd::Parse(u"9223372036854775808").ToInt64(), EConvertError);

    // A double becomes the number it shows with 15 digits; back it is the nearest double.
    EXPECT_EQ(TBcd::FromDouble(0.1 + 0.2).ToString(), "0.3");
    EXPECT_EQ(TBcd::FromDouble(-1234567.89).ToString(), "-1234567.89");
    // Larger than a qint64 can hold, so the conversion cannot simply pass through an integer of
    // that size.
    EXPECT_EQ(TBcd::FromDouble(1e20).ToString(), "100000000000000000000");
    EXPECT_EQ(TBcd::FromDouble(2.5e-7).ToString(), "0.00000025");
    EXPECT_EQ(TBcd::Parse(u"12345.67").ToDouble(), 12345.67);
    EXPECT_THROW(TBcd::FromDouble(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

TEST(Bcd, ADoubleBecomesTheDecimalItsFifteenDigitTextReads) {
    // Every magnitude a double takes, both signs, the digit-by-digit route and the text route
    // alike: the same digits and the same number of decimals as the 15-digit text.
    std::mt19937_64 random(20270102);
    // The fraction supplies the digits and the power of ten the magnitude, so each exponent gets
    // the same spread of digits.
    std::uniform_real_distribution<double> fraction(1.0, 10.0);
    std::vector<double> values{0.0, -0.0, 1.0, 0.5, 123.45, 1e15, 999999999999999.0, 1e-5};
    // At the low end the 15 digits reach past 38 decimals, so rounding is covered; at the top the
    // values stay below 10 to the 37th, so they fit.
    for (int exponent = -40; exponent <= 36; ++exponent)
        for (int k = 0; k < 20; ++k) {
            const double v = fraction(random) * std::pow(10.0, exponent);
            values.push_back(v);
            values.push_back(-v);
        }
    for (double v : values) {
        const auto byText = TBcd::TryParse(QString::number(v, 'g', 15));
        ASSERT_TRUE(byText.has_value()) << v;
        const TBcd decimal = TBcd::FromDouble(v);
        // Texts are compared because == would accept a different number of decimals. The message
        // prints 17 digits, enough to identify the failing double exactly.
        EXPECT_EQ(decimal.ToString(), byText->ToString()) << QString::number(v, 'g', 17).toStdString();
    }
}

TEST(Bcd, VariantsCarryTheDecimalAndReadAsDoubleOrText) {
    const TBcd exact = TBcd::Parse(u"12345678901234.5678");
    const QVariant v = VarFromBcd(exact);
    EXPECT_TRUE(VarIsBcd(v));
    EXPECT_EQ(v.value<TBcd>(), exact);
    EXPECT_EQ(v.toString(), "12345678901234.5678");
    EXPECT_DOUBLE_EQ(v.toDouble(), 12345678901234.5678);
    EXPECT_TRUE(v.canConvert<double>());
    // Variants compare by the decimal's value, so the extra trailing zero makes no difference.
    EXPECT_EQ(v, VarFromBcd(TBcd::Parse(u"12345678901234.56780")));
    EXPECT_NE(v, VarFromBcd(TBcd::Parse(u"12345678901234.5679")));
    EXPECT_EQ(QVariant::compare(VarFromBcd(TBcd(-1)), v), QPartialOrdering::Less);

    EXPECT_EQ(*VarToBcd(v), exact);
    // An 18-digit integer has more digits than a double can hold exactly, so this fails if the
    // conversion goes through one.
    EXPECT_EQ(*VarToBcd(QVariant(qlonglong(-123456789012345678))), TBcd(-123456789012345678));
    EXPECT_EQ(VarToBcd(QVariant(0.1))->ToString(), "0.1");
    // A text keeps its written decimals, trailing zero included.
    EXPECT_EQ(VarToBcd(QVariant(QStringLiteral("-7.50")))->ToString(), "-7.50");
    EXPECT_FALSE(VarToBcd(QVariant(QStringLiteral("siete"))).has_value());
    EXPECT_FALSE(VarToBcd(QVariant()).has_value());
}

TEST(Bcd, PicturesAndFormatShowEveryDigitOfADecimal) {
    ResetFormatSettings(); // "," decimals, "." thousands, "$" before the amount
    const TBcd big = TBcd::Parse(u"12345678901234.5678");
    struct Case {
        const char* Picture;
        const char* Value;
        const char* Shown;
    };
    // Picture sections are separated by ";" and serve positive, negative and zero values. The
    // negative section gets the value without its sign, so -0.125 shows as (0,13), and a value
    // that rounds to zero shows no minus. An empty picture shows the digits without trailing
    // zeros.
    const Case cases[] = {
        {"#,##0.0000", "12345678901234.5678", "12.345.678.901.234,5678"},
        {"#,##0.00", "12345678901234.5678", "12.345.678.901.234,57"},
        {"0.00", "-999999999999999999.995", "-1000000000000000000,00"},
        {"#,##0.##", "1.10", "1,1"},
        {"0.00;(0.00);cero", "-0.125", "(0,13)"},
        {"0.00;(0.00);cero", "0.000", "cero"},
        {"0.00", "-0.001", "0,00"},
        {"", "123456789012345678.9000", "123456789012345678,9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Picture) + " " + c.Value);
        EXPECT_EQ(FormatBcd(QString::fromLatin1(c.Picture), TBcd::Parse(QString::fromLatin1(c.Value))),
                  QLatin1String(c.Shown));
    }
    // Without a precision %m shows two decimals; %n groups thousands and %f does not.
    EXPECT_EQ(Format(QStringLiteral("%m"), {VarFromBcd(big)}), "$12.345.678.901.234,57");
    EXPECT_EQ(Format(QStringLiteral("%.4n"), {VarFromBcd(big)}), "12.345.678.901.234,5678");
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {VarFromBcd(-big)}), "-12345678901234,57");
    // A double has only 15 digits to show.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.0000"), 12345678901234.5678), "12.345.678.901.234,6000");
}
