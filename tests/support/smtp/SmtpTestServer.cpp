/*
 * Runs the Python mail server script as a child process and reads its results from disk. Start
 * finds an interpreter, turns the options into arguments and waits for the script to report its
 * port; Stop ends the process. Received mail comes back through files in the FOut folder and not
 * through the process, so it can still be read after Stop, for as long as the object lives.
 * Certificates are made separately and handed in through the options.
 */
#include "support/smtp/SmtpTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

// The environment variable wins over the path compiled in, so a moved source tree can still be
// used.
QString ScriptPath() {
    const QString root = qEnvironmentVariable("TESMAR_SOURCE_DIR", QStringLiteral(TESMAR_TEST_SOURCE_DIR));
    return root + QStringLiteral("/tests/support/smtp/smtp_test_server.py");
}

} // namespace

TestCertificate MakeTestCertificate(const QString& folder, const QString& commonName, const QString& altNames,
                                    QString* error) {
    // Both files take their name from `commonName`: "localhost" gives localhost.crt and
    // localhost.key in `folder`.
    const TestCertificate files{folder + QLatin1Char('/') + commonName + QStringLiteral(".crt"),
                                folder + QLatin1Char('/') + commonName + QStringLiteral(".key")};
    QProcess openssl;
    // Merging the channels puts the tool's error output into the readAll below, where it becomes
    // part of the error text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // The key is written without a passphrase, so a server can load it unattended.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + altNames,
                   QStringLiteral("-keyout"), files.KeyFile, QStringLiteral("-out"), files.CertFile});
    // The wait returns false both when the tool could not be started and when it takes over a
    // minute, so the one condition covers these as well as a crash or a non-zero exit.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl: ") + openssl.errorString() + QLatin1Char(' ') +
                     QString::fromLocal8Bit(openssl.readAll());
        return {};
    }
    return files;
}

QString SmtpTestServer::Python() {
    // The static makes the probe run once per test program. An empty result is remembered too, so
    // later calls do not search again.
    static const QString found = [] {
        for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess probe;
            // The import ends with a non-zero exit code when the module is missing, which moves
            // the search on to the next candidate.
            probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

// Stops the script before the members are destroyed. FOut is declared after FProcess and so goes
// first, which would remove the folder under a running server.
SmtpTestServer::~SmtpTestServer() {
    Stop();
}

bool SmtpTestServer::Start(const Options& options, QString* error) {
    const QString python = Python();
    if (python.isEmpty()) {
        *error = QStringLiteral("no python3 with aiosmtpd (Debian package python3-aiosmtpd)");
        return false;
    }
    QStringList args{ScriptPath(), QStringLiteral("--out"), FOut.path(), QStringLiteral("--mode")};
    switch (options.TransportMode) {
    case Mode::Plain:
        args << QStringLiteral("plain");
        break;
    case Mode::StartTls:
        args << QStringLiteral("starttls");
        break;
    case Mode::ImplicitTls:
        args << QStringLiteral("implicit");
        break;
    }
    if (options.TransportMode != Mode::Plain)
        args << QStringLiteral("--cert") << options.Certificate.CertFile << QStringLiteral("--key")
             << options.Certificate.KeyFile;
    if (!options.User.isEmpty())
        args << QStringLiteral("--user") << options.User << QStringLiteral("--password") << options.Password;
    if (options.AuthRequired) args << QStringLiteral("--auth-required");

    FProcess = std::make_unique<QProcess>();
    FProcess->start(python, args);
    QDeadlineTimer deadline(20000);
    QByteArray out;
    // The first line may arrive in pieces, so output is collected until a newline appears. An
    // early exit of the script or the 20 second deadline ends the wait.
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (FProcess->state() == QProcess::NotRunning) break;
        FProcess->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        out += FProcess->readAllStandardOutput();
    }
    // Without a newline, indexOf gives -1 and left(-1) is empty, so the check for READY fails as
    // it should.
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("READY ")) {
        *error = QStringLiteral("SMTP test server did not start: ") + QString::fromLocal8Bit(out) +
                 QString::fromLocal8Bit(FProcess->readAllStandardError());
        // Comes after the error text is built, because Stop destroys the process whose error
        // output was just read.
        Stop();
        return false;
    }
    // "READY 2525" gives port 2525. Text that is not a number converts to 0, which makes Start
    // return false.
    FPort = line.mid(6).toInt();
    return FPort > 0;
}

void SmtpTestServer::Stop() {
    if (!FProcess) return;
    if (FProcess->state() != QProcess::NotRunning) {
        // Asks politely first and kills the process only if it is still there after five seconds.
        FProcess->terminate();
        if (!FProcess->waitForFinished(5000)) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
    }
    FProcess.reset();
}

QList<QJsonObject> SmtpTestServer::Messages() const {
    QList<QJsonObject> result;
    // Arrival order rests on the file names: it holds as long as the script's names sort in that
    // order.
    const QStringList names =
        QDir(FOut.path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(FOut.filePath(name));
        if (file.open(QIODevice::ReadOnly)) result.append(QJsonDocument::fromJson(file.readAll()).object());
    }
    return result;
}

QByteArray SmtpTestServer::RawMessage(int index) const {
    // File numbers start at 1 and have three digits, so index 0 reads 001.eml and index 11 reads
    // 012.eml.
    QFile file(FOut.filePath(QStringLiteral("%1.eml").arg(index + 1, 3, 10, QLatin1Char('0'))));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
