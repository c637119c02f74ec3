#pragma once
// Helpers for tests of SOAP calls: the application object a call's event loop needs, and a tiny
// HTTP peer that records one request and answers with a canned response (or never answers).

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

inline void EnsureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "soap-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

class TSoapTestResponder {
public:
    /// `response` is written verbatim once the whole request arrived; empty means never answer.
    /// With `tls` the peer speaks HTTPS with that configuration.
    explicit TSoapTestResponder(QByteArray response, const QSslConfiguration* tls = nullptr)
        : FResponse(std::move(response)) {
        EnsureCoreApplication();
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            FServer = std::move(server);
        } else {
            FServer = std::make_unique<QTcpServer>();
        }
        FServer->listen(QHostAddress::LocalHost, 0);
        QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* s = FServer->nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString Url() const {
        const bool tls = dynamic_cast<QSslServer*>(FServer.get()) != nullptr;
        return QStringLiteral("%1://127.0.0.1:%2/ZWsTolvo.svc")
            .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(FServer->serverPort());
    }

    /// An HTTP response with the given status line and body.
    static QByteArray Http(const QByteArray& statusLine, const QByteArray& body,
                           const QByteArray& contentType = "text/xml; charset=utf-8") {
        return "HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    }

    QByteArray RequestHead; ///< request line and headers of the last request
    QByteArray RequestBody;

    QByteArray Header(const QByteArray& name) const {
        for (const QByteArray& line : RequestHead.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }

private:
    void Read(QTcpSocket* s) {
        FBuffer += s->readAll();
        const int end = FBuffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        RequestHead = FBuffer.left(end);
        const qsizetype length = Header("Content-Length").toLongLong();
        if (FBuffer.size() - (end + 4) < length) return;
        RequestBody = FBuffer.mid(end + 4, length);
        FBuffer.clear();
        if (FResponse.isEmpty()) return;
        s->write(FResponse);
        s->disconnectFromHost();
    }

    QByteArray FResponse;
    QByteArray FBuffer;
    std::unique_ptr<QTcpServer> FServer;
};
