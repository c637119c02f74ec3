#include "appserver/NetworkServer.h"

#include "appserver/ServerConnection.h"

#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

class Listener;

// The first byte of a TLS handshake record; as the first byte of a frame length it would announce
// more than any frame may hold, so the two cannot be confused.
constexpr char kTlsHandshakeByte = 0x16;
// What the socket itself keeps of a client's bytes beyond those the connection has taken.
constexpr qint64 kSocketReadBuffer = 64 * 1024;
// A connection being closed gets this long to take its error frame.
constexpr int kClosingGraceMs = 2000;

QString Seconds(int ms) {
    return QString::number(ms / 1000.0, 'f', ms % 1000 ? 1 : 0);
}

} // namespace

struct NetworkServer::Private {
    std::shared_ptr<AppServerCore> Core;
    NetworkServerOptions Options;
    QSslConfiguration Tls;
    bool HasTls = false;

    QThread AcceptThread;
    QObject* AcceptContext = nullptr;
    Listener* Server = nullptr;
    std::vector<std::unique_ptr<QThread>> IoThreads;
    std::vector<QObject*> IoContexts;
    std::atomic<unsigned> Next{0};
    QThreadPool Calls;
    std::atomic<bool> Stopping{false};
    std::function<void(const QString&)> Log;

    std::mutex CountLock; // connections in all and per address
    int Connections = 0;
    QHash<QString, int> PerAddress;
    std::atomic<qint64> Buffered{0};

    std::mutex RunningLock; // connections with a call running now
    std::condition_variable RunningEnded;
    std::set<std::shared_ptr<ServerConnection>> Running;

    void Write(const QString& line) const {
        if (Log) Log(line);
    }
    void Accept(qintptr descriptor);
    /// Counts the connection in; the reason of the refusal when it may not come in.
    QString Admit(const QString& address);
    void Leave(const QString& address);
};

namespace {

class Listener final : public QTcpServer {
public:
    explicit Listener(NetworkServer::Private* d) : d(d) {}

protected:
    void incomingConnection(qintptr descriptor) override { d->Accept(descriptor); }

private:
    NetworkServer::Private* d;
};

/// One client connection, living in an I/O thread. It waits for the first byte to tell TLS from
/// clear text, then reads frames and hands each to the call pool, one at a time: while a call
/// runs nothing more is read, so a client cannot pile requests up. It deletes itself once closed
/// and no call of it runs.
class NetConnection final : public QObject {
public:
    /// refusal: when not empty, the connection is only told why it is refused and closed.
    NetConnection(NetworkServer::Private* d, qintptr descriptor, QString address, QString peer,
                  const QString& refusal, QObject* parent)
        : QObject(parent), d(d), FDescriptor(descriptor), FAddress(std::move(address)),
          FPeer(std::move(peer)), FCounted(refusal.isEmpty()) {
        FTimer.setSingleShot(true);
        FTimer.setTimerType(Qt::CoarseTimer);
        connect(&FTimer, &QTimer::timeout, this, &NetConnection::OnDeadline);
        if (!refusal.isEmpty()) {
            OpenSocket();
            if (FSocket) Fail(refusal);
            return;
        }
        FServed = std::make_shared<ServerConnection>(*d->Core, FPeer, false);
        FReader.SetMaxFrameSize(d->Options.MaxFrameBeforeLogIn);
        FLogInDeadline.setRemainingTime(d->Options.LogInTimeoutMs);
        d->Write(QStringLiteral("conexión aceptada de %1").arg(FPeer));
        FProbe = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(FProbe, &QSocketNotifier::activated, this, &NetConnection::OnFirstByte);
        Arm();
    }

    ~NetConnection() override {
        Charge(0);
        if (FCounted) d->Leave(FAddress);
        if (!FSocket && FDescriptor >= 0) ::close(int(FDescriptor));
    }

    /// The reply of the call that ran on the pool.
    void Done(const QByteArray& reply, bool startTls, const QString& violation) {
        FBusy = false;
        Charge(FReader.Pending());
        if (FClosing) {
            Finish();
            return;
        }
        if (!violation.isEmpty()) {
            Fail(QStringLiteral("Solicitud inválida: %1").arg(violation));
            return;
        }
        FSocket->write(reply);
        FSocket->flush(); // now, not on the next turn of the event loop
        if (startTls) FSocket->startServerEncryption();
        if (FServed->Authenticated()) FReader.SetMaxFrameSize(d->Options.MaxFrame);
        FIdleDeadline.setRemainingTime(d->Options.IdleTimeoutMs);
        Arm();
        OnRead(); // what came meanwhile
    }

private:
    void OpenSocket() {
        FSocket = new QSslSocket(this);
        if (!FSocket->setSocketDescriptor(FDescriptor)) {
            d->Write(QStringLiteral("conexión rechazada: %1").arg(FSocket->errorString()));
            Finish();
            return;
        }
        FSocket->setReadBufferSize(kSocketReadBuffer);
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(FSocket, &QSslSocket::readyRead, this, &NetConnection::OnRead);
        connect(FSocket, &QSslSocket::disconnected, this, &NetConnection::OnDisconnected);
    }

    void OnFirstByte() {
        char first = 0;
        const ssize_t n = ::recv(int(FDescriptor), &first, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        delete FProbe;
        FProbe = nullptr;
        if (n <= 0) { // gone before a word
            Finish();
            return;
        }
        OpenSocket();
        if (!FSocket) return;
        if (d->HasTls) {
            FSocket->setSslConfiguration(d->Tls);
            connect(FSocket, &QSslSocket::encrypted, this, [this] { FServed->SetPrivateChannel(true); });
            connect(FSocket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
                QStringList reasons;
                for (const QSslError& e : errors)
                    reasons << e.errorString();
                this->d->Write(
                    QStringLiteral("error TLS con %1: %2").arg(FPeer, reasons.join(QStringLiteral("; "))));
            });
        }
        if (first == kTlsHandshakeByte) {
            if (!d->HasTls) {
                Fail(QStringLiteral("El servidor de aplicaciones no ofrece conexión segura (TLS)"));
                return;
            }
            FSocket->startServerEncryption();
            return;
        }
        if (d->Options.TlsOnly) {
            Fail(QStringLiteral("El servidor de aplicaciones solo acepta conexiones seguras (TLS); "
                                "configure la autoridad certificadora del servidor en el cliente"));
            return;
        }
        OnRead();
    }

    void OnRead() {
        if (!FSocket || FBusy || FClosing) return;
        if (FClosingSocket) {
            FSocket->readAll(); // a refused client's request is not read
            return;
        }
        try {
            for (;;) {
                if (std::optional<QByteArray> payload = FReader.Next()) {
                    Charge(FReader.Pending() + payload->size()); // held until its call ends
                    Serve(std::move(*payload));
                    return;
                }
                const QByteArray bytes = FSocket->readAll();
                if (bytes.isEmpty()) break;
                FReader.Append(bytes);
                if (!Charge(FReader.Pending())) {
                    Fail(QStringLiteral("El servidor de aplicaciones no tiene memoria libre para más "
                                        "solicitudes; intente más tarde"));
                    return;
                }
            }
        } catch (const Exception& e) {
            // A bad frame leaves the stream unreadable: only closing it is safe.
            Fail(QStringLiteral("Solicitud inválida: %1").arg(e.Message()));
            return;
        }
        if (FReader.InFrame() && !FFrameDeadline.has_value()) {
            FFrameDeadline.emplace(d->Options.FrameTimeoutMs);
        }
        Arm();
    }

    void Serve(QByteArray payload) {
        FFrameDeadline.reset();
        std::shared_ptr<ServerConnection> served = FServed;
        bool stopping = false;
        {
            // Checked and counted under one lock: a stop either finds the call running or the
            // call finds the stop.
            std::lock_guard lock(d->RunningLock);
            stopping = d->Stopping;
            if (!stopping) d->Running.insert(served);
        }
        if (stopping) {
            Fail(QStringLiteral("El servidor de aplicaciones se está deteniendo; intente más tarde"));
            return;
        }
        FBusy = true;
        FTimer.stop();
        NetworkServer::Private* server = d;
        d->Calls.start([server, served, payload = std::move(payload), self = this] {
            QByteArray reply;
            bool startTls = false;
            QString violation;
            TDataPacketData fetched; // freed at the end, once the reply is on its way
            try {
                reply = served->HandlePayload(payload, &startTls, &fetched);
            } catch (const EProtocolViolation& e) {
                violation = e.Message();
            } catch (const std::exception& e) {
                violation = QString::fromUtf8(e.what());
            }
            {
                // No longer running before the reply goes out: the client may send its next call
                // at once, and that one must be found running by a stop.
                std::lock_guard lock(server->RunningLock);
                server->Running.erase(served);
                server->RunningEnded.notify_all();
            }
            // The connection lives until it hears of its call.
            QMetaObject::invokeMethod(
                self, [self, reply, startTls, violation] { self->Done(reply, startTls, violation); },
                Qt::QueuedConnection);
        });
    }

    /// Sets the budget share of this connection to bytes; false when the budget cannot hold it.
    /// A connection holding no more than a greeting-sized frame is always read, so that the
    /// clients refused on a full budget are the ones hoarding it, never a log-in or a small call;
    /// the connection caps bound what those add.
    bool Charge(qint64 bytes) {
        const qint64 delta = bytes - FCharged;
        FCharged = bytes;
        const qint64 total = d->Buffered.fetch_add(delta) + delta;
        return delta <= 0 || bytes <= d->Options.MaxFrameBeforeLogIn || total <= d->Options.MaxBufferedBytes;
    }

    /// The nearest deadline of the state the connection is in.
    void Arm() {
        if (FBusy || FClosing) return;
        QDeadlineTimer next = QDeadlineTimer::Forever;
        if (!FServed->Authenticated()) next = FLogInDeadline;
        else if (!FFrameDeadline) next = FIdleDeadline;
        if (FFrameDeadline && FFrameDeadline->deadline() < next.deadline()) next = *FFrameDeadline;
        if (next.isForever()) return;
        FTimer.start(int(qMax<qint64>(0, next.remainingTime())));
    }

    void OnDeadline() {
        if (FBusy || FClosing) return;
        if (FClosingSocket) {
            FSocket->abort();
            Finish();
            return;
        }
        if (!FServed->Authenticated() && FLogInDeadline.hasExpired())
            Fail(QStringLiteral("No se completó el ingreso en %1 segundos").arg(Seconds(d->Options.LogInTimeoutMs)));
        else if (FFrameDeadline && FFrameDeadline->hasExpired())
            Fail(QStringLiteral("La solicitud no llegó completa en %1 segundos").arg(Seconds(d->Options.FrameTimeoutMs)));
        else if (FServed->Authenticated() && FIdleDeadline.hasExpired())
            Fail(QStringLiteral("La conexión estuvo inactiva más de %1 segundos").arg(Seconds(d->Options.IdleTimeoutMs)));
        else
            Arm();
    }

    /// Tells the client why, then closes.
    void Fail(const QString& reason) {
        if (FClosingSocket) return;
        d->Write(QStringLiteral("conexión cerrada con %1: %2").arg(FPeer, reason));
        if (FProbe) { // still waiting for a first byte
            delete FProbe;
            FProbe = nullptr;
            OpenSocket();
        }
        if (!FSocket) {
            Finish();
            return;
        }
        FClosingSocket = true;
        Charge(0);
        FReader = TFrameReader();
        FSocket->write(EncodeFrame(ConnectionErrorMessage(reason)));
        FSocket->flush();
        FSocket->disconnectFromHost();
        if (FSocket->state() == QAbstractSocket::UnconnectedState) {
            Finish();
            return;
        }
        FTimer.start(kClosingGraceMs);
    }

    void OnDisconnected() {
        if (FClosing) return;
        if (!FClosingSocket) d->Write(QStringLiteral("conexión cerrada de %1").arg(FPeer));
        FClosing = true;
        FTimer.stop();
        if (FBusy) {
            FServed->Cancel(); // its statement stops; Done() finishes
            return;
        }
        Finish();
    }

    void Finish() {
        FClosing = true;
        if (FBusy || FFinished) return;
        FFinished = true;
        deleteLater();
    }

    NetworkServer::Private* d;
    qintptr FDescriptor;
    QString FAddress, FPeer;
    bool FCounted;
    QSocketNotifier* FProbe = nullptr;
    QSslSocket* FSocket = nullptr;
    std::shared_ptr<ServerConnection> FServed;
    TFrameReader FReader;
    QTimer FTimer;
    QDeadlineTimer FLogInDeadline, FIdleDeadline;
    std::optional<QDeadlineTimer> FFrameDeadline;
    qint64 FCharged = 0;
    bool FBusy = false;
    bool FClosing = false;       // the peer is gone or the connection is being deleted
    bool FClosingSocket = false; // the error frame is on its way
    bool FFinished = false;
};

/// The peer of an accepted socket, as address and "address:port".
std::pair<QString, QString> PeerOf(qintptr descriptor) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return {};
    QHostAddress address(reinterpret_cast<const sockaddr*>(&storage));
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    if (ipv4) address = QHostAddress(v4); // a mapped IPv4 client counts as itself
    quint16 port = 0;
    if (storage.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    if (storage.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    return {address.toString(), QStringLiteral("%1:%2").arg(address.toString()).arg(port)};
}

} // namespace

QString NetworkServer::Private::Admit(const QString& address) {
    std::lock_guard lock(CountLock);
    if (Stopping) return QStringLiteral("El servidor de aplicaciones se está deteniendo; intente más tarde");
    if (Connections >= Options.MaxConnections)
        return QStringLiteral("El servidor de aplicaciones atiende el máximo de %1 conexiones; intente más tarde")
            .arg(Options.MaxConnections);
    int& mine = PerAddress[address];
    if (mine >= Options.MaxConnectionsPerAddress) {
        return QStringLiteral("Hay demasiadas conexiones desde %1 (máximo %2); cierre alguna e intente de nuevo")
            .arg(address)
            .arg(Options.MaxConnectionsPerAddress);
    }
    ++mine;
    ++Connections;
    return QString();
}

void NetworkServer::Private::Leave(const QString& address) {
    std::lock_guard lock(CountLock);
    --Connections;
    auto it = PerAddress.find(address);
    if (it != PerAddress.end() && --*it <= 0) PerAddress.erase(it);
}

void NetworkServer::Private::Accept(qintptr descriptor) {
    const auto [address, peer] = PeerOf(descriptor);
    const QString refusal = Admit(address);
    if (!refusal.isEmpty()) Write(QStringLiteral("conexión rechazada de %1: %2").arg(peer, refusal));
    QObject* context = IoContexts[Next++ % IoContexts.size()];
    QMetaObject::invokeMethod(
        context,
        [this, descriptor, address, peer, refusal, context] {
            new NetConnection(this, descriptor, address, peer, refusal, context);
        },
        Qt::QueuedConnection);
}

NetworkServer::NetworkServer(std::shared_ptr<AppServerCore> core, NetworkServerOptions options)
    : d(std::make_unique<Private>()) {
    d->Core = std::move(core);
    d->Options = std::move(options);
    d->Log = [](const QString& line) { qInfo().noquote() << line; };
    QSslSocket::supportsSsl(); // load the TLS backend here, not in racing worker threads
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
    } else if (d->Options.TlsOnly) {
        throw Exception(QStringLiteral("Un servidor solo TLS necesita certificado y clave privada"));
    }
}

NetworkServer::~NetworkServer() {
    Close();
}

bool NetworkServer::OffersTls() const {
    return d->HasTls;
}
int NetworkServer::ConnectionCount() const {
    std::lock_guard lock(d->CountLock);
    return d->Connections;
}

quint16 NetworkServer::Listen(const QHostAddress& address, quint16 port) {
    if (d->Server) throw Exception(QStringLiteral("El servidor ya está escuchando"));
    if (Log) d->Log = Log;
    d->Core->SetLog(d->Log);
    d->Stopping = false;
    d->Calls.setMaxThreadCount(qMax(1, d->Options.WorkerThreads));
    d->Calls.setExpiryTimeout(-1);
    const int ioThreads = qMax(1, d->Options.IoThreads);
    for (int i = 0; i < ioThreads; ++i) {
        auto thread = std::make_unique<QThread>();
        thread->setObjectName(QStringLiteral("appserver-io-%1").arg(i));
        auto* context = new QObject;
        context->moveToThread(thread.get());
        thread->start();
        d->IoContexts.push_back(context);
        d->IoThreads.push_back(std::move(thread));
    }
    d->AcceptContext = new QObject;
    d->AcceptContext->moveToThread(&d->AcceptThread);
    d->AcceptThread.start();
    QString error;
    QMetaObject::invokeMethod(
        d->AcceptContext,
        [&] {
            d->Server = new Listener(d.get());
            d->Server->setParent(d->AcceptContext);
            d->Server->setListenBacklogSize(1024);
            if (!d->Server->listen(address, port)) {
                error = d->Server->errorString();
                return;
            }
            FPort = d->Server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        Close();
        throw Exception(QStringLiteral("No fue posible escuchar en %1:%2: %3")
                            .arg(address.toString())
                            .arg(port)
                            .arg(error));
    }
    d->Write(QStringLiteral("escuchando en %1:%2%3")
                 .arg(address.toString())
                 .arg(FPort)
                 .arg(d->HasTls ? (d->Options.TlsOnly ? QStringLiteral(" (solo TLS)") : QStringLiteral(" (TLS)"))
                                : QString()));
    return FPort;
}

void NetworkServer::Close() {
    {
        std::lock_guard lock(d->CountLock);
        d->Stopping = true;
    }
    if (d->AcceptContext) {
        // Deferred deletes run in the object's own thread as it finishes.
        d->AcceptContext->deleteLater();
        d->AcceptContext = nullptr;
        d->Server = nullptr;
        d->AcceptThread.quit();
        d->AcceptThread.wait();
    }
    {
        std::unique_lock lock(d->RunningLock);
        const auto grace = std::chrono::milliseconds(qMax(0, d->Options.ShutdownGraceMs));
        if (!d->RunningEnded.wait_for(lock, grace, [this] { return d->Running.empty(); })) {
            d->Write(QStringLiteral("cancelando %1 llamadas en curso").arg(d->Running.size()));
            for (const std::shared_ptr<ServerConnection>& running : d->Running)
                running->Cancel();
        }
    }
    d->Calls.waitForDone();
    for (std::size_t i = 0; i < d->IoThreads.size(); ++i) {
        // Connections are deleted in their own thread, where their sockets live.
        d->IoContexts[i]->deleteLater();
        d->IoThreads[i]->quit();
        d->IoThreads[i]->wait();
    }
    d->IoThreads.clear();
    d->IoContexts.clear();
}
