#pragma once
// Namespaces every SOAP 1.1 message of this stack uses.

#include <QString>

namespace SoapNs {
inline const QString Envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString XmlSchema = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString XmlSchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
/// Arrays of anyType as data-contract serialisers write them.
inline const QString SerializationArrays =
    QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
} // namespace SoapNs
