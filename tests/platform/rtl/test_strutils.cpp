/*
 * Checks the string helpers: searching and cutting with one-based positions, case handling, number
 * and text conversions, and the two formatters Format and FormatFloat. Most tests are tables of
 * inputs with the expected text, and the edge cases in them define what the helpers must do
 * outside the normal range. Number output depends on the global FormatSettings, whose defaults use
 * a decimal comma and a thousands point. A few tests change these, and the fixture restores them.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Resets the shared settings before and after each test, so the order of the tests does not
// matter.
class StrUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFormatSettings(); }
    void TearDown() override { ResetFormatSettings(); }
};

TEST_F(StrUtilsTest, PositionsAreOneBased) {
    struct Case {
        QString sub, s;
        int offset, expected;
    };
    // Zero means not found. It is also the answer for an empty search text and for an offset below
    // 1 or past the end.
    const Case cases[] = {
        {"b", "abcb", 1, 2}, {"b", "abcb", 3, 4}, {"x", "abc", 1, 0}, {"", "abc", 1, 0},
        {"a", "", 1, 0},     {"c", "abc", 4, 0},  {"a", "abc", 0, 0}, {"abc", "abc", 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosEx(c.sub, c.s, c.offset), c.expected)
            << c.sub.toStdString() << " in " << c.s.toStdString();
    EXPECT_EQ(Pos("cd", "abcdcd"), 3);
}

TEST_F(StrUtilsTest, CopyDeleteInsertEdges) {
    struct Case {
        int index, count;
        QString expected;
    };
    // An index below 1 counts as 1 without shortening the count: (0, 2) still gives "ab". A count
    // past the end is cut, and zero or less gives an empty text.
    const Case cases[] = {{1, 2, "ab"}, {0, 2, "ab"}, {-5, 1, "a"}, {3, 10, "cde"},
                          {5, 1, "e"},  {6, 1, ""},   {2, 0, ""},   {2, -1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(Copy("abcde", c.index, c.count), c.expected) << c.index << "," << c.count;

    QString s = "abcde";
    Delete(s, 2, 2);
    EXPECT_EQ(s, "ade");
    // Unlike Copy, Delete does not move a bad index into range: 0 and 4 leave the three characters
    // alone.
    Delete(s, 0, 1);
    Delete(s, 4, 1);
    EXPECT_EQ(s, "ade");
    Delete(s, 3, 99);
    EXPECT_EQ(s, "ad");
    Insert("XY", s, 2);
    EXPECT_EQ(s, "aXYd");
    // Insert does move the position into range: -3 goes to the front and 99 to the end.
    Insert("<", s, -3);
    Insert(">", s, 99);
    EXPECT_EQ(s, "<aXYd>");
}

TEST_F(StrUtilsTest, TrimAndCase) {
    // Control characters are trimmed like blanks, not only tabs and line breaks.
    EXPECT_EQ(Trim(QString("\t\r\n  a b \x01")), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \n"), "  a");
    EXPECT_EQ(Trim(" \t "), "");
    // Only ASCII letters change in UpperCase; Unicode ones in AnsiUpperCase.
    EXPECT_EQ(UpperCase("año ñ"), "AñO ñ");
    EXPECT_EQ(AnsiUpperCase("año ñ"), "AÑO Ñ");
    EXPECT_EQ(LowerCase("ÁBC"), "Ábc");
    EXPECT_EQ(AnsiLowerCase("ÁBC"), "ábc");
    EXPECT_TRUE(SameText("Ubicacion", "UBICACION"));
    // SameText folds ASCII letters only, so "ó" and "Ó" differ; the Ansi form folds both.
    EXPECT_FALSE(SameText("Ubicación", "UBICACIÓN"));
    EXPECT_TRUE(AnsiSameText("Ubicación", "UBICACIÓN"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_EQ(CompareText("aBc", "AbC"), 0);
}

TEST_F(StrUtilsTest, StringReplaceFlags) {
    struct Case {
        QString s, from, to;
        TReplaceFlags flags;
        QString expected;
    };
    // With no flags only the first match is replaced and case counts. An empty search text leaves
    // the string unchanged.
    const Case cases[] = {
        {"a.b.c", ".", ",", 0, "a,b.c"},
        {"a.b.c", ".", ",", rfReplaceAll, "a,b,c"},
        {"Where x WHERE", "where", "AND", rfIgnoreCase, "AND x WHERE"},
        {"Where x WHERE", "where", "AND", rfIgnoreCase | rfReplaceAll, "AND x AND"},
        {"Where x WHERE", "where", "AND", rfReplaceAll, "Where x WHERE"},
        {"aaa", "aa", "a", rfReplaceAll, "aa"}, // no rescan of replaced text
        {"o'neil", "'", "''", rfReplaceAll, "o''neil"},
        {"abc", "", "x", rfReplaceAll, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected) << c.s.toStdString();
}

TEST_F(StrUtilsTest, IntegerConversions) {
    struct Case {
        QString text;
        bool ok;
        int value;
    };
    // Leading blanks are accepted, trailing ones are not. Hexadecimal may fill all 32 bits, so
    // $FFFFFFFF reads as -1, while the decimal 2147483648 is out of range and refused.
    const Case cases[] = {{"12", true, 12},         {"-7", true, -7},  {"+3", true, 3},
                          {"  42", true, 42},       {"$1F", true, 31}, {"0x10", true, 16},
                          {"$FFFFFFFF", true, -1},  {"42 ", false, 0}, {"abc", false, 0},
                          {"", false, 0},           {"1.5", false, 0}, {"2147483647", true, 2147483647},
                          {"2147483648", false, 0}, {"-", false, 0}};
    for (const Case& c : cases) {
        // A value that no case expects, so a conversion that reports success without storing a
        // result is noticed.
        int v = -99;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text.toStdString();
        }
        EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99);
    }
    try {
        StrToInt("abc");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' no es un valor entero válido");
    }
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The second argument is a minimum number of digits; longer values are not cut.
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
    EXPECT_EQ(IntToStr(-15), "-15");
}

TEST_F(StrUtilsTest, FloatConversionsFollowDecimalSeparator) {
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(FloatToStr(-0.25), "-0,25");
    EXPECT_EQ(FloatToStr(100), "100");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(0.00001), "1E-5");
    // The text shows at most 15 digits, which hides the binary error of the sum.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    // Negative zero is written without its sign.
    EXPECT_EQ(FloatToStr(-0.0), "0");
    EXPECT_DOUBLE_EQ(StrToFloat(" 3,25 "), 3.25);
    EXPECT_THROW(StrToFloat("3.25"), EConvertError);
    FormatSettings.DecimalSeparator = '.';
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_DOUBLE_EQ(StrToFloat("3.25"), 3.25);
    EXPECT_DOUBLE_EQ(StrToFloat("-1.5E3"), -1500);
    try {
        // The comma is now the thousands separator, and reading does not skip it: the whole text
        // is refused.
        StrToFloat("1,000");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1,000' no es un número válido");
    }
}

TEST_F(StrUtilsTest, SmallHelpers) {
    EXPECT_EQ(QuotedStr("D'Angelo"), "'D''Angelo'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiDequotedStr("'D''Angelo'", '\''), "D'Angelo");
    // A text that does not start with the quote comes back as it is.
    EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
    EXPECT_EQ(StringOfChar('0', 3), "000");
    EXPECT_EQ(StringOfChar('0', -1), "");
    EXPECT_EQ(LeftStr("abc", 2), "ab");
    EXPECT_EQ(LeftStr("abc", 9), "abc");
    EXPECT_EQ(RightStr("abc", 2), "bc");
    EXPECT_EQ(RightStr("abc", 0), "");
    // Position 3 is the backslash, counting from one; a position past the end is simply false.
    EXPECT_TRUE(IsDelimiter("\\/", "c:\\x", 3));
    EXPECT_FALSE(IsDelimiter("\\/", "c:\\x", 4));
    EXPECT_FALSE(IsDelimiter("\\/", "c:\\x", 9));
    EXPECT_EQ(LastDelimiter("\\.", "c:\\dir\\file.txt"), 12);
    EXPECT_EQ(LastDelimiter("\\", "file"), 0);
    // True is written as -1 unless words are asked for, and StrToBool reads both forms.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
    EXPECT_TRUE(StrToBool(" true "));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_THROW(StrToBool("si"), EConvertError);
    EXPECT_EQ(AnsiReplaceText("Año y AÑO", "año", "x"), "x y x");
    EXPECT_TRUE(AnsiStartsText("SELECT", "select * from"));
    EXPECT_EQ(DupeString("ab", 3), "ababab");
    EXPECT_EQ(ReverseString("abc"), "cba");
    EXPECT_EQ(CurrToStr(12.5), "12,5");
    // Amounts are rounded to four decimals and lose trailing zeros, so -3.00004 becomes "-3".
    EXPECT_EQ(CurrToStr(-3.00004), "-3");
    EXPECT_EQ(CurrToStr(1.23456), "1,2346");
}

TEST_F(StrUtilsTest, FormatForms) {
    struct Case {
        QString fmt;
        QVariantList args;
        QString expected;
    };
    // The precision of an integer counts digits without the sign, so -5 with %.4d is "-0005". A
    // negative value under %u or %x shows its 32-bit pattern. After an explicit index plain
    // specifiers go on from there, so the %s following %0:s takes argument 1. The "*" takes the
    // width from the argument before the value. The double 2.005 lies slightly below its text yet
    // must give 2,01, so rounding goes by the decimal digits.
    const Case cases[] = {
        {"%s-%s", {"a", "b"}, "a-b"},
        {"%d items", {42}, "42 items"},
        {"%5d|", {-3}, "   -3|"},
        {"%-5d|", {7}, "7    |"},
        {"%.4d", {-5}, "-0005"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"[%-10s]", {"abc"}, "[abc       ]"},
        {"[%10s]", {"abc"}, "[       abc]"},
        {"%.2s", {"abc"}, "ab"},
        {"%f", {3.14159}, "3,14"},
        {"%.2f", {2.005}, "2,01"},
        {"%.0f", {-0.4}, "0"},
        {"%.1f", {-0.25}, "-0,3"},
        {"%g", {0.5}, "0,5"},
        {"%n", {1234567.891}, "1.234.567,89"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d", {4, 7}, "   7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt.toStdString();
    // The refused forms in turn: an argument of the wrong type, too few arguments, an unknown
    // letter and a "%" with nothing after it.
    EXPECT_THROW(Format("%d", {"x"}), EConvertError);
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    EXPECT_THROW(Format("50%", {}), EConvertError);
}

TEST_F(StrUtilsTest, FormatFloatMasks) {
    struct Case {
        QString mask;
        double value;
        QString expected;
    };
    // "#" shows a digit only when there is one, so 0.5 gives ",5" and 0 gives an empty text, while
    // "0" forces a digit. Integer digits beyond the mask are kept: 12345 under "000" stays whole.
    // A value that rounds to zero loses its minus sign.
    const Case cases[] = {
        {"#,###.##", 1234567.891, "1.234.567,89"},
        {"#,###.##", 1234.5, "1.234,5"},
        {"#,###.##", 1234, "1.234"},
        {"#,###.##", 0.5, ",5"},
        {"#,###.##", 0, ""},
        {"#,###.##", -1234.567, "-1.234,57"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 999.999, "1.000,00"},
        {"#,##0.00", -0.001, "0,00"},
        {"#,##0.00", 1.005, "1,01"},
        {"#,##0.00", 123456789012.5, "123.456.789.012,50"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"000", 7, "007"},
        {"000", 12345, "12345"},
        {"0.00", 3.14159, "3,14"},
        {"0.00", 1e-10, "0,00"},
        {"\"$ \"#,##0", 1500, "$ 1.500"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00);\"cero\"", 0, "cero"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask.toStdString() << " " << c.value;
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    // In a mask "," and "." have fixed meanings, grouping and decimal point; the settings only
    // choose the characters written.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5), "1,234,567.50");
    EXPECT_EQ(Format("%.2f", {1.5}), "1.50");
}

} // namespace
