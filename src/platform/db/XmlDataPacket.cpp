/*
 * Turns a dataset packet (field definitions, parameters and rows) into XML text and back. Writing
 * picks a legal attribute name for each field, puts the definitions and a change log derived from
 * the row states into METADATA, then writes one ROW element per row with its values as attributes.
 * Reading follows the stream, so METADATA must come first: it fills the column map by which row
 * attributes find their field. Text memos and the change log are resolved last, because both need
 * the whole packet.
 */
#include "platform/db/XmlDataPacket.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Raises EDatabaseError for malformed input. Being noreturn, it can end a lambda that is declared
// to return a value, as in ParseValue.
[[noreturn]] void Bad(const QString& detail) {
    throw EDatabaseError(QStringLiteral("Invalid XML data packet: %1").arg(detail));
}

const QString kRowState = QStringLiteral("RowState");
const QString kRowNulls = QStringLiteral("RowNulls");
const QString kChangeLog = QStringLiteral("CHANGE_LOG");
constexpr int kPfInKey = 4;       // provider flag of a key field
constexpr int kPfDefault = 1 | 2; // in update, in where
// The state bits that give a row an entry in the change log. A row with other bits alone still
// writes its RowState attribute but gets no entry.
constexpr int kLogFlags = dsRecDeleted | dsRecNew | dsRecModified;

// ---------------------------------------------------------------------------------------------
// Field types

struct TTypeName {
    TFieldType Type;
    const char* FieldType;
    const char* SubType; // null when none
};

// Serves writing, where NameOfType searches it by Type. Reading goes through the separate chain in
// TypeOfName, so a type added here needs a branch there too, or its columns come back as another
// type or raise.
const TTypeName kTypeNames[] = {
    {TFieldType::ftString, "string", nullptr},
    {TFieldType::ftFixedChar, "string", "FixedChar"},
    {TFieldType::ftGuid, "string", "Guid"},
    {TFieldType::ftWideString, "string.uni", nullptr},
    {TFieldType::ftFixedWideChar, "string.uni", "FixedChar"},
    {TFieldType::ftSmallint, "i2", nullptr},
    {TFieldType::ftInteger, "i4", nullptr},
    {TFieldType::ftAutoInc, "i4", "Autoinc"},
    {TFieldType::ftWord, "ui2", nullptr},
    {TFieldType::ftLargeint, "i8", nullptr},
    {TFieldType::ftFloat, "r8", nullptr},
    {TFieldType::ftCurrency, "r8", "Money"},
    {TFieldType::ftBCD, "fixed", nullptr},
    {TFieldType::ftFMTBcd, "fixedFMT", nullptr},
    {TFieldType::ftDate, "date", nullptr},
    {TFieldType::ftTime, "time", nullptr},
    {TFieldType::ftDateTime, "dateTime", nullptr},
    {TFieldType::ftTimeStamp, "SQLdateTime", nullptr},
    {TFieldType::ftBoolean, "boolean", nullptr},
    {TFieldType::ftMemo, "bin.hex", "Text"},
    {TFieldType::ftFmtMemo, "bin.hex", "Formatted"},
    {TFieldType::ftWideMemo, "bin.hex", "WideText"},
    {TFieldType::ftBlob, "bin.hex", "Binary"},
    {TFieldType::ftGraphic, "bin.hex", "Graphics"},
    {TFieldType::ftBytes, "bin.hex", "Bytes"},
    {TFieldType::ftVarBytes, "bin.hex", "VarBytes"},
};

// The result points into the static table and stays valid. Null means that the format has no name
// for the type; WriteXmlDataPacket rules that out before it uses the result.
const TTypeName* NameOfType(TFieldType type) {
    for (const auto& t : kTypeNames)
        if (t.Type == type) return &t;
    return nullptr;
}

/// The field type a FIELD element declares; other writers' spellings of the integer and float
/// types are taken as the nearest type here.
std::optional<TFieldType> TypeOfName(const QString& fieldType, const QString& subType) {
    // Names match in any case. A subtype that no branch knows falls back to the plain type: "i4"
    // with the subtype "Foo" reads as ftInteger.
    auto is = [&](const char* s) { return fieldType.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    auto sub = [&](const char* s) { return subType.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    if (is("string"))
        return sub("FixedChar") ? TFieldType::ftFixedChar
               : sub("Guid")    ? TFieldType::ftGuid
                                : TFieldType::ftString;
    if (is("string.uni")) return sub("FixedChar") ? TFieldType::ftFixedWideChar : TFieldType::ftWideString;
    // Narrow types widen to one that holds them: "i1" fits ftSmallint and "ui1" fits ftWord. "ui4"
    // below takes the 64-bit type, since it reaches 4294967295, beyond a signed 32-bit integer.
    if (is("i1") || is("i2")) return TFieldType::ftSmallint;
    if (is("i4")) return sub("Autoinc") ? TFieldType::ftAutoInc : TFieldType::ftInteger;
    if (is("ui1") || is("ui2")) return TFieldType::ftWord;
    if (is("ui4") || is("i8") || is("ui8")) return TFieldType::ftLargeint;
    if (is("r4") || is("r8")) return sub("Money") ? TFieldType::ftCurrency : TFieldType::ftFloat;
    if (is("fixed")) return TFieldType::ftBCD;
    if (is("fixedFMT")) return TFieldType::ftFMTBcd;
    if (is("date")) return TFieldType::ftDate;
    if (is("time")) return TFieldType::ftTime;
    if (is("dateTime")) return TFieldType::ftDateTime;
    if (is("SQLdateTime")) return TFieldType::ftTimeStamp;
    if (is("boolean")) return TFieldType::ftBoolean;
    if (is("bin.hex")) {
        if (sub("Text")) return TFieldType::ftMemo;
        if (sub("Formatted")) return TFieldType::ftFmtMemo;
        if (sub("WideText")) return TFieldType::ftWideMemo;
        if (sub("Graphics")) return TFieldType::ftGraphic;
        if (sub("Bytes")) return TFieldType::ftBytes;
        if (sub("VarBytes")) return TFieldType::ftVarBytes;
        // Covers "Binary", an absent subtype and an unknown one.
        return TFieldType::ftBlob;
    }
    return std::nullopt;
}

// For these types WIDTH counts bytes while Size counts UTF-16 units of two bytes, so the writer
// doubles and the reader halves.
bool IsWide(TFieldType t) {
    return t == TFieldType::ftWideString || t == TFieldType::ftFixedWideChar;
}
// The types whose FIELD element carries a WIDTH. Decimals write DECIMALS as well. For other types
// the size is left out, and the reader then takes it as 0.
bool HasWidth(TFieldType t) {
    switch (t) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftGuid:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}
bool IsBcd(TFieldType t) {
    return t == TFieldType::ftBCD || t == TFieldType::ftFMTBcd;
}

// ---------------------------------------------------------------------------------------------
// Names

bool IsNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// A colon fails the test although XML allows it, as it would be taken for a namespace prefix.
// Halves of a surrogate pair fail too. Parameter names are held to the same test.
bool IsXmlName(const QString& s) {
    if (s.isEmpty() || !IsNameStart(s[0])) return false;
    for (QChar c : s)
        if (!IsNameChar(c) || c.isSurrogate()) return false;
    return true;
}

QString HexEscape(QChar c) {
    // Four uppercase hex digits between "_x" and "_": a space (U+0020) becomes "_x0020_".
    return QStringLiteral("_x") +
           QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char('_');
}

QString EscapeName(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // The first character has a narrower set than the rest, so "2 B" becomes
        // "_x0032__x0020_B": the digit is escaped for its place at the start, the space for what
        // it is.
        const bool ok = !c.isSurrogate() && (i == 0 ? IsNameStart(c) : IsNameChar(c));
        out += ok ? QString(c) : HexEscape(c);
    }
    // An attribute needs some name, so an empty field name becomes an underscore.
    if (out.isEmpty()) out = QStringLiteral("_");
    return out;
}

/// The row attribute of each field: its own name when that is an XML name other than the row's
/// own attributes, else an escaped name; unique among the fields.
QStringList AttributeNames(const QList<TFieldDesc>& fields) {
    QStringList names;
    // Seeding the set with the row's own attributes makes a field called "RowState" collide at
    // once and take an escaped name; otherwise its value would be read as the state of the row.
    QSet<QString> used{kRowState, kRowNulls};
    for (const TFieldDesc& f : fields) {
        QString name = f.Name;
        if (!IsXmlName(name) || used.contains(name)) {
            name = EscapeName(name);
            // A legal name that is already taken comes back unchanged from EscapeName, so its
            // first character is escaped by force: a second field "A" becomes "_x0041_". A third
            // one finds that taken too and gets "A_2" from the loop below.
            if (used.contains(name)) name = HexEscape(name[0]) + name.mid(1);
            for (int n = 2; used.contains(name); ++n)
                name = EscapeName(f.Name) + QLatin1Char('_') + QString::number(n);
        }
        used.insert(name);
        names << name;
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Writing values

bool IsXmlText(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Below U+0020, XML 1.0 allows tab, line feed and carriage return and nothing else.
        // Surrogates must come as a high and low pair, which the extra step of i passes as one
        // character. A half on its own, U+FFFE and U+FFFF are refused.
        const char16_t u = s[i].unicode();
        if (u < 0x20) {
            if (u != 0x9 && u != 0xA && u != 0xD) return false;
        } else if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= s.size() || !QChar::isLowSurrogate(s[i + 1].unicode())) return false;
            ++i;
        } else if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF) {
            return false;
        }
    }
    return true;
}

QByteArray WideBytes(const QString& s) {
    // The byte order is fixed to match the decoder in ParseValue, whatever the machine: "A" gives
    // the bytes 41 00.
    QStringEncoder enc(QStringConverter::Utf16LE);
    return enc.encode(s);
}

// ftWideMemo is not among them: its text is UTF-16 in both directions, so it takes no part in the
// choice between Latin-1 and UTF-8.
bool IsTextMemo(TFieldType t) {
    return t == TFieldType::ftMemo || t == TFieldType::ftFmtMemo;
}

/// Text memos of a packet go in the single-byte code page other readers of the format expect when
/// every one of them fits in Latin-1; else all of them in UTF-8, which the reader tells apart
/// because Latin-1 text is almost never valid UTF-8. One encoding for the whole packet.
bool MemosFitLatin1(const TXmlDataPacket& packet) {
    for (const TXmlPacketRow& row : packet.Rows)
        for (qsizetype i = 0; i < row.Values.size() && i < packet.Fields.size(); ++i) {
            // Byte arrays do not count, because ValueText writes them as they are. The loop's
            // bound on Fields matters here, since this runs before WriteXmlDataPacket compares the
            // number of values with the number of fields.
            if (!IsTextMemo(packet.Fields[i].DataType) || row.Values[i].typeId() != QMetaType::QString) continue;
            for (QChar c : row.Values[i].toString())
                if (c.unicode() > 0xFF) return false;
        }
    return true;
}

QString TimeText(const QTime& t) {
    // The milliseconds follow the seconds as three digits with no separator: 12:34:56 and 7 ms
    // give "12:34:56007". The padding is needed, since ParseValue would take a bare "7" there as
    // 700 ms.
    return t.toString(QStringLiteral("hh:mm:ss")) +
           QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
}

// WriteXmlDataPacket leaves cleared values out before it calls this. The field's data type picks
// the form, whatever type the variant has, and a value that does not convert raises instead of
// going out as empty text or zero.
QString ValueText(const TFieldDesc& f, const QVariant& v, bool latin1Memos) {
    auto invalid = [&]() -> QString {
        throw EDatabaseError(QStringLiteral("Valor no válido para el campo '%1': %2").arg(f.Name, v.toString()));
    };
    auto checkedText = [&](const QString& s) {
        // Such a character would make the whole packet unreadable, not just this value, so it must
        // not reach the writer.
        if (!IsXmlText(s))
            throw EDatabaseError(
                QStringLiteral("Field '%1' holds a character that an XML data packet cannot carry")
                    .arg(f.Name));
        return s;
    };
    bool ok = false;
    switch (f.DataType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftGuid:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
        return checkedText(v.toString());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint: {
        const qlonglong i = v.toLongLong(&ok);
        // A bool would convert to 0 or 1 without complaint, so it is ruled out by its type; the
        // float and decimal cases do the same.
        if (!ok || v.typeId() == QMetaType::Bool) return invalid();
        return QString::number(i);
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: {
        const double d = v.toDouble(&ok);
        // The conversion reports success for infinity and NaN, so they need a test of their own.
        if (!ok || !std::isfinite(d) || v.typeId() == QMetaType::Bool) return invalid();
        // Gives the shortest text that reads back as the same double, so 0.1 is written as "0.1"
        // without losing precision.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: {
        const auto decimal = v.typeId() == QMetaType::Bool ? std::nullopt : VarToBcd(v);
        if (!decimal) return invalid();
        return decimal->Normalized().ToString();
    }
    case TFieldType::ftDate: {
        const QDate d = v.toDate();
        if (!d.isValid()) return invalid();
        return d.toString(QStringLiteral("yyyyMMdd"));
    }
    case TFieldType::ftTime: {
        const QTime t = v.toTime();
        if (!t.isValid()) return invalid();
        return TimeText(t);
    }
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: {
        // A bare date counts as midnight. Date and time are then joined by a T, as in
        // "20240305T12:34:56007".
        const QDateTime dt =
            v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!dt.isValid()) return invalid();
        return dt.date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + TimeText(dt.time());
    }
    case TFieldType::ftBoolean:
        if (v.typeId() != QMetaType::Bool && !v.canConvert<bool>()) return invalid();
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
        // Bytes go out untouched, whereas text is encoded by the choice made once for the whole
        // packet. Base64 is plain ASCII, so the result needs no check for characters that XML
        // refuses.
        return QString::fromLatin1(
            (v.typeId() == QMetaType::QByteArray ? v.toByteArray()
             : latin1Memos                      ? v.toString().toLatin1()
                                                : v.toString().toUtf8())
                .toBase64());
    case TFieldType::ftWideMemo:
        return QString::fromLatin1(
            (v.typeId() == QMetaType::QByteArray ? v.toByteArray() : WideBytes(v.toString())).toBase64());
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        // Text in a binary field goes out as UTF-8, and ParseValue gives it back as bytes.
        return QString::fromLatin1(
            (v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray()).toBase64());
    default:
        return invalid();
    }
}

// ---------------------------------------------------------------------------------------------
// Reading values

QVariant ParseValue(const TFieldDesc& f, const QString& text) {
    // Declared to return a QVariant so that it can stand in the conditional expressions below,
    // though Bad throws and no value comes back.
    auto invalid = [&]() -> QVariant {
        Bad(QStringLiteral("value '%1' of field '%2' is not valid").arg(text, f.Name));
    };
    bool ok = false;
    switch (f.DataType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftGuid:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
        return text;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftWord: {
        // Empty text fails here and raises: a Null number is expressed by leaving the attribute
        // out or by RowNulls, not by an empty value.
        const int i = text.trimmed().toInt(&ok);
        return ok ? QVariant(i) : invalid();
    }
    case TFieldType::ftLargeint: {
        const qlonglong i = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(i) : invalid();
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: {
        const double d = text.trimmed().toDouble(&ok);
        return ok ? QVariant(d) : invalid();
    }
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: {
        const auto decimal = TBcd::TryParse(text);
        return decimal ? VarFromBcd(*decimal) : invalid();
    }
    case TFieldType::ftDate: {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : invalid();
    }
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: {
        // The dot before the milliseconds is optional, so "12:34:56007", the form TimeText writes,
        // and "12:34:56.007" both pass. Being static, the patterns are compiled once and not for
        // each value.
        static const QRegularExpression timeRe(
            QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})(?:\\.?(\\d{1,3}))?$"));
        static const QRegularExpression dateTimeRe(QStringLiteral("^(\\d{8})(?:T(.+))?$"));
        auto parseTime = [&](const QString& s) -> QTime {
            const auto m = timeRe.match(s);
            if (!m.hasMatch()) return QTime();
            // The digits are a decimal fraction and so are padded on the right: "12:34:56.5" means
            // 500 ms, not 5.
            const int ms = m.capturedLength(4) ? m.captured(4).leftJustified(3, QLatin1Char('0')).toInt() : 0;
            // The pattern lets parts such as hour 25 through; QTime is then invalid, which the
            // callers test.
            return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
        };
        const QString t = text.trimmed();
        if (f.DataType == TFieldType::ftTime) {
            const QTime time = parseTime(t);
            return time.isValid() ? QVariant(time) : invalid();
        }
        const auto m = dateTimeRe.match(t);
        if (!m.hasMatch()) return invalid();
        const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
        // A date without a time part, such as "20240305", means midnight.
        const QTime time = m.capturedLength(2) ? parseTime(m.captured(2)) : QTime(0, 0);
        if (!d.isValid() || !time.isValid()) return invalid();
        return QDateTime(d, time);
    }
    case TFieldType::ftBoolean: {
        const QString t = text.trimmed();
        // Besides the TRUE and FALSE that ValueText writes, 1 and 0 are accepted, and the words
        // match in any case.
        if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return true;
        if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        return invalid();
    }
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: {
        // Blanks and line breaks within the text are dropped first, because
        // AbortOnBase64DecodingErrors makes a character outside the Base64 alphabet an error.
        QByteArray base64 = text.toLatin1();
        base64.replace(' ', QByteArray())
            .replace('\n', QByteArray())
            .replace('\r', QByteArray())
            .replace('\t', QByteArray());
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return invalid();
        const QByteArray& bytes = *decoded;
        if (f.DataType == TFieldType::ftWideMemo) {
            // A UTF-16 unit takes two bytes, so an odd count cannot be whole text.
            if (bytes.size() % 2 != 0) return invalid();
            QStringDecoder dec(QStringConverter::Utf16LE);
            return QString(dec.decode(bytes));
        }
        // Text memos stay bytes until the whole packet is read: its encoding is one for all.
        return bytes;
    }
    default:
        return invalid();
    }
}

// ---------------------------------------------------------------------------------------------
// Reader

class PacketReader {
public:
    // One reader serves one packet: Read moves the result out and leaves the column map and change
    // log filled.
    explicit PacketReader(QIODevice& device) : FXml(&device) {}

    TXmlDataPacket Read() {
        // A packet has no document type; refusing one keeps entity expansion out of the reader.
        while (!FXml.atEnd()) {
            const QXmlStreamReader::TokenType token = FXml.readNext();
            if (token == QXmlStreamReader::DTD)
                Bad(QStringLiteral("a document type declaration is not allowed"));
            if (token == QXmlStreamReader::StartElement) break;
        }
        // Reaching the end without an element may also mean broken XML, so Fail reports the
        // parser's own error first when there is one.
        if (!FXml.isStartElement()) Fail(QStringLiteral("no DATAPACKET element"));
        if (FXml.name() != QLatin1String("DATAPACKET"))
            Bad(QStringLiteral("the root element is '%1', not DATAPACKET").arg(FXml.name().toString()));
        bool metadata = false;
        while (FXml.readNextStartElement()) {
            if (FXml.name() == QLatin1String("METADATA")) {
                ReadMetadata();
                metadata = true;
            } else if (FXml.name() == QLatin1String("ROWDATA")) {
                // Rows need the column map that METADATA fills; without it their attributes would
                // look unknown.
                if (!metadata) Bad(QStringLiteral("ROWDATA comes before METADATA"));
                ReadRows();
            } else {
                // An unknown element is skipped with its content, so additions by other writers do
                // not stop the read.
                FXml.skipCurrentElement();
            }
        }
        // readNextStartElement returns false for a closing tag and for a parse error alike, so the
        // error has to be asked for after the loop; otherwise a truncated packet would pass as a
        // short one.
        CheckXml();
        if (!metadata) Bad(QStringLiteral("no METADATA element"));
        // These two steps need the rows complete: one encoding holds for the text memos of the
        // whole packet, and the change log refers to rows by number.
        DecodeMemos();
        ApplyChangeLog();
        // A plain return would copy the member, so it is moved explicitly.
        return std::move(FPacket);
    }

private:
    void CheckXml() {
        if (FXml.hasError())
            Bad(QStringLiteral("%1 (line %2, column %3)")
                    .arg(FXml.errorString())
                    .arg(FXml.lineNumber())
                    .arg(FXml.columnNumber()));
    }

    [[noreturn]] void Fail(const QString& detail) {
        CheckXml();
        Bad(detail);
    }

    void ReadMetadata() {
        bool fields = false;
        while (FXml.readNextStartElement()) {
            if (FXml.name() == QLatin1String("FIELDS")) {
                while (FXml.readNextStartElement()) {
                    if (FXml.name() == QLatin1String("FIELD"))
                        ReadField();
                    else
                        FXml.skipCurrentElement();
                }
                fields = true;
            } else if (FXml.name() == QLatin1String("PARAMS")) {
                for (const QXmlStreamAttribute& a : FXml.attributes()) {
                    // The log is held back from Params: it is applied to the rows once they are
                    // read, and WriteXmlDataPacket derives a new one from their states.
                    if (a.name() == kChangeLog)
                        FChangeLog = a.value().toString();
                    else
                        FPacket.Params.insert(a.name().toString(), a.value().toString());
                }
                FXml.skipCurrentElement();
            } else {
                FXml.skipCurrentElement();
            }
        }
        // Comes before the test below so that broken XML is not reported as a missing FIELDS
        // element.
        CheckXml();
        if (!fields) Bad(QStringLiteral("no FIELDS element in METADATA"));
    }

    void ReadField() {
        const QXmlStreamAttributes attrs = FXml.attributes();
        const QString attrName = attrs.value(QLatin1String("attrname")).toString();
        const QString fieldType = attrs.value(QLatin1String("fieldtype")).toString();
        if (attrName.isEmpty()) Bad(QStringLiteral("a FIELD has no attrname"));
        TFieldDesc f;
        // The writer adds fieldname when the real name could not serve as the attribute: "Cust No"
        // travels as fieldname "Cust No" with attrname "Cust_x0020_No".
        f.Name = attrs.hasAttribute(QLatin1String("fieldname"))
                     ? attrs.value(QLatin1String("fieldname")).toString()
                     : attrName;
        const auto type = TypeOfName(fieldType, attrs.value(QLatin1String("SUBTYPE")).toString());
        if (!type) Bad(QStringLiteral("field '%1' has the unsupported type '%2'").arg(f.Name, fieldType));
        f.DataType = *type;
        auto flag = [&](const char* name) {
            return attrs.value(QLatin1String(name)).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        };
        f.ReadOnly = flag("readonly");
        f.Required = flag("required");
        // An absent number counts as 0; one that is present must be an integer of 0 or more, so
        // "-1" and "x" raise.
        auto number = [&](const char* name) {
            if (!attrs.hasAttribute(QLatin1String(name))) return 0;
            bool ok = false;
            const int n = attrs.value(QLatin1String(name)).toInt(&ok);
            if (!ok || n < 0)
                Bad(QStringLiteral("field '%1' has the bad %2 '%3'")
                        .arg(f.Name, QLatin1String(name), attrs.value(QLatin1String(name))));
            return n;
        };
        const int width = number("WIDTH");
        // WIDTH 40 of a wide string gives Size 20, the reverse of the doubling in
        // WriteXmlDataPacket.
        f.Size = IsWide(f.DataType) ? width / 2 : width;
        f.Precision = number("DECIMALS");
        while (FXml.readNextStartElement()) {
            if (FXml.name() == QLatin1String("PARAMS")) {
                bool ok = false;
                const int flags = FXml.attributes().value(QLatin1String("PROVFLAGS")).toInt(&ok);
                // Flags of 7 contain the key bit 4 and mark a key field; flags of 3 do not. Text
                // that is not a number leaves InKey as it was.
                if (ok) f.InKey = (flags & kPfInKey) != 0;
                FXml.skipCurrentElement();
            } else if (FXml.name() == QLatin1String("FIELDS")) {
                Bad(QStringLiteral("field '%1' is a nested dataset, which is not supported").arg(f.Name));
            } else {
                FXml.skipCurrentElement();
            }
        }
        // Rows refer to fields by attrname alone, so a second field with the same one would leave
        // a column that no attribute reaches.
        if (FColumns.contains(attrName))
            Bad(QStringLiteral("the attribute '%1' names two fields").arg(attrName));
        // The count is taken before the append below, so it is the index the field is about to
        // get.
        FColumns.insert(attrName, int(FPacket.Fields.size()));
        FPacket.Fields.append(f);
    }

    void ReadRows() {
        const int n = int(FPacket.Fields.size());
        while (FXml.readNextStartElement()) {
            if (FXml.name() != QLatin1String("ROW")) {
                FXml.skipCurrentElement();
                continue;
            }
            TXmlPacketRow row;
            const QXmlStreamAttributes attrs = FXml.attributes();
            // The state is read ahead of the other attributes, because it decides what an absent
            // value means and so how the row is filled before the loop.
            if (attrs.hasAttribute(kRowState)) {
                bool ok = false;
                row.RowState = attrs.value(kRowState).toInt(&ok);
                if (!ok || row.RowState < 0)
                    Bad(QStringLiteral("RowState '%1' is not valid").arg(attrs.value(kRowState)));
            }
            // A modified row with Name="Bob" and RowNulls="City" ends with the text in Name, Null
            // in City, and an Unassigned Id, which says that Id did not change.
            const bool delta = (row.RowState & dsRecModified) != 0;
            // Absent values are Null, or unchanged in the current version of a modified record.
            row.Values = QVariantList(n, delta ? Unassigned() : Null());
            for (const QXmlStreamAttribute& a : attrs) {
                const QString name = a.name().toString();
                if (name == kRowState) continue;
                if (name == kRowNulls) {
                    // Splitting at spaces works because the list holds attribute names, which
                    // cannot contain one.
                    for (const QString& nulled :
                         a.value().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                        const auto it = FColumns.constFind(nulled);
                        if (it == FColumns.constEnd())
                            Bad(QStringLiteral("RowNulls names the unknown field '%1'").arg(nulled));
                        row.Values[*it] = Null();
                    }
                    continue;
                }
                const auto it = FColumns.constFind(name);
                if (it == FColumns.constEnd())
                    Bad(QStringLiteral("a ROW has the unknown attribute '%1'").arg(name));
                row.Values[*it] = ParseValue(FPacket.Fields[*it], a.value().toString());
            }
            FPacket.Rows.append(std::move(row));
            FXml.skipCurrentElement();
        }
    }

    /// The text memos as UTF-8 when every one of them is valid UTF-8, else all in the Windows code
    /// page that other writers store.
    void DecodeMemos() {
        // The first pass decides and the second converts. They cannot be merged, as an invalid
        // memo near the end changes how the earlier ones are read. A memo with the lone byte E9
        // rules out UTF-8, and the fallback then reads that byte as "é".
        bool utf8 = true;
        auto forEachMemo = [this](const std::function<void(QVariant&)>& use) {
            for (TXmlPacketRow& row : FPacket.Rows)
                for (qsizetype i = 0; i < row.Values.size(); ++i)
                    if (IsTextMemo(FPacket.Fields[i].DataType) && row.Values[i].typeId() == QMetaType::QByteArray)
                        use(row.Values[i]);
        };
        forEachMemo([&](QVariant& v) {
            if (!utf8) return;
            // decode works lazily and the error state is set when the conversion runs, so the
            // result is turned into a QString and then dropped.
            QStringDecoder dec(QStringConverter::Utf8);
            (void)QString(dec.decode(v.toByteArray()));
            utf8 = !dec.hasError();
        });
        forEachMemo([&](QVariant& v) {
            v = utf8 ? QString::fromUtf8(v.toByteArray()) : QString::fromLatin1(v.toByteArray());
        });
    }

    /// Puts each modified version right after the row it changes, as the change log pairs them.
    void ApplyChangeLog() {
        if (FChangeLog.trimmed().isEmpty()) return;
        // The log is a list of triples: row, original and flags, with rows counted from 1 and
        // original 0 when there is none. Given three rows, "3 1 F", where F has the modified bit,
        // puts row 3 behind row 1, so the order becomes 1, 3, 2.
        const QStringList parts = FChangeLog.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() % 3 != 0)
            Bad(QStringLiteral("CHANGE_LOG '%1' is not a list of triples").arg(FChangeLog));
        const int count = int(FPacket.Rows.size());
        QHash<int, QList<int>> versions; // row -> rows that modify it (0-based)
        QSet<int> moved;
        for (qsizetype i = 0; i < parts.size(); i += 3) {
            bool ok1 = false, ok2 = false, ok3 = false;
            const int row = parts[i].toInt(&ok1);
            const int original = parts[i + 1].toInt(&ok2);
            const int flags = parts[i + 2].toInt(&ok3);
            // Checked before the numbers serve as indexes, since they come straight from the text.
            // 0 is accepted for the original but not for the row, and a row cannot be its own
            // original.
            if (!ok1 || !ok2 || !ok3 || row < 1 || row > count || original < 0 || original > count ||
                original == row)
                Bad(QStringLiteral("CHANGE_LOG '%1' does not match the rows").arg(FChangeLog));
            // A row can follow one original, so the first triple that links it counts and later
            // links of the same row are passed over.
            if ((flags & dsRecModified) && original > 0 && !moved.contains(row - 1)) {
                versions[original - 1].append(row - 1);
                moved.insert(row - 1);
            }
        }
        if (moved.isEmpty()) return;
        QList<TXmlPacketRow> ordered;
        ordered.reserve(count);
        QSet<int> placed;
        // Places a row and then, depth first, the rows that modify it: if 2 modifies 1 and 3
        // modifies 2, the order is 1, 2, 3. The placed set stops a row from going in twice.
        std::function<void(int)> place = [&](int r) {
            if (placed.contains(r)) return;
            placed.insert(r);
            ordered.append(FPacket.Rows[r]);
            for (int v : versions.value(r))
                place(v);
        };
        // Starts from the rows that modify no other, in their old order; the moved ones are
        // reached through their originals.
        for (int r = 0; r < count; ++r)
            if (!moved.contains(r)) place(r);
        // Rows 1 and 2 that modify each other have no starting row and so are missing from the
        // list, which the count reveals.
        if (ordered.size() != count)
            Bad(QStringLiteral("CHANGE_LOG '%1' links rows in a cycle").arg(FChangeLog));
        FPacket.Rows = std::move(ordered);
    }

    QXmlStreamReader FXml;
    TXmlDataPacket FPacket;
    QHash<QString, int> FColumns; // row attribute -> field index
    QString FChangeLog;
};

} // namespace

void WriteXmlDataPacket(const TXmlDataPacket& packet, QIODevice& device) {
    // Holds one name per field at the field's index. The FIELD elements and the rows both use it,
    // so that the reader can match them.
    const QStringList attrNames = AttributeNames(packet.Fields);
    // Done up front so that the lookup of the type name in the loop below cannot give null.
    for (const TFieldDesc& f : packet.Fields)
        if (!NameOfType(f.DataType))
            throw EDatabaseError(
                QStringLiteral("Field '%1' has a type that an XML data packet cannot carry").arg(f.Name));
    for (auto it = packet.Params.begin(); it != packet.Params.end(); ++it)
        if (!IsXmlName(it.key()))
            throw EDatabaseError(
                QStringLiteral("'%1' no es un nombre válido de parámetro del paquete de datos").arg(it.key()));

    // Build the whole text first so that a value that cannot be written leaves the device untouched.
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (qsizetype i = 0; i < packet.Fields.size(); ++i) {
        const TFieldDesc& f = packet.Fields[i];
        const TTypeName* type = NameOfType(f.DataType);
        xml.writeStartElement(QStringLiteral("FIELD"));
        // ReadField falls back to attrname, so the real name is needed when the two differ. As an
        // attribute value it may hold spaces, but not characters that XML cannot carry.
        if (attrNames[i] != f.Name) {
            if (!IsXmlText(f.Name))
                throw EDatabaseError(
                    QStringLiteral("El nombre de campo '%1' no se puede escribir en XML").arg(f.Name));
            xml.writeAttribute(QStringLiteral("fieldname"), f.Name);
        }
        xml.writeAttribute(QStringLiteral("attrname"), attrNames[i]);
        xml.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(type->FieldType));
        if (f.ReadOnly) xml.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        if (f.Required) xml.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (type->SubType) xml.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(type->SubType));
        if (IsBcd(f.DataType)) xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.Precision));
        if (HasWidth(f.DataType))
            xml.writeAttribute(QStringLiteral("WIDTH"),
                               QString::number(IsWide(f.DataType) ? f.Size * 2 : f.Size));
        if (f.InKey) {
            // The flags come to 7, the default bits 1 and 2 with the key bit 4 that ReadField
            // tests. Other fields get no PARAMS element.
            xml.writeStartElement(QStringLiteral("PARAMS"));
            xml.writeAttribute(QStringLiteral("PROVFLAGS"), QString::number(kPfDefault | kPfInKey));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // FIELDS

    // Collected ahead of the rows, because the log stands in METADATA and the stream writer cannot
    // go back.
    QStringList changeLog;
    for (qsizetype r = 0; r < packet.Rows.size(); ++r) {
        const int state = packet.Rows[r].RowState;
        if (!(state & kLogFlags)) continue;
        // The 0-based index of this row is the 1-based number of the row above it: the row at
        // index 2 is number 3 and names 2 as its original. A modified version must therefore sit
        // right behind the row it changes.
        const qsizetype original = (state & dsRecModified) ? r : 0; // the row before, 1-based
        changeLog << QString::number(r + 1) << QString::number(original)
                  << QString::number(state & kLogFlags);
    }
    xml.writeStartElement(QStringLiteral("PARAMS"));
    if (!changeLog.isEmpty()) xml.writeAttribute(kChangeLog, changeLog.join(QLatin1Char(' ')));
    for (auto it = packet.Params.begin(); it != packet.Params.end(); ++it) {
        if (it.key() == kChangeLog) continue; // derived from the rows above
        const QString value = it.value().toString();
        if (!IsXmlText(value))
            throw EDatabaseError(QStringLiteral("El parámetro '%1' no se puede escribir en XML").arg(it.key()));
        xml.writeAttribute(it.key(), value);
    }
    // A default for packets without an LCID of their own; writing it beside theirs would repeat
    // the attribute, which XML forbids.
    if (!packet.Params.contains(QStringLiteral("LCID")))
        xml.writeAttribute(QStringLiteral("LCID"), QStringLiteral("1033"));
    xml.writeEndElement(); // PARAMS
    xml.writeEndElement(); // METADATA

    const bool latin1Memos = MemosFitLatin1(packet);
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (qsizetype r = 0; r < packet.Rows.size(); ++r) {
        const TXmlPacketRow& row = packet.Rows[r];
        // Values are matched to fields by index alone, so the counts must agree before the loop
        // below uses one index for both.
        if (row.Values.size() != packet.Fields.size())
            throw EDatabaseError(QStringLiteral("Row %1 has %2 values for %3 fields")
                                     .arg(r + 1)
                                     .arg(row.Values.size())
                                     .arg(packet.Fields.size()));
        // The first row has no row above it that could be the original.
        if ((row.RowState & dsRecModified) && r == 0)
            throw EDatabaseError(QStringLiteral("La fila modificada 1 no tiene antes su fila original"));
        const bool delta = (row.RowState & dsRecModified) != 0;
        xml.writeStartElement(QStringLiteral("ROW"));
        if (row.RowState != 0) xml.writeAttribute(kRowState, QString::number(row.RowState));
        QStringList nulls;
        for (qsizetype i = 0; i < row.Values.size(); ++i) {
            const QVariant& v = row.Values[i];
            // In a modified row an absent attribute reads back as unchanged, so Nulls have to be
            // listed by name. In other rows absence already reads back as Null.
            if (VarIsNull(v) && delta) nulls << attrNames[i];
            if (VarIsClear(v)) continue;
            xml.writeAttribute(attrNames[i], ValueText(packet.Fields[i], v, latin1Memos));
        }
        if (!nulls.isEmpty()) xml.writeAttribute(kRowNulls, nulls.join(QLatin1Char(' ')));
        xml.writeEndElement();
    }
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    // The prolog names no encoding, which in XML without a byte order mark means UTF-8, the
    // encoding QXmlStreamWriter produces here.
    const QByteArray out = QByteArrayLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>  ") + body;
    // The writer's error is tested first, so a damaged body does not reach the device. A write
    // that takes fewer bytes than it was given counts as a failure too.
    if (xml.hasError() || device.write(out) != out.size())
        throw EDatabaseError(
            QStringLiteral("No se puede escribir el paquete de datos XML: %1").arg(device.errorString()));
}

TXmlDataPacket ReadXmlDataPacket(QIODevice& device) {
    // The reader lives for this one call and takes the device from its current position.
    return PacketReader(device).Read();
}
