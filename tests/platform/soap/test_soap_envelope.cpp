// SOAP envelopes as written (namespaces, typed anyType items, nil) and as read (results, out arrays,
// complex types, Faults, malformed messages).

#include "platform/rtl/Variants.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapExceptions.h"
#include "platform/soap/SoapNamespaces.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QXmlStreamReader>
#include <cmath>

namespace {

// Builds SOAP messages as element trees, writes them to XML and checks the bytes in two ways: read
// back by an independent Qt parser, which shows the exact names, types and text, and read back by
// the code under test, which shows that values survive. The read tests go the other way and feed
// hand-written XML to the response reader and then to the accessors of the elements it returns.
// Parsing and conversion are separate steps, so a damaged message fails while it is read and a
// badly typed value fails when it is asked for. Each test builds its own messages, and the
// constants and helpers here hold no state between them.
const QString kTns = QStringLiteral("http://tempuri.org/");
const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/Corvel.Tolvo.Common");

// One element of a written document as an independent reader sees it.
struct TSeen {
    // Type keeps the xsi:type attribute as written, prefix included, for example "xs:int". The
    // prefix is not resolved here, so a test that cares about its meaning must check the
    // envelope's declarations as well.
    QString Ns, Name, Type, Text;
    bool Nil = false;
};

// Flattens the document into a list in the order of the start tags, so a test can address an
// element by its position. The envelope is at 0, the body at 1 and the body's content from 2 on.
QList<TSeen> ReadBack(const QByteArray& xml, QHash<QString, QString>* envelopePrefixes = nullptr) {
    QList<TSeen> seen;
    QXmlStreamReader r(xml);
    // Stack of positions in `seen` for the elements still open. Positions are kept rather than
    // pointers because appending to the list can move its entries in memory.
    QList<int> open;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // `seen` is empty just while the root's start tag is handled, so prefixes declared
            // further down are not collected. A test that looks one up therefore proves that it is
            // declared on the envelope itself.
            if (envelopePrefixes && seen.isEmpty())
                for (const auto& d : r.namespaceDeclarations())
                    envelopePrefixes->insert(d.prefix().toString(), d.namespaceUri().toString());
            TSeen s{r.namespaceUri().toString(), r.name().toString(),
                    r.attributes().value(SoapNs::XmlSchemaInstance, QStringLiteral("type")).toString(),
                    QString(),
                    r.attributes().value(SoapNs::XmlSchemaInstance, QStringLiteral("nil")) == u"true"};
            // Taken before the append, so the current size is the position the new element is
            // about to get.
            open.append(int(seen.size()));
            seen.append(s);
        } else if (r.isCharacters() && !open.isEmpty()) {
            // Appends because the reader may deliver the text of one element in several pieces.
            // The top of the stack is the innermost open element, so text inside a child is not
            // credited to its parent.
            seen[open.last()].Text += r.text();
        } else if (r.isEndElement()) {
            // The reader reports an end tag only after its matching start tag, so the stack cannot
            // be empty here.
            open.removeLast();
        }
    }
    // A non-fatal check, because the fatal ASSERT macros return without a value and cannot be used
    // in a function that returns a list. After a failure the caller gets the elements seen up to
    // the error.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return seen;
}

// Nests the items as Translate > pDataIN > anyType. With the envelope and the body in front, the
// first item lands at position 4 of what ReadBack returns, and the tests below count from there.
TSoapElement TranslateRequest(const QVariantList& items) {
    TSoapElement request = TSoapElement::Complex(kTns, QStringLiteral("Translate"));
    request.Add(TSoapElement::AnyTypeArray(kTns, QStringLiteral("pDataIN"), items));
    return request;
}

} // namespace

TEST(SoapEnvelopeWrite, RequestElementMembersAndTypedItems) {
    // Has 250 milliseconds and no explicit time zone, so the expected text ends in ".250" with no
    // offset or Z after it.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 15, 250));
    // One value for each form an item can take. The integer 7 and the 64-bit value are both here
    // because the width of the C++ type selects xs:int or xs:long, not the size of the number.
    const QVariantList items{QStringLiteral("Ubicación <&>"),
                             7,
                             2.5,
                             true,
                             when,
                             Null(),
                             QVariant(QVariantList{QStringLiteral("a")}),
                             qint64(1) << 40};
    QHash<QString, QString> prefixes;
    const QList<TSeen> seen = ReadBack(WriteSoapEnvelope(TranslateRequest(items)), &prefixes);

    // Four wrapping elements, eight items and one more for the string inside the nested list: 4 +
    // 8 + 1 = 13. The check is fatal because the lines below index into the list without looking
    // at its size.
    ASSERT_EQ(seen.size(), 13);
    EXPECT_EQ(seen[0].Ns, SoapNs::Envelope);
    EXPECT_EQ(seen[0].Name, u"Envelope");
    EXPECT_EQ(seen[1].Name, u"Body");
    EXPECT_EQ(seen[2].Ns, kTns);
    EXPECT_EQ(seen[2].Name, u"Translate");
    EXPECT_EQ(seen[3].Ns, kTns);
    EXPECT_EQ(seen[3].Name, u"pDataIN");
    EXPECT_TRUE(seen[3].Type.isEmpty()) << "a literal member carries no xsi:type";

    // xsi:type values are qualified names; their prefixes are declared on the envelope.
    EXPECT_EQ(prefixes.value(QStringLiteral("xs")), SoapNs::XmlSchema);
    // Without this binding the type "arr:ArrayOfanyType" of the nested list would name nothing to
    // a reader.
    EXPECT_EQ(prefixes.value(QStringLiteral("arr")), SoapNs::SerializationArrays);

    // Positions follow document order, so the nested list at 10 is followed by its own item at 11
    // and the long moves on to 12. The null at 9 has neither type nor text, just the nil mark. The
    // long is 1 shifted left by 40, which is 1099511627776.
    struct {
        int Index;
        const char* Type;
        const char* Text;
        bool Nil;
    } const expected[] = {
        {4, "xs:string", "Ubicación <&>", false},
        {5, "xs:int", "7", false},
        {6, "xs:double", "2.5", false},
        {7, "xs:boolean", "true", false},
        {8, "xs:dateTime", "2024-03-05T14:30:15.250", false},
        {9, "", "", true},
        {10, "arr:ArrayOfanyType", "", false},
        {11, "xs:string", "a", false},
        {12, "xs:long", "1099511627776", false},
    };
    for (const auto& e : expected) {
        // Puts the position into the failure message, since all rows share the same checks.
        SCOPED_TRACE(e.Index);
        // Holds for position 11 too: an item inside a nested list has the same element name and
        // namespace as one at the top.
        EXPECT_EQ(seen[e.Index].Ns, SoapNs::SerializationArrays);
        EXPECT_EQ(seen[e.Index].Name, u"anyType");
        EXPECT_EQ(seen[e.Index].Type, QString::fromUtf8(e.Type));
        EXPECT_EQ(seen[e.Index].Text, QString::fromUtf8(e.Text));
        EXPECT_EQ(seen[e.Index].Nil, e.Nil);
    }
}

// Sends values through the writer and the parser and expects both the value and its type to come
// back. The namespaces and type names are not looked at here.
TEST(SoapEnvelopeWrite, ItemsReadBackAsTheValuesWritten) {
    const QDateTime when(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
    // Values that a careless writer or reader would change: outer spaces, an empty string that
    // must not turn into null, a double that needs its exponent, a list within a list that is
    // itself empty, and a character outside the basic plane, which takes two UTF-16 units. The
    // carriage returns matter because an XML parser turns a raw one into a line feed, so they
    // survive only if written as character references.
    const QVariantList items{QStringLiteral(" spaced  "),
                             QString(),
                             -42,
                             1e-300,
                             false,
                             when,
                             Null(),
                             QVariant(QVariantList{1, QVariant(QVariantList{})}),
                             qint64(-9000000000LL),
                             QStringLiteral("línea 1\r\nlínea 2\r\ttab"),
                             QString::fromUtf8("\xF0\x9F\x98\x80")};
    const QVariantList back = ParseSoapEnvelope(WriteSoapEnvelope(TranslateRequest(items)))
                                  .Child(QStringLiteral("pDataIN"))
                                  .AsVariantArray();
    // Fatal, because the loop runs to the length of `items` and would read past the end of a
    // shorter result.
    ASSERT_EQ(back.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared apart from the value because QVariant treats numbers of different types as
        // equal when their values match. An int that came back as a 64-bit integer would pass the
        // next check alone.
        EXPECT_EQ(back[i].typeId(), items[i].typeId());
        EXPECT_EQ(back[i], items[i]);
    }
    // Unassigned has no SOAP form of its own: it travels as nil.
    EXPECT_TRUE(VarIsNull(ParseSoapEnvelope(WriteSoapEnvelope(TranslateRequest({Unassigned()})))
                              .Child(QStringLiteral("pDataIN"))
                              .AsVariantArray()
                              .value(0)));
}

// XML 1.0 has no way to write these characters, not even as a reference. The writer must raise an
// error rather than drop them or produce a document no parser accepts.
TEST(SoapEnvelopeWrite, CharactersXmlCannotCarryAreRefused) {
    // A control character, a high surrogate followed by an ordinary letter, a low surrogate on its
    // own, the noncharacter U+FFFE, and NUL. A proper surrogate pair is fine and is covered by the
    // round trip above.
    for (const QString& text :
         {QStringLiteral("a\x01b"), QString(QChar(0xD800)) + u'x', QString(QChar(0xDC00)),
          QString(QChar(0xFFFE)), QStringLiteral("nul\0").append(QChar(0))}) {
        // Shown in hex because the strings hold characters that would not print in the test log.
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        EXPECT_THROW(WriteSoapEnvelope(TranslateRequest({text})), ESOAPDomConvertError);
    }
}

// XML Schema spells these INF, -INF and NaN, which differs from what C and C++ formatting
// functions print.
TEST(SoapEnvelopeWrite, SpecialDoublesUseSchemaSpellings) {
    const QList<TSeen> seen = ReadBack(WriteSoapEnvelope(TranslateRequest({INFINITY, -INFINITY, NAN})));
    // Four wrapping elements and three doubles, so the values stand at 4, 5 and 6.
    ASSERT_EQ(seen.size(), 7);
    EXPECT_EQ(seen[4].Text, u"INF");
    EXPECT_EQ(seen[5].Text, u"-INF");
    EXPECT_EQ(seen[6].Text, u"NaN");
    const QVariantList back =
        ParseSoapEnvelope(WriteSoapEnvelope(TranslateRequest({INFINITY, -INFINITY, NAN})))
            .Child(QStringLiteral("pDataIN"))
            .AsVariantArray();
    // isinf is true for both signs, so the sign is checked separately.
    EXPECT_TRUE(std::isinf(back[0].toDouble()) && back[0].toDouble() > 0);
    EXPECT_TRUE(std::isinf(back[1].toDouble()) && back[1].toDouble() < 0);
    // NaN is not equal to itself, so an equality check could not pass even for a correct result.
    EXPECT_TRUE(std::isnan(back[2].toDouble()));
}

// A result element and its members can lie in different namespaces. Here the parent uses the
// service's namespace and the members use the data contract's, and a child must not simply take
// over its parent's.
TEST(SoapEnvelopeWrite, ComplexMembersInTheirOwnNamespace) {
    TSoapElement result = TSoapElement::Complex(kTns, QStringLiteral("GetEspecificactionByLenguageResult"));
    // JSON as the text of an element: the quotes and braces must arrive unchanged, not be read as
    // structure.
    result.Add(TSoapElement::Simple(kDc, QStringLiteral("Definicion"), QStringLiteral("{\"texto\":{}}")));
    result.Add(TSoapElement::Simple(kDc, QStringLiteral("ExitCode"), 0));
    const TSoapElement response =
        TSoapElement::Complex(kTns, QStringLiteral("GetEspecificactionByLenguageResponse"), {result});
    const QList<TSeen> seen = ReadBack(WriteSoapEnvelope(response));
    // Envelope, body, response, result and the two members. The result is at 3 and its members are
    // at 4 and 5.
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[3].Ns, kTns);
    EXPECT_EQ(seen[4].Ns, kDc);
    EXPECT_EQ(seen[4].Text, u"{\"texto\":{}}");
    EXPECT_EQ(seen[5].Ns, kDc);
    EXPECT_EQ(seen[5].Text, u"0");
}

// A response as a WCF service writes it: its own prefixes, item types declared on the items.
TEST(SoapEnvelopeRead, ServiceResponseWithOutArrayAndComplexType) {
    // The prefixes b, c, d and e are each declared on the very item that uses them, so a type name
    // has to be resolved with the declarations in force at that element. Other details to cope
    // with are a header before the body, spaces around the number 12, a boolean written as 1, a
    // nested array, and line breaks and indentation between elements.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">
  <s:Header><Action s:mustUnderstand="1" xmlns="http://schemas.microsoft.com/ws/2005/05/addressing/none">x</Action></s:Header>
  <s:Body>
    <TranslateResponse xmlns="http://tempuri.org/">
      <TranslateResult>0</TranslateResult>
      <pDataOUT xmlns:a="http://schemas.microsoft.com/2003/10/Serialization/Arrays" xmlns:i="http://www.w3.org/2001/XMLSchema-instance">
        <a:anyType i:type="b:string" xmlns:b="http://www.w3.org/2001/XMLSchema">Load Employees</a:anyType>
        <a:anyType i:type="c:int" xmlns:c="http://www.w3.org/2001/XMLSchema"> 12 </a:anyType>
        <a:anyType i:nil="true"/>
        <a:anyType i:type="a:ArrayOfanyType"><a:anyType i:type="d:boolean" xmlns:d="http://www.w3.org/2001/XMLSchema">1</a:anyType></a:anyType>
        <a:anyType i:type="e:dateTime" xmlns:e="http://www.w3.org/2001/XMLSchema">2024-01-02T03:04:05Z</a:anyType>
      </pDataOUT>
      <pStError/>
    </TranslateResponse>
  </s:Body>
</s:Envelope>)";
    const TSoapElement response = ReadSoapResponse(xml);
    // The reader returns the first element inside the body, not the envelope, and the header has
    // no influence on it.
    EXPECT_EQ(response.Name, u"TranslateResponse");
    EXPECT_EQ(response.Namespace, kTns);
    EXPECT_EQ(response.Child(QStringLiteral("TranslateResult")).AsInteger(), 0);
    // An element that is present but empty reads as an empty string. One that is absent raises an
    // error, as the last check of this test shows.
    EXPECT_EQ(response.Child(QStringLiteral("pStError")).Text(), QString());
    const QVariantList out = response.Child(QStringLiteral("pDataOUT")).AsVariantArray();
    ASSERT_EQ(out.size(), 5);
    EXPECT_EQ(out[0], QVariant(QStringLiteral("Load Employees")));
    // The text is " 12 " and the conversion must ignore the spaces around the digits.
    EXPECT_EQ(out[1], QVariant(12));
    EXPECT_TRUE(VarIsNull(out[2]));
    EXPECT_EQ(out[3], QVariant(QVariantList{true}));
    // The trailing Z means UTC. QDateTime compares moments in time, so the check holds whether the
    // value is kept in UTC or converted to local time.
    EXPECT_EQ(out[4].toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

    // Here the prefix of the members is declared on their parent, so they inherit it. The text of
    // the first member is JSON and must come out as plain text.
    const QByteArray complex = R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<GetEspecificactionByLenguageResponse xmlns="http://tempuri.org/">
<GetEspecificactionByLenguageResult xmlns:a="http://schemas.datacontract.org/2004/07/Corvel.Tolvo.Common" xmlns:i="http://www.w3.org/2001/XMLSchema-instance">
<a:Definicion>{"campo":{"traducciones":[]}}</a:Definicion><a:ExitCode>3</a:ExitCode>
</GetEspecificactionByLenguageResult></GetEspecificactionByLenguageResponse></s:Body></s:Envelope>)";
    const TSoapElement& result =
        ReadSoapResponse(complex).Child(QStringLiteral("GetEspecificactionByLenguageResult"));
    EXPECT_EQ(result.Child(QStringLiteral("Definicion")).Namespace, kDc);
    EXPECT_EQ(result.Child(QStringLiteral("Definicion")).Text(), u"{\"campo\":{\"traducciones\":[]}}");
    EXPECT_EQ(result.Child(QStringLiteral("ExitCode")).AsInteger(), 3);
    // A lookup by a name that does not occur raises an error instead of returning an empty
    // element, so a missing member cannot be mistaken for an empty one.
    EXPECT_THROW(result.Child(QStringLiteral("Missing")), ESOAPDomConvertError);
}

// A Fault is a well-formed body, but the response reader turns it into an exception: faultstring
// becomes the message, faultcode and detail become fields.
TEST(SoapEnvelopeRead, FaultRaisesItsFaultString) {
    // The fault code carries a prefix declared on its own element. It is handed on as written, as
    // "a:ActionNotSupported", without resolving the prefix.
    const QByteArray wcf =
        R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>
<faultcode xmlns:a="http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/dispatcher">a:ActionNotSupported</faultcode>
<faultstring xml:lang="en-US">The message with Action 'x' cannot be processed.</faultstring></s:Fault></s:Body></s:Envelope>)";
    try {
        ReadSoapResponse(wcf);
        // Reached when nothing was thrown. It records the failure and leaves the test.
        FAIL() << "a Fault must raise";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.Message(), u"The message with Action 'x' cannot be processed.");
        EXPECT_EQ(e.FaultCode, u"a:ActionNotSupported");
    }
    try {
        // The same path with a Fault from the project's own writer. The angle brackets have to be
        // escaped on the way out and restored on the way in.
        ReadSoapResponse(WriteSoapFault(QStringLiteral("Server"), QStringLiteral("Falla <interna> ñ"),
                                        QStringLiteral("d")));
        FAIL() << "a Fault must raise";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.Message(), u"Falla <interna> ñ");
        // The writer was given "Server" and put the envelope's prefix in front, since a standard
        // SOAP 1.1 fault code is a qualified name.
        EXPECT_EQ(e.FaultCode, u"s:Server");
        EXPECT_EQ(e.FaultDetail, u"d");
    }
    // The parser itself hands Faults over; only the response reader raises them.
    EXPECT_TRUE(
        IsSoapFault(ParseSoapEnvelope(WriteSoapFault(QStringLiteral("Client"), QStringLiteral("x")))));
}

// Whatever is wrong with the message, the caller sees the same exception type. No input here may
// give a partly filled element or a different error.
TEST(SoapEnvelopeRead, MalformedMessagesAreRefused) {
    // 200 nested elements in an otherwise correct envelope. The tags balance, so it is the depth
    // that gets it refused; without a limit a message could drive a recursive reader as deep as it
    // liked.
    QByteArray deep = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    for (int i = 0; i < 200; ++i)
        deep += "</a>";
    deep += "</s:Body></s:Envelope>";
    // The cases fail at different stages: no XML at all, XML that is not a SOAP 1.1 envelope, an
    // envelope with no body or an empty one, tags that do not match, and input that stops halfway.
    // The one with the DOCTYPE is well-formed and its entity would expand to "boom", so it is the
    // declaration that must be refused.
    const QByteArray cases[] = {
        "",
        "garbage",
        "<html><body>Service Unavailable</body></html>",
        "<Envelope><Body><x/></Body></Envelope>", // no SOAP namespace
        "<s:Envelope "
        "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><x/></s:Body></s:Envelope>", // SOAP 1.2
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header/></s:Envelope>",
        "<s:Envelope "
        "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body></s:Body></s:Envelope>",
        "<s:Envelope "
        "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><r><a>1</r></s:Body></s:Envelope>",
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><r>",
        "<!DOCTYPE s [<!ENTITY e \"boom\">]><s:Envelope "
        "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><r>&e;</r></s:Body></s:Envelope>",
        deep,
    };
    for (const QByteArray& xml : cases) {
        // Cut to 80 bytes because the deeply nested case alone has 1400 bytes of tags.
        SCOPED_TRACE(xml.left(80).toStdString());
        EXPECT_THROW(ReadSoapResponse(xml), ESOAPDomConvertError);
    }
}

// The conversion happens on access, so a bad value does not stop the rest of the message from
// being read.
TEST(SoapEnvelopeRead, ValuesThatDoNotMatchTheirType) {
    // Near misses: "yes" is not one of the schema's booleans (true, false, 1, 0), a decimal comma
    // is not a decimal point, and the date has day and month first instead of the ISO order.
    const char* items[] = {
        R"(<a:anyType i:type="xs:int">abc</a:anyType>)",
        R"(<a:anyType i:type="xs:boolean">yes</a:anyType>)",
        R"(<a:anyType i:type="xs:double">1,5</a:anyType>)",
        R"(<a:anyType i:type="xs:dateTime">31/12/2024</a:anyType>)",
    };
    for (const char* item : items) {
        SCOPED_TRACE(item);
        // All prefixes are declared on the envelope, so each fragment can be dropped in as it is.
        // The element n has no type attribute and holds "x1", for the case where the caller alone
        // decides the type.
        const QByteArray xml =
            QByteArray(R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" )"
                       R"(xmlns:a="http://schemas.microsoft.com/2003/10/Serialization/Arrays" )"
                       R"(xmlns:i="http://www.w3.org/2001/XMLSchema-instance" )"
                       R"(xmlns:xs="http://www.w3.org/2001/XMLSchema"><s:Body><r><o>)") +
            item + "</o><n>x1</n></r></s:Body></s:Envelope>";
        // Must succeed: the message is well-formed and the mismatch is not noticed yet. An
        // exception here would end the test as a failure.
        const TSoapElement r = ReadSoapResponse(xml);
        // The item's own type attribute decides the conversion, and one bad item makes the whole
        // array fail.
        EXPECT_THROW(r.Child(QStringLiteral("o")).AsVariantArray(), ESOAPDomConvertError);
        EXPECT_THROW(r.Child(QStringLiteral("n")).AsInteger(), ESOAPDomConvertError);
    }
}
