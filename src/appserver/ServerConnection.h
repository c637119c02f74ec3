#pragma once
// One client's conversation with the server: the hello, the log-in that authenticates it, and
// the requests it may send afterwards. Transport-neutral: the network server and the in-process
// transport both feed it request maps. Used by one thread at a time, except Cancel(). A request
// borrows a database connection from the server's pool for its own duration only.

#include "appserver/AppServerCore.h"
#include "appserver/SessionStore.h"
#include "platform/remote/ProviderTypes.h"
#include "platform/rtl/Exceptions.h"

#include <QCborMap>
#include <QDateTime>
#include <memory>
#include <mutex>

/// A request that breaks the protocol; the connection is closed.
TESMAR_DECLARE_EXCEPTION(EProtocolViolation, Exception)

class ServerConnection {
public:
    /// privateChannel: requests never leave the process or already travel encrypted.
    ServerConnection(AppServerCore& core, QString peer, bool privateChannel);
    ~ServerConnection();

    struct Outcome {
        QCborMap Reply;
        bool StartTls = false; // encrypt the channel right after sending the reply
        TDataPacketData Fetched; // the rows a fetch's reply was encoded from
        QByteArray Packet;       // a fetch's encoded packet, the reply's "packet" once framed
    };

    /// Serves one request. Failures of the request come back as an error reply; a request
    /// that breaks the protocol throws EProtocolViolation.
    Outcome Handle(const QCborMap& request);
    /// Decodes a frame payload, serves it and encodes the reply frame. With `fetched`, the rows
    /// of a fetch are handed over instead of freed: freeing them costs about what encoding them
    /// did, so a server frees them once the reply is on its way.
    QByteArray HandlePayload(const QByteArray& payload, bool* startTls = nullptr,
                             TDataPacketData* fetched = nullptr);

    void SetPrivateChannel(bool value) { FPrivate = value; }
    /// Cancels the request being served (its client went away); callable from any thread.
    /// Every later request fails.
    void Cancel();

    // Context of the dispatch methods and remote functions.
    AppServerCore& Core() { return FCore; }
    /// The database connection of the request being served.
    SqlBackend& Db();
    /// Checks a log-in password, throttled per user and per address; failures are logged.
    /// Throws Exception while the user or the address must wait.
    bool CheckPassword(const QString& user, const QString& password);
    bool Authenticated() const { return !FSession.Id.isEmpty(); }
    const SessionRecord& Session() const { return FSession; }
    const QString& Peer() const { return FPeer; }
    /// Makes the connection act for the session.
    void Adopt(const SessionRecord& session);
    /// Leaves the connection without a session.
    void Drop();
    /// Throws unless the connection has a live session of an active user; reloads its rights.
    void RequireSession();
    /// RequireSession, and a program log-in that the user has rights for.
    void RequireProgram();
    /// The rights loaded by the last RequireSession.
    const SessionRights& Rights() const { return FRights; }
    /// What client statements of this call may do, from those rights.
    SqlAccess ClientAccess() const;
    void SetCompany(int company);
    int Company() const { return FSession.Company; }
    /// Protocol and server computer named by "Set_Appserver".
    QString Protocol, AppServerName;
    /// Program of the last "ProgramLogin" and when it started.
    QString Program;
    QDateTime ProgramStarted;

private:
    QCborMap Serve(const QString& op, const QCborMap& request, Outcome& outcome);
    void EndRequest();

    AppServerCore& FCore;
    QString FPeer;
    QString FAddress; // the peer without its port
    bool FPrivate;
    bool FGreeted = false;
    std::mutex FLeaseLock; // Cancel() comes from another thread
    SqlBackendPool::Lease FLease;
    bool FCancelled = false;
    SessionRecord FSession;
    SessionRights FRights;
    QDateTime FSessionExtended;
};
