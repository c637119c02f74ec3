// TCurlMailSender against a real SMTP server (aiosmtpd) on loopback.

#include "platform/mail/MailExceptions.h"
#include "platform/mail/TCurlMailSender.h"
#include "support/smtp/SmtpTestServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One value serves as login, envelope sender and From address, so the arrival test can compare all
// three with the same constant.
const QString kUser = QStringLiteral("alertas@example.com");
// The ñ lies outside ASCII, so a login succeeds only if client and server agree on the encoding of
// the password.
const QString kPassword = QStringLiteral("S3creto-ñ-9xq");

using Mode = SmtpTestServer::Mode;

// Common ground for the mail tests: certificates are made once per suite, while each test starts
// its own server and gets its own folder for attachments. The parameterized fixtures below derive
// from this class and inherit its suite set-up, so the statics are filled again for each of those
// suites.
class CurlMailSenderTest : public ::testing::Test {
protected:
    // A failure to make a certificate is not reported here; its text is kept in CertError, and
    // SetUp fails each test on the empty CertFile. Without a usable Python nothing is created, and
    // SetUp skips the tests before they look at the certificates.
    static void SetUpTestSuite() {
        if (SmtpTestServer::Python().isEmpty()) return;
        Certs = new QTemporaryDir;
        QString error;
        Localhost = MakeTestCertificate(Certs->path(), QStringLiteral("localhost"),
                                        QStringLiteral("DNS:localhost,IP:127.0.0.1"), &error);
        OtherHost = MakeTestCertificate(Certs->path(), QStringLiteral("otherhost"),
                                        QStringLiteral("DNS:otherhost"), &error);
        CertError = error;
    }
    // Deleting the QTemporaryDir also removes the certificate files from disk. The pointer goes
    // back to null for the next suite that inherits this set-up; after an early return from
    // SetUpTestSuite it is already null and the delete does nothing.
    static void TearDownTestSuite() {
        delete Certs;
        Certs = nullptr;
    }

    // Both a skip and a fatal assertion raised here keep the test body from running, so the bodies
    // can use the certificates without checking them.
    void SetUp() override {
        if (SmtpTestServer::Python().isEmpty()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
        ASSERT_FALSE(Localhost.CertFile.isEmpty()) << CertError.toStdString();
        ASSERT_FALSE(OtherHost.CertFile.isEmpty()) << CertError.toStdString();
    }

    /// Starts `server` in `mode` with the test user and the localhost certificate.
    void StartServer(SmtpTestServer& server, Mode mode, TestCertificate cert = Localhost,
                     bool authRequired = false) {
        // ASSERT_TRUE compiles only in a function returning void, so the server comes in by
        // reference. It belongs to the test and runs until the test's local variable is destroyed.
        QString error;
        ASSERT_TRUE(server.Start({mode, cert, kUser, kPassword, authRequired}, &error))
            << error.toStdString();
    }

    // The port is read at this moment, so the tests start the server first. UseSSL and UseTLS are
    // never both set: ImplicitTls gives true/false, StartTls false/true and Plain false/false.
    // Authenticate keeps its default, under which the arrival test expects a login.
    TMailSettings SettingsFor(const SmtpTestServer& server, Mode mode) const {
        TMailSettings s;
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = server.Port();
        s.UseSSL = mode == Mode::ImplicitTls;
        s.UseTLS = mode == Mode::StartTls;
        s.User = kUser;
        s.Password = kPassword;
        // The server's own certificate acts as the trusted authority, so verification passes
        // without touching the system store.
        s.CaFile = Localhost.CertFile;
        s.TimeoutSeconds = 10;
        return s;
    }

    // The smallest message that can be sent: one recipient, one body line and no attachment.
    // Without attachments it is expected to travel as text/plain, not multipart/mixed.
    static TMailMessage SimpleMessage() {
        TMailMessage m;
        m.Subject = QStringLiteral("Alerta");
        m.FromAddress = kUser;
        m.FromName = QStringLiteral("Alertas");
        m.To = {QStringLiteral("jefe@example.com")};
        m.BodyLines = {QStringLiteral("Texto: revisar")};
        return m;
    }

    // The check is EXPECT because a fatal assertion cannot be used in a function that returns a
    // value. The QFile is closed when it goes out of scope, so the data is on disk before the
    // caller passes the path to Send. Empty data still leaves an existing file of length zero.
    QString WriteFile(const QString& name, const QByteArray& data) {
        const QString path = Files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(data);
        return path;
    }

    static QTemporaryDir* Certs;
    static TestCertificate Localhost;
    static TestCertificate OtherHost;
    static QString CertError;
    // Not static, unlike Certs: each test gets a new folder, removed together with the fixture
    // object, so file names cannot clash between tests.
    QTemporaryDir Files;
};

QTemporaryDir* CurlMailSenderTest::Certs = nullptr;
TestCertificate CurlMailSenderTest::Localhost;
TestCertificate CurlMailSenderTest::OtherHost;
QString CurlMailSenderTest::CertError;

// A value that is missing or is not an array yields an empty list, and an element that is not a
// string becomes an empty string.
QStringList ToStrings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out << e.toString();
    return out;
}

// Sends one message built from awkward values, then compares it at three levels: the envelope and
// session, the parts as the server's parser understood them, and finally the raw bytes.
TEST_F(CurlMailSenderTest, MessageArrivesAsWritten) {
    SmtpTestServer server;
    StartServer(server, Mode::StartTls);

    QByteArray binary;
    // Since 7 and 256 share no factor, any 256 consecutive steps produce each byte value once. The
    // data therefore holds NUL, CR and LF as well: i = 38 gives 266 % 256 = 10, a line feed.
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>((i * 7) % 256);
    const QString longName = QStringLiteral(
        "Evaluación de riesgos físicos y ergonómicos de la ubicación número ocho, año 2026.pdf");
    // Names, contents and the expected types further down are matched by index. The names try
    // accents, double quotes, a length that needs folding and a missing extension; the contents
    // try binary data, mixed line endings that must not be normalized, one very long run without
    // breaks and an empty file.
    const QStringList names = {QStringLiteral("señalización.pdf"), QStringLiteral("notas \"uno\".txt"),
                               longName, QStringLiteral("sin_extension")};
    const QList<QByteArray> contents = {binary, QByteArray("línea 1\r\nlínea 2\n"), QByteArray(70000, 'x'),
                                        QByteArray()};
    TMailMessage m;
    m.Subject =
        QStringLiteral("Revisión de ubicación física: señal de evacuación dañada en el pasillo número dos");
    m.FromAddress = kUser;
    m.FromName = QStringLiteral("José Núñez \"Pepe\"");
    m.To = {QStringLiteral("jefe@example.com"), QStringLiteral("otra@example.com")};
    // Each line tries one hazard of mail text: blank lines at both ends, leading dots and a lone
    // dot (which ends the data in SMTP unless it is escaped), trailing spaces, text that looks
    // like an encoded word, and 120 ñ, which take 240 bytes in UTF-8 and cannot fit in one short
    // line.
    m.BodyLines = {QString(),
                   QStringLiteral("Fecha: 22/12/2026"),
                   QStringLiteral("Prioridad: Media"),
                   QString(),
                   QStringLiteral("1: Revisar extintor del área de producción"),
                   QStringLiteral(".línea que empieza con punto"),
                   QStringLiteral("."),
                   QStringLiteral("termina con espacios  "),
                   QStringLiteral("a=b y =?UTF-8?Q?no?= es palabra codificada"),
                   QStringLiteral("Texto: ") + QString(120, QChar(0x00F1)) + QStringLiteral(" fin"),
                   QString(),
                   QString()};
    // Each attachment also adds two lines to the body, after the blank ones. The expected text is
    // therefore built from m.BodyLines later, once this loop has finished.
    for (int i = 0; i < names.size(); ++i) {
        m.Attachments << WriteFile(names[i], contents[i]);
        m.BodyLines << QStringLiteral("Archivo: ") + names[i] << QStringLiteral("Descripción %1").arg(i);
    }

    TCurlMailSender sender;
    const TMailSettings settings = SettingsFor(server, Mode::StartTls);
    sender.Connect(settings);
    // The Date header carries whole seconds only. A message sent at 10:00:05.9 reads as 10:00:05,
    // earlier than a start time taken at 10:00:05.8, so the window is widened by two seconds on
    // each side.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    sender.Send(m);
    sender.Disconnect();

    const QList<QJsonObject> received = server.Messages();
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(received.size(), 1);
    const QJsonObject& r = received[0];
    EXPECT_TRUE(r[QStringLiteral("tls")].toBool());
    EXPECT_EQ(r[QStringLiteral("tls_version")].toString(), QStringLiteral("TLSv1.3"));
    EXPECT_TRUE(r[QStringLiteral("authenticated")].toBool());
    EXPECT_EQ(r[QStringLiteral("login")].toString(), kUser);
    EXPECT_EQ(r[QStringLiteral("mail_from")].toString(), kUser);
    // These are the recipients of the SMTP envelope, which decide the delivery; the To header is a
    // separate list and is compared on its own below.
    EXPECT_EQ(ToStrings(r[QStringLiteral("rcpt_tos")]), m.To);

    const QJsonObject msg = r[QStringLiteral("message")].toObject();
    EXPECT_EQ(ToStrings(msg[QStringLiteral("defects")]), QStringList());
    EXPECT_EQ(msg[QStringLiteral("subject")].toString(), m.Subject);
    EXPECT_EQ(msg[QStringLiteral("from_display")].toString(), m.FromName);
    EXPECT_EQ(msg[QStringLiteral("from_address")].toString(), kUser);
    EXPECT_EQ(ToStrings(msg[QStringLiteral("to")]), m.To);
    EXPECT_EQ(msg[QStringLiteral("mime_version")].toString(), QStringLiteral("1.0"));
    EXPECT_TRUE(msg[QStringLiteral("message_id")].toString().contains(QStringLiteral("@example.com>")));
    const QDateTime sent = QDateTime::fromString(msg[QStringLiteral("date_iso")].toString(), Qt::ISODate);
    ASSERT_TRUE(sent.isValid()) << msg[QStringLiteral("date")].toString().toStdString();
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, QDateTime::currentDateTimeUtc().addSecs(2));
    EXPECT_EQ(msg[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));

    const QJsonArray parts = msg[QStringLiteral("parts")].toArray();
    // The text comes first and the attachments follow in the order they were added: 1 + 4 = 5
    // parts. The loop below relies on this when it reads parts[i + 1].
    ASSERT_EQ(parts.size(), 1 + names.size());
    const QJsonObject text = parts[0].toObject();
    EXPECT_EQ(text[QStringLiteral("content_type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(text[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    // join puts a newline between lines but none after the last, while the message ends each line:
    // "a" and "b" must arrive as "a\nb\n". The two blank lines at the end of the initial list have
    // to survive too.
    QString expectedBody = m.BodyLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    EXPECT_EQ(text[QStringLiteral("text")].toString(), expectedBody);

    const QStringList types = {QStringLiteral("application/pdf"), QStringLiteral("text/plain"),
                               QStringLiteral("application/pdf"), QStringLiteral("application/octet-stream")};
    for (int i = 0; i < names.size(); ++i) {
        const QJsonObject part = parts[i + 1].toObject();
        EXPECT_EQ(part[QStringLiteral("disposition")].toString(), QStringLiteral("attachment")) << i;
        EXPECT_EQ(part[QStringLiteral("filename")].toString(), names[i]) << i;
        EXPECT_EQ(part[QStringLiteral("content_type")].toString(), types[i]) << i;
        // The server reports the bytes in base64 because JSON cannot carry raw binary. Comparing
        // decoded bytes catches any change to line endings or to NUL bytes.
        EXPECT_EQ(QByteArray::fromBase64(part[QStringLiteral("data_base64")].toString().toLatin1()),
                  contents[i])
            << i;
    }

    // On the wire: CRLF only, lines within the recommended 78 characters, and no line ending in
    // blanks, which relays may strip.
    const QByteArray raw = server.RawMessage(0);
    ASSERT_FALSE(raw.isEmpty());
    // Each CRLF contains one LF, so equal counts mean that no line feed stands without its
    // carriage return.
    EXPECT_EQ(raw.count('\n'), raw.count("\r\n"));
    for (const QByteArray& line : raw.split('\n')) {
        // Splitting at LF leaves the CR at the end of each piece. It is dropped so that the limit
        // of 78 counts the visible characters and the blank check sees the real last one.
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        EXPECT_LE(bare.size(), 78) << bare.constData();
        EXPECT_FALSE(bare.endsWith(' ') || bare.endsWith('\t')) << bare.constData();
    }
}

// Name becomes the end of the test's name, so it must be unique within the suite and use only
// letters, digits and underscores.
struct TransportCase {
    const char* Name;
    Mode ServerMode;
    bool Authenticate;
    bool ExpectTls;
    bool ExpectLogin;
};

class CurlMailSenderTransport : public CurlMailSenderTest,
                                public ::testing::WithParamInterface<TransportCase> {};

// The mode decides both how the server listens and, through SettingsFor, which TLS flag the client
// sets. Only Authenticate is changed afterwards; user and password stay filled in, so the cases
// without login show that knowing them does not trigger one.
TEST_P(CurlMailSenderTransport, DeliversOverEachTransport) {
    const TransportCase& c = GetParam();
    SmtpTestServer server;
    StartServer(server, c.ServerMode);
    TMailSettings settings = SettingsFor(server, c.ServerMode);
    settings.Authenticate = c.Authenticate;

    TCurlMailSender sender;
    sender.Connect(settings);
    EXPECT_TRUE(sender.Connected());
    // Two messages on one connection setting: each arrives once.
    sender.Send(SimpleMessage());
    sender.Send(SimpleMessage());
    sender.Disconnect();
    EXPECT_FALSE(sender.Connected());

    const QList<QJsonObject> received = server.Messages();
    ASSERT_EQ(received.size(), 2);
    for (const QJsonObject& r : received) {
        EXPECT_EQ(r[QStringLiteral("tls")].toBool(), c.ExpectTls);
        if (c.ExpectTls) {
            EXPECT_EQ(r[QStringLiteral("tls_version")].toString(), QStringLiteral("TLSv1.3"));
        }
        EXPECT_EQ(r[QStringLiteral("authenticated")].toBool(), c.ExpectLogin);
        EXPECT_EQ(r[QStringLiteral("message")].toObject()[QStringLiteral("subject")].toString(),
                  QStringLiteral("Alerta"));
        EXPECT_EQ(r[QStringLiteral("message")].toObject()[QStringLiteral("content_type")].toString(),
                  QStringLiteral("text/plain"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CurlMailSenderTransport,
    ::testing::Values(TransportCase{"PlainWithLogin", Mode::Plain, true, false, true},
                      TransportCase{"StartTls", Mode::StartTls, true, true, true},
                      TransportCase{"ImplicitTls", Mode::ImplicitTls, true, true, true},
                      // The relay case: a password is known, yet no login is attempted.
                      TransportCase{"ExchangeWithoutLogin", Mode::Plain, false, false, false},
                      TransportCase{"ExchangeOverStartTls", Mode::StartTls, false, true, false}),
    [](const ::testing::TestParamInfo<TransportCase>& info) { return std::string(info.param.Name); });

// CaFile and ServerUsesOtherCert together choose what goes wrong. With different certificates on
// the two sides the trust check fails; with the otherhost certificate on both, trust holds and the
// host name is the remaining reason to refuse.
struct RefusedCase {
    const char* Name;
    Mode ServerMode;
    bool ServerUsesOtherCert; // server presents the "otherhost" certificate
    int CaFile;               // 0 = system store, 1 = localhost cert, 2 = otherhost cert
    bool ClientUsesTls;       // the client asks for STARTTLS
};

class CurlMailSenderRefused : public CurlMailSenderTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CurlMailSenderRefused, ConnectFailsAndNothingIsSent) {
    const RefusedCase& c = GetParam();
    SmtpTestServer server;
    StartServer(server, c.ServerMode, c.ServerUsesOtherCert ? OtherHost : Localhost);
    TMailSettings settings = SettingsFor(server, c.ServerMode);
    // SettingsFor would leave this false for a plain server, so the case that asks for STARTTLS
    // where none is offered depends on this override.
    settings.UseTLS = c.ClientUsesTls;
    // An empty CaFile selects the system store.
    settings.CaFile = c.CaFile == 0 ? QString() : c.CaFile == 1 ? Localhost.CertFile : OtherHost.CertFile;

    TCurlMailSender sender;
    // FAIL returns from the test, so the checks after the block run only once Connect has thrown.
    // An exception of another type is not caught here and fails the test as well.
    try {
        sender.Connect(settings);
        FAIL() << "Connect succeeded";
    } catch (const EMailConnectError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_NE(e.ErrorCode, 0);
        EXPECT_FALSE(e.Message().contains(kPassword));
    }
    EXPECT_FALSE(sender.Connected());
    // Send must not try to connect by itself after a failed Connect. The empty list that follows
    // confirms that neither call delivered a message.
    EXPECT_THROW(sender.Send(SimpleMessage()), EMailSendError);
    EXPECT_TRUE(server.Messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, CurlMailSenderRefused,
    ::testing::Values(RefusedCase{"UntrustedImplicit", Mode::ImplicitTls, false, 2, false},
                      RefusedCase{"UntrustedStartTls", Mode::StartTls, false, 2, true},
                      RefusedCase{"SelfSignedAgainstSystemStore", Mode::ImplicitTls, false, 0, false},
                      RefusedCase{"WrongHostName", Mode::ImplicitTls, true, 2, false},
                      RefusedCase{"WrongHostNameStartTls", Mode::StartTls, true, 2, true},
                      // STARTTLS asked for but not offered: no silent fall-back to plain text.
                      RefusedCase{"NoStartTlsOffered", Mode::Plain, false, 1, true}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.Name); });

// ExpectedCode is the libcurl result code that the exception carries in ErrorCode.
struct SendFailureCase {
    const char* Name;
    const char* Password;
    bool Authenticate;
    int ExpectedCode;
};

class CurlMailSenderSendFailure : public CurlMailSenderTest,
                                  public ::testing::WithParamInterface<SendFailureCase> {};

TEST_P(CurlMailSenderSendFailure, IsASendErrorWithoutThePassword) {
    const SendFailureCase& c = GetParam();
    SmtpTestServer server;
    // With a login required, the server refuses mail from a client that has not authenticated,
    // which is what the case without login needs in order to fail.
    StartServer(server, Mode::StartTls, Localhost, /*authRequired=*/true);
    TMailSettings settings = SettingsFor(server, Mode::StartTls);
    // The leak check below searches for this password, the one really configured, and not for
    // kPassword.
    settings.Password = QString::fromUtf8(c.Password);
    settings.Authenticate = c.Authenticate;

    TCurlMailSender sender;
    sender.Connect(settings); // reaching the server works; the login belongs to sending
    try {
        sender.Send(SimpleMessage());
        FAIL() << "Send succeeded";
    } catch (const EMailSendError& e) {
        EXPECT_EQ(e.ErrorCode, c.ExpectedCode) << e.Message().toStdString();
        const QString text = SendFailureText(e);
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Error enviando correo electrónico. \r\nEMailSendError: ")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(settings.Password));
    }
    // Disconnecting after a failed Send must not throw.
    sender.Disconnect();
    EXPECT_TRUE(server.Messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CurlMailSenderSendFailure,
    ::testing::Values(SendFailureCase{"WrongPassword", "Mala-Clave-77", true, 67},    // CURLE_LOGIN_DENIED
                      SendFailureCase{"NoLoginWhereRequired", "S3creto", false, 55}), // CURLE_SEND_ERROR
    [](const ::testing::TestParamInfo<SendFailureCase>& info) { return std::string(info.param.Name); });

// Covers two ways of not being reachable: a port that refuses at once and one that accepts but
// says nothing. Neither needs the Python server, so plain QTcpServer objects stand in for it.
TEST_F(CurlMailSenderTest, UnreachableServerIsAConnectErrorNamingTheHost) {
    // A port that was free a moment ago: nobody listens there.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close, because a QTcpServer that is not listening reports port 0.
    const int closedPort = closed.serverPort();
    closed.close();
    // A listener that never greets: the connection opens, the server stays silent.
    QTcpServer silent;
    // This object must stay alive during the loop. The operating system completes the TCP
    // connection for a listening socket even though the test never accepts it, so the client gets
    // through and then waits for a greeting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));

    const struct {
        const char* Name;
        int Port;
        int ExpectedCode;
    } cases[] = {
        {"refused", closedPort, 7},                            // CURLE_COULDNT_CONNECT
        {"silent", static_cast<int>(silent.serverPort()), 28}, // CURLE_OPERATION_TIMEDOUT
    };
    for (const auto& c : cases) {
        TMailSettings settings;
        settings.Host = QStringLiteral("127.0.0.1");
        settings.Port = c.Port;
        settings.User = kUser;
        settings.Password = kPassword;
        // Sets how long the silent case lasts: the wait ends after about a second with code 28.
        settings.TimeoutSeconds = 1;
        TCurlMailSender sender;
        try {
            sender.Connect(settings);
            // Records the failure without leaving the test, so the other case still runs.
            ADD_FAILURE() << c.Name << ": Connect succeeded";
        } catch (const EMailConnectError& e) {
            EXPECT_EQ(e.ErrorCode, c.ExpectedCode) << c.Name << ": " << e.Message().toStdString();
            const QString text = ConnectFailureText(settings.Host, e);
            EXPECT_TRUE(text.startsWith(QStringLiteral("Imposible conectar con el servidor \"127.0.0.1\"\r")))
                << text.toStdString();
            EXPECT_FALSE(text.contains(kPassword));
        }
        EXPECT_FALSE(sender.Connected()) << c.Name;
    }
}

// Malformed hosts must fail in Connect and malformed messages in Send. The server's message list
// at the end shows whether any of them got through.
TEST_F(CurlMailSenderTest, InvalidInputIsRefusedBeforeAnythingIsSent) {
    SmtpTestServer server;
    StartServer(server, Mode::Plain);
    const TMailSettings good = SettingsFor(server, Mode::Plain);

    for (const QString& host : {QString(), QStringLiteral("127.0.0.1/x"), QStringLiteral("user@127.0.0.1"),
                                QStringLiteral("a b"), QStringLiteral("127.0.0.1:25")}) {
        TMailSettings s = good;
        s.Host = host;
        TCurlMailSender sender;
        EXPECT_THROW(sender.Connect(s), EMailConnectError) << host.toStdString();
    }

    // This one sender takes the four refused messages and then the accepted one without a new
    // Connect, so a refusal must leave it usable.
    TCurlMailSender sender;
    sender.Connect(good);
    TMailMessage noRecipient = SimpleMessage();
    noRecipient.To.clear();
    EXPECT_THROW(sender.Send(noRecipient), EMailSendError);

    TMailMessage injected = SimpleMessage();
    // Placed unescaped in a RCPT command, this text would close the address, end the line and add
    // a second recipient.
    injected.To = {QStringLiteral("jefe@example.com>\r\nRCPT TO:<otro@example.com")};
    EXPECT_THROW(sender.Send(injected), EMailSendError);
    TMailMessage badFrom = SimpleMessage();
    badFrom.FromAddress = QString();
    EXPECT_THROW(sender.Send(badFrom), EMailSendError);

    TMailMessage missing = SimpleMessage();
    // The file is never created. Its absence is reported as EFOpenError with the full path, not as
    // EMailSendError.
    const QString path = Files.filePath(QStringLiteral("no existe.pdf"));
    missing.Attachments = {path};
    try {
        sender.Send(missing);
        FAIL() << "Send succeeded";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }

    // A subject with a line break cannot start a header of its own.
    TMailMessage header = SimpleMessage();
    header.Subject = QStringLiteral("Alerta\r\nBcc: intruso@example.com");
    sender.Send(header);
    const QList<QJsonObject> received = server.Messages();
    // One message after five calls to Send: the four refused ones left nothing behind.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(ToStrings(received[0][QStringLiteral("rcpt_tos")]),
              QStringList{QStringLiteral("jefe@example.com")});
    // Looks for Bcc at the start of a line, where it would be a header; the same letters may still
    // appear inside the subject.
    EXPECT_FALSE(server.RawMessage(0).contains("\r\nBcc:"));
}

} // namespace
