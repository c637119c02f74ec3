/*
 * Turns provider and dispatch calls into CBOR maps and back. The typed calls build a map with an
 * op and its arguments and hand it to Request, which numbers it, waits for the reply on the
 * transport and throws on a refusal; the caller then decodes the fields it needs. The constructor
 * finishes the hello, and the TLS upgrade if there is one, before other calls can be made.
 * ConnectAppServer chooses the transport from the computer name; the in-process factory it may
 * need is shared between threads under a lock.
 */
#include "platform/remote/TRemoteAppServer.h"

#include "platform/remote/TSocketTransport.h"
#include "platform/remote/WireFormat.h"
#include "platform/rtl/Exceptions.h"

#include <QCborArray>
#include <QMutex>

namespace {

// Guards gInProcessFactory, which may be installed on one thread while another connects.
QMutex gFactoryLock;
TInProcessTransportFactory gInProcessFactory;

} // namespace

TRemoteAppServer::TRemoteAppServer(std::unique_ptr<TTransport> transport, const TConnectOptions& options)
    : FTransport(std::move(transport)), FOptions(options) {
    // Has to be the first request, since its reply decides whether the channel is upgraded. A
    // refusal throws out of the constructor, so no half-connected object remains.
    const QCborMap hello = Request(QCborMap{{WireKey::Op, WireOp::Hello},
                                            {WireKey::Version, FOptions.ClientVersion},
                                            {WireKey::ClassId, FOptions.ServerClassId.isEmpty()
                                                                            ? kServerClassId
                                                                            : FOptions.ServerClassId},
                                            {WireKey::ProgId, FOptions.ServerProgId.isEmpty()
                                                                           ? kServerProgId
                                                                           : FOptions.ServerProgId}});
    FServerVersion = hello.value(WireKey::Server).toString();
    const bool offered = hello.value(WireKey::Tls).toBool();
    // Null when the transport is not a TSocketTransport; there is then no TLS to start and the
    // constructor ends here.
    auto* socket = dynamic_cast<TSocketTransport*>(FTransport.get());
    // Encrypted from the first byte: the hello, whatever it says, changes nothing.
    if (!socket || socket->IsPrivate()) return;
    if (offered && FOptions.Tls == TTlsMode::Auto) {
        // The server has to agree before the first handshake byte is sent, so this request still
        // travels in the clear and a refusal throws here. LogIn can only follow the constructor,
        // so the password goes out after the upgrade.
        Request(QCborMap{{WireKey::Op, WireOp::StartTls}});
        socket->StartTls(FOptions.CaCertificates, FOptions.TimeoutMs);
    }
}

TRemoteAppServer::~TRemoteAppServer() = default;

QCborMap TRemoteAppServer::Request(QCborMap request) {
    // Overwrites an id already in the map. The transport matches replies by this number, so it
    // must not repeat on a connection: the hello is 1, the next request 2.
    request.insert(WireKey::Id, FNextId++);
    QCborMap reply = FTransport->RoundTrip(request, FOptions.TimeoutMs);
    // A reply without the Ok field reads as false and is treated as a refusal.
    if (reply.value(WireKey::Ok).toBool()) return reply;
    const QString message = reply.value(WireKey::Error).toString();
    // Only this class name is kept as a type; other server exceptions arrive as a plain Exception
    // with their message.
    if (reply.value(WireKey::Class).toString() == QStringLiteral("EDatabaseError"))
        throw EDatabaseError(message);
    throw Exception(message);
}

// Unlike Request, it does not look at Ok: a refusal goes back as an ordinary reply for the other
// client to interpret.
QCborMap TRemoteAppServer::Relay(QCborMap request) {
    const QCborValue id = request.value(WireKey::Id);
    // Ids of different clients can collide, so the request travels under this connection's own
    // number. With FNextId at 42, a request with id 7 goes out as 42 and its reply is handed back
    // as 7.
    request.insert(WireKey::Id, FNextId++);
    QCborMap reply = FTransport->RoundTrip(request, FOptions.TimeoutMs);
    reply.insert(WireKey::Id, id);
    return reply;
}

QString TRemoteAppServer::LogIn(const QString& user, const QString& password) {
    const QCborMap reply = Request(QCborMap{{WireKey::Op, WireOp::LogIn},
                                            {WireKey::User, user},
                                            {WireKey::Password, password}});
    // The session id is only returned, not stored here.
    return reply.value(WireKey::Session).toString();
}

TDataPacketData TRemoteAppServer::AS_GetRecords(const QString& providerName, const QString& commandText,
                                                const QList<TParamValue>& params) {
    const QCborMap reply = Request(QCborMap{{WireKey::Op, WireOp::Fetch},
                                            {WireKey::Provider, providerName},
                                            {WireKey::Sql, commandText},
                                            {WireKey::Params, ParamsToCbor(params)}});
    return DecodeDataPacket(reply.value(WireKey::Packet).toByteArray());
}

QList<TRecordError> TRemoteAppServer::AS_ApplyUpdates(const QString& providerName, const QString& commandText,
                                                      const TDeltaPacket& delta, int maxErrors,
                                                      int& errorCount) {
    const QCborMap reply = Request(QCborMap{{WireKey::Op, WireOp::Apply},
                                            {WireKey::Provider, providerName},
                                            {WireKey::Sql, commandText},
                                            {WireKey::Delta, DeltaToCbor(delta)},
                                            {WireKey::MaxErrors, maxErrors}});
    // Reached only when the request as a whole was accepted; if Request throws, errorCount keeps
    // the caller's value.
    errorCount = int(reply.value(WireKey::ErrorCount).toInteger());
    return CborToRecordErrors(reply.value(WireKey::Errors));
}

QVariant TRemoteAppServer::Call(const QString& method, QVariantList& args) {
    const QCborMap reply = Request(QCborMap{{WireKey::Op, WireOp::Call},
                                            {WireKey::Method, method},
                                            {WireKey::Args, VariantsToCbor(args)}});
    // Replaces the whole list, so the caller sees by-reference results in it. When the call is
    // refused, args stays as it was.
    args = CborToVariants(reply.value(WireKey::Args));
    return CborToVariant(reply.value(WireKey::Result));
}

void SetInProcessTransportFactory(TInProcessTransportFactory factory) {
    QMutexLocker lock(&gFactoryLock);
    gInProcessFactory = std::move(factory);
}

bool HasInProcessTransport() {
    QMutexLocker lock(&gFactoryLock);
    return bool(gInProcessFactory);
}

std::unique_ptr<TRemoteAppServer> ConnectAppServer(const QString& computerName,
                                                   const TConnectOptions& options) {
    const QString name = computerName.trimmed();
    if (name.isEmpty()) {
        TInProcessTransportFactory factory;
        {
            // The factory is copied under the lock and called after its release. A factory that
            // called SetInProcessTransportFactory or HasInProcessTransport with the lock held
            // would deadlock, because QMutex is not recursive.
            QMutexLocker lock(&gFactoryLock);
            factory = gInProcessFactory;
        }
        if (!factory)
            throw Exception(QStringLiteral("No hay un servidor de aplicaciones local en este programa"));
        return std::make_unique<TRemoteAppServer>(factory(), options);
    }
    QString host = name;
    quint16 port = kDefaultAppServerPort;
    // "[::1]:port" and "host:port"; a bare IPv6 address has more than one colon.
    if (name.startsWith(u'[')) {
        // For "[::1]:8000" close is 4, the host is the three characters "::1", position 5 must be
        // a colon and the port is read from position 6. "[::1]" alone keeps the default port.
        const qsizetype close = name.indexOf(u']');
        if (close < 0) throw Exception(QStringLiteral("Nombre de servidor inválido: %1").arg(name));
        host = name.mid(1, close - 1);
        if (name.size() > close + 1) {
            if (name.at(close + 1) != u':')
                throw Exception(QStringLiteral("Nombre de servidor inválido: %1").arg(name));
            bool ok = false;
            port = name.mid(close + 2).toUShort(&ok);
            // toUShort fails on empty text and on numbers above 65535, but accepts "0", hence the
            // separate test.
            if (!ok || port == 0)
                throw Exception(QStringLiteral("Puerto inválido en el nombre de servidor: %1").arg(name));
        }
    } else if (name.count(u':') == 1) {
        // "server:8000" splits here, while "::1" has two colons, skips both branches and is used
        // whole as the host with port 7210.
        host = name.section(u':', 0, 0);
        bool ok = false;
        port = name.section(u':', 1).toUShort(&ok);
        if (!ok || port == 0)
            throw Exception(QStringLiteral("Puerto inválido en el nombre de servidor: %1").arg(name));
    }
    // The constructor already connects and throws on failure. TimeoutMs limits each stage anew, so
    // connecting, the handshake and the hello may together take longer than one timeout.
    auto transport = std::make_unique<TSocketTransport>(host, port, options.TimeoutMs);
    // Once TLS is demanded, credentials never travel in the clear: the channel is encrypted
    // before the first byte of the protocol, so no peer in between can talk the client out of it.
    if (options.Tls == TTlsMode::Require || (options.Tls == TTlsMode::Auto && !options.CaCertificates.isEmpty()))
        transport->StartTls(options.CaCertificates, options.TimeoutMs);
    return std::make_unique<TRemoteAppServer>(std::move(transport), options);
}
