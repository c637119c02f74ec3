#pragma once
// The seam in front of the mail transport. Callers connect, send one or more messages and disconnect;
// Connect raises EMailConnectError, Send raises EMailSendError (and EFOpenError for an attachment
// that cannot be read).

#include "platform/mail/TMailMessage.h"
#include "platform/mail/TMailSettings.h"

#include <functional>
#include <memory>

class TMailSender {
public:
    virtual ~TMailSender() = default;
    virtual void Connect(const TMailSettings& settings) = 0;
    virtual void Send(const TMailMessage& message) = 0;
    /// Safe to call in every state, also after a failure.
    virtual void Disconnect() = 0;
};

/// A new sender: the libcurl one unless a factory was installed.
std::unique_ptr<TMailSender> CreateMailSender();
/// Installs the factory CreateMailSender uses; an empty function restores the libcurl sender.
void SetMailSenderFactory(std::function<std::unique_ptr<TMailSender>()> factory);
