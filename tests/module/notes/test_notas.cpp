/*
 * Drives the notes form and the notes button against a live server and checks both what they show
 * and what ends up in the tables. A test first writes rows through the fixture's own database
 * connection, then queues on the driver the answers to the dialogs it expects, and only then
 * triggers the action that opens them. The form is modal, so its checks run inside a lambda while
 * it is shown, and values needed later are copied out through captured locals. Once the form has
 * closed, the stored rows are read back from the database, independently of the form's datasets.
 */
#include "NotesTestFixture.h"

#include "module/data/PostgresDemo.h"

#include "module/controls/Zdbcmcod.h"
#include "module/dialogs/ScreenShots.h"
#include "module/notes/ZNotas.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TFieldDefs.h"
#include "platform/dbctrls/TDBCheckBox.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/dbctrls/TDBGrid.h"
#include "platform/dbctrls/TDBLookupComboBox.h"
#include "platform/dbctrls/TDBNavigator.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/LayoutLook.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TTabSheet.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

using namespace notes_test;

namespace {

// Puts the notes fixture under a parameter, so a body written once with TEST_P runs once for each
// database engine.
class NotasEnMotores : public data_test::OnBothEngines<NotesTest> {};

// Bool() yields false and true, which makes two runs of each test; EngineName supplies the
// readable suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Motores, NotasEnMotores, ::testing::Bool(), data_test::EngineName);

// A note counts only if form, field and value match and it is either generic ("G") or the user's
// own ("U"). Note 1 exists twice here because numbers are counted per form, and the FrmOtra copy
// must not leak into FrmPelmar although it is generic.
TEST_P(NotasEnMotores, UsersSeeTheirOwnNotesAndGenericOnesOfTheSameFormFieldAndValue) {
    AddNote(1, "ADMIN", "U");                    // ADMIN's note about the whole form
    AddNote(2, "AUDITOR", "G", "COD_EMPR", "1"); // generic note about company 1
    AddNote(3, "AUDITOR", "U", "COD_EMPR", "2"); // AUDITOR's own note about company 2
    AddNote(1, "OPERADOR", "G", QString(), QString(), "FrmOtra");
    // One row is one question to PExistenNotas. An empty field asks about the form as a whole, a
    // filled one about the record with that value. With COD_EMPR = 1, OPERADOR gets true through
    // AUDITOR's generic note 2; with COD_EMPR = 2, ADMIN gets false because note 3 is AUDITOR's
    // own.
    const struct {
        const char* user;
        const char* field;
        const char* value;
        bool expected;
    } cases[] = {
        {"ADMIN", "", "", true},             // own form-level note
        {"admin", "", "", true},             // the user code is compared upper-cased
        {"OPERADOR", "", "", false},         // ADMIN's note is his own; the generic one is of another form
        {"AUDITOR", "", "", false},          // record notes never count for the form
        {"OPERADOR", "COD_EMPR", "1", true}, // generic record note, for every user
        {"ADMIN", "COD_EMPR", "2", false},   // someone else's user note
        {"AUDITOR", "COD_EMPR", "2", true},
        {"AUDITOR", "cod_empr", "2", true},
        {"ADMIN", "COD_EMPR", "3", false},
        {"ADMIN", "COD_EMPR", "", false}, // form notes never count for a record
    };
    // A new form for each question keeps the state of one answer from reaching the next.
    for (const auto& c : cases) {
        TFrmNotas* form = NewForm();
        EXPECT_EQ(form->PExistenNotas(&FOwner, connection, c.user, "FrmPelmar", c.field, c.value, c.value),
                  c.expected)
            << c.user << " " << c.field << "=" << c.value;
    }

    // No list has -1 records, so the check also fails if the form was never shown and the lambda
    // never ran.
    int listed = -1;
    QString caption;
    // OPERADOR owns no note, so the single record listed for company 1 is the generic one. The
    // caption joins form title, field title and value with hyphens.
    WithNotes(
        [&](TFrmNotas& f) {
            listed = f.QryGnNotas->RecordCount();
            caption = f.Caption();
        },
        "COD_EMPR", "1", "OPERADOR");
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(caption, "Ubicaciones-Empresa-1");
    // Without a field the list holds form-level notes only, and the caption is the form title with
    // nothing joined to it.
    WithNotes([&](TFrmNotas& f) {
        listed = f.QryGnNotas->RecordCount();
        caption = f.Caption();
    });
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(caption, "Ubicaciones");
}

// The new number is the highest one plus one, not the count plus one nor the first gap: 1, 2, 5
// gives 6, not 4 or 3. An empty table gives 1.
TEST_P(NotasEnMotores, ANewNoteTakesTheHighestNumberPlusOneAndTheFormsDefaults) {
    const struct {
        QList<int> present;
        int expected;
    } cases[] = {{{}, 1}, {{1, 2, 5}, 6}};
    for (const auto& c : cases) {
        // Clearing at the start of a round, not at its end, leaves the last round's rows in place;
        // the query for note 6 after the loop depends on them.
        Sql("DELETE FROM GN_NOTAS");
        for (int n : c.present)
            AddNote(n, "AUDITOR", "U");
        int number = 0;
        WithNotes(
            [&](TFrmNotas& f) {
                f.QryGnNotas->Append();
                EXPECT_EQ(F(f, "TEM_NOTA")->AsString(), "7"); // the value text is the first topic
                F(f, "TEM_NOTA")->SetAsString("Revisión de extintores");
                f.QryGnNotas->Post();
                number = f.RmtNota();
            },
            "COD_EMPR", "7");
        EXPECT_EQ(number, c.expected);
        // StoredNumbers sorts ascending and the new number is the highest, so appending it at the
        // end gives the expected order.
        QList<int> expected = c.present;
        expected << c.expected;
        EXPECT_EQ(StoredNumbers(), expected);
    }
    // Only the last round stores a note 6, so this reads the row the form wrote, next to AUDITOR's
    // 1, 2 and 5.
    const QList<QVariantList> rows = Rows(
        "SELECT CAM_NOTA, CON_CAMP, USU_NOTA, USU_ALTE, TIP_ALER, ALE_NOTA, MOS_NOTA, COR_ALER, CUM_ALER, "
        "ACT_USUA, ACT_ESTA, FEC_NOTA FROM GN_NOTAS WHERE RMT_NOTA = 6");
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& r = rows[0];
    // Values are trimmed so that blanks padding a fixed-width column do not decide the comparison.
    // The first eleven columns are joined into one string; the twelfth, the date, varies from run
    // to run and is checked apart.
    QStringList stored;
    for (int i = 0; i < 11; ++i)
        stored << r[i].toString().trimmed();
    // ALE_NOTA = "N" resets the alert first, then the note is shown ("MOS_NOTA" = "S").
    EXPECT_EQ(stored.join(u'|').toStdString(), "COD_EMPR|7|ADMIN|ADMIN|U|N|S|N|N|ADMIN|A");
    EXPECT_FALSE(r[11].isNull());
}

// Covers two users picking the same number at once: the highest stored is 1, so the form goes for
// 2, finds it taken when it stores, and has to end up with 3.
TEST_P(NotasEnMotores, ANumberTakenByAnotherUserMeanwhileIsNotStoredTwice) {
    AddNote(1, "AUDITOR", "U");
    int number = 0;
    WithNotes([&](TFrmNotas& f) {
        // The form's own handler is kept and called first. Replacing it outright would drop the
        // form's work before a post, and the rival row has to arrive after that work for the
        // numbers to collide.
        const auto formCheck = f.QryGnNotas->BeforePost;
        // Another user stores note 2 right after this form read the highest number.
        f.QryGnNotas->BeforePost = [&, formCheck](TDataSet* d) {
            formCheck(d);
            AddNote(2, "AUDITOR", "U", QString(), QString(), "FrmPelmar", "Del otro usuario");
        };
        f.QryGnNotas->Append();
        F(f, "TEM_NOTA")->SetAsString("Mía");
        f.QryGnNotas->Post();
        // No pending change means that the note really reached the server under its new number and
        // is not left waiting in the client dataset.
        EXPECT_EQ(f.QryGnNotas->ChangeCount(), 0);
        // Read from the dataset and not from the table: the open form must know the final number
        // too, since attachments and employees are stored under it.
        number = F(f, "RMT_NOTA")->AsInteger();
    });
    EXPECT_EQ(number, 3);
    EXPECT_EQ(StoredNumbers(), (QList<int>{1, 2, 3}));
    // The numbers alone would also fit if the two notes had changed places; the topic proves that
    // 3 is this form's note and that the other user's 2 was not overwritten.
    const QList<QVariantList> mine = Rows("SELECT TEM_NOTA FROM GN_NOTAS WHERE RMT_NOTA = 3");
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0][0].toString().trimmed(), "Mía");
}

// Changing ALE_NOTA is enough to set the other alert fields and to enable or disable their
// controls; no post is involved. "S" gives priority "1", shown as "Media", and MOS_NOTA "S"; "N"
// empties date and priority and puts the flags back to "N".
TEST_P(NotasEnMotores, TheAlertFlagSetsAndClearsTheAlertFieldsAndControls) {
    WithNotes([&](TFrmNotas& f) {
        f.QryGnNotas->Append();
        EXPECT_FALSE(f.DBCmbPrioridad->Enabled());
        F(f, "ALE_NOTA")->SetAsString("S");
        EXPECT_EQ(F(f, "PRI_ALER")->AsString(), "1");
        EXPECT_EQ(F(f, "COR_ALER")->AsString(), "N");
        EXPECT_EQ(F(f, "CUM_ALER")->AsString(), "N");
        EXPECT_EQ(F(f, "MOS_NOTA")->AsString(), "S");
        EXPECT_TRUE(f.ChkBxAlertas->Checked());
        EXPECT_TRUE(f.DBCmbPrioridad->Enabled());
        EXPECT_TRUE(f.ChkBxCorreo->Enabled());
        EXPECT_EQ(f.DBCmbPrioridad->Text(), "Media");
        // Date and mail flag are given values first, so that finding them null and "N" afterwards
        // shows a real reset and not a value that was never touched.
        F(f, "FEC_ALER")->SetAsDateTime(QDateTime(QDate(2027, 1, 15), QTime(8, 0)));
        F(f, "COR_ALER")->SetAsString("S");
        F(f, "ALE_NOTA")->SetAsString("N");
        EXPECT_TRUE(F(f, "FEC_ALER")->IsNull());
        EXPECT_TRUE(F(f, "PRI_ALER")->IsNull());
        EXPECT_EQ(F(f, "COR_ALER")->AsString(), "N");
        EXPECT_EQ(F(f, "MOS_NOTA")->AsString(), "N");
        EXPECT_FALSE(f.DBCmbPrioridad->Enabled());
        EXPECT_FALSE(f.DBEdtFecha->Enabled());
        // An index of -1 means nothing is selected, so the cleared priority leaves no old text in
        // the combo box.
        EXPECT_EQ(f.DBCmbPrioridad->ItemIndex(), -1);
        // Drops the unfinished note, which has no topic and would be refused if it were posted.
        f.QryGnNotas->Cancel();
    });
}

// Date and priority are demanded only of an alert: the third case lacks both, but with "N" it is
// refused for its topic alone. The topic is demanded with or without an alert.
TEST_P(NotasEnMotores, ANoteWithoutTopicOrAnAlertWithoutDateOrPriorityIsRefused) {
    const struct {
        const char* alert;
        bool date;
        bool priority;
        bool topic;
        const char* message;
    } cases[] = {
        {"S", false, true, true, "No Existe Fecha de Control Para Cumplimiento de Alerta!!"},
        {"S", true, false, true, "No Existe Prioridad de Alerta!!"},
        {"N", false, false, false, "No Existe Tema/Objeto de NOTA/ALERTA!!!"},
        {"S", true, true, false, "No Existe Tema/Objeto de NOTA/ALERTA!!!"},
    };
    WithNotes([&](TFrmNotas& f) {
        for (const auto& c : cases) {
            f.QryGnNotas->Append();
            // The flag goes first because setting it rewrites the alert fields; a date or a
            // cleared priority set before it would be lost.
            F(f, "ALE_NOTA")->SetAsString(c.alert);
            if (c.date) F(f, "FEC_ALER")->SetAsDateTime(QDateTime(QDate(2027, 1, 15), QTime(8, 0)));
            // The flag "S" has already filled in priority "1", so a missing priority has to be
            // made by clearing it.
            if (!c.priority) F(f, "PRI_ALER")->Clear();
            if (c.topic) F(f, "TEM_NOTA")->SetAsString("Tema");
            // Stays empty when Post raises nothing, so a note wrongly accepted fails the
            // comparison of messages.
            QString message;
            try {
                f.QryGnNotas->Post();
            } catch (const Exception& e) {
                message = e.Message();
            }
            EXPECT_EQ(message, c.message);
            // After a refusal the note is still being inserted, which lets the user complete it
            // without typing it again.
            EXPECT_EQ(f.QryGnNotas->State(), dsInsert);
            // Leaves insert state so that the next case starts its own Append with nothing left
            // over.
            f.QryGnNotas->Cancel();
        }
    });
    EXPECT_TRUE(StoredNumbers().isEmpty());
}

// The first question is about the record, the second about its attachments, and a "no" to either
// keeps note, files and employees. Note 2 has a file and an employee of its own to show that a
// deletion does not reach beyond the chosen note.
TEST_P(NotasEnMotores, DeletingANoteAsksTwiceAndTakesItsAttachmentsAndEmployeesAlong) {
    const struct {
        int first, second;
        bool deleted;
    } cases[] = {{IDNO, 0, false}, {IDYES, IDNO, false}, {IDYES, IDYES, true}};
    for (const auto& c : cases) {
        // The last case deletes rows and each case inserts the same numbers again, so all three
        // tables start empty in every round.
        Sql("DELETE FROM GN_NOTAS");
        Sql("DELETE FROM GN_NFILE");
        Sql("DELETE FROM GN_CONOT");
        AddNote(1, "ADMIN", "U");
        AddNote(2, "ADMIN", "U");
        AddFile(1, "/tmp/plano.pdf", "Plano");
        AddFile(1, "/tmp/acta.pdf", "Acta");
        AddFile(2, "/tmp/otra.pdf", "De la nota 2");
        // Employees linked to each note: a deleted note takes its own along.
        for (const auto& [rmt, empleado] : {std::pair{1, 10006044.0}, {1, 10006045.0}, {2, 10006044.0}})
            Sql(QStringLiteral(
                    "INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL, ACT_USUA, ACT_ESTA) "
                    "VALUES ('FrmPelmar', :PIN_RMT, 1, :PFL_EMPL, 'ADMIN', 'A')"),
                {Int("PIN_RMT", rmt),
                 TParamValue{QStringLiteral("PFL_EMPL"), TFieldType::ftFloat, empleado}});
        // The answer is queued directly and not through WithNotes because the form is opened by
        // PVerNota, whose return value is under test as well.
        driver.AnswerModal(
            [&](TCustomForm& form) {
                auto& f = static_cast<TFrmNotas&>(form);
                // Delete acts on the current record. Locate makes that note 1, and the detail
                // dataset then holds its two files, not the three in the table.
                EXPECT_TRUE(f.QryGnNotas->Locate("RMT_NOTA", 1));
                EXPECT_EQ(f.QryGnNfile->RecordCount(), 2);
                driver.AnswerMessage(c.first);
                // Queued only when the first answer is yes; after a "no" the second question never
                // comes and its answer would be left over for a later message.
                if (c.second) driver.AnswerMessage(c.second);
                // A refused deletion can end in EAbort, the silent exception. It is caught here so
                // the lambda still returns mrOk and the form closes.
                try {
                    f.QryGnNotas->Delete();
                } catch (const EAbort&) {
                }
                return mrOk;
            },
            "TFrmNotas");
        TFrmNotas* form = NewForm();
        const QString changed = form->PVerNota(&FOwner, connection, "ADMIN", "FrmPelmar", 1);
        // PVerNota answers "S" when the note was deleted while the form was open and "N" when it
        // is still as it was.
        EXPECT_EQ(changed, c.deleted ? "S" : "N");
        EXPECT_EQ(StoredNumbers(), c.deleted ? (QList<int>{2}) : (QList<int>{1, 2}));
        // Three files are stored, two of them with note 1, so a deletion leaves one and a refusal
        // leaves all three.
        EXPECT_EQ(Rows("SELECT RMT_NOTA FROM GN_NFILE").size(), c.deleted ? 1 : 3);
        EXPECT_EQ(Rows("SELECT RMT_NOTA FROM GN_CONOT WHERE RMT_NOTA = 1").size(), c.deleted ? 0 : 2);
        EXPECT_EQ(Rows("SELECT RMT_NOTA FROM GN_CONOT WHERE RMT_NOTA = 2").size(), 1);
    }
    EXPECT_EQ(driver.Messages().first(), "Desea Eliminar el Registro?");
    EXPECT_TRUE(driver.Messages().contains(
        "La nota seleccionada contiene archivos asociados que serán eliminados.\r\nDesea continuar?"));
}

// The chosen path loses its surrounding blanks before it is stored, and the form fills in form,
// note number and state by itself.
TEST_P(NotasEnMotores, AnAttachmentIsStoredForTheCurrentNote) {
    // Number 4, with no lower ones present, makes sure that the attachment takes the current
    // note's number and not a default or a count.
    AddNote(4, "ADMIN", "U");
    WithNotes([&](TFrmNotas& f) {
        // The file dialog opens inside the edit button's handler, so its answer has to be waiting
        // before the click.
        driver.AnswerFile("  /tmp/informe.pdf  ");
        f.QryGnNfile->Append();
        f.DBGrdArchivosEditButtonClick(f.DBGrdArchivos);
        f.QryGnNfile->FieldByName("DES_FILE")->SetAsString("Informe");
        f.QryGnNfile->Post();
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 1);
    });
    const QList<QVariantList> rows =
        Rows("SELECT FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE, ACT_ESTA FROM GN_NFILE");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString().trimmed(), "FrmPelmar");
    EXPECT_EQ(rows[0][1].toInt(), 4);
    EXPECT_EQ(rows[0][2].toString(), "/tmp/informe.pdf");
    EXPECT_EQ(rows[0][3].toString(), "Informe");
    EXPECT_EQ(rows[0][4].toString(), "A");
}

// An attachment is stored under its note's number, and a new note has none until it is posted.
// Until then the file list must be empty and closed to inserts, or a file could land under note 4,
// which was current before.
TEST_P(NotasEnMotores, ANewNotesAttachmentsWaitForItsNumberAndNoneGoUnderAnotherNote) {
    AddNote(4, "ADMIN", "U");
    AddFile(4, "/tmp/plano.pdf", "Plano");
    // Clicks the navigator's real button, so the test passes through whatever the form hangs on
    // the navigator and not only through the dataset.
    const auto pulsar = [](TDBNavigator* n, TNavigateBtn b) { n->Buttons(b)->Button()->click(); };
    WithNotes([&](TFrmNotas& f) {
        ASSERT_EQ(f.QryGnNfile->RecordCount(), 1);
        pulsar(f.DBNvgNotas, nbInsert);
        ASSERT_EQ(f.QryGnNotas->State(), dsInsert);
        // The page of the new note does not show the previous note's files...
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 0);
        // ...and takes none until the note is stored.
        driver.AnswerMessage(IDOK);
        pulsar(f.DBNvgArchivos, nbInsert);
        EXPECT_EQ(driver.Messages().value(0), "Guarde la nota antes de adjuntarle archivos.");
        // The refused insert leaves the file dataset browsing, with no half-made row behind.
        EXPECT_EQ(f.QryGnNfile->State(), dsBrowse);
        // Cancelled: the previous note shows its own file again.
        pulsar(f.DBNvgNotas, nbCancel);
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 1);

        pulsar(f.DBNvgNotas, nbInsert);
        F(f, "TEM_NOTA")->SetAsString("Inspección");
        pulsar(f.DBNvgNotas, nbPost);
        ASSERT_EQ(f.QryGnNotas->State(), dsBrowse);
        // Note 5 is now stored and still shows no files, so the insert that follows is accepted
        // and belongs to it.
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 0);
        pulsar(f.DBNvgArchivos, nbInsert);
        driver.AnswerFile("/tmp/informe.pdf");
        f.DBGrdArchivosEditButtonClick(f.DBGrdArchivos);
        f.QryGnNfile->FieldByName("DES_FILE")->SetAsString("Informe");
        pulsar(f.DBNvgArchivos, nbPost);
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 1);
    });
    // Checks that the warning and the file dialog both really appeared: an answer nobody asked for
    // would still be queued.
    EXPECT_EQ(driver.Pending(), 0);
    // Note 4 keeps its single file, and the new one is under 5, the highest number plus one.
    const QList<QVariantList> rows = Rows("SELECT RMT_NOTA, DES_FILE FROM GN_NFILE ORDER BY RMT_NOTA");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toInt(), 4);
    EXPECT_EQ(rows[0][1].toString(), "Plano");
    EXPECT_EQ(rows[1][0].toInt(), 5);
    EXPECT_EQ(rows[1][1].toString(), "Informe");
}

TEST_P(NotasEnMotores, ThePagesAndTheGridAsDrawn) {
    AddNote(1, "ADMIN", "U");
    // No WHERE is needed: the fixture emptied the table, so note 1 is the only row.
    Sql("UPDATE GN_NOTAS SET DES_NOT1 = 'Extintor del piso 2 vencido', ALE_NOTA = 'S', PRI_ALER = '0', "
        "FEC_ALER = '2027-01-15 08:00:00', LIT_NOTA = 'Revisar con el proveedor.'");
    AddFile(1, "/tmp/plano.pdf", "Plano del piso");
    WithNotes([&](TFrmNotas& f) {
        EXPECT_FALSE(f.DBGrid1->Visible());
        EXPECT_EQ(f.PgeCtrlNotas->ActivePageIndex(), 0);
        EXPECT_EQ(f.DBLkpCmbBxUsuario->Items()->Count(), f.QryUsuarios->RecordCount());
        // Saves a picture of each of the three pages. The pictures are for looking at; no
        // expectation here compares them.
        for (int page = 0; page < 3; ++page) {
            f.PgeCtrlNotas->SetActivePageIndex(page);
            dialogs_test::SaveScreen(f.Widget(), QStringLiteral("notas_%1").arg(page));
        }
        // The grid takes the place of the pages: one is shown while the other is hidden.
        f.SpdBttnGrillaClick(f.SpdBttnGrilla);
        EXPECT_TRUE(f.DBGrid1->Visible());
        EXPECT_FALSE(f.PgeCtrlNotas->Visible());
        dialogs_test::SaveScreen(f.Widget(), QStringLiteral("notas_grilla"));
    });
}

// Growth is passed on one to one: 200 wider and 150 higher for the window means the same for
// pages, file list and grid, while the text lines gain only the width.
TEST_P(NotasEnMotores, TheWindowGrowsItsPagesListAndLinesAndNeverShrinksBelowItsSize) {
    AddNote(1, "ADMIN", "U");
    AddFile(1, "/tmp/plano.pdf", "Plano del piso");
    WithNotes([&](TFrmNotas& f) {
        const QSize drawn(f.Width(), f.Height());
        const QSize pages(f.PgeCtrlNotas->Width(), f.PgeCtrlNotas->Height());
        const int line = f.DBEdtNota[0]->Width(), topic = f.DBEdtTema->Width();
        // The files page is brought to the front and events are processed before measuring, so
        // that the list has its laid-out size; the later measurement is taken the same way.
        f.PgeCtrlNotas->SetActivePage(f.TbShtArchivos);
        QCoreApplication::processEvents();
        const QSize files(f.DBGrdArchivos->Width(), f.DBGrdArchivos->Height());
        f.PgeCtrlNotas->SetActivePage(f.TbShtNotas);
        f.Widget()->resize(f.Widget()->width() + 200, f.Widget()->height() + 150);
        QCoreApplication::processEvents();
        EXPECT_EQ(QSize(f.PgeCtrlNotas->Width(), f.PgeCtrlNotas->Height()), pages + QSize(200, 150));
        EXPECT_EQ(f.DBEdtNota[0]->Width(), line + 200);
        EXPECT_EQ(f.DBEdtTema->Width(), topic + 200);
        dialogs_test::SaveScreen(f.Widget(), QStringLiteral("notas_ancha"));
        f.PgeCtrlNotas->SetActivePage(f.TbShtArchivos);
        QCoreApplication::processEvents();
        EXPECT_EQ(QSize(f.DBGrdArchivos->Width(), f.DBGrdArchivos->Height()), files + QSize(200, 150));
        f.SpdBttnGrilla->Click();
        QCoreApplication::processEvents();
        // The grid is compared with the size of the pages because it fills the same area once it
        // replaces them.
        EXPECT_EQ(QSize(f.DBGrid1->Width(), f.DBGrid1->Height()), pages + QSize(200, 150));
        EXPECT_EQ(layout_look::ControlsOutside(&f), "");

        // Asks for far less than the drawn size; the window must stop at the width and height it
        // was opened with.
        f.Widget()->resize(100, 100);
        QCoreApplication::processEvents();
        EXPECT_GE(f.Width(), drawn.width());
        EXPECT_GE(f.Height(), drawn.height());
    });
}

// ---- the button -----------------------------------------------------------------------------------

bool Shows(TZNotas& button, const char* picture) {
    // NOTASB is the picture for a key that has notes and NOTAS the one for none; the tests below
    // read the button's answer from it.
    return button.Glyph()->Image() == LoadBitmapResource(QString::fromLatin1(picture)).Image();
}

// The button hooks into the dataset's events without displacing handlers already there. The keys
// are 1, which has a generic note, then null, then 2, which has none.
TEST_P(NotasEnMotores, TheButtonFollowsItsDatasetAndKeepsTheDatasetsOwnHandlers) {
    AddNote(1, "AUDITOR", "G", "COD_EMPR", "1");
    auto* cds = new TClientDataSet(&FOwner);
    cds->FieldDefs().Add("COD_EMPR", TFieldType::ftInteger);
    cds->CreateDataSet();
    for (const QVariant& v : {QVariant(1), QVariant::fromValue(nullptr), QVariant(2)})
        cds->AppendRecord({v});
    int scrolls = 0, posts = 0;
    // Assigned before SetDataSet on purpose: these are the handlers the button has to keep calling
    // once it is attached.
    cds->AfterScroll = [&](TDataSet*) { ++scrolls; };
    cds->AfterPost = [&](TDataSet*) { ++posts; };

    TZNotas button(&FOwner);
    EXPECT_TRUE(Shows(button, "NOTAS"));
    EXPECT_EQ(button.Width(), 28);
    button.SetServidor(connection);
    button.SetUsuario("ADMIN");
    button.SetForma("FrmPelmar");
    button.SetCampo("COD_EMPR");
    button.SetDataSet(cds);

    cds->First();
    EXPECT_TRUE(Shows(button, "NOTASB"));
    cds->Next(); // null key: the picture stays
    EXPECT_TRUE(Shows(button, "NOTASB"));
    cds->Next();
    EXPECT_TRUE(Shows(button, "NOTAS"));
    cds->First();
    cds->Edit();
    cds->FieldByName("COD_EMPR")->SetAsInteger(1);
    cds->Post();
    EXPECT_TRUE(Shows(button, "NOTASB"));
    // First, Next, Next and First again make four scrolls. Posting the edited record adds none,
    // only the one post.
    EXPECT_EQ(scrolls, 4);
    EXPECT_EQ(posts, 1);

    // The next move goes to key 2, which has no notes, so a button still attached would change to
    // NOTAS.
    button.SetDataSet(nullptr);
    cds->Last();
    EXPECT_TRUE(Shows(button, "NOTASB")) << "a forgotten dataset no longer moves the picture";
}

// Answers are remembered by key value and not by record, and saving or deleting a note discards
// them.
TEST_P(NotasEnMotores, TheButtonAsksOncePerKeyValueUntilANoteIsSaved) {
    AddNote(1, "ADMIN", "U", "COD_EMPR", "1");
    auto* cds = new TClientDataSet(&FOwner);
    cds->FieldDefs().Add("COD_EMPR", TFieldType::ftInteger);
    cds->CreateDataSet();
    for (int v : {1, 1, 2, 1})
        cds->AppendRecord({v});
    TZNotas button(&FOwner);
    button.SetServidor(connection);
    button.SetUsuario("ADMIN");
    button.SetForma("FrmPelmar");
    button.SetCampo("COD_EMPR");
    button.SetDataSet(cds);

    // One step: the move to make, the picture expected after it, and how many server requests it
    // may cost.
    struct Paso {
        void (TDataSet::*Mover)();
        const char* Picture;
        qint64 Asks;
    };
    auto walk = [&](std::initializer_list<Paso> pasos) {
        for (const Paso& p : pasos) {
            const qint64 before = Requests();
            (cds->*p.Mover)();
            EXPECT_TRUE(Shows(button, p.Picture)) << "record " << cds->RecNo();
            EXPECT_EQ(Requests() - before, p.Asks) << "record " << cds->RecNo();
        }
    };
    // The keys are 1, 1, 2, 1. The first 1 and the first 2 cost a request each; the second and
    // fourth records and the way back to 2 are answered from memory.
    walk({{&TDataSet::First, "NOTASB", 1},
          {&TDataSet::Next, "NOTASB", 0},
          {&TDataSet::Next, "NOTAS", 1},
          {&TDataSet::Next, "NOTASB", 0},
          {&TDataSet::Prior, "NOTAS", 0}});

    // A note saved for value 2 in a notes form of the process: the next scroll asks again.
    WithNotes(
        [](TFrmNotas& f) {
            // No topic is typed: the value text "2" becomes the topic by default, which is enough
            // for Post to accept the note.
            f.QryGnNotas->Append();
            f.QryGnNotas->Post();
        },
        "COD_EMPR", "2");
    // The walk resumes on the third record. Both 1 and 2 cost a request again although only 2 got
    // a note, so the whole memory was dropped; the last move to 1 is free once more.
    walk({{&TDataSet::Next, "NOTASB", 1}, {&TDataSet::Prior, "NOTASB", 1}, {&TDataSet::First, "NOTASB", 0}});
    ASSERT_EQ(StoredNumbers(), QList<int>({1, 2}));
    // ...and once it is deleted, the picture follows again.
    WithNotes(
        [this](TFrmNotas& f) {
            // One answer is enough here because the note has no attachments and the second
            // question is not asked.
            driver.AnswerMessage(IDYES);
            f.QryGnNotas->Delete();
        },
        "COD_EMPR", "2");
    ASSERT_EQ(StoredNumbers(), QList<int>({1}));
    walk({{&TDataSet::Last, "NOTASB", 1}, {&TDataSet::Prior, "NOTAS", 1}});
}

// Without a field the button opens the form's notes; with one it needs a dataset to take the key
// from, and raises an exception if there is none.
TEST_P(NotasEnMotores, TheButtonOpensTheNotesOfTheFormOrOfTheCurrentRecord) {
    AddNote(1, "ADMIN", "U");
    TZNotas button(&FOwner);
    button.SetServidor(connection);
    button.SetUsuario("ADMIN");
    button.SetForma("FrmPelmar");
    button.SetTituloForma("Ubicaciones");
    EXPECT_TRUE(button.ExistenNotas());

    QString caption;
    driver.AnswerModal(
        [&](TCustomForm& f) {
            caption = f.Caption();
            return mrOk;
        },
        "TFrmNotas");
    button.Click();
    EXPECT_EQ(caption, "Ubicaciones");
    EXPECT_TRUE(Shows(button, "NOTASB"));

    button.SetCampo("COD_EMPR");
    QString message;
    try {
        button.Click();
    } catch (const Exception& e) {
        message = e.Message();
    }
    EXPECT_EQ(message, "La propiedad DataSet no ha sido asiganda.");

    SClientDataSet* locations = Locations(connection, "QryLocations");
    button.SetCampo("RMT_UBIF");
    button.SetDataSet(locations);
    // The key is taken before the click as text, the form in which it must come back in the
    // caption, the stored value and the default topic.
    const QString rmt = QString::number(locations->FieldByName("RMT_UBIF")->AsInteger());
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& f = static_cast<TFrmNotas&>(form);
            caption = f.Caption();
            // The note is added while the button's own form is open, so the picture checked after
            // the click has to take it into account.
            f.QryGnNotas->Append();
            f.QryGnNotas->Post();
            return mrOk;
        },
        "TFrmNotas");
    button.Click();
    // The button was given no title for the field, and the caption carries the field name in its
    // place.
    EXPECT_EQ(caption, "Ubicaciones-RMT_UBIF-" + rmt);
    EXPECT_TRUE(Shows(button, "NOTASB"));
    const QList<QVariantList> rows =
        Rows("SELECT CAM_NOTA, CON_CAMP, TEM_NOTA FROM GN_NOTAS WHERE RMT_NOTA = 2");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString().trimmed(), "RMT_UBIF");
    EXPECT_EQ(rows[0][1].toString().trimmed(), rmt);
    EXPECT_EQ(rows[0][2].toString().trimmed(), rmt);
}

// Numbers, dates and strings become the text under which notes are stored and looked up; a type
// that cannot serve as a key, such as the boolean, gives an empty string. Float and date are
// compared through the conversion functions, so the test does not depend on separators.
TEST_P(NotasEnMotores, KeyValuesAsText) {
    auto* cds = new TClientDataSet(&FOwner);
    cds->FieldDefs().Add("I", TFieldType::ftInteger);
    cds->FieldDefs().Add("S", TFieldType::ftSmallint);
    cds->FieldDefs().Add("F", TFieldType::ftFloat);
    cds->FieldDefs().Add("D", TFieldType::ftDateTime);
    cds->FieldDefs().Add("T", TFieldType::ftString, 10);
    cds->FieldDefs().Add("B", TFieldType::ftBoolean);
    cds->CreateDataSet();
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    cds->AppendRecord({123456, -7, 2.5, when, "abc", true});
    const struct {
        const char* field;
        QString expected;
    } cases[] = {{"I", "123456"}, {"S", "-7"}, {"F", FloatToStr(2.5)}, {"D", DateTimeToStr(when)},
                 {"T", "abc"},    {"B", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TZNotas::ValorTexto(cds->FieldByName(c.field)), c.expected) << c.field;
}

} // namespace

namespace {

// Entering an employee code is enough: company and displayed name are looked up, and the note's
// form and number are added when the row is stored.
TEST_P(NotasEnMotores, LinkedEmployeesTakeTheNoteAndTheCompanyOfTheActiveContract) {
    // The join on company and code with ind_acti = 'A' leaves employees with an active contract,
    // and the ordering makes the one picked the same on each run.
    const QList<QVariantList> employees =
        Rows("SELECT a.cod_empr, a.cod_empl, a.nom_empl, a.ape_empl FROM bi_emple a, nm_contr b WHERE "
             "a.cod_empr = "
             "b.cod_empr AND a.cod_empl = b.cod_empl AND b.ind_acti = 'A' ORDER BY a.cod_empl LIMIT 1");
    ASSERT_EQ(employees.size(), 1);
    const QVariantList& e = employees[0];
    AddNote(3, "ADMIN", "U");
    WithNotes([&](TFrmNotas& f) {
        // While the note itself is being edited, its employees stay as they are.
        f.QryGnNotas->Edit();
        // The append is stopped with EAbort, which shows no message, and the employee dataset
        // stays in browse state.
        EXPECT_THROW(f.QryGnConot->Append(), EAbort);
        EXPECT_EQ(f.QryGnConot->State(), dsBrowse);
        f.QryGnNotas->Cancel();

        f.QryGnConot->Append();
        f.QryGnConot->FieldByName("COD_EMPL")->SetAsFloat(e[1].toDouble());
        EXPECT_EQ(f.QryGnConot->FieldByName("COD_EMPR")->AsInteger(), e[0].toInt());
        // The displayed name puts ape_empl before nom_empl, the reverse of the order in the query.
        const QString name = e[3].toString().trimmed() + " " + e[2].toString().trimmed();
        EXPECT_EQ(f.QryGnConotDtfNmbEmpleado->AsString(), name);
        f.QryGnConot->Post();
        EXPECT_EQ(f.QryGnConot->RecordCount(), 1);
        // Checked again after the post because the name is not typed in and must still be there
        // for a stored row.
        EXPECT_EQ(f.QryGnConotDtfNmbEmpleado->AsString(), name);
    });
    const QList<QVariantList> rows =
        Rows("SELECT FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL, ACT_USUA, ACT_ESTA FROM GN_CONOT");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString().trimmed(), "FrmPelmar");
    EXPECT_EQ(rows[0][1].toInt(), 3);
    EXPECT_EQ(rows[0][2].toInt(), e[0].toInt());
    EXPECT_EQ(rows[0][3].toDouble(), e[1].toDouble());
    EXPECT_EQ(rows[0][4].toString().trimmed(), "ADMIN");
    EXPECT_EQ(rows[0][5].toString(), "A");
}

} // namespace

namespace {

// A small script stands in for the desktop's opener and writes down the path it receives, so the
// test can see what was handed over without starting a real program.
TEST_P(NotasEnMotores, OpeningAnAttachmentHandsItToTheDesktopOrTellsWhyNot) {
    QTemporaryDir dir;
    const QString opened = dir.filePath("opened.txt");
    const QString script = dir.filePath("opener.sh");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written aside and renamed, so the file is never seen before its content.
        file.write(
            QStringLiteral("#!/bin/sh\necho \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(opened).toUtf8());
    }
    // The script needs the execute permission, which a newly written file does not have.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TESMAR_OPENER", script.toUtf8());
    const QString existing = dir.filePath("plano.txt");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plano");
    }
    AddNote(1, "ADMIN", "U");
    AddFile(1, existing, "Plano");
    AddFile(1, dir.filePath("no-existe.txt"), "Perdido");
    WithNotes([&](TFrmNotas& f) {
        // A failed ASSERT leaves only this lambda, so the environment variable is still removed
        // below and does not reach later tests.
        ASSERT_TRUE(f.QryGnNfile->Locate("DES_FILE", "Plano"));
        f.BttnAbrirClick(f.BttnAbrir);
        ASSERT_TRUE(f.QryGnNfile->Locate("DES_FILE", "Perdido"));
        // Queued only for the second file, which does not exist; opening the first must raise no
        // message.
        driver.AnswerMessage(IDOK);
        f.BttnAbrirClick(f.BttnAbrir);
    });
    qunsetenv("TESMAR_OPENER");
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_TRUE(driver.Messages()[0].startsWith("Error al Abrir el Archivo: "))
        << driver.Messages()[0].toStdString();
    EXPECT_TRUE(driver.Messages()[0].contains("no-existe.txt"));
    // The opener runs on its own; give it a moment to write what it was handed.
    for (int i = 0; i < 100 && !QFile::exists(opened); ++i)
        QThread::msleep(50);
    // The wait is at most 100 times 50 ms, five seconds. Since the script renames its finished
    // file into place, the content is complete as soon as the name exists.
    QFile result(opened);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The trim removes the line break that echo adds after the path.
    EXPECT_EQ(QString::fromUtf8(result.readAll()).trimmed(), existing);
}

} // namespace

namespace {

// All three notes belong to the same record and ADMIN may see each of them, so a count of 1 shows
// that the number narrows the list.
TEST_P(NotasEnMotores, OneNoteAloneIsShownUnderTheFormName) {
    AddNote(1, "ADMIN", "U", "COD_EMPR", "1");
    AddNote(2, "ADMIN", "U", "COD_EMPR", "1", "FrmPelmar", "La buscada");
    AddNote(3, "AUDITOR", "G", "COD_EMPR", "1");
    int count = -1;
    QString caption, topic;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& f = static_cast<TFrmNotas&>(form);
            count = f.QryGnNotas->RecordCount();
            topic = F(f, "TEM_NOTA")->AsString().trimmed();
            caption = f.Caption();
            // Insert and the movement buttons are missing: with a single note on show, it can be
            // edited or deleted but not left for another.
            EXPECT_EQ(f.DBNvgNotas->VisibleButtons(), NavButtons({nbDelete, nbEdit, nbPost, nbCancel}));
            return mrOk;
        },
        "TFrmNotas");
    NewForm()->PGenerarNotaUnica(&FOwner, connection, "admin", "FrmPelmar", "Ubicaciones", "COD_EMPR",
                                 "Empresa", "1", 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(topic, "La buscada");
    // The caption starts with the form's name, FrmPelmar, although the title Ubicaciones was
    // passed too; the ordinary list uses the title there.
    EXPECT_EQ(caption, "FrmPelmar-Empresa-1");
}

} // namespace
