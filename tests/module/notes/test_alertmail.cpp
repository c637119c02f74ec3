/*
 * Checks that saving an alert note marked for mail sends a message to the note's alternate user,
 * by posting the note in the notes form and reading what a local SMTP test server received. The
 * fixture puts mailbox data into GN_USUAR, the server's address into an ini file below TESMAR_ROOT
 * and note 1 with two attachments into the database. A test settles the port first, because
 * MailServerAt writes it to the ini, and calls SendAlert last, because it needs both the settings
 * and the note. The message boxes shown and the stored row are checked along with the mail.
 */
#include "NotesTestFixture.h"

#include "platform/rtl/DateUtils.h"
#include "support/smtp/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace notes_test;

namespace {

// Stored as the sender's mailbox password and, in one case, also the server's. Error texts and a
// raw message are searched for it, so it has to be a text that would not turn up there by chance.
const QString kMailboxPassword = QStringLiteral("clave-secreta-del-buzón");

// FRoot holds Version/textos.ini and FFiles the attached files; both directories are removed
// together with the fixture.
class AlertMailTest : public NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        // The address is stored with blanks around it, while the tests expect the bare one as
        // sender and login, so trimming is covered here.
        Sql("UPDATE GN_USUAR SET NOM_USUA = 'Administración', USU_MBOX = ' admin@andinas.test ', PAS_MBOX = "
            ":PST_PAS "
            "WHERE COD_USUA = 'ADMIN'",
            {Text("PST_PAS", kMailboxPassword)});
        Sql("UPDATE GN_USUAR SET USU_MBOX = 'salud@andinas.test' WHERE COD_USUA = 'OPERADOR'");
    }
    void TearDown() override {
        // The variable belongs to the whole process and would otherwise point later tests at a
        // directory that is gone.
        qunsetenv("TESMAR_ROOT");
        NotesTest::TearDown();
    }

    // Writes the mail settings anew; WriteOnly truncates, so a second call in the same test
    // replaces the port of the first. With `exchange` = S the mail goes out without a login, with
    // N the sender logs in with the mailbox.
    void MailServerAt(int port, const QString& exchange = QStringLiteral("S")) {
        QDir(FRoot.path()).mkpath("Version");
        QFile ini(FRoot.filePath("Version/textos.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral(
                "[CORREO]\r\nSERVIDOR=127.0.0.1\r\nPORT=%1\r\nUSEASSL=N\r\nUSEAEXCHANGE=%2\r\nUSETLS=N\r\n")
                .arg(port)
                .arg(exchange)
                .toUtf8());
    }
    /// Note 1 of FrmPelmar: an alert with a date, a priority, two note lines, a text and two files.
    void AlertNote() {
        AddNote(1, "ADMIN", "U", QString(), QString(), "FrmPelmar", "Extintores vencidos");
        Sql("UPDATE GN_NOTAS SET ALE_NOTA = 'S', MOS_NOTA = 'S', PRI_ALER = '0', FEC_ALER = :PDT_FEC, "
            "DES_NOT1 = 'Piso 2, pasillo norte', DES_NOT3 = 'Avisar a mantenimiento', "
            "LIT_NOTA = :PST_LIT",
            {TParamValue{"PDT_FEC", TFieldType::ftDateTime, kFecha},
             Text("PST_LIT", "Primera línea\r\nSegunda línea")});
        // The files have to exist on disk, because the mail carries their content and not just the
        // path from GN_NFILE.
        for (const auto& [name, description, content] :
             {std::tuple{"a_plano.txt", "Plano del piso", "plano"},
              std::tuple{"b_acta.txt", "Acta de visita", "acta"}}) {
            QFile file(FFiles.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
            AddFile(1, FFiles.filePath(name), description);
        }
    }
    /// Edits note 1 as a user would: the alternate user, "Correo", then saves it `posts` times.
    /// `messages` message boxes are expected while it saves.
    void SendAlert(int posts = 1, int messages = 0) {
        WithNotes([&](TFrmNotas& f) {
            ASSERT_TRUE(f.QryGnNotas->Locate("RMT_NOTA", 1));
            // Answers are queued before the first Post, since the boxes come up while Post is
            // still running.
            for (int i = 0; i < messages; ++i)
                driver.AnswerMessage(IDOK);
            for (int i = 0; i < posts; ++i) {
                // Needed in each round, as a successful Post leaves the dataset in browse state.
                f.QryGnNotas->Edit();
                F(f, "USU_ALTE")->SetAsString("OPERADOR");
                F(f, "COR_ALER")->SetAsString("S");
                f.QryGnNotas->Post();
            }
        });
    }

    const QDateTime kFecha{QDate(2027, 1, 15), QTime(8, 30)};
    QTemporaryDir FRoot;
    QTemporaryDir FFiles;
};

TEST_F(AlertMailTest, TheAlertGoesToTheAlternateUserWithTheNoteAndItsFilesWithoutLogin) {
    if (SmtpTestServer::Python().isEmpty()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    SmtpTestServer smtp;
    QString error;
    ASSERT_TRUE(smtp.Start({}, &error)) << error.toStdString();
    MailServerAt(smtp.Port());
    AlertNote();

    SendAlert(2); // posted twice, unchanged the second time: one message each time
    EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(" | ").toStdString();

    const QList<QJsonObject> received = smtp.Messages();
    ASSERT_EQ(received.size(), 2);
    // The recipient comes from USU_MBOX of OPERADOR, the alternate user set in SendAlert, not from
    // the note's own user.
    EXPECT_EQ(received[0]["rcpt_tos"].toArray(), (QJsonArray{"salud@andinas.test"}));
    EXPECT_FALSE(received[0]["authenticated"].toBool()) << "USEAEXCHANGE = S sends without login";
    const QJsonObject mail = received[0]["message"].toObject();
    EXPECT_EQ(mail["subject"].toString(), "Extintores vencidos");
    EXPECT_EQ(mail["from_address"].toString(), "admin@andinas.test");
    EXPECT_EQ(mail["from_display"].toString(), "Administración");
    QString text;
    QStringList files, contents;
    for (const QJsonValue& part : mail["parts"].toArray()) {
        const QJsonObject p = part.toObject();
        if (p["disposition"].toString() == "attachment") {
            files << p["filename"].toString();
            // The server hands over attachment content as base64, so it is decoded before it is
            // compared.
            contents << QString::fromUtf8(QByteArray::fromBase64(p["data_base64"].toString().toLatin1()));
        } else if (p.contains("text")) {
            text = p["text"].toString();
        }
    }
    EXPECT_EQ(files, (QStringList{"a_plano.txt", "b_acta.txt"}));
    EXPECT_EQ(contents, (QStringList{"plano", "acta"}));
    QStringList lines = text.split(QRegularExpression("\r\n|\n"));
    // Blank lines at the end are dropped, so the comparison does not depend on how the last line
    // of the mail is closed.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // PRI_ALER 0 reads Alta, the note lines keep their own numbers, and each file name is followed
    // by its description.
    const QStringList expected{"",
                               "Fecha: " + DateTimeToStr(kFecha),
                               "Prioridad: Alta",
                               "",
                               "1: Piso 2, pasillo norte",
                               "3: Avisar a mantenimiento",
                               "Texto: ",
                               "Primera línea",
                               "Segunda línea",
                               "",
                               "",
                               "Archivo: a_plano.txt",
                               "Plano del piso",
                               "Archivo: b_acta.txt",
                               "Acta de visita"};
    EXPECT_EQ(lines.join(u'|').toStdString(), expected.join(u'|').toStdString());
    EXPECT_FALSE(smtp.RawMessage(0).contains(kMailboxPassword.toUtf8()));
    EXPECT_EQ(Rows("SELECT COR_ALER FROM GN_NOTAS WHERE RMT_NOTA = 1")[0][0].toString(), "S");
}

TEST_F(AlertMailTest, AnUnreachableServerIsToldAndTheNoteStaysSaved) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // The system picks a free port and the probe gives it up again, so nothing should be listening
    // when the form tries to connect.
    const int closedPort = probe.serverPort();
    probe.close();
    MailServerAt(closedPort, "N");
    AlertNote();
    SendAlert(1, 1);
    ASSERT_EQ(driver.Messages().size(), 1);
    const QString message = driver.Messages()[0];
    EXPECT_TRUE(message.startsWith("Imposible conectar con el servidor \"127.0.0.1\"\r"))
        << message.toStdString();
    // The text has to go on after the fixed first line, so a message without further detail fails
    // here.
    EXPECT_GT(message.size(), QStringLiteral("Imposible conectar con el servidor \"127.0.0.1\"\r").size());
    EXPECT_FALSE(message.contains(kMailboxPassword));
    const QList<QVariantList> stored =
        Rows("SELECT COR_ALER, USU_ALTE, ACT_ESTA FROM GN_NOTAS WHERE RMT_NOTA = 1");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toString(), "S");
    EXPECT_EQ(stored[0][1].toString().trimmed(), "OPERADOR");
    // AddNote stored the row with A; M shows that the edit reached the database although the mail
    // failed.
    EXPECT_EQ(stored[0][2].toString(), "M");
}

TEST_F(AlertMailTest, AUserWithoutMailboxSettingsSendsNothingAndIsToldNothing) {
    SmtpTestServer smtp;
    if (SmtpTestServer::Python().isEmpty()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    QString error;
    ASSERT_TRUE(smtp.Start({}, &error)) << error.toStdString();
    MailServerAt(smtp.Port());
    Sql("UPDATE GN_USUAR SET USU_MBOX = NULL, PAS_MBOX = '' WHERE COD_USUA = 'ADMIN'");
    AlertNote();
    SendAlert();
    EXPECT_TRUE(driver.Messages().isEmpty());
    // The server is running and its port is in the ini, so an empty inbox means that nothing was
    // sent, not that the connection failed.
    EXPECT_TRUE(smtp.Messages().isEmpty());
    EXPECT_EQ(Rows("SELECT COR_ALER FROM GN_NOTAS WHERE RMT_NOTA = 1")[0][0].toString(), "S");
}

TEST_F(AlertMailTest, WithoutExchangeTheSenderLogsInWithTheMailboxAndARefusalIsTold) {
    if (SmtpTestServer::Python().isEmpty()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    const struct {
        QString serverPassword;
        bool sent;
    } cases[] = {{kMailboxPassword, true}, {QStringLiteral("otra-clave"), false}};
    // The accepted login runs first, while no message box has been shown in this test yet.
    for (const auto& c : cases) {
        SmtpTestServer smtp;
        SmtpTestServer::Options options;
        options.User = QStringLiteral("admin@andinas.test");
        options.Password = c.serverPassword;
        options.AuthRequired = true;
        QString error;
        ASSERT_TRUE(smtp.Start(options, &error)) << error.toStdString();
        MailServerAt(smtp.Port(), "N");
        // AlertNote stores note 1 and its files again in each round, so those of the round before
        // have to go first.
        Sql("DELETE FROM GN_NOTAS");
        Sql("DELETE FROM GN_NFILE");
        AlertNote();
        SendAlert(1, c.sent ? 0 : 1);
        const QList<QJsonObject> received = smtp.Messages();
        ASSERT_EQ(received.size(), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_TRUE(received[0]["authenticated"].toBool());
            EXPECT_EQ(received[0]["login"].toString(), "admin@andinas.test");
            EXPECT_TRUE(driver.Messages().isEmpty());
        } else {
            ASSERT_FALSE(driver.Messages().isEmpty());
            const QString message = driver.Messages().last();
            EXPECT_TRUE(message.startsWith("Error enviando correo electrónico. \r\nEMailSendError: "))
                << message.toStdString();
            EXPECT_FALSE(message.contains(kMailboxPassword));
        }
        EXPECT_EQ(Rows("SELECT COR_ALER FROM GN_NOTAS WHERE RMT_NOTA = 1")[0][0].toString(), "S");
    }
}

} // namespace
