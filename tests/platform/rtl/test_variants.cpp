/*
 * Checks variant rules laid over QVariant: the type codes, the two kinds of empty value, and
 * conversions to integer, float, text, date and boolean. Tables cover the regular values, and
 * separate calls cover those that must raise EVariantTypeCastError. Expected texts such as "2,5"
 * depend on the global FormatSettings, so the fixture resets it around each test.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variants.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class VariantsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFormatSettings(); }
    void TearDown() override { ResetFormatSettings(); }
};

TEST_F(VariantsTest, NullAndUnassignedStayApart) {
    EXPECT_EQ(VarType(Null()), varNull);
    EXPECT_EQ(VarType(Unassigned()), varEmpty);
    EXPECT_TRUE(VarIsNull(Null()) && !VarIsEmpty(Null()));
    EXPECT_TRUE(VarIsEmpty(Unassigned()) && !VarIsNull(Unassigned()));
    // Converting to integer: Unassigned is 0, Null refuses.
    EXPECT_EQ(VarToInt(Unassigned()), 0);
    try {
        VarToInt(Null());
        FAIL() << "no error";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (Integer)");
    }
    EXPECT_EQ(VarToStr(Null()), "");
    // VarToStr turns Null into an empty text; this form lets the caller choose what stands for it.
    EXPECT_EQ(VarToStrDef(Null(), "-"), "-");
    EXPECT_TRUE(VarIsNull(VarAsType(Null(), varNull)));
    EXPECT_TRUE(VarIsEmpty(VarAsType(Unassigned(), varEmpty)));
}

TEST_F(VariantsTest, TypeCodes) {
    struct Case {
        QVariant v;
        TVarType type;
        bool ordinal, isFloat, isStr;
    };
    // The C++ type held decides the code, not the value: 5 has three different codes as int,
    // qlonglong and short. A boolean counts as ordinal, while a date is neither ordinal nor float.
    // An array combines the varArray flag with the code of its elements.
    const Case cases[] = {
        {QVariant(5), varInteger, true, false, false},
        {QVariant(qlonglong(5)), varInt64, true, false, false},
        {QVariant::fromValue<short>(5), varSmallint, true, false, false},
        {QVariant(2.5), varDouble, false, true, false},
        {QVariant(true), varBoolean, true, false, false},
        {QVariant(QString("x")), varUString, false, false, true},
        {QVariant(QDateTime::currentDateTime()), varDate, false, false, false},
        {VarArrayOf({1, 2}), varArray | varVariant, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarType(c.v), c.type) << c.v.typeName();
        EXPECT_EQ(VarIsOrdinal(c.v), c.ordinal) << c.v.typeName();
        EXPECT_EQ(VarIsFloat(c.v), c.isFloat) << c.v.typeName();
        EXPECT_EQ(VarIsStr(c.v), c.isStr) << c.v.typeName();
    }
    EXPECT_EQ(VarTypeAsText(varUString), "UnicodeString");
    // The high bound is the last index, not the size: 0 to 7 gives 7, and an array with no
    // elements gives -1.
    EXPECT_EQ(VarArrayHighBound(VarArrayCreate(0, 7)), 7);
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({})), -1);
    EXPECT_EQ(VarArrayDimCount(VarArrayOf({1})), 1);
    EXPECT_EQ(VarArrayDimCount(QVariant(1)), 0);
}

TEST_F(VariantsTest, ConversionsFollowTheHostRules) {
    struct Case {
        QVariant v;
        int asInt;
        double asFloat;
        QString asText;
    };
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The text "1,5" is read
    // as 1.5 and then rounded the same way, to 2. True is -1 as a number. Text is returned
    // untouched, with the leading blank of " 42" still there.
    const Case cases[] = {
        {QVariant(2.5), 2, 2.5, "2,5"}, // half to even
        {QVariant(3.5), 4, 3.5, "3,5"},
        {QVariant(-2.5), -2, -2.5, "-2,5"},
        {QVariant(true), -1, -1, "True"},
        {QVariant(false), 0, 0, "False"},
        {QVariant(QString(" 42")), 42, 42, " 42"},
        {QVariant(QString("1,5")), 2, 1.5, "1,5"},
        {QVariant(qlonglong(7)), 7, 7, "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarToInt(c.v), c.asInt) << c.asText.toStdString();
        EXPECT_DOUBLE_EQ(VarToFloat(c.v), c.asFloat) << c.asText.toStdString();
        EXPECT_EQ(VarToStr(c.v), c.asText);
    }
    EXPECT_THROW(VarToInt(QString("abc")), EVariantTypeCastError);
    // 2 to the power 40 does not fit in 32 bits. Cutting it down would silently give 0, so the
    // conversion has to throw.
    EXPECT_THROW(VarToInt(qlonglong(1) << 40), EVariantTypeCastError);
    EXPECT_THROW(VarToFloat(Null()), EVariantTypeCastError);
    // At midnight the time is left out of the text; any other time is written with seconds.
    EXPECT_EQ(VarToStr(QDateTime(QDate(2026, 3, 7), QTime(0, 0))), "07/03/2026");
    EXPECT_EQ(VarToStr(QDateTime(QDate(2026, 3, 7), QTime(9, 5))), "07/03/2026 09:05:00");
    EXPECT_EQ(VarToDateTime(QString("07/03/2026 10:00")), QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
    // Numbers count days from 30 December 1899 with the time as the fraction: two days later is 1
    // January 1900, and .5 is noon. Unassigned counts as 0 and gives the starting day itself.
    EXPECT_EQ(VarToDateTime(2.5), QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    EXPECT_EQ(VarToDateTime(Unassigned()), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_THROW(VarToDateTime(QString("mañana")), EVariantTypeCastError);
    EXPECT_TRUE(VarToBool(QString("true")));
    EXPECT_FALSE(VarToBool(0));
    EXPECT_EQ(VarAsType(QString("12"), varInteger).typeId(), QMetaType::Int);
    EXPECT_EQ(VarAsType(12, varUString).toString(), "12");
}

} // namespace
