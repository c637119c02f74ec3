#pragma once
// How requests reach an application server: one request map out, its reply map back.

#include "platform/rtl/Exceptions.h"

#include <QCborMap>
#include <QString>
#include <functional>

/// The conversation with the server is over (the server went away or broke off): every later
/// request on it fails the same way until a new connection is made.
TESMAR_DECLARE_EXCEPTION(EConnectionLost, Exception)

class TTransport {
public:
    virtual ~TTransport() = default;

    /// Sends the request and waits at most timeoutMs for the reply with the same "id".
    /// Throws Exception with a Spanish message when the server cannot be reached or the
    /// connection is lost.
    virtual QCborMap RoundTrip(const QCborMap& request, int timeoutMs) = 0;

    /// Where the transport leads, for messages ("en proceso", "host:port").
    virtual QString Description() const = 0;

    /// True once the transport encrypts what it sends (in-process counts as private).
    virtual bool IsPrivate() const = 0;
};

/// What the program does while a request waits for the network. `Waiting` is called about every
/// 50 ms with where the request goes and how long it has waited; the user interface shows its
/// wait form there and raises EAbort when the user cancels. `Done` follows the last `Waiting` of a
/// wait. Without a hook, waits just block.
struct TNetworkWaitHook {
    std::function<void(const QString& server, qint64 elapsedMs)> Waiting;
    std::function<void()> Done;
};
/// Installs the hook for the transports of this program (an empty hook removes it).
void SetNetworkWaitHook(TNetworkWaitHook hook);
