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
    : FPeer(QStringLiteral("pgbouncer-test.sh"), QStringLiteral("PgBouncer"),
            {QString::number(PgTestInstance::Shared().Port())}) {}

void PgBouncerInstance::Stop() {
    FPeer.Stop();
}

QString PgBouncerInstance::Pooled(const QString& url) const {
    QUrl pooled(url);
    pooled.setPort(Port());
    return pooled.toString();
}
