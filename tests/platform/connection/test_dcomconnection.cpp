// The connection component against a real server on a demo database: in process and over TCP
// (with TLS when the server offers it), its events, the host log-in, deferred opening while a form
// is read, the log-in prompt, and what happens when no server can be reached.

#include "ConnectionTestServer.h"
#include "platform/connection/TDCOMConnection.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

using namespace connection_test;

namespace {

// Runs TDCOMConnection against a real application server, with a new copy of the demo database for
// each test. A blank computer name leads to the server installed in this process, which must be
// there before the connection opens; a name with host and port leads to a TcpServer that the test
// owns. The ProgramLogin helper calls LogIn, which opens the connection by itself, and sends the
// session it gets back to the server, after which CompanyNames can read through a dataset. The
// installed server, the starter and the log-in dialog are shared by the process, so TearDown
// clears them.
[[maybe_unused]] ::testing::Environment* const gQt =
    ::testing::AddGlobalTestEnvironment(new QtCoreEnvironment);

class DCOMConnection : public ::testing::Test {
protected:
    void SetUp() override { FFile = NewDemoDatabase(); }
    // The starter and the dialog procedure set by some tests capture local variables by reference.
    // Clearing them here keeps a later test from calling into a finished one, or from finding a
    // server on another test's database.
    void TearDown() override {
        RemoveInProcessServer();
        TDCOMConnection::SetEmbeddedServerStarter({});
        TDCOMConnection::SetLoginDialogProc({});
    }

    /// Logs in as the host and runs the program log-in; returns its result code.
    static int ProgramLogin(TDCOMConnection& connection) {
        // No Open() comes first: LogIn connects when needed. The name is in lower case here and in
        // upper case in other tests, so both spellings have to be accepted.
        const QString session = connection.LogIn(QStringLiteral("admin"), kPassword);
        // A session is 32 lower-case hexadecimal digits. EXPECT is used because the ASSERT macros
        // return without a value and would not compile in a function that returns int.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(session).hasMatch())
            << session.toStdString();
        // The arguments need a variable of their own because the list is read again after the
        // call: element 2 goes in as an empty string and is printed as the explanation when the
        // code is not 0.
        QVariantList args = ProgramLoginArgs(session);
        const int code = connection.AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt();
        EXPECT_EQ(code, 0) << args.value(2).toString().toStdString();
        return code;
    }

    /// Names of the companies through a dataset on the generic provider.
    static QStringList CompanyNames(TDCOMConnection& connection) {
        // The dataset lives only inside this function. The names are copied out before it is
        // destroyed, so the caller may close the connection afterwards with no dataset on it.
        TClientDataSet cds;
        cds.SetRemoteServer(&connection);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        // The order by company code makes the result predictable; the in-process test relies on it
        // when it checks names[0].
        cds.SetCommandText(QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE ORDER BY COD_EMPR"));
        cds.Open();
        QStringList names;
        for (cds.First(); !cds.Eof(); cds.Next())
            names << cds.FieldByName(QStringLiteral("NOM_EMPR"))->AsString();
        return names;
    }

    QString FFile;
};

TEST_F(DCOMConnection, InProcessRunsEventsInOrderAndServesDatasets) {
    InstallInProcessServer(OptionsFor(FFile));
    TDCOMConnection connection;
    connection.SetName(QStringLiteral("DCOMCnction"));
    QStringList events;
    // Each handler adds the value of Connected() at the moment it fires, so the list proves the
    // order and also the state that a handler sees.
    connection.BeforeConnect = [&](TComponent*) {
        events << QStringLiteral("BeforeConnect:%1").arg(connection.Connected());
    };
    connection.AfterConnect = [&](TComponent*) {
        events << QStringLiteral("AfterConnect:%1").arg(connection.Connected());
    };
    connection.BeforeDisconnect = [&](TComponent*) {
        events << QStringLiteral("BeforeDisconnect:%1").arg(connection.Connected());
    };
    connection.AfterDisconnect = [&](TComponent*) {
        events << QStringLiteral("AfterDisconnect:%1").arg(connection.Connected());
    };

    ProgramLogin(connection);
    // Calls within the process count as private. The plain TCP test expects false here and the TLS
    // test expects true.
    EXPECT_TRUE(connection.RemoteAppServer()->IsPrivate());
    const QStringList names = CompanyNames(connection);
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("Industrias Andinas"))) << names[0].toStdString();
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    // The connection still counts as open in BeforeDisconnect and as closed in AfterDisconnect.
    // One pair of each also shows that the log-in and the dataset shared a single connection.
    EXPECT_EQ(events,
              (QStringList{"BeforeConnect:0", "AfterConnect:1", "BeforeDisconnect:1", "AfterDisconnect:0"}));
    // Closing twice runs nothing.
    connection.Close();
    EXPECT_EQ(events.size(), 4);
}

TEST_F(DCOMConnection, HostLogInRefusesAWrongPassword) {
    InstallInProcessServer(OptionsFor(FFile));
    TDCOMConnection connection;
    try {
        connection.LogIn(QStringLiteral("ADMIN"), QStringLiteral("otra"));
        FAIL() << "log-in accepted";
    } catch (const Exception& e) {
        // The user must see the server's own text, so the message is compared and not just the
        // exception type.
        EXPECT_EQ(e.Message(), QStringLiteral("Usuario o clave inválidos"));
    }
    // The conversation itself stays usable for another try.
    EXPECT_TRUE(connection.Connected());
    // A different user logs in on the same connection object, with no reconnect in between.
    EXPECT_FALSE(connection.LogIn(QStringLiteral("CONSULTA"), kPassword).isEmpty());
}

TEST_F(DCOMConnection, OverTcpAndChangingTheComputerNameCloses) {
    // The server is declared before the connection, so it is destroyed after it and is still
    // listening while the connection closes.
    TcpServer server(FFile);
    TDCOMConnection connection;
    connection.SetComputerName(server.Name());
    ProgramLogin(connection);
    // This TcpServer was given no certificate, so the traffic is not private.
    EXPECT_FALSE(connection.RemoteAppServer()->IsPrivate());
    EXPECT_EQ(CompanyNames(connection).size(), 2);

    connection.SetComputerName(server.Name()); // the same name keeps the connection
    EXPECT_TRUE(connection.Connected());
    // The port is the same and only the host text differs, which is enough to close: names are not
    // compared by the server they lead to.
    connection.SetComputerName(QStringLiteral("localhost:%1").arg(server.Port));
    EXPECT_FALSE(connection.Connected());
    connection.SetConnected(true);
    EXPECT_TRUE(connection.Connected());
    // The server name is part of what is asked for when connecting, so changing it must close too.
    // Nothing reopens here; the next test shows that this name is refused.
    connection.SetServerName(QStringLiteral("Otro.Servidor"));
    EXPECT_FALSE(connection.Connected());
}

TEST_F(DCOMConnection, TheHelloCarriesTheServerObjectAskedFor) {
    TcpServer server(FFile);
    // Class and program name are judged as a pair. The third row joins a served class with an
    // unknown name and the fourth a served name with an unknown class; both must be refused.
    struct {
        const char* classId;
        const char* progId;
        bool served;
    } cases[] = {
        {"{46881203-A1C0-4461-A0D4-9ACBF1446950}", "ZPelmar.ZPelmarDmr", true},
        {"{2C112C9A-E741-4559-A6C6-6398F24C4979}", "ZPelmarBD.ZPelmar", true},  // the bridge
        {"{46881203-A1C0-4461-A0D4-9ACBF1446950}", "Otro.Servidor", false},
        {"{00000000-0000-0000-0000-000000000001}", "ZPelmar.ZPelmarDmr", false},
    };
    for (const auto& c : cases) {
        TDCOMConnection connection;
        connection.SetComputerName(server.Name());
        connection.SetServerGUID(QString::fromLatin1(c.classId));
        connection.SetServerName(QString::fromLatin1(c.progId));
        if (c.served) {
            EXPECT_NO_THROW(connection.SetConnected(true)) << c.progId;
        } else {
            EXPECT_THROW(connection.SetConnected(true), Exception) << c.progId;
            EXPECT_FALSE(connection.Connected());
        }
    }
}

TEST_F(DCOMConnection, EncryptsWhenTheServerOffersTls) {
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem")),
                  key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                   "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    // The test needs the openssl program on the path; without it the wait returns false and the
    // test fails at this point.
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
    NetworkServerOptions net;
    net.CertificateFile = cert;
    net.PrivateKeyFile = key;
    TcpServer server(FFile, net);

    TDCOMConnection connection;
    connection.SetComputerName(server.Name());
    // Without trusting the server's certificate the connection is refused ...
    EXPECT_THROW(connection.Open(), Exception);
    EXPECT_FALSE(connection.Connected());
    // ... and with it, everything travels encrypted.
    connection.Options().CaCertificates = QSslCertificate::fromPath(cert);
    // The same object connects after its refusal, so a certificate list changed between two
    // attempts takes effect on the next one.
    ProgramLogin(connection);
    EXPECT_TRUE(connection.RemoteAppServer()->IsPrivate());
}

TEST_F(DCOMConnection, FailuresRaiseTheUnderlyingMessageAndStayClosed) {
    // A port nobody listens on: take a free one and let it go.
    QTcpServer probe;
    // Port 0 lets the system choose a free port, whose number is kept for the first case below.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    struct Case {
        const char* name;
        QString computerName;
        QString messagePart;
    };
    // The second name has text where the port number belongs. The third is blank, and neither a
    // server nor a starter is installed in this test, so there is nothing to fall back on.
    const Case cases[] = {
        {"nobody listening", QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("127.0.0.1")},
        {"bad port", QStringLiteral("servidor:puerto"), QStringLiteral("Puerto inválido")},
        {"no local server", QString(), QStringLiteral("No hay un servidor de aplicaciones local")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDCOMConnection connection;
        connection.SetComputerName(c.computerName);
        bool afterConnect = false;
        connection.AfterConnect = [&](TComponent*) { afterConnect = true; };
        try {
            connection.Open();
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "connected";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.messagePart)) << e.Message().toStdString();
        }
        EXPECT_FALSE(connection.Connected());
        EXPECT_FALSE(afterConnect);
    }
}

TEST_F(DCOMConnection, BlankNameStartsTheEmbeddedServerWhenNoneIsInstalled) {
    int started = 0;
    // The starter returns nothing: its duty is to install the in-process server, which the
    // connection then uses.
    TDCOMConnection::SetEmbeddedServerStarter([&] {
        ++started;
        InstallInProcessServer(OptionsFor(FFile));
    });
    TDCOMConnection first, second;
    ProgramLogin(first);
    ProgramLogin(second);
    // The second connection finds the server already installed, so the starter is not run again.
    EXPECT_EQ(started, 1);

    // A starter that fails leaves the connection closed with its message.
    RemoveInProcessServer();
    // The server was removed just before, since with one installed this starter would not be
    // called. Its exception must arrive with its own type, as the handler below catches only
    // EInOutError.
    TDCOMConnection::SetEmbeddedServerStarter([] { throw EInOutError(QStringLiteral("sin disco")); });
    TDCOMConnection third;
    try {
        third.Open();
        FAIL() << "connected";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("sin disco"));
    }
    EXPECT_FALSE(third.Connected());
}

TEST_F(DCOMConnection, OpeningWhileLoadingWaitsForLoaded) {
    InstallInProcessServer(OptionsFor(FFile));
    TComponent form;
    // The form owns the connection and frees it, so there is no delete here.
    auto* connection = new TDCOMConnection(&form);
    form.BeginLoading();
    connection->BeginLoading();
    // While loading, the request is only remembered. EndLoading is called on the form alone and
    // must reach the components it owns, which then connect.
    connection->SetConnected(true);
    // Properties read after Connected still apply before the connection is made.
    connection->SetServerName(QStringLiteral("ZPelmar.ZPelmarDmr"));
    EXPECT_FALSE(connection->Connected());
    form.EndLoading();
    EXPECT_TRUE(connection->Connected());
}

TEST_F(DCOMConnection, LoginPromptAsksBeforeConnectingAndPassesTheAnswerToOnLogin) {
    InstallInProcessServer(OptionsFor(FFile));
    bool accept = false;
    // The dialog hands its answer back through the two references, and its result tells whether
    // the user accepted. As accept is captured by reference, the same procedure first refuses and
    // later agrees.
    TDCOMConnection::SetLoginDialogProc([&](const QString&, QString& user, QString& password) {
        user = QStringLiteral("ADMIN");
        password = kPassword;
        return accept;
    });
    TDCOMConnection connection;
    connection.SetLoginPrompt(true);
    QString session;
    connection.OnLogin = [&](TComponent*, const QString& user, const QString& password) {
        session = connection.LogIn(user, password);
    };
    // A cancelled prompt ends in EAbort, the exception for a quiet stop, and not in a connection
    // error.
    EXPECT_THROW(connection.Open(), EAbort);
    EXPECT_FALSE(connection.Connected());
    accept = true;
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    // The session starts empty, so 32 characters prove that OnLogin ran during Open() and that the
    // log-in inside it worked with the dialog's answer.
    EXPECT_EQ(session.size(), 32);
}

} // namespace
