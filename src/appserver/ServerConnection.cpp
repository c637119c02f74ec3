/*
 * Takes one client's requests from received bytes to encoded reply. HandlePayload decodes the
 * frame, Handle checks the envelope and the order of requests, and Serve carries out the
 * operation. A request passes several gates in turn: the hello, then TLS where it is offered, then
 * a session where the operation needs one. Protocol violations escape to the caller as exceptions,
 * while other failures become error replies. The session is cached in the connection and checked
 * against the database from time to time.
 */
#include "appserver/ServerConnection.h"

#include "appserver/DispatchMethods.h"
#include "appserver/PasswordHash.h"
#include "appserver/Providers.h"
#include "platform/remote/WireFormat.h"

#include <QCborArray>

namespace {

// A session found valid is trusted for this long before it is read again, so that a session
// ended by another server instance stops working here soon without a query per request.
constexpr int kSessionRecheckSeconds = 30;

// Carries no id; the callers insert the request's id afterwards.
QCborMap ErrorReply(const QString& message, const QString& className) {
    return QCborMap{{QStringLiteral("ok"), false},
                    {QStringLiteral("error"), message},
                    {QStringLiteral("class"), className}};
}

} // namespace

ServerConnection::ServerConnection(AppServerCore& core, QString peer, bool privateChannel)
    : FCore(core), FPeer(std::move(peer)), FPrivate(privateChannel) {}

ServerConnection::~ServerConnection() = default;

// Opens the database on first use and keeps it as long as the connection lives, so a client that
// only sends the hello costs no database connection.
SqlBackend& ServerConnection::Db() {
    if (!FDb) FDb = FCore.OpenBackend();
    return *FDb;
}

// Also starts the recheck period, since the session is taken as just verified.
void ServerConnection::Adopt(const SessionRecord& session) {
    FSession = session;
    FSessionChecked = QDateTime::currentDateTime();
}

void ServerConnection::SetCompany(int company) {
    // The row is written first; if that throws, the cached company still agrees with the database.
    SetSessionCompany(Db(), FSession.Id, company);
    FSession.Company = company;
}

void ServerConnection::CheckSession() {
    if (!Authenticated())
        throw Exception(QStringLiteral("No hay una sesión iniciada en el servidor de aplicaciones"));
    const QDateTime now = QDateTime::currentDateTime();
    // A session checked at 10:00:00 is served from the cache up to 10:00:29 and read again from
    // 10:00:30 on. A cached expiry that has passed forces the read sooner, and the stored row then
    // decides.
    if (FSessionChecked.isValid() && FSessionChecked.secsTo(now) < kSessionRecheckSeconds &&
        FSession.Expires > now)
        return;
    const std::optional<SessionRecord> live = FindSession(Db(), FSession.Id);
    if (!live) {
        // Clearing the record empties the id, so later requests fail at the Authenticated test
        // without another query.
        FSession = SessionRecord();
        throw Exception(QStringLiteral("La sesión expiró o fue cerrada; inicie sesión de nuevo"));
    }
    // The expiry slides only when the session is reread, which limits the updates to about one per
    // recheck period; the lifetime therefore counts from the last recheck, not from the last
    // request.
    ExtendSession(Db(), live->Id, FCore.Options().SessionLifetimeSeconds);
    FSession.Expires = now.addSecs(FCore.Options().SessionLifetimeSeconds);
    FSessionChecked = now;
}

ServerConnection::Outcome ServerConnection::Handle(const QCborMap& request) {
    const QCborValue id = request.value(QStringLiteral("id"));
    const QCborValue op = request.value(QStringLiteral("op"));
    // The id is demanded first because every reply has to carry it.
    if (!id.isInteger()) throw EProtocolViolation(QStringLiteral("request without an id"));
    if (!op.isString()) throw EProtocolViolation(QStringLiteral("request without an operation"));
    const QString opName = op.toString();
    // A new operation must be added both here and in Serve, whose last branch treats whatever is
    // left as an apply.
    static const QStringList known{WireOp::Hello, WireOp::StartTls, WireOp::LogIn,
                                   WireOp::Call,  WireOp::Fetch,    WireOp::Apply};
    if (!known.contains(opName))
        throw EProtocolViolation(QStringLiteral("unknown request '%1'").arg(opName.left(40)));
    // FGreeted is set only by an accepted hello, so after a refused one the client can do nothing
    // but send another.
    if (!FGreeted && opName != WireOp::Hello)
        throw EProtocolViolation(QStringLiteral("request before the hello"));

    Outcome outcome;
    try {
        outcome.Reply = Serve(opName, request, outcome.StartTls);
        outcome.Reply.insert(QStringLiteral("ok"), true);
    } catch (const EProtocolViolation&) {
        // This handler has to stand before the one for Exception, its base class, which would
        // otherwise turn the violation into an ordinary error reply.
        throw;
    } catch (const Exception& e) {
        outcome.Reply = ErrorReply(e.Message(), e.ClassName());
        // The flag may have been set before the failure; an error reply must not switch the
        // channel to TLS.
        outcome.StartTls = false;
    } catch (const std::exception& e) {
        outcome.Reply = ErrorReply(QString::fromUtf8(e.what()), QStringLiteral("Exception"));
        outcome.StartTls = false;
    }
    // Added last because an error reply replaces the whole map.
    outcome.Reply.insert(QStringLiteral("id"), id);
    return outcome;
}

QByteArray ServerConnection::HandlePayload(const QByteArray& payload, bool* startTls) {
    QCborMap request;
    try {
        request = DecodeFramePayload(payload);
    } catch (const EConvertError& e) {
        // A payload that can't be decoded has no id to answer to, so it counts as a protocol
        // violation.
        throw EProtocolViolation(e.Message());
    }
    Outcome outcome = Handle(request);
    if (startTls) *startTls = outcome.StartTls;
    try {
        return EncodeFrame(outcome.Reply);
    } catch (const EInvalidArgument& e) {
        // The request has already run at this point and only its reply is replaced: changes that
        // an apply committed stay committed.
        QCborMap refused = ErrorReply(e.Message(), e.ClassName());
        refused.insert(QStringLiteral("id"), request.value(QStringLiteral("id")));
        return EncodeFrame(refused);
    }
}

QCborMap ServerConnection::Serve(const QString& op, const QCborMap& request, bool& startTls) {
    // A missing key or a value that is not a string reads as an empty string.
    auto text = [&](const char* key) { return request.value(QString::fromLatin1(key)).toString(); };

    if (op == WireOp::Hello) {
        const QString classId = text("classId"), progId = text("progId");
        // Both identifiers must belong to the same pair; the class of one object with the program
        // name of the other is refused.
        auto is = [&](const QString& id, const QString& prog) {
            return classId.compare(id, Qt::CaseInsensitive) == 0 && progId.compare(prog, Qt::CaseInsensitive) == 0;
        };
        if (!is(kServerClassId, kServerProgId) && !is(kBridgeClassId, kBridgeProgId))
            throw Exception(
                QStringLiteral("El servidor de aplicaciones no atiende el objeto %1 (%2); atiende %3 (%4)")
                    .arg(progId, classId, kServerProgId, kServerClassId));
        FGreeted = true;
        return QCborMap{{QStringLiteral("server"), kAppServerVersion},
                        {QStringLiteral("tls"), FCore.Options().OfferTls && !FPrivate}};
    }
    if (op == WireOp::StartTls) {
        if (!FCore.Options().OfferTls || FPrivate)
            throw Exception(QStringLiteral("El servidor no ofrece TLS en esta conexión"));
        // Only asks for encryption, which starts after the reply. Until SetPrivateChannel(true) is
        // called, the check below goes on refusing the other operations.
        startTls = true;
        return {};
    }
    // Once the server has a certificate, nothing but the hello travels in the clear.
    if (FCore.Options().OfferTls && !FPrivate)
        throw Exception(QStringLiteral("El servidor de aplicaciones exige una conexión segura (TLS)"));

    if (op == WireOp::LogIn) {
        const QString user = text("user").trimmed().toUpper();
        // An empty user is turned away before the database is opened, with the same message as a
        // failed password check.
        if (user.isEmpty() || !CheckUserPassword(Db(), user, text("password")))
            throw Exception(QStringLiteral("Usuario o clave inválidos"));
        Adopt(CreateSession(Db(), user, FCore.Options().SessionLifetimeSeconds, FPeer));
        return QCborMap{{QStringLiteral("session"), FSession.Id}};
    }
    if (op == WireOp::Call) {
        const QString method = text("method");
        // Methods on the exempt list run without a session; all others go through the session
        // check first.
        if (!DispatchAllowedWithoutSession(method)) CheckSession();
        QVariantList args = CborToVariants(request.value(QStringLiteral("args")));
        const QVariant result = DispatchCall(*this, method, args);
        // The arguments are encoded after the call and travel back beside the result.
        return QCborMap{{QStringLiteral("result"), VariantToCbor(result)},
                        {QStringLiteral("args"), VariantsToCbor(args)}};
    }

    // Fetch and apply have no exemption: both need a live session before the provider name is even
    // looked at.
    CheckSession();
    const QString provider = text("provider");
    if (!ProviderExists(provider))
        throw EDatabaseError(QStringLiteral("El proveedor '%1' no existe en el servidor").arg(provider));
    if (op == WireOp::Fetch) {
        const TDataPacketData packet =
            ProviderFetch(Db(), provider, text("sql"), CborToParams(request.value(QStringLiteral("params"))));
        return QCborMap{{QStringLiteral("packet"), EncodeDataPacket(packet)}};
    }
    // Apply.
    int errorCount = 0;
    // A missing or non-integer maxErrors becomes -1, the value ResolveDelta takes as no limit.
    const QList<TRecordError> errors =
        ProviderApply(Db(), provider, text("sql"), CborToDelta(request.value(QStringLiteral("delta"))),
                      int(request.value(QStringLiteral("maxErrors")).toInteger(-1)), errorCount);
    // Records that failed are part of a successful reply; the client has to look at errorCount,
    // not just at "ok".
    return QCborMap{{QStringLiteral("errors"), RecordErrorsToCbor(errors)},
                    {QStringLiteral("errorCount"), errorCount}};
}
