// The framework's connection: the bridge's class id and program id looked up in the COM
// registry settings, disconnecting when they change, and the detailed failure message.

#include "DataTestFixture.h"
#include "module/data/ComRegistry.h"
#include "module/host/Gn_globa.h"
#include "platform/rtl/Exceptions.h"

#include <QTcpServer>

using namespace data_test;

namespace {

/// A suite root of its own, so that the registry settings start empty.
class SDCOMConnectionTest : public ::testing::Test {
protected:
    // The root changes before the test body runs, so classes registered there are kept under the
    // temporary directory and not in the user's own settings.
    void SetUp() override {
        FOldRoot = qgetenv("TESMAR_ROOT");
        qputenv("TESMAR_ROOT", FRoot.path().toLocal8Bit());
    }
    void TearDown() override {
        // One of the tests installs a server in this process; left in place, it would answer
        // blank-name connections of later tests.
        RemoveInProcessServer();
        qputenv("TESMAR_ROOT", FOldRoot);
    }
    QTemporaryDir FRoot;
    QByteArray FOldRoot;
};

TEST_F(SDCOMConnectionTest, ServerGUIDNetIsAClassIdReadBackBraced) {
    // A random id cannot be expected to match either of the built-in classes, so its name can only
    // come from the settings.
    const QUuid registered = QUuid::createUuid();
    RegisterComClass(registered, QStringLiteral("Otro.Componente"));
    struct Case {
        const char* name;
        QString value;
        QString guid;    // as read back
        QString nameNet; // ServerNameNet afterwards (it starts as "Anterior")
    };
    // A class id that is found brings its name along. An unknown one is kept but leaves the name
    // as "Anterior"; the zero id and the empty text both read back as empty and leave the name
    // too. The first case shows that letter case does not matter and that the id reads back in its
    // standard form.
    const Case cases[] = {
        {"bridge in lower case", QStringLiteral("{2c112c9a-e741-4559-a6c6-6398f24c4979}"), gStServerGUIDNet,
         gStServerNameNet},
        {"server object", gStServerGUID, gStServerGUID, gStServerName},
        {"registered in the settings", GUIDToString(registered), GUIDToString(registered),
         QStringLiteral("Otro.Componente")},
        {"unknown", QStringLiteral("{11111111-2222-3333-4444-555555555555}"),
         QStringLiteral("{11111111-2222-3333-4444-555555555555}"), QStringLiteral("Anterior")},
        {"zero", QStringLiteral("{00000000-0000-0000-0000-000000000000}"), QString(),
         QStringLiteral("Anterior")},
        {"empty", QString(), QString(), QStringLiteral("Anterior")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDCOMConnection connection;
        connection.BeginLoading(); // sets the name without looking it up
        // Within loading, the two values are stored as given. Outside it, this id would bring its
        // own name, and "Anterior" could not stand beside it. Starting from an id that is not
        // empty also makes the zero and empty cases visible.
        connection.SetServerGUIDNet(gStServerGUIDNet);
        connection.SetServerNameNet(QStringLiteral("Anterior"));
        connection.EndLoading();
        // Now outside loading, so this call does the look-up that the case is about.
        connection.SetServerGUIDNet(c.value);
        EXPECT_EQ(connection.ServerGUIDNet(), c.guid);
        EXPECT_EQ(connection.ServerNameNet(), c.nameNet);
    }
    // Refused are an id without braces, braces without an id, and a program id given in place of a
    // class id. The message quotes the text as it was passed.
    for (const QString& invalid : {QStringLiteral("2C112C9A-E741-4559-A6C6-6398F24C4979"),
                                   QStringLiteral("{xyz}"), QStringLiteral("ZPelmarBD.ZPelmar")}) {
        SDCOMConnection connection;
        try {
            connection.SetServerGUIDNet(invalid);
            ADD_FAILURE() << "accepted " << invalid.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid GUID value").arg(invalid));
        }
    }
}

TEST_F(SDCOMConnectionTest, ServerNameNetTakesTheRegisteredClassId) {
    const QUuid registered = QUuid::createUuid();
    RegisterComClass(registered, QStringLiteral("Otro.Componente"));
    SDCOMConnection connection;
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("zpelmarbd.zpelmar"), gStServerGUIDNet},
        {gStServerName, gStServerGUID},
        {QStringLiteral("Otro.Componente"), GUIDToString(registered)},
        {QStringLiteral("Desconocido.Objeto"), QString()},
    };
    for (const auto& [name, guid] : cases) {
        // Set again on each pass, so that the unknown name is seen to clear a class id. This
        // differs from the other direction, where an unknown class id leaves the name alone.
        connection.SetServerGUIDNet(gStServerGUIDNet);
        connection.SetServerNameNet(name);
        // The name stays as typed, although "zpelmarbd.zpelmar" was matched without regard to
        // case.
        EXPECT_EQ(connection.ServerNameNet(), name);
        EXPECT_EQ(connection.ServerGUIDNet(), guid) << name.toStdString();
    }
}

TEST_F(SDCOMConnectionTest, ChangingTheBridgeDisconnectsUnlessTheFormIsRead) {
    const QString file = NewDemoDatabase();
    // Installed before the first Open, so that the connection with no computer name finds this
    // server.
    InstallInProcessServer(OptionsFor(file));
    SDCOMConnection connection;
    const std::function<void()> changes[] = {
        [&] { connection.SetServerGUIDNet(gStServerGUIDNet); },
        [&] { connection.SetServerGUIDNet(QString()); },
        [&] { connection.SetServerNameNet(QStringLiteral("Otro.Nombre")); },
    };
    for (const auto& change : changes) {
        // Opened on each pass, since the change before it has closed the connection.
        connection.Open();
        change();
        EXPECT_FALSE(connection.Connected());
    }
    connection.Open();
    connection.BeginLoading();
    connection.SetServerGUIDNet(gStServerGUID);
    // "Tercero" is not registered. Outside loading it would clear the class id set on the line
    // before; here that id has to survive.
    connection.SetServerNameNet(QStringLiteral("Tercero"));
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.ServerGUIDNet(), gStServerGUID); // not looked up while reading
    connection.EndLoading();
}

TEST_F(SDCOMConnectionTest, AFailedConnectionNamesComputerServerAndCause) {
    // Port 0 lets the system choose a free port. The number is read while the socket listens, then
    // the socket is closed, so that nobody answers at that address.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    // The embedded database cannot be created below a root that is a file.
    QFile blocker(FRoot.filePath(QStringLiteral("archivo")));
    // Opening for writing creates the empty file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    struct Case {
        QString computerName;
        QString shownAs;
        QString cause;
    };
    // An empty name and one of blanks only are both shown as LocalMachine and fail while creating
    // the folder; the third case fails on the network, and its cause names the address.
    const Case cases[] = {
        {QString(), QStringLiteral("LocalMachine"), QStringLiteral("No fue posible crear la carpeta")},
        {QStringLiteral("   "), QStringLiteral("LocalMachine"),
         QStringLiteral("No fue posible crear la carpeta")},
        {closed, closed, QStringLiteral("127.0.0.1")},
    };
    // Changed only after the file was made below the temporary root; TearDown puts the earlier
    // value back.
    qputenv("TESMAR_ROOT", blocker.fileName().toLocal8Bit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownAs.toStdString());
        SDCOMConnection connection;
        connection.SetName(QStringLiteral("DCOMCnction"));
        connection.SetComputerName(c.computerName);
        connection.SetServerGUID(gStServerGUID);
        connection.SetServerName(gStServerName);
        try {
            connection.Open();
            ADD_FAILURE() << "connected";
        } catch (const Exception& e) {
            // The message has a fixed head, in which lines are parted by "\r" alone, and then the
            // cause. The cause is searched for only after the head, because the address also
            // appears in the head.
            const QString head =
                QStringLiteral("SDCOM DCOMCnction. Non successful connection Server!\r\rComputerName: ") +
                c.shownAs + QStringLiteral("\rServer Name: ZPelmar.ZPelmarDmr\r\rError message:\r");
            EXPECT_TRUE(e.Message().startsWith(head)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().mid(head.size()).contains(c.cause)) << e.Message().toStdString();
            // A cause that brought its own "\n" would break the rule of the head, so none may
            // appear anywhere.
            EXPECT_FALSE(e.Message().contains(QLatin1Char('\n')));
        }
        EXPECT_FALSE(connection.Connected());
    }
}

} // namespace
