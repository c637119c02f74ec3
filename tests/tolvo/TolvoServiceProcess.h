/*
 * Ties the life of a service process to a C++ object: the constructor starts it and blocks until
 * an address appears in its output, and the destructor ends it. A failed start does not throw, so
 * callers must check that Url is not empty before using it and can show Error otherwise.
 */
#pragma once
// Runs the built tolvo-service on a free port for one test and stops it afterwards.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#ifndef TOLVO_SERVICE_PATH
#error "TOLVO_SERVICE_PATH must name the built tolvo-service"
#endif

class TTolvoServiceProcess {
public:
    explicit TTolvoServiceProcess(const QString& definitions) {
        FProcess.setProgram(QStringLiteral(TOLVO_SERVICE_PATH));
        // Port 0 lets the system choose a free port, which is why the address has to be read back
        // from the output.
        FProcess.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                               QStringLiteral("--definitions"), definitions});
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start();
        if (!FProcess.waitForStarted(10000)) return;
        // The service prints its address once it listens.
        static const QRegularExpression line(QStringLiteral("listening on (\\S+)"));
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Short waits of 200 ms let the loop notice quickly that the process has ended.
        while (clock.elapsed() < 10000 && FProcess.state() == QProcess::Running) {
            FProcess.waitForReadyRead(200);
            out += FProcess.readAllStandardOutput();
            const auto m = line.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                FUrl = m.captured(1);
                return;
            }
        }
        // Reached on a timeout or an early exit; keeps everything the service printed as the
        // explanation.
        FError = QString::fromUtf8(out + FProcess.readAllStandardError());
    }

    ~TTolvoServiceProcess() {
        if (FProcess.state() == QProcess::NotRunning) return;
        FProcess.terminate();
        // Gives the service three seconds to end by itself before it is killed.
        if (!FProcess.waitForFinished(3000)) {
            FProcess.kill();
            FProcess.waitForFinished(3000);
        }
    }

    /// The service address, empty when it did not start.
    QString Url() const { return FUrl; }
    QString Error() const { return FError + FProcess.errorString(); }

private:
    QProcess FProcess;
    QString FUrl;
    QString FError;
};
