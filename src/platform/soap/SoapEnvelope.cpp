/*
 * Turns a TSoapElement tree into envelope bytes and back. Writing goes through Write, which first
 * gathers the tree's namespaces, declares them on the outer elements and then recurses through
 * WriteElement. Reading pulls tokens from one QXmlStreamReader that the helpers share and advance
 * in turn, so each must leave it on the tag the next one expects. TScopes runs alongside to
 * resolve prefixes that occur inside attribute values. Failures leave as exceptions, and
 * ReadSoapResponse turns a Fault into one as well.
 */
#include "platform/soap/SoapEnvelope.h"

#include "platform/rtl/Variants.h"
#include "platform/soap/SoapExceptions.h"
#include "platform/soap/SoapNamespaces.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace {

// These prefixes are also put by hand into xsi:type values and the fault code, where the XML
// writer cannot adjust them, so they must match the declarations made in Write.
const QString kEnvPrefix = QStringLiteral("s");
const QString kXsiPrefix = QStringLiteral("i");
const QString kXsPrefix = QStringLiteral("xs");
const QString kArraysPrefix = QStringLiteral("arr");

// Nesting deeper than this is refused when reading, so hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 64;

struct TTypedText {
    QString Type; // local name in the XML Schema namespace
    QString Text;
};

// XML Schema spells the special values NaN, INF and -INF, unlike QString::number. Other values get
// the fewest digits that still read back as the same double, so 0.1 is written as 0.1.
QString DoubleText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Chooses the schema type from the type the variant really holds, without looking at what the text
// resembles: a string "12" stays a string.
TTypedText TypedText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return {QStringLiteral("boolean"), v.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return {QStringLiteral("int"), QString::number(v.toInt())};
    // Unsigned 32-bit values go out as long because the upper half, such as 4294967295, does not
    // fit the schema's int.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return {QStringLiteral("long"), QString::number(v.toLongLong())};
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return {QStringLiteral("unsignedLong"), QString::number(v.toULongLong())};
    case QMetaType::Double:
    case QMetaType::Float:
        return {QStringLiteral("double"), DoubleText(v.toDouble())};
    case QMetaType::QDateTime:
        return {QStringLiteral("dateTime"), v.toDateTime().toString(Qt::ISODateWithMs)};
    case QMetaType::QDate:
        // The type written is dateTime, so a plain date gets the time at which its day starts,
        // normally midnight.
        return {QStringLiteral("dateTime"), v.toDate().startOfDay().toString(Qt::ISODateWithMs)};
    case QMetaType::QByteArray:
        return {QStringLiteral("base64Binary"), QString::fromLatin1(v.toByteArray().toBase64())};
    case QMetaType::QString:
        return {QStringLiteral("string"), v.toString()};
    default:
        return {QStringLiteral("string"), VarToStr(v)};
    }
}

// Writes text XML can carry unchanged: a carriage return as a character reference, which a reader
// would otherwise fold into the line feed after it. Characters XML 1.0 cannot hold at all are refused.
void WriteText(QXmlStreamWriter& w, const QString& text, const QString& elementName) {
    // `start` is the first character not yet written. For "a\r\nb" the loop writes "a" and the
    // reference, moves `start` to 2, and the call after the loop writes "\nb".
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bool valid =
            c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD);
        // Surrogates fail the range test above, so only a high one directly followed by a low one
        // is accepted, and both are stepped over together. A lone half is refused.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            valid = true;
            ++i;
        }
        if (!valid)
            throw ESOAPDomConvertError(
                QStringLiteral("The value of \"%1\" holds the character U+%2, which XML cannot carry")
                    .arg(elementName)
                    .arg(uint(c), 4, 16, QLatin1Char('0')));
        if (c == 0xD) {
            w.writeCharacters(text.mid(start, i - start));
            w.writeEntityReference(QStringLiteral("#13"));
            start = i + 1;
        }
    }
    w.writeCharacters(text.mid(start));
}

// Lists each namespace once, in the order the tree is walked from parent to children; that order
// decides the ns1, ns2 numbering in Write. Elements without a namespace are only flagged, as there
// is nothing to declare for them.
void CollectNamespaces(const TSoapElement& e, QStringList& out, bool& unqualified) {
    if (e.Namespace.isEmpty())
        unqualified = true;
    else if (!out.contains(e.Namespace))
        out.append(e.Namespace);
    for (const TSoapElement& c : e.Children)
        CollectNamespaces(c, out, unqualified);
}

void WriteElement(QXmlStreamWriter& w, const TSoapElement& e, bool isArrayItem) {
    w.writeStartElement(e.Namespace, e.Name);
    switch (e.Kind) {
    case TSoapElement::TKind::Simple:
        // Null and Unassigned both become nil. An empty string is neither, so it is written as an
        // element with empty text and the two stay distinguishable.
        if (VarIsClear(e.Value)) {
            w.writeAttribute(SoapNs::XmlSchemaInstance, QStringLiteral("nil"), QStringLiteral("true"));
        } else {
            // A parsed item keeps the type it was sent with.
            const TTypedText t = e.TypeNamespace == SoapNs::XmlSchema && !e.TypeName.isEmpty()
                                     ? TTypedText{e.TypeName, e.Value.toString()}
                                     : TypedText(e.Value);
            // Only array items state their type, for example xs:int, because an item declared as
            // anyType gives the reader no other hint.
            if (isArrayItem)
                w.writeAttribute(SoapNs::XmlSchemaInstance, QStringLiteral("type"),
                                 kXsPrefix + u':' + t.Type);
            WriteText(w, t.Text, e.Name);
        }
        break;
    case TSoapElement::TKind::Array:
        // An array inside an array must name its own type, or it would look like an untyped item.
        // An array that is a plain member carries none.
        if (isArrayItem)
            w.writeAttribute(SoapNs::XmlSchemaInstance, QStringLiteral("type"),
                             kArraysPrefix + QStringLiteral(":ArrayOfanyType"));
        for (const TSoapElement& item : e.Children)
            WriteElement(w, item, true);
        break;
    case TSoapElement::TKind::Complex:
        for (const TSoapElement& c : e.Children)
            WriteElement(w, c, false);
        break;
    }
    w.writeEndElement();
}

// Collects before writing because all prefixes are declared on the Envelope start tag, which is
// finished before the tree is visited. A default namespace would also capture elements written
// without a prefix, hence the test for unqualified ones.
QByteArray Write(const TSoapElement& body, bool defaultNamespace) {
    QStringList namespaces;
    bool unqualified = false;
    CollectNamespaces(body, namespaces, unqualified);
    // The body element's namespace becomes the default one unless some element is unqualified.
    const bool useDefault =
        defaultNamespace && !unqualified && !body.Namespace.isEmpty() && body.Namespace != SoapNs::Envelope;

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Declared before the start element so that it applies to Envelope itself; declared
    // afterwards, the tag would already have been given a generated prefix.
    w.writeNamespace(SoapNs::Envelope, kEnvPrefix);
    w.writeStartElement(SoapNs::Envelope, QStringLiteral("Envelope"));
    w.writeNamespace(SoapNs::XmlSchemaInstance, kXsiPrefix);
    w.writeNamespace(SoapNs::XmlSchema, kXsPrefix);
    w.writeNamespace(SoapNs::SerializationArrays, kArraysPrefix);
    int n = 0;
    for (const QString& ns : namespaces) {
        // Skips what already has a declaration. The counter moves only for namespaces really
        // declared, so the numbers have no gaps.
        if (ns == SoapNs::Envelope || ns == SoapNs::XmlSchemaInstance || ns == SoapNs::XmlSchema ||
            ns == SoapNs::SerializationArrays || (useDefault && ns == body.Namespace))
            continue;
        w.writeNamespace(ns, QStringLiteral("ns%1").arg(++n));
    }
    w.writeStartElement(SoapNs::Envelope, QStringLiteral("Body"));
    // Lands on the Body tag, which is still open and has its own prefix already, so the elements
    // below in this namespace need none.
    if (useDefault) w.writeDefaultNamespace(body.Namespace);
    WriteElement(w, body, false);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Namespace scopes of the elements being read, to resolve the prefix of an xsi:type value.
class TScopes {
public:
    // Adds a scope even when the element declares nothing, so that each Pop removes exactly the
    // scope of its own element. A default namespace is stored under the empty prefix.
    void Push(const QXmlStreamNamespaceDeclarations& decls) {
        QHash<QString, QString> scope;
        for (const QXmlStreamNamespaceDeclaration& d : decls)
            scope.insert(d.prefix().toString(), d.namespaceUri().toString());
        FStack.append(scope);
    }
    void Pop() { FStack.removeLast(); }
    // Searches from the innermost scope outwards, so a prefix declared again on an inner element
    // hides the outer meaning. An unknown prefix gives an empty string.
    QString Resolve(const QString& prefix) const {
        for (qsizetype i = FStack.size() - 1; i >= 0; --i) {
            auto it = FStack[i].constFind(prefix);
            if (it != FStack[i].constEnd()) return *it;
        }
        return QString();
    }

private:
    QList<QHash<QString, QString>> FStack;
};

[[noreturn]] void Malformed(const QXmlStreamReader& r, const QString& what) {
    throw ESOAPDomConvertError(
        QStringLiteral("Invalid SOAP message (line %1): %2").arg(r.lineNumber()).arg(what));
}

// Has to follow each readNext(): the reader reports bad XML through its error state and does not
// throw.
void CheckReader(QXmlStreamReader& r) {
    if (r.tokenType() == QXmlStreamReader::DTD) Malformed(r, QStringLiteral("a DTD is not allowed"));
    if (r.hasError()) Malformed(r, r.errorString());
}

// Reads the element the reader stands on, up to and including its end tag.
TSoapElement ReadElement(QXmlStreamReader& r, TScopes& scopes, int depth) {
    // The body element has depth 0, so depth 64 is still read and 65 is refused.
    if (depth > kMaxDepth) Malformed(r, QStringLiteral("elements nested too deeply"));
    // Pushed before the attributes are examined, since an element may declare the very prefix its
    // own xsi:type uses.
    scopes.Push(r.namespaceDeclarations());
    TSoapElement e;
    e.Namespace = r.namespaceUri().toString();
    e.Name = r.name().toString();
    const QXmlStreamAttributes attrs = r.attributes();
    e.Nil = attrs.value(SoapNs::XmlSchemaInstance, QStringLiteral("nil")).trimmed() == u"true";
    const QString type = attrs.value(SoapNs::XmlSchemaInstance, QStringLiteral("type")).trimmed().toString();
    if (!type.isEmpty()) {
        // "xs:int" gives the name "int" and the namespace bound to "xs". Without a colon the
        // default namespace in force applies.
        const qsizetype colon = type.indexOf(u':');
        e.TypeName = colon < 0 ? type : type.mid(colon + 1);
        e.TypeNamespace = scopes.Resolve(colon < 0 ? QString() : type.left(colon));
    }
    QString text;
    for (;;) {
        r.readNext();
        CheckReader(r);
        if (r.isCharacters()) {
            // Text is appended because it can arrive in several pieces, for instance around a
            // comment.
            text += r.text();
        } else if (r.isStartElement()) {
            // The recursive call consumes the child's end tag, so an end tag seen by this loop is
            // always that of the element itself.
            e.Children.append(ReadElement(r, scopes, depth + 1));
        } else if (r.isEndElement()) {
            break;
        } else if (r.atEnd()) {
            Malformed(r, QStringLiteral("unexpected end of the message"));
        }
    }
    scopes.Pop();
    // Only an element without children keeps its text; between children it is usually indentation
    // and is dropped. Kind then stays at its default, Complex. An empty element becomes Simple
    // with empty text.
    if (e.Children.isEmpty()) {
        e.Kind = TSoapElement::TKind::Simple;
        e.Value = text;
    }
    return e;
}

// Moves on to the next sibling, or to the first child right after a start tag. False means the
// enclosing element has ended, which holds only if the previous sibling was read to its end tag.
bool NextStartElement(QXmlStreamReader& r) {
    for (;;) {
        r.readNext();
        CheckReader(r);
        if (r.isStartElement()) return true;
        if (r.isEndElement() || r.atEnd()) return false;
    }
}

// Starts on the start tag to skip, which counts as level 1, and ends on its end tag. With one
// child the level goes 1, 2, 1, 0.
void SkipElement(QXmlStreamReader& r) {
    int level = 1;
    while (level > 0) {
        r.readNext();
        CheckReader(r);
        if (r.isStartElement()) ++level;
        if (r.isEndElement()) --level;
        if (r.atEnd()) Malformed(r, QStringLiteral("unexpected end of the message"));
    }
}

} // namespace

QByteArray WriteSoapEnvelope(const TSoapElement& bodyElement) {
    return Write(bodyElement, true);
}

QByteArray WriteSoapFault(const QString& faultCode, const QString& faultString, const QString& detail) {
    TSoapElement fault = TSoapElement::Complex(SoapNs::Envelope, QStringLiteral("Fault"));
    // "Client" becomes "s:Client". The three members have no namespace, as SOAP 1.1 defines them.
    fault.Add(TSoapElement::Simple(QString(), QStringLiteral("faultcode"), kEnvPrefix + u':' + faultCode));
    fault.Add(TSoapElement::Simple(QString(), QStringLiteral("faultstring"), faultString));
    if (!detail.isEmpty()) fault.Add(TSoapElement::Simple(QString(), QStringLiteral("detail"), detail));
    return Write(fault, false);
}

TSoapElement ParseSoapEnvelope(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    TScopes scopes;
    if (!NextStartElement(r) || r.namespaceUri() != SoapNs::Envelope || r.name() != u"Envelope")
        Malformed(r, QStringLiteral("the document is not a SOAP 1.1 envelope"));
    // The Envelope and Body scopes are never popped: prefixes declared there must still resolve
    // inside the body element, and `scopes` ends with this call.
    scopes.Push(r.namespaceDeclarations());
    while (NextStartElement(r)) {
        if (r.namespaceUri() == SoapNs::Envelope && r.name() == u"Body") {
            scopes.Push(r.namespaceDeclarations());
            if (!NextStartElement(r)) Malformed(r, QStringLiteral("the body is empty"));
            // Reading stops at the end tag of this element; whatever follows it is not looked at.
            return ReadElement(r, scopes, 0);
        }
        // Skips a Header with all its content, so that an element named Body inside it is not
        // taken for the real one.
        SkipElement(r);
    }
    Malformed(r, QStringLiteral("the envelope has no body"));
}

bool IsSoapFault(const TSoapElement& bodyElement) {
    return bodyElement.Namespace == SoapNs::Envelope && bodyElement.Name == u"Fault";
}

TSoapElement ReadSoapResponse(const QByteArray& xml) {
    TSoapElement body = ParseSoapEnvelope(xml);
    if (IsSoapFault(body)) {
        const TSoapElement* code = body.FindChild(QStringLiteral("faultcode"));
        const TSoapElement* text = body.FindChild(QStringLiteral("faultstring"));
        const TSoapElement* detail = body.FindChild(QStringLiteral("detail"));
        QString detailText;
        if (detail) {
            detailText = detail->Text();
            // A structured detail: keep the text of its leaves.
            for (const TSoapElement& c : detail->Children)
                detailText += c.Text();
        }
        // A Fault without faultstring or faultcode still raises, with empty strings in their
        // place. The code is passed on with whatever prefix the service wrote.
        throw ERemotableException(text ? text->Text() : QString(), code ? code->Text().trimmed() : QString(),
                                  detailText);
    }
    return body;
}
