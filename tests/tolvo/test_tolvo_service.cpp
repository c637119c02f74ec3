// The translation service: its answers to each operation, its Faults, and the program itself.

#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapExceptions.h"
#include "platform/soap/SoapTestSupport.h"
#include "tolvo/TTolvoService.h"
#include "tolvo/TolvoServiceProcess.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Serves both as the namespace of the request elements and as the start of the action URI.
const QString kTns = QStringLiteral("http://tempuri.org/");

QString Action(const QString& operation) {
    return kTns + QStringLiteral("IZWsTolvo/") + operation;
}

// Builds the request element only; callers pass it through WriteSoapEnvelope before sending it.
TSoapElement ByApi(const QString& text, const QString& source, const QString& target) {
    TSoapElement request = TSoapElement::Complex(kTns, QStringLiteral("TranslateByAPI"));
    request.Add(TSoapElement::Simple(kTns, QStringLiteral("Text"), text));
    request.Add(TSoapElement::Simple(kTns, QStringLiteral("Source"), source));
    request.Add(TSoapElement::Simple(kTns, QStringLiteral("Target"), target));
    return request;
}

// A client speaking HTTP over a plain socket, to send heads the way a client chooses.
class TRawClient {
public:
    // Only the port is taken from the URL; the host is always the loopback address. The call
    // returns before the connection is made, so Connected() has to be called before Send.
    explicit TRawClient(const QString& url) { FSocket.connectToHost(QStringLiteral("127.0.0.1"), QUrl(url).port()); }
    bool Connected() { return FSocket.waitForConnected(10000); }
    void Send(const QByteArray& bytes) {
        FSocket.write(bytes);
        FSocket.flush();
    }
    /// The next response: its status (0 when none came), head and body.
    struct TReply {
        int Status = 0;
        QByteArray Head;
        QByteArray Body;
    };
    // Reads until FBuffer holds one whole response, then removes just that one. Bytes of a
    // following response stay for the next call, which lets a test read a 100 and then a 200 from
    // one connection.
    TReply Next() {
        for (;;) {
            const qsizetype end = FBuffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                TReply reply;
                reply.Head = FBuffer.left(end);
                // In "HTTP/1.1 200 OK" the status begins at index 9, after the eight characters of
                // the version and a space.
                reply.Status = reply.Head.mid(9, 3).toInt();
                // Stays 0 when the head has no Content-Length, so such a response ends at its
                // blank line, as a 100 does.
                qsizetype length = 0;
                // Splitting at '\n' leaves a '\r' on the lines, which trimmed() takes off before
                // the number is read. 15 is the length of "content-length:".
                for (const QByteArray& line : reply.Head.split('\n'))
                    if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                // The 4 is the blank line's "\r\n\r\n". A 120-byte head with a 50-byte body needs
                // 174 bytes in the buffer; with fewer the loop reads on.
                if (FBuffer.size() >= end + 4 + length) {
                    reply.Body = FBuffer.mid(end + 4, length);
                    FBuffer.remove(0, end + 4 + length);
                    return reply;
                }
            }
            // The 10 seconds apply to each wait for data, not to the whole response. A timeout or
            // a closed connection gives Status 0, so a silent service fails the test instead of
            // hanging it.
            if (!FSocket.waitForReadyRead(10000)) return {};
            FBuffer += FSocket.readAll();
        }
    }

private:
    QTcpSocket FSocket;
    QByteArray FBuffer;
};

// Builds the head alone. `length` is only announced, so a test can claim 200 MB and send nothing.
// Each line in extraHeaders must end with "\r\n", since the last "\r\n" here closes the head.
QByteArray Post(const QByteArray& extraHeaders, qint64 length) {
    return "POST /ZWsTolvo.svc HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "Content-Length: " + QByteArray::number(length) + "\r\n" + extraHeaders + "\r\n";
}

// A request known to succeed: "Zona" into language "2" is answered with "Zone".
QByteArray ByApiBody() {
    return WriteSoapEnvelope(ByApi(QStringLiteral("Zona"), QStringLiteral("ES"), QStringLiteral("2")));
}

} // namespace

// Calls Handle in this process, with no HTTP in between, so a failure here points at the service
// class and not at the program around it.
TEST(TolvoService, TranslateByApiUsesTheDictionariesOfTheTargetLanguage) {
    const TTolvoService service(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    struct {
        const char* Text;
        const char* Source;
        const char* Target;
        const char* Expected;
        // A text without a translation is no error: it comes back as sent with 0. The targets
        // "../2" and "" give 1 and an empty definition.
        int ExitCode;
    } const cases[] = {
        {"Cargar Empleados", "ES", "2", "Load Employees", 0},
        {"  cargar empleados", "ES", "2", "Load Employees", 0},
        {"Zona", "ES", "2", "Zone", 0},        // a label key
        {"cod_pais", "ES", "2", "Country", 0}, // a field name
        {"Sin traducción", "ES", "2", "Sin traducción", 0},
        {"Cargar Empleados", "2", "2", "Cargar Empleados", 0},
        {"Cargar Empleados", "ES", "9", "Cargar Empleados", 0}, // no definitions in that language
        {"Cargar Empleados", "ES", "../2", "", 1},
        {"Cargar Empleados", "ES", "", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " -> " + c.Target);
        const TTolvoService::TAnswer answer =
            service.Handle(Action(QStringLiteral("TranslateByAPI")).toUtf8(),
                           WriteSoapEnvelope(ByApi(QString::fromUtf8(c.Text), QString::fromUtf8(c.Source),
                                                   QString::fromUtf8(c.Target))));
        // The status is 200 even where ExitCode is 1: that outcome travels inside the result, not
        // as a Fault.
        ASSERT_EQ(answer.Status, 200);
        const TSoapElement response = ReadSoapResponse(answer.Body);
        EXPECT_EQ(response.Name, u"TranslateByAPIResponse");
        const TSoapElement& result = response.Child(QStringLiteral("TranslateByAPIResult"));
        // The definition element belongs to the data contract namespace, not to kTns like the
        // request elements. A client that reads by namespace would miss it otherwise.
        EXPECT_EQ(result.Child(TTolvoService::DefinitionElement).Namespace,
                  TTolvoService::DataContractNamespace);
        EXPECT_EQ(result.Child(TTolvoService::DefinitionElement).Text(), QString::fromUtf8(c.Expected));
        EXPECT_EQ(result.Child(QStringLiteral("ExitCode")).AsInteger(), c.ExitCode);
    }
}

// Each bad request must come back as a 500 with an s:Client Fault whose message names the reason.
TEST(TolvoService, RequestsItRefusesGetAFault) {
    const TTolvoService service(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    // The two differ from a good request in one respect each: the first has the right namespace
    // but an unknown name, the second a known name in another namespace.
    TSoapElement unknown = TSoapElement::Complex(kTns, QStringLiteral("Borrar"));
    TSoapElement foreign = TSoapElement::Complex(QStringLiteral("urn:other"), QStringLiteral("Translate"));
    // Wraps one item as the whole content of pDataIN. The prefixes a, i and x are declared there,
    // so the item can use them without declaring them.
    const auto badItem = [](const QByteArray& item) {
        return R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><Translate xmlns="http://tempuri.org/">)"
               R"(<pDataIN xmlns:a="http://schemas.microsoft.com/2003/10/Serialization/Arrays" xmlns:i="http://www.w3.org/2001/XMLSchema-instance" xmlns:x="http://www.w3.org/2001/XMLSchema">)" +
               item + "</pDataIN></Translate></s:Body></s:Envelope>";
    };
    struct {
        const char* Name;
        QByteArray Action;
        QByteArray Body;
        // Only a part of the message is compared, so the rest of its wording can change.
        const char* MessagePart;
    } const cases[] = {
        {"not XML", "", "{\"LangId\":2}", "Invalid SOAP message"},
        {"empty", "", "", "Invalid SOAP message"},
        {"unknown operation", Action(QStringLiteral("Borrar")).toUtf8(), WriteSoapEnvelope(unknown),
         "Unknown operation"},
        {"other namespace", "", WriteSoapEnvelope(foreign), "Unknown operation"},
        {"action of another operation", Action(QStringLiteral("Translate")).toUtf8(),
         WriteSoapEnvelope(ByApi(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("2"))),
         "does not match"},
        {"badly typed item", "", badItem(R"(<a:anyType i:type="x:int">dos</a:anyType>)"), "not a valid value"},
        {"badly typed decimal", "", badItem(R"(<a:anyType i:type="x:decimal">1e5</a:anyType>)"),
         "not a valid value"},
        {"badly typed binary", "", badItem(R"(<a:anyType i:type="x:base64Binary">no*64</a:anyType>)"),
         "not a valid value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTolvoService::TAnswer answer = service.Handle(c.Action, c.Body);
        EXPECT_EQ(answer.Status, 500);
        try {
            ReadSoapResponse(answer.Body);
            // Reached only if ReadSoapResponse does not throw. Without it an ordinary response
            // would pass unnoticed.
            ADD_FAILURE() << "a Fault was expected";
        } catch (const ERemotableException& e) {
            EXPECT_EQ(e.FaultCode, u"s:Client");
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.MessagePart))) << e.Message().toStdString();
        }
    }
    // The action may be quoted, bare or absent.
    for (const QByteArray& action :
         {QByteArray(), '"' + Action(QStringLiteral("TranslateByAPI")).toUtf8() + '"',
          Action(QStringLiteral("TranslateByAPI")).toUtf8()}) {
        SCOPED_TRACE(action.toStdString());
        // The counterpart of the "does not match" case above: an action is refused for naming
        // another operation, not for being absent or for its quotes.
        EXPECT_EQ(service
                      .Handle(action, WriteSoapEnvelope(ByApi(QStringLiteral("a"), QStringLiteral("b"),
                                                              QStringLiteral("2"))))
                      .Status,
                  200);
    }
}

// Runs the built program and checks its HTTP answers first, then its exit on a bad command line.
TEST(TolvoServiceProgram, AnswersOverHttpAndRefusesBadArguments) {
    // Comes first because the event loop and network classes used below need an application
    // object.
    EnsureCoreApplication();
    TTolvoServiceProcess process(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    // An empty Url means the service did not come up. The test stops here, as the requests below
    // need its port.
    ASSERT_FALSE(process.Url().isEmpty()) << process.Error().toStdString();

    QNetworkAccessManager manager;
    // Makes an asynchronous request synchronous. `finished` is delivered through the event loop,
    // so connecting after the request has started misses nothing. The reply can still be read
    // after deleteLater(), because the deletion waits until control is back in an event loop.
    auto exchange = [&](QNetworkReply* reply) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                              reply->readAll());
    };
    // A GET is refused with 405: the service takes its requests by POST.
    EXPECT_EQ(exchange(manager.get(QNetworkRequest(QUrl(process.Url())))).first, 405);
    QNetworkRequest post{QUrl(process.Url())};
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // This is well-formed XML but no envelope; the answer must still be a Fault that a SOAP client
    // can read.
    const auto [status, body] = exchange(manager.post(post, QByteArrayLiteral("<not-soap/>")));
    EXPECT_EQ(status, 500);
    EXPECT_THROW(ReadSoapResponse(body), ERemotableException);

    // One fault per command line: an address without a port, a host that is not an address, and a
    // missing definitions folder. Port 0 in the last asks the system for any free port, so the
    // folder is the only thing wrong.
    const QStringList badArguments[] = {
        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--definitions"),
         QStringLiteral(TOLVO_SAMPLE_DEFINITIONS)},
        {QStringLiteral("--listen"), QStringLiteral("nohost:80"), QStringLiteral("--definitions"),
         QStringLiteral(TOLVO_SAMPLE_DEFINITIONS)},
        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--definitions"),
         QStringLiteral("/no/such/folder")},
    };
    for (const QStringList& arguments : badArguments) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess p;
        p.start(QStringLiteral(TOLVO_SERVICE_PATH), arguments);
        // A program that accepted the arguments and went on serving would fail here after 10
        // seconds.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
    }
}

// Sends four requests that must be refused on their heads, then a good one to the same process to
// show that it still serves.
TEST(TolvoServiceProgram, RefusesATooLargeRequestBeforeItsBodyAndStillServes) {
    EnsureCoreApplication();
    TTolvoServiceProcess process(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    ASSERT_FALSE(process.Url().isEmpty()) << process.Error().toStdString();
    struct {
        const char* Name;
        QByteArray Head;
        // 413 is for a body announced as too large, 431 for a head that grows too long, and 411
        // for a request without a length. The limit plus one byte pins the exact edge of the
        // default.
        int Status;
    } const cases[] = {
        {"200 MB announced", Post({}, 200LL * 1024 * 1024), 413},
        {"one byte over the default", Post({}, TTolvoService::DefaultMaxRequestBytes + 1), 413},
        {"a head without end", "POST / HTTP/1.1\r\nX-Pad: " + QByteArray(64 * 1024, 'a'), 431},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own connection, so that an unfinished head or a refused request
        // cannot run into the next one.
        TRawClient client(process.Url());
        ASSERT_TRUE(client.Connected());
        // No body is sent: the answer must come from the head alone.
        client.Send(c.Head);
        // If the service waited for the body, Next() would time out and return 0, which matches
        // none of the expected statuses.
        EXPECT_EQ(client.Next().Status, c.Status);
    }
    TRawClient client(process.Url());
    ASSERT_TRUE(client.Connected());
    const QByteArray byApi = ByApiBody();
    // The announced length is the size of the body in bytes, and this time the body does follow.
    client.Send(Post({}, byApi.size()) + byApi);
    const TRawClient::TReply reply = client.Next();
    ASSERT_EQ(reply.Status, 200);
    EXPECT_EQ(ReadSoapResponse(reply.Body)
                  .Child(QStringLiteral("TranslateByAPIResult"))
                  .Child(TTolvoService::DefinitionElement)
                  .Text(),
              u"Zone");
}

// The whole exchange runs on one connection, so the service must also keep it open after a 200.
TEST(TolvoServiceProgram, AnswersExpectContinueBeforeTheBodyIsSent) {
    EnsureCoreApplication();
    TTolvoServiceProcess process(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    ASSERT_FALSE(process.Url().isEmpty()) << process.Error().toStdString();
    TRawClient client(process.Url());
    ASSERT_TRUE(client.Connected());
    const QByteArray byApi = ByApiBody();
    client.Send(Post(QByteArrayLiteral("Expect: 100-continue\r\n"), byApi.size()));
    // The body has not been sent yet, so this answer can only come from the head. It must be read
    // before the next call, or it would be taken for the final response.
    EXPECT_EQ(client.Next().Status, 100);
    client.Send(byApi);
    EXPECT_EQ(client.Next().Status, 200);
    // Too large: refused at once, with no invitation to send.
    client.Send(Post(QByteArrayLiteral("Expect: 100-continue\r\n"), 200LL * 1024 * 1024));
    // Next() returns the first response waiting, so a 100 sent ahead of the refusal would fail
    // this check.
    EXPECT_EQ(client.Next().Status, 413);
}

TEST(TolvoServiceProgram, AHeaderThatMustBeUnderstoodGetsAMustUnderstandFault) {
    EnsureCoreApplication();
    TTolvoServiceProcess process(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    ASSERT_FALSE(process.Url().isEmpty()) << process.Error().toStdString();
    const QByteArray byApi = ByApiBody();
    // Relies on WriteSoapEnvelope using the prefix s. If it did not, indexOf would give -1 and the
    // assertion would stop the test before a broken message is put together.
    const qsizetype bodyAt = byApi.indexOf("<s:Body");
    ASSERT_GT(bodyAt, 0);
    struct {
        const char* Header;
        // By SOAP 1.1 a mandatory header binds the receiver it is addressed to. One without an
        // actor, or with the actor "next", is meant for this service and gives 500; one for
        // another actor, or with mustUnderstand 0, can be passed over.
        int Status;
    } const cases[] = {
        {R"(<t:Session xmlns:t="urn:t" s:mustUnderstand="1">7</t:Session>)", 500},
        {R"(<t:Session xmlns:t="urn:t" s:mustUnderstand="1" s:actor="http://schemas.xmlsoap.org/soap/actor/next">7</t:Session>)", 500},
        {R"(<t:Session xmlns:t="urn:t" s:mustUnderstand="0">7</t:Session>)", 200},
        {R"(<t:Session xmlns:t="urn:t" s:mustUnderstand="1" s:actor="urn:someone-else">7</t:Session>)", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Header);
        // Puts the header between the start of the envelope and its Body, the place SOAP requires.
        // The prefix s is already declared on the envelope.
        const QByteArray body = byApi.left(bodyAt) + "<s:Header>" + c.Header + "</s:Header>" + byApi.mid(bodyAt);
        TRawClient client(process.Url());
        ASSERT_TRUE(client.Connected());
        client.Send(Post({}, body.size()) + body);
        const TRawClient::TReply reply = client.Next();
        ASSERT_EQ(reply.Status, c.Status);
        // For the accepted headers the status is all that is checked.
        if (c.Status == 200) continue;
        try {
            ReadSoapResponse(reply.Body);
            ADD_FAILURE() << "a Fault was expected";
        } catch (const ERemotableException& e) {
            // This code differs from the s:Client of the other refusals, and the message must name
            // the header that was not understood.
            EXPECT_EQ(e.FaultCode, u"s:MustUnderstand");
            EXPECT_TRUE(e.Message().contains(u"Session")) << e.Message().toStdString();
        }
    }
}

// Sends items of several types in one Translate call; only the string is expected to change.
TEST(TolvoServiceProgram, DecimalAndBinaryItemsComeBackAsSent) {
    EnsureCoreApplication();
    TTolvoServiceProcess process(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    ASSERT_FALSE(process.Url().isEmpty()) << process.Error().toStdString();
    struct {
        const char* Type;
        const char* Sent;
        // The first decimal has 23 digits, more than a double can hold, and "-0.10" would lose its
        // last zero as a number. Both come back unchanged only if the value never passes through
        // floating point.
        const char* Back;
    } const items[] = {
        {"string", "Zona", "Zone"},
        {"decimal", "12345678901234567890.125", "12345678901234567890.125"},
        {"decimal", "-0.10", "-0.10"},
        {"base64Binary", "AAEC/w==", "AAEC/w=="},
        {"int", "7", "7"},
    };
    // The two items written here, "2" and "ZPelmar", go ahead of the tested ones and have no
    // counterpart in the answer.
    QByteArray body =
        R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><Translate xmlns="http://tempuri.org/">)"
        R"(<pDataIN xmlns:a="http://schemas.microsoft.com/2003/10/Serialization/Arrays" xmlns:i="http://www.w3.org/2001/XMLSchema-instance" xmlns:x="http://www.w3.org/2001/XMLSchema">)"
        R"(<a:anyType i:type="x:string">2</a:anyType><a:anyType i:type="x:string">ZPelmar</a:anyType>)";
    // The prefix x is bound to the XML Schema namespace on pDataIN, so "decimal" is sent as
    // x:decimal.
    for (const auto& item : items)
        body += QByteArray("<a:anyType i:type=\"x:") + item.Type + "\">" + item.Sent + "</a:anyType>";
    body += "</pDataIN></Translate></s:Body></s:Envelope>";

    TRawClient client(process.Url());
    ASSERT_TRUE(client.Connected());
    // Here the action travels as a real HTTP header, in its quoted form.
    client.Send(Post(QByteArrayLiteral("SOAPAction: \"http://tempuri.org/IZWsTolvo/Translate\"\r\n"), body.size()) +
                body);
    const TRawClient::TReply reply = client.Next();
    ASSERT_EQ(reply.Status, 200) << reply.Body.toStdString();
    const TSoapElement out = ReadSoapResponse(reply.Body).Child(QStringLiteral("pDataOUT"));
    // Seven items go in and five come back. The assertion also keeps items[i] below within its
    // array.
    ASSERT_EQ(out.Children.size(), qsizetype(std::size(items)));
    for (qsizetype i = 0; i < out.Children.size(); ++i) {
        SCOPED_TRACE(items[i].Sent);
        // The type is compared as namespace and name, so the service is free to choose its own
        // prefix.
        EXPECT_EQ(out.Children[i].TypeNamespace, u"http://www.w3.org/2001/XMLSchema");
        EXPECT_EQ(out.Children[i].TypeName, QString::fromUtf8(items[i].Type));
        EXPECT_EQ(out.Children[i].Text(), QString::fromUtf8(items[i].Back));
    }
}
