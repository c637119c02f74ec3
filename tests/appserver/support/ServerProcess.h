#pragma once
// What the tests that speak to the server program share: the Qt application their sockets want,
// the programs built beside them, and tesmar-appserver run as its own process.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace server_test {

/// A QCoreApplication for the whole test program; sockets and TLS want one, no event loop runs.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    explicit QtApplicationEnvironment(const char* name) : FName(name) {}
    void SetUp() override;
    void TearDown() override { FApp.reset(); }

private:
    const char* FName;
    std::unique_ptr<QCoreApplication> FApp;
};

/// A program built into the folder of the running test program.
QString Program(const char* name);

/// A loopback port free at the time of asking.
quint16 FreePort();

/// A tesmar-appserver process on a free loopback port; stopped with SIGTERM at the end.
class ServerProcess {
public:
    explicit ServerProcess(const QString& url, const QStringList& options = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Listening() { return Log().contains(QStringLiteral("escuchando")); }
    QString Name() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    quint16 Port() const { return FPort; }
    /// Everything the server wrote to its log so far.
    QString Log();
    /// Resident memory of the process, in MiB.
    double ResidentMiB() const;
    /// Processor time the process has used, in seconds.
    double CpuSeconds() const;
    QProcess& Process() { return FProcess; }

private:
    quint16 FPort;
    QProcess FProcess;
    QString FLog;
};

} // namespace server_test
