/*
 * Answers SOAP 1.1 requests for translation definitions and carries them over a small HTTP server.
 * Serve cuts the bytes of each connection into requests and passes the action and body to Handle,
 * which picks the operation by the name of the request element and turns its result, or an
 * exception, into an envelope with a status. The operations read FDefinitions and keep nothing
 * between requests; what a connection has to remember lives in its own TConnection. The socket
 * handlers capture the service, so it must outlive the event loop that runs them.
 */
#include "tolvo/TTolvoService.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapExceptions.h"
#include "platform/soap/SoapNamespaces.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>

const QString TTolvoService::ServiceNamespace = QStringLiteral("http://tempuri.org/");
const QString TTolvoService::DataContractNamespace =
    QStringLiteral("http://schemas.datacontract.org/2004/07/Corvel.Tolvo.Common");
const QString TTolvoService::DefinitionElement = QStringLiteral("Especification");

namespace {

// Stands between the namespace and the operation name in a SOAPAction, as in IZWsTolvo/Translate.
const QString kInterface = QStringLiteral("IZWsTolvo");

/// A request the service refuses: answered as a Fault with the code "Client".
TESMAR_DECLARE_EXCEPTION(EClientFault, Exception)
/// A header entry the receiver must understand; the service understands none.
TESMAR_DECLARE_EXCEPTION(EMustUnderstandFault, Exception)

const QString kNextActor = QStringLiteral("http://schemas.xmlsoap.org/soap/actor/next");

// The first header entry addressed to this receiver with mustUnderstand="1", if any.
void CheckHeaders(const QByteArray& body) {
    // Reads the raw body a second time, because the parsed result that Handle works with is the
    // operation element. Depth counts the open elements: 1 is the Envelope, 2 the Header or Body,
    // 3 a header entry.
    QXmlStreamReader r(body);
    int depth = 0;
    bool inHeader = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) {
            // Back at depth 1 an element of depth 2 has just closed, so a Header ends here.
            if (--depth == 1) inHeader = false;
            continue;
        }
        if (!r.isStartElement()) continue;
        ++depth;
        if (depth == 2)
            inHeader = r.namespaceUri() == SoapNs::Envelope && r.name() == u"Header";
        // Header entries come before the Body in SOAP 1.1, so the scan stops here and a long body
        // is not walked twice.
        if (depth == 2 && r.namespaceUri() == SoapNs::Envelope && r.name() == u"Body") return;
        if (!inHeader || depth != 3) continue;
        const QXmlStreamAttributes a = r.attributes();
        const QStringView actor = a.value(SoapNs::Envelope, QStringLiteral("actor")).trimmed();
        // A missing actor reads as empty and means this receiver, as does the "next" actor; an
        // entry for another actor is passed over.
        if (a.value(SoapNs::Envelope, QStringLiteral("mustUnderstand")).trimmed() == u"1" &&
            (actor.isEmpty() || actor == kNextActor))
            throw EMustUnderstandFault(QStringLiteral("The header entry {%1}%2 is not understood")
                                           .arg(r.namespaceUri(), r.name()));
    }
}

// Items whose text goes back as it came, with their type: the service has no value type for them.
bool EchoedAsSent(const TSoapElement& item) {
    // False means the item takes the ordinary way through a variant. A base64Binary or decimal
    // item is checked for form first, and a malformed one refuses the request with a Client fault.
    if (item.Nil || item.TypeNamespace != SoapNs::XmlSchema) return false;
    if (item.TypeName == u"base64Binary") {
        // Outer whitespace is dropped for the check alone; the caller still sends back the text as
        // it came.
        if (QByteArray::fromBase64Encoding(item.Text().trimmed().toLatin1(),
                                           QByteArray::AbortOnBase64DecodingErrors)
                .decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            throw EClientFault(QStringLiteral("\"%1\" is not a valid value of type base64Binary")
                                   .arg(item.Text().left(40)));
        return true;
    }
    if (item.TypeName == u"decimal") {
        // Accepts "12", "-3.50", "7." and ".5"; refuses an empty text, "1e3" and "1,5".
        static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
        if (!decimal.match(item.Text().trimmed()).hasMatch())
            throw EClientFault(
                QStringLiteral("\"%1\" is not a valid value of type decimal").arg(item.Text().left(40)));
        return true;
    }
    return false;
}

// A missing member and an empty one read alike, so callers need no separate check for absence.
QString Member(const TSoapElement& request, const QString& name) {
    const TSoapElement* m = request.FindChild(name);
    return m ? m->Text() : QString();
}

// The wrapper elements are in the service namespace but the two members are in the data
// contract's. ExitCode is 0 for an answer and 1 when there is none.
TSoapElement ServiceResponse2(const QString& operation, const QString& definicion, int exitCode) {
    const QString& ns = TTolvoService::ServiceNamespace;
    const QString& dc = TTolvoService::DataContractNamespace;
    TSoapElement result = TSoapElement::Complex(ns, operation + QStringLiteral("Result"));
    result.Add(TSoapElement::Simple(dc, TTolvoService::DefinitionElement, definicion));
    result.Add(TSoapElement::Simple(dc, QStringLiteral("ExitCode"), exitCode));
    return TSoapElement::Complex(ns, operation + QStringLiteral("Response"), {result});
}

// Result is 0 on success and 1 on failure, with the reason in pStError. The array is created empty
// and given its Children afterwards because its entries are finished elements already, some of
// them copied from the request.
TSoapElement ArrayResponse(const QString& operation, int result, const QList<TSoapElement>& out,
                           const QString& error) {
    const QString& ns = TTolvoService::ServiceNamespace;
    TSoapElement response = TSoapElement::Complex(ns, operation + QStringLiteral("Response"));
    response.Add(TSoapElement::Simple(ns, operation + QStringLiteral("Result"), result));
    TSoapElement array = TSoapElement::AnyTypeArray(ns, QStringLiteral("pDataOUT"), {});
    array.Children = out;
    response.Add(array);
    response.Add(TSoapElement::Simple(ns, QStringLiteral("pStError"), error));
    return response;
}

// [language, program, ...] of the array operations.
void LanguageAndProgram(const QVariantList& in, QString& language, QString& program) {
    // A nested array in either place is refused rather than read as text. The exception is caught
    // in ArrayOperation, so the caller gets Result 1 with this message and not a Fault.
    if (in.size() < 2 || in[0].typeId() == QMetaType::QVariantList ||
        in[1].typeId() == QMetaType::QVariantList)
        throw Exception(QStringLiteral("El arreglo de entrada debe empezar con el idioma y el programa"));
    language = in[0].toString().trimmed();
    program = in[1].toString().trimmed();
}

} // namespace

TTolvoService::TTolvoService(const QString& definitionsFolder) : FDefinitions(definitionsFolder) {}

// Defined here, where QTcpServer is a complete type; the unique_ptr in the header could not delete
// it from a forward declaration.
TTolvoService::~TTolvoService() = default;

// A missing definition is an ordinary answer with status 200 and a code of 1 in the envelope.
// Status 500 is kept for Faults: a refused request, a header that is not understood, or an
// exception no operation has handled.
TTolvoService::TAnswer TTolvoService::Handle(const QByteArray& soapAction, const QByteArray& body) const {
    try {
        // The inner try turns conversion errors of the parsing step alone into Client faults, and
        // the lambda lets request stay const.
        const TSoapElement request = [&] {
            try {
                TSoapElement parsed = ParseSoapEnvelope(body);
                // Runs after the envelope has been parsed, so a body the parser rejects is
                // reported as that and not as a header problem.
                CheckHeaders(body);
                return parsed;
            } catch (const ESOAPDomConvertError& e) {
                throw EClientFault(e.Message());
            }
        }();
        const QString operation = request.Name;
        if (request.Namespace != ServiceNamespace)
            throw EClientFault(QStringLiteral("Unknown operation {%1}%2").arg(request.Namespace, operation));

        // The action is optional in SOAP 1.1; when given it must name the same operation.
        QString action = QString::fromUtf8(soapAction).trimmed();
        // Clients usually send the action in quotes. The length check keeps a single quote mark
        // from counting as both ends, and an empty pair of quotes becomes an empty action, which
        // is accepted as not given.
        if (action.size() >= 2 && action.startsWith(u'"') && action.endsWith(u'"'))
            action = action.mid(1, action.size() - 2);
        if (!action.isEmpty() && action != ServiceNamespace + kInterface + u'/' + operation)
            throw EClientFault(QStringLiteral("The SOAPAction \"%1\" does not match the operation %2")
                                   .arg(action, operation));

        TSoapElement response;
        // Names are compared exactly, so the spelling here is part of the interface that clients
        // call.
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
        // The two specific faults have to be caught before std::exception, or they could be
        // answered with the code "Server".
        return {500, WriteSoapFault(QStringLiteral("Client"), e.Message())};
    } catch (const EMustUnderstandFault& e) {
        return {500, WriteSoapFault(QStringLiteral("MustUnderstand"), e.Message())};
    } catch (const std::exception& e) {
        return {500, WriteSoapFault(QStringLiteral("Server"), QString::fromUtf8(e.what()))};
    }
}

// An invalid id and a file that does not exist give the same answer: an empty text and ExitCode 1.
TSoapElement TTolvoService::GetEspecificactionByLenguage(const TSoapElement& request) const {
    const auto text = FDefinitions.Read(Member(request, QStringLiteral("LangId")).trimmed(),
                                        Member(request, QStringLiteral("ProgramId")).trimmed());
    return text ? ServiceResponse2(request.Name, QString::fromUtf8(*text), 0)
                : ServiceResponse2(request.Name, QString(), 1);
}

// Searches the definitions of the target language, whichever program they belong to. A text that
// nobody translates comes back unchanged with ExitCode 0, so the code alone does not tell whether
// a translation was found; ExitCode 1 means an invalid Target.
TSoapElement TTolvoService::TranslateByAPI(const TSoapElement& request) const {
    const QString text = Member(request, QStringLiteral("Text"));
    const QString target = Member(request, QStringLiteral("Target")).trimmed();
    if (!TTolvoDefinitions::ValidId(target)) return ServiceResponse2(request.Name, QString(), 1);
    if (Member(request, QStringLiteral("Source")).trimmed() != target) {
        // Programs come in name order and the first hit wins, so when "a" and "b" both translate a
        // text, the one from "a" is returned.
        for (const QString& program : FDefinitions.Programs(target)) {
            try {
                if (auto hit = TTolvoDefinitions::Lookup(FDefinitions.Entries(target, program), text))
                    return ServiceResponse2(request.Name, *hit, 0);
            } catch (const Exception&) {
                // A broken definition of one program does not hide the others.
            }
        }
    }
    return ServiceResponse2(request.Name, text, 0);
}

// Bad input that can be reported in the reply gives Result 1 with a message; input that cannot be
// read as its declared type gives a Client fault.
TSoapElement TTolvoService::ArrayOperation(const TSoapElement& request) const {
    QVariantList in;
    QList<TSoapElement> items;
    try {
        // The same entries are kept as values and as elements, and the code below takes in[i],
        // items[i] and echoed[i] to be one entry. Without pDataIN both lists stay empty and
        // LanguageAndProgram raises.
        if (const TSoapElement* member = request.FindChild(QStringLiteral("pDataIN"))) {
            in = member->AsVariantArray();
            items = member->Children;
        }
    } catch (const ESOAPDomConvertError& e) {
        throw EClientFault(e.Message());
    }
    QList<bool> echoed;
    // Done before the try below, whose handler would turn the Client fault of a malformed item
    // into Result 1. It covers every item, the language and program included, and both operations.
    for (const TSoapElement& i : items)
        echoed.append(EchoedAsSent(i));
    const auto item = [](const QVariant& v) {
        return VarIsArray(v) ? TSoapElement::AnyTypeArray(SoapNs::SerializationArrays,
                                                          QStringLiteral("anyType"), v.toList())
                             : TSoapElement::Simple(SoapNs::SerializationArrays, QStringLiteral("anyType"), v);
    };
    QList<TSoapElement> out;
    try {
        QString language, program;
        LanguageAndProgram(in, language, program);
        const QList<TTolvoEntry> entries = FDefinitions.Entries(language, program);
        if (request.Name == u"Translate") {
            // Entries 0 and 1 are the language and the program, so out[0] answers in[2]: four
            // entries in give two out.
            for (qsizetype i = 2; i < in.size(); ++i) {
                const QVariant& t = in[i];
                if (echoed[i]) {
                    // The copy keeps the type and text that were sent; only the element name and
                    // namespace change to those of an array entry.
                    TSoapElement same = items[i];
                    same.Namespace = SoapNs::SerializationArrays;
                    same.Name = QStringLiteral("anyType");
                    out.append(same);
                }
                else if (t.typeId() == QMetaType::QString)
                    out.append(item(TTolvoDefinitions::Lookup(entries, t.toString()).value_or(t.toString())));
                else
                    out.append(item(t));
            }
        } else {
            // Each entry goes out as an array of three, so clients depend on the order kind,
            // original, translation.
            for (const TTolvoEntry& e : entries)
                out.append(item(QVariantList{e.Kind, e.Original, e.Traducido}));
        }
    } catch (const Exception& e) {
        // Whatever was already put in out is dropped, so a failed call returns an empty array.
        return ArrayResponse(request.Name, 1, {}, e.Message());
    }
    return ArrayResponse(request.Name, 0, out, QString());
}

namespace {

// The request line and headers may take this much; a longer head is refused.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;

// Codes without a case, 500 among them, get the default text.
QByteArray StatusText(int status) {
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 400: return QByteArrayLiteral("Bad Request");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 411: return QByteArrayLiteral("Length Required");
    case 413: return QByteArrayLiteral("Content Too Large");
    case 417: return QByteArrayLiteral("Expectation Failed");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    default: return QByteArrayLiteral("Internal Server Error");
    }
}

// Content-Length lets the client find the end of the answer on a connection that stays open. Each
// line in extraHeaders must bring its own line break. Closing goes through disconnectFromHost,
// which still sends what has been written.
void Respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
             bool close, const QByteArray& extraHeaders = {}) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + StatusText(status) +
                  "\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n" + extraHeaders +
                  (close ? "Connection: close\r\n" : "") + "\r\n" + body);
    if (close) socket->disconnectFromHost();
}

// Closes the connection as well, because unread bytes of the refused request could otherwise be
// taken for the start of the next one.
void Refuse(QTcpSocket* socket, int status, const QByteArray& why) {
    Respond(socket, status, QByteArrayLiteral("text/plain; charset=utf-8"), why + '\n', true);
}

// One connection: its unread bytes and the head of the request whose body is awaited.
struct TConnection {
    QByteArray Buffer;
    bool HaveHead = false;
    QByteArray Method;
    QByteArray Action;
    // While the head is read, negative values are marks: -1 no Content-Length, -2 an invalid one,
    // -3 a Transfer-Encoding. Once the head is accepted it is the body size, 0 or more.
    qint64 Length = 0;
    bool Close = false;
};

} // namespace

// The state is shared with the handler and lives as long as the handler stays connected, so a
// request may arrive over many readyRead signals.
void TTolvoService::Serve(QTcpSocket* socket) {
    auto state = std::make_shared<TConnection>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
        TConnection& c = *state;
        // At most one head, or one body under the limit, is buffered at a time.
        const qint64 room = (c.HaveHead ? c.Length : kMaxHeadBytes) - c.Buffer.size();
        // The four extra bytes leave room for the blank line after a head of the full 16 KiB.
        c.Buffer += socket->read(qMax<qint64>(room, 0) + (c.HaveHead ? 0 : 4));
        // One pass per request, so several requests sent together are answered in order without
        // waiting for a new signal.
        for (;;) {
            // After an answer that closes the connection the socket has left this state, and
            // requests still in the buffer are not processed.
            if (socket->state() != QAbstractSocket::ConnectedState) return;
            if (!c.HaveHead) {
                const qsizetype end = c.Buffer.indexOf("\r\n\r\n");
                if (end < 0) {
                    if (c.Buffer.size() > kMaxHeadBytes)
                        Refuse(socket, 431, QByteArrayLiteral("The request head is too large."));
                    return;
                }
                // Splitting at the line feed leaves a carriage return on each line, which the
                // trimming below removes.
                const QList<QByteArray> lines = c.Buffer.left(end).split('\n');
                c.Buffer.remove(0, end + 4);
                const QList<QByteArray> requestLine = lines[0].trimmed().split(' ');
                if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
                    Refuse(socket, 400, QByteArrayLiteral("Malformed request line."));
                    return;
                }
                // Clears what the previous request left behind but keeps the buffer, which may
                // already hold part of the body. HTTP/1.0 closes after the answer unless a
                // Connection header says otherwise.
                c = TConnection{c.Buffer, true, requestLine[0], {}, -1, requestLine[2] == "HTTP/1.0"};
                bool continueExpected = false;
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon <= 0) continue;
                    const QByteArray name = lines[i].left(colon).trimmed().toLower();
                    const QByteArray value = lines[i].mid(colon + 1).trimmed();
                    if (name == "content-length") {
                        bool ok = false;
                        c.Length = value.toLongLong(&ok);
                        if (!ok || c.Length < 0) c.Length = -2;
                    } else if (name == "transfer-encoding") {
                        c.Length = -3;
                    } else if (name == "soapaction") {
                        c.Action = value;
                    } else if (name == "connection") {
                        c.Close = value.toLower() == "close";
                    } else if (name == "expect") {
                        if (value.toLower() != "100-continue") {
                            Refuse(socket, 417, QByteArrayLiteral("Only \"100-continue\" is expected."));
                            return;
                        }
                        continueExpected = true;
                    }
                }
                if (c.Length == -2) {
                    Refuse(socket, 400, QByteArrayLiteral("Invalid Content-Length."));
                    return;
                }
                // Without a length the end of a POST body cannot be found. Other methods may leave
                // it out and count as having no body.
                if (c.Length == -3 || (c.Length < 0 && c.Method == "POST")) {
                    Refuse(socket, 411, QByteArrayLiteral("The request needs a Content-Length."));
                    return;
                }
                // Decided from the header, before the rest of the body is read. A body of exactly
                // the limit passes; one byte more gets 413.
                if (c.Length > FMaxRequestBytes) {
                    Refuse(socket, 413,
                           "The request may hold at most " + QByteArray::number(FMaxRequestBytes) + " bytes.");
                    return;
                }
                c.Length = qMax<qint64>(c.Length, 0);
                // A client that sent Expect may hold the body back until it sees this line; it is
                // left out when the body is already here.
                if (continueExpected && c.Buffer.size() < c.Length)
                    socket->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
            }
            if (c.Buffer.size() < c.Length) {
                c.Buffer += socket->read(c.Length - c.Buffer.size());
                if (c.Buffer.size() < c.Length) return;
            }
            const QByteArray body = c.Buffer.left(c.Length);
            // What remains belongs to the next request, so the body is removed and HaveHead
            // cleared before answering. This also holds for other methods, whose body is skipped
            // so that the connection can go on after the 405.
            c.Buffer.remove(0, c.Length);
            c.HaveHead = false;
            if (c.Method != "POST") {
                Respond(socket, 405, QByteArrayLiteral("text/plain; charset=utf-8"),
                        QByteArrayLiteral("The service answers SOAP requests sent with POST.\n"), c.Close,
                        QByteArrayLiteral("Allow: POST\r\n"));
            } else {
                const TAnswer answer = Handle(c.Action, body);
                Respond(socket, answer.Status, QByteArrayLiteral("text/xml; charset=utf-8"), answer.Body,
                        c.Close);
            }
            // readyRead announces new data only. Bytes that already wait in the socket must be
            // fetched here, or a request sent right behind this one could stay unanswered.
            c.Buffer += socket->read(kMaxHeadBytes + 4 - c.Buffer.size());
            if (c.Buffer.isEmpty()) return;
        }
    });
}

// The limit is set before the first connection can arrive. Calling it again replaces the server,
// and with it the connections that belong to it. With port 0 the system picks a free port, and
// that one is returned.
quint16 TTolvoService::Listen(const QHostAddress& address, quint16 port, qint64 maxRequestBytes) {
    FMaxRequestBytes = maxRequestBytes;
    FServer = std::make_unique<QTcpServer>();
    QObject::connect(FServer.get(), &QTcpServer::newConnection, FServer.get(), [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = FServer->nextPendingConnection())
            Serve(socket);
    });
    return FServer->listen(address, port) ? FServer->serverPort() : 0;
}
