#pragma once
// A connection to an application server, as client datasets see it: something that hands out the
// server's interface. The connection components of the remote layer derive from it.

#include "platform/remote/ProviderTypes.h"
#include "platform/rtl/TComponent.h"

class TCustomRemoteServer : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)

public:
    explicit TCustomRemoteServer(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    /// The server's interface; connects first when needed. Raises when no connection can be made.
    virtual IAppServer* GetServer() = 0;
    virtual bool Connected() const = 0;
    virtual void SetConnected(bool value) = 0;
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
};
