/*
 * Checks filter expressions from parsing to evaluation against records held as name-to-value maps.
 * A TFilterExpression is built once from its text, which is where syntax errors surface, and then
 * evaluated with a callback that supplies field values, where errors that depend on those values
 * surface. The table-driven cases run each filter through three ways of fetching fields and expect
 * the same answer from them. Separate tests cover exact decimals, the date format in force at
 * parsing, size and nesting limits, and how often fields are asked for. The short date format is
 * global state, so the test that changes it must put it back.
 */
#include "platform/db/FilterExpression.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// One record of a location-like table, with values of every kind the dataset hands out.
QVariantMap Record() {
    // The same data is offered in different types so that conversions can be tested: TXT_CODI is
    // the text "10", FOTO holds the bytes of the text in NOM_UBIF, and BIG does not fit in 32
    // bits. NULO is null and VACIO unassigned, two different variants that filters must treat
    // alike.
    return {
        {"COD_PAIS", 1},
        {"COD_MPIO", 0},
        {"COD_LOCA", 0},
        {"A", 1},
        {"B", 3},
        {"ZERO", 0},
        {"NOM_UBIF", QString("Sede")},
        {"NOM MUNI", QString("Bogotá")},
        {"APELLIDO", QString("O'Brien")},
        {"TXT_CODI", QString("10")},
        {"TXT_ALFA", QString("abc")},
        {"SAL_BASE", 1500.5},
        {"BIG", qlonglong(5000000000LL)},
        {"FEC_INGR", QDate(2024, 1, 31)},
        {"ACT_HORA", QDateTime(QDate(2024, 1, 31), QTime(12, 30))},
        {"HOR_ENTR", QTime(8, 15)},
        {"IND_ACTI", true},
        {"IND_BAJA", false},
        {"NULO", Null()},
        {"VACIO", Unassigned()},
        {"FOTO", QByteArray("Sede")},
    };
}

// Makes the field callback for one record. The callback keeps a reference to the map, so the map
// must outlive it; a temporary record may not be passed if the callback is stored. The map's own
// search is case-sensitive, hence the scan that lets "a" find "A".
std::function<QVariant(const QString&)> Lookup(const QVariantMap& record) {
    return [&record](const QString& name) -> QVariant {
        for (auto it = record.begin(); it != record.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
        // An unknown name raises instead of returning an empty variant, which a filter could take
        // for an unassigned field. The short-circuit test relies on this too: asking for NO_EXISTE
        // would end it with an error.
        throw EDatabaseError(QString("Field '%1' not found").arg(name));
    };
}

struct FilterCase {
    const char* Text;
    bool Expected;
    // The cases fill these fields by position, so a third value sets this option, and switching
    // Partial off means writing this one out as well.
    bool CaseInsensitive = false;
    // On by default, so that a trailing '*' in a text constant matches by prefix: 'Se*' accepts
    // "Sede". With it off the asterisk is an ordinary character and the same filter rejects the
    // record.
    bool Partial = true;
};

class FilterEvaluation : public ::testing::TestWithParam<FilterCase> {};

// Evaluates each filter by field name, by field index and by reference to stored values. They must
// agree, so a rule changed for one path and not for the others fails here.
TEST_P(FilterEvaluation, MatchesRecordByNameIndexAndReference) {
    const FilterCase& c = GetParam();
    // A named local, because the callbacks made from it keep a reference to it.
    const QVariantMap record = Record();
    const TFilterExpression filter(QString::fromUtf8(c.Text), c.CaseInsensitive, c.Partial);
    EXPECT_EQ(filter.Evaluate(Lookup(record)), c.Expected) << c.Text;

    const QStringList names = filter.FieldNames();
    // The index given to the other two callbacks is a position in FieldNames(), so the names are
    // fetched once and used to translate it.
    auto byName = Lookup(record);
    EXPECT_EQ(filter.EvaluateByIndex([&](int i) { return byName(names.at(i)); }), c.Expected) << c.Text;
    // Filled completely before the evaluation starts, because the callback returns references into
    // this list, and appending later could move the values.
    QVariantList columns;
    for (const QString& name : names)
        columns << byName(name);
    // The return type has to be spelled out. Left to deduction, the lambda would return a copy,
    // and the reference made from it would refer to a temporary that is already gone.
    EXPECT_EQ(filter.EvaluateByRef([&](int i) -> const QVariant& { return columns.at(i); }), c.Expected)
        << c.Text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterEvaluation,
    ::testing::Values(
        // The political-division filters the pickers set.
        FilterCase{"(COD_PAIS=1) AND (COD_MPIO=0) AND (COD_LOCA=0)", true},
        FilterCase{"(COD_PAIS=1) AND (COD_MPIO=5) AND (COD_LOCA=0)", false},
        FilterCase{"(COD_PAIS=2) OR (COD_MPIO=0)", true},
        // AND binds tighter than OR; parentheses override; keywords in any case.
        FilterCase{"A = 1 OR B = 1 AND ZERO = 1", true},
        FilterCase{"(A = 1 OR B = 1) AND ZERO = 1", false},
        FilterCase{"a = 2 or b = 3 and zero = 0", true},
        FilterCase{"NOT A = 2", true},
        FilterCase{"not (A = 1 or B = 1)", false},
        FilterCase{"NOT NOT A = 1 AND B = 3", true},
        // Every relational operator, numbers integral and decimal, large integers.
        FilterCase{"B > A", true},
        FilterCase{"B < A", false},
        FilterCase{"B >= 3", true},
        FilterCase{"B <= 2", false},
        FilterCase{"B <> 3", false},
        FilterCase{"SAL_BASE = 1500.5", true},
        FilterCase{"SAL_BASE > 1500", true},
        FilterCase{"SAL_BASE < 1.6e3", true},
        FilterCase{"BIG > 4999999999", true},
        FilterCase{"3 > A", true},
        FilterCase{"0 = COD_MPIO AND 3 <= B AND 1 <> B", true},
        FilterCase{"1 < NULO", false},
        FilterCase{"SAL_BASE > 1500 AND 1501 > SAL_BASE", true},
        // Numbers against text compare numerically ("10" > 9 though "10" < "9" as text).
        FilterCase{"TXT_CODI > 9", true},
        FilterCase{"TXT_CODI = 10.0", true},
        FilterCase{"A = '1'", true},
        FilterCase{"A < '0.5'", false},
        FilterCase{"TXT_ALFA = 1", false},
        // Null and unassigned: false in every comparison, true for IS NULL and "= NULL".
        FilterCase{"NULO = 1", false},
        FilterCase{"NULO <> 1", false},
        FilterCase{"NOT (NULO = 1)", true},
        FilterCase{"NULO IS NULL", true},
        FilterCase{"NULO is not null", false},
        FilterCase{"VACIO IS NULL", true},
        FilterCase{"NULO = NULL", true},
        FilterCase{"A <> NULL", true},
        FilterCase{"A IS NULL", false},
        FilterCase{"NULO LIKE '%'", false},
        FilterCase{"NULO IN (1, 2)", false},
        FilterCase{"NULO + 1 = 1", false},
        // Text: quotes, doubled quotes, double-quoted constants, bracketed names, case option.
        FilterCase{"NOM_UBIF = 'Sede'", true},
        FilterCase{"NOM_UBIF = \"Sede\"", true},
        FilterCase{"APELLIDO = 'O''Brien'", true},
        FilterCase{"APELLIDO = \"O'Brien\"", true},
        FilterCase{"NOM_UBIF = 'sede'", false},
        FilterCase{"NOM_UBIF = 'sede'", true, true},
        FilterCase{"NOM_UBIF < 'T'", true},
        FilterCase{"[NOM MUNI] = 'Bogotá'", true},
        FilterCase{"[NOM MUNI] = 'BOGOTÁ'", true, true},
        FilterCase{"[NOM MUNI] = 'BOGOTA'", false, true},
        // Partial compare: a trailing '*' matches by prefix unless switched off.
        FilterCase{"NOM_UBIF = 'Se*'", true},
        FilterCase{"NOM_UBIF = 'Se*'", false, false, false},
        FilterCase{"NOM_UBIF = 'se*'", false},
        FilterCase{"NOM_UBIF = 'se*'", true, true},
        FilterCase{"NOM_UBIF <> 'Se*'", false},
        FilterCase{"NOM_UBIF = 'Sx*'", false},
        FilterCase{"NOM_UBIF = '*'", true},
        FilterCase{"TXT_CODI = '1*'", true},
        FilterCase{"APELLIDO = 'O''*'", true},
        // Dates, date-times and times against text, ISO or the short format.
        FilterCase{"FEC_INGR = '2024-01-31'", true},
        FilterCase{"FEC_INGR = '31/01/2024'", true},
        FilterCase{"FEC_INGR > '30/01/2024'", true},
        FilterCase{"FEC_INGR < '1/2/2024'", true},
        FilterCase{"FEC_INGR < '31/01/24'", false},
        FilterCase{"FEC_INGR >= '2024-02-01'", false},
        FilterCase{"ACT_HORA >= '31/01/2024'", true},
        FilterCase{"ACT_HORA = '31/01/2024'", false},
        FilterCase{"ACT_HORA = '2024-01-31 12:30'", true},
        FilterCase{"ACT_HORA < '31/01/2024 12:30:01'", true},
        FilterCase{"FEC_INGR < '2024-01-31 00:00:01'", true},
        FilterCase{"HOR_ENTR > '08:00'", true},
        FilterCase{"HOR_ENTR = '8:15:00'", true},
        // Booleans stand alone and compare with TRUE/FALSE.
        FilterCase{"IND_ACTI", true},
        FilterCase{"NOT IND_BAJA AND IND_ACTI", true},
        FilterCase{"IND_BAJA", false},
        FilterCase{"IND_ACTI = TRUE", true},
        FilterCase{"IND_BAJA = 'False'", true},
        FilterCase{"(A = 1) = IND_ACTI", true},
        // LIKE and IN.
        FilterCase{"NOM_UBIF LIKE 'S%e'", true},
        FilterCase{"NOM_UBIF LIKE '_ede'", true},
        FilterCase{"NOM_UBIF LIKE '%d'", false},
        FilterCase{"NOM_UBIF LIKE '%%e%'", true},
        FilterCase{"NOM_UBIF like 's%'", false},
        FilterCase{"NOM_UBIF LIKE 's%'", true, true},
        FilterCase{"NOM_UBIF NOT LIKE 'X%'", true},
        FilterCase{"B IN (1, 2, 3)", true},
        FilterCase{"B NOT IN (1, 2)", true},
        FilterCase{"NOM_UBIF IN ('Casa', 'Sede')", true},
        FilterCase{"TXT_CODI IN (9, 10)", true},
        // Arithmetic: precedence, unary minus, concatenation, division by zero.
        FilterCase{"A + B * 2 = 7", true},
        FilterCase{"(A + B) * 2 = 8", true},
        FilterCase{"B - A - 1 = 1", true},
        FilterCase{"B / 2 = 1.5", true},
        FilterCase{"-A = -1", true},
        FilterCase{"A > -2 AND -2.5 < A AND - -1 = A", true},
        FilterCase{"SAL_BASE * 2 > 3000", true},
        FilterCase{"NOM_UBIF + ' Norte' = 'Sede Norte'", true},
        FilterCase{"A / ZERO = 1", false},
        FilterCase{"FEC_INGR + 1 = '2024-02-01'", true},
        // Functions.
        FilterCase{"UPPER(NOM_UBIF) = 'SEDE'", true},
        FilterCase{"LOWER(NOM_UBIF) = 'sede'", true},
        FilterCase{"TRIM('  Sede ') = NOM_UBIF", true},
        FilterCase{"SUBSTRING(NOM_UBIF, 2, 2) = 'ed'", true},
        FilterCase{"YEAR(FEC_INGR) = 2024 AND MONTH(FEC_INGR) = 1 AND DAY(ACT_HORA) = 31", true},
        // Binary values compare as text.
        FilterCase{"FOTO = 'Sede'", true},
        // Blank text accepts every record.
        FilterCase{"   ", true}));
// clang-format on

struct ErrorCase {
    const char* Text;
    // Compared whole, so rewording a parser message means changing this table as well.
    const char* Message;
};

// Holds the filters that must be refused from their text alone, without looking at a record.
class FilterSyntaxError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FilterSyntaxError, RaisesDatabaseErrorWhenParsed) {
    const ErrorCase& c = GetParam();
    try {
        // Nothing is evaluated here, so the error has to come from the constructor. Types are
        // checked at this stage as far as the text decides them: "A + 1" is refused because a sum
        // can never be a condition.
        TFilterExpression filter(QString::fromUtf8(c.Text), false, true);
        // Reached only if the constructor accepted the text. An exception of another type is not
        // caught below and also fails the test.
        FAIL() << "no error for " << c.Text;
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Text;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterSyntaxError,
    ::testing::Values(ErrorCase{"COD_PAIS =", "Se esperaba una expresión pero se encontró el final"},
                      ErrorCase{"COD_PAIS = 1 AND", "Se esperaba una expresión pero se encontró el final"},
                      ErrorCase{"COD_PAIS = 1 COD_MPIO = 0", "La expresión del filtro termina de forma incorrecta"},
                      ErrorCase{"(COD_PAIS = 1))", "La expresión del filtro termina de forma incorrecta"},
                      ErrorCase{"(COD_PAIS = 1", "Se esperaba ')' pero se encontró el final"},
                      ErrorCase{"NOM_UBIF = 'Sede", "Constante de texto sin cerrar"},
                      ErrorCase{"NOM_UBIF = \"Sede", "Constante de texto sin cerrar"},
                      ErrorCase{"[NOM UBIF = 1", "Nombre de campo sin cerrar"},
                      ErrorCase{"[] = 1", "Se esperaba una expresión pero se encontró '[]'"},
                      ErrorCase{"A # 1", "Carácter no válido en la expresión del filtro: '#'"},
                      ErrorCase{"A = 1 AND AND B = 2", "Se esperaba una expresión pero se encontró 'AND'"},
                      ErrorCase{"A < NULL", "NULL solo se admite con '=' y '<>'"},
                      ErrorCase{"A IS 1", "Se esperaba NULL pero se encontró '1'"},
                      ErrorCase{"A NOT 1", "Se esperaba LIKE o IN pero se encontró '1'"},
                      ErrorCase{"A IN ()", "La lista de IN no puede estar vacía"},
                      ErrorCase{"A IN 1", "Se esperaba '(' pero se encontró '1'"},
                      ErrorCase{"A IN (1 2)", "Se esperaba ')' o ',' pero se encontró '2'"},
                      ErrorCase{"A IN (1 'dos')", "Se esperaba ')' o ',' pero se encontró 'dos'"},
                      ErrorCase{"A = ١", "Carácter no válido en la expresión del filtro: '١'"},
                      ErrorCase{"A = 1 AND 5", "Tipos incompatibles en la expresión"},
                      ErrorCase{"'Sede'", "Tipos incompatibles en la expresión"},
                      ErrorCase{"A + 1", "Tipos incompatibles en la expresión"},
                      ErrorCase{"NOT UPPER(A)", "Tipos incompatibles en la expresión"},
                      ErrorCase{"FOO(A) = 1", "La función 'FOO' no se admite en una expresión de filtro"},
                      ErrorCase{"SUBSTRING(A) = 1", "Número de argumentos incorrecto para 'SUBSTRING'"}));
// clang-format on

// Failures that depend on the record's values surface when the record is evaluated.
TEST(FilterDecimals, MeetDecimalsAndIntegersExactlyAndFloatsAsFloats) {
    // Parses the digits straight into a decimal, so no value passes through a double on its way
    // into the record.
    const auto bcd = [](const char* text) { return VarFromBcd(TBcd::Parse(QString::fromLatin1(text))); };
    // GRANDE is 2^53 + 1, which a double cannot hold: it would round to 9007199254740992. The
    // cases on it pass only if integers are compared without conversion to floating point. TASA is
    // the one double among the numbers and shows the contrast with the decimals.
    const QVariantMap record{
        {"SAL_BASI", bcd("1234567890123.45")}, {"PRIMA", bcd("0.10")}, {"BONO", bcd("0.2")},
        {"TOPE", bcd("0.3")},                  {"GRANDE", qlonglong(9007199254740993LL)},
        {"TASA", 0.1},                         {"TXT_SALA", QString("1234567890123.45")},
    };
    // Constants written with a point count as decimals, so "0.1 + 0.2 = 0.3" holds exactly, and so
    // does PRIMA + BONO = TOPE. Once the double TASA takes part, the sum is a floating-point
    // 0.30000000000000004 and the same comparison is false. The near misses such as
    // 1234567890123.449999 differ only in digits that sit at the limit of a double's precision.
    const struct {
        const char* Text;
        bool Expected;
    } cases[] = {
        {"SAL_BASI = 1234567890123.45", true},
        {"SAL_BASI = 1234567890123.449999", false},
        {"SAL_BASI > 1234567890123.4499", true},
        {"SAL_BASI <> 1234567890123.450001", true},
        {"SAL_BASI = '1234567890123.449999'", false},
        {"TXT_SALA = SAL_BASI", true},
        {"TXT_SALA < SAL_BASI + 0.000001", true},
        {"PRIMA + BONO = TOPE", true},
        {"PRIMA + BONO = 0.3", true},
        {"0.1 + 0.2 = 0.3", true},
        {"TOPE - PRIMA = BONO", true},
        {"PRIMA * 3 = TOPE", true},
        {"SAL_BASI * 3 = 3703703670370.35", true},
        {"SAL_BASI - 1234567890123 = 0.45", true},
        {"-PRIMA + 0.1 = 0", true},
        {"GRANDE > 9007199254740992.5", true},
        {"GRANDE = 9007199254740993.0", true},
        {"TOPE IN (0.1, 0.30)", true},
        // A float keeps its binary fraction.
        {"TASA = 0.1", true},
        {"TASA + 0.2 = 0.3", false},
    };
    for (const auto& c : cases) {
        // Both options are off, so neither case folding nor prefix matching can influence the
        // comparisons with text.
        const TFilterExpression filter(QString::fromLatin1(c.Text), false, false);
        EXPECT_EQ(filter.Evaluate(Lookup(record)), c.Expected) << c.Text;
    }
}

// These texts parse, because whether they make sense depends on the value found in the record. A
// bare NOM_UBIF could be a Boolean field, and 'mañana' is wrong only because it meets a date.
TEST(FilterRecordError, RaisesForValuesThatCannotBeCompared) {
    const QVariantMap record = Record();
    // '31/02/2024' has the right shape but names a day that does not exist, so the date check has
    // to go beyond the pattern. The last message comes from the Lookup callback, which shows that
    // an error raised there passes through Evaluate unchanged.
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"FEC_INGR = 'mañana'", "'mañana' no es una fecha válida"},
        {"FEC_INGR = '31/02/2024'", "'31/02/2024' no es una fecha válida"},
        {"HOR_ENTR = 'tarde'", "'tarde' no es una hora válida"},
        {"NOM_UBIF", "El campo 'NOM_UBIF' no es de tipo lógico"},
        {"FEC_INGR > 5", "Tipos incompatibles en la expresión"},
        {"IND_ACTI = 'quizá'", "Tipos incompatibles en la expresión"},
        {"NOM_UBIF * 2 = 1", "Tipos incompatibles en la expresión"},
        {"NO_EXISTE = 1", "Field 'NO_EXISTE' not found"},
    };
    for (const auto& c : cases) {
        // Built outside the try block, so an error raised already while parsing is not mistaken
        // for the expected one.
        const TFilterExpression filter(QString::fromUtf8(c.Text), false, true);
        try {
            filter.Evaluate(Lookup(record));
            // Records the failure and lets the loop go on, so one run reports every case that
            // raises nothing.
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Text;
        }
    }
}

TEST(FilterDates, FollowTheShortDateFormatWhenParsed) {
    const QVariantMap record = Record(); // FEC_INGR is 31 January 2024
    // Resets the global format settings when the test ends, also when an exception leaves it
    // early. Otherwise the month-first format would leak into later tests.
    struct Restore {
        ~Restore() { ResetFormatSettings(); }
    } restore;
    FormatSettings.ShortDateFormat = "mm/dd/yyyy";
    // Parsed while months come first and evaluated after the reset, when days come first. It still
    // matches 31 January, so the filter keeps the format that was in force when it was built.
    const TFilterExpression monthFirst("FEC_INGR = '01/31/2024'", false, true);
    // The ISO form does not depend on the short format and matches under either setting.
    const TFilterExpression iso("FEC_INGR = '2024-01-31'", false, true);
    // With months first, 31 would have to be a month, so the text is no valid date. The same
    // filter text, built again after the reset, matches.
    EXPECT_THROW(TFilterExpression("FEC_INGR = '31/01/2024'", false, true).Evaluate(Lookup(record)),
                 EDatabaseError);
    ResetFormatSettings();
    EXPECT_TRUE(monthFirst.Evaluate(Lookup(record)));
    EXPECT_TRUE(iso.Evaluate(Lookup(record)));
    EXPECT_TRUE(TFilterExpression("FEC_INGR = '31/01/2024'", false, true).Evaluate(Lookup(record)));
    EXPECT_TRUE(TFilterExpression("ACT_HORA = '31/01/2024 12:30 PM'", false, true).Evaluate(Lookup(record)));
}

TEST(FilterSize, LongConditionsWorkAndDeepNestingIsRefused) {
    const QVariantMap record = Record();
    // Chains of AND and OR must not use up nesting depth with their length, so 5000 terms have to
    // work although deep nesting is refused below.
    const QStringList holds(5000, "A = 1");
    const QStringList fails(5000, "A = 2");
    EXPECT_TRUE(TFilterExpression(holds.join(" AND "), false, true).Evaluate(Lookup(record)));
    // B is 3, so only the last term fails. The result depends on evaluation getting past all 5000
    // true terms before it. The OR chain that follows does the same with 5000 false terms and a
    // true one at the end.
    EXPECT_FALSE(TFilterExpression(holds.join(" AND ") + " AND B = 4", false, true).Evaluate(Lookup(record)));
    EXPECT_TRUE(TFilterExpression(fails.join(" or ") + " OR B = 3", false, true).Evaluate(Lookup(record)));
    EXPECT_FALSE(TFilterExpression(fails.join(" OR "), false, true).Evaluate(Lookup(record)));

    // A hundred levels of parentheses stay within the limit, so that limit cannot be lowered below
    // this without failing here.
    const QString parens = QString("(").repeated(100) + "A = 1" + QString(")").repeated(100);
    EXPECT_TRUE(TFilterExpression(parens, false, true).Evaluate(Lookup(record)));

    // One text for each way to nest: parentheses, NOT, unary minus and a long sum. The sum looks
    // flat, but unlike AND and OR it counts towards the depth. Each must end in an ordinary error
    // and not in an exhausted call stack.
    const QString tooDeep[] = {
        QString("(").repeated(100000) + "A = 1" + QString(")").repeated(100000),
        QString("NOT ").repeated(100000) + "A = 1",
        "A = " + QString("-").repeated(100000) + "1",
        "A = 1" + QString(" + 1").repeated(100000),
    };
    for (const QString& text : tooDeep) {
        try {
            TFilterExpression filter(text, false, true);
            // Only the start of the text is printed, as each one is at least 100000 characters
            // long.
            ADD_FAILURE() << "accepted " << text.left(20).toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "La expresión del filtro tiene demasiados niveles");
        }
    }
}

TEST(FilterFields, ListsDistinctNamesInOrderOfFirstUse) {
    // B and b are one field, as are the names with different case elsewhere in the tests. The list
    // keeps the spelling and the position of the first use, so "B" comes first and "a" stays in
    // lower case.
    const TFilterExpression filter("(B = 1) AND ([NOM MUNI] LIKE 'x%' OR a IN (b, 2)) AND NOT b IS NULL",
                                   false, true);
    EXPECT_EQ(filter.FieldNames(), QStringList({"B", "NOM MUNI", "a"}));
    EXPECT_TRUE(TFilterExpression("", false, true).FieldNames().isEmpty());
    // Keywords that read as constants are no fields.
    EXPECT_EQ(TFilterExpression("X = NULL OR Y = TRUE", false, true).FieldNames(), QStringList({"X", "Y"}));
}

TEST(FilterFields, AsksEachFieldOnceAndOnlyWhenNeeded) {
    const QVariantMap record = Record();
    QStringList asked;
    // Wraps the usual callback and notes each request, which makes visible how often the filter
    // really fetches a field.
    auto counting = [&](const QString& name) {
        asked << name;
        return Lookup(record)(name);
    };
    // A is written five times but must be fetched once, so its value is reused for the rest of the
    // same evaluation.
    const TFilterExpression repeated("A = 1 AND (A > 0 OR A < 0) AND A IN (1, A)", false, true);
    EXPECT_TRUE(repeated.Evaluate(counting));
    EXPECT_EQ(asked, QStringList({"A"}));

    // Short-circuit: the unknown field on the right is never asked for.
    asked.clear();
    // AND binds tighter than OR. A = 2 is false, which settles the left side without NO_EXISTE,
    // and evaluation goes on with B = 3. The names asked for are therefore A and then B.
    const TFilterExpression shortCircuit("A = 2 AND NO_EXISTE = 1 OR B = 3", false, true);
    EXPECT_TRUE(shortCircuit.Evaluate(counting));
    EXPECT_EQ(asked, QStringList({"A", "B"}));

    // A new evaluation asks again: values belong to one record.
    asked.clear();
    // The same filter object runs again and has to fetch A anew. A value kept from the previous
    // run would give wrong answers as soon as the record changes.
    EXPECT_TRUE(repeated.Evaluate(counting));
    EXPECT_EQ(asked, QStringList({"A"}));
}

TEST(FilterFields, ParsedOnceEvaluatesManyRecords) {
    const TFilterExpression filter("(COD_PAIS=1) AND (COD_MPIO=0) AND (COD_LOCA=0)", false, true);
    const TFilterExpression copy = filter; // copies share the parsed tree
    int matches = 0;
    // Tries nine combinations, from 0 to 2 for each of the two codes, with COD_LOCA fixed at 0.
    // Only COD_PAIS 1 with COD_MPIO 0 satisfies the filter, hence a single match.
    for (int pais = 0; pais < 3; ++pais)
        for (int mpio = 0; mpio < 3; ++mpio) {
            // Each row lives for one pass of the loop, and the callback referring to it is made
            // and used within that pass.
            const QVariantMap row{{"COD_PAIS", pais}, {"COD_MPIO", mpio}, {"COD_LOCA", 0}};
            if (copy.Evaluate(Lookup(row))) ++matches;
        }
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(copy.Text(), filter.Text());
}

} // namespace
