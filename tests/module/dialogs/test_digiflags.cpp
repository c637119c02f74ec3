// The process-variable viewer on a real server over the demo database: the variables of the
// program's codes for the company, its country, or all of them.

#include "ScreenShots.h"
#include "module/data/DataTestFixture.h"
#include "module/data/PostgresDemo.h"
#include "module/dialogs/UDlgDigiflags.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/QtPrinters.h"

using namespace data_test;
using namespace dialogs_test;

namespace {

// Drives the viewer through a scripted modal answer. Listed puts the company in the application's
// tag, builds the form with the codes and lets the driver's callback read the dataset while the
// form is open, then returns the sorted rows and leaves the country in pais. The first connection
// is kept for later calls in the same test. The case table runs on both engines, and the failure
// test calls FormShow itself so that the exception reaches the assertion.
class DigiflagsTest : public DataTest {
protected:
    void TearDown() override {
        // The tag belongs to the whole application, so without this the company would carry over
        // into the next test.
        Application->SetTag(0);
        DataTest::TearDown();
    }
    /// Shows the viewer for company `company` and `codes`; the rows as "code=value|description".
    QStringList Listed(int company, const QStringList& codes, const QString& screen = QString()) {
        if (!connection) connection = Connect();
        Application->SetTag(company);
        TStringList list;
        list.AddStrings(codes);
        auto* dialog = CreateForm<TDlgDigiflags>(nullptr, list, connection);
        list.Clear(); // the dialog keeps its own copy
        QStringList rows;
        // The answer is queued before ShowModal, which blocks until the callback has run; that is
        // also why capturing the locals by reference works.
        driver.AnswerModal(
            [&](TCustomForm& form) {
                TDataSet* q = dialog->QryGnDigif;
                for (q->First(); !q->Eof(); q->Next())
                    rows << q->FieldByName(QStringLiteral("COD_VARI"))->AsString() + QLatin1Char('=') +
                                q->FieldByName(QStringLiteral("VAL_VARI"))->AsString() +
                                QLatin1Char('|') + q->FieldByName(QStringLiteral("DtfDesVari"))->AsString();
                // The loop leaves the dataset at its end, so it goes back to the first row before
                // the picture is taken.
                q->First();
                if (!screen.isEmpty()) SaveScreen(form.Widget(), screen);
                return mrOk;
            },
            QStringLiteral("TDlgDigiflags"));
        dialog->ShowModal();
        pais = dialog->fSmPaiEmpr;
        dialog->Free();
        // Sorting hides the order of the query, so expected lists have to be written in
        // alphabetical order.
        rows.sort();
        return rows;
    }
    SDCOMConnection* connection = nullptr;
    int pais = 0;
};

const QString kDirec1 =
    QStringLiteral("UBIDIREC=S|Exige la dirección de la ubicación en la nomenclatura codificada de calles.");
const QString kDirec2 = QStringLiteral("UBIDIREC=N|La dirección de la ubicación se escribe libremente.");
const QString kZonas =
    QStringLiteral("UBIZONAS=1,2,3,4,5,6|Zonas de nómina disponibles para las ubicaciones de la empresa.");
const QString kCarga =
    QStringLiteral("UBICARGA=A|Indicador de los contratos que carga el botón Cargar Empleados.");

TEST_F(DigiflagsTest, OneVariableListsExactlyThatVariable) {
    EXPECT_EQ(Listed(1, {QStringLiteral("UBIZONAS")}, QStringLiteral("dialogs_digiflags_uno")),
              QStringList{kZonas});
    EXPECT_EQ(pais, 1);
}

class DigiflagsEnMotores : public OnBothEngines<DigiflagsTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, DigiflagsEnMotores, ::testing::Bool(), EngineName);

TEST_P(DigiflagsEnMotores, CompanyAndCountryChooseTheValues) {
    const QStringList program = {QStringLiteral("UBIDIREC"), QStringLiteral("UBIZONAS"),
                                 QStringLiteral("UBICARGA")};
    struct Case {
        int company;
        QStringList codes;
        QStringList rows;
        int country;
    };
    // UBIDIREC follows the country and UBIZONAS the company: company 99 gets UBIDIREC=S like
    // company 1, but no zones. An unknown code gives no row and no error.
    const Case cases[] = {
        {1, program, {kCarga, kDirec1, kZonas}, 1},
        {2, program, {kCarga, kDirec2}, 2},
        // A company without its row counts as the first country.
        {99, program, {kCarga, kDirec1}, 1},
        {1, {QStringLiteral("UBIDIREC"), QStringLiteral("UBICARGA")}, {kCarga, kDirec1}, 1},
        // A code with an apostrophe is a value, never part of the statement.
        {1, {QStringLiteral("X' OR '1'='1"), QStringLiteral("UBICARGA")}, {kCarga}, 1},
        {1, {QStringLiteral("NOEXISTE")}, {}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Listed(c.company, c.codes), c.rows) << c.company << " " << c.codes.join(',').toStdString();
        EXPECT_EQ(pais, c.country);
    }
    // Only the picture matters here; the rows were compared above.
    Listed(1, program, QStringLiteral("dialogs_digiflags"));
}

TEST_F(DigiflagsTest, QueryFailuresReachTheCaller) {
    SDCOMConnection* other = Connect();
    Application->SetTag(1);
    TStringList codes;
    codes.Add(QStringLiteral("UBIZONAS"));
    auto* dialog = CreateForm<TDlgDigiflags>(nullptr, codes, other);
    // Closing the connection after the form is built and pointing it at port 1 makes the query in
    // FormShow the step that fails.
    other->SetConnected(false);
    other->SetComputerName(QStringLiteral("127.0.0.1:1"));
    EXPECT_THROW(dialog->FormShow(dialog), Exception);
    dialog->Free();
}

} // namespace
