#pragma once
// Building an Internet message (RFC 5322 with MIME) from a TMailMessage: UTF-8 text, encoded-word
// headers, quoted-printable body, base64 attachments. Lines end in CRLF; dot-stuffing is the SMTP
// transport's job.

#include "platform/mail/TMailMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

/// True for a plain ASCII address the SMTP envelope can carry ("user@host", no spaces, brackets or
/// control characters).
bool IsValidMailAddress(const QString& address);

/// An unstructured header value: as it stands when it is printable ASCII, otherwise RFC 2047
/// "=?UTF-8?B?...?=" words; folded with CRLF + space. `nameLength` is the length of "Name: " before it.
QByteArray EncodeHeaderText(const QString& text, int nameLength);

/// The body text in quoted-printable, lines of at most 76 characters, CRLF line ends.
QByteArray EncodeQuotedPrintable(const QByteArray& utf8Text);

/// The MIME type for a file name, from its extension; "application/octet-stream" when unknown.
QString GuessMimeType(const QString& fileName);

/// The whole message, ready for the SMTP DATA phase. Reads every attachment; a file that cannot be
/// read raises EFOpenError naming it. Invalid addresses raise EMailSendError.
QByteArray BuildMimeMessage(const TMailMessage& message, const QDateTime& date);
