/*
 * Checks how amounts of money become Spanish words through MontoEnLetras, and where the currency
 * words come from. Tests that need a textos.ini build a SuiteRoot, which writes the file into a
 * temporary directory and points TESMAR_ROOT at it; conversions then read the words from there.
 * The loaded words outlive a single call and are shared by the whole process, so SuiteRoot's
 * destructor releases them before the next test picks its own root. CargarTextosMoneda replaces
 * them with the words of a company table when that table has the columns.
 */
#include "module/outputs/MontoEscrito.h"

#include "platform/db/TClientDataSet.h"
#include "support/TMemoryAppServer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// A suite root whose textos.ini holds the given "MONTO" section lines.
class SuiteRoot {
public:
    // The text goes in right under the [MONTO] heading, so its lines bring their own line ends. An
    // empty text leaves a section without keys, and the conversion then uses its default words.
    explicit SuiteRoot(const QByteArray& section) {
        QDir(dir.path()).mkpath("Version");
        QFile f(dir.path() + "/Version/textos.ini");
        f.open(QIODevice::WriteOnly);
        f.write("[GRILLA]\r\nColor=1\r\n[MONTO]\r\n" + section);
        f.close();
        qputenv("TESMAR_ROOT", dir.path().toUtf8());
    }
    ~SuiteRoot() {
        qunsetenv("TESMAR_ROOT");
        // Words loaded from this root would otherwise still serve the next test. The directory
        // itself goes later, when the member is destroyed after this body.
        LiberarTextosMoneda();
    }
    QTemporaryDir dir;
};

struct AmountCase {
    long double amount;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << double(c.amount); }

// Once instantiated the suite is called Table/AmountsInWords, so it does not clash with the plain
// tests below that use the same name.
class AmountsInWords : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountsInWords, WithDefaultWords) {
    SuiteRoot root("");
    EXPECT_EQ(MontoEnLetras(GetParam().amount), QString::fromUtf8(GetParam().text));
}

// Exact millions take DE before the currency: 1000000 gives UN MILLON DE PESOS, 1000001 gives UN
// MILLON UN PESOS. Zero alone comes without the closing asterisks.
INSTANTIATE_TEST_SUITE_P(
    Table, AmountsInWords,
    ::testing::Values(
        AmountCase{0, "CERO PESOS MCTE"},
        AmountCase{5, "CINCO PESOS  MCTE *****"},
        AmountCase{15, "QUINCE PESOS  MCTE *****"},
        AmountCase{21, "VEINTIUN PESOS  MCTE *****"},
        AmountCase{31, "TREINTA Y UN PESOS  MCTE *****"},
        AmountCase{100, "CIEN PESOS  MCTE *****"},
        AmountCase{101, "CIENTO  UN PESOS  MCTE *****"},
        AmountCase{1000, "UN MIL PESOS  MCTE *****"},
        AmountCase{21000, "VEINTIUN MIL PESOS  MCTE *****"},
        AmountCase{1000000, "UN MILLON DE PESOS  MCTE *****"},
        AmountCase{1000001, "UN MILLON UN PESOS  MCTE *****"},
        AmountCase{2500000, "DOS MILLONES QUINIENTOS MIL PESOS  MCTE *****"},
        AmountCase{10000000, "DIEZ MILLONES DE PESOS  MCTE *****"},
        AmountCase{1500000000, "UN MIL QUINIENTOS MILLONES DE PESOS  MCTE *****"},
        AmountCase{20005000000.0L, "VEINTE MIL CINCO MILLONES DE PESOS  MCTE *****"},
        AmountCase{1000000000000.0L, "UN BILLON DE PESOS  MCTE *****"},
        AmountCase{1000005000000.0L, "UN BILLON CINCO MILLONES DE PESOS  MCTE *****"},
        AmountCase{123.45, "CIENTO  VEINTITRES PESOS CON CUARENTA Y CINCO CENTAVOS  MCTE *****"},
        AmountCase{1234.56,
                   "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA Y SEIS CENTAVOS  MCTE *****"},
        AmountCase{-5, "MENOS CINCO PESOS  MCTE *****"},
        AmountCase{0.5, "PESOS CON CINCUENTA CENTAVOS  MCTE *****"},
        AmountCase{2.999, "DOS PESOS CON CIEN CENTAVOS  MCTE *****"},
        // One takes the singular word.
        AmountCase{1, "UN PESO  MCTE *****"},
        AmountCase{999999999999999.0L,
                   "NOVECIENTOS NOVENTA Y NUEVE BILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS "
                   "NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y "
                   "NUEVE PESOS  MCTE *****"}));

TEST(AmountsInWords, CentsFormats) {
    struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"U/100", "SIETE PESOS CON 5/100 CENTAVOS  MCTE *****"},
        {"cifras", "SIETE PESOS CON 5 CENTAVOS  MCTE *****"},
        {"$u", "SIETE PESOS CON 5 CENTAVOS  MCTE *****"},
        {"100%U", "SIETE PESOS CON 100%5 CENTAVOS  MCTE *****"},
    };
    // The 5 cents of 7.05 replace the capital U of the format; a format without one gives the bare
    // digits.
    for (const auto& c : cases) {
        SuiteRoot root(QByteArray("formato_centavo=") + c.format + "\r\n");
        EXPECT_EQ(MontoEnLetras(7.05), QString::fromUtf8(c.text)) << c.format;
    }
}

TEST(AmountsInWords, WordsComeFromTheMontoSection) {
    SuiteRoot root("unidad=DOLAR\r\nunidades=DOLARES\r\nCentavos=CENTAVOS DE DOLAR\r\nterminal=USD\r\n");
    EXPECT_EQ(MontoEnLetras(2.10), "DOS DOLARES CON DIEZ CENTAVOS DE DOLAR  USD *****");
    EXPECT_EQ(MontoEnLetras(1), "UN DOLAR  USD *****");
}

TEST(AmountsInWords, WithoutTheFileWordsStayAsTheyWere) {
    {
        SuiteRoot root("unidades=SOLES\r\n");
        EXPECT_EQ(MontoEnLetras(3), "TRES SOLES  MCTE *****");
    }
    // The root's destructor released the words: nothing was ever loaded now.
    QTemporaryDir empty;
    // This root has no textos.ini at all, unlike one with an empty section, so the defaults are
    // not filled in either and the blanks between the words remain.
    qputenv("TESMAR_ROOT", empty.path().toUtf8());
    EXPECT_EQ(MontoEnLetras(3), "TRES    *****");
    EXPECT_EQ(MontoEnLetras(3.05), "TRES  CON 5    *****");
    qunsetenv("TESMAR_ROOT");
}

TEST(AmountsInWords, CompanyTableWinsOverTheFile) {
    SuiteRoot root("unidades=SOLES\r\n");
    auto text = [](const char* name) {
        TFieldDesc d;
        d.Name = name;
        d.DataType = TFieldType::ftString;
        d.Size = 30;
        return d;
    };
    TMemoryAppServer server;
    // The table is added under the provider name the query uses below, which is how its row
    // reaches CargarTextosMoneda.
    server.AddTable("DtsPTemporal",
                    {text("UNI_DADE"), text("UNI_DADS"), text("CEN_TAVO"), text("TER_MINA"), text("FOR_CTVO")},
                    {{"EURO", "EUROS", Null(), "EUR", "U/100"}});
    TClientDataSet query;
    query.SetProviderName("DtsPTemporal");
    query.SetAppServer(&server);
    CargarTextosMoneda(1, &query);
    const TTextosMoneda words = TextosMoneda();
    EXPECT_EQ(words.Unidades, "EUROS");
    EXPECT_EQ(words.Centavos, "CENTAVOS");  // null column: the default
    EXPECT_EQ(words.FormatoCentavo, "U/100");
    EXPECT_TRUE(query.CommandText().endsWith("FROM GN_EMPRE WHERE COD_EMPR = 1"));

    // A table without the columns falls back to the file, unseen.
    server.AddTable("DtsPTemporal", {text("OTRA")}, {{"x"}});
    CargarTextosMoneda(1, &query);
    EXPECT_EQ(TextosMoneda().Unidades, "SOLES");
    EXPECT_THROW(LeerCampo(nullptr, "UNI_DADE", ""), EDatabaseError);
}

TEST(AmountsInWords, TooLargeAmountRaises) {
    SuiteRoot root("");
    // The limit lies just above the table's largest amount, 999999999999999, and applies to
    // negative amounts as well.
    EXPECT_THROW(MontoEnLetras(1e15L), EConvertError);
    EXPECT_THROW(MontoEnLetras(-2e15L), EConvertError);
}

}  // namespace
