/*
 * Hands out mail senders: an installed factory decides which kind, otherwise a new libcurl sender;
 * the function-local static holding it is built on first use.
 */
#include "platform/mail/TMailSender.h"

#include "platform/mail/TCurlMailSender.h"

namespace {

std::function<std::unique_ptr<TMailSender>()>& Factory() {
    static std::function<std::unique_ptr<TMailSender>()> factory;
    return factory;
}

} // namespace

std::unique_ptr<TMailSender> CreateMailSender() {
    if (Factory()) return Factory()();
    return std::make_unique<TCurlMailSender>();
}

void SetMailSenderFactory(std::function<std::unique_ptr<TMailSender>()> factory) {
    Factory() = std::move(factory);
}
