#pragma once
// One element of a SOAP body: the tree a request or response is written from and read into.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class TSoapElement {
public:
    enum class TKind {
        Simple,  ///< text content from Value (Null writes xsi:nil)
        Array,   ///< an array of anyType: Items hold one element per value
        Complex, ///< member elements in Children
    };

    TSoapElement() = default;

    /// A member holding one value: text, integer, double, Boolean, date-time or Null.
    static TSoapElement Simple(const QString& ns, const QString& name, const QVariant& value);
    /// A member holding an array of anyType, items in the serialised-arrays namespace.
    static TSoapElement AnyTypeArray(const QString& ns, const QString& name, const QVariantList& values);
    /// A member made of other members.
    static TSoapElement Complex(const QString& ns, const QString& name,
                                const QList<TSoapElement>& children = {});

    TKind Kind = TKind::Complex;
    QString Namespace;
    QString Name;
    /// The value of a Simple element to write; for a parsed element, its text.
    QVariant Value;
    QList<TSoapElement> Children;

    // As parsed: xsi:type resolved to its namespace and local name, and xsi:nil.
    QString TypeNamespace;
    QString TypeName;
    bool Nil = false;

    TSoapElement& Add(const TSoapElement& child);

    /// The first child with this local name (any namespace), nullptr when none.
    const TSoapElement* FindChild(const QString& name) const;
    /// The first child with this local name; ESOAPDomConvertError when missing.
    const TSoapElement& Child(const QString& name) const;

    /// The text content; "" for nil.
    QString Text() const;
    /// The text as an integer; ESOAPDomConvertError when it is not one.
    int AsInteger() const;
    /// The children read as an array of anyType: each item typed by its xsi:type (xs:string, xs:int,
    /// xs:double, xs:boolean, xs:dateTime ...), nil items Null, nested arrays as lists, untyped
    /// items as text.
    QVariantList AsVariantArray() const;
    /// This element read as one anyType item.
    QVariant AsVariant() const;
};
