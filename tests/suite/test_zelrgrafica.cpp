/*
 * Runs four procedures from ZelrGrafica.dll against a database and checks what the user would see
 * and what gets stored. A test first queues answers on the driver, in the order the dialogs and
 * messages will appear, and then calls a procedure, which uses them up while it runs. The chart
 * window's grid is copied into a list and compared with the same grouping done directly in SQL,
 * while GN_DGRAF is read back to check names, numbers and definitions. Charts are drawn from the
 * rows of one dataset, opened again for each test.
 */
#include "SuiteTestFixture.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TStringGrid.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

using namespace suite_test;

namespace {

/// What the user sets in the definition dialog.
struct Choice {
    QString name;
    QString group;
    int function; // 0 count, 1 sum, 2 average
    QString value;
    int type; // 0 bars, 1 pie, 2 line
};

class ZelrGraficaTest : public SuiteServerTest {
protected:
    void SetUp() override {
        SuiteServerTest::SetUp();
        generar = Entry<FGenerarGraficaProc>("ZelrGrafica.dll", "FGenerarGrafica");
        abrir = Entry<FAbrirGraficaDinamicaProc>("ZelrGrafica.dll", "FAbrirGraficaDinamica");
        editar = Entry<FEditarGraficaDinamicaProc>("ZelrGrafica.dll", "FEditarGraficaDinamica");
        eliminar = Entry<FEliminarGraficaDinamicaProc>("ZelrGrafica.dll", "FEliminarGraficaDinamica");
        // A fatal failure in SetUp keeps the test body from running, so no test calls a null
        // procedure pointer.
        ASSERT_TRUE(generar && abrir && editar && eliminar);
        master.SetRemoteServer(Connection());
        master.SetProviderName("DtsPTemporal");
        master.SetCommandText(
            "SELECT COD_EMPR, RMT_UBIF, COD_ZONA, COD_CCOS, CAS_CONT, DIR_UBIC FROM SO_UBIFI "
            "WHERE COD_EMPR = 1 ORDER BY RMT_UBIF");
        master.Open();
        // At least four rows are needed: the first test stands on the third one and must still
        // have a row after it, so that a cursor left at the end would be noticed.
        ASSERT_GT(master.RecordCount(), 3);
    }

    /// Answers the definition dialog with `choice`.
    void AnswerDefinition(const Choice& choice, const QString& screen = QString()) {
        // The lambda runs later, when the procedure opens the dialog and this function has already
        // returned. It therefore captures by copy, which also copies the object behind the
        // `choice` reference.
        driver.AnswerModal([=, this](TCustomForm& form) {
            Find<TEdit>(form, "EdtNombre")->SetText(choice.name);
            auto* group = Find<TComboBox>(form, "CmbGrupo");
            // Columns are picked by their text and not by position, so the tests do not depend on
            // the order in which the dialog lists them.
            group->SetItemIndex(group->Items()->IndexOf(choice.group));
            Find<TComboBox>(form, "CmbFuncion")->SetItemIndex(choice.function);
            auto* value = Find<TComboBox>(form, "CmbValor");
            value->SetItemIndex(value->Items()->IndexOf(choice.value));
            Find<TRadioGroup>(form, "RgTipo")->SetItemIndex(choice.type);
            // The picture is taken once all fields are filled and before the return value closes
            // the form.
            if (!screen.isEmpty()) Screen(form, screen);
            return mrOk;
        });
    }
    /// Answers the chart window: keeps its value grid, saves its picture, exports it to `png`.
    void AnswerChart(const QString& screen, QList<QPair<QString, double>>* values,
                     const QString& png = QString()) {
        // Only the pointer `values` is copied here, so the caller's list must still exist when the
        // chart window opens.
        driver.AnswerModal([=, this](TCustomForm& form) {
            auto* grid = Find<TStringGrid>(form, "GrdValores");
            // The grid shows numbers in Colombian format, with a dot between thousands and a
            // decimal comma: "1.234,50" is read as 1234.5.
            const QLocale locale(QLocale::Spanish, QLocale::Colombia);
            // Row 0 holds the headings. The null test sits in the loop condition, so a caller that
            // passes no list reads nothing.
            for (int row = 1; row < grid->RowCount() && values; ++row)
                values->append({grid->Cells(0, row), locale.toDouble(grid->Cells(1, row))});
            Screen(form, screen);
            if (!png.isEmpty()) Find<TButton>(form, "BtnExportar")->Click();
            return mrOk;
        });
        // Queued at once although it is used later: the export button is clicked only when the
        // chart window is open, and by then this answer is already waiting.
        if (!png.isEmpty()) driver.AnswerFile(png);
    }
    /// Groups and values of `sql`, the values to the two decimals the chart shows.
    QList<QPair<QString, double>> Expected(const QString& sql) {
        QList<QPair<QString, double>> result;
        // A null or blank group becomes the label that the chart gives it. Values are rounded
        // through whole hundredths, so 3.14159 becomes 314 and then 3.14, the same double that
        // parsing "3,14" from the grid yields. That is what lets the tests compare the lists with
        // plain equality.
        for (const QVariantList& row : Rows(sql))
            result.append({row[0].isNull() || row[0].toString().trimmed().isEmpty()
                               ? QString("(vacío)")
                               : row[0].toString().trimmed(),
                           std::round(row[1].toDouble() * 100) / 100});
        return result;
    }
    // The tests address the columns by position: 0 number, 1 name, 2 JSON definition, 3 user, 4
    // state. Rows come in number order, so index 0 is the lowest number stored for the program.
    QList<QVariantList> Stored(const QString& program = "ZPelmar") {
        return Rows(
            "SELECT RMT_DGRA, NOM_DGRA, DEF_DGRA, ACT_USUA, ACT_ESTA FROM GN_DGRAF WHERE FOR_DGRA = '" +
            program + "' ORDER BY RMT_DGRA");
    }

    FGenerarGraficaProc generar = nullptr;
    FAbrirGraficaDinamicaProc abrir = nullptr;
    FEditarGraficaDinamicaProc editar = nullptr;
    FEliminarGraficaDinamicaProc eliminar = nullptr;
    TClientDataSet master;
};

TEST_F(ZelrGraficaTest, ChartIsStoredWithTheNextNumberReopenedAndExportedToPng) {
    // Another program's charts do not take this program's numbers.
    Sql("INSERT INTO GN_DGRAF (FOR_DGRA, RMT_DGRA, NOM_DGRA) VALUES ('ZOtro', 7, 'Otra')");
    // Moves to the third row, away from both the start and a likely end position, so that the
    // later check can tell a restored cursor from one that was merely rewound.
    master.First();
    master.Next();
    master.Next();
    const int position = master.FieldByName("RMT_UBIF")->AsInteger();

    AnswerDefinition({"Ubicaciones por zona", "COD_ZONA", 0, "", 0}, "ZelrGrafica_definicion");
    QList<QPair<QString, double>> shown;
    AnswerChart("ZelrGrafica_barras", &shown);
    EXPECT_EQ(generar(0, Connection(), &master, W("ZPelmar").get(), W("ADMIN").get()), 1);
    EXPECT_EQ(shown, Expected("SELECT COD_ZONA, COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1 GROUP BY COD_ZONA "
                              "ORDER BY COD_ZONA"));
    // Counting the groups has to pass over the other rows, yet the user's current row must be the
    // same afterwards.
    EXPECT_EQ(master.FieldByName("RMT_UBIF")->AsInteger(), position);

    AnswerDefinition({"Casos por centro de costo", "COD_CCOS", 1, "CAS_CONT", 2});
    AnswerChart("ZelrGrafica_lineas", nullptr);
    EXPECT_EQ(generar(0, Connection(), &master, W("ZPelmar").get(), W("ADMIN").get()), 1);

    // The two charts must be 1 and 2. Numbering across all programs would have given 8 and 9,
    // after the 7 inserted for ZOtro.
    const QList<QVariantList> stored = Stored();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0][0].toInt(), 1);
    EXPECT_EQ(stored[0][1].toString(), "Ubicaciones por zona");
    EXPECT_EQ(stored[0][3].toString().trimmed(), "ADMIN");
    EXPECT_EQ(stored[0][4].toString(), "A");
    EXPECT_EQ(stored[1][0].toInt(), 2);
    // The definition stores words and not dialog positions: function 1 is kept as SUMAR and type 2
    // as LINEAS. Reordering the dialog's entries would therefore change what these tests choose,
    // but not the meaning of stored charts.
    const QJsonObject def = QJsonDocument::fromJson(stored[1][2].toByteArray()).object();
    EXPECT_EQ(def["grupo"].toString(), "COD_CCOS");
    EXPECT_EQ(def["funcion"].toString(), "SUMAR");
    EXPECT_EQ(def["valor"].toString(), "CAS_CONT");
    EXPECT_EQ(def["tipo"].toString(), "LINEAS");

    // Reopened from the server over the rows on screen, and saved as a picture.
    QTemporaryDir dir;
    const QString png = dir.filePath("casos.png");
    // AnswerChart appends, so the groups of the first chart have to go before the list is used
    // again.
    shown.clear();
    AnswerChart("ZelrGrafica_reabierta", &shown, png);
    // Opens chart 2 by its number. No definition answer is queued, because the stored definition
    // takes the place of the dialog.
    EXPECT_EQ(abrir(0, Connection(), 2, W("ZPelmar").get(), &master), 1);
    EXPECT_EQ(shown,
              Expected("SELECT COD_CCOS, SUM(CAS_CONT) FROM SO_UBIFI WHERE COD_EMPR = 1 GROUP BY COD_CCOS "
                       "ORDER BY COD_CCOS"));
    QImage image(png);
    ASSERT_FALSE(image.isNull()) << "no PNG written";
    EXPECT_EQ(image.size(), QSize(820, 520));
    // The line is drawn in the first colour of the palette.
    int lineInk = 0;
    // Looks at every second pixel both ways, 410 by 260 samples. The colour must match exactly, so
    // edge pixels blended with the background do not count, and the threshold of 50 leaves room
    // for that.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y) == QColor(0x2E, 0x6F, 0xB5)) ++lineInk;
    EXPECT_GT(lineInk, 50);
    // The temporary folder is deleted at the end of the test, so the picture is copied beside the
    // other screens for viewing.
    QFile::copy(png, qEnvironmentVariable("TESMAR_BINARY_DIR", QDir::tempPath()) +
                         "/screens/ZelrGrafica_exportada.png");
}

// One call meets the definition dialog three times: each refusal shows a message and returns to
// the dialog, and the final cancel ends the call with 0.
TEST_F(ZelrGraficaTest, IncompleteDefinitionsAreRefusedAndCancelStoresNothing) {
    AnswerDefinition({"", "COD_ZONA", 0, "", 0});
    driver.AnswerMessage(IDOK);
    AnswerDefinition({"Suma sin columna", "COD_ZONA", 1, "", 0});
    driver.AnswerMessage(IDOK);
    driver.AnswerModal(mrCancel);
    EXPECT_EQ(generar(0, Connection(), &master, W("ZPelmar").get(), W("ADMIN").get()), 0);
    EXPECT_EQ(driver.Messages(),
              (QStringList{"Escriba el nombre de la gráfica.", "Elija la columna numérica que se mide."}));
    EXPECT_TRUE(Stored().isEmpty());

    // Text columns cannot be summed: only numeric ones are offered.
    QStringList offered;
    // Capturing by reference works here because the dialog is answered during the call just below,
    // while `offered` is still in scope.
    driver.AnswerModal([&](TCustomForm& form) {
        offered = Find<TComboBox>(form, "CmbValor")->Items()->ToStringList();
        return mrCancel;
    });
    generar(0, Connection(), &master, W("ZPelmar").get(), W("ADMIN").get());
    EXPECT_TRUE(offered.contains("CAS_CONT"));
    EXPECT_FALSE(offered.contains("DIR_UBIC"));
}

// Covers three ways to fail: number 9 has no row, chart 3 is valid JSON but groups by a column
// that `master` does not select, and chart 4 holds JSON that is cut off. Each must end in a
// message and a result of 0, not in an exception.
TEST_F(ZelrGraficaTest, OpeningFailuresAreShownNotRaised) {
    Sql("INSERT INTO GN_DGRAF (FOR_DGRA, RMT_DGRA, NOM_DGRA, DEF_DGRA) VALUES ('ZPelmar', 3, 'Por piso', "
        "CAST('{\"grupo\":\"NRO_PISO\",\"funcion\":\"CONTAR\",\"tipo\":\"BARRAS\"}' AS BLOB))");
    Sql("INSERT INTO GN_DGRAF (FOR_DGRA, RMT_DGRA, NOM_DGRA, DEF_DGRA) VALUES ('ZPelmar', 4, 'Rota', "
        "CAST('{' AS BLOB))");
    const struct {
        short code;
        QString message;
    } cases[] = {
        {9, "La gráfica 9 no existe."},
        {3, "No fue posible abrir la gráfica: La gráfica usa la columna NRO_PISO, que no está en los datos "
            "de la "
            "pantalla."},
        {4, "No fue posible abrir la gráfica: La definición de la gráfica no es válida."},
    };
    for (const auto& c : cases) {
        // Clears the messages of the previous case, so the comparison below sees only this one.
        driver.Reset();
        driver.AnswerMessage(IDOK);
        EXPECT_EQ(abrir(0, Connection(), c.code, W("ZPelmar").get(), &master), 0);
        EXPECT_EQ(driver.Messages(), QStringList{c.message});
    }
}

TEST_F(ZelrGraficaTest, EditChangesTheChosenChartAndDeleteAsksFirst) {
    AnswerDefinition({"Primera", "COD_ZONA", 0, "", 0});
    AnswerChart("ZelrGrafica_primera", nullptr);
    generar(0, Connection(), &master, W("ZPelmar").get(), W("ADMIN").get());
    AnswerDefinition({"Segunda", "COD_CCOS", 0, "", 0});
    AnswerChart("ZelrGrafica_segunda", nullptr);
    generar(0, Connection(), &master, W("ZPelmar").get(), W("ADMIN").get());

    QStringList listed;
    driver.AnswerModal([&](TCustomForm& form) {
        auto* list = Find<TListBox>(form, "LstGraficas");
        listed = list->Items()->ToStringList();
        // Index 1 is the second line, "2 Segunda". Picking the second chart shows that the edit
        // follows the selection and leaves the first row as it was.
        list->SetItemIndex(1);
        Screen(form, "ZelrGrafica_lista");
        return mrOk;
    });
    QString shownName;
    driver.AnswerModal([&](TCustomForm& form) {
        shownName = Find<TEdit>(form, "EdtNombre")->Text();
        Find<TEdit>(form, "EdtNombre")->SetText("Segunda en torta");
        // Function 2 is the average, which needs a numeric column, so the value column is chosen
        // along with it.
        Find<TComboBox>(form, "CmbFuncion")->SetItemIndex(2);
        auto* value = Find<TComboBox>(form, "CmbValor");
        value->SetItemIndex(value->Items()->IndexOf("CAS_CONT"));
        Find<TRadioGroup>(form, "RgTipo")->SetItemIndex(1);
        return mrOk;
    });
    EXPECT_EQ(editar(0, Connection(), W("ZPelmar").get()), 1);
    EXPECT_EQ(listed, (QStringList{"1 Primera", "2 Segunda"}));
    EXPECT_EQ(shownName, "Segunda");
    QList<QVariantList> stored = Stored();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0][1].toString(), "Primera");
    EXPECT_EQ(stored[1][1].toString(), "Segunda en torta");
    // The state goes from A, as stored on creation, to M once the chart has been edited.
    EXPECT_EQ(stored[1][4].toString(), "M");
    EXPECT_EQ(QJsonDocument::fromJson(stored[1][2].toByteArray()).object()["tipo"].toString(), "TORTA");

    QList<QPair<QString, double>> shown;
    AnswerChart("ZelrGrafica_torta", &shown);
    EXPECT_EQ(abrir(0, Connection(), 2, W("ZPelmar").get(), &master), 1);
    EXPECT_EQ(shown,
              Expected("SELECT COD_CCOS, AVG(CAS_CONT) FROM SO_UBIFI WHERE COD_EMPR = 1 GROUP BY COD_CCOS "
                       "ORDER BY COD_CCOS"));

    // "No" keeps the chart; "Yes" deletes the one chosen.
    QString question;
    // Accepts the list without selecting anything, so the entry already selected is used. The
    // question shows that this is the first chart, "Primera".
    driver.AnswerModal(mrOk);
    driver.AnswerMessage([&](const TUIInteraction& met) {
        question = met.Text;
        return IDNO;
    });
    EXPECT_EQ(eliminar(0, Connection(), W("ZPelmar").get()), 0);
    EXPECT_EQ(question, "¿Desea eliminar la gráfica \"Primera\"?");
    EXPECT_EQ(Stored().size(), 2);
    // The refused deletion left both charts in place, so the same answers lead to "Primera" again,
    // and this time it goes.
    driver.AnswerModal(mrOk);
    driver.AnswerMessage(IDYES);
    EXPECT_EQ(eliminar(0, Connection(), W("ZPelmar").get()), 1);
    stored = Stored();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][1].toString(), "Segunda en torta");

    // With nothing stored the user is told so.
    driver.AnswerModal(mrOk);
    driver.AnswerMessage(IDYES);
    eliminar(0, Connection(), W("ZPelmar").get());
    // Drops the deletion questions recorded so far, leaving only the message from the next call to
    // compare.
    driver.Reset();
    driver.AnswerMessage(IDOK);
    EXPECT_EQ(editar(0, Connection(), W("ZVacio").get()), 0);
    EXPECT_EQ(driver.Messages(), QStringList{"No hay gráficas guardadas para el programa ZVacio."});
}

} // namespace
