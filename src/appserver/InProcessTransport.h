#pragma once
// The embedded default: the same frames as over the network, handed to a server object in this
// process by a direct call. It is also the local bridge: once "Set_Appserver" names another
// computer, every later request is passed through to the server there.

#include "appserver/AppServerCore.h"
#include "appserver/ServerConnection.h"
#include "platform/remote/TRemoteAppServer.h"
#include "platform/remote/TTransport.h"

#include <memory>

class InProcessTransport final : public TTransport {
public:
    explicit InProcessTransport(std::shared_ptr<AppServerCore> core);

    QCborMap RoundTrip(const QCborMap& request, int timeoutMs) override;
    QString Description() const override { return QStringLiteral("(en proceso)"); }
    bool IsPrivate() const override { return true; }

private:
    std::shared_ptr<AppServerCore> FCore;
    ServerConnection FConnection;
    bool FClosed = false;
    std::unique_ptr<TRemoteAppServer> FBridge;
};

/// Makes a blank computer name (ConnectAppServer("")) reach a server in this process on the
/// database; returns the server. Throws EDatabaseError when the database cannot be used.
std::shared_ptr<AppServerCore> InstallInProcessServer(const AppServerOptions& options);
void RemoveInProcessServer();
