// The translation-service client against a running tolvo-service over HTTP, and against peers
// that fail in the ways a real network does.

#include "module/translation/SZWsTolvo.h"
#include "module/translation/TOLVOClientLibrary.h"
#include "platform/rtl/Variants.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapTestSupport.h"
#include "tolvo/TolvoServiceProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Sends requests through the client object to a service process that reads definition files from a
// temporary folder. Each operation takes an array, fills a reply variant and an error text, and
// returns 0 or 1. The suite writes all files before it starts the process, and the tests share
// both without changing them. A second suite swaps the service for canned HTTP answers or a port
// nobody listens on, to pin what the caller gets when the call itself fails. ReadFile gives an
// empty array for a file it can't open.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders as needed. ASSERT_TRUE requires a void function and leaves only this
// helper, so the caller carries on after a failure.
void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Item 0 names the folder below the definitions, item 1 the file without its .json ending; for
// Traducir the texts to translate follow.
QVariant Request(const QVariantList& items) {
    return VarArrayOf(items);
}

// One service for the whole suite, started from the built program on a free port.
class TolvoClient : public ::testing::Test {
protected:
    // Runs once, before the first test. The files have to exist before the process is started on
    // their folder.
    static void SetUpTestSuite() {
        EnsureCoreApplication();
        gFolder = new QTemporaryDir;
        const QString defs = gFolder->filePath(QStringLiteral("defs"));
        WriteFile(defs + QStringLiteral("/2/ZPelmar.json"),
                  ReadFile(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS "/2/ZPelmar.json")));
        // "Piso" and " PISO " are the same key once blanks and case are ignored, which sets up the
        // check on which of two entries wins.
        WriteFile(defs + QStringLiteral("/2/ZDoble.json"),
                  R"({"texto":{"traducciones":[{"original":"Piso","traducido":"Storey"},)"
                  R"({"original":" PISO ","traducido":" Floor "}]}})");
        // Exists but can't be parsed, so it separates a broken definition from a missing one.
        WriteFile(defs + QStringLiteral("/2/ZRoto.json"), "{ not json");
        // Files next to the folder that no request may reach.
        WriteFile(gFolder->filePath(QStringLiteral("secret.json")), "SECRET");
        // Has the same relative name as a real definition, one level up: "../2" with "ZPelmar"
        // would land here if item 0 were followed as a path.
        WriteFile(gFolder->filePath(QStringLiteral("2/ZPelmar.json")), "SECRET");
        // The link has an ordinary name inside the folder but leads outside it, so checking the
        // name alone is not enough to refuse it.
        QFile::link(gFolder->filePath(QStringLiteral("secret.json")),
                    defs + QStringLiteral("/2/Enlace.json"));
        gService = new TTolvoServiceProcess(defs);
    }
    static void TearDownTestSuite() {
        // The process goes first because it works on the folder deleted next.
        delete gService;
        delete gFolder;
    }
    // A fatal failure here keeps the test body from running, so a service that didn't start shows
    // up with its own error and not as a series of failed calls.
    void SetUp() override { ASSERT_FALSE(gService->Url().isEmpty()) << gService->Error().toStdString(); }

    static TTOLVOClientObject Client() {
        TTOLVOClientObject client;
        client.SetURL(gService->Url());
        return client;
    }

    // Static because the suite's set-up runs without a test object; all tests of the fixture share
    // these two.
    static inline QTemporaryDir* gFolder = nullptr;
    static inline TTolvoServiceProcess* gService = nullptr;
};

} // namespace

TEST_F(TolvoClient, EspecificacionReturnsTheDefinition) {
    TTOLVOClientObject client = Client();
    // Both outputs start with old content to prove that a successful call replaces the reply and
    // clears the error.
    QVariant out = QStringLiteral("stale");
    QString error = QStringLiteral("stale");
    // The folder goes out as a 16-bit integer here, while other requests use an int or text; all
    // of them must lead to the folder "2".
    ASSERT_EQ(client.Especificacion(Request({qint16(2), QStringLiteral("ZPelmar")}), out, error), 0)
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(VarIsArray(out));
    ASSERT_EQ(out.toList().size(), 1);
    EXPECT_EQ(out.toList()[0].toString(),
              QString::fromUtf8(ReadFile(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS "/2/ZPelmar.json"))));
}

// Missing definitions and requests that try to leave the definitions folder all end the same way:
// the call works, the reply holds no text.
TEST_F(TolvoClient, EspecificacionWithoutADefinition) {
    // The pair "2/.." and "2/ZPelmar" would resolve to a definition that does exist, so its empty
    // reply shows that items are taken as plain names, not as paths. "%2e%2e" must not be decoded
    // to "..", and "ZPelmar.json" fails because the ending is already implied.
    const QVariantList requests[] = {
        {2, QStringLiteral("ZNoExiste")},
        {3, QStringLiteral("ZPelmar")},
        {QStringLiteral(".."), QStringLiteral("secret")},
        {QStringLiteral("2"), QStringLiteral("../secret")},
        {QStringLiteral("2/.."), QStringLiteral("2/ZPelmar")},
        {QStringLiteral("../2"), QStringLiteral("ZPelmar")},
        {QStringLiteral("2"), QStringLiteral("ZPelmar.json")},
        {QStringLiteral("2"), QStringLiteral("Enlace")},
        {QStringLiteral("%2e%2e"), QStringLiteral("secret")},
        {QString(), QString()},
    };
    TTOLVOClientObject client = Client();
    for (const QVariantList& request : requests) {
        SCOPED_TRACE(VarToStr(request[0]).toStdString() + " / " + VarToStr(request[1]).toStdString());
        QVariant out;
        QString error;
        // The result is 0 even though nothing was found: it reports on the call, while the
        // service's exit code appears only in the error text.
        EXPECT_EQ(client.Especificacion(Request(request), out, error), 0) << error.toStdString();
        ASSERT_EQ(out.toList().size(), 1);
        EXPECT_EQ(VarToStr(out.toList()[0]), QString());
        EXPECT_TRUE(error.contains(u"exit code 1")) << error.toStdString();
    }
}

TEST_F(TolvoClient, TraducirTranslatesTextsOfTheDefinition) {
    TTOLVOClientObject client = Client();
    QVariant out;
    QString error = QStringLiteral("stale");
    // Covers keys of different kinds, blanks around a key, a text without a translation, and two
    // values that aren't text at all.
    const QVariantList texts{QStringLiteral("Cargar Empleados"),
                             QStringLiteral("  empleados "),
                             QStringLiteral("COD_PAIS"),
                             QStringLiteral("Seccional"),
                             QStringLiteral("Sin traducción"),
                             5,
                             Null()};
    ASSERT_EQ(client.Traducir(Request(QVariantList{2, QStringLiteral("ZPelmar")} + texts), out, error), 0)
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // Nine items go out and seven come back: folder and definition are dropped and the rest keep
    // their positions. The unknown text, the number 5 and the null return unchanged.
    EXPECT_EQ(out.toList(), (QVariantList{QStringLiteral("Load Employees"), QStringLiteral("Employees"),
                                          QStringLiteral("Country"), QStringLiteral("Branch"),
                                          QStringLiteral("Sin traducción"), 5, Null()}));

    // The later of two entries with the same key wins, trimmed.
    ASSERT_EQ(client.Traducir(Request({2, QStringLiteral("ZDoble"), QStringLiteral("piso")}), out, error), 0);
    EXPECT_EQ(out.toList(), (QVariantList{QStringLiteral("Floor")}));
}

TEST_F(TolvoClient, DiccionarioListsTheEntries) {
    TTOLVOClientObject client = Client();
    QVariant out;
    QString error;
    ASSERT_EQ(client.Diccionario(Request({2, QStringLiteral("ZDoble")}), out, error), 0)
        << error.toStdString();
    // An entry is a triple of section, key and translation. The two entries of the file collapse
    // into one, with the later key and translation trimmed. The inner list is wrapped in a
    // QVariant so that it counts as one element; bare braces could simply copy the list.
    EXPECT_EQ(out.toList(), (QVariantList{QVariant(QVariantList{
                                QStringLiteral("texto"), QStringLiteral("PISO"), QStringLiteral("Floor")})}));

    ASSERT_EQ(client.Diccionario(Request({2, QStringLiteral("ZPelmar")}), out, error), 0)
        << error.toStdString();
    const QVariantList entries = out.toList();
    // Looks for single entries only, so the sample definition can grow without breaking the test.
    EXPECT_TRUE(entries.contains(QVariant(
        QVariantList{QStringLiteral("campo"), QStringLiteral("COD_PAIS"), QStringLiteral("Country")})));
    EXPECT_TRUE(entries.contains(
        QVariant(QVariantList{QStringLiteral("etiqueta"), QStringLiteral("Zona"), QStringLiteral("Zone")})));
}

// Errors the service reports itself come back as its result and error text.
TEST_F(TolvoClient, ServiceErrorsOfTheArrayOperations) {
    // In turn: a missing definition, an unreadable one, a request without a definition name, an
    // empty request and a folder outside the definitions.
    const QVariantList requests[] = {
        {2, QStringLiteral("ZNoExiste"), QStringLiteral("Piso")},
        {2, QStringLiteral("ZRoto"), QStringLiteral("Piso")},
        {2},
        {},
        {QStringLiteral("../.."), QStringLiteral("secret")},
    };
    TTOLVOClientObject client = Client();
    for (const QVariantList& request : requests) {
        SCOPED_TRACE(request.size());
        for (bool traducir : {true, false}) {
            QVariant out = QStringLiteral("stale");
            QString error;
            const int result = traducir ? client.Traducir(Request(request), out, error)
                                        : client.Diccionario(Request(request), out, error);
            // Unlike Especificacion, which returns 0 for a missing definition, these two
            // operations pass the service's failure on as result 1.
            EXPECT_EQ(result, 1);
            EXPECT_FALSE(error.isEmpty());
            // The service did answer, so the reply is an empty list. When the call itself fails,
            // the variant is left empty instead.
            EXPECT_EQ(out.toList(), QVariantList());
        }
    }
}

TEST_F(TolvoClient, BlankAddressUsesTheDevelopmentEndpoint) {
    // The variable stands in for an address while the client has none. It is removed right after
    // the call, so neither the default checked below nor later tests see it.
    qputenv("TOLVO_URL", gService->Url().toUtf8());
    TTOLVOClientObject client;
    QVariant out;
    QString error;
    const int result = client.Especificacion(Request({2, QStringLiteral("ZPelmar")}), out, error);
    qunsetenv("TOLVO_URL");
    EXPECT_EQ(result, 0) << error.toStdString();
    EXPECT_FALSE(VarToStr(out.toList().value(0)).isEmpty());
    EXPECT_EQ(TTOLVOClientObject::DefaultURL(), u"http://127.0.0.1:8085/ZWsTolvo.svc");
}

TEST_F(TolvoClient, ProxyOperationsWithServiceResponses) {
    const std::unique_ptr<IZWsTolvo> service = GetIZWsTolvo(gService->Url());
    // Goes through the service interface directly, without the array wrapping. The call names no
    // definition, yet a known text is translated.
    const TServiceResponse2 known = service->TranslateByAPI(QStringLiteral("Cargar Empleados"),
                                                            QStringLiteral("ES"), QStringLiteral("2"));
    EXPECT_EQ(known.Definicion, u"Load Employees");
    EXPECT_EQ(known.ExitCode, 0);
    const TServiceResponse2 unknown =
        service->TranslateByAPI(QStringLiteral("Texto libre"), QStringLiteral("ES"), QStringLiteral("2"));
    // A text without a translation comes back as it was, and that is not an error: the exit code
    // stays 0.
    EXPECT_EQ(unknown.Definicion, u"Texto libre");
    EXPECT_EQ(unknown.ExitCode, 0);
    const TServiceResponse2 missing =
        service->GetEspecificactionByLenguage(QStringLiteral("2"), QStringLiteral("ZNoExiste"));
    EXPECT_EQ(missing.Definicion, QString());
    // This is the code that Especificacion turns into "exit code 1" in its error text.
    EXPECT_EQ(missing.ExitCode, 1);
}

// Every failure of the call: result 1, the failure's message, no reply.
TEST(TolvoClientFailures, AnyFailureGivesResultOne) {
    // This suite doesn't use the fixture, so it has to make sure of the application object itself.
    EnsureCoreApplication();
    QString closedUrl;
    {
        // Listening on port 0 makes the system pick a free port. The number is read while the
        // socket is open, and the end of the block closes it, leaving an address where nobody
        // answers.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedUrl = QStringLiteral("http://127.0.0.1:%1/ZWsTolvo.svc").arg(probe.serverPort());
    }
    // The accented text also checks that the fault message survives the trip through UTF-8.
    const QByteArray fault =
        WriteSoapFault(QStringLiteral("Server"), QStringLiteral("Servicio fuera de línea"));
    // A well-formed answer to another operation.
    const QByteArray wrong = WriteSoapEnvelope(
        TSoapElement::Complex(QStringLiteral("http://tempuri.org/"), QStringLiteral("OtraCosaResponse")));
    struct {
        const char* Name;
        QByteArray Response; // empty: no peer at all
        const char* MessagePart;
    } const cases[] = {
        {"service down", QByteArray(), "No answer"},
        {"garbage", TSoapTestResponder::Http("200 OK", "garbage"), "Invalid SOAP message"},
        {"fault", TSoapTestResponder::Http("500 Internal Server Error", fault), "Servicio fuera de línea"},
        {"HTTP 500", TSoapTestResponder::Http("500 Internal Server Error", "oops", "text/plain"),
         "HTTP error 500"},
        {"another operation's answer", TSoapTestResponder::Http("200 OK", wrong), "OtraCosaResponse"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TSoapTestResponder> peer;
        // The responder lives through the three calls of its case, so it has to answer each of
        // them the same way.
        if (!c.Response.isEmpty()) peer = std::make_unique<TSoapTestResponder>(c.Response);
        TTOLVOClientObject client;
        client.SetURL(peer ? peer->Url() : closedUrl);
        using TCall = int (TTOLVOClientObject::*)(const QVariant&, QVariant&, QString&);
        // The three operations share one signature, so a member pointer runs them all through the
        // same checks.
        for (TCall call : {&TTOLVOClientObject::Especificacion, &TTOLVOClientObject::Traducir,
                           &TTOLVOClientObject::Diccionario}) {
            SCOPED_TRACE(c.Name);
            QVariant out = QStringLiteral("stale");
            QString error = QStringLiteral("stale");
            EXPECT_EQ((client.*call)(Request({2, QStringLiteral("ZPelmar")}), out, error), 1);
            // The old content must be gone: a caller can tell by the empty variant that no reply
            // arrived.
            EXPECT_TRUE(VarIsEmpty(out));
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.MessagePart))) << error.toStdString();
        }
    }
    // A request that is not an array never reaches the wire.
    TTOLVOClientObject client;
    client.SetURL(closedUrl);
    QVariant out;
    QString error;
    EXPECT_EQ(client.Especificacion(QStringLiteral("2"), out, error), 1);
    // An array with only the folder is refused too, since Especificacion needs the definition name
    // as well.
    EXPECT_EQ(client.Especificacion(Request({2}), out, error), 1);
    EXPECT_EQ(client.Traducir(QVariant(), out, error), 1);
    EXPECT_FALSE(error.isEmpty());
}
