/*
 * Turns file bytes into a QString and back. Reading picks the encoding from the bytes themselves
 * and reports it, so a caller can pass it on when writing and keep the file's form. Windows-1252
 * is mapped by a local table, the other encodings by Qt's converters. The two file functions only
 * add opening, error reporting and replacing the target around DecodeText and EncodeText.
 */
#include "platform/rtl/TextFiles.h"

#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Windows-1252 assigns printable characters to 0x80..0x9F where Latin-1 has control codes.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Cannot fail, since every byte maps to exactly one character; that makes it a usable last resort.
// Byte 0x80 reads table entry 0, U+20AC, while 0xE9 stays U+00E9.
QString decode1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

// Stops at the first character without a byte and returns false, leaving `out` half filled, so the
// caller must drop it.
bool encode1252(const QString& text, QByteArray& out) {
    out.clear();
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        // The table position gives the byte: U+2013 sits at index 22, so it becomes 0x96.
        int found = -1;
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == u) found = k;
        if (found < 0) return false;
        out += char(0x80 + found);
    }
    return true;
}

} // namespace

QString DecodeText(const QByteArray& bytes, TTextEncoding* detected) {
    TTextEncoding kind = TTextEncoding::UTF8;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        kind = TTextEncoding::UTF8BOM;
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        kind = TTextEncoding::UTF16LE;
        QStringDecoder decoder(QStringConverter::Utf16LE);
        text = decoder(QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        kind = TTextEncoding::UTF16LE; // written back little-endian
        QStringDecoder decoder(QStringConverter::Utf16BE);
        text = decoder(QByteArrayView(bytes).sliced(2));
    } else {
        // Stateless makes a sequence cut off at the end of the data an error instead of input held
        // for a next call. The conversion runs on assignment to `text`, so hasError() means
        // something only after that.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = decoder(bytes);
        if (decoder.hasError()) {
            kind = TTextEncoding::Windows1252;
            text = decode1252(bytes);
        }
    }
    if (detected) *detected = kind;
    return text;
}

QByteArray EncodeText(const QString& text, TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::UTF8BOM:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TTextEncoding::UTF16LE: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
    }
    case TTextEncoding::Windows1252: {
        QByteArray out;
        if (encode1252(text, out)) return out;
        return text.toUtf8();
    }
    case TTextEncoding::UTF8:
        break;
    }
    return text.toUtf8();
}

QString ReadTextFile(const QString& path, TTextEncoding* detected) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("No se puede abrir el archivo \"%1\". %2").arg(path, file.errorString()));
    return DecodeText(file.readAll(), detected);
}

void WriteTextFile(const QString& path, const QString& text, TTextEncoding encoding) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("No se puede crear el archivo \"%1\". %2").arg(path, file.errorString()));
    file.write(EncodeText(text, encoding));
    // commit() also fails after an earlier write error, so the write above needs no check of its
    // own. Until it succeeds the old file stays in place.
    if (!file.commit())
        throw EFCreateError(QStringLiteral("No se puede crear el archivo \"%1\". %2").arg(path, file.errorString()));
}
