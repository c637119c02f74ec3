#pragma once
// Runs smtp_test_server.py (aiosmtpd) on a free loopback port for one test and reads back what it
// received. Also makes self-signed test certificates with the openssl tool.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

struct TestCertificate {
    QString CertFile;
    QString KeyFile;
};

/// A self-signed certificate for `commonName` with the given subjectAltName ("DNS:x,IP:y"), written
/// under `folder`. Empty files on failure; `error` receives the tool's output.
TestCertificate MakeTestCertificate(const QString& folder, const QString& commonName, const QString& altNames,
                                    QString* error);

class SmtpTestServer {
public:
    enum class Mode { Plain, StartTls, ImplicitTls };
    struct Options {
        Mode TransportMode = Mode::Plain;
        TestCertificate Certificate;
        QString User;
        QString Password;
        bool AuthRequired = false;
    };

    /// The interpreter that can import aiosmtpd, or empty.
    static QString Python();

    SmtpTestServer() = default;
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    /// Starts the server and waits until it listens; false with `error` set otherwise.
    bool Start(const Options& options, QString* error);
    void Stop();
    int Port() const { return FPort; }

    /// What the server stored for each accepted message, in arrival order.
    QList<QJsonObject> Messages() const;
    /// The raw bytes of the n-th accepted message (0-based).
    QByteArray RawMessage(int index) const;

private:
    std::unique_ptr<QProcess> FProcess;
    QTemporaryDir FOut;
    int FPort = 0;
};
