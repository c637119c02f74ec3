// The SQL backends, run against SQLite and PostgreSQL alike: metadata and values of every declared
// type, named parameters, the server-like behaviour of SQLite, and one statement per call.

#include "appserver/support/SqlEngines.h"

#include "appserver/DatabaseSetup.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <thread>

namespace {

// One schema text serves both engines. PostgreSQL has no BLOB type, so CreateSchema has to
// translate it, and it must also accept the leading comment. NUMERIC(22,4) leaves room for 18
// digits before the decimal point, which the longest values of the decimals test fill.
const char* const kTypesSchema = R"(
-- every type the schema uses
CREATE TABLE GN_TIPOS (
  COD_TIPO INTEGER NOT NULL,
  FIJ_TIPO CHAR(8),
  VAR_TIPO VARCHAR(60) NOT NULL,
  SMA_TIPO SMALLINT,
  BIG_TIPO BIGINT,
  NUM_TIPO NUMERIC(12,2),
  DBL_TIPO DOUBLE PRECISION,
  FEC_TIPO DATE,
  HOR_TIPO TIMESTAMP,
  MEM_TIPO TEXT,
  BIN_TIPO BLOB,
  PRIMARY KEY (COD_TIPO)
);
CREATE TABLE GN_CIUDA (COD_CIUD INTEGER NOT NULL, NOM_CIUD VARCHAR(40), PRIMARY KEY (COD_CIUD));
CREATE TABLE GN_DECIM (COD_DECI INTEGER NOT NULL, VAL_DECI NUMERIC(22,4), PRIMARY KEY (COD_DECI));
)";

// Runs each typed test once per engine on newly created, empty tables. The base class depends on
// the template parameter, so the tests must reach its members through this->. TypeParam::kPostgres
// tells them which engine they are on where the two differ.
template <class Engine> class SqlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Engine::Open();
        CreateSchema(*db, QString::fromUtf8(kTypesSchema));
    }

    SqlResult Run(const QString& sql, const QList<TParamValue>& params = {}) {
        return db->Execute(sql, params);
    }

    // Inserts one full row. v must hold 11 values in the column order of GN_TIPOS, since the loop
    // reads v[0] to v[10] without checking the length. Null values carry a declared type as well.
    // Because P1 is the beginning of P10, the backend has to read a parameter name to its end
    // before it looks it up.
    void InsertTypesRow(const QVariantList& v) {
        using enum TFieldType;
        // Listed in the column order of GN_TIPOS; a column added to the schema needs an entry
        // here, a larger loop limit and another placeholder.
        const TFieldType types[] = {ftInteger, ftFixedChar, ftString,   ftSmallint, ftLargeint, ftFMTBcd,
                                    ftFloat,   ftDate,      ftDateTime, ftMemo,     ftBlob};
        QList<TParamValue> params;
        for (int i = 0; i < 11; ++i)
            params << TParamValue{QStringLiteral("P%1").arg(i), types[i], v[i]};
        Run(QStringLiteral(
                "INSERT INTO GN_TIPOS VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10)"),
            params);
    }

    std::unique_ptr<SqlBackend> db;
};

TYPED_TEST_SUITE(SqlBackendTest, SqlEngines, SqlEngineNames);

TYPED_TEST(SqlBackendTest, FieldMetadataComesFromTheDeclarations) {
    // The condition is false for every row, so no value is there to derive a type from. The
    // lower-case table name must still give upper-case names in the result.
    const SqlResult r = this->Run(QStringLiteral("select * from gn_tipos where 1 = 0"));
    using enum TFieldType;
    struct Expected {
        const char* Name;
        TFieldType Type;
        // For strings, Size is the declared length. For decimals it is the total number of digits
        // and Precision the number of decimals: NUMERIC(12,2) gives 12 and 2. Types without a
        // declared length give 0 for both.
        int Size, Precision;
        // Required follows NOT NULL and InKey follows the primary key. VAR_TIPO tells them apart:
        // it is required but not in the key.
        bool Required, InKey;
    };
    const Expected expected[] = {
        {"COD_TIPO", ftInteger, 0, 0, true, true},    {"FIJ_TIPO", ftFixedChar, 8, 0, false, false},
        {"VAR_TIPO", ftString, 60, 0, true, false},   {"SMA_TIPO", ftSmallint, 0, 0, false, false},
        {"BIG_TIPO", ftLargeint, 0, 0, false, false}, {"NUM_TIPO", ftFMTBcd, 12, 2, false, false},
        {"DBL_TIPO", ftFloat, 0, 0, false, false},    {"FEC_TIPO", ftDate, 0, 0, false, false},
        {"HOR_TIPO", ftDateTime, 0, 0, false, false}, {"MEM_TIPO", ftMemo, 0, 0, false, false},
        {"BIN_TIPO", ftBlob, 0, 0, false, false},
    };
    // Fatal, because the loop indexes Fields and Origins by the expected count.
    ASSERT_EQ(r.Fields.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].Name);
        const TFieldDesc& f = r.Fields[qsizetype(i)];
        EXPECT_EQ(f.Name, QString::fromLatin1(expected[i].Name));
        EXPECT_EQ(f.DataType, expected[i].Type);
        EXPECT_EQ(f.Size, expected[i].Size);
        EXPECT_EQ(f.Precision, expected[i].Precision);
        EXPECT_EQ(f.Required, expected[i].Required);
        EXPECT_EQ(f.InKey, expected[i].InKey);
        // Origins runs parallel to Fields and names the table a column was read from, in upper
        // case even though the query wrote it in lower case.
        EXPECT_EQ(r.Origins[qsizetype(i)].Table, QStringLiteral("GN_TIPOS"));
    }
    // The same metadata asked for by table name, without a query. Index 5 is NUM_TIPO. A table
    // that does not exist gives an empty list, not an exception.
    const QList<TFieldDesc> columns = this->db->TableColumns(QStringLiteral("gn_tipos"));
    ASSERT_EQ(columns.size(), std::size(expected));
    EXPECT_EQ(columns[5].DataType, ftFMTBcd);
    EXPECT_EQ(columns[5].Precision, 2);
    EXPECT_TRUE(columns[0].InKey);
    EXPECT_TRUE(this->db->TableColumns(QStringLiteral("NO_TABLA")).isEmpty());
    EXPECT_EQ(this->db->PrimaryKey(QStringLiteral("GN_TIPOS")), QStringList{QStringLiteral("COD_TIPO")});
}

TYPED_TEST(SqlBackendTest, ValuesOfEveryTypeRoundTrip) {
    // The explicit length of 5 keeps the zero bytes. Together with 0xff, which is not valid UTF-8,
    // they would show any handling of the blob as text.
    const QByteArray bytes("\x00\x01\xff\x00z", 5);
    // A leap day with 125 milliseconds: the fraction of a second has to survive storage too.
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 125));
    const QString spanish = QStringLiteral("Añoranza en la Península, señor Muñoz");
    // 9000000000 does not fit in 32 bits, so a BIGINT squeezed through an int on the way would
    // come back changed.
    this->InsertTypesRow({1, QStringLiteral("AB"), spanish, 7, Q_INT64_C(9000000000), 1234.5, 0.25,
                          QDate(1999, 12, 31), stamp, QStringLiteral("línea 1\nlínea 2"), bytes});
    this->InsertTypesRow(
        {2, Null(), QStringLiteral("x"), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()});

    const SqlResult r = this->Run(QStringLiteral("SELECT * FROM GN_TIPOS ORDER BY COD_TIPO"));
    ASSERT_EQ(r.Rows.size(), 2);
    const QVariantList& v = r.Rows[0];
    EXPECT_EQ(v[0].typeId(), QMetaType::Int);
    EXPECT_EQ(v[0].toInt(), 1);
    EXPECT_EQ(v[1].toString(), QStringLiteral("AB")); // CHAR(8) without its padding on every engine
    EXPECT_EQ(v[2].toString(), spanish);
    EXPECT_EQ(v[3].typeId(), QMetaType::Int);
    EXPECT_EQ(v[3].toInt(), 7);
    EXPECT_EQ(v[4].typeId(), QMetaType::LongLong);
    EXPECT_EQ(v[4].toLongLong(), Q_INT64_C(9000000000));
    ASSERT_TRUE(VarIsBcd(v[5]));
    // The column has two decimals, so PostgreSQL stores 1234.50. The trailing zero must not make
    // it differ from 1234.5.
    EXPECT_EQ(v[5].value<TBcd>(), TBcd::Parse(u"1234.5"));
    EXPECT_DOUBLE_EQ(v[6].toDouble(), 0.25);
    EXPECT_EQ(v[7].typeId(), QMetaType::QDate);
    EXPECT_EQ(v[7].toDate(), QDate(1999, 12, 31));
    EXPECT_EQ(v[8].typeId(), QMetaType::QDateTime);
    EXPECT_EQ(v[8].toDateTime(), stamp);
    EXPECT_EQ(v[9].toString(), QStringLiteral("línea 1\nlínea 2"));
    EXPECT_EQ(v[10].typeId(), QMetaType::QByteArray);
    EXPECT_EQ(v[10].toByteArray(), bytes);
    // Columns 0 and 2 are NOT NULL and received values in the second row; the remaining columns
    // were given Null and must read back as Null, not as 0 or an empty text.
    for (qsizetype i = 1; i < r.Rows[1].size(); ++i) {
        if (i == 2) continue;
        EXPECT_TRUE(VarIsNull(r.Rows[1][i])) << "column " << i;
    }
}

// A decimal is written and read without a double in between where the engine keeps it so, and
// finds its row again by equality (as the resolver's WHERE does). SQLite's NUMERIC keeps
// integers and 15 significant digits: it refuses more rather than store them rounded.
TYPED_TEST(SqlBackendTest, DecimalsRoundTripExactly) {
    struct Case {
        const char* Value;
        // False for values with a fraction and more than 15 significant digits.
        // 12345678901234.5678 has 18 and is refused, while 99999999999.9999 has exactly 15 and is
        // kept. 123456789012345678 also has 18, but as an integer it fits in 64 bits.
        bool SqliteKeeps;
    };
    const Case cases[] = {
        {"12345678901234.5678", false},
        {"-99999999999999999.9999", false},
        {"123456789012345678", true},
        {"-123456789012345678", true},
        {"0.3", true},
        {"-0.0015", true},
        {"99999999999.9999", true},
        {"0", true},
    };
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        const TBcd value = TBcd::Parse(QString::fromLatin1(c.Value));
        // The key is raised before the SQLite refusal is checked, so a refused value uses up its
        // number and the keys stay unique.
        const QList<TParamValue> params{{QStringLiteral("C"), TFieldType::ftInteger, ++key},
                                        {QStringLiteral("V"), TFieldType::ftFMTBcd, VarFromBcd(value)}};
        const QString insert = QStringLiteral("INSERT INTO GN_DECIM VALUES (:C, :V)");
        if (!TypeParam::kPostgres && !c.SqliteKeeps) {
            EXPECT_THROW(this->Run(insert, params), EDatabaseError);
            continue;
        }
        this->Run(insert, params);
        // Reads the row back through the value alone: a stored decimal that differed in its last
        // digit would not be found. Just the second parameter is passed, as this statement has no
        // :C.
        const SqlResult r = this->Run(QStringLiteral("SELECT COD_DECI, VAL_DECI FROM GN_DECIM WHERE VAL_DECI = :V"),
                                      {params[1]});
        ASSERT_EQ(r.Rows.size(), 1);
        EXPECT_EQ(r.Rows[0][0].toInt(), key);
        ASSERT_TRUE(VarIsBcd(r.Rows[0][1]));
        EXPECT_EQ(r.Rows[0][1].value<TBcd>(), value) << r.Rows[0][1].toString().toStdString();
    }
    // A sum the engine computes over NUMERIC: exact on PostgreSQL.
    if (TypeParam::kPostgres) {
        const SqlResult sum = this->Run(QStringLiteral("SELECT SUM(VAL_DECI) AS TOTAL FROM GN_DECIM"));
        // The two 18-digit integers cancel out. The small values and 99999999999.9999 add up to
        // 100000000000.2984; with 12345678901234.5678 that makes 12445678901234.8662, and
        // subtracting 99999999999999999.9999 gives this total. Its 21 digits are more than a
        // double can hold.
        EXPECT_EQ(sum.Rows[0][0].value<TBcd>(), TBcd::Parse(u"-99987554321098765.1337"))
            << sum.Rows[0][0].toString().toStdString();
    }
}

TYPED_TEST(SqlBackendTest, DatesCompareAsDates) {
    // Row n: the date 2024-01-0n, and a time stamp of that day (midnight for row 2).
    const QTime times[] = {QTime(8, 0), QTime(0, 0), QTime(23, 59, 59, 500)};
    for (int day = 1; day <= 3; ++day)
        this->InsertTypesRow({day, Null(), QStringLiteral("d"), Null(), Null(), Null(), Null(),
                              QDate(2024, 1, day), QDateTime(QDate(2024, 1, day), times[day - 1]), Null(),
                              Null()});
    using enum TFieldType;
    const QDateTime midnight2(QDate(2024, 1, 2), QTime(0, 0));
    struct Case {
        const char* Condition;
        TFieldType Type;
        QVariant Value;
        QList<int> Rows;
    };
    // In the third case the parameter is 10:00 on the 2nd. Row 2 holds that date, which counts as
    // midnight and is therefore earlier, so it belongs to the result; cutting the parameter down
    // to its date would lose it. In the sixth, row 3 is found because of its half second. BETWEEN
    // uses one parameter as both bounds, which leaves just the row at 08:00.
    const Case cases[] = {
        {"FEC_TIPO = :P", ftDateTime, midnight2, {2}}, // a date-time at midnight is that date
        {"FEC_TIPO >= :P", ftDateTime, midnight2, {2, 3}},
        {"FEC_TIPO < :P", ftDateTime, QDateTime(QDate(2024, 1, 2), QTime(10, 0)), {1, 2}},
        {"HOR_TIPO = :P", ftDate, QDate(2024, 1, 2), {2}}, // a date is its midnight
        {"HOR_TIPO >= :P", ftDateTime, midnight2, {2, 3}},
        {"HOR_TIPO > :P", ftDateTime, QDateTime(QDate(2024, 1, 3), QTime(23, 59, 59)), {3}},
        {"HOR_TIPO BETWEEN :P AND :P", ftDateTime, QDateTime(QDate(2024, 1, 1), QTime(8, 0)), {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Condition);
        const SqlResult r =
            this->Run(QStringLiteral("SELECT COD_TIPO FROM GN_TIPOS WHERE %1 ORDER BY COD_TIPO")
                          .arg(QString::fromLatin1(c.Condition)),
                      {{QStringLiteral("P"), c.Type, c.Value}});
        QList<int> rows;
        for (const QVariantList& row : r.Rows)
            rows << row[0].toInt();
        EXPECT_EQ(rows, c.Rows);
    }
    // Time stamps sort chronologically, midnight included.
    const SqlResult sorted = this->Run(QStringLiteral("SELECT HOR_TIPO FROM GN_TIPOS ORDER BY HOR_TIPO"));
    // Index 1 is the middle of three rows: midnight of the 2nd comes after 08:00 of the 1st and
    // before 23:59:59.5 of the 3rd.
    EXPECT_EQ(sorted.Rows[1][0].toDateTime(), midnight2);
}

TYPED_TEST(SqlBackendTest, NamedParametersAreMatchedByNameOnly) {
    // Run without parameters: the colon inside the literal must be left alone here as well.
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'Cali:Centro')"));
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (2, 'Pasto')"));
    using enum TFieldType;
    // Repeated and differently cased names are one parameter; ':' inside literals, quoted
    // identifiers and comments is text.
    const SqlResult r = this->Run(
        QStringLiteral("SELECT COD_CIUD AS \"A:B\", NOM_CIUD FROM GN_CIUDA -- :NADA\n"
                       "WHERE (COD_CIUD = :P_COD or COD_CIUD = :p_cod + 1) /* :OTRO */\n"
                       "  AND NOM_CIUD <> ':P_COD' ORDER BY COD_CIUD"),
        {{QStringLiteral("P_Cod"), ftInteger, 1}, {QStringLiteral("SOBRA"), ftString, QStringLiteral("x")}});
    // With P_Cod = 1, the first condition matches row 1 and the second, 1 + 1, matches row 2. NADA
    // and OTRO have no value and raise no error because they stand in comments. SOBRA has a value
    // but no place in the statement and is ignored.
    ASSERT_EQ(r.Rows.size(), 2);
    EXPECT_EQ(r.Fields[0].Name, QStringLiteral("A:B"));
    EXPECT_EQ(r.Rows[0][1].toString(), QStringLiteral("Cali:Centro"));

    // No space before the colon, as the location queries write it.
    const SqlResult tight =
        this->Run(QStringLiteral("SELECT NOM_CIUD FROM GN_CIUDA WHERE COD_CIUD =:COD_CIUD"),
                  {{QStringLiteral("COD_CIUD"), ftSmallint, 2}});
    ASSERT_EQ(tight.Rows.size(), 1);
    EXPECT_EQ(tight.Rows[0][0].toString(), QStringLiteral("Pasto"));

    // The opposite case is an error: a name used in the statement without a value is refused and
    // not silently bound as NULL.
    EXPECT_THROW(this->Run(QStringLiteral("SELECT * FROM GN_CIUDA WHERE COD_CIUD = :FALTA")), EDatabaseError);
    // A parameter given as Null binds SQL NULL.
    const SqlResult none = this->Run(QStringLiteral("SELECT COUNT(*) FROM GN_CIUDA WHERE NOM_CIUD = :N"),
                                     {{QStringLiteral("N"), ftString, Null()}});
    // A comparison with NULL is not true for any row, so the count is 0 although the table has two
    // rows.
    EXPECT_EQ(none.Rows[0][0].toInt(), 0);

    // The double colon is PostgreSQL's cast operator and must not be taken for the start of a
    // parameter named integer or date. The text '41' becomes a number, and adding :N gives 42.
    if constexpr (TypeParam::kPostgres) {
        const SqlResult cast =
            this->Run(QStringLiteral("SELECT '41'::integer + :N, NOW()::date = CURRENT_DATE"),
                      {{QStringLiteral("N"), ftInteger, 1}});
        EXPECT_EQ(cast.Rows[0][0].toInt(), 42);
        EXPECT_EQ(cast.Rows[0][1].toBool(), true);
    }
}

TYPED_TEST(SqlBackendTest, ParametersInTheSelectListTakeTheirTypes) {
    // The bulk employee load selects its audit values as parameters.
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (5, 'Neiva')"));
    using enum TFieldType;
    const QDateTime now(QDate(2025, 6, 1), QTime(10, 30, 0));
    const SqlResult r = this->Run(
        QStringLiteral("INSERT INTO GN_TIPOS (VAR_TIPO,HOR_TIPO, SMA_TIPO,COD_TIPO) "
                       "SELECT :ACT_USUA,:ACT_HORA, :RMT_UBIF,COD_CIUD FROM GN_CIUDA WHERE COD_CIUD = :COD"),
        {{QStringLiteral("ACT_USUA"), ftString, QStringLiteral("ADMIN")},
         {QStringLiteral("ACT_HORA"), ftDateTime, now},
         {QStringLiteral("RMT_UBIF"), ftInteger, 12},
         {QStringLiteral("COD"), ftInteger, 5}});
    // A parameter in a select list has no column beside it to take a type from, so the type given
    // with the value has to reach the engine. One city matches COD = 5, so one row is inserted,
    // and its code becomes the COD_TIPO that the next query looks for.
    EXPECT_EQ(r.RowsAffected, 1);
    const SqlResult back =
        this->Run(QStringLiteral("SELECT VAR_TIPO, HOR_TIPO, SMA_TIPO FROM GN_TIPOS WHERE COD_TIPO = 5"));
    ASSERT_EQ(back.Rows.size(), 1);
    EXPECT_EQ(back.Rows[0][0].toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(back.Rows[0][1].toDateTime(), now);
    EXPECT_EQ(back.Rows[0][2].toInt(), 12);
}

TYPED_TEST(SqlBackendTest, UpperAndLowerFoldAllLetters) {
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'Ñandú de Bogotá')"));
    // SQLite's built-in UPPER and LOWER change ASCII letters only, so the backend has to supply
    // its own. The sample mixes both cases, so letters already in the wanted case must pass
    // unchanged. A NULL argument gives NULL.
    const SqlResult r =
        this->Run(QStringLiteral("SELECT UPPER(:S), LOWER(:S), UPPER(NULL) FROM GN_CIUDA"),
                  {{QStringLiteral("S"), TFieldType::ftString, QStringLiteral("ñandú Ñandú")}});
    EXPECT_EQ(r.Rows[0][0].toString(), QStringLiteral("ÑANDÚ ÑANDÚ"));
    EXPECT_EQ(r.Rows[0][1].toString(), QStringLiteral("ñandú ñandú"));
    EXPECT_TRUE(VarIsNull(r.Rows[0][2]));
    // The picker's search: UPPER on both sides of LIKE finds accented names.
    const SqlResult found = this->Run(
        QStringLiteral("SELECT COD_CIUD FROM GN_CIUDA WHERE UPPER (NOM_CIUD) LIKE UPPER (:PST_NOM_MPIO)"),
        {{QStringLiteral("PST_NOM_MPIO"), TFieldType::ftString, QStringLiteral("%ñandú%bogotá%")}});
    // Folded, the pattern is %ÑANDÚ%BOGOTÁ% and the name ÑANDÚ DE BOGOTÁ. The space between UPPER
    // and its parenthesis, as in the query, must be accepted.
    EXPECT_EQ(found.Rows.size(), 1);
}

TYPED_TEST(SqlBackendTest, ATakenKeyIsReportedWithItsTableAndColumns) {
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'Bogotá')"));
    // Caught by hand and not with EXPECT_THROW, because the text matters: both engines must give
    // the same message, with the table and its key column, whatever wording they use themselves.
    try {
        this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'Cali')"));
        ADD_FAILURE() << "the second row was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ya existe un registro con la misma clave en GN_CIUDA (COD_CIUD): no "
                                              "se guardó el registro."));
    }
}

TYPED_TEST(SqlBackendTest, LikeIsCaseSensitive) {
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'Bogotá')"));
    struct Case {
        const char16_t* Pattern;
        int Rows;
    };
    // SQLite's LIKE ignores the case of ASCII letters by default, so bog% would match there
    // without a change of setting. In B_got_ the last underscore stands for á, which is two bytes
    // in UTF-8 but has to count as one character.
    for (const Case& c :
         {Case{u"Bog%", 1}, Case{u"bog%", 0}, Case{u"BOG%", 0}, Case{u"B_got_", 1}, Case{u"%TÁ", 0}}) {
        const QString pattern = QString::fromUtf16(c.Pattern);
        const SqlResult r = this->Run(QStringLiteral("SELECT COD_CIUD FROM GN_CIUDA WHERE NOM_CIUD LIKE :P"),
                                      {{QStringLiteral("P"), TFieldType::ftString, pattern}});
        EXPECT_EQ(r.Rows.size(), c.Rows) << pattern.toStdString();
    }
}

TYPED_TEST(SqlBackendTest, FixedStringsMatchWithoutTheirPadding) {
    // A value padded to the width, as another program may write it, through a fixed-string parameter.
    this->InsertTypesRow({1, QStringLiteral("AB      "), QStringLiteral("x"), Null(), Null(), Null(), Null(),
                          Null(), Null(), Null(), Null()});
    // UPPER, like every function, sees the value without its padding; LIKE on the column itself
    // needs a pattern that allows for it.
    for (const char* condition : {"FIJ_TIPO = 'AB'", "FIJ_TIPO = 'AB      '", "UPPER(FIJ_TIPO) LIKE 'AB'",
                                  "RTRIM(FIJ_TIPO) = 'AB'", "FIJ_TIPO LIKE 'A%B%'"}) {
        const SqlResult r = this->Run(QStringLiteral("SELECT FIJ_TIPO FROM GN_TIPOS WHERE ") +
                                      QString::fromLatin1(condition));
        // Equality holds with and without the six padding spaces. On PostgreSQL LIKE sees the
        // padded column, so the pattern A%B% needs its last % to cover them.
        ASSERT_EQ(r.Rows.size(), 1) << condition;
        EXPECT_EQ(r.Rows[0][0].toString(), QStringLiteral("AB"));
    }
}

TYPED_TEST(SqlBackendTest, StatementsFollowSchemaChanges) {
    // The same text runs before and after the ALTER TABLE. Anything kept from the first run, such
    // as a prepared statement or its field list, would still show two columns in the second.
    const QString all = QStringLiteral("SELECT * FROM GN_CIUDA");
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'Cali')"));
    ASSERT_EQ(this->Run(all).Fields.size(), 2);
    this->Run(QStringLiteral("ALTER TABLE GN_CIUDA ADD COLUMN POB_CIUD INTEGER"));
    const SqlResult r = this->Run(all);
    ASSERT_EQ(r.Fields.size(), 3);
    EXPECT_EQ(r.Fields[2].Name, QStringLiteral("POB_CIUD"));
    EXPECT_EQ(r.Fields[2].DataType, TFieldType::ftInteger);
    EXPECT_EQ(this->db->TableColumns(QStringLiteral("GN_CIUDA")).size(), 3);
}

TYPED_TEST(SqlBackendTest, OneStatementPerCall) {
    // The count further down must be 0: the text has to be refused as a whole, before its first
    // INSERT takes effect.
    EXPECT_THROW(this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'a'); DELETE FROM GN_TIPOS")),
                 EDatabaseError);
    EXPECT_THROW(this->Run(QStringLiteral("SELECT 1; SELECT 2")), EDatabaseError);
    // Anything but blanks and comments after the semicolon counts as a second statement, even a
    // lone literal.
    EXPECT_THROW(this->Run(QStringLiteral("SELECT 1;'x'")), EDatabaseError);
    EXPECT_EQ(this->Run(QStringLiteral("SELECT COUNT(*) FROM GN_CIUDA")).Rows[0][0].toInt(), 0);
    // A trailing ";", and ";" inside literals or comments, are one statement.
    EXPECT_EQ(this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'a;b');  -- fin;\n")).RowsAffected,
              1);
    // Also shows that the row inserted above kept the semicolon in its text and was not cut there.
    EXPECT_EQ(this->Run(QStringLiteral("SELECT NOM_CIUD FROM GN_CIUDA /* ; */ ;")).Rows[0][0].toString(),
              QStringLiteral("a;b"));
}

TYPED_TEST(SqlBackendTest, EngineErrorsAreDatabaseErrors) {
    try {
        this->Run(QStringLiteral("SELECT * FROM NO_EXISTE"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The name is compared without regard to case because PostgreSQL folds unquoted names to
        // lower case, while SQLite reports them as written.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no_existe"), Qt::CaseInsensitive)) << e.what();
    }
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'a')"));
    EXPECT_THROW(this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'b')")), EDatabaseError);
    // The connection is still usable after a failure.
    EXPECT_EQ(this->Run(QStringLiteral("SELECT NOM_CIUD FROM GN_CIUDA")).Rows[0][0].toString(),
              QStringLiteral("a"));
}

TYPED_TEST(SqlBackendTest, TransactionsCommitAndRollBack) {
    // The first insert is rolled back and the second committed on the same connection, so finding
    // just code 2 shows both that the rollback undid its work and that a new transaction can
    // follow it.
    this->db->Begin();
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (1, 'a')"));
    this->db->Rollback();
    this->db->Begin();
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (2, 'b')"));
    this->db->Commit();
    const SqlResult r = this->Run(QStringLiteral("SELECT COD_CIUD FROM GN_CIUDA"));
    ASSERT_EQ(r.Rows.size(), 1);
    EXPECT_EQ(r.Rows[0][0].toInt(), 2);
}

TYPED_TEST(SqlBackendTest, ExpressionsTakeTheTypeOfTheirValues) {
    this->Run(QStringLiteral("INSERT INTO GN_CIUDA VALUES (4, 'Tunja')"));
    const SqlResult r = this->Run(QStringLiteral(
        "SELECT COUNT(COD_CIUD) AS EXISTE, 'abc' || NOM_CIUD AS TEXTO FROM GN_CIUDA GROUP BY NOM_CIUD"));
    EXPECT_EQ(r.Fields[0].Name, QStringLiteral("EXISTE"));
    // A computed column has no declaration to read a type from, yet both engines must report a
    // count as a 64-bit integer and a concatenation as a string.
    EXPECT_EQ(r.Fields[0].DataType, TFieldType::ftLargeint);
    EXPECT_EQ(r.Rows[0][0].toLongLong(), 1);
    EXPECT_EQ(r.Fields[1].DataType, TFieldType::ftString);
    EXPECT_EQ(r.Rows[0][1].toString(), QStringLiteral("abcTunja"));
    // An expression belongs to no table, so its origin is empty, unlike that of a plain column.
    EXPECT_TRUE(r.Origins[0].Table.isEmpty());
}

TYPED_TEST(SqlBackendTest, LoadsTableRowsByColumnName) {
    // The columns are listed in another order than in the table and in mixed case. Values follow
    // the order of this list: "uno" goes to VAR_TIPO and 1 to COD_TIPO.
    LoadTableRows(*this->db, QStringLiteral("gn_tipos"),
                  {QStringLiteral("var_tipo"), QStringLiteral("COD_TIPO"), QStringLiteral("FEC_TIPO")},
                  {{QStringLiteral("uno"), 1, QDate(2020, 1, 1)}, {QStringLiteral("dos"), 2, Null()}});
    const SqlResult r =
        this->Run(QStringLiteral("SELECT COD_TIPO, VAR_TIPO, FEC_TIPO FROM GN_TIPOS ORDER BY 1"));
    ASSERT_EQ(r.Rows.size(), 2);
    EXPECT_EQ(r.Rows[0][1].toString(), QStringLiteral("uno"));
    EXPECT_EQ(r.Rows[0][2].toDate(), QDate(2020, 1, 1));
    EXPECT_TRUE(VarIsNull(r.Rows[1][2]));
    // A column that is not in the table, or a bad row, loads nothing.
    EXPECT_THROW(LoadTableRows(*this->db, QStringLiteral("GN_CIUDA"),
                               {QStringLiteral("COD_CIUD"), QStringLiteral("X) --")}, {}),
                 EDatabaseError);
    // The second row repeats key 7 and fails. The first is valid by itself, so the count of 0
    // below shows that it was undone along with it. The call before this one has no rows at all,
    // so its column names must be checked even then.
    EXPECT_THROW(
        LoadTableRows(*this->db, QStringLiteral("GN_CIUDA"), {QStringLiteral("COD_CIUD")}, {{7}, {7}}),
        EDatabaseError);
    EXPECT_EQ(this->Run(QStringLiteral("SELECT COUNT(*) FROM GN_CIUDA")).Rows[0][0].toInt(), 0);
}

} // namespace

namespace {

TEST(PostgresBackend, ReconnectsAfterTheServerDroppedTheSession) {
    // Both connections use the same new database, so that admin can end the session of db from
    // outside.
    const QString url = PostgresEngine::NewUrl();
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(url);
    std::unique_ptr<SqlBackend> admin = OpenSqlBackend(url);
    // The process id identifies the database session, so a changed id proves a reconnection. The
    // date has day 31, which cannot be read as a month, so wrong date settings on the new session
    // would show.
    const QString read = QStringLiteral("SELECT CAST(:D AS DATE), pg_backend_pid()");
    const QList<TParamValue> params{{QStringLiteral("D"), TFieldType::ftDate, QDate(2024, 12, 31)}};
    const QVariant pid = db->Execute(read, params).Rows[0][1];
    admin->Execute(QStringLiteral("SELECT pg_terminate_backend(:P)"),
                   {{QStringLiteral("P"), TFieldType::ftInteger, pid}});
    // The call that meets the dropped session fails; the next one runs on a new session, with
    // its prepared statements and date settings in place again.
    EXPECT_THROW(db->Execute(read, params), EDatabaseError);
    const SqlResult r = db->Execute(read, params);
    EXPECT_NE(r.Rows[0][1], pid);
    EXPECT_EQ(r.Rows[0][0].toDate(), QDate(2024, 12, 31));
}

// Returns the message of the database error that run raises, so that tests can compare texts. If
// nothing is raised the fixed text makes the comparison fail visibly; exceptions of other types
// pass through and fail the test.
std::string ErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const EDatabaseError& e) {
        return e.Message().toStdString();
    }
    return "(sin error)";
}

TEST(PostgresBehindPooler, EveryTransactionCarriesItsBoundsAndLeavesNothingOnTheSessions) {
    const QString url = PooledPostgresEngine::NewUrl();
    // Copies the engine's usual limits and tightens two of them. The lock bound is the shorter
    // one, so a statement waiting for a lock reaches it first and reports that error, not the
    // general timeout.
    SqlLimits tight = PooledPostgresEngine::Limits();
    tight.StatementTimeoutMs = 1000;
    tight.LockTimeoutMs = 300;
    std::unique_ptr<SqlBackend> bounded = OpenSqlBackend(url, tight);
    std::unique_ptr<SqlBackend> patient = PooledPostgresEngine::Open(url);
    // ExecuteScript takes several statements in one text, which Execute refuses.
    patient->ExecuteScript(QStringLiteral("CREATE TABLE GN_CIUDA (COD_CIUD INTEGER PRIMARY KEY, NOM_CIUD VARCHAR(40));"
                                          "INSERT INTO GN_CIUDA VALUES (1, 'Pasto')"));

    // The bound of one connection cuts its own statements, alone or in a transaction, and never
    // the other's on the same database sessions.
    const std::string timeout = SqlTimeoutMessage(1000).toStdString();
    EXPECT_EQ(ErrorOf([&] { bounded->Execute(QStringLiteral("SELECT pg_sleep(3)")); }), timeout);
    bounded->Begin();
    EXPECT_EQ(ErrorOf([&] { bounded->Execute(QStringLiteral("SELECT pg_sleep(3)")); }), timeout);
    // PostgreSQL accepts no further work in a transaction after an error, so it has to be rolled
    // back before bounded is used again.
    bounded->Rollback();
    // 1.2 seconds is longer than the one second allowed to bounded. If that bound had stayed on a
    // shared session, this sleep would be cut.
    EXPECT_EQ(patient->Execute(QStringLiteral("SELECT pg_sleep(1.2), 1")).Rows[0][1].toInt(), 1);
    patient->Begin();
    patient->Execute(QStringLiteral("UPDATE GN_CIUDA SET NOM_CIUD = 'Ipiales' WHERE COD_CIUD = 1"));
    // The open transaction of patient holds the lock on the row, so this update waits and gives up
    // after 300 ms. Its value is not stored, and after the commit bounded reads Ipiales.
    EXPECT_EQ(ErrorOf([&] { bounded->Execute(QStringLiteral("UPDATE GN_CIUDA SET NOM_CIUD = 'Tumaco'")); }),
              SqlLockTimeoutMessage(300).toStdString());
    patient->Commit();
    EXPECT_EQ(bounded->Execute(QStringLiteral("SELECT NOM_CIUD FROM GN_CIUDA")).Rows[0][0].toString(),
              QStringLiteral("Ipiales"));

    // A statement is cancelled through the pooler.
    std::thread cancel([&] {
        // The delay gives the main thread time to enter the sleep, so that Interrupt meets a
        // running statement. It is called from this second thread because Execute blocks the first
        // until the statement ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        patient->Interrupt();
    });
    EXPECT_EQ(ErrorOf([&] { patient->Execute(QStringLiteral("SELECT pg_sleep(5)")); }), SqlCancelledMessage().toStdString());
    cancel.join();

    // Both database sessions of the pool, held at once, still have the database's own settings
    // and no prepared statement.
    std::vector<std::unique_ptr<PGconn, decltype(&PQfinish)>> sessions;
    for (int i = 0; i < 2; ++i) {
        sessions.emplace_back(PQconnectdb(url.toUtf8().constData()), &PQfinish);
        ASSERT_EQ(PQstatus(sessions.back().get()), CONNECTION_OK) << PQerrorMessage(sessions.back().get());
        // The open transaction ties each client to a database session of its own. Without it the
        // pooler could serve both clients from the same session, and the other would go unchecked.
        PQclear(PQexec(sessions.back().get(), "BEGIN"));
    }
    QStringList seen;
    for (auto& session : sessions) {
        // All five values come from one statement, so they describe the same session.
        std::unique_ptr<PGresult, decltype(&PQclear)> r(
            PQexec(session.get(), "SELECT current_setting('statement_timeout'), current_setting('lock_timeout'), "
                                  "current_setting('DateStyle'), (SELECT COUNT(*) FROM pg_prepared_statements), "
                                  "pg_backend_pid()"),
            &PQclear);
        ASSERT_EQ(PQresultStatus(r.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(r.get());
        // Zero means no limit in PostgreSQL, so the bounds used above have not stayed behind on
        // the session.
        EXPECT_EQ(QString::fromUtf8(PQgetvalue(r.get(), 0, 0)), QStringLiteral("0"));
        EXPECT_EQ(QString::fromUtf8(PQgetvalue(r.get(), 0, 1)), QStringLiteral("0"));
        // The date style must be the one set for the database; one that the backend had set for
        // its own work and left on the session would appear here.
        EXPECT_EQ(QString::fromUtf8(PQgetvalue(r.get(), 0, 2)), QStringLiteral("SQL, DMY"));
        // This view lists the prepared statements of the current session, so it has to be read on
        // each of the two.
        EXPECT_EQ(QString::fromUtf8(PQgetvalue(r.get(), 0, 3)), QStringLiteral("0"));
        seen << QString::fromUtf8(PQgetvalue(r.get(), 0, 4));
    }
    // Different process ids prove that two separate sessions were inspected and not one session
    // twice.
    EXPECT_NE(seen[0], seen[1]);
}

} // namespace
