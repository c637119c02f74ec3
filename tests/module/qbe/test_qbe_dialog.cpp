// The QBE dialog driven as a user would: the OK checks, criteria typed with the operator list,
// the popup menu and the date picker, the ordering, and saved queries as INI files on disk.
// Also renders both pages to PNG under <build>/screens/.

#include "module/controls/UDateInfo.h"
#include "module/controls/ZsCmCod.h"
#include "module/controls/ZsFecha.h"
#include "module/qbe/UGNDLG.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/LayoutLook.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TListView.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TMonthCalendar.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TTabSheet.h"
#include "platform/ui/UITestFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMargins>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Gives each test its own temporary folder as TESMAR_ROOT and keeps the data that the dialog reads
// and writes. FCampos, FContr, FEmple and the switches are members, so they outlive a single
// dialog: a test can call Llamar several times and the later call starts from what the earlier one
// left.
class QbeDialogTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        EnsureGuiApplication();
        // The old value has to be read before the next line replaces it, or TearDown would have
        // nothing to put back.
        FPreviousRoot = qgetenv("TESMAR_ROOT");
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        ResetFormatSettings();
    }
    void TearDown() override {
        // A call with another date format changes the process-wide FormatSettings, so they are
        // reset after the test as well as before it. Otherwise the next test of the process would
        // read dates and masks in the wrong order.
        ResetFormatSettings();
        qputenv("TESMAR_ROOT", FPreviousRoot);
        UITest::TearDown();
    }

    /// One call of the dialog on the three test fields; the script acts on it. True on OK.
    bool Llamar(const TTestUIDriver::TModalAnswer& act, bool restringir = false, bool permiteFiltro = false,
                const QString& formato = QStringLiteral("dd/mm/yyyy"), bool nmContr = false) {
        // The script is queued before the dialog is run because the call below is modal and
        // returns only once the window has closed. A script that returns mrNone leaves the result
        // to the button or key it used in the dialog; one that returns mrCancel ends the call
        // itself.
        driver.AnswerModal(act, "TZQBE");
        auto* dialog = CreateForm<TZQBE>(&FOwner);
        // The dialog receives pointers to the filter values rather than the values, so what is
        // typed into a filter grid can be read from the fixture after the dialog is gone.
        std::array<QString*, 20> contr;
        std::array<QString*, 8> emple;
        for (size_t i = 0; i < contr.size(); ++i)
            contr[i] = &FContr[i];
        for (size_t i = 0; i < emple.size(); ++i)
            emple[i] = &FEmple[i];
        // Emptied first, so that a check on FSql sees only what this call produced and not the
        // text of the call before.
        FSql.clear();
        // FCampos is both input and output: typed criteria come back in lStValoCampo, which is why
        // a second call in the same test shows them again.
        const bool ok = dialog->FboGn_LlamarQBE(false, nmContr, permiteFiltro, "SO_UBIFI", FSwitchContr,
                                                FSwitchEmple, contr, emple, FIndicador, FCampos,
                                                int(FCampos.size()), true, FSql, restringir, false, formato);
        // Freed here although FOwner is its owner, so that the dialogs of several calls do not
        // pile up until the fixture is destroyed.
        dialog->Free();
        return ok;
    }
    // Looks the field up by the column name in grid column 3. Row 0 holds the titles, so the
    // search starts at 1, and -1 means that the field is not offered.
    static int RowOf(TZQBE& dialog, const QString& column) {
        for (int r = 1; r < dialog.StringGrid1->RowCount(); ++r)
            if (dialog.StringGrid1->Cells(3, r) == column) return r;
        return -1;
    }
    // Writes directly to the criterion column, without an editor or key events. The column must be
    // one of those in the grid, since the row found is used as it is.
    static void Type(TZQBE& dialog, const QString& column, const QString& text) {
        dialog.StringGrid1->SetCells(1, RowOf(dialog, column), text);
    }
    // Builds the path where a query is expected: Archivo("SQL001") gives
    // Consultas/TForm/SQL001.zqb under the temporary root.
    QString Archivo(const QString& name) const { return FRoot.path() + "/Consultas/TForm/" + name + ".zqb"; }

    // The folder is deleted with the fixture, so the queries saved by one test are not listed in
    // the next.
    QTemporaryDir FRoot;
    TForm FOwner;
    // Each entry holds column, description, type letter and criterion. The three types are there
    // because they behave differently: a text pattern becomes a LIKE without regard to case, a
    // plain number an equality, and an empty date row shows the format mask instead of nothing.
    TArCamposList FCampos{{"EDI_FICI", "Edificio", "S", ""},
                          {"RMT_UBIF", "Número", "I", ""},
                          {"FEC_INGR", "Fecha de ingreso", "D", ""}};
    // Element i belongs to grid row i + 1 of SGAdicContr, because row 0 is the title row: a value
    // typed in row 1 arrives in FContr[0].
    std::array<QString, 20> FContr;
    std::array<QString, 8> FEmple;
    bool FSwitchContr = false;
    bool FSwitchEmple = false;
    QString FIndicador;
    QString FSql;

private:
    QByteArray FPreviousRoot;
};

} // namespace

// Four calls in a row on the same data. The messages add up over the calls (one after the first,
// three after the second, still three after the third), so a question added or dropped in one call
// also shifts the totals checked later.
TEST_F(QbeDialogTest, OkIsCheckedForAnEmptyGrid) {
    // Restricted: the date row left at its mask counts as empty, the dialog stays open.
    EXPECT_TRUE(Llamar(
        [&](TCustomForm& f) {
            auto& d = static_cast<TZQBE&>(f);
            EXPECT_EQ(d.StringGrid1->Cells(1, RowOf(d, "FEC_INGR")), "dd/mm/yyyy");
            // Queued before the click, so that the message box finds its answer whenever it opens
            // during the attempt to close.
            driver.AnswerMessage(IDOK);
            d.SpdBttnAceptar->Click();
            // False means that the dialog refused to close. The script then goes on with the same
            // window, types a criterion and tries again.
            EXPECT_FALSE(d.CloseModal());
            EXPECT_EQ(driver.Messages().last(), "Query Restringido a Filtrar Siempre");
            Type(d, "RMT_UBIF", "5");
            d.SpdBttnAceptar->Click();
            return mrNone;
        },
        true));
    // A number without an operator becomes an equality, and the condition stands in its own
    // brackets after the dialog's " where ".
    EXPECT_EQ(FSql, " where  (RMT_UBIF=5)");
    EXPECT_EQ(FCampos.at(1).lStValoCampo, "5");

    // Enter closes with OK; with nothing typed it asks, and No keeps the dialog open.
    FCampos[1].lStValoCampo.clear();
    EXPECT_TRUE(Llamar([&](TCustomForm& f) {
        auto& d = static_cast<TZQBE&>(f);
        d.CBIndActiA->SetChecked(true); // Enter does not count the filters, unlike Aceptar
        QChar enter(13);
        driver.AnswerMessage(IDNO);
        d.FormKeyPress(&d, enter);
        EXPECT_EQ(d.ModalResult(), mrOk);
        EXPECT_FALSE(d.CloseModal());
        EXPECT_EQ(driver.Messages().last(), "Consulta Todos los Registros ?");
        // The key is handed over as a variable that the handler can change, so it is set to 13
        // again instead of relying on what the first press left in it.
        enter = QChar(13);
        d.FormKeyPress(&d, enter);
        // It is enough to queue this answer after the key press: the key only sets the result to
        // OK, and the question is asked when the dialog then tries to close.
        driver.AnswerMessage(IDYES);
        return mrNone;
    }));
    EXPECT_EQ(FSql, "");
    EXPECT_EQ(driver.Messages().size(), 3);

    // With a filter page ticked, Aceptar closes without asking even when the grid is empty.
    EXPECT_TRUE(Llamar(
        [&](TCustomForm& f) {
            auto& d = static_cast<TZQBE&>(f);
            d.CBAdicContr->SetChecked(true);
            EXPECT_TRUE(d.SGAdicContr->Enabled());
            d.SGAdicContr->SetCells(1, 1, "GER%");
            d.SpeedButton1->Click();
            return mrNone;
        },
        false, true));
    // The ticked contract filter counts as a criterion, so the total stays at three although no
    // grid row was filled in.
    EXPECT_EQ(driver.Messages().size(), 3);
    EXPECT_TRUE(FSwitchContr);
    EXPECT_EQ(FContr[0], "GER%");

    // Cancel returns False and nothing to append, the switches still come back.
    EXPECT_FALSE(Llamar([&](TCustomForm& f) {
        static_cast<TZQBE&>(f).SpdBttnCancelar->Click();
        return mrNone;
    }));
    EXPECT_EQ(FSql, "");
}

// Uses the real table widget instead of SetCells because the order of events is what matters:
// Enter has to commit the open cell editor before the dialog reads the grid. If the typed text
// were lost, the grid would count as empty and the dialog would ask, hence the check that no
// message appeared.
TEST_F(QbeDialogTest, EnterInACriteriaCellKeepsWhatWasTyped) {
    EXPECT_TRUE(Llamar([&](TCustomForm& f) {
        auto& d = static_cast<TZQBE&>(f);
        QTableWidget* table = d.StringGrid1->Table();
        d.StringGrid1->SetFocus();
        d.StringGrid1->SelectCell(1, RowOf(d, "RMT_UBIF"));
        QTest::keyClick(table, Qt::Key_5); // opens the cell's editor with the first key
        auto* editor = table->findChild<QLineEdit*>();
        EXPECT_NE(editor, nullptr);
        // EXPECT_NE reports the failure but carries on, and an ASSERT cannot be used in a lambda
        // that returns a value. Leaving with Cancel avoids sending keys to a null editor.
        if (!editor) return mrCancel;
        QTest::keyClick(editor, Qt::Key_0);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(d.ModalResult(), mrOk);
        EXPECT_TRUE(d.CloseModal());
        return mrNone;
    }));
    EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(" | ").toStdString();
    // The result is 50 and not 0: the key that opened the editor is also its first character.
    EXPECT_EQ(FSql, " where  (RMT_UBIF=50)");
}

// Neither text is a single condition: the first goes on after the closing bracket of EXPR, the
// second holds another statement after a semicolon. The dialog must name both, with their
// descriptions, before it drops them, and the user decides whether to go on without them.
TEST_F(QbeDialogTest, CriteriaThatAreNoConditionsAreNamedBeforeTheyAreLeftOut) {
    // boton is the answer given to the question, cerrado tells whether that answer lets the dialog
    // close at the first attempt.
    const struct {
        const char* respuesta;
        int boton;
        bool cerrado;
    } casos[] = {{"No keeps the dialog open", IDNO, false}, {"Yes leaves them out", IDYES, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.respuesta);
        // Starts the second round with an empty message list, as each round expects exactly one
        // message.
        driver.Reset();
        EXPECT_TRUE(Llamar([&](TCustomForm& f) {
            auto& d = static_cast<TZQBE&>(f);
            Type(d, "EDI_FICI", "EXPR(1=1) UNION SELECT 1");
            Type(d, "RMT_UBIF", "> 2; DELETE FROM SO_UBIFI");
            driver.AnswerMessage(c.boton);
            d.SpdBttnAceptar->Click();
            // After No the same window is still open. The criteria are corrected in place, and the
            // second attempt has to pass without another message.
            if (!c.cerrado) {
                EXPECT_FALSE(d.CloseModal());
                Type(d, "EDI_FICI", QString());
                Type(d, "RMT_UBIF", "> 2");
                d.SpdBttnAceptar->Click();
            }
            return mrNone;
        }));
        // One message in both rounds. In the Yes round this also shows that the dialog does not go
        // on to ask about fetching all records, although no condition is left.
        ASSERT_EQ(driver.Messages().size(), 1);
        EXPECT_EQ(
            driver.Messages().first(),
            "Estos criterios no son condiciones válidas y no se aplicarán:\r\nEdificio: EXPR(1=1) UNION "
            "SELECT 1\r\nNúmero: > 2; DELETE FROM SO_UBIFI\r\nDesea continuar?");
        // With Yes both criteria are dropped and there is nothing to append; with No only the
        // corrected number condition remains.
        EXPECT_EQ(FSql, c.cerrado ? "" : " where  (RMT_UBIF > 2)");
    }
}

// The check of the grid criteria also covers the filter page. A refused filter is named by its row
// title, here Centro de Costo, since it has no entry in FCampos.
TEST_F(QbeDialogTest, AContractFilterThatIsNoConditionIsNamedToo) {
    EXPECT_TRUE(Llamar(
        [&](TCustomForm& f) {
            auto& d = static_cast<TZQBE&>(f);
            d.CBAdicContr->SetChecked(true);
            d.SGAdicContr->SetCells(1, 1, "GER%");               // a pattern on the position: fine
            d.SGAdicContr->SetCells(1, 2, "> 1; DELETE FROM X"); // the cost centre: refused
            driver.AnswerMessage(IDNO);
            d.SpeedButton1->Click();
            EXPECT_FALSE(d.CloseModal());
            d.SGAdicContr->SetCells(1, 2, "> 1");
            d.SpeedButton1->Click();
            return mrNone;
        },
        false, true));
    // The position filter GER% is not in the message, so an ordinary pattern is accepted while the
    // row below it is refused.
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages()[0],
              "Estos criterios no son condiciones válidas y no se aplicarán:\r\nCentro de "
              "Costo: > 1; DELETE FROM X\r\nDesea continuar?");
    EXPECT_EQ(FContr[1], "> 1");
}

// The first call builds each criterion with the dialog's own aids and checks the cell after every
// step, because some aids replace the text, some append to it and the date picker does either,
// depending on what the cell holds. The second call starts from the stored criteria and clears
// them.
TEST_F(QbeDialogTest, CriteriaAreTypedWithTheOperatorsAndTheDatePicker) {
    EXPECT_TRUE(Llamar([&](TCustomForm& f) {
        auto& d = static_cast<TZQBE&>(f);
        const int date = RowOf(d, "FEC_INGR");
        const int number = RowOf(d, "RMT_UBIF");

        // Incremental search: the first description that holds the text, criterion column selected.
        d.Edit1->SetText("ero");
        EXPECT_EQ(d.StringGrid1->Row(), number);
        EXPECT_EQ(d.StringGrid1->Col(), 1);
        EXPECT_TRUE(d.StringGrid1->Options() & goEditing);
        d.StringGrid1->SelectCell(3, number);
        EXPECT_FALSE(d.StringGrid1->Options() & goEditing) << "type and column are read-only";

        // The operator list replaces the criterion; the popup menu appends its fragment.
        d.StringGrid1->SelectCell(1, number);
        d.ZsCmbCodigo1->SetItemIndex(9);
        d.ZsCmbCodigo1Change(d.ZsCmbCodigo1);
        EXPECT_EQ(d.StringGrid1->Cells(1, number), "between    and");
        // The cell is filled first so that appending can be told from replacing: ">= " followed by
        // the menu fragment gives ">= IN ( ) ".
        d.StringGrid1->SetCells(1, number, ">= ");
        d.PppMnExpresiones->Items()->Items(8)->Click();
        EXPECT_EQ(d.StringGrid1->Cells(1, number), ">= IN ( ) ");
        d.StringGrid1->SetCells(1, number, "");
        // On an empty cell this item leaves just the operator. The value is added by hand, and the
        // resulting "> 1" is the criterion that reaches the SQL below.
        d.PppMnExpresiones->Items()->Items(2)->Click();
        d.StringGrid1->SetCells(1, number, d.StringGrid1->Cells(1, number) + " 1");
        EXPECT_EQ(d.StringGrid1->Cells(1, number), "> 1");

        // A date picked into the row that shows only the mask replaces it; after "between" it is quoted.
        // A double click on the type of a date row opens the calendar.
        d.StringGrid1->SelectCell(2, date);
        // The calendar opens inside DblClick and is modal, so its script must be waiting before
        // the double click.
        driver.AnswerModal(
            [](TCustomForm& calendar) {
                auto& window = static_cast<TTesmarDate&>(calendar);
                // Day and month differ and are both below 13. If they were swapped the result
                // would still be a valid date, but the comparison with 01/02/2020 would fail.
                window.MnthClndrTesmar->SetDate(QDate(2020, 2, 1));
                window.BtnAceptar->Click();
                return mrNone;
            },
            "TTesmarDate");
        d.StringGrid1->DblClick();
        EXPECT_EQ(d.StringGrid1->Cells(1, date), "01/02/2020");
        d.StringGrid1->SelectCell(1, date);
        d.StringGrid1->SetCells(1, date, "between");
        // From here on a picked date is written in the new format, so the same 1 February that
        // gave 01/02/2020 is added as '2020-02-01'.
        d.FormatoFecha1->Items(3)->Click(); // "yyyy-mm-dd"
        EXPECT_EQ(d.FormatoFechaQBE(), "yyyy-mm-dd");
        d.ZsFchQBEClick(d.ZsFchQBE);
        EXPECT_EQ(d.StringGrid1->Cells(1, date), "between '2020-02-01'");
        // A picker that holds no date must leave the criterion alone, so the cell is expected to
        // be the same as before the click.
        d.ZsFchQBE->SetFecha("Unknown");
        d.ZsFchQBEClick(d.ZsFchQBE);
        EXPECT_EQ(d.StringGrid1->Cells(1, date), "between '2020-02-01'");
        // The second bound is typed by hand in the format chosen above, which completes the range.
        d.StringGrid1->SetCells(1, date, d.StringGrid1->Cells(1, date) + " and '2020-03-01'");

        // A double click on the criterion appends the column's name.
        const int text = RowOf(d, "EDI_FICI");
        d.StringGrid1->SelectCell(1, text);
        d.StringGrid1->SetCells(1, text, "expr(UPPER(");
        d.StringGrid1->DblClick();
        d.StringGrid1->SetCells(1, text, d.StringGrid1->Cells(1, text) + ") like 'A%')");
        EXPECT_EQ(d.StringGrid1->Cells(1, text), "expr(UPPER(EDI_FICI) like 'A%')");
        d.SpdBttnAceptar->Click();
        return mrNone;
    }));
    // Text inside expr(...) is taken over as the whole condition, without the column name in
    // front: expr(UPPER(EDI_FICI) like 'A%') gives (UPPER(EDI_FICI) like 'A%'). The other two rows
    // get their column name before the operator, and the conditions are joined with and.
    EXPECT_EQ(FSql, " where  (UPPER(EDI_FICI) like 'A%') and (RMT_UBIF > 1) and "
                    "(FEC_INGR between '2020-02-01' and '2020-03-01')");

    // Limpiar: the date row back to its mask, the others empty, the filters cleared.
    EXPECT_TRUE(Llamar(
        [&](TCustomForm& f) {
            auto& d = static_cast<TZQBE&>(f);
            EXPECT_EQ(d.StringGrid1->Cells(1, RowOf(d, "RMT_UBIF")), "> 1")
                << "the stored criterion is shown";
            d.CBIndActiP->SetChecked(true);
            d.SpdBttnLimpiar->Click();
            EXPECT_EQ(d.StringGrid1->Cells(1, RowOf(d, "RMT_UBIF")), "");
            EXPECT_EQ(d.StringGrid1->Cells(1, RowOf(d, "FEC_INGR")), "dd/mm/yyyy");
            EXPECT_FALSE(d.CBIndActiP->Checked());
            // After clearing, neither a criterion nor a filter is left, so accepting asks whether
            // to fetch all records and needs an answer.
            driver.AnswerMessage(IDYES);
            d.SpdBttnAceptar->Click();
            return mrNone;
        },
        false, true));
    EXPECT_EQ(FSql, "");
}

// The position in ListBoxO is the priority in the ORDER BY, and each item carries its own
// direction as text. The test changes both and then compares the list with the final SQL.
TEST_F(QbeDialogTest, OrderingHasPriorityAndDirection) {
    // A column qualified with an alias, to check that the dot in its name survives in the ordering
    // list.
    FCampos.append({"U.DIR_UBIC", "Dirección", "S", ""});
    EXPECT_TRUE(Llamar([&](TCustomForm& f) {
        auto& d = static_cast<TZQBE&>(f);
        Type(d, "RMT_UBIF", "> 0");
        // Two columns are added twice on purpose: five clicks must leave three entries, each
        // ascending at first.
        for (const QString& column : {"EDI_FICI", "EDI_FICI", "RMT_UBIF", "U.DIR_UBIC", "U.DIR_UBIC"}) {
            d.StringGrid1->SelectCell(1, RowOf(d, column));
            d.SpdBtnCriterioClick(d.SpdBtnCriterio);
        }
        EXPECT_EQ(d.ListBoxO->ItemList(),
                  (QStringList{"EDI_FICI - ASC", "RMT_UBIF - ASC", "U.DIR_UBIC - ASC"}));
        // RMT_UBIF at index 1 is turned to DESC and moved up. The selection moves with the item,
        // so the second click finds it at index 0 and changes nothing.
        d.ListBoxO->SetItemIndex(1);
        d.RdGrpOrden->SetItemIndex(1);
        d.RdGrpOrdenClick(d.RdGrpOrden);
        d.SpbArribaClick(d.SpbArriba);
        d.SpbArribaClick(d.SpbArriba); // already at the top
        EXPECT_EQ(d.ListBoxO->ItemList(),
                  (QStringList{"RMT_UBIF - DESC", "EDI_FICI - ASC", "U.DIR_UBIC - ASC"}));
        d.ListBoxO->SetItemIndex(2);
        d.SpbAbajoClick(d.SpbAbajo); // already at the bottom
        // The last item is still selected after the click that could not move it, so U.DIR_UBIC is
        // the one removed.
        d.SpdBttnBorradoClick(d.SpdBttnBorrado);
        d.ListBoxO->SetItemIndex(1);
        // EDI_FICI is already ascending. Choosing the same direction again must leave one "- ASC"
        // in the item and not add another.
        d.RdGrpOrden->SetItemIndex(0);
        d.RdGrpOrdenClick(d.RdGrpOrden);
        EXPECT_EQ(d.ListBoxO->ItemList(), (QStringList{"RMT_UBIF - DESC", "EDI_FICI - ASC"}));
        d.SpdBttnAceptar->Click();
        return mrNone;
    }));
    // In the SQL the " - " between column and direction becomes a blank and the items are joined
    // with commas, in list order.
    EXPECT_EQ(FSql, " where  (RMT_UBIF > 0) order by RMT_UBIF DESC,EDI_FICI ASC");
}

// The stages depend on each other: the first call saves two queries, the block after it edits
// their files from outside, and the second call loads, deletes, renames and finally runs what it
// finds. File names and contents checked late come from the early steps.
TEST_F(QbeDialogTest, SavedQueriesAreSavedListedLoadedRenamedAndDeleted) {
    // No folder yet: an empty list. Two queries saved; the second one without criteria.
    EXPECT_FALSE(Llamar([&](TCustomForm& f) {
        auto& d = static_cast<TZQBE&>(f);
        EXPECT_EQ(d.LstVwConsulta->Items()->Count(), 0);
        Type(d, "EDI_FICI", "%SEDE%");
        // The line break is deliberate. An INI value ends with its line, so the criterion has to
        // be stored on one line, and the break is expected back as a single blank.
        Type(d, "FEC_INGR", "> '01/01/2020'\r\nand FEC_INGR < '01/01/2021'");
        d.StringGrid1->SelectCell(1, RowOf(d, "EDI_FICI"));
        d.SpdBtnCriterioClick(d.SpdBtnCriterio);
        d.SpdBttnNuevaClick(d.SpdBttnNueva);
        d.SpdBttnLimpiarClick(d.SpdBttnLimpiar);
        // The ordering is emptied as well, so that the second query is saved with none and loading
        // it later has to clear the list.
        d.ListBoxO->Clear();
        d.SpdBttnNuevaClick(d.SpdBttnNueva);
        EXPECT_EQ(d.Consultas(), 2);
        // The call is cancelled, yet both files exist afterwards: a query is written when it is
        // created, not when the dialog is accepted.
        d.SpdBttnCancelar->Click();
        return mrNone;
    }));
    ASSERT_TRUE(QFile::exists(Archivo("SQL001")));
    {
        TIniFile ini(Archivo("SQL001"));
        // The default "?" tells a key that is missing from one that is stored with an empty value.
        EXPECT_EQ(ini.ReadString("SQL", "EDI_FICI", "?"), "%SEDE%");
        EXPECT_EQ(ini.ReadString("SQL", "FEC_INGR", "?"), "> '01/01/2020' and FEC_INGR < '01/01/2021'");
        EXPECT_EQ(ini.ReadString("SQL", "RMT_UBIF", "?"), "?") << "empty criteria are not written";
        // The ordering has its own section, keyed by position from 0, with the text of the list
        // item as the value.
        EXPECT_EQ(ini.ReadString("ORDER", "0", "?"), "EDI_FICI - ASC");
        // Edited elsewhere: a column this dataset does not offer, and a line break.
        ini.WriteString("SQL", "NO_EXIS", "5");
        TIniFile second(Archivo("SQL002"));
        EXPECT_EQ(second.ReadString("SQL", "FEC_INGR", "?"), "dd/mm/yyyy") << "the mask is what the row held";
        // A mask in a format other than the current one. Loading has to recognise it as an empty
        // date row and show dd/mm/yyyy instead.
        second.WriteString("SQL", "FEC_INGR", "mm/dd/yyyy");
    }

    EXPECT_TRUE(Llamar([&](TCustomForm& f) {
        auto& d = static_cast<TZQBE&>(f);
        EXPECT_EQ(d.Consultas(), 2);
        EXPECT_EQ(d.LstVwConsulta->Items()->Count(), 2);
        // The steps below take items by index, so without the two expected queries the dialog is
        // cancelled here instead of reaching for items that do not exist.
        if (d.LstVwConsulta->Items()->Count() != 2) return int(mrCancel);
        EXPECT_EQ(d.LstVwConsulta->Items()->Item(0)->Caption(), "SQL001");
        // Typed only so that loading has something to clear: the first query has no key for this
        // column.
        Type(d, "RMT_UBIF", "7");

        // Without a focused query the first is loaded; the next one then; no further at the end.
        d.SpdBttnAnteriorClick(d.SpdBttnSiguiente);
        EXPECT_EQ(d.StringGrid1->Cells(1, RowOf(d, "EDI_FICI")), "%SEDE%");
        EXPECT_EQ(d.StringGrid1->Cells(1, RowOf(d, "RMT_UBIF")), "")
            << "a column missing in the file is cleared";
        EXPECT_EQ(d.ListBoxO->ItemList(), QStringList{"EDI_FICI - ASC"});
        // Image 1 marks the loaded query. When the next one is loaded, the mark of this item goes
        // back to 0.
        EXPECT_EQ(d.LstVwConsulta->Items()->Item(0)->ImageIndex(), 1);
        d.SpdBttnAnteriorClick(d.SpdBttnSiguiente);
        EXPECT_EQ(d.LstVwConsulta->ItemFocused()->Caption(), "SQL002");
        EXPECT_EQ(d.LstVwConsulta->Items()->Item(0)->ImageIndex(), 0);
        EXPECT_EQ(d.StringGrid1->Cells(1, RowOf(d, "FEC_INGR")), "dd/mm/yyyy");
        EXPECT_TRUE(d.ListBoxO->ItemList().isEmpty());
        d.SpdBttnAnteriorClick(d.SpdBttnSiguiente);
        EXPECT_EQ(d.LstVwConsulta->ItemFocused()->Caption(), "SQL002");

        // Deleting the focused query removes its file and its item.
        d.SpdBttnBorraConsultaClick(d.SpdBttnBorraConsulta);
        EXPECT_FALSE(QFile::exists(Archivo("SQL002")));
        EXPECT_EQ(d.Consultas(), 1);
        EXPECT_EQ(d.LstVwConsulta->Items()->Count(), 1);

        // A caption edited in place renames the file; a name outside the folder is refused.
        TListItem* first = d.LstVwConsulta->Items()->Item(0);
        // Text set on the widget item takes the same path as an edit in place: the blanks at both
        // ends are cut, and the file is renamed to the trimmed name.
        first->WidgetItem()->setText(0, " Sedes ");
        EXPECT_EQ(first->Caption(), "Sedes");
        EXPECT_TRUE(QFile::exists(Archivo("Sedes")));
        EXPECT_FALSE(QFile::exists(Archivo("SQL001")));
        QString outside = "../Fuera";
        // The handler is called directly so that the exception reaches the test. Caption and file
        // must both be as they were before the refused name.
        EXPECT_THROW(d.LstVwConsultaEdited(d.LstVwConsulta, first, outside), EInOutError);
        EXPECT_EQ(first->Caption(), "Sedes");
        EXPECT_TRUE(QFile::exists(Archivo("Sedes")));

        // The click handler loads the focused query, so the focus has to be set first.
        first->SetFocused(true);
        d.LstVwConsultaClick(d.LstVwConsulta);
        d.SpdBttnAceptar->Click();
        return mrNone;
    }));
    // The stored pattern becomes a comparison in upper case on both sides, and the dates typed as
    // dd/mm/yyyy are rewritten year first: '01/01/2020' becomes '2020-01-01'.
    EXPECT_EQ(FSql,
              " where  (UPPER(EDI_FICI) like UPPER('%SEDE%')) and (FEC_INGR > '2020-01-01' and FEC_INGR < "
              "'2021-01-01') order by EDI_FICI ASC");
    TIniFile ini(Archivo("Sedes"));
    EXPECT_EQ(ini.ReadString("SQL", "NO_EXIS", "?"), "5") << "keys of other columns stay in the file";
    EXPECT_FALSE(QFile::exists(FRoot.path() + "/Fuera.zqb"));
}

// The file holds a mask from one date format while the dialog runs with another. The mask is not a
// value: it must be replaced by the current one and count as empty, so only the number condition
// reaches the SQL.
TEST_F(QbeDialogTest, LoadingRewritesMasksOfAnotherFormat) {
    // The folder is made by hand because the file is written here before any dialog has saved a
    // query.
    QDir().mkpath(FRoot.path() + "/Consultas/TForm");
    {
        TIniFile ini(Archivo("SQL001"));
        ini.WriteString("SQL", "FEC_INGR", "mm/dd/yyyy");
        ini.WriteString("SQL", "RMT_UBIF", "> 3");
    }
    EXPECT_TRUE(Llamar(
        [&](TCustomForm& f) {
            auto& d = static_cast<TZQBE&>(f);
            d.LstVwConsulta->Items()->Item(0)->SetFocused(true);
            d.LstVwConsultaClick(d.LstVwConsulta);
            EXPECT_EQ(d.StringGrid1->Cells(1, RowOf(d, "FEC_INGR")), "yyyy-mm-dd");
            d.SpdBttnAceptar->Click();
            return mrNone;
        },
        false, false, "yyyy-mm-dd"));
    EXPECT_EQ(FSql, " where  (RMT_UBIF > 3)");
    EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy-mm-dd") << "the QBE format becomes the process format";
    TIniFile ini(Archivo("SQL001"));
    // Loading also writes the new mask back to the file, not just to the grid.
    EXPECT_EQ(ini.ReadString("SQL", "FEC_INGR", "?"), "yyyy-mm-dd");
}

namespace {

QString ScreensDir() {
    // The environment variable wins when it is set. Otherwise the parent of the program's folder
    // is used, so a test program in /build/tests writes to /build/screens.
    QString root = qEnvironmentVariable("TESMAR_BINARY_DIR");
    if (root.isEmpty()) root = QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath();
    QDir().mkpath(root + "/screens");
    return root + "/screens";
}

} // namespace

// Whether every column of the grid is shown whole, its title included, with no sideways scrolling.
::testing::AssertionResult ColumnsShownWhole(TStringGrid* grid) {
    QTableWidget* table = grid->Table();
    // Widths are only reliable after pending layout events have run; without this the check could
    // measure the state before the last resize.
    QApplication::processEvents();
    if (table->horizontalScrollBar()->isVisible())
        return ::testing::AssertionFailure() << grid->Name().toStdString() << " scrolls sideways";
    const int last = grid->ColCount() - 1;
    // The right edge of the last column, in viewport pixels, is its position plus its width.
    // Beyond the viewport width it is cut off, even when no scroll bar is shown.
    const int right = table->columnViewportPosition(last) + table->columnWidth(last);
    if (right > table->viewport()->width())
        return ::testing::AssertionFailure() << grid->Name().toStdString() << ": columns end at " << right
                                             << ", the grid shows " << table->viewport()->width();
    const QFontMetrics metrics(table->font());
    // A title must be at least 6 pixels narrower than its column: in a column of 60 pixels a title
    // of 54 passes and one of 55 fails.
    for (int c = 0; c <= last; ++c)
        if (metrics.horizontalAdvance(grid->Cells(c, 0)) > table->columnWidth(c) - 6)
            return ::testing::AssertionFailure() << grid->Name().toStdString() << ": the title "
                                                 << grid->Cells(c, 0).toStdString() << " is cut";
    return ::testing::AssertionSuccess();
}

// Whether the grid's columns reach its right edge, with no blank beside the last one.
// The dialog opens wide enough for the columns of its grids, within the screen; the user may make
// it larger (never smaller than drawn), and then the grids and the query list grow while the side
// column and the buttons keep to their edges; the criteria column takes the grids' extra width and
// gives it back when the dialog shrinks.
TEST_F(QbeDialogTest, OpensWideEnoughForItsColumnsAndItsGridsGrowWithTheWindow) {
    using namespace layout_look;
    FCampos = {{"EDI_FICI", "Edificio", "S", "%SEDE%"}, {"RMT_UBIF", "Número de ubicación", "I", ""},
               {"DIR_UBIC", "Dirección", "S", ""},      {"FEC_INGR", "Fecha de ingreso", "D", ""},
               {"COD_EMPL", "Empleado", "I", ""},       {"EXT_CORP", "Extensión", "S", "2%"}};
    for (const bool nmContr : {false, true}) {
        SCOPED_TRACE(nmContr ? "contracts of the payroll" : "every filter");
        EXPECT_FALSE(Llamar(
            [&](TCustomForm& f) {
                auto& d = static_cast<TZQBE&>(f);
                QWidget* window = d.Widget();
                QApplication::processEvents();
                EXPECT_TRUE(OnTheScreen(window));
                EXPECT_GT(window->width(), 636);
                EXPECT_EQ(window->minimumSize(), QSize(636, 366));
                EXPECT_NE(window->minimumSize(), window->maximumSize());
                EXPECT_TRUE(ColumnsShownWhole(d.StringGrid1));
                EXPECT_EQ(ControlsOutside(&d), "");
                // These rectangles and the column width below are the baseline for the checks
                // after the resize, so they must be taken before the page or the size changes.
                const QRect grid = d.StringGrid1->BoundsRect(), list = d.LstVwConsulta->BoundsRect();
                const QRect side = d.Panel2->BoundsRect(), buttons = d.Panel1->BoundsRect();
                EXPECT_TRUE(ColumnsFillTheGrid(d.StringGrid1));
                const int criterio = d.StringGrid1->Table()->columnWidth(1);
                d.PageControl1->SetActivePage(d.TSConsulta);
                TStringGrid* filtros = nmContr ? d.SGAdicEmple : d.SGAdicContr;
                d.PCFiltros->SetActivePage(nmContr ? d.TbsEmpleado : d.TSContratos);
                // The page has just been brought to the front, and its layout must settle before
                // its columns are measured.
                QApplication::processEvents();
                EXPECT_TRUE(ColumnsShownWhole(filtros));
                EXPECT_TRUE(ColumnsFillTheGrid(filtros));
                const int filtro = filtros->Table()->columnWidth(1);
                EXPECT_EQ(filtros->Table()->rowAt(0), 0); // the titles are in sight
                EXPECT_EQ(ControlsOutside(&d), "");

                // The user makes it larger: the grids and the query list keep their distance to
                // every edge, the side column and the buttons to theirs.
                const auto margins = [](TControl* c) {
                    return QMargins(c->Left(), c->Top(), c->Parent()->ClientWidth() - c->Left() - c->Width(),
                                    c->Parent()->ClientHeight() - c->Top() - c->Height());
                };
                const QSize before = window->size();
                const QMargins filtrosAntes = margins(filtros), aceptarAntes = margins(d.SpeedButton1);
                const QSize aceptar = d.SpeedButton1->BoundsRect().size();
                window->resize(before + QSize(200, 150));
                QApplication::processEvents();
                EXPECT_EQ(d.PageControl1->BoundsRect(), QRect(QPoint(0, 0), window->size()));
                // All four margins are unchanged, so the grid has taken up the whole growth. The
                // button below keeps just its right and bottom margins and its size, which means
                // that it moved.
                EXPECT_EQ(margins(filtros), filtrosAntes);
                EXPECT_EQ(margins(d.SpeedButton1).right(), aceptarAntes.right());
                EXPECT_EQ(margins(d.SpeedButton1).bottom(), aceptarAntes.bottom());
                EXPECT_EQ(d.SpeedButton1->BoundsRect().size(), aceptar);
                EXPECT_TRUE(ColumnsShownWhole(filtros));
                EXPECT_TRUE(ColumnsFillTheGrid(filtros));
                EXPECT_GE(filtros->Table()->columnWidth(1), filtro + 200);
                EXPECT_EQ(ControlsOutside(&d), "");
                d.PageControl1->SetActivePage(d.TSGeneral);
                QApplication::processEvents();
                // The old page width was not recorded, so it is taken as the old window width less
                // 4. With a window of 900 before and a page of 1096 now, wider is 1096 - 896 =
                // 200.
                const int wider = d.TSGeneral->Width() - (before.width() - 4);
                EXPECT_GE(wider, 200);
                EXPECT_EQ(d.StringGrid1->Width(), grid.width() + wider);
                // The grid must end 4 pixels above the button panel: its distance to the bottom is
                // the panel's own margin plus the panel's height plus that gap.
                EXPECT_EQ(margins(d.StringGrid1).bottom(),
                          margins(d.Panel1).bottom() + d.Panel1->Height() + 4);
                EXPECT_EQ(d.LstVwConsulta->Left(), list.left() + wider);
                EXPECT_GT(d.LstVwConsulta->Height(), list.height() + 140);
                EXPECT_EQ(d.Panel2->BoundsRect(), side.translated(wider, 0));
                EXPECT_EQ(d.Panel1->Left(), buttons.left());
                EXPECT_GT(d.Panel1->Top(), buttons.top() + 140);
                EXPECT_TRUE(ColumnsShownWhole(d.StringGrid1));
                EXPECT_TRUE(ColumnsFillTheGrid(d.StringGrid1));
                // The whole extra width goes to the criteria column, so the other columns keep the
                // widths they had when the dialog opened.
                EXPECT_EQ(d.StringGrid1->Table()->columnWidth(1), criterio + wider);
                EXPECT_EQ(ControlsOutside(&d), "");

                // Not smaller than drawn; the criteria column shrinks back to its own width.
                window->resize(500, 300);
                QApplication::processEvents();
                EXPECT_EQ(window->size(), QSize(636, 366));
                EXPECT_EQ(ControlsOutside(&d), "");
                // The width on screen is back to the one the grid holds for this column, so the
                // stretch was not kept as its new normal width.
                EXPECT_EQ(d.StringGrid1->Table()->columnWidth(1), d.StringGrid1->ColWidths(1));
                EXPECT_LE(d.StringGrid1->ColWidths(1), criterio);
                d.SpdBttnCancelar->Click();
                return mrNone;
            },
            false, true, QStringLiteral("dd/mm/yyyy"), nmContr));
    }
}

// Saves four pictures for looking at and checks only their size, so a change in the drawing alone
// does not fail the test.
TEST_F(QbeDialogTest, RenderBothPagesToPng) {
    FCampos = {{"EDI_FICI", "Edificio", "S", "%SEDE%"}, {"RMT_UBIF", "Número de ubicación", "I", ""},
               {"DIR_UBIC", "Dirección", "S", ""},      {"FEC_INGR", "Fecha de ingreso", "D", ""},
               {"COD_EMPL", "Empleado", "I", ""},       {"EXT_CORP", "Extensión", "S", "2%"}};
    QStringList saved;
    EXPECT_FALSE(Llamar(
        [&](TCustomForm& f) {
            auto& d = static_cast<TZQBE&>(f);
            // Orders by the first row and saves a query, so that the ordering list and the query
            // list are not empty in the picture.
            d.StringGrid1->SelectCell(1, 1);
            d.SpdBtnCriterioClick(d.SpdBtnCriterio);
            d.SpdBttnNuevaClick(d.SpdBttnNueva);
            QApplication::processEvents();
            const QString general = ScreensDir() + "/qbe_general.png";
            EXPECT_TRUE(d.Widget()->grab().save(general, "PNG"));
            d.PageControl1->SetActivePage(d.TSConsulta);
            d.CBAdicContr->SetChecked(true);
            d.SGAdicContr->SetCells(1, 1, "GER%");
            d.CBIndActiA->SetChecked(true);
            QApplication::processEvents();
            const QString filters = ScreensDir() + "/qbe_consultas.png";
            EXPECT_TRUE(d.Widget()->grab().save(filters, "PNG"));
            // Made wider, the criteria take the room.
            d.Widget()->resize(d.Widget()->size() + QSize(240, 0));
            QApplication::processEvents();
            const QString wideFilters = ScreensDir() + "/qbe_consultas_ancho.png";
            EXPECT_TRUE(d.Widget()->grab().save(wideFilters, "PNG"));
            d.PageControl1->SetActivePage(d.TSGeneral);
            QApplication::processEvents();
            const QString wide = ScreensDir() + "/qbe_general_ancho.png";
            EXPECT_TRUE(d.Widget()->grab().save(wide, "PNG"));
            saved << general << filters << wide << wideFilters;
            d.SpdBttnCancelar->Click();
            return mrNone;
        },
        false, true));
    for (const QString& file : saved) {
        // The picture is read back from disk. A missing or unreadable file gives an image of width
        // 0, so the size check covers a failed save as well.
        const QImage image(file);
        EXPECT_GT(image.width(), 636) << file.toStdString(); // wide enough for the columns
        EXPECT_GE(image.height(), 366) << file.toStdString();
    }
}
