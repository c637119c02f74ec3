// The embedded default below a suite root of its own: created on the first blank-name connection
// with the schema, the demo data and a random initial password kept in a file only its owner can
// read; reused afterwards; created once when two programs start at the same moment.

#include "DataTestFixture.h"
#include "appserver/EmbeddedServer.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <sys/stat.h>

using namespace data_test;

namespace {

// Runs the embedded server twice over: inside the test process, and from two child programs
// started side by side. SetUp points TESMAR_ROOT at a temporary directory, so the database and
// password file are created there. A connection without a computer name then starts the server,
// InitialPassword reads the password it wrote, and FirstLocation uses that password to log in and
// open a dataset. LocalFiles shows what the start left on disk. TearDown stops the server before
// the directory goes away with the fixture.
class EmbeddedServer : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        FOldRoot = qgetenv("TESMAR_ROOT");
        qputenv("TESMAR_ROOT", FRoot.path().toLocal8Bit());
        // A server installed in this process would answer the blank name, and the embedded default
        // would not be started.
        RemoveInProcessServer();
    }
    void TearDown() override {
        StopEmbeddedServer();
        qputenv("TESMAR_ROOT", FOldRoot);
    }

    // The text comes back untrimmed so that the test can check its line end; a file that cannot be
    // opened gives an empty string.
    static QString InitialPassword() {
        QFile file(EmbeddedPasswordFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// The first location's address through a blank-name connection logged in with `password`.
    static SClientDataSet* FirstLocation(TComponent* owner, const QString& password) {
        auto* connection = new SDCOMConnection(owner);
        // The arguments are kept in a variable because position 2 is read after the call, as the
        // text to print when ProgramLogin returns something other than 0.
        QVariantList args = ProgramLoginArgs(connection->LogIn(QStringLiteral("ADMIN"), password),
                                             QStringLiteral("ADMIN"), 1, password);
        EXPECT_EQ(connection->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt(), 0)
            << args.value(2).toString().toStdString();
        auto* cds = new SClientDataSet(owner);
        cds->SetName(QStringLiteral("QrySoUbifi"));
        cds->SetRemoteServer(connection);
        cds->SetProviderName(QStringLiteral("DtsPTemporal"));
        // The ORDER BY makes the first row the same one in each session, so the address edited
        // before the restart is the address read after it.
        cds->SetCommandText(QStringLiteral(
            "SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF"));
        cds->Open();
        return cds;
    }

    QStringList LocalFiles() const {
        return QDir(FRoot.filePath(QStringLiteral("zdblocal"))).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir FRoot;
    QByteArray FOldRoot;
};

TEST_F(EmbeddedServer, CreatedOnFirstConnectionAndReusedAfterwards) {
    QString password;
    {
        // The inner block ends the life of this owner, and of the connections and dataset it owns,
        // before the server is stopped below.
        TComponent owner;
        // No server in this process: a blank computer name starts the embedded default.
        auto* probe = new SDCOMConnection(&owner);
        probe->Open();
        // The connection has already started the server, so both calls must return that same one.
        EXPECT_EQ(StartEmbeddedServer(), StartEmbeddedServer());

        password = InitialPassword();
        // Sixteen lower-case hexadecimal digits and one newline; the newline is trimmed off before
        // the password is used to log in.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}\\n$")).match(password).hasMatch());
        password = password.trimmed();
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(EmbeddedPasswordFile()).constData(), &info), 0);
        // The mask 0777 drops the file type bits; 0600 leaves read and write to the owner and
        // nothing to group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_FALSE(LocalFiles().filter(QStringLiteral(".tmp-")).size() > 0)
            << LocalFiles().join(' ').toStdString();

        SClientDataSet* cds = FirstLocation(&owner, password);
        ASSERT_FALSE(cds->IsEmpty());
        cds->Edit();
        cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Marca de reutilización"));
        cds->Post();
    }
    // Taken before the restart: an unchanged time shows that the file was not written again, even
    // with the same password in it.
    const QDateTime written = QFileInfo(EmbeddedPasswordFile()).lastModified();

    // A later start (as another program would) finds the same database and password.
    StopEmbeddedServer();
    StartEmbeddedServer();
    TComponent owner;
    SClientDataSet* cds = FirstLocation(&owner, password);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("DIR_UBIC"))->AsString(),
              QStringLiteral("Marca de reutilización"));
    EXPECT_EQ(InitialPassword().trimmed(), password);
    EXPECT_EQ(QFileInfo(EmbeddedPasswordFile()).lastModified(), written);
}

TEST_F(EmbeddedServer, TwoProgramsStartingAtOnceShareOneDatabase) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/embedded_probe");
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESMAR_ROOT"), FRoot.path());
    QProcess first, second;
    // Both programs are started before either is waited for; waiting inside this loop would run
    // them one after the other.
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->start(program, {});
    }
    for (QProcess* p : {&first, &second}) {
        // Up to 180000 ms, three minutes, for each program.
        ASSERT_TRUE(p->waitForFinished(180000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        // The probe prints the session id and a newline, so 32 characters remain after trimming.
        EXPECT_EQ(p->readAllStandardOutput().trimmed().size(), 32);
    }
    const QStringList files = LocalFiles();
    EXPECT_TRUE(files.contains(QStringLiteral("tesmar.db")));
    EXPECT_TRUE(files.contains(QStringLiteral("clave-inicial.txt")));
    EXPECT_TRUE(files.filter(QStringLiteral(".tmp-")).isEmpty()) << files.join(' ').toStdString();
}

} // namespace
