#pragma once
// How to reach the alert mail server.

#include <QString>

struct TMailSettings {
    QString Host;
    /// 0 = the protocol's default port (25, or 465 with UseSSL).
    int Port = 0;
    /// Implicit TLS: the connection is encrypted from the first byte ("smtps").
    bool UseSSL = false;
    /// Explicit TLS: the plain connection is upgraded with STARTTLS, and refused when the server cannot.
    bool UseTLS = false;
    /// Log in with User and Password; false for servers that relay without authentication.
    bool Authenticate = true;
    QString User;
    /// A secret: never logged and never part of an error text.
    QString Password;
    /// Certificate and host name of the server are always checked; there is no switch to turn it off.
    static constexpr bool VerifyPeer = true;
    /// CA bundle used to check the server; empty = the system's trusted authorities.
    QString CaFile;
    /// Limit for connecting and for each wait on the server.
    int TimeoutSeconds = 30;
};

/// The settings from the values of the suite's "CORREO" section ("SERVIDOR", "PORT", "USEASSL",
/// "USEAEXCHANGE", "USETLS"; flags "S"/"N") and the sender's mailbox and password.
/// "USEAEXCHANGE" = "S" means no login. "USETLS" = "S" asks for STARTTLS; "USEASSL" = "S" alone means
/// implicit TLS, and together with "USETLS" = "S" it only provides the TLS layer that STARTTLS uses.
TMailSettings FromCorreoSection(const QString& host, const QString& port, const QString& useassl,
                                const QString& useaexchange, const QString& usetls, const QString& user,
                                const QString& password);
