/*
 * Sends one SOAP request by HTTP POST and blocks the caller until an answer, a timeout or a
 * failure. Invoke checks the address, posts the envelope and runs a local event loop; the timer
 * and the size check end that loop by aborting the reply and leaving a flag. The flags are
 * examined before the status, and the status decides how the body is read. The network manager is
 * created on the first valid call and kept for later ones.
 */
#include "platform/soap/TSoapHttpClient.h"

#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapExceptions.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// An unset or non-numeric variable gives the default. A value of 0 is accepted and, as with
// Timeout itself, means no limit.
int TimeoutSetting() {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("TESMAR_SOAP_TIMEOUT_MS", &ok);
    return ok ? value : TSoapHttpClient::DefaultTimeout;
}

} // namespace

TSoapHttpClient::TSoapHttpClient() : Timeout(TimeoutSetting()) {}

TSoapHttpClient::TSoapHttpClient(const QString& url) : URL(url), Timeout(TimeoutSetting()) {}

TSoapHttpClient::~TSoapHttpClient() = default;

TSoapElement TSoapHttpClient::Invoke(const QString& soapAction, const TSoapElement& request) {
    const QUrl url(URL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw ESOAPHTTPException(QStringLiteral("Invalid service address \"%1\"").arg(URL));
    if (!QCoreApplication::instance())
        throw ESOAPHTTPException(QStringLiteral("A SOAP call needs a running application object"));
    // Created only after the application check, since Qt networking relies on the application
    // object.
    if (!FManager) FManager = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    req.setRawHeader("SOAPAction", '"' + soapAction.toUtf8() + '"');
    req.setRawHeader("Accept", "text/xml");

    QNetworkReply* reply = FManager->post(req, WriteSoapEnvelope(request));
    // Freed once finished or aborted, outside its own signals.
    const std::unique_ptr<QNetworkReply> guard(reply);

    QEventLoop loop;
    bool timedOut = false;
    bool tooLarge = false;
    QTimer timer;
    timer.setSingleShot(true);
    // Using loop as the context drops this connection when loop is destroyed, which happens before
    // guard deletes the reply. The abort makes the reply emit finished, and that ends the loop.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > MaxResponseSize) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (Timeout > 0) timer.start(Timeout);
    // A reply that has already finished will not signal again, so entering the loop then would
    // wait for nothing.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (timedOut)
        throw ESOAPHTTPException(QStringLiteral("The service at %1 did not answer within %2 ms")
                                     .arg(url.toDisplayString())
                                     .arg(Timeout));
    if (tooLarge)
        throw ESOAPHTTPException(QStringLiteral("The answer of %1 is larger than %2 bytes")
                                     .arg(url.toDisplayString())
                                     .arg(MaxResponseSize));

    // Without a response the attribute is empty and converts to 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status == 0)
        throw ESOAPHTTPException(
            QStringLiteral("No answer from %1: %2").arg(url.toDisplayString(), reply->errorString()));
    if (status != 200) {
        // A service reports its Faults with status 500; anything else is a transport failure.
        try {
            // Called only for the Fault it may raise. A body that is no envelope, or an envelope
            // without a Fault, falls through to the HTTP error below.
            ReadSoapResponse(body);
        } catch (const ERemotableException&) {
            throw;
        } catch (const Exception&) {
        }
        throw ESOAPHTTPException(
            QStringLiteral("HTTP error %1 (%2) from %3")
                .arg(status)
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                     url.toDisplayString()),
            status);
    }
    return ReadSoapResponse(body);
}
