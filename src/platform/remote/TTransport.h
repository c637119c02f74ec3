#pragma once
// How requests reach an application server: one request map out, its reply map back.

#include "platform/rtl/Exceptions.h"

#include <QCborMap>
#include <QString>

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
