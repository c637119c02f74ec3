#pragma once
// The transport over TCP, encrypted with TLS once StartTls() succeeds (right after connecting,
// before any byte of the protocol, or after the in-band upgrade). Calls block the calling thread
// (no event loop needed) until the reply arrives or the timeout passes. Until the first reply, a
// peer that does not answer in frames is reported as not being an application server.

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
    [[noreturn]] void NotAnAppServer();
    /// Runs `step` (a socket wait of at most the given milliseconds) in short slices until it
    /// succeeds, the socket closes or the deadline passes, telling the wait hook in between.
    /// Raises EAbort when the user cancels.
    bool Wait(const std::function<bool(int ms)>& step, const QDeadlineTimer& deadline);

    std::unique_ptr<QSslSocket> FSocket;
    QString FHost;
    quint16 FPort;
    TFrameReader FReader{kMaxGreetingFrameSize};
    QByteArray FFirstBytes; // the start of what the peer sent, for telling what it is
    bool FAnswered = false; // a frame came back
    bool FEncrypted = false;
    bool FBusy = false;
};
