/*
 * Checks how a criteria text is reduced to a single condition in place, and that clearing the
 * session context resets its values but not the server's identity.
 */
#include "module/host/Gn_globa.h"

#include <gtest/gtest.h>

namespace {

struct CriteriaCase {
    const char* input;
    const char* expected;
};

// GoogleTest finds this by argument type and shows the input in brackets, which makes blanks at
// the ends visible.
void PrintTo(const CriteriaCase& c, std::ostream* os) { *os << '[' << c.input << ']'; }

class CriteriaParser : public ::testing::TestWithParam<CriteriaCase> {};

TEST_P(CriteriaParser, KeepsTheFirstTokenBeginningWithAnd) {
    QString s = QString::fromUtf8(GetParam().input);
    ParseCriteria(s);
    EXPECT_EQ(s, QString::fromUtf8(GetParam().expected));
}

// Quotes hold a condition together and are dropped; without them it ends at the first blank, so
// "and COD_UBIF = 5" leaves "and".
INSTANTIATE_TEST_SUITE_P(
    Cases, CriteriaParser,
    ::testing::Values(
        CriteriaCase{"\"AND COD_UBIF = 5\" uno dos", "AND COD_UBIF = 5"},
        CriteriaCase{"uno dos tres", ""},
        CriteriaCase{"and COD_UBIF = 5", "and"},
        CriteriaCase{"  \"AND NOM_UBIF = 'Sede Norte'\"  ", "AND NOM_UBIF = 'Sede Norte'"},
        CriteriaCase{"\"AND A = 1\" \"AND B = 2\"", "AND A = 1"},
        CriteriaCase{"palabra \"AND A = 1\"", "AND A = 1"},
        CriteriaCase{"", ""},
        CriteriaCase{"   ", ""},
        // An unclosed quote and a quote inside a word end instead of looping.
        CriteriaCase{"\"AND X = 1", "AND X = 1"},
        CriteriaCase{"AND\"X", "ANDX"}));

TEST(SessionContext, ClearEmptiesValuesButKeepsIdentity) {
    gStUsuario = "ADMIN";
    gSmPosTipo = 3;
    gBoCriterioCampo = true;
    ClearSessionContext();
    EXPECT_TRUE(gStUsuario.isEmpty());
    EXPECT_EQ(gSmPosTipo, 0);
    EXPECT_FALSE(gBoCriterioCampo);
    EXPECT_EQ(gStServerGUID, "{46881203-A1C0-4461-A0D4-9ACBF1446950}");
}

}  // namespace
