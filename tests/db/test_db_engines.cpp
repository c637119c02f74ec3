// The demo data through the server's own SQL backends, on SQLite and on a private PostgreSQL
// (directly and behind a transaction pooler):
// it loads without a key or type error, reads back as written, and serves the module's queries
// with typed parameters.

#include "appserver/support/SqlEngines.h"

#include "appserver/DatabaseSetup.h"
#include "platform/rtl/Variants.h"

#include "DemoData.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Typed fixture: gtest builds one suite per engine type, and the static members of a class
// template exist once per Engine, so each engine has its own connection and its own copy of the
// generated rows. The schema and data are loaded once per suite; the tests send only SELECT
// statements, so they can run in any order.
template <class Engine> class DemoOnEngine : public ::testing::Test {
protected:
    static inline std::unique_ptr<SqlBackend> Db;
    // Kept after loading because the tests compare what the engine returns with these rows. Cells
    // are positional, so a column is found through Columns.indexOf.
    static inline QList<DemoTable> Tables;

    // The order matters: the tables must exist before the insert, and the rows are generated
    // before they are loaded.
    static void SetUpTestSuite() {
        Db = Engine::Open();
        CreateSchema(*Db, ReadSchemaFile());
        Tables = GenerateDemoData(DemoOptions{});
        LoadDemoTables(*Db, Tables);
    }
    // Destroys the backend when the suite ends, while the rest of the program is still alive,
    // instead of leaving it to static destruction at exit.
    static void TearDownTestSuite() { Db.reset(); }

    // Takes the first column of the first row and gives Null() when the query returns no row, so a
    // caller that expects a value fails on the comparison and not on an index.
    static QVariant Value(const QString& sql, const QList<TParamValue>& params = {}) {
        const SqlResult r = Db->Execute(sql, params);
        return r.Rows.isEmpty() ? Null() : r.Rows[0][0];
    }
    // Returns a reference into Tables, valid as long as that list is unchanged. An unknown name
    // throws, so a misspelt table ends the test with its name in the message.
    const DemoTable& Table(const QString& name) const {
        for (const auto& t : Tables)
            if (t.Name == name) return t;
        throw std::runtime_error("no demo table " + name.toStdString());
    }
};

// Runs every TYPED_TEST below once per type in SqlEngines. The bodies reach fixture members
// through this->, because the base class depends on the type parameter and a bare name would not
// be looked up there.
TYPED_TEST_SUITE(DemoOnEngine, SqlEngines, SqlEngineNames);

TYPED_TEST(DemoOnEngine, EveryTableLoadsCompletely) {
    // Must be fatal: Value dereferences Db.
    ASSERT_NE(this->Db, nullptr);
    for (const DemoTable& t : this->Tables)
        EXPECT_EQ(this->Value("SELECT COUNT(*) FROM " + t.Name).toLongLong(), t.Rows.size())
            << t.Name.toStdString();
}

TYPED_TEST(DemoOnEngine, ValuesReadBackAsGenerated) {
    // The company logo, a place name with its accent, an employee number and a hiring date.
    const DemoTable& empre = this->Table("GN_EMPRE");
    // Row 0 of the generated table is compared with company 1 from the database, so the generator
    // has to put that company first.
    const int logo = int(empre.Columns.indexOf("BMP_REPO"));
    EXPECT_EQ(this->Value("SELECT BMP_REPO FROM GN_EMPRE WHERE COD_EMPR = 1").toByteArray(),
              empre.Rows[0][logo].toByteArray());
    EXPECT_EQ(
        this->Value("SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = 1 AND COD_DPTO = 5 AND COD_MPIO = 360")
            .toString(),
        QString::fromUtf8("Itagüí"));
    const DemoTable& contr = this->Table("NM_CONTR");
    const QVariantList& first = contr.Rows[0];
    // The employee number is bound as a float because COD_EMPL is DOUBLE PRECISION in the schema;
    // the types state how each value is meant to reach the engine.
    const QList<TParamValue> key = {
        {"P_COD_EMPR", TFieldType::ftSmallint, first[contr.Columns.indexOf("COD_EMPR")]},
        {"P_COD_EMPL", TFieldType::ftFloat, first[contr.Columns.indexOf("COD_EMPL")]},
        {"P_NRO_CONT", TFieldType::ftString, first[contr.Columns.indexOf("NRO_CONT")]}};
    const SqlResult r = this->Db->Execute("SELECT COD_EMPL, FEC_INGR, SAL_BASI FROM NM_CONTR WHERE COD_EMPR "
                                          "= :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL "
                                          "AND NRO_CONT = :P_NRO_CONT",
                                          key);
    // The three values must identify one contract; the lines below index Rows[0], so any other
    // count stops the test here.
    ASSERT_EQ(r.Rows.size(), 1);
    EXPECT_DOUBLE_EQ(r.Rows[0][0].toDouble(), first[contr.Columns.indexOf("COD_EMPL")].toDouble());
    EXPECT_EQ(r.Rows[0][1].toDate(), first[contr.Columns.indexOf("FEC_INGR")].toDate());
    EXPECT_DOUBLE_EQ(r.Rows[0][2].toDouble(), first[contr.Columns.indexOf("SAL_BASI")].toDouble());
}

TYPED_TEST(DemoOnEngine, LocationQueriesServeTheForm) {
    // A location with employees, its employee rows, the position of one of them, and the
    // organisation-picker and place-picker queries, all with typed parameters.
    const SqlResult loc =
        this->Db->Execute("SELECT U.RMT_UBIF, U.COD_ARBO, U.RMT_NIVE FROM SO_UBIFI U WHERE U.COD_EMPR = 1 "
                          "AND EXISTS (SELECT 1 FROM SO_UBIEM E "
                          "WHERE E.COD_EMPR = U.COD_EMPR AND E.RMT_UBIF = U.RMT_UBIF) ORDER BY U.RMT_UBIF");
    ASSERT_FALSE(loc.Rows.isEmpty());
    // Uses the location just found. The EXISTS above guarantees that it has employees, and its
    // ORDER BY makes the choice repeatable.
    const SqlResult employees = this->Db->Execute(
        "SELECT * FROM SO_UBIEM\nWHERE COD_EMPR = :COD_EMPR\nAND RMT_UBIF = :RMT_UBIF",
        {{"COD_EMPR", TFieldType::ftSmallint, 1}, {"RMT_UBIF", TFieldType::ftInteger, loc.Rows[0][0]}});
    ASSERT_FALSE(employees.Rows.isEmpty());
    // SELECT * returns columns in schema order, so the two needed ones are found by name; -1 means
    // not found and is caught before it is used as an index.
    int empl = -1, cont = -1;
    for (int i = 0; i < employees.Fields.size(); ++i) {
        if (employees.Fields[i].Name == "COD_EMPL") empl = i;
        if (employees.Fields[i].Name == "NRO_CONT") cont = i;
    }
    ASSERT_GE(empl, 0);
    ASSERT_GE(cont, 0);
    // The employee number read from one result is the key of the next query, so it must survive
    // the round trip exactly for the equality to match.
    const SqlResult position = this->Db->Execute(
        "SELECT B.COD_CARG, B.NOM_CARG\nFROM NM_CONTR A, BI_CARGO B\nWHERE A.COD_EMPR = B.COD_EMPR\n  AND "
        "A.COD_CARG = B.COD_CARG\n"
        "  AND A.COD_EMPR = :P_COD_EMPR\n  AND A.COD_EMPL = :P_COD_EMPL\n  AND A.NRO_CONT = :P_NRO_CONT",
        {{"P_COD_EMPR", TFieldType::ftSmallint, 1},
         {"P_COD_EMPL", TFieldType::ftFloat, employees.Rows[0][empl]},
         {"P_NRO_CONT", TFieldType::ftString, employees.Rows[0][cont].toString().trimmed()}});
    EXPECT_EQ(position.Rows.size(), 1);

    // Parent 0 asks for the nodes without a parent. A node counts as open when EST_ACTI is null,
    // 'N' or blank.
    const SqlResult roots = this->Db->Execute(
        "SELECT A.RMT_ANTE, A.RMT_ANIV, A.COD_NIVE, A.NUM_NIVE, A.IDE_NIVE,\nN.NOM_NIVE\nFROM GN_ANIVE A, "
        "GN_NIVEL N\n"
        "WHERE (A.COD_EMPR = N.COD_EMPR)\n  AND (A.COD_ARBO = N.COD_ARBO)\n  AND (A.IDE_ARBO = N.IDE_ARBO)\n"
        "  AND (A.NUM_NIVE = N.NUM_NIVE)\n  AND (A.COD_NIVE = N.COD_NIVE)\n  AND (A.IDE_NIVE = N.IDE_NIVE)\n"
        "  AND (A.COD_EMPR = :P_COD_EMPR)\n  AND (A.COD_ARBO = :P_COD_ARBO)\n  AND (A.IDE_ARBO = "
        ":P_IDE_ARBO)\n"
        "  AND (A.RMT_ANTE = :P_RMT_ANTE)\n  AND ((A.EST_ACTI IS NULL) OR (A.EST_ACTI = 'N') OR "
        "(RTRIM(A.EST_ACTI) = ''))\n"
        "  AND (A.PER_MOVI = 'S')\nORDER BY A.RMT_ANTE, A.RMT_ANIV",
        {{"P_COD_EMPR", TFieldType::ftSmallint, 1},
         {"P_COD_ARBO", TFieldType::ftSmallint, loc.Rows[0][1]},
         {"P_IDE_ARBO", TFieldType::ftString, "BI"},
         {"P_RMT_ANTE", TFieldType::ftInteger, 0}});
    EXPECT_EQ(roots.Rows.size(), 5); // the five branches of company 1

    // Both sides go through UPPER, and the stored name and the pattern both have a small á. An
    // engine that folds only ASCII compares BOGOTá with BOGOTá, one that folds accents BOGOTÁ with
    // BOGOTÁ.
    const SqlResult found = this->Db->Execute(
        "SELECT D.COD_PAIS, D.COD_DPTO, D.COD_MPIO, D.COD_LOCA, D.NOM_MPIO\nFROM GN_DIVIP D, GN_PAISE P\n"
        "WHERE D.COD_PAIS = P.COD_PAIS AND\nUPPER (D.NOM_MPIO) LIKE UPPER (:PST_NOM_MPIO)\n"
        "ORDER BY P.NOM_PAIS, D.COD_DPTO, D.COD_MPIO, D.NOM_MPIO",
        {{"PST_NOM_MPIO", TFieldType::ftString, QString::fromUtf8("%bogotá%")}});
    EXPECT_EQ(found.Rows.size(), 2); // the department and the municipality

    // The parameter appears twice in the text but is supplied once, so the backend has to fill
    // both places from one value.
    const SqlResult notes = this->Db->Execute("SELECT MAX(RMT_NOTA) AS RMT_NOTA FROM GN_NOTAS  WHERE "
                                              "(FOR_NOTA = :P_FOR_NOTA or FOR_NOTA like :P_FOR_NOTA)",
                                              {{"P_FOR_NOTA", TFieldType::ftString, "FrmPelmar"}});
    ASSERT_EQ(notes.Rows.size(), 1);
    EXPECT_EQ(notes.Rows[0][0].toInt(), this->Table("GN_NOTAS").Rows.size());
}

} // namespace
