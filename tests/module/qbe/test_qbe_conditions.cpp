// The condition text composed from typed criteria, row by row, each statement also run on the
// demo database so that a text the database refuses fails the test.

#include "QbeTestFixture.h"
#include "module/data/PostgresDemo.h"
#include "module/qbe/QbeSql.h"
#include "platform/rtl/DateUtils.h"

using namespace qbe_test;

namespace {

struct Case {
    const char* name;
    const char* tipo;
    const char* columna;
    const char* criterio;
    const char* expected; // the text after " where ", "" when the row adds nothing
};

// Type S and I rows search the locations, D rows and salaries the contracts, M rows the notes.
const Case kCases[] = {
    {"TextLike", "S", "DIR_UBIC", "%Calle%", "(UPPER(DIR_UBIC) like UPPER('%Calle%'))"},
    {"TextQuoteDoubled", "S", "DIR_UBIC", "O'Brien", "(UPPER(DIR_UBIC) like UPPER('O''Brien'))"},
    {"TextUpperNull", "S", "DIR_UBIC", "IS NOT NULL", "(UPPER(DIR_UBIC) IS NOT NULL)"},
    {"TextLowerNullIsPattern", "S", "DIR_UBIC", "is null", "(UPPER(DIR_UBIC) like UPPER('is null'))"},
    {"TextEqualsPassesThrough", "S", "DIR_UBIC", "= 'X'", "(DIR_UBIC = 'X')"},
    {"TextNotEqualPassesThrough", "S", "DIR_UBIC", "<> 'X'", "(DIR_UBIC <> 'X')"},
    {"TextInPassesThrough", "S", "DIR_UBIC", "in ('A','B')", "(DIR_UBIC in ('A','B'))"},
    {"TextInWithoutBlank", "S", "DIR_UBIC", "IN('A')", "(DIR_UBIC IN('A'))"},
    {"TextStartingWithInIsPattern", "S", "DIR_UBIC", "Ingeniería",
     "(UPPER(DIR_UBIC) like UPPER('Ingeniería'))"},
    {"TextGreaterIsPattern", "S", "DIR_UBIC", "> B", "(UPPER(DIR_UBIC) like UPPER('> B'))"},
    {"TextDoubledApostropheDropped", "S", "DIR_UBIC", "a''b", ""},
    {"ExprCondition", "S", "DIR_UBIC", "expr (RMT_UBIF > 0)", "(RMT_UBIF > 0)"},
    {"ExprOnNumberRow", "I", "RMT_UBIF", "EXPR(RMT_UBIF between 1 and 3)", "(RMT_UBIF between 1 and 3)"},
    {"ExprWithSelectDropped", "I", "RMT_UBIF", "expr(RMT_UBIF in (select 1))", ""},
    {"ExprWithDropDropped", "S", "DIR_UBIC", "expr(1=1) drop", ""},
    {"NumberBare", "I", "RMT_UBIF", "5", "(RMT_UBIF=5)"},
    {"NumberBareTrimmed", "I", "RMT_UBIF", "  5 ", "(RMT_UBIF=5)"},
    {"NumberOperator", "I", "RMT_UBIF", ">= 2", "(RMT_UBIF >= 2)"},
    {"NumberBetween", "I", "RMT_UBIF", "between 1 and 3", "(RMT_UBIF between 1 and 3)"},
    {"NumberNotBetween", "I", "RMT_UBIF", "not between 1 and 3", "(RMT_UBIF not between 1 and 3)"},
    {"NumberIn", "I", "RMT_UBIF", "IN (1,2)", "(RMT_UBIF IN (1,2))"},
    {"NumberLowerIsNull", "I", "RMT_UBIF", "is null", "(RMT_UBIF is null)"},
    {"NumberBlankIgnored", "I", "RMT_UBIF", "   ", ""},
    {"DecimalBare", "I", "SAL_BASI", "1500.5", "(SAL_BASI=1500.5)"},
    {"DecimalBetween", "I", "SAL_BASI", "between 1000 and 2000.75", "(SAL_BASI between 1000 and 2000.75)"},
    {"DecimalIsNull", "I", "SAL_BASI", "IS NULL", "(SAL_BASI IS NULL)"},
    {"DateBare", "D", "FEC_INGR", "01/02/2020", "(FEC_INGR = '2020-02-01')"},
    {"DateOperator", "D", "FEC_INGR", "> '01/02/2020'", "(FEC_INGR > '2020-02-01')"},
    {"DateBetweenWithTime", "D", "FEC_INGR", "between '01/02/2020' and '29/02/2020 18:30'",
     "(FEC_INGR between '2020-02-01' and '2020-02-29 18:30:00')"},
    // A text that is no date would be refused by one database and compared as text by another.
    {"DateNotADateRefused", "D", "FEC_INGR", "> '31/02/2020'", ""},
    {"DateBareNotADateRefused", "D", "FEC_INGR", "31/02/2020", ""},
    {"DateIsoKept", "D", "FEC_INGR", "> '2020-02-01'", "(FEC_INGR > '2020-02-01')"},
    {"DateMaskDropped", "D", "FEC_INGR", "dd/mm/yyyy", ""},
    {"DateOtherMaskDropped", "D", "FEC_INGR", "mm/dd/yyyy", ""},
    {"DateMonthNameDropped", "D", "FEC_INGR", "01/DEC/2020", ""},
    {"DateBlankIgnored", "D", "FEC_INGR", " ", ""},
    {"MemoLike", "M", "LIT_NOTA", "%nota%", "(LIT_NOTA like '%nota%')"},
    {"MemoNull", "M", "LIT_NOTA", "IS NULL", "(LIT_NOTA IS NULL)"},
    {"MemoInDropped", "M", "LIT_NOTA", "in ('a')", ""},
    // Raw text that would end the condition or the statement is refused.
    {"SecondStatementRefused", "I", "RMT_UBIF", "> 1; DELETE FROM SO_UBIFI", ""},
    {"CommentRefused", "I", "RMT_UBIF", "> 1 --", ""},
    {"BlockCommentRefused", "I", "RMT_UBIF", "> 1 /* x */", ""},
    {"ClosingParenthesisRefused", "I", "RMT_UBIF", "1) OR (1=1", ""},
    {"SubqueryRefused", "I", "RMT_UBIF", "in (select RMT_UBIF from SO_UBIFI)", ""},
    {"UnionRefused", "S", "DIR_UBIC", "= 'a') union (select 1", ""},
    {"QuoteLeftOpenRefused", "S", "DIR_UBIC", "= 'a", ""},
    {"QuotedSemicolonAccepted", "S", "DIR_UBIC", "= 'a;--b'", "(DIR_UBIC = 'a;--b')"},
};

QString BaseSql(const QString& tipo, const QString& columna) {
    if (tipo == "D" || columna == "SAL_BASI") return QStringLiteral("SELECT FEC_INGR, SAL_BASI FROM NM_CONTR");
    if (tipo == "M") return QStringLiteral("SELECT LIT_NOTA FROM GN_NOTAS");
    return QStringLiteral("SELECT RMT_UBIF, DIR_UBIC FROM SO_UBIFI");
}

class QbeEnMotores : public data_test::OnBothEngines<QbeTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, QbeEnMotores, ::testing::Bool(), data_test::EngineName);

} // namespace

TEST_P(QbeEnMotores, EveryConditionIsComposedAndAcceptedByTheDatabase) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TArCamposList campos{TArCampos{c.columna, c.columna, c.tipo, QString()}};
        const QString text = QbeComponer(campos, true, {TQbeFila{c.criterio, c.tipo, c.columna}}, {},
                                         QString(), QStringLiteral("dd/mm/yyyy"));
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(text, expected.isEmpty() ? QString() : " where  " + expected);
        EXPECT_EQ(campos.at(0).lStValoCampo, QString::fromUtf8(c.criterio)) << "the criterion is kept";
        if (text.isEmpty()) continue;
        const QString sql = BaseSql(c.tipo, c.columna) + text;
        SClientDataSet* cds = Dataset(sql);
        EXPECT_NO_THROW(cds->Open()) << sql.toStdString();
        delete cds;
    }
}

TEST_P(QbeEnMotores, RowsJoinOrderingAndPrefixCompose) {
    // The worked example: a text row, a number row, two ordering items.
    TArCamposList campos{{"DIR_UBIC", "Dirección", "S", ""}, {"RMT_UBIF", "Número", "I", ""}};
    const QList<TQbeFila> filas{{"%Calle%", "S", "DIR_UBIC"}, {"5", "I", "RMT_UBIF"}};
    const QStringList orden{"DIR_UBIC - ASC", "RMT_UBIF - DESC"};
    EXPECT_EQ(QbeComponer(campos, true, filas, orden, QString(), "dd/mm/yyyy"),
              " where  (UPPER(DIR_UBIC) like UPPER('%Calle%')) and (RMT_UBIF=5) order by DIR_UBIC "
              "ASC,RMT_UBIF DESC");
    // Joined to a condition already there: no where, every row with " and ".
    EXPECT_EQ(QbeComponer(campos, false, filas, {}, QString(), "dd/mm/yyyy"),
              " and (UPPER(DIR_UBIC) like UPPER('%Calle%')) and (RMT_UBIF=5)");
    // A dropped first row does not leave a dangling connector.
    const QList<TQbeFila> firstDropped{{"a''b", "S", "DIR_UBIC"}, {"5", "I", "RMT_UBIF"}};
    EXPECT_EQ(QbeComponer(campos, true, firstDropped, {}, QString(), "dd/mm/yyyy"), " where  (RMT_UBIF=5)");
    // The table prefix goes before unqualified columns and ordering items, not before qualified ones.
    const QList<TQbeFila> qualified{{"5", "I", "RMT_UBIF"}, {"%a%", "S", "X.DIR_UBIC"}};
    EXPECT_EQ(QbeComponer(campos, true, qualified, {"RMT_UBIF - ASC", "X.DIR_UBIC - DESC"}, "SO_UBIFI",
                          "dd/mm/yyyy"),
              " where  (SO_UBIFI.RMT_UBIF=5) and (UPPER(X.DIR_UBIC) like UPPER('%a%')) order by "
              "SO_UBIFI.RMT_UBIF ASC,X.DIR_UBIC DESC");
    // Only the rows' own columns can be ordered by (a saved file could hold anything).
    EXPECT_EQ(QbeComponer(campos, true, {}, {"RMT_UBIF; DROP TABLE SO_UBIFI - ASC", "RMT_UBIF - ASC"},
                          QString(), "dd/mm/yyyy"),
              "");
    EXPECT_EQ(QbeComponer(campos, true, filas.mid(1, 1), {"RMT_UBIF - DESC"}, QString(), "dd/mm/yyyy"),
              " where  (RMT_UBIF=5) order by RMT_UBIF DESC");
    for (const QString& prefix : {QString(), QStringLiteral("."), QStringLiteral("  ")})
        EXPECT_EQ(QbePrefijo(prefix), QString()) << prefix.toStdString();
    EXPECT_EQ(QbePrefijo("U."), "U.");
    EXPECT_EQ(QbePrefijo("U"), "U.");

    const QString composed = QbeComponer(campos, true, filas, orden, QString(), "dd/mm/yyyy");
    EXPECT_EQ(Count("SELECT RMT_UBIF, DIR_UBIC FROM SO_UBIFI" + composed),
              Count("SELECT RMT_UBIF FROM SO_UBIFI WHERE UPPER(DIR_UBIC) LIKE '%CALLE%' AND RMT_UBIF = 5"));
}

// Text criteria find accented letters whatever their case, on each engine's own UPPER.
TEST_P(QbeEnMotores, TextCriteriaFindAccentedLettersInEitherCase) {
    OpenDatabase()->Execute(QStringLiteral(
        "UPDATE SO_UBIFI SET DIR_UBIC = 'Edificio de Ingeniería, Ñandú' WHERE COD_EMPR = 1 AND RMT_UBIF = "
        "(SELECT MIN(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = 1)"));
    const struct {
        const char* criterio;
        int rows;
    } cases[] = {{"%ingeniería%", 1}, {"%INGENIERÍA%", 1}, {"%ñandú", 1}, {"%ÑANDÚ", 1},
                 {"edificio de ingeniería, ñandú", 1}, {"%ingenieria%", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criterio);
        TArCamposList campos{TArCampos{"DIR_UBIC", "DIR_UBIC", "S", QString()}};
        const QString where = QbeComponer(campos, true, {TQbeFila{QString::fromUtf8(c.criterio), "S", "DIR_UBIC"}},
                                          {}, QString(), QStringLiteral("dd/mm/yyyy"));
        EXPECT_EQ(Count("SELECT RMT_UBIF FROM SO_UBIFI" + where + " and COD_EMPR = 1"), c.rows) << where.toStdString();
    }
}

namespace {

/// Counts rows with a contract start date bound as a parameter, as the forms bind it.
class QbeDatesTest : public QbeTest {
protected:
    int Bound(const QString& sql, const QDate& day) {
        SClientDataSet* cds = Dataset(sql);
        cds->Params().ParamByName(QStringLiteral("PDT_FEC_INGR")).SetAsDate(QDateTime(day, QTime(0, 0)));
        cds->Open();
        const int n = cds->RecordCount();
        delete cds;
        return n;
    }
};

class QbeDatesEnMotores : public data_test::OnBothEngines<QbeDatesTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, QbeDatesEnMotores, ::testing::Bool(), data_test::EngineName);

} // namespace

// Contract start dates typed in each of the dialog's date formats, alone and after operators,
// find the rows a date bound as a parameter finds.
TEST_P(QbeDatesEnMotores, DatesTypedInTheQbeFormatFindTheirRows) {
    const QString base = QStringLiteral("SELECT COD_EMPL FROM NM_CONTR");
    const int dated = Count(base + QStringLiteral(" WHERE FEC_INGR IS NOT NULL"));
    ASSERT_GT(dated, 2);
    // A start date in the middle of the list, so that "after" and "on" both pick some rows only.
    SClientDataSet* cds =
        Dataset(QStringLiteral("SELECT FEC_INGR FROM NM_CONTR WHERE FEC_INGR IS NOT NULL ORDER BY FEC_INGR"));
    cds->Open();
    cds->SetRecNo(dated / 2);
    const QDate day = cds->FieldByName(QStringLiteral("FEC_INGR"))->AsDateTime().date();
    delete cds;
    const int on = Bound(base + QStringLiteral(" WHERE FEC_INGR = :PDT_FEC_INGR"), day);
    const int after = Bound(base + QStringLiteral(" WHERE FEC_INGR > :PDT_FEC_INGR"), day);
    ASSERT_GT(on, 0);
    ASSERT_GT(after, 0);
    ASSERT_LT(after + on, dated);
    for (const char* format : {"dd/mm/yyyy", "mm/dd/yyyy", "yyyy-mmm-dd", "yyyymmdd"}) {
        SCOPED_TRACE(format);
        const QString fmt = QString::fromLatin1(format);
        const QString typed = FormatDateTime(fmt, QDateTime(day, QTime(0, 0)));
        for (const auto& [criterio, rows] : {std::pair{typed, on}, std::pair{"> '" + typed + "'", after},
                                             std::pair{"<= '" + typed + "'", dated - after}}) {
            TArCamposList campos{TArCampos{"FEC_INGR", "FEC_INGR", "D", QString()}};
            const QString where =
                QbeComponer(campos, true, {TQbeFila{criterio, "D", "FEC_INGR"}}, {}, QString(), fmt, fmt);
            EXPECT_EQ(Count(base + where), rows) << (base + where).toStdString();
        }
    }
}

// The contract filter of the dialog's second page reads its dates in the session's format too.
TEST_P(QbeDatesEnMotores, ContractFilterDatesTypedInTheSessionFormatFindTheirRows) {
    const QString matchContract =
        "SELECT E.RMT_UBIF FROM SO_UBIEM E, NM_CONTR C WHERE E.COD_EMPR = 1 AND C.COD_EMPR = E.COD_EMPR AND "
        "C.COD_EMPL = E.COD_EMPL AND C.NRO_CONT = E.NRO_CONT";
    SClientDataSet* dates = Dataset(
        "SELECT C.FEC_INGR FROM SO_UBIEM E, NM_CONTR C WHERE E.COD_EMPR = 1 AND C.COD_EMPR = E.COD_EMPR AND "
        "C.COD_EMPL = E.COD_EMPL AND C.NRO_CONT = E.NRO_CONT AND C.FEC_INGR IS NOT NULL ORDER BY C.FEC_INGR");
    dates->Open();
    // A day after the twelfth, so that a day read as a month cannot pass unnoticed.
    QDate day;
    for (dates->First(); !dates->Eof() && !day.isValid(); dates->Next()) {
        const QDate d = dates->FieldByName(QStringLiteral("FEC_INGR"))->AsDateTime().date();
        if (d.day() > 12) day = d;
    }
    delete dates;
    ASSERT_TRUE(day.isValid());
    const int on = Bound(matchContract + " AND C.FEC_INGR = :PDT_FEC_INGR", day);
    const int after = Bound(matchContract + " AND C.FEC_INGR > :PDT_FEC_INGR", day);
    ASSERT_GT(on, 0);

    SClientDataSet* cds = Dataset(QStringLiteral("SELECT COD_EMPR, RMT_UBIF, COD_EMPL, NRO_CONT FROM SO_UBIEM"));
    TZSDBQbe qbe(&FOwner);
    PrepararJoin(qbe, cds);
    qbe.FBoFiltroAdicionalContr = true;
    for (const char* format : {"dd/mm/yyyy", "mm/dd/yyyy", "yyyymmdd"}) {
        SCOPED_TRACE(format);
        FormatSettings.ShortDateFormat = QString::fromLatin1(format);
        const QString typed = FormatDateTime(FormatSettings.ShortDateFormat, QDateTime(day, QTime(0, 0)));
        for (const auto& [filtro, rows] : {std::pair{typed, on}, std::pair{"> '" + typed + "'", after}}) {
            *qbe.FiltrosContrato()[19] = filtro;
            EXPECT_FALSE(QbeFiltroAdicionalRechazado(QStringLiteral("FEC_INGR"), filtro));
            qbe.ZqueryJoin(QString());
            EXPECT_EQ(cds->RecordCount(), rows) << cds->CommandText().toStdString();
        }
    }
    // A text that is no date is named as no condition and left out.
    FormatSettings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    for (const QString& filtro : {QStringLiteral("31/02/2020"), QStringLiteral("> '31/02/2020'")}) {
        EXPECT_TRUE(QbeFiltroAdicionalRechazado(QStringLiteral("FEC_INGR"), filtro));
        *qbe.FiltrosContrato()[19] = filtro;
        qbe.ZqueryJoin(QString());
        EXPECT_FALSE(cds->CommandText().contains(QStringLiteral("31/02/2020")));
    }
}
