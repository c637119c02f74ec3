#pragma once
// The SMTP transport on libcurl (OpenSSL).
//
// libcurl holds no SMTP session between calls, so Connect checks the server in earnest: it opens a
// connection, reads the greeting, says EHLO and completes STARTTLS or the implicit TLS handshake with
// the certificate and host name checked, then closes it again. Any failure there raises
// EMailConnectError. Send opens its own session (the same steps plus the login) and hands the message
// over; every failure in it raises EMailSendError.

#include "platform/mail/TMailSender.h"

class TCurlMailSender : public TMailSender {
public:
    TCurlMailSender();
    void Connect(const TMailSettings& settings) override;
    void Send(const TMailMessage& message) override;
    void Disconnect() override;
    bool Connected() const { return FConnected; }

private:
    TMailSettings FSettings;
    bool FConnected = false;
};
