/*
 * Builds the element tree a SOAP message is written from and reads values back out of a parsed
 * one. The static builders set kind, name, namespace and content, and Add appends further members.
 * For reading, lookups search the direct children by local name, and conversions turn text into
 * C++ or QVariant values, guided by the parsed xsi:type. AsVariant and AsVariantArray call each
 * other, so nested arrays come out as nested lists. A missing member or text that does not fit its
 * type raises ESOAPDomConvertError.
 */
#include "platform/soap/TSoapElement.h"

#include "platform/rtl/Variants.h"
#include "platform/soap/SoapExceptions.h"
#include "platform/soap/SoapNamespaces.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

TSoapElement TSoapElement::Simple(const QString& ns, const QString& name, const QVariant& value) {
    TSoapElement e;
    e.Kind = TKind::Simple;
    e.Namespace = ns;
    e.Name = name;
    e.Value = value;
    e.Nil = VarIsClear(value);
    return e;
}

TSoapElement TSoapElement::AnyTypeArray(const QString& ns, const QString& name, const QVariantList& values) {
    TSoapElement e;
    e.Kind = TKind::Array;
    e.Namespace = ns;
    e.Name = name;
    for (const QVariant& v : values) {
        // A list inside the list becomes one item that is itself an array: the values 1 and (2, 3)
        // give two children, the second of kind Array with two children of its own.
        if (VarIsArray(v))
            e.Children.append(
                AnyTypeArray(SoapNs::SerializationArrays, QStringLiteral("anyType"), v.toList()));
        else
            e.Children.append(Simple(SoapNs::SerializationArrays, QStringLiteral("anyType"), v));
    }
    return e;
}

TSoapElement TSoapElement::Complex(const QString& ns, const QString& name,
                                   const QList<TSoapElement>& children) {
    TSoapElement e;
    e.Kind = TKind::Complex;
    e.Namespace = ns;
    e.Name = name;
    e.Children = children;
    return e;
}

TSoapElement& TSoapElement::Add(const TSoapElement& child) {
    Children.append(child);
    return *this;
}

// The result points into Children, so a later Add on this element can leave it dangling. Among
// children of the same name the first wins.
const TSoapElement* TSoapElement::FindChild(const QString& name) const {
    for (const TSoapElement& c : Children)
        if (c.Name == name) return &c;
    return nullptr;
}

const TSoapElement& TSoapElement::Child(const QString& name) const {
    if (const TSoapElement* c = FindChild(name)) return *c;
    throw ESOAPDomConvertError(QStringLiteral("Element \"%1\" has no member \"%2\"").arg(Name, name));
}

QString TSoapElement::Text() const {
    return Nil ? QString() : Value.toString();
}

// Surrounding blanks are ignored, so " 42 " gives 42, while "4.0", an out-of-range number and a
// nil or empty element all throw.
int TSoapElement::AsInteger() const {
    bool ok = false;
    const int result = Text().trimmed().toInt(&ok);
    if (!ok)
        throw ESOAPDomConvertError(
            QStringLiteral("Member \"%1\" holds \"%2\", not an integer").arg(Name, Text().left(40)));
    return result;
}

QVariantList TSoapElement::AsVariantArray() const {
    QVariantList result;
    result.reserve(Children.size());
    for (const TSoapElement& item : Children)
        result.append(item.AsVariant());
    return result;
}

namespace {

// Converts by the local name of an XML Schema type. Text types and unlisted types return the text
// with its blanks kept; the others parse the trimmed text and clear ok on failure.
QVariant Convert(const TSoapElement& item, const QString& type) {
    const QString text = item.Text().trimmed();
    bool ok = true;
    QVariant result;
    if (type == u"string" || type == u"anyURI" || type == u"normalizedString" || type == u"token") {
        return item.Text();
    } else if (type == u"int" || type == u"short" || type == u"byte" || type == u"unsignedShort" ||
               type == u"unsignedByte") {
        result = text.toInt(&ok);
    } else if (type == u"long" || type == u"unsignedInt" || type == u"integer") {
        // Parsed in 64 bits because an unsignedInt may reach 4294967295, beyond a 32-bit int.
        result = text.toLongLong(&ok);
    } else if (type == u"unsignedLong") {
        result = text.toULongLong(&ok);
    } else if (type == u"double" || type == u"float" || type == u"decimal") {
        if (text == u"INF")
            result = INFINITY;
        else if (text == u"-INF")
            result = -INFINITY;
        else if (text == u"NaN")
            result = NAN;
        else
            result = text.toDouble(&ok);
    } else if (type == u"boolean") {
        ok = text == u"true" || text == u"false" || text == u"1" || text == u"0";
        result = text == u"true" || text == u"1";
    } else if (type == u"dateTime" || type == u"date") {
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
        // A value with a zone is shown in local time; one without stays as written.
        if (dt.isValid() && dt.timeSpec() != Qt::LocalTime) dt = dt.toLocalTime();
        ok = dt.isValid();
        result = dt;
    } else {
        return item.Text();
    }
    if (!ok)
        throw ESOAPDomConvertError(
            QStringLiteral("\"%1\" is not a valid value of type %2").arg(text.left(40), type));
    return result;
}

} // namespace

QVariant TSoapElement::AsVariant() const {
    if (Nil) return Null();
    // Tested before the children are looked at, so an empty typed array gives an empty list; an
    // untyped element without children would give text instead.
    if (TypeNamespace == SoapNs::SerializationArrays && TypeName.startsWith(u"ArrayOf"))
        return AsVariantArray();
    if (TypeNamespace == SoapNs::XmlSchema) return Convert(*this, TypeName);
    // Untyped item: nested elements make a list, otherwise it is text.
    if (!Children.isEmpty()) return AsVariantArray();
    return Text();
}
