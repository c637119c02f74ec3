#pragma once
// The transport over TCP, encrypted with TLS once StartTls() succeeds. Calls block the calling
// thread (no event loop needed) until the reply arrives or the timeout passes.

#include "platform/remote/TTransport.h"
#include "platform/remote/WireFormat.h"

#include <QDeadlineTimer>
#include <QList>
#include <QSslCertificate>
#include <functional>
#include <memory>

class QSslSocket;

class TSocketTransport final : public TTransport {
public:
    /// Connects to host:port. Throws Exception when the connection cannot be made.
    TSocketTransport(const QString& host, quint16 port, int timeoutMs);
    ~TSocketTransport() override;

    QCborMap RoundTrip(const QCborMap& request, int timeoutMs) override;
    QString Description() const override;
    bool IsPrivate() const override { return FEncrypted; }

    /// Starts TLS on the open connection, trusting caCertificates (and the system's) for the
    /// server's certificate, whose name must match the host. Throws Exception on failure.
    void StartTls(const QList<QSslCertificate>& caCertificates, int timeoutMs);

private:
    [[noreturn]] void Lost(const QString& reason);
    /// Runs `step` (a socket wait of at most the given milliseconds) in short slices until it
    /// succeeds, the socket closes or the deadline passes, telling the wait hook in between.
    /// Raises EAbort when the user cancels.
    bool Wait(const std::function<bool(int ms)>& step, const QDeadlineTimer& deadline);

    std::unique_ptr<QSslSocket> FSocket;
    QString FHost;
    quint16 FPort;
    TFrameReader FReader;
    bool FEncrypted = false;
    bool FBusy = false;
};
