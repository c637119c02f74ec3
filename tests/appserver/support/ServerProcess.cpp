#include "appserver/support/ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace server_test {

void QtApplicationEnvironment::SetUp() {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(FName), nullptr};
    if (!QCoreApplication::instance()) FApp = std::make_unique<QCoreApplication>(argc, argv);
}

QString Program(const char* name) {
    return QDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()).filePath(QString::fromLatin1(name));
}

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

ServerProcess::ServerProcess(const QString& url, const QStringList& options) : FPort(FreePort()) {
    FProcess.start(Program("tesmar-appserver"),
                   QStringList{QStringLiteral("--db"), url, QStringLiteral("--listen"), Name()} + options);
    if (!FProcess.waitForStarted(10000)) throw std::runtime_error("tesmar-appserver did not start");
    for (int i = 0; i < 50 && !Listening(); ++i) {
    }
}

ServerProcess::~ServerProcess() {
    if (FProcess.state() == QProcess::NotRunning) return;
    ::kill(pid_t(FProcess.processId()), SIGTERM);
    if (!FProcess.waitForFinished(20000)) FProcess.kill();
    FProcess.waitForFinished();
}

QString ServerProcess::Log() {
    while (FProcess.waitForReadyRead(200))
        FLog += QString::fromUtf8(FProcess.readAllStandardError());
    FLog += QString::fromUtf8(FProcess.readAllStandardError());
    return FLog;
}

double ServerProcess::ResidentMiB() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(FProcess.processId()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

double ServerProcess::CpuSeconds() const {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(FProcess.processId()));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    // Past the name in parentheses: the state, ..., then user and system time (the 14th and 15th fields).
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace server_test
