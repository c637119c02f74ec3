#include "appserver/support/PgBouncerInstance.h"

#include "appserver/support/PgTestInstance.h"
#include "appserver/support/TestPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

std::unique_ptr<PgBouncerInstance>& Slot() {
    static std::unique_ptr<PgBouncerInstance> instance;
    return instance;
}

// Stops the pooler once the program's tests are done.
class BouncerStopper : public ::testing::Environment {
public:
    void TearDown() override {
        if (Slot()) Slot()->Stop();
    }
};
[[maybe_unused]] ::testing::Environment* const kStopper =
    ::testing::AddGlobalTestEnvironment(new BouncerStopper);

} // namespace

PgBouncerInstance& PgBouncerInstance::Shared() {
    return SharedTestPeer(Slot(), [] { return new PgBouncerInstance(); });
}

PgBouncerInstance::PgBouncerInstance()
    : FDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tesmar-pgbouncer-XXXXXX"))) {
    if (!FDir->isValid()) throw std::runtime_error("cannot create a folder for PgBouncer");
    const int postgresPort = PgTestInstance::Shared().Port();
    QString output;
    for (int attempt = 0; attempt < 3 && !FRunning; ++attempt) {
        FPort = FreeTestPort();
        bool ok = false;
        output = RunTestScript(QStringLiteral("pgbouncer-test.sh"),
                               {QStringLiteral("start"), FDir->path(), QString::number(FPort),
                                QString::number(postgresPort),
                                QString::number(QCoreApplication::applicationPid())},
                               ok);
        FRunning = ok;
    }
    if (!FRunning) throw std::runtime_error(("PgBouncer did not start: " + output).toStdString());
}

PgBouncerInstance::~PgBouncerInstance() {
    Stop();
}

void PgBouncerInstance::Stop() {
    if (!FRunning) return;
    FRunning = false;
    bool ok = false;
    RunTestScript(QStringLiteral("pgbouncer-test.sh"), {QStringLiteral("stop"), FDir->path()}, ok);
}

QString PgBouncerInstance::Pooled(const QString& url) const {
    QUrl pooled(url);
    pooled.setPort(FPort);
    return pooled.toString();
}
