/*
 * Serves one client's requests: HandlePayload decodes a frame, Handle checks its form and turns
 * failures into error replies, and Serve carries out the operation. Serve lets requests through in
 * a fixed order: a hello, then encryption where TLS is offered, then a log-in or the work itself.
 * Db() lends one pooled connection to the whole request, and Handle gives it back on the way out.
 * FSession and FRights hold who the client is; RequireSession reloads the rights, so it must run
 * before ClientAccess or Rights() is used. Only the lease and the cancel flag are guarded by the
 * lock, because Cancel() comes from another thread.
 */
#include "appserver/ServerConnection.h"

#include "appserver/DispatchMethods.h"
#include "appserver/PasswordHash.h"
#include "appserver/Providers.h"
#include "platform/remote/WireFormat.h"

#include <QCborArray>

namespace {

// The expiry of a session in use is moved on at most this often, not written at every call.
constexpr int kSessionExtendSeconds = 30;

/// A user name as the log may show it: printable, short.
QString LoggedName(const QString& name) {
    QString out;
    // Cut first, then filtered: a line break becomes '?', so a name cannot split a log entry in
    // two.
    for (const QChar c : name.left(40))
        out += c.isPrint() ? c : u'?';
    return out;
}

// Carries no id; Handle and HandlePayload add the request's id before the reply goes out.
QCborMap ErrorReply(const QString& message, const QString& className) {
    return QCborMap{{WireKey::Ok, false},
                    {WireKey::Error, message},
                    {WireKey::Class, className}};
}

} // namespace

ServerConnection::ServerConnection(AppServerCore& core, QString peer, bool privateChannel)
    : FCore(core), FPeer(std::move(peer)), FPrivate(privateChannel) {
    // The last colon counts, so "a:b:4100" gives "a:b". Without a colon, or with only a leading
    // one, the whole peer is kept. FPeer is read because peer has already been moved from.
    const qsizetype colon = FPeer.lastIndexOf(u':');
    FAddress = colon > 0 ? FPeer.left(colon) : FPeer;
}

ServerConnection::~ServerConnection() = default;

// The first call in a request borrows a connection and later calls return the same one, so all
// statements of the request share it until EndRequest.
SqlBackend& ServerConnection::Db() {
    {
        std::lock_guard lock(FLeaseLock);
        if (FCancelled) throw EDatabaseError(SqlCancelledMessage());
        if (FLease) return *FLease;
    }
    SqlBackendPool::Lease lease = FCore.Pool().Acquire(); // may wait: not under the lock
    std::lock_guard lock(FLeaseLock);
    // Checked again because Cancel() may have run during the wait, when there was no stored lease
    // to interrupt. Without this the cancelled request would carry on.
    if (FCancelled) throw EDatabaseError(SqlCancelledMessage());
    FLease = std::move(lease);
    return *FLease;
}

void ServerConnection::Cancel() {
    // The flag and the interrupt share one lock with Db(): either Db() has stored its lease and
    // the interrupt reaches it, or Db() sees the flag and throws. The flag is not reset, so later
    // calls of Db() throw too.
    std::lock_guard lock(FLeaseLock);
    FCancelled = true;
    FLease.Interrupt();
}

void ServerConnection::EndRequest() {
    // Declared outside the block so that it is destroyed after the lock is released; Cancel() then
    // never waits for the rollback.
    SqlBackendPool::Lease lease;
    {
        std::lock_guard lock(FLeaseLock);
        lease = std::move(FLease);
    }
    // Given back (its transaction rolled back) outside the lock.
}

bool ServerConnection::CheckPassword(const QString& user, const QString& password) {
    LoginThrottle& throttle = FCore.Throttle();
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
    // Asked before the password is looked at: while a wait is running even the right password is
    // refused, and the refused attempt is not passed to Failed.
    if (throttle.WaitSeconds(Db(), user, FAddress) > 0) {
        FCore.Log(QStringLiteral("ingreso rechazado por intentos fallidos: usuario %1, dirección %2, %3")
                      .arg(LoggedName(user), FAddress, stamp));
        throw Exception(LoginThrottledMessage());
    }
    if (CheckUserPassword(Db(), user, password)) {
        throttle.Succeeded(Db(), user);
        return true;
    }
    throttle.Failed(Db(), user, FAddress);
    FCore.Log(QStringLiteral("ingreso fallido: usuario %1, dirección %2, %3").arg(LoggedName(user), FAddress, stamp));
    return false;
}

void ServerConnection::Adopt(const SessionRecord& session) {
    FSession = session;
    // CreateSession has just written a full lifetime, so the first calls need not write the expiry
    // again. The rights are not loaded here; that waits for RequireSession.
    FSessionExtended = QDateTime::currentDateTime();
}

void ServerConnection::Drop() {
    // An empty session id is what makes Authenticated() false. Program goes too, so the next
    // log-in does not inherit it. The session's row in the database is left alone.
    FSession = SessionRecord();
    FRights = SessionRights();
    Program.clear();
}

void ServerConnection::SetCompany(int company) {
    // The database comes first: if the update throws, the company in memory stays as it was.
    SetSessionCompany(Db(), FSession.Id, company);
    FSession.Company = company;
}

void ServerConnection::RequireSession() {
    if (!Authenticated())
        throw Exception(QStringLiteral("No hay una sesión iniciada en el servidor de aplicaciones"));
    // Read at every call: a session ended or a right taken away elsewhere stops working at once.
    std::optional<LiveSession> live = LoadSessionRights(Db(), FSession.Id, Program);
    // Two levels of absence: no value at all means the session is unknown or expired, a value
    // without Rights means its user is unknown or inactive. Both drop the session.
    if (!live) {
        Drop();
        throw Exception(QStringLiteral("La sesión expiró o fue cerrada; inicie sesión de nuevo"));
    }
    if (!live->Rights) {
        const QString user = live->Session.User;
        Drop();
        throw Exception(InactiveUserMessage(user));
    }
    FRights = std::move(*live->Rights);
    const QDateTime now = QDateTime::currentDateTime();
    // With the last write at second 0, a call at second 29 writes nothing and one at second 30
    // does.
    if (!FSessionExtended.isValid() || FSessionExtended.secsTo(now) >= kSessionExtendSeconds) {
        ExtendSession(Db(), live->Session.Id, FCore.Options().SessionLifetimeSeconds);
        FSessionExtended = now;
    }
    // Moved on at each call, so it can run ahead of the row: with a lifetime of 600, a call at
    // second 29 gives 629 here while the row still says 600.
    FSession.Expires = now.addSecs(FCore.Options().SessionLifetimeSeconds);
}

SqlAccess ServerConnection::ClientAccess() const {
    SqlAccess access;
    access.Session = FSession.Id;
    access.User = FRights.User;
    access.Companies = FRights.Companies;
    access.Program = FRights.Program;
    // Write rights are handed over only with a permitted program, so a fetch without a program
    // gets none from here.
    if (FRights.ProgramAllowed) access.Writes = FRights.Writes;
    return access;
}

void ServerConnection::RequireProgram() {
    // Must come first: it fills the FRights tested below.
    RequireSession();
    if (FRights.Program.isEmpty())
        throw Exception(QStringLiteral("No tiene permiso para esta operación sin iniciar un programa"));
    if (!FRights.ProgramAllowed)
        throw Exception(QStringLiteral("No tiene permiso para usar el programa %1").arg(FRights.Program));
}

ServerConnection::Outcome ServerConnection::Handle(const QCborMap& request) {
    const QCborValue id = request.value(WireKey::Id);
    const QCborValue op = request.value(WireKey::Op);
    // These checks throw before any connection is borrowed, and outside the try block, so they
    // reach the caller as violations and not as error replies.
    if (!id.isInteger()) throw EProtocolViolation(QStringLiteral("request without an id"));
    if (!op.isString()) throw EProtocolViolation(QStringLiteral("request without an operation"));
    const QString opName = op.toString();
    static const QStringList known{WireOp::Hello, WireOp::StartTls, WireOp::LogIn,
                                   WireOp::Call,  WireOp::Fetch,    WireOp::Apply};
    if (!known.contains(opName))
        throw EProtocolViolation(QStringLiteral("unknown request '%1'").arg(opName.left(40)));
    if (!FGreeted && opName != WireOp::Hello)
        throw EProtocolViolation(QStringLiteral("request before the hello"));

    // Its destructor returns the connection on each way out from here, including a rethrown
    // violation. It is declared before the try block, so the lease lasts until the reply is built.
    struct RequestEnd {
        ServerConnection* C;
        ~RequestEnd() { C->EndRequest(); }
    } requestEnd{this};
    // Taken before Serve, which may log in or drop the session: a database error halfway through a
    // log-in must still count as one before it.
    const bool authenticated = Authenticated();
    Outcome outcome;
    try {
        outcome.Reply = Serve(opName, request, outcome);
        outcome.Reply.insert(WireKey::Ok, true);
    } catch (const EProtocolViolation&) {
        // EProtocolViolation derives from Exception, so without this earlier handler it would end
        // as an ordinary error reply and the connection would stay open.
        throw;
    } catch (const EDatabaseError& e) {
        // Who has not logged in learns nothing about the database (its host, port, tables).
        if (authenticated) {
            outcome.Reply = ErrorReply(e.Message(), e.ClassName());
        } else {
            FCore.Log(QStringLiteral("error de la base de datos antes del ingreso de %1: %2").arg(FPeer, e.Message()));
            outcome.Reply = ErrorReply(
                QStringLiteral("El servidor de aplicaciones no puede atender el ingreso en este momento; "
                               "intente más tarde"),
                QStringLiteral("Exception"));
        }
        outcome.StartTls = false;
    } catch (const Exception& e) {
        // This text reaches the client even before log-in; the messages for a wrong password or a
        // required wait depend on that.
        outcome.Reply = ErrorReply(e.Message(), e.ClassName());
        outcome.StartTls = false;
    } catch (const std::exception& e) {
        outcome.Reply = ErrorReply(QString::fromUtf8(e.what()), QStringLiteral("Exception"));
        outcome.StartTls = false;
    }
    // Added to successes and errors alike, so the client can match the reply to its request.
    outcome.Reply.insert(WireKey::Id, id);
    return outcome;
}

QByteArray ServerConnection::HandlePayload(const QByteArray& payload, bool* startTls, TDataPacketData* fetched) {
    QCborMap request;
    try {
        request = DecodeFramePayload(payload);
    } catch (const EConvertError& e) {
        // Without a decoded map there is no id to answer to, so this counts as a broken protocol.
        throw EProtocolViolation(e.Message());
    }
    Outcome outcome = Handle(request);
    if (startTls) *startTls = outcome.StartTls;
    if (fetched) *fetched = std::move(outcome.Fetched);
    try {
        // Only a fetch sets Packet; a null one means the reply map is complete by itself.
        if (!outcome.Packet.isNull()) return EncodeFrame(outcome.Reply, WireKey::Packet, std::move(outcome.Packet));
        return EncodeFrame(outcome.Reply);
    } catch (const EInvalidArgument& e) {
        // A reply that cannot be framed is replaced by a short error under the same id, so the
        // client still gets an answer.
        QCborMap refused = ErrorReply(e.Message(), e.ClassName());
        refused.insert(WireKey::Id, request.value(WireKey::Id));
        return EncodeFrame(refused);
    }
}

QCborMap ServerConnection::Serve(const QString& op, const QCborMap& request, Outcome& outcome) {
    // A missing or non-text value comes back as an empty string, not as an error.
    auto text = [&](const QString& key) { return request.value(key).toString(); };

    if (op == WireOp::Hello) {
        const QString classId = text(WireKey::ClassId), progId = text(WireKey::ProgId);
        auto is = [&](const QString& id, const QString& prog) {
            return classId.compare(id, Qt::CaseInsensitive) == 0 && progId.compare(prog, Qt::CaseInsensitive) == 0;
        };
        // Both names must belong to the same pair; the server's class with the bridge's program id
        // is refused. A refused hello leaves FGreeted false.
        if (!is(kServerClassId, kServerProgId) && !is(kBridgeClassId, kBridgeProgId))
            throw Exception(
                QStringLiteral("El servidor de aplicaciones no atiende el objeto %1 (%2); atiende %3 (%4)")
                    .arg(progId, classId, kServerProgId, kServerClassId));
        FGreeted = true;
        return QCborMap{{WireKey::Server, kAppServerVersion},
                        {WireKey::Tls, FCore.Options().OfferTls && !FPrivate}};
    }
    if (op == WireOp::StartTls) {
        if (!FCore.Options().OfferTls || FPrivate)
            throw Exception(QStringLiteral("El servidor no ofrece TLS en esta conexión"));
        // Only asks for the change. The check below keeps refusing work until
        // SetPrivateChannel(true) is called.
        outcome.StartTls = true;
        return {};
    }
    // Once the server has a certificate, nothing but the hello travels in the clear.
    if (FCore.Options().OfferTls && !FPrivate)
        throw Exception(QStringLiteral("El servidor de aplicaciones exige una conexión segura (TLS)"));

    if (op == WireOp::LogIn) {
        // Upper case before the throttle sees it, so "ana" and "ANA" are counted as one user. The
        // password is taken as sent.
        const QString user = text(WireKey::User).trimmed().toUpper();
        if (user.isEmpty() || !CheckPassword(user, text(WireKey::Password)))
            throw Exception(QStringLiteral("Usuario o clave inválidos"));
        // Reached only with a valid password, so a failed log-in keeps the earlier session. An
        // inactive user ends up without any session.
        Drop();
        if (!IsUserActive(Db(), user)) throw Exception(InactiveUserMessage(user));
        Adopt(CreateSession(Db(), user, FCore.Options().SessionLifetimeSeconds, FPeer));
        return QCborMap{{WireKey::Session, FSession.Id}};
    }
    if (op == WireOp::Call) {
        const QString method = text(WireKey::Method);
        // Sent back after the call, so changes the method makes to its arguments reach the client.
        QVariantList args = CborToVariants(request.value(WireKey::Args));
        FCore.CountRequest();
        const QVariant result = DispatchCall(*this, method, args);
        return QCborMap{{WireKey::Result, VariantToCbor(result)},
                        {WireKey::Args, VariantsToCbor(args)}};
    }

    if (op == WireOp::Fetch) {
        // A fetch may do without a program, but not with one the user has no right to; an apply
        // needs a permitted program.
        RequireSession();
        if (!FRights.Program.isEmpty() && !FRights.ProgramAllowed)
            throw Exception(QStringLiteral("No tiene permiso para usar el programa %1").arg(FRights.Program));
    } else {
        RequireProgram();
    }
    FCore.CountRequest();
    const QString provider = text(WireKey::Provider);
    if (!ProviderExists(provider))
        throw EDatabaseError(QStringLiteral("El proveedor '%1' no existe en el servidor").arg(provider));
    const SqlAccess access = ClientAccess();
    // Lasts until Serve returns and applies to the request's one connection, so it covers the
    // provider's work below.
    const ScopedSqlAccess scoped(Db(), access);
    if (op == WireOp::Fetch) {
        outcome.Fetched =
            ProviderFetch(Db(), provider, text(WireKey::Sql), CborToParams(request.value(WireKey::Params)));
        // Framed around where it lies: the packet is the bulk of the reply.
        outcome.Packet = EncodeDataPacket(outcome.Fetched);
        return {};
    }
    // Apply.
    int errorCount = 0;
    // A missing or non-integer error limit becomes -1, which is no limit.
    const QList<TRecordError> errors =
        ProviderApply(Db(), provider, text(WireKey::Sql), CborToDelta(request.value(WireKey::Delta)),
                      int(request.value(WireKey::MaxErrors).toInteger(-1)), errorCount, &access);
    return QCborMap{{WireKey::Errors, RecordErrorsToCbor(errors)},
                    {WireKey::ErrorCount, errorCount}};
}
