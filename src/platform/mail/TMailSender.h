#pragma once
// The seam in front of the mail transport. Callers connect, send one or more messages and disconnect;
// Connect raises EMailConnectError, Send raises EMailSendError (and EFOpenError for an attachment
// that cannot be read).

#include "platform/mail/TMailMessage.h"
#include "platform/mail/TMailSettings.h"

class TMailSender {
public:
    virtual ~TMailSender() = default;
    virtual void Connect(const TMailSettings& settings) = 0;
    virtual void Send(const TMailMessage& message) = 0;
    /// Safe to call in every state, also after a failure.
    virtual void Disconnect() = 0;
};
