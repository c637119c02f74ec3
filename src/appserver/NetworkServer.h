#pragma once
// The server on the network: a listener thread accepts TCP connections and hands each to one of
// a pool of worker threads, where it is served (TLS when a certificate and key are given). A
// connection that breaks the protocol is closed with a logged reason; the others go on.
// Runs without the caller's event loop.

#include "appserver/AppServerCore.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct NetworkServerOptions {
    int WorkerThreads = 4;
    QString CertificateFile; // PEM; TLS is offered when both files are given
    QString PrivateKeyFile;  // PEM, unencrypted
};

class NetworkServer {
public:
    /// Loads the certificate and key when given. Throws Exception when they cannot be read.
    NetworkServer(std::shared_ptr<AppServerCore> core, NetworkServerOptions options);
    ~NetworkServer();

    /// Starts listening; port 0 picks a free one. Returns the port. Throws Exception.
    quint16 Listen(const QHostAddress& address, quint16 port);
    /// Stops accepting, closes every connection and ends the threads.
    void Close();

    quint16 Port() const { return FPort; }
    bool OffersTls() const;
    /// Connections being served now.
    int ConnectionCount() const;

    /// Receives one line per accepted or closed connection and per refused frame (never a
    /// secret). Defaults to the log of the program. Set before Listen.
    std::function<void(const QString&)> Log;

    struct Private;

private:
    std::unique_ptr<Private> d;
    quint16 FPort = 0;
};
