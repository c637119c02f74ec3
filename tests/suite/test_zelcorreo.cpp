/*
 * Sends mail through the FGenerarCorreo entry of ZelCorreo.dll and checks the outcomes: delivery
 * to a local SMTP server, a refusal told in a message, and a mailto address handed to a desktop
 * program. Each test first queues its dialog answers on the shared driver, in the order the
 * library will ask for them, and then calls the entry. The call returns once the dialogs are
 * answered, so results are read right after it. Settings and data files live under a temporary
 * root that the library finds through TESMAR_ROOT, and the sender comes from the ADMIN row that
 * the set-up fills.
 */
#include "SuiteTestFixture.h"

#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"
#include "support/smtp/SmtpTestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

using namespace suite_test;

namespace {

// The CR LF breaks matter: the first test expects the message body to show this statement on one
// line, with a space for each break.
const QString kCommandText =
    "SELECT COD_EMPR, RMT_UBIF, DIR_UBIC\r\nFROM SO_UBIFI\r\nWHERE COD_EMPR = 1\r\nORDER BY RMT_UBIF";
const QString kMailboxPassword = "clave-del-buzón";

// Each test gets its own temporary root, so the settings and data files of one do not reach the
// next.
class ZelCorreoTest : public SuiteServerTest {
protected:
    void SetUp() override {
        // Must come first: Sql() below needs the database copy it makes.
        SuiteServerTest::SetUp();
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        correo = Entry<FGenerarCorreoProc>("ZelCorreo.dll", "FGenerarCorreo");
        // A fatal failure in SetUp keeps the test body from running, so the tests call correo
        // without checking it again.
        ASSERT_NE(correo, nullptr);
        Sql("UPDATE GN_USUAR SET NOM_USUA = 'Administración', USU_MBOX = ' admin@tesmar.test ', PAS_MBOX = "
            ":PST_PAS "
            "WHERE COD_USUA = 'ADMIN'",
            {Text("PST_PAS", kMailboxPassword)});
    }
    void TearDown() override {
        // The environment belongs to the whole process and would otherwise still point later tests
        // at this test's folder.
        qunsetenv("TESMAR_ROOT");
        qunsetenv("TESMAR_OPENER");
        SuiteServerTest::TearDown();
    }

    // Writes the [CORREO] settings for a server on this machine. The file is flushed and closed
    // when ini goes out of scope, so it is complete before Call() runs.
    void MailServerAt(int port) {
        // Opening a QFile does not create missing folders.
        QDir(FRoot.path()).mkpath("Version");
        QFile ini(FRoot.filePath("Version/textos.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral(
                "[CORREO]\r\nSERVIDOR=127.0.0.1\r\nPORT=%1\r\nUSEASSL=N\r\nUSEAEXCHANGE=S\r\nUSETLS=N\r\n")
                .arg(port)
                .toUtf8());
    }
    /// Writes the message as a user would: recipients, the data attached or not.
    void AnswerMessage(const QString& to, bool attach, int button, const QString& screen = QString()) {
        // The handler runs later, inside Call(), so it copies the arguments; references to
        // temporaries passed in by the caller would be dead by then.
        driver.AnswerModal([=, this](TCustomForm& form) {
            Find<TEdit>(form, "EdtPara")->SetText(to);
            Find<TCheckBox>(form, "ChkAdjuntar")->SetChecked(attach);
            if (!screen.isEmpty()) Screen(form, screen);
            return button;
        });
    }
    void Call(const QString& commandText = kCommandText) {
        // The W() holders are temporaries that live until the end of this statement, which keeps
        // the strings valid for the whole call. The user is given in lower case although the row's
        // code is ADMIN.
        correo(0, Connection(), W("ZPelmar").get(), W("admin").get(), W(connection_test::kPassword).get(),
               W(commandText).get());
    }

    FGenerarCorreoProc correo = nullptr;
    QTemporaryDir FRoot;
};

TEST_F(ZelCorreoTest, SendsThroughTheSuiteMailServerWithTheDataAsCsv) {
    // Skipping before any answer is queued matters, because TearDown reports answers that were not
    // asked for.
    if (SmtpTestServer::Python().isEmpty()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    SmtpTestServer smtp;
    QString error;
    ASSERT_TRUE(smtp.Start({}, &error)) << error.toStdString();
    MailServerAt(smtp.Port());

    QString sender, subject;
    QStringList body;
    // Capturing by reference works here because the locals outlive Call(). The texts are copied
    // out while the dialog is up, as the form is at hand only inside the handler.
    driver.AnswerModal([&](TCustomForm& form) {
        sender = Find<TLabel>(form, "LblDe")->Caption();
        subject = Find<TEdit>(form, "EdtAsunto")->Text();
        body = Find<TMemo>(form, "MemMensaje")->Lines()->ToStringList();
        Find<TEdit>(form, "EdtPara")->SetText("jefe@empresa.test; auditoria@empresa.test");
        Find<TCheckBox>(form, "ChkAdjuntar")->SetChecked(true);
        Screen(form, "ZelCorreo");
        return mrOk;
    });
    // Answers the "sent" message that follows once the dialog is accepted with mrOk.
    driver.AnswerMessage(IDOK);
    Call();
    EXPECT_EQ(driver.Messages(), QStringList{"El correo fue enviado."});
    EXPECT_EQ(sender, "Administración <admin@tesmar.test>");
    EXPECT_EQ(subject, "Datos del programa ZPelmar");
    EXPECT_EQ(body,
              (QStringList{
                  "Programa: ZPelmar",
                  "Consulta: SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY "
                  "RMT_UBIF",
                  ""}));

    const QList<QJsonObject> received = smtp.Messages();
    // Fatal, because the lines below index the first message.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0]["rcpt_tos"].toArray(), (QJsonArray{"jefe@empresa.test", "auditoria@empresa.test"}));
    // The mailbox has a password, yet no log-in is expected with this server.
    EXPECT_FALSE(received[0]["authenticated"].toBool());
    const QJsonObject mail = received[0]["message"].toObject();
    EXPECT_EQ(mail["subject"].toString(), "Datos del programa ZPelmar");
    EXPECT_EQ(mail["from_address"].toString(), "admin@tesmar.test");
    EXPECT_EQ(mail["from_display"].toString(), "Administración");
    EXPECT_EQ(mail["to"].toArray(), (QJsonArray{"jefe@empresa.test", "auditoria@empresa.test"}));
    QString text;
    QByteArray csv;
    // An attachment is told by its disposition; another part that carries text is taken as the
    // body.
    for (const QJsonValue& part : mail["parts"].toArray()) {
        const QJsonObject p = part.toObject();
        if (p["disposition"].toString() == "attachment") {
            EXPECT_EQ(p["filename"].toString(), "ZPelmar.csv");
            csv = QByteArray::fromBase64(p["data_base64"].toString().toLatin1());
        } else if (p.contains("text")) {
            text = p["text"].toString();
        }
    }
    EXPECT_TRUE(text.contains("Programa: ZPelmar")) << text.toStdString();
    // The literal is split after the UTF-8 byte order mark because a hex escape takes in every hex
    // digit that follows: the C of COD_EMPR would be read as part of \xBF.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"
                               "COD_EMPR;RMT_UBIF;DIR_UBIC\r\n"))
        << csv.left(80).toStdString();
    // Read past the library, in the same ORDER BY, so that rows[0] corresponds to the first data
    // line.
    const QList<QVariantList> rows =
        Rows("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF");
    // mid(3) drops the three bytes of the mark, and skipping empty parts drops the piece after a
    // final CR LF. Two rows would thus give three lines, the header being the first.
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), rows.size() + 1);
    const QString address = rows[0][2].toString();
    // A field holding the separator is expected in quotes: number 5 with address Calle 1; piso 2
    // gives 1;5;"Calle 1; piso 2".
    const bool quoted = address.contains(';') || address.contains('"');
    EXPECT_EQ(lines[1],
              QStringLiteral("1;%1;%2").arg(rows[0][1].toInt()).arg(quoted ? '"' + address + '"' : address));
}

TEST_F(ZelCorreoTest, EachProblemIsToldAndTheMessageStaysOpenToCorrect) {
    // A port nobody listens on.
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe leaves that number with no
    // listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int closedPort = probe.serverPort();
    probe.close();
    MailServerAt(closedPort);

    const struct {
        const char* name;
        QString to;
        bool attach;
        QString commandText;
        QString userMailbox; // "" removes it
        // Just the start is compared, since the query and connection messages go on with details
        // of the failure.
        QString expected;    // start of the message shown
    } cases[] = {
        {"no recipient", " ; ", false, kCommandText, "admin@tesmar.test",
         "Escriba la dirección de correo del destinatario."},
        {"bad recipient", "jefe@empresa.test; jefe.empresa", false, kCommandText, "admin@tesmar.test",
         "La dirección \"jefe.empresa\" no es válida."},
        {"no mailbox", "jefe@empresa.test", false, kCommandText, "",
         "El usuario no tiene un buzón de correo configurado; use el programa de correo."},
        {"query fails", "jefe@empresa.test", true, "SELECT NADA FROM NO_EXISTE", "admin@tesmar.test",
         "No fue posible adjuntar los datos: "},
        {"server down", "jefe@empresa.test", false, kCommandText, "admin@tesmar.test",
         "Imposible conectar con el servidor \"127.0.0.1\"\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the row keeps its values: after "no mailbox" the next
        // case needs the mailbox back.
        Sql("UPDATE GN_USUAR SET USU_MBOX = :PST_MBOX, PAS_MBOX = :PST_PAS WHERE COD_USUA = 'ADMIN'",
            {Text("PST_MBOX", c.userMailbox),
             Text("PST_PAS", c.userMailbox.isEmpty() ? QString() : kMailboxPassword)});
        // Clears the messages and dialogs of the previous case, so the counts below belong to this
        // one.
        driver.Reset();
        AnswerMessage(c.to, c.attach, mrOk);
        driver.AnswerMessage(IDOK);
        driver.AnswerModal(mrCancel); // the message is shown again; the user gives up
        Call(c.commandText);
        ASSERT_EQ(driver.Messages().size(), 1);
        EXPECT_TRUE(driver.Messages()[0].startsWith(c.expected)) << driver.Messages()[0].toStdString();
        // No problem text may reveal the mailbox password.
        EXPECT_FALSE(driver.Messages()[0].contains(kMailboxPassword));
        // The three are the dialog, the problem message and the dialog again; two would mean it
        // was not reopened.
        EXPECT_EQ(driver.Met().size(), 3);
    }
}

TEST_F(ZelCorreoTest, DesktopMailProgramReceivesAMailtoAddressNamingTheDataFile) {
    const QString log = FRoot.filePath("opened.txt");
    const QString opener = FRoot.filePath("opener.sh");
    // This script takes the place of the mail program and stores its first argument. arg() fills
    // each %1 with the log path and leaves %s alone; printf adds no line end, so the file holds
    // the exact address.
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Written aside and renamed, so the file is never seen before its content.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(log).toUtf8());
    // Linux refuses to run a file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TESMAR_OPENER", opener.toUtf8());

    // mrYes chooses the desktop program. No message is expected afterwards, so no further answer
    // is queued.
    AnswerMessage("jefe@empresa.test", true, mrYes);
    Call();
    EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(" | ").toStdString();
    QFile opened(log);
    // The script runs as a separate process, so its file is awaited for up to 200 x 25 ms, about
    // five seconds.
    for (int i = 0; i < 200 && !opened.exists(); ++i)
        QThread::msleep(25);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << "the mail program was not started";
    const QUrl url(QString::fromUtf8(opened.readAll()));
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "jefe@empresa.test");
    const QUrlQuery query(url);
    // Without FullyDecoded some characters could stay percent-encoded and the comparison would
    // fail.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Datos del programa ZPelmar");
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("Programa: ZPelmar\r\nConsulta: SELECT COD_EMPR")) << body.toStdString();
    const int at = body.indexOf("Archivo de datos: ");
    ASSERT_GE(at, 0) << body.toStdString();
    // The label is 18 characters long. All that follows it is taken as the path, so the path has
    // to be the last thing in the body.
    const QString file = body.mid(at + 18).trimmed();
    EXPECT_TRUE(file.startsWith(FRoot.path())) << file.toStdString();
    // The data file must outlast the call, since the mail program reads it in its own time.
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBF"
                                         "COD_EMPR;RMT_UBIF;DIR_UBIC"));
}

} // namespace
