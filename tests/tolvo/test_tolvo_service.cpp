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

namespace {

const QString kTns = QStringLiteral("http://tempuri.org/");

// The action is the namespace, then the contract name, then the operation, so "Translate" ends in
// IZWsTolvo/Translate.
QString Action(const QString& operation) {
    return kTns + QStringLiteral("IZWsTolvo/") + operation;
}

// Builds the request body shared by the tests, with the wrapper and its three fields all in the
// service's namespace.
TSoapElement ByApi(const QString& text, const QString& source, const QString& target) {
    TSoapElement request = TSoapElement::Complex(kTns, QStringLiteral("TranslateByAPI"));
    request.Add(TSoapElement::Simple(kTns, QStringLiteral("Text"), text));
    request.Add(TSoapElement::Simple(kTns, QStringLiteral("Source"), source));
    request.Add(TSoapElement::Simple(kTns, QStringLiteral("Target"), target));
    return request;
}

} // namespace

// Calls Handle directly, without a network. Lookup ignores case and leading spaces, and text
// without a translation comes back unchanged with ExitCode 0. A target such as "../2" is not an
// error of the protocol: it is answered with status 200 and ExitCode 1 in the body.
TEST(TolvoService, TranslateByApiUsesTheDictionariesOfTheTargetLanguage) {
    const TTolvoService service(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    struct {
        const char* Text;
        const char* Source;
        const char* Target;
        const char* Expected;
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
        // Names the case in any failure message, as all of them share the same checks.
        SCOPED_TRACE(std::string(c.Text) + " -> " + c.Target);
        const TTolvoService::TAnswer answer =
            service.Handle(Action(QStringLiteral("TranslateByAPI")).toUtf8(),
                           WriteSoapEnvelope(ByApi(QString::fromUtf8(c.Text), QString::fromUtf8(c.Source),
                                                   QString::fromUtf8(c.Target))));
        // Stops the test on another status, since the lines below need a body that is a normal
        // response.
        ASSERT_EQ(answer.Status, 200);
        const TSoapElement response = ReadSoapResponse(answer.Body);
        EXPECT_EQ(response.Name, u"TranslateByAPIResponse");
        const TSoapElement& result = response.Child(QStringLiteral("TranslateByAPIResult"));
        // The result's fields belong to the data contract namespace and not to the one of the
        // operation. Checking the value alone would miss a change here.
        EXPECT_EQ(result.Child(TTolvoService::DefinitionElement).Namespace,
                  TTolvoService::DataContractNamespace);
        EXPECT_EQ(result.Child(TTolvoService::DefinitionElement).Text(), QString::fromUtf8(c.Expected));
        EXPECT_EQ(result.Child(QStringLiteral("ExitCode")).AsInteger(), c.ExitCode);
    }
}

// Every refusal must arrive as a SOAP Fault with status 500 and a text that tells the cases apart.
TEST(TolvoService, RequestsItRefusesGetAFault) {
    const TTolvoService service(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    // The first has the right namespace and an unknown name, the second a known name in a foreign
    // namespace. Both count as unknown, so the name alone does not select an operation.
    TSoapElement unknown = TSoapElement::Complex(kTns, QStringLiteral("Borrar"));
    TSoapElement foreign = TSoapElement::Complex(QStringLiteral("urn:other"), QStringLiteral("Translate"));
    // Written by hand because the item has to contradict itself: its type says int while its
    // content is "dos".
    const QByteArray badItem =
        R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><Translate xmlns="http://tempuri.org/">)"
        R"(<pDataIN xmlns:a="http://schemas.microsoft.com/2003/10/Serialization/Arrays" xmlns:i="http://www.w3.org/2001/XMLSchema-instance" xmlns:x="http://www.w3.org/2001/XMLSchema">)"
        R"(<a:anyType i:type="x:int">dos</a:anyType></pDataIN></Translate></s:Body></s:Envelope>)";
    struct {
        const char* Name;
        QByteArray Action;
        QByteArray Body;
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
        {"badly typed item", "", badItem, "not a valid value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTolvoService::TAnswer answer = service.Handle(c.Action, c.Body);
        EXPECT_EQ(answer.Status, 500);
        // ReadSoapResponse turns a Fault into an exception. Returning normally means the service
        // accepted the request, so that path records a failure.
        try {
            ReadSoapResponse(answer.Body);
            ADD_FAILURE() << "a Fault was expected";
        } catch (const ERemotableException& e) {
            // The Client code puts the blame on the request and not on the service.
            EXPECT_EQ(e.FaultCode, u"s:Client");
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.MessagePart))) << e.Message().toStdString();
        }
    }
    // The action may be quoted, bare or absent.
    for (const QByteArray& action :
         {QByteArray(), '"' + Action(QStringLiteral("TranslateByAPI")).toUtf8() + '"',
          Action(QStringLiteral("TranslateByAPI")).toUtf8()}) {
        SCOPED_TRACE(action.toStdString());
        // The same body succeeds with each form of the action, even with none, so the operation
        // can be found from the body. An action that is present must still agree with it, as the
        // mismatch case above shows.
        EXPECT_EQ(service
                      .Handle(action, WriteSoapEnvelope(ByApi(QStringLiteral("a"), QStringLiteral("b"),
                                                              QStringLiteral("2"))))
                      .Status,
                  200);
    }
}

TEST(TolvoServiceProgram, AnswersOverHttpAndRefusesBadArguments) {
    // Qt's event loop and network classes need an application object, so this comes before them.
    EnsureCoreApplication();
    TTolvoServiceProcess process(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    // Without an address there is nothing to send requests to, so the test ends here with the
    // service's own output.
    ASSERT_FALSE(process.Url().isEmpty()) << process.Error().toStdString();

    QNetworkAccessManager manager;
    // Makes an asynchronous request look like a plain call: a local event loop runs until the
    // reply has finished, and the status and body are returned as a pair.
    auto exchange = [&](QNetworkReply* reply) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Only marks the reply for deletion. It is destroyed when control is back in an event
        // loop, so reading it in the next statement is still valid.
        reply->deleteLater();
        return std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                              reply->readAll());
    };
    // A GET is turned away with 405 before any SOAP is involved; the requests proper are sent with
    // POST.
    EXPECT_EQ(exchange(manager.get(QNetworkRequest(QUrl(process.Url())))).first, 405);
    QNetworkRequest post{QUrl(process.Url())};
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // Well-formed XML that is no SOAP envelope must give the same kind of Fault over HTTP as
    // Handle gives when called directly.
    const auto [status, body] = exchange(manager.post(post, QByteArrayLiteral("<not-soap/>")));
    EXPECT_EQ(status, 500);
    EXPECT_THROW(ReadSoapResponse(body), ERemotableException);

    // The three lists fail for different reasons: an address without a port, a host that is a name
    // and not an IP address, and a definitions folder that does not exist.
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
        // The time limit also catches a service that accepts the arguments and keeps running,
        // which would otherwise hang the test.
        ASSERT_TRUE(p.waitForFinished(10000));
        // Bad arguments end the program with code 2 and an explanation on the error channel, so a
        // caller can tell them from a normal exit.
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
    }
}
