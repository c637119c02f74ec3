// Reading SQL text: placeholders, statement ends, the table a statement resolves to, declared types.

#include "appserver/SqlText.h"

#include <gtest/gtest.h>

namespace {

// These tests need no database: each hands SQL text to one function and compares the result with a
// table of cases. Placeholder translation, script splitting and table lookup share one demand,
// that quoted text and comments must not be taken for SQL. The last test maps declared column
// types to field descriptions.
TEST(SqlText, TranslatesNamedPlaceholders) {
    struct Case {
        const char* Sql;
        const char* Translated;
        // Names are listed once each, in order of first use and in their first spelling: :P_A
        // followed by :p_a gives only P_A.
        QStringList Names;
        // Set when something other than blanks or comments follows the first semicolon. The
        // translated text ends before that semicolon in either case.
        bool Multiple;
    };
    // A repeated name reuses its number whatever its case, so :X, :Y, :x becomes $1, $2, $1. A
    // double colon is a cast and stays as it is, as do colons in literals, quoted names and
    // comments.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :P_A AND B=:p_a",
         "SELECT * FROM T WHERE A = $1 AND B=$1",
         {"P_A"},
         false},
        {"SELECT :X, :Y, :x", "SELECT $1, $2, $1", {"X", "Y"}, false},
        {"SELECT '10:30 :X', \"A:B\" FROM T -- :Y\n WHERE C = :Z",
         "SELECT '10:30 :X', \"A:B\" FROM T -- :Y\n WHERE C = $1",
         {"Z"},
         false},
        {"SELECT '5'::integer, A::text FROM T /* :Q */",
         "SELECT '5'::integer, A::text FROM T /* :Q */",
         {},
         false},
        {"SELECT 'it''s :NO' || :SI", "SELECT 'it''s :NO' || $1", {"SI"}, false},
        {"SELECT 1;", "SELECT 1", {}, false},
        {"SELECT 1 ; -- end\n", "SELECT 1 ", {}, false},
        {"SELECT 1; DROP TABLE T", "SELECT 1", {}, true},
        {"SELECT 1;;SELECT 2", "SELECT 1", {}, true},
        {"SELECT ';' FROM T", "SELECT ';' FROM T", {}, false},
        {"SELECT 1; 'x'", "SELECT 1", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sql);
        const SqlTranslation t =
            TranslateSqlParams(QString::fromUtf8(c.Sql), SqlPlaceholderStyle::DollarNumber);
        EXPECT_EQ(t.Sql, QString::fromUtf8(c.Translated));
        EXPECT_EQ(t.ParamNames, c.Names);
        EXPECT_EQ(t.MultipleStatements, c.Multiple);
    }
    // The other style differs only in its sign; the second :A still takes number 1 again.
    EXPECT_EQ(
        TranslateSqlParams(QStringLiteral("SELECT :A, :B, :A"), SqlPlaceholderStyle::QuestionNumber).Sql,
        QStringLiteral("SELECT ?1, ?2, ?1"));
}

TEST(SqlText, ResolvesTheStatementsTable) {
    // The result is the first table of the outermost FROM, or the target of an INSERT, UPDATE or
    // DELETE, in upper case and without its schema prefix. A subquery in the column list is passed
    // over. An empty result means that no table could be found, as for a derived table or a DROP.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from so_ubifi", "SO_UBIFI"},
        {"SELECT * FROM SO_UBIEM\nWHERE COD_EMPR = :COD_EMPR", "SO_UBIEM"},
        {"SELECT B.COD_CARG, B.NOM_CARG FROM NM_CONTR A, BI_CARGO B WHERE A.COD_EMPR = B.COD_EMPR",
         "NM_CONTR"},
        {"SELECT N.*, U.NOM_USUA FROM GN_NOTAS N JOIN GN_USUAR U ON U.COD_USUA = N.USU_NOTA", "GN_NOTAS"},
        {"SELECT (SELECT MAX(X) FROM OTRA) AS M, A FROM PRINCIPAL", "PRINCIPAL"},
        {"SELECT A -- FROM COMENTADA\n FROM REAL_T", "REAL_T"},
        {"SELECT 'FROM LITERAL' FROM T1", "T1"},
        {"SELECT * FROM public.gn_empre", "GN_EMPRE"},
        {"INSERT INTO SO_UBIEM (ACT_USUA) SELECT :A FROM NM_CONTR", "SO_UBIEM"},
        {"UPDATE NM_CONTR set RMT_NIVE = 5 WHERE COD_EMPR = 1", "NM_CONTR"},
        {"DELETE FROM GN_LOGBO WHERE 1 = 0", "GN_LOGBO"},
        {"SELECT * FROM (SELECT 1 AS A) X", ""},
        {"SELECT 1", ""},
        {"DROP TABLE T", ""},
        {"", ""},
    };
    for (const auto& [sql, table] : cases)
        EXPECT_EQ(ResolveSqlTable(QString::fromUtf8(sql)), QString::fromUtf8(table)) << sql;
}

TEST(SqlText, SplitsScriptsOutsideLiterals) {
    // Only the semicolons that end statements split the text. Comments around the statements are
    // dropped, a piece holding nothing but a comment gives no entry, and the last statement needs
    // no semicolon.
    const QStringList statements =
        SplitSqlScript(QStringLiteral("-- header; with a semicolon\nCREATE TABLE A (X CHAR(1));\n\nINSERT "
                                      "INTO A VALUES (';');\n/* ; */ ;\nSELECT 1"));
    EXPECT_EQ(statements,
              (QStringList{QStringLiteral("CREATE TABLE A (X CHAR(1))"),
                           QStringLiteral("INSERT INTO A VALUES (';')"), QStringLiteral("SELECT 1")}));
}

TEST(SqlText, DeclaredTypesGiveFieldTypes) {
    using enum TFieldType;
    struct Case {
        const char* Declared;
        TFieldType Type;
        // For NUMERIC, Size takes the total number of digits and Precision the decimals:
        // NUMERIC(14, 2) gives 14 and 2. For character types Size is the declared length.
        int Size, Precision;
    };
    // Short and long spellings are both covered, in either case, because engines may report a type
    // differently from how it was declared. An unfamiliar or empty type gives ftUnknown instead of
    // an error.
    const Case cases[] = {
        {"CHAR(8)", ftFixedChar, 8, 0},
        {"character(20)", ftFixedChar, 20, 0},
        {"VARCHAR(60)", ftString, 60, 0},
        {"character varying(12)", ftString, 12, 0},
        {"SMALLINT", ftSmallint, 0, 0},
        {"INTEGER", ftInteger, 0, 0},
        {"BIGINT", ftLargeint, 0, 0},
        {"NUMERIC(14, 2)", ftFMTBcd, 14, 2},
        {"numeric(5)", ftFMTBcd, 5, 0},
        {"DOUBLE PRECISION", ftFloat, 0, 0},
        {"DATE", ftDate, 0, 0},
        {"TIMESTAMP", ftDateTime, 0, 0},
        {"timestamp without time zone", ftDateTime, 0, 0},
        {"TEXT", ftMemo, 0, 0},
        {"BLOB", ftBlob, 0, 0},
        {"bytea", ftBlob, 0, 0},
        {"", ftUnknown, 0, 0},
        {"GEOMETRY", ftUnknown, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Declared);
        const TFieldDesc f = FieldFromDeclaredType(QString::fromUtf8(c.Declared));
        EXPECT_EQ(f.DataType, c.Type);
        EXPECT_EQ(f.Size, c.Size);
        EXPECT_EQ(f.Precision, c.Precision);
    }
}

} // namespace
