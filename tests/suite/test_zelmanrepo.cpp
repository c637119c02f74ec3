/*
 * Checks the stored-report list of ZelManRepo.dll against a real server and a database copy. Rows
 * are written straight to the database, the connection and program name are handed over with
 * AsignarConexion, and MostrarPantalla then opens the list, so assigning has to come before
 * showing. The scripted answers read the grid and labels while the form is open. What the library
 * does without a usable connection, or with no reports to list, is covered as well.
 */
#include "SuiteTestFixture.h"

#include "platform/ui/LayoutLook.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TStringGrid.h"

#include <QCoreApplication>

using namespace suite_test;

namespace {

class ZelManRepoTest : public SuiteServerTest {
protected:
    // Adds one report row owned by `program`. User and time stamp are fixed, so the test can
    // expect exact text for them in the grid, where the date is shown day first.
    void StoreReport(const QString& program, int number, const QString& name) {
        Sql(QStringLiteral(
                "INSERT INTO GN_DREPO (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP) "
                "VALUES ('ADMIN', '2026-03-04 10:30:00', 'A', :PST_FOR_DREP, :PIN_RMT_DREP, :PST_NOM_DREP, "
                "'PLANTILLA DINAMICA FASTREPORTS')"),
            {Text("PST_FOR_DREP", program), Int("PIN_RMT_DREP", number), Text("PST_NOM_DREP", name)});
    }
};

// Reports are stored under "ZPelmar" and asked for as "zpelmar", so the match must ignore case.
// The "ZOtro" row also has number 1, leaving the program name as what keeps it out.
TEST_F(ZelManRepoTest, ListsTheStoredReportsOfTheProgramOnly) {
    auto show = Entry<MostrarPantallaProc>("ZelManRepo.dll", "MostrarPantalla");
    auto assign = Entry<AsignarConexionProc>("ZelManRepo.dll", "AsignarConexion");
    ASSERT_TRUE(show && assign);
    StoreReport("ZPelmar", 1, "Ubicaciones por piso");
    StoreReport("ZPelmar", 2, "Extensiones ñandú");
    StoreReport("ZOtro", 1, "De otro programa");

    assign(Connection(), W("zpelmar").get());
    QList<QStringList> rows;
    QString program;
    bool emptyShown = true;
    // `emptyShown` starts as true, so the check after show() cannot pass unless this answer ran.
    driver.AnswerModal([&](TCustomForm& form) {
        auto* grid = Find<TStringGrid>(form, "GrdReportes");
        // Row 0 holds the headings, so data starts at 1.
        for (int row = 1; row < grid->RowCount(); ++row)
            rows << QStringList{grid->Cells(0, row), grid->Cells(1, row), grid->Cells(3, row),
                                grid->Cells(4, row)};
        program = Find<TLabel>(form, "LblPrograma")->Caption();
        emptyShown = Find<TLabel>(form, "LblVacio")->Visible();
        Screen(form, "ZelManRepo");

        // Dragged larger, the list takes all of it and its columns fill it; never below its size.
        const QSize drawn(form.Width(), form.Height());
        // Sizes and position are taken before the resize. Growing the form by 200 by 150 must
        // enlarge the grid by exactly that and move the close button by the same amount.
        const QSize before(grid->Width(), grid->Height());
        auto* close = Find<TControl>(form, "BtnCerrar");
        const QPoint closeAt = close->BoundsRect().topLeft();
        form.Widget()->resize(form.Widget()->width() + 200, form.Widget()->height() + 150);
        // Pending events are handled first so the layout has settled before it is measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(QSize(grid->Width(), grid->Height()), before + QSize(200, 150));
        EXPECT_EQ(close->BoundsRect().topLeft(), closeAt + QPoint(200, 150));
        EXPECT_TRUE(layout_look::ColumnsFillTheGrid(grid));
        // 100 by 100 is a request below the drawn size, which the form must refuse.
        form.Widget()->resize(100, 100);
        QCoreApplication::processEvents();
        EXPECT_GE(form.Width(), drawn.width());
        EXPECT_GE(form.Height(), drawn.height());
        return mrOk;
    });
    show();
    EXPECT_EQ(program, "Reportes del programa zpelmar");
    EXPECT_FALSE(emptyShown);
    // Stops here on a wrong count, since the lines below index rows 0 and 1.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"1", "Ubicaciones por piso", "ADMIN", "04/03/2026 10:30:00"}));
    EXPECT_EQ(rows[1][1], "Extensiones ñandú");
}

TEST_F(ZelManRepoTest, WithoutConnectionOrReportsTheUserIsTold) {
    auto show = Entry<MostrarPantallaProc>("ZelManRepo.dll", "MostrarPantalla");
    auto assign = Entry<AsignarConexionProc>("ZelManRepo.dll", "AsignarConexion");
    ASSERT_TRUE(show && assign);
    // With neither connection nor program, show() must give a message instead of the list, hence
    // AnswerMessage and not AnswerModal.
    assign(nullptr, nullptr);
    driver.AnswerMessage(IDOK);
    show();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages()[0], "No se ha indicado la conexión ni el programa de los reportes.");

    // A connection freed by its owner is forgotten, never used.
    auto* connection = new TDCOMConnection();
    assign(connection, W("ZPelmar").get());
    delete connection;
    driver.AnswerMessage(IDOK);
    show();
    // Messages accumulate, so two means the deleted connection led to one more message.
    EXPECT_EQ(driver.Messages().size(), 2);

    // With a live connection and no report stored by this test, the list does open, showing its
    // "empty" label.
    assign(Connection(), W("ZPelmar").get());
    bool emptyShown = false;
    driver.AnswerModal([&](TCustomForm& form) {
        emptyShown = Find<TLabel>(form, "LblVacio")->Visible();
        return mrOk;
    });
    show();
    EXPECT_TRUE(emptyShown);
    // Takes the connection back from the library before TearDown deletes it.
    assign(nullptr, nullptr);
}

} // namespace
