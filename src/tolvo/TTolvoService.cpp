/*
 * Answers one SOAP request at a time from the definitions folder. Handle parses the body, checks
 * namespace and action, picks the operation by the name of the request element and wraps its
 * response in an envelope; the HTTP listener only hands it the header and body and sends back what
 * it returns. Failures an operation expects travel inside a normal 200 reply as a code of 1, while
 * refused requests and other exceptions become a Fault with status 500. Handle is const and keeps
 * nothing between requests, so it can be called without Listen.
 */
#include "tolvo/TTolvoService.h"

#include "platform/rtl/Exceptions.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapExceptions.h"
#include "platform/soap/SoapNamespaces.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

const QString TTolvoService::ServiceNamespace = QStringLiteral("http://tempuri.org/");
const QString TTolvoService::DataContractNamespace =
    QStringLiteral("http://schemas.datacontract.org/2004/07/Corvel.Tolvo.Common");
const QString TTolvoService::DefinitionElement = QStringLiteral("Especification");

namespace {

const QString kInterface = QStringLiteral("IZWsTolvo");

/// A request the service refuses: answered as a Fault with the code "Client".
TESMAR_DECLARE_EXCEPTION(EClientFault, Exception)

QString Member(const TSoapElement& request, const QString& name) {
    // An absent member reads as an empty string, so the operations cannot tell it from one sent
    // empty. A missing language or program id then fails the id check and is reported with
    // ExitCode 1.
    const TSoapElement* m = request.FindChild(name);
    return m ? m->Text() : QString();
}

// The wrapper and the Result element belong to the service namespace, the two fields inside to the
// data contract namespace; a client that matches qualified names finds nothing if they are mixed
// up.
TSoapElement ServiceResponse2(const QString& operation, const QString& definicion, int exitCode) {
    const QString& ns = TTolvoService::ServiceNamespace;
    const QString& dc = TTolvoService::DataContractNamespace;
    TSoapElement result = TSoapElement::Complex(ns, operation + QStringLiteral("Result"));
    result.Add(TSoapElement::Simple(dc, TTolvoService::DefinitionElement, definicion));
    result.Add(TSoapElement::Simple(dc, QStringLiteral("ExitCode"), exitCode));
    return TSoapElement::Complex(ns, operation + QStringLiteral("Response"), {result});
}

// Unlike ServiceResponse2, the result code and both output parameters sit side by side in the
// response element, all in the service namespace.
TSoapElement ArrayResponse(const QString& operation, int result, const QVariantList& out,
                           const QString& error) {
    const QString& ns = TTolvoService::ServiceNamespace;
    TSoapElement response = TSoapElement::Complex(ns, operation + QStringLiteral("Response"));
    response.Add(TSoapElement::Simple(ns, operation + QStringLiteral("Result"), result));
    response.Add(TSoapElement::AnyTypeArray(ns, QStringLiteral("pDataOUT"), out));
    response.Add(TSoapElement::Simple(ns, QStringLiteral("pStError"), error));
    return response;
}

// [language, program, ...] of the array operations.
void LanguageAndProgram(const QVariantList& in, QString& language, QString& program) {
    // The size test comes first because it guards both index accesses. A nested array would turn
    // into an empty string, so it is refused here. The plain Exception is deliberate in effect:
    // ArrayOperation reports it as result 1, whereas an EClientFault would become a Fault.
    if (in.size() < 2 || in[0].typeId() == QMetaType::QVariantList ||
        in[1].typeId() == QMetaType::QVariantList)
        throw Exception(QStringLiteral("El arreglo de entrada debe empezar con el idioma y el programa"));
    language = in[0].toString().trimmed();
    program = in[1].toString().trimmed();
}

} // namespace

TTolvoService::TTolvoService(const QString& definitionsFolder) : FDefinitions(definitionsFolder) {}

// Defined here because the header only forward-declares QHttpServer, and the unique_ptr needs the
// complete type to delete it.
TTolvoService::~TTolvoService() = default;

TTolvoService::TAnswer TTolvoService::Handle(const QByteArray& soapAction, const QByteArray& body) const {
    try {
        // The lambda keeps the request const while turning only conversion errors of the envelope
        // into a client fault; any other standard exception falls through to the "Server" handler
        // below.
        const TSoapElement request = [&] {
            try {
                return ParseSoapEnvelope(body);
            } catch (const ESOAPDomConvertError& e) {
                throw EClientFault(e.Message());
            }
        }();
        const QString operation = request.Name;
        if (request.Namespace != ServiceNamespace)
            throw EClientFault(QStringLiteral("Unknown operation {%1}%2").arg(request.Namespace, operation));

        // The action is optional in SOAP 1.1; when given it must name the same operation.
        QString action = QString::fromUtf8(soapAction).trimmed();
        // SOAP 1.1 clients usually send the action in double quotes. The size test keeps a lone
        // quote from counting as both the opening and the closing one; a pair with nothing inside
        // becomes empty and counts as not given.
        if (action.size() >= 2 && action.startsWith(u'"') && action.endsWith(u'"'))
            action = action.mid(1, action.size() - 2);
        if (!action.isEmpty() && action != ServiceNamespace + kInterface + u'/' + operation)
            throw EClientFault(QStringLiteral("The SOAPAction \"%1\" does not match the operation %2")
                                   .arg(action, operation));

        TSoapElement response;
        if (operation == u"GetEspecificactionByLenguage")
            response = GetEspecificactionByLenguage(request);
        else if (operation == u"TranslateByAPI")
            response = TranslateByAPI(request);
        else if (operation == u"Translate" || operation == u"Diccionario")
            response = ArrayOperation(request);
        else
            throw EClientFault(QStringLiteral("Unknown operation %1").arg(operation));
        return {200, WriteSoapEnvelope(response)};
    } catch (const EClientFault& e) {
        // Handlers are tried in order, so refusals must be caught before the general handler,
        // which labels what it catches "Server". SOAP 1.1 over HTTP asks for status 500 with
        // either Fault.
        return {500, WriteSoapFault(QStringLiteral("Client"), e.Message())};
    } catch (const std::exception& e) {
        return {500, WriteSoapFault(QStringLiteral("Server"), QString::fromUtf8(e.what()))};
    }
}

TSoapElement TTolvoService::GetEspecificactionByLenguage(const TSoapElement& request) const {
    // The file's text goes out as it is, without being parsed, so a definition that is not valid
    // JSON is still delivered with ExitCode 0. An invalid id and a missing file both give ExitCode
    // 1.
    const auto text = FDefinitions.Read(Member(request, QStringLiteral("LangId")).trimmed(),
                                        Member(request, QStringLiteral("ProgramId")).trimmed());
    return text ? ServiceResponse2(request.Name, QString::fromUtf8(*text), 0)
                : ServiceResponse2(request.Name, QString(), 1);
}

TSoapElement TTolvoService::TranslateByAPI(const TSoapElement& request) const {
    const QString text = Member(request, QStringLiteral("Text"));
    const QString target = Member(request, QStringLiteral("Target")).trimmed();
    if (!TTolvoDefinitions::ValidId(target)) return ServiceResponse2(request.Name, QString(), 1);
    // With equal languages there is nothing to look up and the text is echoed. An absent Source
    // differs from a valid target, so the search still runs.
    if (Member(request, QStringLiteral("Source")).trimmed() != target) {
        // Programs come in name order and the first hit ends the search: if two programs translate
        // the same text differently, the one whose name sorts first wins.
        for (const QString& program : FDefinitions.Programs(target)) {
            try {
                if (auto hit = TTolvoDefinitions::Lookup(FDefinitions.Entries(target, program), text))
                    return ServiceResponse2(request.Name, *hit, 0);
            } catch (const Exception&) {
                // A broken definition of one program does not hide the others.
            }
        }
    }
    // An unknown text comes back unchanged with ExitCode 0, so the code alone does not tell a
    // client whether a translation was found.
    return ServiceResponse2(request.Name, text, 0);
}

TSoapElement TTolvoService::ArrayOperation(const TSoapElement& request) const {
    QVariantList in;
    try {
        // Without pDataIN the list stays empty and LanguageAndProgram refuses it with result 1;
        // only a malformed array becomes a Fault.
        if (const TSoapElement* member = request.FindChild(QStringLiteral("pDataIN")))
            in = member->AsVariantArray();
    } catch (const ESOAPDomConvertError& e) {
        throw EClientFault(e.Message());
    }
    QVariantList out;
    try {
        QString language, program;
        LanguageAndProgram(in, language, program);
        const QList<TTolvoEntry> entries = FDefinitions.Entries(language, program);
        if (request.Name == u"Translate") {
            // Each element after the first two yields one output at the same position: with
            // entries that know only "A", the inputs "A", "B", 5 give the translation of "A", then
            // "B", then 5.
            for (const QVariant& t : in.mid(2)) {
                if (t.typeId() == QMetaType::QString)
                    out.append(TTolvoDefinitions::Lookup(entries, t.toString()).value_or(t.toString()));
                else
                    out.append(t);
            }
        } else {
            // The explicit QVariant keeps each entry as one nested array; appending the bare list
            // would select the overload that splices its three strings into the output.
            for (const TTolvoEntry& e : entries)
                out.append(QVariant(QVariantList{e.Kind, e.Original, e.Traducido}));
        }
    } catch (const Exception& e) {
        return ArrayResponse(request.Name, 1, {}, e.Message());
    }
    return ArrayResponse(request.Name, 0, out, QString());
}

quint16 TTolvoService::Listen(const QHostAddress& address, quint16 port) {
    FServer = std::make_unique<QHttpServer>();
    // No routes are registered, so requests on any path arrive here. The handler captures this,
    // which holds because the service owns the server and destroys it along with itself.
    FServer->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        if (request.method() != QHttpServerRequest::Method::Post) {
            responder.write(QByteArrayLiteral("The service answers SOAP requests sent with POST.\n"),
                            {{"Content-Type", "text/plain; charset=utf-8"}, {"Allow", "POST"}},
                            QHttpServerResponder::StatusCode::MethodNotAllowed);
            return;
        }
        const TAnswer answer = Handle(request.value("SOAPAction"), request.body());
        responder.write(answer.Body, QByteArrayLiteral("text/xml; charset=utf-8"),
                        answer.Status == 200 ? QHttpServerResponder::StatusCode::Ok
                                             : QHttpServerResponder::StatusCode::InternalServerError);
    });
    return FServer->listen(address, port);
}
