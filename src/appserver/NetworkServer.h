#pragma once
// The server on the network. A listener thread accepts TCP connections and hands each to one of a
// few I/O threads, which read and write frames and keep the bounds (connections in all and per
// address, frame sizes, bytes buffered, time to log in, to send a whole frame and to stay idle).
// Requests run on a bounded pool of call threads, so a long call holds one of them and never the
// I/O of other clients. A connection is served in TLS when its first byte starts a TLS handshake
// or after the in-band upgrade; a TLS-only server speaks nothing in the clear. A connection the
// server ends on its own gets an error frame with the reason first. Runs without the caller's
// event loop.

#include "appserver/AppServerCore.h"
#include "platform/remote/WireFormat.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct NetworkServerOptions {
    int WorkerThreads = 4; // calls served at once
    int IoThreads = 2;
    QString CertificateFile; // PEM; TLS is offered when both files are given
    QString PrivateKeyFile;  // PEM, unencrypted
    bool TlsOnly = false;    // refuse every connection that does not start with TLS
    int MaxConnections = 2000;
    int MaxConnectionsPerAddress = 200;
    qint64 MaxFrameBeforeLogIn = kMaxGreetingFrameSize;
    qint64 MaxFrame = kMaxFrameSize;
    qint64 MaxBufferedBytes = 512LL * 1024 * 1024; // received and not yet served, all clients
    int LogInTimeoutMs = 30000;                     // from the connection to a successful log-in
    int FrameTimeoutMs = 60000;                     // from the first byte of a frame to its last
    int IdleTimeoutMs = 3600 * 1000;                // between requests of a logged-in client
    int ShutdownGraceMs = 10000;                    // running calls may end within this on Close
};

class NetworkServer {
public:
    /// Loads the certificate and key when given. Throws Exception when they cannot be read.
    NetworkServer(std::shared_ptr<AppServerCore> core, NetworkServerOptions options);
    ~NetworkServer();

    /// Starts listening; port 0 picks a free one. Returns the port. Throws Exception.
    quint16 Listen(const QHostAddress& address, quint16 port);
    /// Stops accepting, lets running calls end within the grace time, cancels the rest, closes
    /// every connection and ends the threads.
    void Close();

    quint16 Port() const { return FPort; }
    bool OffersTls() const;
    /// Connections being served now.
    int ConnectionCount() const;

    /// Receives one line per accepted, refused or closed connection, refused frame and failed
    /// log-in (never a secret). Defaults to the log of the program. Set before Listen.
    std::function<void(const QString&)> Log;

    struct Private;

private:
    std::unique_ptr<Private> d;
    quint16 FPort = 0;
};
