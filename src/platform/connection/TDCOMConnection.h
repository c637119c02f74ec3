#pragma once
// The connection component of a form: names the application server (computer name, class id and
// program id of its object) and opens the conversation with it. A blank computer name means the
// server in this process on the embedded database; "host" or "host:port" a server over TCP, with
// TLS when the server offers it. Client datasets name it as their RemoteServer; server functions
// are called through AppServer().

#include "platform/db/TCustomRemoteServer.h"
#include "platform/remote/TRemoteAppServer.h"

#include <functional>
#include <memory>

class TDCOMConnection : public TCustomRemoteServer {
    Q_OBJECT
    Q_PROPERTY(QString ComputerName READ ComputerName WRITE SetComputerName)
    Q_PROPERTY(QString ServerGUID READ ServerGUID WRITE SetServerGUID)
    Q_PROPERTY(QString ServerName READ ServerName WRITE SetServerName)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)

public:
    using TConnectionNotifyEvent = std::function<void(TComponent* Sender)>;
    using TLoginEvent =
        std::function<void(TComponent* Sender, const QString& Username, const QString& Password)>;
    /// Asks for user name and password; false when the user cancels.
    using TLoginDialogProc =
        std::function<bool(const QString& caption, QString& username, QString& password)>;
    /// Makes a blank computer name reachable (installs the in-process server); raises on failure.
    using TEmbeddedServerStarter = std::function<void()>;

    explicit TDCOMConnection(TComponent* AOwner = nullptr);
    /// Drops the connection without running the disconnect events (their targets may be gone).
    ~TDCOMConnection() override;

    const QString& ComputerName() const { return FComputerName; }
    /// A different name closes an open connection.
    void SetComputerName(const QString& value);
    const QString& ServerGUID() const { return FServerGUID; }
    void SetServerGUID(const QString& value);
    const QString& ServerName() const { return FServerName; }
    void SetServerName(const QString& value);
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool value) { FLoginPrompt = value; }

    /// Settings of the next connection (TLS mode, trusted certificates, timeout).
    TConnectOptions& Options() { return FOptions; }

    bool Connected() const override { return FServer != nullptr; }
    /// Opening: BeforeConnect, the log-in prompt when LoginPrompt is set, the connection,
    /// OnLogin, AfterConnect. Closing: BeforeDisconnect, the connection drops, AfterDisconnect.
    /// While the owner is being loaded the value is kept and applied by Loaded().
    void SetConnected(bool value) override;
    /// The server's interface, connecting first when needed.
    IAppServer* GetServer() override;
    /// The interface for dispatch calls; connects first when needed.
    IAppServer* AppServer() { return GetServer(); }
    /// The open conversation, or nullptr while closed.
    TRemoteAppServer* RemoteAppServer() const { return FServer.get(); }

    /// The host's log-in to the suite: checks the password on the server (connecting first when
    /// needed) and returns the id of the session it opened. Raises Exception when refused.
    QString LogIn(const QString& user, const QString& password);

    TConnectionNotifyEvent BeforeConnect;
    TConnectionNotifyEvent AfterConnect;
    TConnectionNotifyEvent BeforeDisconnect;
    TConnectionNotifyEvent AfterDisconnect;
    TLoginEvent OnLogin;

    /// The dialog LoginPrompt shows (set by the user-interface layer); without one no prompt is
    /// shown and OnLogin receives empty texts.
    static void SetLoginDialogProc(TLoginDialogProc proc);
    /// What a blank computer name starts when no in-process server is installed yet.
    static void SetEmbeddedServerStarter(TEmbeddedServerStarter starter);
    static bool HasEmbeddedServerStarter();

protected:
    void Loaded() override;
    /// Makes the connection; raises with the underlying message when it cannot be made.
    virtual void DoConnect();
    virtual void DoDisconnect();

private:
    QString FComputerName;
    QString FServerGUID;
    QString FServerName;
    bool FLoginPrompt = false;
    bool FStreamedConnected = false;
    TConnectOptions FOptions;
    std::unique_ptr<TRemoteAppServer> FServer;
};
