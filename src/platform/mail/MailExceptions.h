#pragma once
// Failures of the mail layer. A connection failure (server unreachable, TLS refused, certificate not
// trusted) and a sending failure (login refused, message or recipient rejected) are distinct classes
// so that callers can word them differently. Messages carry the transport's own error text and never
// a password.

#include "platform/rtl/Exceptions.h"

class EMailError : public Exception {
public:
    explicit EMailError(const QString& message = QString(), int errorCode = 0)
        : Exception(message), ErrorCode(errorCode) {}
    QString ClassName() const override { return QStringLiteral("EMailError"); }
    /// The transport's error code (a CURLcode), 0 when the failure was found before talking.
    int ErrorCode;
};

class EMailConnectError : public EMailError {
public:
    using EMailError::EMailError;
    QString ClassName() const override { return QStringLiteral("EMailConnectError"); }
};

class EMailSendError : public EMailError {
public:
    using EMailError::EMailError;
    QString ClassName() const override { return QStringLiteral("EMailSendError"); }
};

/// "Imposible conectar con el servidor " + the host in double quotes + CR + the error's message.
QString ConnectFailureText(const QString& host, const Exception& error);
/// "Error enviando correo electrónico. \r\n" + the error's class + ": " + its message.
QString SendFailureText(const Exception& error);
