// Parameters read from command texts.

#include "DbTestUtil.h"

#include "platform/db/TParams.h"

#include <gtest/gtest.h>

namespace {

// One command text with what parsing must give. Names lists the parameters in order of first
// appearance without repeats, while Converted holds one "?" per marker, so the two counts can
// differ.
struct ParseCase {
    const char* Sql;
    QStringList Names;
    const char* Converted;
};

TEST(Params, ParseSqlFindsNamesOutsideLiteralsAndComments) {
    // In the second text :A occurs twice: the names are A and b1, yet three "?" replace the
    // markers. A doubled quote keeps a literal open, "::" is a cast, and a colon with no name
    // after it stays as text.
    const QList<ParseCase> cases = {
        {"SELECT * FROM SO_UBIFI WHERE COD_EMPR = :P_COD_EMPR",
         {"P_COD_EMPR"},
         "SELECT * FROM SO_UBIFI WHERE COD_EMPR = ?"},
        {"a = :A and b = :b1 and c = :A", {"A", "b1"}, "a = ? and b = ? and c = ?"},
        {"x = ':NO' and y = \"q:NO\" and z = :SI", {"SI"}, "x = ':NO' and y = \"q:NO\" and z = ?"},
        {"x = 'it''s :NO' and w = :W", {"W"}, "x = 'it''s :NO' and w = ?"},
        {"select d::date -- :NO\n from t /* :NO */ where e = :E",
         {"E"},
         "select d::date -- :NO\n from t /* :NO */ where e = ?"},
        {"t = '12:30' and :", {}, "t = '12:30' and :"},
        {"f(:PDT_FEC_INGR)", {"PDT_FEC_INGR"}, "f(?)"},
    };
    for (const ParseCase& c : cases) {
        TParams params;
        EXPECT_EQ(params.ParseSQL(QString::fromLatin1(c.Sql), true), QString::fromLatin1(c.Converted))
            << c.Sql;
        QStringList names;
        for (const TParam& p : params.Items())
            names << p.Name();
        EXPECT_EQ(names, c.Names) << c.Sql;
        // The static ParamNames must agree with the list that ParseSQL builds, repeats dropped as
        // well.
        EXPECT_EQ(TParams::ParamNames(QString::fromLatin1(c.Sql)), c.Names) << c.Sql;
    }
}

TEST(Params, ValuesTypesAndCopies) {
    TComponent owner;
    owner.SetName("QryPelmar");
    TParams params(&owner);
    params.ParseSQL("where A = :A and B = :B and C = :C", true);
    // Asking for "a" finds the parameter written ":A", so the lookup ignores case. It also has to
    // be Null before a value is set.
    EXPECT_TRUE(params.ParamByName("a").IsNull());
    params.ParamByName("A").SetAsInteger(5);
    params.ParamByName("B").SetValue(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    params.ParamByName("C").SetAsString("x");
    EXPECT_EQ(params.ParamByName("A").DataType(), TFieldType::ftInteger);
    EXPECT_EQ(params.ParamByName("B").DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(params.ParamByName("B").AsDateTime().date(), QDate(2024, 1, 2));
    params.ParamByName("C").Clear();
    EXPECT_TRUE(params.ParamByName("C").IsNull());
    // The message begins with the owner's name. ParamByName raises on an unknown name, whereas
    // FindParam answers nullptr.
    EXPECT_EQ(DbError([&] { params.ParamByName("D"); }), "QryPelmar: No se encontró el parámetro 'D'");
    EXPECT_EQ(params.FindParam("D"), nullptr);

    TParams other;
    // The order differs from that of params, so the 5 can reach A by name but not by position. Z
    // has no counterpart and stays Null, and B keeps its place at index 0.
    other.ParseSQL(":B :A :Z", true);
    other.AssignValues(params);
    EXPECT_EQ(other.ParamByName("A").AsInteger(), 5);
    EXPECT_EQ(other[0].Name(), "B");
    EXPECT_TRUE(other.ParamByName("Z").IsNull());
    const QList<TParamValue> wire = params.ToParamValues();
    ASSERT_EQ(wire.size(), 3);
    EXPECT_EQ(wire[0].Name, "A");
    EXPECT_EQ(wire[0].Value.toInt(), 5);
    EXPECT_EQ(wire[0].DataType, TFieldType::ftInteger);
}

} // namespace
