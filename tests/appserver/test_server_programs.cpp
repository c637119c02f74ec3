// The programs as an operator runs them: tesmar-cli creates and seeds a database, then talks to it
// in-process and through a running tesmar-appserver, which stops cleanly on SIGTERM.

#include "appserver/AppServerCore.h"
#include "test_server_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <csignal>

using namespace server_test;

namespace {

// The programs are built into the same folder as this test.
QString Program(const char* name) {
    // The link /proc/self/exe resolves to the running test binary, so the programs are found
    // whatever the working directory is.
    return QDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath())
        .filePath(QString::fromLatin1(name));
}

struct CliRun {
    // Stays -1 after a timeout or a crash, so a check for 0 fails in both cases. A check for "not
    // 0" would pass, which is why the tests below also look for the expected text in Err.
    int Code = -1;
    QString Out, Err;
};

// Runs tesmar-cli to its end and collects its exit code and both output streams. The password
// travels in the environment, not on the command line. An empty password removes the variable, so
// a value set in the developer's own shell cannot reach the child.
CliRun RunCli(const QStringList& arguments, const QString& password = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (password.isEmpty())
        env.remove(QStringLiteral("TESMAR_PASSWORD"));
    else
        env.insert(QStringLiteral("TESMAR_PASSWORD"), password);
    p.setProcessEnvironment(env);
    // With the null device as input, the program cannot stop and wait for somebody to type a
    // password.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(Program("tesmar-cli"), arguments);
    CliRun r;
    // Gives the program two minutes. After kill() the second wait lets the process really end
    // before p is destroyed. Code keeps its -1 on this path.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.Err = QStringLiteral("timed out");
        return r;
    }
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Port 0 makes the system choose an unused port. The probe's destructor closes the socket on
// return, which leaves the number free for the server to bind.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Gives each test its own temporary folder, and with it its own database. FUrl merely names the
// file: nothing exists there until the test runs init-db. The folder is deleted along with the
// fixture.
class ServerPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so missing programs show up
        // as this message and not as a series of timeouts.
        ASSERT_TRUE(QFile::exists(Program("tesmar-cli")) && QFile::exists(Program("tesmar-appserver")))
            << "build tesmar-cli and tesmar-appserver first";
        ASSERT_TRUE(FDir.isValid());
        FUrl = QStringLiteral("sqlite:") + FDir.filePath(QStringLiteral("demo.db"));
        FPasswordFile = FDir.filePath(QStringLiteral("admin.txt"));
        QFile file(FPasswordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file ends in a line break, but the tests log in without one, so init-db must drop it
        // when it reads the password. The local QFile closes, and so flushes, when SetUp returns,
        // before any program reads the file.
        file.write("clave-de-prueba\n");
    }
    QTemporaryDir FDir;
    QString FUrl, FPasswordFile;
};

// The steps share one database and build on each other: the journal check near the end counts
// entries, so another journaled change added before it would alter the expected number.
TEST_F(ServerPrograms, InitDbThenCallQueryAndSaveInProcess) {
    CliRun init =
        RunCli({QStringLiteral("init-db"), QStringLiteral("--db"), FUrl, QStringLiteral("--employees"),
                QStringLiteral("40"), QStringLiteral("--admin-password-file"), FPasswordFile});
    ASSERT_EQ(init.Code, 0) << init.Err.toStdString();
    EXPECT_FALSE(init.Out.contains(QStringLiteral("clave-de-prueba")));

    const QStringList db{QStringLiteral("--db"), FUrl, QStringLiteral("--user"), QStringLiteral("ADMIN")};
    const QStringList numbering{QStringLiteral("call"), QStringLiteral("GenerarRMT"),
                                QStringLiteral("[1,\"SO_UBIFI\",\"RMT_UBIF\"]")};
    // Numbering belongs to a program: without a program log-in the server refuses it.
    CliRun refused = RunCli(db + numbering, QStringLiteral("clave-de-prueba"));
    EXPECT_NE(refused.Code, 0);
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("No tiene permiso"))) << refused.Err.toStdString();
    // The same call as the refused one, with --program placed before the command. This is the
    // difference that makes it succeed.
    CliRun call = RunCli(db + QStringList{QStringLiteral("--program"), QStringLiteral("ZPelmar")} + numbering,
                         QStringLiteral("clave-de-prueba"));
    ASSERT_EQ(call.Code, 0) << call.Err.toStdString();
    const QJsonObject reply = QJsonDocument::fromJson(call.Out.toUtf8()).object();
    EXPECT_GT(reply.value(QStringLiteral("result")).toInt(), 0) << call.Out.toStdString();
    // The reply returns the arguments too. The JSON array passed on the command line is the first
    // argument, so args[0] is [1,"SO_UBIFI","RMT_UBIF"] and its element 1 is the table name.
    EXPECT_EQ(reply.value(QStringLiteral("args")).toArray().at(0).toArray().at(1).toString(),
              QStringLiteral("SO_UBIFI"));

    CliRun generic = RunCli(db + QStringList{QStringLiteral("call"), QStringLiteral("Generic"),
                                             QStringLiteral("[\"Eco\",null,{\"$unassigned\":true},-1]"),
                                             QStringLiteral("null")},
                            QStringLiteral("clave-de-prueba"));
    ASSERT_EQ(generic.Code, 0) << generic.Err.toStdString();
    // Null and unassigned are different values and must come back as different JSON. The
    // comparison is on text, so it also fixes the compact form, without spaces, and the order of
    // the elements.
    EXPECT_TRUE(generic.Out.contains(QStringLiteral("[\"\",null,{\"$unassigned\":true},-1]")))
        << generic.Out.toStdString();

    CliRun query =
        RunCli(db + QStringList{QStringLiteral("query"),
                                QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE ORDER BY COD_EMPR")},
               QStringLiteral("clave-de-prueba"));
    ASSERT_EQ(query.Code, 0) << query.Err.toStdString();
    const QStringList lines = query.Out.split(u'\n', Qt::SkipEmptyParts);
    // One heading line plus at least two companies. The ORDER BY in the query is what lets the
    // check below expect company 1 on the first data line.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("COD_EMPR\tNOM_EMPR"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1\t")));

    const QString xml = FDir.filePath(QStringLiteral("empresas.xml"));
    CliRun save = RunCli(db + QStringList{QStringLiteral("save-xml"),
                                          QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE"), xml},
                         QStringLiteral("clave-de-prueba"));
    ASSERT_EQ(save.Code, 0) << save.Err.toStdString();
    QFile saved(xml);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("DATAPACKET")) << text.left(200).constData();
    EXPECT_TRUE(text.contains("COD_EMPR"));

    // A change through the program is journaled; the operator lists the journal from the database.
    CliRun change = RunCli(db + QStringList{QStringLiteral("--program"), QStringLiteral("ZPelmar"), QStringLiteral("call"),
                                            QStringLiteral("EjecutarSQL"),
                                            QStringLiteral("[\"UPDATE SO_UBIFI SET EXT_CORP = '1' WHERE COD_EMPR = 1\"]")},
                           QStringLiteral("clave-de-prueba"));
    ASSERT_EQ(change.Code, 0) << change.Err.toStdString();
    // The journal command is given neither a user nor a password: access to the database itself is
    // enough.
    CliRun journal = RunCli({QStringLiteral("--db"), FUrl, QStringLiteral("journal")});
    ASSERT_EQ(journal.Code, 0) << journal.Err.toStdString();
    const QStringList entries = journal.Out.split(u'\n', Qt::SkipEmptyParts);
    // Two lines are the heading and one entry, so the numbering call, the query and the XML save
    // above must not have added entries of their own.
    ASSERT_EQ(entries.size(), 2) << journal.Out.toStdString();
    const QStringList entry = entries[1].split(u'\t');
    ASSERT_EQ(entry.size(), 7) << entries[1].toStdString();
    // The program was passed as ZPelmar and is journaled in upper case. Fields 0 and 2 are left
    // out of the comparison.
    EXPECT_EQ(QStringList({entry[1], entry[3], entry[4], entry[5]}),
              QStringList({QStringLiteral("ADMIN"), QStringLiteral("ZPELMAR"), QStringLiteral("S"), QStringLiteral("SO_UBIFI")}));
    EXPECT_GT(entry[6].toInt(), 0);
    // The database and its WAL file are the owner's alone.
    for (const QString& file : {FDir.filePath(QStringLiteral("demo.db")), FDir.filePath(QStringLiteral("demo.db-wal"))}) {
        // SQLite normally removes the WAL file when the last connection closes, so its absence is
        // not an error. The mask covers read and write for group and others; execute bits are not
        // looked at.
        if (QFileInfo::exists(file)) {
            EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                                        QFile::WriteOther),
                      QFile::Permissions()) << file.toStdString();
        }
    }

    CliRun wrong =
        RunCli(db + QStringList{QStringLiteral("query"), QStringLiteral("SELECT 1")}, QStringLiteral("otra"));
    EXPECT_NE(wrong.Code, 0);
    EXPECT_TRUE(wrong.Err.contains(QStringLiteral("inválidos"))) << wrong.Err.toStdString();
    // Without a terminal and without TESMAR_PASSWORD there is no password to use.
    EXPECT_NE(RunCli(db + QStringList{QStringLiteral("query"), QStringLiteral("SELECT 1")}).Code, 0);
}

// Without --admin-password-file, init-db makes up a password and prints it. The test reads it from
// the output and uses it for a log-in over the network.
TEST_F(ServerPrograms, GeneratedPasswordIsPrintedOnceAndServerStopsOnSignal) {
    CliRun init = RunCli({QStringLiteral("init-db"), QStringLiteral("--db"), FUrl,
                          QStringLiteral("--employees"), QStringLiteral("20")});
    ASSERT_EQ(init.Code, 0) << init.Err.toStdString();
    const QString marker = QStringLiteral("esta vez): ");
    const qsizetype at = init.Out.indexOf(marker);
    ASSERT_GE(at, 0) << init.Out.toStdString();
    // Takes everything from the marker to the end of the output, so the password has to be the
    // last thing init-db prints.
    const QString password = init.Out.mid(at + marker.size()).trimmed();
    EXPECT_GE(password.size(), 12);

    const quint16 port = FreePort();
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(Program("tesmar-appserver"), {QStringLiteral("--db"), FUrl, QStringLiteral("--listen"),
                                               QStringLiteral("127.0.0.1:%1").arg(port),
                                               QStringLiteral("--workers"), QStringLiteral("2")});
    // This shows that the process was launched, not that it accepts connections yet. The loop
    // below waits for that.
    ASSERT_TRUE(server.waitForStarted(10000));
    QString log;
    // Waits at most about 10 seconds, 100 rounds of 100 ms, and stops as soon as the server
    // reports that it is listening. Reading empties the buffer, so the pieces are gathered in log,
    // which the last checks need in full.
    for (int i = 0; i < 100 && !log.contains(QStringLiteral("escuchando")); ++i) {
        server.waitForReadyRead(100);
        log += QString::fromUtf8(server.readAllStandardError());
    }
    ASSERT_TRUE(log.contains(QStringLiteral("escuchando"))) << log.toStdString();

    // The user is written in lower case here and in upper case in the other test: the log-in
    // accepts both.
    const QStringList remote{QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(port),
                             QStringLiteral("--user"), QStringLiteral("admin")};
    CliRun call =
        RunCli(remote + QStringList{QStringLiteral("call"), QStringLiteral("BuscarFechaServidor")}, password);
    // EXPECT and not ASSERT: a failed call must not end the test before the server has been told
    // to stop.
    EXPECT_EQ(call.Code, 0) << call.Err.toStdString();
    EXPECT_TRUE(call.Out.contains(QDate::currentDate().toString(Qt::ISODate))) << call.Out.toStdString();

    ::kill(pid_t(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(15000));
    // A process ended by an unhandled SIGTERM would be reported as a crash. A normal exit with
    // code 0 shows that the server caught the signal and shut down by itself.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
    // Collects what was logged since the loop ended, shutdown included, so that the search for the
    // password covers the whole log.
    log += QString::fromUtf8(server.readAllStandardError());
    EXPECT_TRUE(log.contains(QStringLiteral("conexión aceptada"))) << log.toStdString();
    EXPECT_FALSE(log.contains(password));
}

} // namespace
