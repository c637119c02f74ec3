#include "appserver/support/PgTestInstance.h"

#include "appserver/support/TestPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdexcept>

QString RunTestScript(const QString& name, const QStringList& args, bool& ok) {
    const QString root = qEnvironmentVariable("TESMAR_SOURCE_DIR");
    const QString script =
        (root.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../..")
                        : root) +
        QStringLiteral("/scripts/") + name;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{script} + args);
    ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAll()).trimmed();
}

int FreeTestPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free local port");
    return probe.serverPort();
}

ScriptedTestPeer::ScriptedTestPeer(const QString& script, const QString& what, const QStringList& args)
    : FScript(script),
      FDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tesmar-") +
                                           QString(script).remove(QStringLiteral("-test.sh")) +
                                           QStringLiteral("-XXXXXX"))) {
    if (!FDir->isValid()) throw std::runtime_error(("cannot create a folder for " + what).toStdString());
    QString output;
    for (int attempt = 0; attempt < 3 && !FRunning; ++attempt) {
        FPort = FreeTestPort();
        bool ok = false;
        output = RunTestScript(FScript,
                               QStringList{QStringLiteral("start"), FDir->path(), QString::number(FPort)} + args +
                                   QStringList{QString::number(QCoreApplication::applicationPid())},
                               ok);
        FRunning = ok;
    }
    if (!FRunning) throw std::runtime_error((what + " did not start: " + output).toStdString());
}

ScriptedTestPeer::~ScriptedTestPeer() {
    Stop();
}

void ScriptedTestPeer::Stop() {
    if (!FRunning) return;
    FRunning = false;
    bool ok = false;
    RunTestScript(FScript, {QStringLiteral("stop"), FDir->path()}, ok);
}

namespace {

std::unique_ptr<PgTestInstance>& Slot() {
    static std::unique_ptr<PgTestInstance> instance;
    return instance;
}

// Stops the server once the program's tests are done.
class PgStopper : public ::testing::Environment {
public:
    void TearDown() override {
        if (Slot()) Slot()->Stop();
    }
};
// GoogleTest takes ownership of the environment; the variable exists only so that its initializer
// performs the registration.
[[maybe_unused]] ::testing::Environment* const kStopper = ::testing::AddGlobalTestEnvironment(new PgStopper);

} // namespace

PgTestInstance& PgTestInstance::Shared() {
    return SharedTestPeer(Slot(), [] { return new PgTestInstance(); });
}

PgTestInstance::PgTestInstance() : FPeer(QStringLiteral("pg-test.sh"), QStringLiteral("PostgreSQL")) {}

void PgTestInstance::Stop() {
    FPeer.Stop();
}

QString PgTestInstance::Url(const QString& database) const {
    return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(Port()).arg(database);
}

QString PgTestInstance::CreateDatabase() {
    // The process id and a counter give names such as test_4321_1, then test_4321_2. Cloning
    // template0 leaves out anything added to template1 and allows the encoding to be chosen.
    const QString name =
        QStringLiteral("test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++FDatabases);
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(Url().toUtf8().constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to the test server: ") +
                                 PQerrorMessage(conn.get()));
    std::unique_ptr<PGresult, decltype(&PQclear)> res(
        PQexec(conn.get(),
               ("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'").toUtf8().constData()),
        &PQclear);
    if (PQresultStatus(res.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(std::string("cannot create a test database: ") +
                                 PQresultErrorMessage(res.get()));
    return Url(name);
}
