/*
 * Turns a TMailMessage into the bytes of an Internet message: headers first, then the text alone
 * or a multipart with one part per attachment. BuildMimeMessage checks the addresses and reads the
 * attachments before it writes anything, so a failure there leaves no half-built message. The
 * subject goes through EncodeHeaderText, the sender through Mailbox, file names through Parameter,
 * the body through TextBody and EncodeQuotedPrintable, and file data through Base64Lines. Helpers
 * that convert with toLatin1 rely on an earlier check that the text is ASCII.
 */
#include "platform/mail/MimeMessage.h"

#include "platform/mail/MailExceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");
// Longest line we write; RFC 5322 recommends 78, MIME's encodings use 76.
constexpr int kLineLimit = 76;

bool IsPrintableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

/// Header values must not carry line breaks or other controls: they would start new header lines.
QString Flatten(const QString& text) {
    QString result = text;
    // Replacement is one for one, so a CRLF becomes two spaces. Non-ASCII characters stay, and the
    // result may still need encoding.
    for (QChar& c : result)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    return result;
}

QByteArray RandomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& b : raw)
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

/// UTF-8 pieces of at most `maxBytes`, never splitting a character (or a surrogate pair).
QList<QByteArray> Utf8Chunks(const QString& text, int maxBytes) {
    QList<QByteArray> chunks;
    QByteArray current;
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) len = 2;
        const QByteArray piece = text.mid(i, len).toUtf8();
        i += len - 1;
        // The chunk is closed before a character that would not fit: fourteen "€" of 3 bytes each,
        // with a limit of 39, give chunks of 39 and 3 bytes.
        if (!current.isEmpty() && current.size() + piece.size() > maxBytes) {
            chunks.append(current);
            current.clear();
        }
        current += piece;
    }
    if (!current.isEmpty()) chunks.append(current);
    return chunks;
}

/// Folds printable ASCII words so that lines stay within the limit where the words allow it.
QByteArray FoldAscii(const QString& text, int nameLength) {
    const QStringList words = text.split(QLatin1Char(' '));
    QByteArray out;
    int column = nameLength;
    for (int i = 0; i < words.size(); ++i) {
        const QByteArray word = words[i].toLatin1();
        if (i > 0) {
            // The break goes before the space, which then starts the continuation line, so a
            // reader that removes the CRLF gets the text back unchanged. A word longer than the
            // limit is not cut and runs past it.
            if (column + 1 + word.size() > 78 && column > 1) {
                out += CRLF;
                column = 0;
            }
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    return out;
}

QByteArray EncodedWords(const QString& text) {
    // 39 bytes give 52 base64 characters, a 64-character word: the first line stays near 78.
    QByteArray out;
    const QList<QByteArray> chunks = Utf8Chunks(text, 39);
    for (int i = 0; i < chunks.size(); ++i) {
        // Readers drop the line break and space between neighbouring encoded words, so the split
        // adds no space to the text.
        if (i > 0) out += CRLF + ' ';
        out += "=?UTF-8?B?" + chunks[i].toBase64() + "?=";
    }
    return out;
}

// Needs printable ASCII, which both callers check first, since toLatin1 would lose other
// characters.
QByteArray QuotedString(const QString& text) {
    QByteArray out = "\"";
    for (char c : text.toLatin1()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

/// The display name and address for From: an atom-safe name is quoted, anything else encoded.
QByteArray Mailbox(const QString& name, const QString& address) {
    const QString flat = Flatten(name).trimmed();
    if (flat.isEmpty()) return address.toLatin1();
    // A name containing "=?" is encoded too, as it could be taken for an encoded word. "José"
    // becomes =?UTF-8?B?Sm9zw6k=?=.
    const QByteArray phrase = IsPrintableAscii(flat) && !flat.contains(QLatin1String("=?"))
                                  ? QuotedString(flat)
                                  : EncodedWords(flat);
    return phrase + " <" + address.toLatin1() + '>';
}

QByteArray Base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Leaves room for the line ends: 100 bytes encode to 136 characters, written as lines of 76
    // and 60, so 140 bytes in all. Empty data gives no line.
    out.reserve(encoded.size() + encoded.size() / kLineLimit * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += kLineLimit)
        out += encoded.mid(i, kLineLimit) + CRLF;
    return out;
}

bool IsAttrChar(unsigned char c) {
    // RFC 2231 attribute-char: token characters without "*", "'", "%".
    if (c <= 0x20 || c >= 0x7F) return false;
    // The percent sign must be excluded because Parameter uses it to start an escape.
    return !QByteArray("*'%()<>@,;:\\\"/[]?=").contains(static_cast<char>(c));
}

/// A header parameter on a line of its own (after CRLF + space): quoted when short printable ASCII,
/// else RFC 2231 UTF-8, split into numbered sections so that no line passes 78 characters.
QByteArray Parameter(const QByteArray& attribute, const QString& value) {
    constexpr int kLine = 78;
    if (IsPrintableAscii(value)) {
        const QByteArray quoted = QuotedString(value);
        // The ones count the leading space, the "=" and a ";" that may follow. For "filename" this
        // leaves 67 characters, a name of 65 when nothing in it needs a backslash.
        if (1 + attribute.size() + 1 + quoted.size() + 1 <= kLine) return attribute + '=' + quoted;
    }
    QByteArray encoded;
    // Works on UTF-8 bytes: "ñ" becomes %C3%B1, and a line break in a file name becomes %0A
    // instead of starting a new header line.
    for (unsigned char c : value.toUtf8()) {
        if (IsAttrChar(c))
            encoded += static_cast<char>(c);
        else
            encoded += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    }
    const QByteArray charset = "UTF-8''";
    if (1 + attribute.size() + 2 + charset.size() + encoded.size() <= kLine)
        return attribute + "*=" + charset + encoded;
    QByteArray out;
    for (qsizetype i = 0, n = 0; i < encoded.size(); ++n) {
        // Room is worked out again for each section, as only the first carries the charset and the
        // number can gain a digit. For "filename", section 0 has room for 57 characters of the
        // value and section 1 for 64.
        const QByteArray name = attribute + '*' + QByteArray::number(n) + "*=" + (n == 0 ? charset : "");
        // Leading space, name, section, and the ";" that ends every line but the last.
        const qsizetype room = kLine - 1 - name.size() - 1;
        qsizetype end = qMin(i + room, encoded.size());
        // Never cut a %XX escape in two.
        if (end < encoded.size() && encoded[end - 1] == '%')
            end -= 1;
        else if (end < encoded.size() && encoded[end - 2] == '%')
            end -= 2;
        if (n > 0) out += ';' + CRLF + ' ';
        out += name + encoded.mid(i, end - i);
        i = end;
    }
    return out;
}

QByteArray RfcDate(const QDateTime& date) {
    const int offset = date.offsetFromUtc() / 60;
    // The sign is kept apart from the digits, because dividing a negative offset would put a minus
    // into both hours and minutes. An offset of -210 minutes gives 3 and 30, hence -0330.
    const int magnitude = qAbs(offset);
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English, as mail dates require, whatever the
    // user's language.
    return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray TextBody(const QStringList& lines) {
    QStringList flat;
    for (const QString& line : lines) {
        // CRLF must be replaced before a lone CR, or it would count as two breaks. An entry with
        // breaks inside becomes several lines.
        QString normal = line;
        normal.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        flat += normal.split(QLatin1Char('\n'));
    }
    return EncodeQuotedPrintable(flat.join(QLatin1Char('\n')).toUtf8());
}

void ThrowInvalidAddress(const QString& address) {
    throw EMailSendError(QStringLiteral("Dirección de correo no válida: \"%1\"").arg(Flatten(address)));
}

} // namespace

bool IsValidMailAddress(const QString& address) {
    if (address.isEmpty() || address.size() > 254) return false;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // A missing "@" gives -1, so this covers that case as well as an empty user or host part.
    if (at <= 0 || at == address.size() - 1) return false;
    // These checks let BuildMimeMessage write addresses unquoted: no accepted character can end a
    // header line or close the angle brackets.
    for (QChar c : address) {
        const ushort u = c.unicode();
        if (u <= 0x20 || u >= 0x7F) return false;
        if (QStringLiteral("<>()[],;:\\\"").contains(c)) return false;
    }
    return true;
}

QByteArray EncodeHeaderText(const QString& text, int nameLength) {
    const QString flat = Flatten(text);
    // "=?" in plain text would be read back as the start of an encoded word.
    if (IsPrintableAscii(flat) && !flat.contains(QLatin1String("=?"))) return FoldAscii(flat, nameLength);
    return EncodedWords(flat);
}

QByteArray EncodeQuotedPrintable(const QByteArray& utf8Text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Expects LF line ends, as TextBody makes them; a CR would come out as =0D.
    const QList<QByteArray> lines = utf8Text.split('\n');
    for (int l = 0; l < lines.size(); ++l) {
        const QByteArray& line = lines[l];
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            const bool last = i == line.size() - 1;
            // A space or tab ending a line is escaped, since mail transport may strip it there.
            // Tokens are added whole, so a soft break cannot cut an escape.
            QByteArray token;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                token = QByteArray(1, static_cast<char>(c));
            else
                token = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // Room for the soft break "=" at the end of a full line.
            if (column + token.size() > kLineLimit - 1 && !(last && column + token.size() <= kLineLimit)) {
                // A line of 76 letters stays whole, because its last letter may use the column
                // kept for "=". With 77, the break comes after 75 and two go on the next line.
                out += "=" + CRLF;
                column = 0;
            }
            out += token;
            column += token.size();
        }
        out += CRLF;
    }
    return out;
}

QString GuessMimeType(const QString& fileName) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

QByteArray BuildMimeMessage(const TMailMessage& message, const QDateTime& date) {
    if (!IsValidMailAddress(message.FromAddress)) ThrowInvalidAddress(message.FromAddress);
    QByteArrayList recipients;
    for (const QString& to : message.To) {
        if (!IsValidMailAddress(to)) ThrowInvalidAddress(to);
        recipients.append(to.toLatin1());
    }

    struct Attachment {
        QString Name;
        QString Type;
        QByteArray Data;
    };
    QList<Attachment> attachments;
    // Files are held whole in memory and their base64 copies come on top, so large attachments
    // cost more than twice their size.
    for (const QString& path : message.Attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("No se puede abrir el archivo \"%1\". %2").arg(path, file.errorString()));
        const QString name = QFileInfo(path).fileName();
        attachments.append({name, GuessMimeType(name), file.readAll()});
    }

    const QString domain = message.FromAddress.mid(message.FromAddress.lastIndexOf(QLatin1Char('@')) + 1);
    QByteArray out;
    out += "Date: " + RfcDate(date) + CRLF;
    out += "From: " + Mailbox(message.FromName, message.FromAddress) + CRLF;
    // Without recipients the header is left out, since an empty To is not valid.
    if (!recipients.isEmpty()) out += "To: " + recipients.join("," + CRLF + " ") + CRLF;
    out += "Subject: " + EncodeHeaderText(message.Subject, 9) + CRLF;
    out += "Message-ID: <" + RandomHex(16) + '@' + domain.toLatin1() + '>' + CRLF;
    out += "MIME-Version: 1.0" + CRLF;

    // These describe the whole message when there are no attachments, and the first part
    // otherwise.
    const QByteArray textHeaders = "Content-Type: text/plain; charset=UTF-8" + CRLF +
                                   "Content-Transfer-Encoding: quoted-printable" + CRLF;
    const QByteArray body = TextBody(message.BodyLines);
    if (attachments.isEmpty()) {
        out += textHeaders + CRLF + body;
        return out;
    }

    // "=_" cannot occur in quoted-printable or base64 text, so the boundary never collides with a part.
    const QByteArray boundary = "=_part_" + RandomHex(12);
    // The quotes are required because "=" may not stand in an unquoted parameter value.
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + CRLF;
    out += CRLF + "This is a multi-part message in MIME format." + CRLF;
    // The CRLF before "--" belongs to the delimiter, so the body keeps its own last line end. The
    // one after textHeaders is the blank line that ends the part's headers.
    out += CRLF + "--" + boundary + CRLF + textHeaders + CRLF + body;
    for (const Attachment& a : attachments) {
        out += CRLF + "--" + boundary + CRLF;
        out += "Content-Type: " + a.Type.toLatin1() + ';' + CRLF + ' ' + Parameter("name", a.Name) + CRLF;
        out += "Content-Transfer-Encoding: base64" + CRLF;
        out += "Content-Disposition: attachment;" + CRLF + ' ' + Parameter("filename", a.Name) + CRLF;
        out += CRLF + Base64Lines(a.Data);
    }
    // The trailing "--" marks the end of the last part.
    out += CRLF + "--" + boundary + "--" + CRLF;
    return out;
}
