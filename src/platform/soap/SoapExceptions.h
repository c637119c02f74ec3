#pragma once
// Failures of a SOAP call: transport (HTTP status, connection, timeout), a SOAP Fault sent by the
// service, and a message that is not the SOAP the caller expected.

#include "platform/rtl/Exceptions.h"

/// The HTTP exchange failed: no connection, a timeout, or a status other than 200 without a Fault.
class ESOAPHTTPException : public Exception {
public:
    explicit ESOAPHTTPException(const QString& message = QString(), int statusCode = 0)
        : Exception(message), StatusCode(statusCode) {}
    QString ClassName() const override { return QStringLiteral("ESOAPHTTPException"); }
    /// The HTTP status, 0 when no response arrived.
    int StatusCode;
};

/// The service answered with a SOAP Fault; the message is its faultstring.
class ERemotableException : public Exception {
public:
    ERemotableException(const QString& faultString, const QString& faultCode,
                        const QString& detail = QString())
        : Exception(faultString), FaultCode(faultCode), FaultDetail(detail) {}
    QString ClassName() const override { return QStringLiteral("ERemotableException"); }
    QString FaultCode;
    QString FaultDetail;
};

/// The message is not well-formed XML, not a SOAP envelope, or lacks an expected member.
TESMAR_DECLARE_EXCEPTION(ESOAPDomConvertError, Exception)
