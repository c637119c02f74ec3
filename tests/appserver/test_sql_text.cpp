// Reading SQL text: placeholders, statement ends, the table a statement resolves to, declared types.

#include "appserver/SqlText.h"

#include <gtest/gtest.h>

namespace {

// Checks the functions that read SQL text without running it, so no database is opened. Most tests
// walk a table of cases, and those whose answer can depend on the engine pass a SqlDialect. The
// recurring question is what counts as code: a colon, semicolon, FROM or table name inside a
// literal or comment must have no effect. Since the engines disagree on where some literals and
// comments end, the same text can have two right answers.
TEST(SqlText, TranslatesNamedPlaceholders) {
    struct Case {
        const char* Sql;
        const char* Translated;
        QStringList Names;
        bool Multiple;
    };
    // Names are matched without regard to case and reported in upper case, once each, in order of
    // first use: :X, :Y, :x gives $1, $2, $1 and the names X, Y. A double colon is a cast and
    // stays as it is. The text is cut at the first semicolon that is code. Multiple is set when
    // more than blanks and comments follows, so a lone literal 'x' sets it and "-- end" does not.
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
            TranslateSqlParams(QString::fromUtf8(c.Sql), SqlDialect::PostgreSQL);
        EXPECT_EQ(t.Sql, QString::fromUtf8(c.Translated));
        EXPECT_EQ(t.ParamNames, c.Names);
        EXPECT_EQ(t.MultipleStatements, c.Multiple);
    }
    // SQLite gets numbered ?1 marks instead of $1, and the repeated :A again shares one number.
    EXPECT_EQ(
        TranslateSqlParams(QStringLiteral("SELECT :A, :B, :A"), SqlDialect::SQLite).Sql,
        QStringLiteral("SELECT ?1, ?2, ?1"));
}

TEST(SqlText, ResolvesTheStatementsTable) {
    // The answer is the first table of the outermost FROM, or the target of an INSERT, UPDATE or
    // DELETE, in upper case and without its schema prefix. A FROM inside the select list's
    // subquery is passed over, so OTRA loses to PRINCIPAL. The result is empty when the outer FROM
    // holds a subquery, when there is no FROM, and for other statements such as DROP.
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
    // Both dialects must agree on every case here.
    for (const auto& [sql, table] : cases)
        for (const SqlDialect dialect : {SqlDialect::SQLite, SqlDialect::PostgreSQL})
            EXPECT_EQ(ResolveSqlTable(QString::fromUtf8(sql), dialect), QString::fromUtf8(table)) << sql;
}

TEST(SqlText, SplitsScriptsOutsideLiterals) {
    // Four semicolons here are not ends of a statement that counts: those in the header comment,
    // in the literal ';' and in the block comment, and the one that closes a part holding only
    // that comment. The header is dropped from the first statement, and the last one is kept
    // although no semicolon ends it.
    const QStringList statements =
        SplitSqlScript(QStringLiteral("-- header; with a semicolon\nCREATE TABLE A (X CHAR(1));\n\nINSERT "
                                      "INTO A VALUES (';');\n/* ; */ ;\nSELECT 1"),
                       SqlDialect::SQLite);
    EXPECT_EQ(statements,
              (QStringList{QStringLiteral("CREATE TABLE A (X CHAR(1))"),
                           QStringLiteral("INSERT INTO A VALUES (';')"), QStringLiteral("SELECT 1")}));
}

TEST(SqlText, ReadsLiteralsNamesAndCommentsAsEachEngineDoes) {
    // The code of each text upper-cased: what stays lower case is a literal, a quoted name or a
    // comment to that engine. Null: a part does not end, or engine versions read it two ways.
    struct Case {
        const char* Sql;
        const char* Sqlite;
        const char* Postgres;
    };
    // In e'\'' PostgreSQL reads the backslash as an escape, so the literal ends at the third
    // quote. SQLite reads the last two quotes as one doubled quote, and the literal runs on to the
    // quote at the end of the text. The e counts as a prefix only when it stands alone: after x or
    // é it belongs to a longer name. Block comments nest on PostgreSQL only, which is why the c
    // after the inner end mark becomes C on SQLite. A carriage return ends a line comment on
    // PostgreSQL but not on SQLite.
    const Case cases[] = {
        {"select 'a''b', x from t", "SELECT 'a''b', X FROM T", "SELECT 'a''b', X FROM T"},
        {"select \"a\"\"b\", x from t", "SELECT \"a\"\"b\", X FROM T", "SELECT \"a\"\"b\", X FROM T"},
        {"select 1 /* a /* b */ c */ from t", "SELECT 1 /* a /* b */ C */ FROM T", "SELECT 1 /* a /* b */ c */ FROM T"},
        {"select /*/ x */ y", "SELECT /*/ x */ Y", "SELECT /*/ x */ Y"},
        {"select e'\\'', x from t -- '", "SELECT E'\\'', x from t -- '", "SELECT e'\\'', X FROM T -- '"},
        {"select e'a'\n  '\\'', x from t -- '", "SELECT E'a'\n  '\\'', x from t -- '",
         "SELECT e'a'\n  '\\'', X FROM T -- '"},
        {"select xe'\\'', x from t -- '", "SELECT XE'\\'', x from t -- '", "SELECT XE'\\'', x from t -- '"},
        {"select \xC3\xA9" "e'\\'', x -- '", "SELECT \xC3\x89" "E'\\'', x -- '", "SELECT \xC3\x89" "E'\\'', x -- '"},
        {"select u&'a\\' , x from t -- '", "SELECT U&'a\\' , X FROM T -- '", "SELECT U&'a\\' , X FROM T -- '"},
        {"select $$'$$, x, $$'$$ from t", "SELECT $$'$$, x, $$'$$ FROM T", "SELECT $$'$$, X, $$'$$ FROM T"},
        {"select $q$ $$ $q$, x from t", "SELECT $Q$ $$ $Q$, X FROM T", "SELECT $q$ $$ $q$, X FROM T"},
        {"select $1, a$b$c from t", "SELECT $1, A$B$C FROM T", "SELECT $1, A$B$C FROM T"},
        {"select 1 --\r, x from t", "SELECT 1 --\r, x from t", "SELECT 1 --\r, X FROM T"},
        {"select [a'b], `c'd` from t", "SELECT [a'b], `c'd` FROM T", "SELECT [A'b], `c'D` FROM T"},
        {"select u&\"a\\0061\" from t", "SELECT U&\"a\\0061\" FROM T", nullptr},
        {"select 1e'a'", "SELECT 1E'a'", nullptr},
        {"select 1$$a$$", "SELECT 1$$A$$", nullptr},
        {"select $q$ a", "SELECT $Q$ A", nullptr},
        {"select 1 /* a /* b */", "SELECT 1 /* a /* b */", nullptr},
        {"select 1 /* a", nullptr, nullptr},
        {"select 'a", nullptr, nullptr},
        {"select e'a\\'", "SELECT E'a\\'", nullptr},
        {"select [a", nullptr, "SELECT [A"},
    };
    // Upper-casing makes the split visible: MapSqlCode hands only code to this function, and the
    // rest comes back unchanged.
    const auto upper = [](const QString& code) { return code.toUpper(); };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.Sql);
        for (const auto& [dialect, expected] :
             {std::pair{SqlDialect::SQLite, c.Sqlite}, std::pair{SqlDialect::PostgreSQL, c.Postgres}}) {
            SCOPED_TRACE(std::string(c.Sql) + (dialect == SqlDialect::SQLite ? " on SQLite" : " on PostgreSQL"));
            // A null expectation means the text must be reported as not closed. The mapping is
            // then not checked at all.
            EXPECT_EQ(SqlTextIsClosed(sql, dialect), expected != nullptr);
            if (expected) {
                EXPECT_EQ(MapSqlCode(sql, dialect, upper).toStdString(), expected);
            }
        }
    }
}

TEST(SqlText, QuotedNamesAreTheNamesTheyQuote) {
    struct Case {
        const char* Sql;
        bool Sqlite, Postgres; // whether the text names SV_CLAVE
    };
    // The name is searched for in upper case, yet the quoted lower-case forms must be found. In
    // the fourth case SQLite ends the comment at the first end mark, so the quote after it opens a
    // literal that swallows the table name. PostgreSQL nests the comments, the quote stays inside
    // them, and the name is code. A dollar sign continues a name, so SV_CLAVE$ is a different
    // table.
    const Case cases[] = {
        {"SELECT * FROM \"sv_clave\"", true, true},
        {"SELECT * FROM [sv_clave]", true, true},
        {"SELECT * FROM `sv_clave`", true, true},
        {"SELECT 1 /* /* */ ' */, (SELECT 1 FROM SV_CLAVE) -- '", false, true},
        {"SELECT $$'$$, (SELECT 1 FROM SV_CLAVE), $$'$$", false, true},
        {"SELECT 'SV_CLAVE', $$SV_CLAVE$$ /* SV_CLAVE */", false, false},
        {"SELECT * FROM SV_CLAVE$", false, false},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.Sql);
        // The same text is asked about under both dialects, because a mention that one engine sees
        // may be literal text to the other.
        EXPECT_EQ(SqlMentions(sql, QStringLiteral("SV_CLAVE"), SqlDialect::SQLite), c.Sqlite) << c.Sql;
        EXPECT_EQ(SqlMentions(sql, QStringLiteral("SV_CLAVE"), SqlDialect::PostgreSQL), c.Postgres) << c.Sql;
    }
}

TEST(SqlText, DeclaredTypesGiveFieldTypes) {
    using enum TFieldType;
    struct Case {
        const char* Declared;
        TFieldType Type;
        int Size, Precision;
    };
    // Type names are read in any case, in short and long spellings: VARCHAR(60) and "character
    // varying(12)" both give ftString. For NUMERIC(14, 2), Size holds the 14 total digits and
    // Precision the 2 decimals; with a single number the decimals are 0. Types declared without a
    // length give 0 for both. An empty or unfamiliar type gives ftUnknown instead of an error, the
    // value that the schema test rejects for every column.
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
