/*
 * Prints notes through PImprimirNota of ZelNota.dll and checks which notes are chosen and what
 * reaches the PDF. Rows go straight into GN_NOTAS, the driver answers the dialog, and a small
 * script set as TESMAR_OPENER records the file the desktop is asked to open. That recorded path
 * leads the tests to the PDF, whose text is read with pdftotext where it is installed. The tests
 * cover the notes of a form, the notes of one field value, and the cases where no file may be
 * written.
 */
#include "SuiteTestFixture.h"

#include "platform/ui/TLabel.h"
#include "platform/ui/TRadioGroup.h"

#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace suite_test;

namespace {

// The notes list's statement for the notes of a whole form.
const QString kFormNotes =
    "SELECT FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP,\r\nALE_NOTA, TIP_ALER, FEC_ALER, CUM_ALER,\r\n"
    "TEM_NOTA, PRI_ALER, COR_ALER, USU_NOTA,\r\nUSU_ALTE, FEC_NOTA, DES_NOT1, DES_NOT2,\r\n"
    "DES_NOT3, DES_NOT4, DES_NOT5, MOS_NOTA,\r\nLIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA\r\nFROM GN_NOTAS\r\n"
    "WHERE (UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA\r\nAND  UPPER(USU_NOTA) LIKE :PST_USU_NOTA\r\nAND CAM_NOTA IS "
    "NULL)\r\n"
    "OR (UPPER(TIP_ALER) = :PST_TIP_ALER\r\nAND UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA\r\nAND UPPER(CAM_NOTA) IS "
    "NULL)";

// The notes list's statement for the notes of one field value.
const QString kFieldNotes =
    "SELECT * FROM GN_NOTAS\r\nWHERE (UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA\r\nAND  UPPER(USU_NOTA) LIKE "
    ":PST_USU_NOTA\r\n"
    "AND  UPPER(CAM_NOTA) LIKE :PST_CAM_NOTA\r\nAND  UPPER(CON_CAMP) LIKE :PST_CON_CAMP)\r\n"
    "OR (UPPER(TIP_ALER) = :PST_TIP_ALER\r\nAND UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA\r\n"
    "AND UPPER(CAM_NOTA) LIKE :PST_CAM_NOTA\r\nAND UPPER(CON_CAMP) LIKE :PST_CON_CAMP)";

// The recorded path and the printed files lie under a root of the test's own, so the existence of
// FOpened means that this test's call opened something.
class ZelNotaTest : public SuiteServerTest {
protected:
    void SetUp() override {
        // Must come first: it starts the server and makes the database copy that Note() and
        // Connection() use.
        SuiteServerTest::SetUp();
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        FOpened = FRoot.filePath("opened.txt");
        const QString opener = FRoot.filePath("opener.sh");
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Written aside and renamed, so the file is never seen before its content.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(FOpened).toUtf8());
        // Closed before it is run, as Linux will not execute a file that is open for writing; the
        // execute permission is set next because a new file lacks it.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TESMAR_OPENER", opener.toUtf8());
        imprimir = Entry<PImprimirNotaProc>("ZelNota.dll", "PImprimirNota");
        ASSERT_NE(imprimir, nullptr);
    }
    void TearDown() override {
        // Process-wide settings, removed so that later tests do not run this test's script.
        qunsetenv("TESMAR_ROOT");
        qunsetenv("TESMAR_OPENER");
        SuiteServerTest::TearDown();
    }

    // Adds a note to the form UPELMAR. An empty field makes it a note of the whole form; otherwise
    // it belongs to the value "7" of that field.
    void Note(int number, const QString& user, const QString& type, const QString& field,
              const QString& subject, const QString& text) {
        // :PST_USU appears twice, so one parameter fills both user columns.
        Sql("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP, ALE_NOTA, TIP_ALER, TEM_NOTA, "
            "USU_NOTA, "
            "USU_ALTE, FEC_NOTA, DES_NOT1, LIT_NOTA, MOS_NOTA) VALUES ('UPELMAR', :PIN_RMT, :PST_CAM, "
            ":PST_CON, 'N', "
            ":PST_TIP, :PST_TEM, :PST_USU, :PST_USU, '2026-05-06 08:15:00', 'Primera línea', :PST_LIT, 'S')",
            {Int("PIN_RMT", number), Text("PST_CAM", field),
             Text("PST_CON", field.isEmpty() ? QString() : "7"), Text("PST_TIP", type),
             Text("PST_TEM", subject), Text("PST_USU", user), Text("PST_LIT", text)});
        // The form statement looks for CAM_NOTA IS NULL, which an empty text would not satisfy, so
        // the columns are set to NULL explicitly. The row is found by its number alone, so numbers
        // must differ within a test.
        if (field.isEmpty())
            Sql("UPDATE GN_NOTAS SET CAM_NOTA = NULL, CON_CAMP = NULL WHERE RMT_NOTA = :PIN_RMT",
                {Int("PIN_RMT", number)});
    }
    // The two empty texts are the field and its value, which asks for the notes of the whole form.
    // The W() temporaries last until the call returns.
    void Print(const QString& commandText = kFormNotes) {
        imprimir(0, Connection(), W("admin").get(), W("UPelmar").get(), W("").get(), W("").get(),
                 W("Ubicación Física").get(), W(commandText).get());
    }
    /// The file the desktop was asked to open; "" when it was not.
    QString Opened() {
        // The script is a separate process, so its file is awaited for up to 200 x 25 ms, about
        // five seconds. When nothing was opened the whole wait passes before "" comes back.
        QFile file(FOpened);
        for (int i = 0; i < 200 && !file.exists(); ++i)
            QThread::msleep(25);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    PImprimirNotaProc imprimir = nullptr;
    QTemporaryDir FRoot;
    QString FOpened;
};

TEST_F(ZelNotaTest, FormNotesArePrintedToAPdfTheDesktopOpens) {
    QStringList longText;
    for (int i = 1; i <= 120; ++i)
        longText << QStringLiteral("Renglón %1 del informe de extintores y señalización").arg(i);
    // Expected are note 1, the user's own, and note 2, another user's but of type G. Note 3 is
    // another user's of type U and note 4 is tied to a field, so both stay out and the caption
    // says 2.
    Note(1, "ADMIN", "U", "", "Revisión de extintores", longText.join("\n"));
    Note(2, "OTRO", "G", "", "Simulacro general de evacuación", "Para todas las sedes.");
    Note(3, "OTRO", "U", "", "Nota privada de otro usuario", "No se imprime.");
    Note(4, "ADMIN", "U", "RMT_UBIF", "Nota de un registro", "No se imprime con las del formulario.");

    QString shown;
    driver.AnswerModal([&](TCustomForm& form) {
        shown = Find<TLabel>(form, "LblNotas")->Caption();
        // The dialog starts on the PDF choice, and the handler accepts it unchanged.
        EXPECT_EQ(Find<TRadioGroup>(form, "RgDestino")->ItemIndex(), 0);
        Screen(form, "ZelNota");
        return mrOk;
    });
    Print();
    EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(" | ").toStdString();
    EXPECT_EQ(shown, "2 notas de Ubicación Física");

    const QString pdf = Opened();
    ASSERT_FALSE(pdf.isEmpty()) << "the desktop was not asked to open the PDF";
    EXPECT_TRUE(pdf.startsWith(FRoot.path() + "/zdblocal/Notas/Notas_UPelmar_")) << pdf.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    // Counts the page objects. The lookahead rejects "/Type /Pages", the node that groups them,
    // and Latin-1 turns each byte into one character, so binary content does no harm. It relies on
    // those objects being readable in the file.
    const int pages = int(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
    EXPECT_GE(pages, 2) << "120 lines of text do not fit on one page";
    // Keeps a copy, since the root is deleted with the fixture. The screens folder exists by now
    // because Screen() made it in the handler.
    QFile::copy(pdf, qEnvironmentVariable("TESMAR_BINARY_DIR", QDir::tempPath()) + "/screens/ZelNota.pdf");

    // A PDF reader opens it and finds the notes' text.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // Without the tool the test ends here, and the checks made so far decide its result.
    if (pdftotext.isEmpty()) return;
    QProcess reader;
    reader.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // pdftotext ends each page with a form feed, which confirms the count made from the raw file.
    EXPECT_EQ(text.count('\f'), pages);
    for (const char* expected : {"Notas - Ubicación Física", "Nota 1: Revisión de extintores",
                                 "Renglón 120 del informe de extintores y señalización",
                                 "Nota 2: Simulacro general de evacuación", "Impreso por admin"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("Nota privada de otro usuario"));
    EXPECT_FALSE(text.contains("Nota de un registro"));
}

TEST_F(ZelNotaTest, NothingToPrintCancelAndNoPrinterWriteNoFile) {
    // With no notes a message comes at once; a dialog would find no answer queued for it.
    driver.AnswerMessage(IDOK);
    Print();
    ASSERT_EQ(driver.Messages(), QStringList{"No hay notas para imprimir."});

    Note(1, "ADMIN", "U", "", "Revisión", "Texto");
    // Drops the first message, so that the check after the cancelled print sees its own messages.
    driver.Reset();
    driver.AnswerModal(mrCancel);
    Print();
    EXPECT_TRUE(driver.Messages().isEmpty());

    // Tried just on machines without printers; elsewhere this choice could send the notes to a
    // real one.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        driver.AnswerModal([](TCustomForm& form) {
            Find<TRadioGroup>(form, "RgDestino")->SetItemIndex(1);
            return mrOk;
        });
        driver.AnswerMessage(IDOK);
        Print();
        EXPECT_EQ(driver.Messages(), QStringList{"No hay impresoras instaladas en este equipo."});
    }
    // An empty folder is accepted; a file in it means that one of the runs above wrote something.
    EXPECT_FALSE(QDir(FRoot.filePath("zdblocal/Notas")).exists() &&
                 !QDir(FRoot.filePath("zdblocal/Notas")).isEmpty());
    // Looks at the file directly, because Opened() would wait its full five seconds for a file
    // that must not come.
    EXPECT_FALSE(QFile::exists(FOpened));

    // Without the list's statement the form's notes of the user are printed all the same.
    driver.Reset();
    driver.AnswerModal(mrOk);
    // The empty text overrides the default statement kFormNotes.
    Print(QString());
    EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(" | ").toStdString();
    EXPECT_TRUE(Opened().endsWith(".pdf"));
}

TEST_F(ZelNotaTest, FieldNotesArePrintedForThatValueOnly) {
    // Note 1 has no field and must stay out. Notes 2 and 3 hold the field name in different case,
    // yet both must be found; note 3 belongs to another user but is of type G.
    Note(1, "ADMIN", "U", "", "Nota del formulario", "No se imprime con las del registro.");
    Note(2, "ADMIN", "U", "rmt_ubif", "Extintor vencido en la sede 7", "Cambiar antes del viernes.");
    Note(3, "OTRO", "G", "RMT_UBIF", "Aviso general de la sede 7", "Para todos.");
    QString shown;
    driver.AnswerModal([&](TCustomForm& form) {
        shown = Find<TLabel>(form, "LblNotas")->Caption();
        return mrOk;
    });
    // Called directly because Print() leaves field and value empty. The user and field are given
    // in a case other than some of the rows hold.
    imprimir(0, Connection(), W("Admin").get(), W("UPelmar").get(), W("rmt_ubif").get(), W("7").get(),
             W("Ubicación Física").get(), W(kFieldNotes).get());
    EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(" | ").toStdString();
    EXPECT_EQ(shown, "2 notas de Ubicación Física");
    const QString pdf = Opened();
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) return;
    QProcess reader;
    reader.start(pdftotext, {pdf, "-"});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // The printed label keeps the field name as it was passed, followed by the value.
    EXPECT_TRUE(text.contains("rmt_ubif: 7")) << text.toStdString();
    EXPECT_TRUE(text.contains("Nota 2: Extintor vencido en la sede 7"));
    EXPECT_TRUE(text.contains("Nota 3: Aviso general de la sede 7"));
    EXPECT_FALSE(text.contains("Nota del formulario"));
}

} // namespace
