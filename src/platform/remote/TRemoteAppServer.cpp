/*
 * Turns application server calls into CBOR request maps, hands them to a transport one at a time
 * and turns the reply maps back into packets, errors and variants. ConnectAppServer picks an
 * in-process or a socket transport from the computer name; the constructor then exchanges the
 * hello and, over a socket, may switch to TLS before the caller gets the object. Typed calls go
 * through Request, which numbers them and raises a refusal as an exception, while Relay uses the
 * same numbering but hands refusals back untouched. The in-process factory is shared by the whole
 * program under a lock.
 */
#include "platform/remote/TRemoteAppServer.h"

#include "platform/remote/TSocketTransport.h"
#include "platform/remote/WireFormat.h"
#include "platform/rtl/Exceptions.h"

#include <QCborArray>
#include <QMutex>

namespace {

QMutex gFactoryLock;
TInProcessTransportFactory gInProcessFactory;

} // namespace

// The order is fixed: the hello must come first because its reply says whether TLS is on offer. An
// exception here leaves no object behind, and the transport is destroyed with the members.
TRemoteAppServer::TRemoteAppServer(std::unique_ptr<TTransport> transport, const TConnectOptions& options)
    : FTransport(std::move(transport)), FOptions(options) {
    const QCborMap hello = Request(QCborMap{{QStringLiteral("op"), WireOp::Hello},
                                            {QStringLiteral("version"), FOptions.ClientVersion},
                                            {QStringLiteral("classId"), FOptions.ServerClassId.isEmpty()
                                                                            ? kServerClassId
                                                                            : FOptions.ServerClassId},
                                            {QStringLiteral("progId"), FOptions.ServerProgId.isEmpty()
                                                                           ? kServerProgId
                                                                           : FOptions.ServerProgId}});
    FServerVersion = hello.value(QStringLiteral("server")).toString();
    const bool offered = hello.value(QStringLiteral("tls")).toBool();
    auto* socket = dynamic_cast<TSocketTransport*>(FTransport.get());
    // Only a socket can be switched to TLS, so another transport stops here and is not held to the
    // Tls option, not even to Require.
    if (!socket) return;
    if (FOptions.Tls == TTlsMode::Require && !offered)
        throw Exception(QStringLiteral("El servidor de aplicaciones %1 no ofrece conexión segura (TLS)")
                            .arg(Description()));
    if (offered && FOptions.Tls != TTlsMode::Off) {
        // The request and its reply still travel in the clear. Request returns only once that
        // reply has been read, so what follows on the connection belongs to the handshake.
        Request(QCborMap{{QStringLiteral("op"), WireOp::StartTls}});
        socket->StartTls(FOptions.CaCertificates, FOptions.TimeoutMs);
    }
}

TRemoteAppServer::~TRemoteAppServer() = default;

// The request is taken by value because the id is written into it, replacing one the caller may
// have set. Ids grow by one per call, which lets the transport tell this reply from a late one.
QCborMap TRemoteAppServer::Request(QCborMap request) {
    request.insert(QStringLiteral("id"), FNextId++);
    QCborMap reply = FTransport->RoundTrip(request, FOptions.TimeoutMs);
    // A reply without "ok" counts as refused too, since a missing value reads as false.
    if (reply.value(QStringLiteral("ok")).toBool()) return reply;
    const QString message = reply.value(QStringLiteral("error")).toString();
    // The database error class is kept so that callers can catch it apart; other class names
    // become a plain Exception.
    if (reply.value(QStringLiteral("class")).toString() == QStringLiteral("EDatabaseError"))
        throw EDatabaseError(message);
    throw Exception(message);
}

// The other client's id could equal one already used on this connection, so it is swapped for the
// next own number and put back afterwards. With id 7 arriving and FNextId at 42, the server sees
// 42 and the client gets 7. "ok" is not looked at, so a refusal reaches that client as an ordinary
// reply.
QCborMap TRemoteAppServer::Relay(QCborMap request) {
    const QCborValue id = request.value(QStringLiteral("id"));
    request.insert(QStringLiteral("id"), FNextId++);
    QCborMap reply = FTransport->RoundTrip(request, FOptions.TimeoutMs);
    reply.insert(QStringLiteral("id"), id);
    return reply;
}

QString TRemoteAppServer::LogIn(const QString& user, const QString& password) {
    const QCborMap reply = Request(QCborMap{{QStringLiteral("op"), WireOp::LogIn},
                                            {QStringLiteral("user"), user},
                                            {QStringLiteral("password"), password}});
    return reply.value(QStringLiteral("session")).toString();
}

TDataPacketData TRemoteAppServer::AS_GetRecords(const QString& providerName, const QString& commandText,
                                                const QList<TParamValue>& params) {
    const QCborMap reply = Request(QCborMap{{QStringLiteral("op"), WireOp::Fetch},
                                            {QStringLiteral("provider"), providerName},
                                            {QStringLiteral("sql"), commandText},
                                            {QStringLiteral("params"), ParamsToCbor(params)}});
    // The packet is a byte string inside the reply map, with its own encoding that
    // DecodeDataPacket reads as a stream.
    return DecodeDataPacket(reply.value(QStringLiteral("packet")).toByteArray());
}

QList<TRecordError> TRemoteAppServer::AS_ApplyUpdates(const QString& providerName, const QString& commandText,
                                                      const TDeltaPacket& delta, int maxErrors,
                                                      int& errorCount) {
    const QCborMap reply = Request(QCborMap{{QStringLiteral("op"), WireOp::Apply},
                                            {QStringLiteral("provider"), providerName},
                                            {QStringLiteral("sql"), commandText},
                                            {QStringLiteral("delta"), DeltaToCbor(delta)},
                                            {QStringLiteral("maxErrors"), maxErrors}});
    // Reached only when the server accepted the request; after a refusal errorCount keeps the
    // caller's value.
    errorCount = int(reply.value(QStringLiteral("errorCount")).toInteger());
    return CborToRecordErrors(reply.value(QStringLiteral("errors")));
}

QVariant TRemoteAppServer::Call(const QString& method, QVariantList& args) {
    const QCborMap reply = Request(QCborMap{{QStringLiteral("op"), WireOp::Call},
                                            {QStringLiteral("method"), method},
                                            {QStringLiteral("args"), VariantsToCbor(args)}});
    // The whole list is replaced, not just the by-reference items, so a reply without "args"
    // leaves it empty. When Request throws, args stays as it was.
    args = CborToVariants(reply.value(QStringLiteral("args")));
    return CborToVariant(reply.value(QStringLiteral("result")));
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
        // The factory is copied under the lock and run after its release. The mutex is not
        // recursive, so a factory that called HasInProcessTransport with the lock held would block
        // itself.
        TInProcessTransportFactory factory;
        {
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
        const qsizetype close = name.indexOf(u']');
        if (close < 0) throw Exception(QStringLiteral("Nombre de servidor inválido: %1").arg(name));
        // For "[::1]:7300" close is 4, so the host is the 3 characters "::1" and the port text
        // starts at index 6. "[::1]" ends at the bracket and keeps the default port.
        host = name.mid(1, close - 1);
        if (name.size() > close + 1) {
            if (name.at(close + 1) != u':')
                throw Exception(QStringLiteral("Nombre de servidor inválido: %1").arg(name));
            bool ok = false;
            port = name.mid(close + 2).toUShort(&ok);
            // toUShort fails on empty text, on non-numbers and above 65535; zero converts well and
            // needs its own test.
            if (!ok || port == 0)
                throw Exception(QStringLiteral("Puerto inválido en el nombre de servidor: %1").arg(name));
        }
    } else if (name.count(u':') == 1) {
        // "db1:7300" splits into "db1" and 7300. A name with no colon, or a bare "::1" with two,
        // skips both branches and is used whole with the default port.
        host = name.section(u':', 0, 0);
        bool ok = false;
        port = name.section(u':', 1).toUShort(&ok);
        if (!ok || port == 0)
            throw Exception(QStringLiteral("Puerto inválido en el nombre de servidor: %1").arg(name));
    }
    return std::make_unique<TRemoteAppServer>(
        std::make_unique<TSocketTransport>(host, port, options.TimeoutMs), options);
}
