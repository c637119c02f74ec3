#pragma once
// SOAP 1.1 envelopes, document/literal, UTF-8: writing a body element or a Fault, and reading the
// body element back.

#include "platform/soap/TSoapElement.h"

#include <QByteArray>
#include <QString>

/// The envelope around one body element. Items of anyType arrays carry their xsi:type
/// (xs:string, xs:int, xs:double, xs:boolean, xs:dateTime ...) or xsi:nil="true".
QByteArray WriteSoapEnvelope(const TSoapElement& bodyElement);

/// An envelope holding a SOAP Fault. faultCode is the local part of the qualified code ("Client",
/// "Server"), written in the envelope namespace.
QByteArray WriteSoapFault(const QString& faultCode, const QString& faultString,
                          const QString& detail = QString());

/// The first element inside the Body, Faults included. ESOAPDomConvertError when the text is not
/// well-formed XML or not a SOAP 1.1 envelope with a body element. DTDs are refused.
TSoapElement ParseSoapEnvelope(const QByteArray& xml);

/// True for the Fault element of the envelope namespace.
bool IsSoapFault(const TSoapElement& bodyElement);

/// The body element of a response; a Fault is raised as ERemotableException with its faultstring.
TSoapElement ReadSoapResponse(const QByteArray& xml);
