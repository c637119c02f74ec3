// SOAP calls over real HTTP against a local peer: what goes on the wire, and how each kind of
// failure reaches the caller.

#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapExceptions.h"
#include "platform/soap/SoapTestSupport.h"
#include "platform/soap/TSoapHttpClient.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace {

// Runs the HTTP client against a small server in the same process and checks both ends: the bytes
// the server recorded and the result or exception the caller got. There is no second thread, so
// the server can accept, read and answer just while the client's call runs the event loop. In
// every test the server comes first, because the client's address contains the port it was given
// on listening. Failures fall into three exception types: a SOAP Fault, an HTTP or connection
// problem, and an answer that is not SOAP.
const QString kTns = QStringLiteral("http://tempuri.org/");

// An integer and a string, so the test that reads the request back can see that the item types
// survive the trip.
TSoapElement Request() {
    TSoapElement request = TSoapElement::Complex(kTns, QStringLiteral("Diccionario"));
    request.Add(TSoapElement::AnyTypeArray(kTns, QStringLiteral("pDataIN"), {2, QStringLiteral("ZPelmar")}));
    return request;
}

// The smallest useful answer: a response element with one integer result of 0, wrapped as an HTTP
// reply whose Content-Length matches the envelope.
QByteArray OkResponse() {
    TSoapElement response = TSoapElement::Complex(kTns, QStringLiteral("DiccionarioResponse"));
    response.Add(TSoapElement::Simple(kTns, QStringLiteral("DiccionarioResult"), 0));
    return TSoapTestResponder::Http("200 OK", WriteSoapEnvelope(response));
}

} // namespace

TEST(SoapHttpClient, PostsTheEnvelopeWithItsActionAndReadsTheAnswer) {
    // The peer fills its recorded head and body before it sends the answer, so both can be read as
    // soon as the call returns.
    TSoapTestResponder peer(OkResponse());
    TSoapHttpClient client(peer.Url());
    const TSoapElement answer =
        client.Invoke(QStringLiteral("http://tempuri.org/IZWsTolvo/Diccionario"), Request());
    EXPECT_EQ(answer.Child(QStringLiteral("DiccionarioResult")).AsInteger(), 0);

    // The request line must hold the path alone. Host and port belong in the Host header.
    EXPECT_TRUE(peer.RequestHead.startsWith("POST /ZWsTolvo.svc HTTP/1.1")) << peer.RequestHead.toStdString();
    // SOAP 1.1 sends the action in a header of its own, and the double quotes are part of the
    // value.
    EXPECT_EQ(peer.Header("SOAPAction"), "\"http://tempuri.org/IZWsTolvo/Diccionario\"");
    EXPECT_EQ(peer.Header("Content-Type"), "text/xml; charset=utf-8");
    // Reads the recorded body with the project's own parser, so the check is about content and
    // does not depend on prefixes or layout.
    const TSoapElement sent = ParseSoapEnvelope(peer.RequestBody);
    EXPECT_EQ(sent.Name, u"Diccionario");
    EXPECT_EQ(sent.Child(QStringLiteral("pDataIN")).AsVariantArray(),
              (QVariantList{2, QStringLiteral("ZPelmar")}));
}

TEST(SoapHttpClient, FailuresOfThePeer) {
    // One Fault envelope is sent with two different statuses below, to show that the status does
    // not change how it is reported.
    const QByteArray fault =
        WriteSoapFault(QStringLiteral("Client"), QStringLiteral("Operación desconocida"));
    // Kind names the exception type a case must end in. Status is compared for "http" cases alone,
    // so the zeros in the other rows are fillers. A 500 whose body is an HTML page ends as an HTTP
    // error with status 500, while a 500 that carries a Fault ends as that Fault. So the body has
    // to be examined before the status is turned into an error.
    struct {
        const char* Name;
        QByteArray Response;
        const char* Kind; // which exception class
        int Status;
        const char* MessagePart;
    } const cases[] = {
        {"fault with 500", TSoapTestResponder::Http("500 Internal Server Error", fault), "fault", 0,
         "Operación desconocida"},
        {"fault with 200", TSoapTestResponder::Http("200 OK", fault), "fault", 0, "Operación desconocida"},
        {"500 without SOAP",
         TSoapTestResponder::Http("500 Internal Server Error", "<html>boom</html>", "text/html"), "http", 500,
         "500"},
        {"404", TSoapTestResponder::Http("404 Not Found", "nope", "text/plain"), "http", 404, "404"},
        {"garbage with 200", TSoapTestResponder::Http("200 OK", "\x01\x02 not xml"), "parse", 0,
         "Invalid SOAP message"},
        {"not an envelope", TSoapTestResponder::Http("200 OK", "<ok/>"), "parse", 0,
         "not a SOAP 1.1 envelope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new peer and client for each case, so nothing recorded or left open by one case can
        // affect the next.
        TSoapTestResponder peer(c.Response);
        TSoapHttpClient client(peer.Url());
        try {
            client.Invoke(QStringLiteral("a"), Request());
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "the call must fail";
        } catch (const ERemotableException& e) {
            // Compares the characters. A plain comparison of the two pointers would say nothing
            // about the names.
            EXPECT_STREQ(c.Kind, "fault");
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.MessagePart))) << e.Message().toStdString();
        } catch (const ESOAPHTTPException& e) {
            EXPECT_STREQ(c.Kind, "http");
            EXPECT_EQ(e.StatusCode, c.Status);
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.MessagePart))) << e.Message().toStdString();
        } catch (const ESOAPDomConvertError& e) {
            EXPECT_STREQ(c.Kind, "parse");
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.MessagePart))) << e.Message().toStdString();
        }
    }
}

// An empty response makes the peer read the request and then keep the connection open in silence,
// so nothing but the client's own time limit can end the call.
TEST(SoapHttpClient, APeerThatNeverAnswersTimesOut) {
    TSoapTestResponder peer{QByteArray()};
    TSoapHttpClient client(peer.Url());
    // In milliseconds, as the message checked below shows. Kept short because the test waits for
    // the full time.
    client.Timeout = 300;
    try {
        client.Invoke(QStringLiteral("a"), Request());
        FAIL() << "the call must time out";
    } catch (const ESOAPHTTPException& e) {
        // Zero means that no HTTP status arrived, which tells a timeout from an error the service
        // reported.
        EXPECT_EQ(e.StatusCode, 0);
        EXPECT_TRUE(e.Message().contains(u"did not answer within 300 ms")) << e.Message().toStdString();
    }
    // The peer stores the body once all of it has come in, even when it will not answer. This
    // rules out a timeout that was really a failure to connect or send.
    EXPECT_FALSE(peer.RequestBody.isEmpty()) << "the request was sent before the wait";
}

TEST(SoapHttpClient, AnAnswerLongerThanTheLimitIsAbandoned) {
    // The text alone is 4096 bytes, so the answer passes a limit of 1024 whatever the envelope
    // around it adds.
    const TSoapElement big =
        TSoapElement::Complex(kTns, QStringLiteral("DiccionarioResponse"),
                              {TSoapElement::Simple(kTns, QStringLiteral("pStError"), QString(4096, u'x'))});
    TSoapTestResponder peer(TSoapTestResponder::Http("200 OK", WriteSoapEnvelope(big)));
    TSoapHttpClient client(peer.Url());
    client.MaxResponseSize = 1024;
    try {
        client.Invoke(QStringLiteral("a"), Request());
        FAIL() << "the answer must be refused";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_TRUE(e.Message().contains(u"larger than 1024 bytes")) << e.Message().toStdString();
    }
    // The limit is now 1048576 bytes. The same client and peer are used again, so this also shows
    // that an abandoned answer leaves the client usable and that the limit is read anew for each
    // call.
    client.MaxResponseSize = 1 << 20;
    EXPECT_NO_THROW(client.Invoke(QStringLiteral("a"), Request()));
}

TEST(SoapHttpClient, NoServiceOrNoUsableAddress) {
    // Some of these addresses fail without any peer, so no responder is there to create the
    // application object first.
    EnsureCoreApplication();
    QString closedUrl;
    {
        // A port that was just free: nothing listens there any more.
        QTcpServer probe;
        // Port 0 lets the system choose a free one. The check is fatal because without a port
        // there is no address to test.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        // Read while the probe is still listening, since a closed server reports port 0. Leaving
        // the block closes it, and the address then leads nowhere.
        closedUrl = QStringLiteral("http://127.0.0.1:%1/ZWsTolvo.svc").arg(probe.serverPort());
    }
    // A refused connection, an empty address, a scheme other than HTTP, text that is no address,
    // and an address without a host. The caller gets one exception type for all five and need not
    // check the address beforehand.
    for (const QString& url : {closedUrl, QString(), QStringLiteral("ftp://127.0.0.1/x"),
                               QStringLiteral("no address"), QStringLiteral("http:///path-only")}) {
        SCOPED_TRACE(url.toStdString());
        TSoapHttpClient client(url);
        EXPECT_THROW(client.Invoke(QStringLiteral("a"), Request()), ESOAPHTTPException);
    }
}

namespace {

// Server-side TLS settings with the certificate and key from the fixture directory, whose path is
// a macro that must expand to a string literal.
QSslConfiguration PeerTls() {
    const QString dir = QStringLiteral(SOAP_TEST_FIXTURES);
    QFile cert(dir + QStringLiteral("/localhost.crt"));
    QFile key(dir + QStringLiteral("/localhost.key"));
    // Non-fatal because the function has to return a value. If a file cannot be opened, the
    // settings come back without a usable certificate or key.
    EXPECT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(cert.readAll()));
    // The algorithm must be named when a key is read this way, so the fixture has to stay an RSA
    // key in PEM form.
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    return tls;
}

} // namespace

// HTTPS checks the service's certificate: an untrusted one fails the call before anything is sent.
TEST(SoapHttpClient, HttpsVerifiesTheServiceCertificate) {
    EnsureCoreApplication();
    // Ends the test here when Qt has no TLS support, so the lines below may rely on it.
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    const QSslConfiguration tls = PeerTls();
    {
        // First half: nothing has been told to trust this certificate, so the handshake must fail.
        // The braces end this peer before the second one starts.
        TSoapTestResponder peer(OkResponse(), &tls);
        TSoapHttpClient client(peer.Url());
        try {
            client.Invoke(QStringLiteral("a"), Request());
            FAIL() << "an untrusted certificate must fail the call";
        } catch (const ESOAPHTTPException& e) {
            // The connection broke before any HTTP was exchanged, so there is no status to report.
            EXPECT_EQ(e.StatusCode, 0);
            EXPECT_TRUE(e.Message().contains(u"SSL", Qt::CaseInsensitive)) << e.Message().toStdString();
        }
        // Shows that the request stayed with the client. Reporting the error after sending would
        // already have given the data away.
        EXPECT_TRUE(peer.RequestBody.isEmpty());
    }
    // The default configuration belongs to the whole process. It is kept so that it can be put
    // back for the tests that run later.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // Adds the peer's own certificate to the trusted authorities, which is the one difference
    // between this half and the first.
    trusting.addCaCertificates(QList<QSslCertificate>{tls.localCertificate()});
    QSslConfiguration::setDefaultConfiguration(trusting);
    TSoapTestResponder peer(OkResponse(), &tls);
    TSoapHttpClient client(peer.Url());
    // Catches an exception and records it as a failure, so the line that restores the default
    // still runs if the call fails.
    EXPECT_NO_THROW(client.Invoke(QStringLiteral("a"), Request()));
    QSslConfiguration::setDefaultConfiguration(saved);
    // Proves that the request reached the peer this time, with the short action name quoted like a
    // full one.
    EXPECT_EQ(peer.Header("SOAPAction"), "\"a\"");
}
