/*
 * Accepts TCP connections on one thread and serves them on a fixed pool of worker threads. Listen
 * starts the workers and then opens the listener in the accept thread; each accepted descriptor is
 * posted to a worker, where a NetConnection wraps it in a socket and lives until that closes or
 * the server shuts down. Incoming bytes pass through a frame reader to a ServerConnection, and its
 * replies go back on the same socket. Close ends the accept thread before the workers, so no
 * descriptor is posted to a worker that is already gone.
 */
#include "appserver/NetworkServer.h"

#include "appserver/ServerConnection.h"
#include "platform/remote/WireFormat.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <vector>

namespace {

class Listener;

} // namespace

struct NetworkServer::Private {
    std::shared_ptr<AppServerCore> Core;
    NetworkServerOptions Options;
    QSslConfiguration Tls;
    bool HasTls = false;

    QThread AcceptThread;
    // Parent of the Listener, so deleting it in the accept thread also closes the listening socket
    // there.
    QObject* AcceptContext = nullptr;
    Listener* Server = nullptr;
    std::vector<std::unique_ptr<QThread>> Workers;
    // Entry i lives in the thread Workers[i] and is the parent of the connections served there.
    std::vector<QObject*> WorkerContexts;
    std::atomic<unsigned> Next{0};
    std::atomic<int> Connections{0};
    std::function<void(const QString&)> Log;

    // Called from the accept thread and the workers alike, so the function in Log must cope with
    // concurrent calls.
    void Write(const QString& line) const {
        if (Log) Log(line);
    }
    void Dispatch(qintptr descriptor);
};

namespace {

class Listener final : public QTcpServer {
public:
    explicit Listener(NetworkServer::Private* d) : d(d) {}

protected:
    // Replaces the default, which would create a socket in the accept thread. Only the bare
    // descriptor is passed on, because a socket has to be created in the thread that uses it.
    void incomingConnection(qintptr descriptor) override { d->Dispatch(descriptor); }

private:
    NetworkServer::Private* d;
};

/// One client connection, living in a worker thread.
class NetConnection final : public QObject {
public:
    NetConnection(NetworkServer::Private* d, qintptr descriptor, QObject* parent) : QObject(parent), d(d) {
        FSocket = new QSslSocket(this);
        if (!FSocket->setSocketDescriptor(descriptor)) {
            d->Write(QStringLiteral("conexión rechazada: %1").arg(FSocket->errorString()));
            // Deletion has to wait for the event loop, as the constructor is still running.
            // FCounted stays false, so the destructor does not lower a count that was never
            // raised.
            deleteLater();
            return;
        }
        FPeer = QStringLiteral("%1:%2").arg(FSocket->peerAddress().toString()).arg(FSocket->peerPort());
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (d->HasTls) FSocket->setSslConfiguration(d->Tls);
        FServed = std::make_unique<ServerConnection>(*d->Core, FPeer, false);
        ++d->Connections;
        FCounted = true;
        connect(FSocket, &QSslSocket::readyRead, this, &NetConnection::OnRead);
        connect(FSocket, &QSslSocket::disconnected, this, &NetConnection::OnClosed);
        // The channel counts as private only once the handshake is complete, not when it is
        // requested.
        connect(FSocket, &QSslSocket::encrypted, this, [this] { FServed->SetPrivateChannel(true); });
        connect(FSocket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            QStringList reasons;
            for (const QSslError& e : errors)
                reasons << e.errorString();
            this->d->Write(
                QStringLiteral("error TLS con %1: %2").arg(FPeer, reasons.join(QStringLiteral("; "))));
        });
        d->Write(QStringLiteral("conexión aceptada de %1").arg(FPeer));
    }

    ~NetConnection() override {
        if (FCounted) --d->Connections;
    }

private:
    void OnRead() {
        FReader.Append(FSocket->readAll());
        try {
            // One read can bring several frames, so the loop answers them in order until Next has
            // no further payload; no new readyRead would come for bytes already taken from the
            // socket.
            while (std::optional<QByteArray> payload = FReader.Next()) {
                bool startTls = false;
                FSocket->write(FServed->HandlePayload(*payload, &startTls));
                FSocket->flush(); // now, not on the next turn of the event loop
                // The reply is written before the handshake begins, so it still goes out
                // unencrypted, as the client expects at that point.
                if (startTls) FSocket->startServerEncryption();
            }
        } catch (const Exception& e) {
            // A bad frame leaves the stream unreadable: only closing it is safe.
            d->Write(QStringLiteral("trama rechazada de %1: %2; conexión cerrada").arg(FPeer, e.Message()));
            FSocket->abort();
            OnClosed();
        }
    }

    void OnClosed() {
        // A rejected frame can lead here twice, through the disconnected signal that abort raises
        // and through the direct call in OnRead. The flag keeps it to one log line and one
        // deletion.
        if (FClosed) return;
        FClosed = true;
        d->Write(QStringLiteral("conexión cerrada de %1").arg(FPeer));
        deleteLater();
    }

    NetworkServer::Private* d;
    QSslSocket* FSocket = nullptr;
    QString FPeer;
    std::unique_ptr<ServerConnection> FServed;
    TFrameReader FReader;
    bool FCounted = false;
    bool FClosed = false;
};

} // namespace

void NetworkServer::Private::Dispatch(qintptr descriptor) {
    // Takes the workers in turn: with four of them, successive connections go to 0, 1, 2, 3 and
    // then 0 again. The counter is unsigned, so the index stays in range even after it wraps.
    QObject* context = WorkerContexts[Next++ % WorkerContexts.size()];
    // Queued, so that the connection and its socket are constructed in the worker thread and not
    // in the accept thread that calls this.
    QMetaObject::invokeMethod(
        context, [this, descriptor, context] { new NetConnection(this, descriptor, context); },
        Qt::QueuedConnection);
}

NetworkServer::NetworkServer(std::shared_ptr<AppServerCore> core, NetworkServerOptions options)
    : d(std::make_unique<Private>()) {
    d->Core = std::move(core);
    d->Options = std::move(options);
    d->Log = [](const QString& line) { qInfo().noquote() << line; };
    QSslSocket::supportsSsl(); // load the TLS backend here, not in racing worker threads
    // Naming just one of the two files also enters this branch; the empty name then fails to open
    // and the constructor throws, instead of the server running without TLS.
    if (!d->Options.CertificateFile.isEmpty() || !d->Options.PrivateKeyFile.isEmpty()) {
        QFile certFile(d->Options.CertificateFile), keyFile(d->Options.PrivateKeyFile);
        if (!certFile.open(QIODevice::ReadOnly))
            throw Exception(
                QStringLiteral("No se puede leer el certificado %1").arg(d->Options.CertificateFile));
        if (!keyFile.open(QIODevice::ReadOnly))
            throw Exception(
                QStringLiteral("No se puede leer la clave privada %1").arg(d->Options.PrivateKeyFile));
        const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
        const QByteArray keyBytes = keyFile.readAll();
        // QSslKey must be told the algorithm, so the same bytes are tried as RSA and, if that
        // gives a null key, as EC.
        QSslKey key(keyBytes, QSsl::Rsa, QSsl::Pem);
        if (key.isNull()) key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
        if (chain.isEmpty())
            throw Exception(QStringLiteral("El certificado %1 no es válido").arg(d->Options.CertificateFile));
        if (key.isNull())
            throw Exception(
                QStringLiteral("La clave privada %1 no es válida").arg(d->Options.PrivateKeyFile));
        d->Tls = QSslConfiguration::defaultConfiguration();
        d->Tls.setLocalCertificateChain(chain);
        d->Tls.setPrivateKey(key);
        d->Tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients prove themselves by log-in
        d->Tls.setProtocol(QSsl::TlsV1_2OrLater);
        d->HasTls = true;
        d->Core->SetOfferTls(true);
    }
}

NetworkServer::~NetworkServer() {
    Close();
}

bool NetworkServer::OffersTls() const {
    return d->HasTls;
}
int NetworkServer::ConnectionCount() const {
    return d->Connections.load();
}

quint16 NetworkServer::Listen(const QHostAddress& address, quint16 port) {
    if (d->Server) throw Exception(QStringLiteral("El servidor ya está escuchando"));
    // Copied here, before any thread starts; assigning Log later does not change what a running
    // server uses.
    if (Log) d->Log = Log;
    // At least one worker, even for a setting of zero or less, since Dispatch takes a remainder by
    // their number.
    const int workers = qMax(1, d->Options.WorkerThreads);
    for (int i = 0; i < workers; ++i) {
        auto thread = std::make_unique<QThread>();
        thread->setObjectName(QStringLiteral("appserver-worker-%1").arg(i));
        auto* context = new QObject;
        // Calls posted to the context run in the thread it belongs to; it has no parent because Qt
        // does not move an object that has one.
        context->moveToThread(thread.get());
        thread->start();
        d->WorkerContexts.push_back(context);
        d->Workers.push_back(std::move(thread));
    }
    d->AcceptContext = new QObject;
    d->AcceptContext->moveToThread(&d->AcceptThread);
    d->AcceptThread.start();
    QString error;
    // The listener is created in the accept thread, whose event loop delivers its connections. The
    // call blocks until the lambda has finished, which keeps the locals captured by reference
    // alive and makes error and FPort ready to read below.
    QMetaObject::invokeMethod(
        d->AcceptContext,
        [&] {
            d->Server = new Listener(d.get());
            d->Server->setParent(d->AcceptContext);
            if (!d->Server->listen(address, port)) {
                error = d->Server->errorString();
                return;
            }
            FPort = d->Server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        // Ends the threads already started and resets d->Server, so that Listen can be called
        // again, for example with another port.
        Close();
        throw Exception(QStringLiteral("No fue posible escuchar en %1:%2: %3")
                            .arg(address.toString())
                            .arg(port)
                            .arg(error));
    }
    d->Write(QStringLiteral("escuchando en %1:%2%3")
                 .arg(address.toString())
                 .arg(FPort)
                 .arg(d->HasTls ? QStringLiteral(" (TLS)") : QString()));
    return FPort;
}

void NetworkServer::Close() {
    // Null when Listen never got this far or Close has already run, which lets the destructor call
    // Close in either case.
    if (d->AcceptContext) {
        // Deferred deletes run in the object's own thread as it finishes.
        d->AcceptContext->deleteLater();
        d->AcceptContext = nullptr;
        d->Server = nullptr;
        d->AcceptThread.quit();
        d->AcceptThread.wait();
    }
    for (std::size_t i = 0; i < d->Workers.size(); ++i) {
        // Connections are deleted in their own thread, where their sockets live.
        d->WorkerContexts[i]->deleteLater();
        d->Workers[i]->quit();
        // The thread must have ended before its QThread is destroyed by the clear below; Qt aborts
        // the program otherwise.
        d->Workers[i]->wait();
    }
    d->Workers.clear();
    d->WorkerContexts.clear();
}
