#include "platform/remote/TSocketTransport.h"

#include "platform/rtl/Exceptions.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <mutex>

namespace {

// Loads the TLS backend once, before sockets of several threads would race to do it.
QSslSocket* NewSocket() {
    static std::once_flag once;
    std::call_once(once, [] { QSslSocket::supportsSsl(); });
    return new QSslSocket;
}

} // namespace

TSocketTransport::TSocketTransport(const QString& host, quint16 port, int timeoutMs)
    : FSocket(NewSocket()), FHost(host), FPort(port) {
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FSocket->connectToHost(host, port);
    if (!FSocket->waitForConnected(timeoutMs))
        throw Exception(QStringLiteral("No fue posible conectar con el servidor de aplicaciones %1: %2")
                            .arg(Description(), FSocket->errorString()));
}

TSocketTransport::~TSocketTransport() {
    if (FSocket->state() == QAbstractSocket::ConnectedState) {
        FSocket->disconnectFromHost();
        if (FSocket->state() != QAbstractSocket::UnconnectedState) FSocket->waitForDisconnected(1000);
    }
}

QString TSocketTransport::Description() const {
    return QStringLiteral("%1:%2").arg(FHost).arg(FPort);
}

void TSocketTransport::Lost(const QString& reason) {
    FSocket->abort();
    throw EConnectionLost(QStringLiteral("Se perdió la conexión con el servidor de aplicaciones %1: %2")
                        .arg(Description(), reason));
}

QCborMap TSocketTransport::RoundTrip(const QCborMap& request, int timeoutMs) {
    if (FSocket->state() != QAbstractSocket::ConnectedState) Lost(QStringLiteral("la conexión está cerrada"));
    const QDeadlineTimer deadline(timeoutMs);
    const qint64 id = request.value(QStringLiteral("id")).toInteger();

    FSocket->write(EncodeFrame(request));
    while (FSocket->bytesToWrite() > 0) {
        if (!FSocket->waitForBytesWritten(int(deadline.remainingTime()))) {
            if (FSocket->state() != QAbstractSocket::ConnectedState) Lost(FSocket->errorString());
            if (deadline.hasExpired()) break;
        }
    }

    for (;;) {
        try {
            while (std::optional<QByteArray> payload = FReader.Next()) {
                QCborMap reply = DecodeFramePayload(*payload);
                // A reply to an earlier request that timed out is stale: skip it.
                if (reply.value(QStringLiteral("id")).toInteger() == id) return reply;
            }
        } catch (const EConvertError& e) {
            Lost(e.Message());
        }
        if (deadline.hasExpired())
            throw Exception(QStringLiteral("El servidor de aplicaciones %1 no respondió en %2 segundos")
                                .arg(Description())
                                .arg(timeoutMs / 1000.0, 0, 'f', 1));
        if (FSocket->bytesAvailable() == 0 && !FSocket->waitForReadyRead(int(deadline.remainingTime()))) {
            if (FSocket->state() != QAbstractSocket::ConnectedState) Lost(FSocket->errorString());
            continue;
        }
        FReader.Append(FSocket->readAll());
    }
}

void TSocketTransport::StartTls(const QList<QSslCertificate>& caCertificates, int timeoutMs) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!caCertificates.isEmpty()) config.addCaCertificates(caCertificates);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    FSocket->setSslConfiguration(config);
    FSocket->startClientEncryption();
    if (!FSocket->waitForEncrypted(timeoutMs)) {
        QStringList reasons;
        for (const QSslError& e : FSocket->sslHandshakeErrors())
            reasons << e.errorString();
        if (reasons.isEmpty()) reasons << FSocket->errorString();
        FSocket->abort();
        throw Exception(QStringLiteral("No fue posible establecer la conexión segura con %1: %2")
                            .arg(Description(), reasons.join(QStringLiteral("; "))));
    }
    FEncrypted = true;
}
