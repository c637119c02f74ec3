/*
 * Carries framed CBOR requests over a TCP socket, optionally under TLS, and blocks until the
 * matching reply arrives. RoundTrip writes one frame, then feeds received bytes to FReader until a
 * frame with the request's id comes out. The blocking steps of connecting, handshake, writing and
 * reading go through Wait, which cuts them into slices when a hook is installed so that a wait
 * form stays alive. A timeout while waiting for a reply leaves the connection usable, whereas a
 * broken stream or a lost connection aborts the socket.
 */
#include "platform/remote/TSocketTransport.h"

#include "platform/rtl/Exceptions.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSslConfiguration>
#include <QSslSocket>
#include <mutex>

namespace {

QMutex gWaitLock;
TNetworkWaitHook gWaitHook;

// Returns a copy so that the hook runs without the lock held, and a wait in progress keeps the
// hook it started with even if another is installed.
TNetworkWaitHook WaitHook() {
    QMutexLocker lock(&gWaitLock);
    return gWaitHook;
}

// Short enough that the wait form answers a click at once.
constexpr int kWaitSliceMs = 50;

// Loads the TLS backend once, before sockets of several threads would race to do it.
QSslSocket* NewSocket() {
    static std::once_flag once;
    std::call_once(once, [] { QSslSocket::supportsSsl(); });
    return new QSslSocket;
}

} // namespace

void SetNetworkWaitHook(TNetworkWaitHook hook) {
    QMutexLocker lock(&gWaitLock);
    gWaitHook = std::move(hook);
}

TSocketTransport::TSocketTransport(const QString& host, quint16 port, int timeoutMs)
    : FSocket(NewSocket()), FHost(host), FPort(port) {
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FSocket->connectToHost(host, port);
    if (!Wait([this](int ms) { return FSocket->waitForConnected(ms); }, QDeadlineTimer(timeoutMs)))
        throw Exception(QStringLiteral("No fue posible conectar con el servidor de aplicaciones %1: %2")
                            .arg(Description(), FSocket->errorString()));
}

TSocketTransport::~TSocketTransport() {
    if (FSocket->state() == QAbstractSocket::ConnectedState) {
        FSocket->disconnectFromHost();
        // disconnectFromHost closes at once when nothing is left to send; otherwise the destructor
        // gives pending bytes up to one second.
        if (FSocket->state() != QAbstractSocket::UnconnectedState) FSocket->waitForDisconnected(1000);
    }
}

QString TSocketTransport::Description() const {
    return QStringLiteral("%1:%2").arg(FHost).arg(FPort);
}

bool TSocketTransport::Wait(const std::function<bool(int ms)>& step, const QDeadlineTimer& deadline) {
    const TNetworkWaitHook hook = WaitHook();
    // Without a hook a single blocking call takes all the time that remains.
    if (!hook.Waiting) return step(int(deadline.remainingTime()));
    QElapsedTimer elapsed;
    elapsed.start();
    bool waited = false;
    // Runs Hook.Done on every way out, also when Waiting throws to cancel. Done itself must not
    // throw, since an exception leaving a destructor ends the program.
    struct Done {
        const TNetworkWaitHook& Hook;
        const bool& Waited;
        ~Done() {
            if (Waited && Hook.Done) Hook.Done();
        }
    } done{hook, waited};
    for (;;) {
        // The step is tried before the deadline is tested, so even an expired deadline gets one
        // attempt. With 120 ms and a hook that takes no time, the slices are 50, 50 and 20 ms, and
        // Waiting is called after the first two.
        if (step(int(qMin<qint64>(kWaitSliceMs, deadline.remainingTime())))) return true;
        if (FSocket->state() == QAbstractSocket::UnconnectedState || deadline.hasExpired()) return false;
        // Set before the call, so that Done follows even if the very first Waiting throws.
        waited = true;
        hook.Waiting(Description(), elapsed.elapsed());
    }
}

// Picks the message from the first bytes the peer sent; every path throws. "HTTP/1.1 400 Bad
// Request" followed by CR LF is quoted up to the CR, while fewer than four readable characters
// count as another protocol.
void TSocketTransport::NotAnAppServer() {
    FSocket->abort();
    const qsizetype lineEnd = FFirstBytes.indexOf('\n');
    QString glimpse;
    for (const char c : FFirstBytes.left(lineEnd < 0 ? 40 : lineEnd)) {
        // Bytes from 0x80 up stop the loop whether char is signed (negative, below 0x20) or
        // unsigned (above 0x7e).
        if (c < 0x20 || c > 0x7e) break;
        glimpse += QLatin1Char(c);
    }
    glimpse = glimpse.trimmed();
    if (FFirstBytes.isEmpty())
        throw Exception(QStringLiteral("%1 cerró la conexión sin responder; no parece un servidor de "
                                       "aplicaciones Tesmar")
                            .arg(Description()));
    if (glimpse.size() >= 4)
        throw Exception(QStringLiteral("%1 no es un servidor de aplicaciones Tesmar: respondió \"%2\"")
                            .arg(Description(), glimpse));
    throw Exception(QStringLiteral("%1 no es un servidor de aplicaciones Tesmar: responde otro protocolo")
                        .arg(Description()));
}

void TSocketTransport::Lost(const QString& reason) {
    FSocket->abort();
    throw EConnectionLost(QStringLiteral("Se perdió la conexión con el servidor de aplicaciones %1: %2")
                        .arg(Description(), reason));
}

QCborMap TSocketTransport::RoundTrip(const QCborMap& request, int timeoutMs) {
    // A repaint or a timer run by the wait form must not talk over the request in progress.
    if (FBusy) Abort();
    // Set before the first wait, because the hook can run code that calls back into this object;
    // Free clears it on return and on exceptions alike.
    FBusy = true;
    struct Free {
        bool& Busy;
        ~Free() { Busy = false; }
    } free{FBusy};
    if (FSocket->state() != QAbstractSocket::ConnectedState) Lost(QStringLiteral("la conexión está cerrada"));
    // One deadline covers writing, reading and any stale replies skipped on the way; it is not
    // restarted between waits.
    const QDeadlineTimer deadline(timeoutMs);
    const qint64 id = request.value(WireKey::Id).toInteger();

    FSocket->write(EncodeFrame(request));
    try {
        while (FSocket->bytesToWrite() > 0) {
            if (!Wait([this](int ms) { return FSocket->waitForBytesWritten(ms); }, deadline)) {
                if (FSocket->state() != QAbstractSocket::ConnectedState) Lost(FSocket->errorString());
                // The unsent rest stays in the socket's buffer, ahead of any later frame. The loop
                // below still looks for a reply already received before it reports the timeout.
                if (deadline.hasExpired()) break;
            }
        }
    } catch (const EAbort&) {
        // Half a frame cannot be taken back: the conversation is over.
        FSocket->abort();
        throw;
    }

    // A cancel during this phase leaves the socket open: the request went out whole, and its late
    // reply will be skipped by id.
    for (;;) {
        try {
            // Complete frames are drained before the deadline is tested, so a reply that has
            // arrived is returned even when time is up. Frames behind it stay in FReader for the
            // next call.
            while (std::optional<QByteArray> payload = FReader.Next()) {
                QCborMap reply = DecodeFramePayload(*payload);
                if (!FAnswered) {
                    FAnswered = true;
                    FReader.SetMaxFrameSize(kMaxFrameSize);
                }
                // Tested before the id, because this error ends the connection whichever request
                // is waiting.
                if (IsConnectionError(reply)) {
                    FSocket->abort();
                    throw EConnectionLost(QStringLiteral("El servidor de aplicaciones %1 cerró la conexión: %2")
                                              .arg(Description(), reply.value(WireKey::Error).toString()));
                }
                // A reply to an earlier request that timed out or was cancelled is stale: skip it.
                if (reply.value(WireKey::Id).toInteger() == id) return reply;
            }
        } catch (const EConvertError& e) {
            // Unreadable data before the first decoded frame means the peer speaks something else;
            // after it, the stream is out of step and cannot be resumed.
            if (!FAnswered) NotAnAppServer();
            Lost(e.Message());
        }
        if (deadline.hasExpired())
            throw Exception(QStringLiteral("El servidor de aplicaciones %1 no respondió en %2 segundos")
                                .arg(Description())
                                .arg(timeoutMs / 1000.0, 0, 'f', 1));
        // Bytes may already be buffered, for instance from the write phase. waitForReadyRead
        // reports only new data, so waiting then could run into the timeout with the reply at
        // hand.
        if (FSocket->bytesAvailable() == 0 &&
            !Wait([this](int ms) { return FSocket->waitForReadyRead(ms); }, deadline)) {
            if (FSocket->state() != QAbstractSocket::ConnectedState) {
                if (!FAnswered) NotAnAppServer();
                Lost(FSocket->errorString());
            }
            continue;
        }
        const QByteArray bytes = FSocket->readAll();
        // Keeps at most 64 bytes for NotAnAppServer: with 50 held and 30 arriving, 14 are added.
        if (FFirstBytes.size() < 64) FFirstBytes += bytes.left(64 - FFirstBytes.size());
        FReader.Append(bytes);
    }
}

void TSocketTransport::StartTls(const QList<QSslCertificate>& caCertificates, int timeoutMs) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Adds to the default authorities instead of replacing them. The configuration must be set
    // before startClientEncryption to apply to this handshake.
    if (!caCertificates.isEmpty()) config.addCaCertificates(caCertificates);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    FSocket->setSslConfiguration(config);
    FSocket->startClientEncryption();
    if (!Wait([this](int ms) { return FSocket->waitForEncrypted(ms); }, QDeadlineTimer(timeoutMs))) {
        QStringList reasons;
        for (const QSslError& e : FSocket->sslHandshakeErrors())
            reasons << e.errorString();
        // The list holds certificate problems only; after a timeout or a dropped connection it is
        // empty and the socket's own error is used. Both are read before abort.
        if (reasons.isEmpty()) reasons << FSocket->errorString();
        FSocket->abort();
        throw Exception(QStringLiteral("No fue posible establecer la conexión segura con %1: %2")
                            .arg(Description(), reasons.join(QStringLiteral("; "))));
    }
    FEncrypted = true;
}
