#pragma once
// A synchronous SOAP 1.1 call over HTTP or HTTPS. The call runs a local event loop that leaves
// user input aside, so windows keep painting while the service answers.

#include "platform/soap/TSoapElement.h"

#include <QString>
#include <memory>

class QNetworkAccessManager;

class TSoapHttpClient {
public:
    /// Milliseconds a call may take before it is abandoned; TESMAR_SOAP_TIMEOUT_MS overrides it.
    static constexpr int DefaultTimeout = 15000;

    TSoapHttpClient();
    explicit TSoapHttpClient(const QString& url);
    ~TSoapHttpClient();
    TSoapHttpClient(const TSoapHttpClient&) = delete;
    TSoapHttpClient& operator=(const TSoapHttpClient&) = delete;

    QString URL;
    /// Milliseconds; 0 or less waits without limit.
    int Timeout;
    /// Bytes; a longer answer is abandoned, so a runaway peer cannot exhaust memory.
    qint64 MaxResponseSize = 64 * 1024 * 1024;

    /// Posts the envelope around `request` with the given SOAPAction and returns the body element
    /// of the answer. A Fault raises ERemotableException; no answer, a timeout or an HTTP error
    /// without a Fault raise ESOAPHTTPException; an answer that is not SOAP raises
    /// ESOAPDomConvertError. Needs a QCoreApplication.
    TSoapElement Invoke(const QString& soapAction, const TSoapElement& request);

private:
    std::unique_ptr<QNetworkAccessManager> FManager;
};
