/*
 * Turns the program's values, field descriptions, data packets, change records and parameters into
 * CBOR and back, and wraps whole messages in length-prefixed frames. Small pieces build on
 * VariantToCbor and CborToVariant, which carry one value each. The packet of a fetch has a second,
 * faster route: EncodeDataPacket and DecodeDataPacket work directly on bytes and drop to the value
 * form for a cell they don't handle themselves, so both routes must keep agreeing on tags and
 * texts. Outgoing messages end in EncodeFrame; incoming bytes leave TFrameReader::Next one payload
 * at a time and go through DecodeFramePayload. Malformed input raises EConvertError, though absent
 * lists generally read as empty.
 */
#include "platform/remote/WireFormat.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>
#include <QtEndian>
#include <cstring>

namespace {

// Dates and times are written and read by hand: they are a large share of the cells of a fetch
// and the generic date parser is slow.

/// The ASCII text of a date, a time or a date-time, built in place.
struct WireText {
    // The longest text is a date-time with an offset: 10 for the date, 1 for the T, 12 for the
    // time and 6 for the offset, 29 in all. Nothing checks the bound while writing, so a longer
    // format needs a larger array.
    char Chars[40];
    int Size = 0;

    void Put(char c) { Chars[Size++] = c; }
    // Fills the field from its last digit backwards, so short numbers get leading zeros: 7 in
    // width 2 gives "07". Digits beyond the width are dropped and a negative value gives
    // characters that are not digits, so callers must pass values already in range.
    void PutDigits(int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            Chars[Size + i] = char('0' + value % 10);
            value /= 10;
        }
        Size += width;
    }
    QString ToString() const { return QString::fromLatin1(Chars, Size); }
};

// The year has exactly four digits on the wire and the parsers count on fixed positions, hence the
// range test. An invalid QDate reports year 0 and is refused here too.
void PutDate(WireText& out, const QDate& d) {
    if (d.year() < 1 || d.year() > 9999)
        throw EConvertError(QStringLiteral("Fecha fuera del rango transmisible: año %1").arg(d.year()));
    out.PutDigits(d.year(), 4);
    out.Put('-');
    out.PutDigits(d.month(), 2);
    out.Put('-');
    out.PutDigits(d.day(), 2);
}

// Expects a valid time, since an invalid QTime reports -1 for its parts. The result is always 12
// characters, the length ParseTime relies on.
void PutTime(WireText& out, const QTime& t) {
    out.PutDigits(t.hour(), 2);
    out.Put(':');
    out.PutDigits(t.minute(), 2);
    out.Put(':');
    out.PutDigits(t.second(), 2);
    out.Put('.');
    out.PutDigits(t.msec(), 3);
}

// The suffix after the milliseconds tells the reader what kind of date-time it is: "Z" for UTC, a
// signed offset, or nothing for wall time. A named time zone travels only as its offset at that
// moment, so its name does not come back.
void PutDateTime(WireText& out, const QDateTime& dt) {
    PutDate(out, dt.date());
    out.Put('T');
    PutTime(out, dt.time());
    switch (dt.timeSpec()) {
    case Qt::UTC:
        out.Put('Z');
        break;
    case Qt::OffsetFromUTC:
    case Qt::TimeZone: {
        const int offset = dt.offsetFromUtc();
        // The sign is written apart, so the digits come from the absolute offset: -12600 seconds
        // is 210 minutes, written as "-03:30".
        const int minutes = qAbs(offset) / 60;
        out.Put(offset < 0 ? '-' : '+');
        out.PutDigits(minutes / 60, 2);
        out.Put(':');
        out.PutDigits(minutes % 60, 2);
        break;
    }
    case Qt::LocalTime:
        break; // wall time of the database, as the backends return it
    }
}

// The writer is a template argument rather than a parameter, so one body serves dates, times and
// date-times with the call fixed at compile time.
template <typename Value, void (*Put)(WireText&, const Value&)>
QString TextOf(const Value& value) {
    WireText text;
    Put(text, value);
    return text.ToString();
}

// The parsers read UTF-16 text (QStringView) and the bytes of a packet (QLatin1StringView) alike.

/// The number made of the width digits at pos, or -1.
template <typename View>
int Digits(View text, qsizetype pos, int width) {
    // The bounds test lets callers ask for digits before they have checked the length of the text;
    // a field that runs past the end reads as -1, like one with a character that is not a digit.
    if (pos + width > text.size()) return -1;
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const char16_t ch = text[pos + i].unicode();
        if (ch < u'0' || ch > u'9') return -1;
        value = value * 10 + (ch - u'0');
    }
    return value;
}

template <typename View>
char16_t At(View text, qsizetype pos) {
    // Has no bounds test, unlike Digits: callers check the size of the text first, in the same
    // condition.
    return text[pos].unicode();
}

template <typename View>
bool ParseDate(View text, QDate& date) {
    // Looks only at the first 10 characters and accepts more after them, so that ParseDateTime can
    // pass its whole text. A caller that expects a date alone must test the length itself.
    if (text.size() < 10 || At(text, 4) != u'-' || At(text, 7) != u'-') return false;
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (y < 0 || m < 0 || d < 0) return false;
    date = QDate(y, m, d);
    // The digits may be well formed and still name no day, such as 2023-02-30; QDate decides that.
    return date.isValid();
}

template <typename View>
bool ParseTime(View text, QTime& time) {
    // As with dates, text beyond the 12 characters is ignored. The milliseconds are mandatory:
    // "10:30:00" is refused.
    if (text.size() < 12 || At(text, 2) != u':' || At(text, 5) != u':' || At(text, 8) != u'.') return false;
    const int h = Digits(text, 0, 2), m = Digits(text, 3, 2), s = Digits(text, 6, 2), ms = Digits(text, 9, 3);
    if (h < 0 || m < 0 || s < 0 || ms < 0) return false;
    time = QTime(h, m, s, ms);
    return time.isValid();
}

/// "yyyy-MM-ddTHH:mm:ss.zzz" with no zone (local wall time), "Z" or "+hh:mm"; false when malformed.
template <typename View>
bool ParseDateTime(View text, QDateTime& value) {
    QDate date;
    QTime time;
    // The order matters: the size test comes before the character at position 10 is read, and the
    // middle slice is taken only once 23 characters are known to exist.
    if (!ParseDate(text, date) || text.size() < 23 || At(text, 10) != u'T' || !ParseTime(text.mid(11, 12), time))
        return false;
    const View zone = text.mid(23);
    if (zone.isEmpty()) {
        value = LocalDateTime(date, time);
        return true;
    }
    if (zone.size() == 1 && At(zone, 0) == u'Z') {
        value = QDateTime(date, time, Qt::UTC);
        return true;
    }
    // Digits may be read before the size of the zone is tested because it answers -1 past the end.
    // "-03:30" gives h = 3 and m = 30, so the offset becomes -(3 * 3600 + 30 * 60) = -12600
    // seconds.
    const int h = Digits(zone, 1, 2), m = Digits(zone, 4, 2);
    if (zone.size() != 6 || (At(zone, 0) != u'+' && At(zone, 0) != u'-') || At(zone, 3) != u':' || h < 0 || m < 0)
        return false;
    value = QDateTime(date, time, Qt::OffsetFromUTC, (At(zone, 0) == u'-' ? -1 : 1) * (h * 3600 + m * 60));
    return true;
}

// The throwing form for the value route; the packet reader calls ParseDateTime directly so that a
// failure there can fall back instead.
QDateTime ParseDateTimeText(const QString& text) {
    QDateTime value;
    if (!ParseDateTime(QStringView(text), value))
        throw EConvertError(QStringLiteral("Fecha y hora inválida en el mensaje: %1").arg(text));
    return value;
}

/// A decimal as the standard decimal fraction (tag 4): [exponent, mantissa], the mantissa a
/// bignum (tags 2 and 3) when it needs more than 64 bits.
QCborValue DecimalToCbor(const TBcd& value) {
    const __int128 m = value.Mantissa();
    QCborValue mantissa;
    // Within 64 bits the mantissa is a plain CBOR integer, the form that the packet reader's fast
    // path also understands.
    if (m >= std::numeric_limits<qint64>::min() && m <= std::numeric_limits<qint64>::max()) {
        mantissa = QCborValue(qint64(m));
    } else {
        // A negative bignum carries -1 - m.
        unsigned __int128 magnitude = m < 0 ? (unsigned __int128)(-(m + 1)) : (unsigned __int128)m;
        // Big-endian with no leading zero bytes, one byte per turn from the lowest up: a mantissa
        // of 2^64 becomes 01 followed by eight 00 bytes. Adding 1 before negating, above, keeps
        // the lowest 128-bit value from overflowing.
        QByteArray bytes;
        while (magnitude > 0) {
            bytes.prepend(char(quint8(magnitude & 0xFF)));
            magnitude >>= 8;
        }
        mantissa = QCborValue(QCborTag(m < 0 ? QCborKnownTags::NegativeBignum : QCborKnownTags::PositiveBignum),
                              bytes);
    }
    // The exponent is the scale with its sign turned: mantissa 1250 with scale 2 is sent as [-2,
    // 1250].
    return QCborValue(QCborTag(QCborKnownTags::Decimal), QCborArray{-value.Scale(), mantissa});
}

// Takes the content of the tag, not the tagged value. Each deviation from [exponent, mantissa]
// ends in the same exception.
TBcd CborToDecimal(const QCborValue& fraction) {
    const auto bad = [] { return EConvertError(QStringLiteral("Número decimal inválido en el mensaje")); };
    const QCborArray parts = fraction.toArray();
    if (!fraction.isArray() || parts.size() != 2 || !parts.at(0).isInteger()) throw bad();
    const qint64 exponent = parts.at(0).toInteger();
    // Bounding the exponent keeps the multiplication loop below short and makes the narrowing of
    // its negation to int lossless.
    if (exponent < -TBcd::MaxDigits || exponent > TBcd::MaxDigits) throw bad();
    const QCborValue mantissa = parts.at(1);
    __int128 m = 0;
    if (mantissa.isInteger()) {
        m = mantissa.toInteger();
    } else if (mantissa.isTag() && (mantissa.tag() == QCborTag(QCborKnownTags::PositiveBignum) ||
                                    mantissa.tag() == QCborTag(QCborKnownTags::NegativeBignum))) {
        const QByteArray bytes = mantissa.taggedValue().toByteArray();
        // Sixteen bytes are what 128 bits hold; with more, the shifts below would push the leading
        // bytes out unnoticed.
        if (!mantissa.taggedValue().isByteArray() || bytes.size() > 16) throw bad();
        unsigned __int128 magnitude = 0;
        for (char b : bytes)
            magnitude = (magnitude << 8) | quint8(b);
        // No exact decimal comes near 2^127; refusing it keeps -1 - magnitude off the 128-bit minimum.
        if (magnitude >= (unsigned __int128)std::numeric_limits<__int128>::max()) throw bad();
        m = mantissa.tag() == QCborTag(QCborKnownTags::NegativeBignum) ? -1 - __int128(magnitude)
                                                                        : __int128(magnitude);
    } else {
        throw bad();
    }
    // A positive exponent is multiplied into the mantissa, because the scale handed on is never
    // negative: [2, 5] becomes 500 with scale 0. A product beyond 128 bits is refused rather than
    // wrapped.
    for (qint64 e = 0; e < exponent; ++e)
        if (__builtin_mul_overflow(m, 10, &m)) throw bad();
    return TBcd::FromMantissa(m, int(qMax<qint64>(0, -exponent)));
}

} // namespace

QCborValue VariantToCbor(const QVariant& value) {
    // Unassigned and null are separate states for the program, so they take separate CBOR values
    // and CborToVariant restores each. Both tests come before the switch, so an empty or null
    // value never reaches a conversion.
    if (VarIsEmpty(value)) return QCborValue(QCborSimpleType::Undefined);
    if (VarIsNull(value)) return QCborValue(nullptr);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QCborValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // CBOR integers are held here as signed 64-bit numbers, so anything above 2^63 - 1 goes as
        // a double. It arrives as a double as well, rounded to the precision of one.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) return QCborValue(double(u));
        return QCborValue(qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QCborValue(value.toDouble());
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::QChar:
        return QCborValue(QString(value.toChar()));
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    case QMetaType::QDate:
        // An invalid date becomes null instead of reaching PutDate, which would throw on its year
        // 0. The date-time and time cases do the same, and for times it also keeps the -1 parts
        // away from PutDigits.
        if (!value.toDate().isValid()) return QCborValue(nullptr);
        return QCborValue(QCborTag(kTagDate), TextOf<QDate, PutDate>(value.toDate()));
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid()) return QCborValue(nullptr);
        return QCborValue(QCborTag(kTagDateTime), TextOf<QDateTime, PutDateTime>(value.toDateTime()));
    case QMetaType::QTime:
        if (!value.toTime().isValid()) return QCborValue(nullptr);
        return QCborValue(QCborTag(kTagTime), TextOf<QTime, PutTime>(value.toTime()));
    // Lists and maps call back into this function for their elements, so nested values may be of
    // any kind accepted here, and one that is not stops the whole conversion.
    case QMetaType::QVariantList:
        return VariantsToCbor(value.toList());
    case QMetaType::QStringList: {
        QCborArray a;
        for (const QString& s : value.toStringList())
            a.append(s);
        return a;
    }
    case QMetaType::QVariantMap: {
        QCborMap m;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            m.insert(it.key(), VariantToCbor(it.value()));
        return m;
    }
    default:
        break;
    }
    // TBcd has no case in the switch, so it is recognised here, ahead of the text fallback, to
    // travel as a number and not as a string.
    if (VarIsBcd(value)) return DecimalToCbor(value.value<TBcd>());
    // Other types that can become text are sent as plain strings, and the receiver gets a string:
    // the original type is not recorded.
    if (value.canConvert<QString>()) return QCborValue(value.toString());
    throw EConvertError(
        QStringLiteral("Tipo de valor no transmisible: %1").arg(QString::fromLatin1(value.typeName())));
}

QVariant CborToVariant(const QCborValue& value) {
    switch (value.type()) {
    case QCborValue::Undefined:
        return Unassigned();
    case QCborValue::Null:
        return Null();
    case QCborValue::False:
        return QVariant(false);
    case QCborValue::True:
        return QVariant(true);
    case QCborValue::Integer: {
        const qint64 n = value.toInteger();
        // The width of the sender's integer is not on the wire, so the value alone picks the type:
        // 5 comes back as int even if it left as a 64-bit number, while 2147483648 comes back as
        // qlonglong. PacketReader::CommonCell applies the same rule and must stay in step.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return QVariant(int(n));
        return QVariant(qlonglong(n));
    }
    case QCborValue::Double:
        return QVariant(value.toDouble());
    case QCborValue::String:
        return QVariant(value.toString());
    case QCborValue::ByteArray:
        return QVariant(value.toByteArray());
    case QCborValue::Array:
        return QVariant(CborToVariants(value));
    case QCborValue::Map: {
        QVariantMap map;
        const QCborMap m = value.toMap();
        // Variant maps are keyed by text, so a key of another type reads as an empty name.
        for (auto it = m.begin(); it != m.end(); ++it)
            map.insert(it.key().toString(), CborToVariant(it.value()));
        return map;
    }
    case QCborValue::DateTime:
        return value.toDateTime(); // standard tags from other writers
    case QCborValue::Tag: {
        const quint64 tag = quint64(value.tag());
        // Content that is not text reads as empty, which the date and time checks below refuse.
        // The decimal case takes the tagged value itself, since its content is an array.
        const QString text = value.taggedValue().toString();
        if (tag == kTagDate) {
            QDate d;
            // The exact length is tested here because ParseDate accepts trailing text. The time
            // case below tests for 12 for the same reason.
            if (text.size() != 10 || !ParseDate(QStringView(text), d))
                throw EConvertError(QStringLiteral("Fecha inválida en el mensaje: %1").arg(text));
            return d;
        }
        if (tag == kTagTime) {
            QTime t;
            if (text.size() != 12 || !ParseTime(QStringView(text), t))
                throw EConvertError(QStringLiteral("Hora inválida en el mensaje: %1").arg(text));
            return t;
        }
        if (tag == kTagDateTime) return ParseDateTimeText(text);
        if (tag == quint64(QCborKnownTags::Decimal)) return VarFromBcd(CborToDecimal(value.taggedValue()));
        throw EConvertError(QStringLiteral("Etiqueta CBOR desconocida: %1").arg(tag));
    }
    default:
        break;
    }
    throw EConvertError(QStringLiteral("Valor CBOR no admitido (tipo %1)").arg(int(value.type())));
}

QCborArray VariantsToCbor(const QVariantList& values) {
    QCborArray a;
    for (const QVariant& v : values)
        a.append(VariantToCbor(v));
    return a;
}

// A value that is not an array gives an empty list and no error, so callers that need a certain
// number of cells must count them.
QVariantList CborToVariants(const QCborValue& value) {
    QVariantList list;
    const QCborArray a = value.toArray();
    list.reserve(a.size());
    for (const QCborValue& v : a)
        list.append(CborToVariant(v));
    return list;
}

namespace {
// Single bits combined in one integer of a field description. The values are part of the wire
// format: changing one makes the two ends misread each other's fields.
enum FieldFlag : int { kRequired = 1, kReadOnly = 2, kInKey = 4 };
}

// A field travels by position, as five elements without names, so this order and the one read in
// CborToFieldDescs must change together.
QCborArray FieldDescsToCbor(const QList<TFieldDesc>& fields) {
    QCborArray a;
    for (const TFieldDesc& f : fields) {
        // A required field that belongs to the key gets 1 | 4 = 5.
        const int flags =
            (f.Required ? kRequired : 0) | (f.ReadOnly ? kReadOnly : 0) | (f.InKey ? kInKey : 0);
        // The data type goes as the number of its enumerator, so both ends must number the types
        // alike.
        a.append(QCborArray{f.Name, int(f.DataType), f.Size, f.Precision, flags});
    }
    return a;
}

QList<TFieldDesc> CborToFieldDescs(const QCborValue& value) {
    QList<TFieldDesc> fields;
    for (const QCborValue& item : value.toArray()) {
        const QCborArray a = item.toArray();
        // Fewer than five elements is an error, since the missing ones would silently read as
        // zero; extra elements at the end are ignored.
        if (a.size() < 5)
            throw EConvertError(QStringLiteral("Descripción de campo incompleta en el mensaje"));
        TFieldDesc f;
        f.Name = a.at(0).toString();
        f.DataType = TFieldType(a.at(1).toInteger());
        f.Size = int(a.at(2).toInteger());
        f.Precision = int(a.at(3).toInteger());
        const int flags = int(a.at(4).toInteger());
        f.Required = flags & kRequired;
        f.ReadOnly = flags & kReadOnly;
        f.InKey = flags & kInKey;
        fields.append(f);
    }
    return fields;
}

// The named form of a packet, a map with "fields" and "rows". EncodeDataPacket produces a
// different layout, an array without names, and neither decoder reads the other's output.
QCborMap DataPacketToCbor(const TDataPacketData& packet) {
    QCborArray rows;
    for (const QVariantList& row : packet.Rows)
        rows.append(VariantsToCbor(row));
    return QCborMap{{QStringLiteral("fields"), FieldDescsToCbor(packet.Fields)},
                    {QStringLiteral("rows"), rows}};
}

TDataPacketData CborToDataPacket(const QCborValue& value) {
    TDataPacketData packet;
    // A missing "fields" or "rows" entry reads as an empty list, so a map without them yields an
    // empty packet.
    packet.Fields = CborToFieldDescs(value[QStringLiteral("fields")]);
    const QCborArray rows = value[QStringLiteral("rows")].toArray();
    packet.Rows.reserve(rows.size());
    for (const QCborValue& row : rows)
        packet.Rows.append(CborToVariants(row));
    return packet;
}

namespace {

// The packet of a fetch is written and read by hand, straight between its bytes and the cells:
// it is most of what a fetch moves, and a general CBOR writer or reader costs more per cell than
// building the cell itself. Cells of the uncommon kinds go through the value form.

constexpr quint8 kMajorUnsigned = 0, kMajorNegative = 1, kMajorBytes = 2, kMajorText = 3, kMajorArray = 4,
                 kMajorMap = 5, kMajorTag = 6, kMajorSimple = 7;
// Complete first bytes, not arguments: the major type fills the upper three bits (7 << 5 = 0xE0)
// and the lower five select the value, so 20 gives 0xF4 for false and 27, which announces eight
// more bytes, gives 0xFB for a double.
constexpr quint8 kFalse = 0xF4, kTrue = 0xF5, kNull = 0xF6, kUndefined = 0xF7, kDouble = 0xFB, kBreak = 0xFF;

/// The bytes of a head (major type and argument) in its shortest form.
int HeadSize(quint64 value) {
    // Must agree with PutHead for each value, because PacketWriter::Text and the splicing
    // EncodeFrame compute positions from it: 23 takes 1 byte, 24 takes 2, 300 takes 3.
    return value < 24 ? 1 : value <= 0xFF ? 2 : value <= 0xFFFF ? 3 : value <= 0xFFFFFFFFu ? 5 : 9;
}

/// Writes a head in its shortest form at out; returns its size.
int PutHead(char* out, quint8 major, quint64 value) {
    // The major type sits in the upper three bits; the lower five hold the value itself below 24,
    // or 24 to 27 for an argument of 1, 2, 4 or 8 big-endian bytes. A text of 5 bytes starts with
    // 0x65, one of 300 with 0x79 0x01 0x2C. The caller provides up to 9 bytes of room.
    const char type = char(major << 5);
    if (value < 24) {
        out[0] = char(type | char(value));
        return 1;
    }
    if (value <= 0xFF) {
        out[0] = char(type | 24);
        out[1] = char(value);
        return 2;
    }
    if (value <= 0xFFFF) {
        out[0] = char(type | 25);
        qToBigEndian<quint16>(quint16(value), out + 1);
        return 3;
    }
    if (value <= 0xFFFFFFFFu) {
        out[0] = char(type | 26);
        qToBigEndian<quint32>(quint32(value), out + 1);
        return 5;
    }
    out[0] = char(type | 27);
    qToBigEndian<quint64>(value, out + 1);
    return 9;
}

/// Room an encoded packet keeps before its first byte, for the head of the frame that carries it.
constexpr qsizetype kFrameHeadRoom = 64;

// Appends CBOR to one growing buffer. The buffer is sized ahead of need, and FSize, not the
// array's own size, marks where the next byte goes: each method asks Room for space, writes there
// and then advances FSize. Nesting is not tracked, so the caller must write exactly as many items
// as each array head announced.
class PacketWriter {
public:
    explicit PacketWriter(qsizetype expected) { FBytes.resize(kFrameHeadRoom + qMax<qsizetype>(expected, 256)); }

    // Ends the use of the writer: the buffer is moved out while FSize keeps its value, so nothing
    // may be written afterwards.
    QByteArray Take() {
        FBytes.truncate(FSize);
        FBytes.remove(0, kFrameHeadRoom); // leaves the room free before the data
        return std::move(FBytes);
    }

    void Head(quint8 major, quint64 value) {
        // Nine bytes is the longest head; FSize advances only by those actually used.
        char* out = Room(9);
        FSize += PutHead(out, major, value);
    }

    // CBOR stores a negative n as -1 - n, so -5 is written with argument 4, as the single byte
    // 0x24. The lowest 64-bit value maps to the highest one, with no overflow.
    void Integer(qint64 n) { Head(n < 0 ? kMajorNegative : kMajorUnsigned, n < 0 ? quint64(-1 - n) : quint64(n)); }

    // Takes bytes that are already one complete CBOR item and copies them in unchanged.
    void Raw(const QByteArray& bytes) {
        std::memcpy(Room(bytes.size()), bytes.constData(), size_t(bytes.size()));
        FSize += bytes.size();
    }

    // Writes exactly one item whatever the type. Common types are written directly; a case that
    // breaks out of the switch has written nothing yet, so the value form at the end can still
    // take the cell.
    void Cell(const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            Byte(kUndefined);
            return;
        case QMetaType::Nullptr:
            Byte(kNull);
            return;
        case QMetaType::Bool:
            Byte(v.toBool() ? kTrue : kFalse);
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            Integer(v.toLongLong());
            return;
        case QMetaType::Double: {
            char* out = Room(9);
            out[0] = char(kDouble);
            qToBigEndian<double>(v.toDouble(), out + 1);
            FSize += 9;
            return;
        }
        case QMetaType::QString:
            // Reads the string inside the variant in place, which spares a QString for each text
            // cell.
            Text(*static_cast<const QString*>(v.constData()));
            return;
        case QMetaType::QDate:
            // An invalid date falls through to the value form, which sends it as null.
            if (v.toDate().isValid()) return Tagged<QDate, PutDate>(kTagDate, v.toDate());
            break;
        case QMetaType::QDateTime:
            if (v.toDateTime().isValid()) return Tagged<QDateTime, PutDateTime>(kTagDateTime, v.toDateTime());
            break;
        default:
            // Decimal answers false before it writes anything, so a mantissa over 64 bits can
            // still go out as a bignum through the value form.
            if (VarIsBcd(v) && Decimal(*static_cast<const TBcd*>(v.constData()))) return;
            break;
        }
        Raw(VariantToCbor(v).toCbor());
    }

private:
    // Only reserves: the position moves when the caller adds to FSize. The pointer is good until
    // the next call, which may reallocate the buffer. Growth at least doubles it, so that many
    // small writes cause few reallocations.
    char* Room(qsizetype size) {
        if (FSize + size > FBytes.size()) FBytes.resize(qMax(FBytes.size() * 2, FSize + size));
        return FBytes.data() + FSize;
    }

    void Byte(quint8 b) {
        *Room(1) = char(b);
        ++FSize;
    }

    void Text(QStringView text) {
        // Encoded behind a head long enough for the longest form, then moved up to the shortest head.
        const qsizetype longest = text.size() * 3;
        // UTF-8 needs at most 3 bytes per UTF-16 unit, as a surrogate pair takes 4 bytes for its
        // two units. This head size is therefore never too small for the final length.
        const int room = HeadSize(quint64(longest));
        char* out = Room(room + longest);
        const qsizetype size = FUtf8.appendToBuffer(out + room, text) - (out + room);
        const int head = HeadSize(quint64(size));
        // Ten ASCII letters may take 30 bytes, so 2 are kept for the head; they take 10, which
        // needs a head of 1, and the text shifts back one byte. Source and target overlap, hence
        // memmove. The head is written after the move, once its size is settled.
        if (head < room) std::memmove(out + head, out + room, size_t(size));
        PutHead(out, kMajorText, quint64(size));
        FSize += head + size;
    }

    /// A decimal whose mantissa fits 64 bits as its fraction; false for a longer one.
    bool Decimal(const TBcd& value) {
        // The range is tested before the first Head, so a false result leaves the output untouched
        // for the fallback in Cell.
        const __int128 m = value.Mantissa();
        if (m < std::numeric_limits<qint64>::min() || m > std::numeric_limits<qint64>::max()) return false;
        Head(kMajorTag, quint64(QCborKnownTags::Decimal));
        Head(kMajorArray, 2);
        Integer(-value.Scale());
        Integer(qint64(m));
        return true;
    }

    template <typename Value, void (*Put)(WireText&, const Value&)>
    void Tagged(quint64 tag, const Value& value) {
        // The text is built aside first because its length has to be in the head that precedes it.
        // It is pure ASCII, so its count of characters is also its count of UTF-8 bytes.
        WireText text;
        Put(text, value);
        Head(kMajorTag, tag);
        Head(kMajorText, quint64(text.Size));
        std::memcpy(Room(text.Size), text.Chars, size_t(text.Size));
        FSize += text.Size;
    }

    QByteArray FBytes;
    // Index of the next byte to write, counted from the start of the buffer and so including the
    // head room.
    qsizetype FSize = kFrameHeadRoom;
    QStringEncoder FUtf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

[[noreturn]] void BadPacket() {
    throw EConvertError(QStringLiteral("Paquete de datos inválido en el mensaje"));
}

// A cursor over the bytes of one packet. It keeps pointers into the array and no copy, so the
// array must outlive the reader and stay unchanged. Methods that return an optional may leave the
// position moved when they return nothing; Cell depends on restoring it.
class PacketReader {
public:
    explicit PacketReader(const QByteArray& bytes)
        : FPos(reinterpret_cast<const quint8*>(bytes.constData())), FEnd(FPos + bytes.size()) {}

    /// Reads the head of an array: its length, or -1 when it ends with a break.
    qint64 ArrayHead() {
        quint8 major = 0;
        quint64 value = 0;
        const int size = PeekHead(major, value);
        if (major != kMajorArray) BadPacket();
        FPos += size;
        // Low bits of 31 mean an array without a stated length. The size test is needed because
        // with a longer head the byte before the position belongs to the argument.
        if (size == 1 && (*(FPos - 1) & 31) == 31) return -1;
        // This also limits what DecodeDataPacket reserves: a head cannot announce more items than
        // there are bytes left.
        if (value > quint64(FEnd - FPos)) BadPacket(); // every item takes a byte at least
        return qint64(value);
    }

    /// True when an array read with ArrayHead has another item; consumes its break.
    bool HasNext(qint64 length, qint64 index) {
        // With a stated length only the index counts. Without one the index is ignored and the
        // next byte decides; since the break is consumed, the call must not be repeated after it
        // has answered false.
        if (length >= 0) return index < length;
        if (FPos >= FEnd) BadPacket();
        if (*FPos != kBreak) return true;
        ++FPos;
        return false;
    }

    bool AtEnd() const { return FPos == FEnd; }

    // Reads one item of any kind with Qt's reader, starting at the current position, and advances
    // by what that reader used, so quick and general reads can alternate.
    QCborValue Value() {
        QCborStreamReader r(FPos, FEnd - FPos);
        QCborValue value = QCborValue::fromCbor(r);
        if (r.lastError() != QCborError::NoError)
            throw EConvertError(QStringLiteral("Paquete de datos CBOR inválido: %1").arg(r.lastError().toString()));
        FPos += r.currentOffset();
        return value;
    }

    QVariant Cell() {
        // CommonCell may already have passed a tag or a head when it gives up, so the general
        // reader has to start again from the remembered position.
        const quint8* start = FPos;
        if (std::optional<QVariant> value = CommonCell()) return std::move(*value);
        FPos = start;
        return CborToVariant(Value());
    }

private:
    /// The size of the head at the current position and its major type and argument (an
    /// indefinite length reads as 0 with a head of 1). Throws when the bytes end inside it.
    int PeekHead(quint8& major, quint64& value) const {
        // Only looks: the caller advances by the returned size once it accepts the item. 0x19 0x01
        // 0x2C gives major 0, value 300 and size 3.
        if (FPos >= FEnd) BadPacket();
        major = *FPos >> 5;
        const quint8 info = *FPos & 31;
        if (info < 24 || info == 31) {
            // The value alone cannot tell an indefinite length from a real 0; callers that care
            // must look at the low five bits of the first byte themselves.
            value = info == 31 ? 0 : info;
            return 1;
        }
        if (info > 27) BadPacket();
        // Low bits 24, 25, 26 and 27 announce 1, 2, 4 and 8 bytes; 28 to 30 are reserved in CBOR
        // and were refused above.
        const int bytes = 1 << (info - 24);
        if (FEnd - FPos < 1 + bytes) BadPacket();
        value = 0;
        for (int i = 1; i <= bytes; ++i)
            value = (value << 8) | FPos[i];
        return 1 + bytes;
    }

    /// A definite text string at the current position, consumed; nothing when there is none.
    std::optional<QByteArrayView> TextBytes() {
        quint8 major = 0;
        quint64 size = 0;
        const int head = PeekHead(major, size);
        // Sizes are compared as unsigned 64-bit numbers before any narrowing, so a huge announced
        // length is rejected here instead of wrapping. Text sent in chunks is left to the general
        // reader.
        if (major != kMajorText || (head == 1 && (*FPos & 31) == 31) || size > quint64(FEnd - FPos - head))
            return std::nullopt;
        // A view into the packet, with no copy; it is valid as long as the packet's bytes are.
        const QByteArrayView text(FPos + head, qsizetype(size));
        FPos += head + qsizetype(size);
        return text;
    }

    /// An integer of 64 bits at the current position, consumed; nothing for anything else.
    std::optional<qint64> Integer() {
        quint8 major = 0;
        quint64 value = 0;
        const int head = PeekHead(major, value);
        // A magnitude above 2^63 - 1 does not fit the result, so it is left to the general reader.
        // Below that, -1 - value cannot overflow.
        if ((major != kMajorUnsigned && major != kMajorNegative) || value > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        FPos += head;
        return major == kMajorNegative ? -1 - qint64(value) : qint64(value);
    }

    /// A decimal fraction with no positive exponent and a 64-bit mantissa, after its tag.
    std::optional<QVariant> Decimal() {
        // Only the array head of exactly two items, 0x82, is taken. The bytes 82 21 19 04 E2 read
        // as exponent -2 and mantissa 1250, that is, scale 2.
        if (FPos >= FEnd || *FPos != quint8((kMajorArray << 5) | 2)) return std::nullopt;
        ++FPos;
        const std::optional<qint64> exponent = Integer();
        // Positive exponents need the multiplication that CborToDecimal does. A bignum mantissa
        // starts with a tag, so Integer declines it and it goes the same way.
        if (!exponent || *exponent > 0 || *exponent < -TBcd::MaxDigits) return std::nullopt;
        const std::optional<qint64> mantissa = Integer();
        if (!mantissa) return std::nullopt;
        return VarFromBcd(TBcd::FromMantissa(*mantissa, int(-*exponent)));
    }

    /// The cell when it is of a common kind and well formed; anything else is left to the
    /// general reader, which also tells what is wrong.
    std::optional<QVariant> CommonCell() {
        // The results must equal what CborToVariant gives for the same bytes, or the type of a
        // cell would depend on which route read it.
        quint8 major = 0;
        quint64 value = 0;
        const int head = PeekHead(major, value); // throws at the end of the bytes
        const quint8 initial = *FPos;
        switch (major) {
        case kMajorUnsigned:
        case kMajorNegative: {
            const std::optional<qint64> n = Integer();
            if (!n) return std::nullopt;
            if (*n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
                return QVariant(int(*n));
            return QVariant(qlonglong(*n));
        }
        case kMajorText: {
            const std::optional<QByteArrayView> bytes = TextBytes();
            if (!bytes) return std::nullopt;
            // The string is sized for the worst case and decoded into directly, then cut to the
            // real length. That saves a second buffer for each text cell.
            QString text(FUtf8.requiredSpace(bytes->size()), Qt::Uninitialized);
            const QChar* end = FUtf8.appendToBuffer(text.data(), *bytes);
            if (FUtf8.hasError()) return std::nullopt;
            text.truncate(end - text.constData());
            return QVariant(std::move(text));
        }
        case kMajorTag: {
            // From here on a failure leaves the position behind the tag, which Cell undoes. Times
            // are not handled here: their tag is turned down below and they take the value form.
            FPos += head;
            if (value == quint64(QCborKnownTags::Decimal)) return Decimal();
            if (value != kTagDate && value != kTagDateTime) return std::nullopt;
            const std::optional<QByteArrayView> bytes = TextBytes();
            if (!bytes) return std::nullopt;
            // Viewing the bytes as Latin-1 avoids decoding them. The expected text is ASCII, and
            // any other byte fails the digit and separator tests of the parsers.
            const QLatin1StringView text(bytes->data(), bytes->size());
            if (value == kTagDate) {
                QDate date;
                if (text.size() != 10 || !ParseDate(text, date)) return std::nullopt;
                return QVariant(date);
            }
            QDateTime dateTime;
            if (!ParseDateTime(text, dateTime)) return std::nullopt;
            return QVariant(dateTime);
        }
        case kMajorSimple:
            // Major type 7 covers constants and floating-point numbers alike, so the whole first
            // byte decides.
            switch (initial) {
            case kFalse:
            case kTrue:
                ++FPos;
                return QVariant(initial == kTrue);
            case kNull:
                ++FPos;
                return Null();
            case kUndefined:
                ++FPos;
                return Unassigned();
            case kDouble:
                // The head of a double is 9 bytes including the number itself, and PeekHead has
                // made sure they are present, so after the step the number is the 8 bytes just
                // behind the position. Shorter floats go to the general reader.
                FPos += head;
                return QVariant(qFromBigEndian<double>(FPos - 8));
            default:
                // Other simple values mean nothing here: unassigned, as the value form reads them.
                if ((initial & 31) > 24) return std::nullopt;
                FPos += head;
                return Unassigned();
            }
        default:
            return std::nullopt;
        }
    }

    // Next unread byte; it never passes FEnd, because lengths are checked before each advance.
    const quint8* FPos;
    const quint8* FEnd;
    // After an error it flags every text, which the general reader then reads (and refuses).
    QStringDecoder FUtf8{QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

} // namespace

QByteArray EncodeDataPacket(const TDataPacketData& packet) {
    // More than a row of short texts and numbers takes, so that the buffer seldom grows; what is
    // never written is never touched.
    const qsizetype columns = packet.Fields.isEmpty() ? 1 : packet.Fields.size();
    // For 1000 rows of 8 columns this reserves 1024 + 1000 * 8 * 16 = 129024 bytes. It is only an
    // estimate; Room grows the buffer when it falls short.
    PacketWriter w(1024 + packet.Rows.size() * columns * 16);
    // The layout is [fields, rows] by position, each row being an array of cells. DecodeDataPacket
    // reads the parts in this order.
    w.Head(kMajorArray, 2);
    w.Raw(FieldDescsToCbor(packet.Fields).toCborValue().toCbor());
    w.Head(kMajorArray, quint64(packet.Rows.size()));
    for (const QVariantList& row : packet.Rows) {
        // Each row states its own length, so a row that differs from the number of fields is
        // carried as it is.
        w.Head(kMajorArray, quint64(row.size()));
        for (const QVariant& v : row)
            w.Cell(v);
    }
    return w.Take();
}

TDataPacketData DecodeDataPacket(const QByteArray& bytes) {
    PacketReader r(bytes);
    TDataPacketData packet;
    // Each array, from the outer one down to the cells, may have a stated length or end with a
    // break; HasNext hides the difference, and asking it before each part keeps a short packet
    // from being misread.
    const qint64 parts = r.ArrayHead();
    if (!r.HasNext(parts, 0)) BadPacket();
    packet.Fields = CborToFieldDescs(r.Value());
    if (!r.HasNext(parts, 1)) BadPacket();
    const qint64 rows = r.ArrayHead();
    // An indefinite array reports -1, so there is no count to reserve for and the list grows as it
    // is read.
    if (rows > 0) packet.Rows.reserve(qsizetype(rows));
    for (qint64 i = 0; r.HasNext(rows, i); ++i) {
        const qint64 cells = r.ArrayHead();
        QVariantList row;
        if (cells > 0) row.reserve(qsizetype(cells));
        for (qint64 c = 0; r.HasNext(cells, c); ++c)
            row.append(r.Cell());
        packet.Rows.append(std::move(row));
    }
    // The packet is the whole byte string: a third part or bytes after it are not ours to skip.
    if (r.HasNext(parts, 2) || !r.AtEnd()) BadPacket();
    return packet;
}

QCborMap DeltaToCbor(const TDeltaPacket& delta) {
    // A change record travels as [status, old values, new values] by position; CborToDelta reads
    // it in the same order.
    QCborArray records;
    for (const TDeltaRecord& r : delta.Records)
        records.append(QCborArray{int(r.Status), VariantsToCbor(r.OldValues), VariantsToCbor(r.NewValues)});
    return QCborMap{{QStringLiteral("fields"), FieldDescsToCbor(delta.Fields)},
                    {QStringLiteral("records"), records}};
}

TDeltaPacket CborToDelta(const QCborValue& value) {
    TDeltaPacket delta;
    delta.Fields = CborToFieldDescs(value[QStringLiteral("fields")]);
    for (const QCborValue& item : value[QStringLiteral("records")].toArray()) {
        const QCborArray a = item.toArray();
        // Without this test the missing value lists would read as empty ones and the change would
        // look complete. Elements past the third are ignored.
        if (a.size() < 3) throw EConvertError(QStringLiteral("Registro de cambios incompleto en el mensaje"));
        TDeltaRecord r;
        r.Status = TUpdateStatus(a.at(0).toInteger());
        r.OldValues = CborToVariants(a.at(1));
        r.NewValues = CborToVariants(a.at(2));
        delta.Records.append(r);
    }
    return delta;
}

QCborArray RecordErrorsToCbor(const QList<TRecordError>& errors) {
    QCborArray a;
    // By position: record index, message, error code and the current values of the record.
    for (const TRecordError& e : errors)
        a.append(QCborArray{e.RecordIndex, e.Message, e.ErrorCode, VariantsToCbor(e.CurrentValues)});
    return a;
}

QList<TRecordError> CborToRecordErrors(const QCborValue& value) {
    QList<TRecordError> errors;
    for (const QCborValue& item : value.toArray()) {
        const QCborArray a = item.toArray();
        if (a.size() < 4) throw EConvertError(QStringLiteral("Error de registro incompleto en el mensaje"));
        TRecordError e;
        e.RecordIndex = int(a.at(0).toInteger());
        e.Message = a.at(1).toString();
        e.ErrorCode = int(a.at(2).toInteger());
        e.CurrentValues = CborToVariants(a.at(3));
        errors.append(e);
    }
    return errors;
}

QCborArray ParamsToCbor(const QList<TParamValue>& params) {
    QCborArray a;
    // The data type goes along with the value because the CBOR value alone does not preserve it,
    // above all for a null parameter.
    for (const TParamValue& p : params)
        a.append(QCborArray{p.Name, int(p.DataType), VariantToCbor(p.Value)});
    return a;
}

QList<TParamValue> CborToParams(const QCborValue& value) {
    QList<TParamValue> params;
    for (const QCborValue& item : value.toArray()) {
        const QCborArray a = item.toArray();
        if (a.size() < 3) throw EConvertError(QStringLiteral("Parámetro incompleto en el mensaje"));
        params.append(
            TParamValue{a.at(0).toString(), TFieldType(a.at(1).toInteger()), CborToVariant(a.at(2))});
    }
    return params;
}

// Carries no id, since it concerns the connection and not one request. IsConnectionError
// recognises it by exactly that, so adding an id here would turn it into an ordinary reply.
QCborMap ConnectionErrorMessage(const QString& reason) {
    return QCborMap{{WireKey::Ok, false}, {WireKey::Fatal, true}, {WireKey::Error, reason}};
}

bool IsConnectionError(const QCborMap& message) {
    // A missing entry reads as false, so ordinary messages fail the first test. A fatal reply to a
    // particular request has an id and is not counted.
    return message.value(WireKey::Fatal).toBool() && !message.contains(WireKey::Id);
}

QByteArray EncodeFrame(const QCborMap& message) {
    // Written behind room for the length rather than copied after it.
    QByteArray frame(4, Qt::Uninitialized);
    {
        QBuffer buffer(&frame);
        // Append makes the writer start behind the four reserved bytes. The enclosing block ends
        // the writer and the buffer before the array they write to is used again.
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        message.toCborValue().toCbor(writer);
    }
    // Both the limit and the prefix count the payload alone, without the four bytes of the prefix;
    // TFrameReader::Next counts the same way.
    const qsizetype size = frame.size() - 4;
    if (size > kMaxFrameSize)
        throw EInvalidArgument(QStringLiteral("El mensaje de %1 bytes excede el límite de %2 bytes")
                                   .arg(size)
                                   .arg(kMaxFrameSize));
    qToBigEndian<quint32>(quint32(size), frame.data());
    return frame;
}

// Gives the frame of the message with the bytes stored under the key, without passing them through
// a CBOR writer. The frame is assembled around the byte array, which is taken by value so that a
// caller can move it in.
QByteArray EncodeFrame(const QCborMap& message, const QString& key, QByteArray bytes) {
    QCborMap rest = message;
    // An entry that already has this key is dropped, as the key would otherwise appear twice in
    // the map.
    rest.remove(key);
    const QByteArray entries = rest.toCborValue().toCbor();
    // The remaining entries are encoded as a map of their own, whose head has to go because the
    // final map has one entry more. With three other entries, the head 0xA3 is skipped and 0xA4 is
    // written in its place.
    const int restHead = HeadSize(quint64(rest.size()));
    const QByteArray keyText = key.toUtf8();
    // Before the bytes: the length, the map's head, the key and the byte string's head; after
    // them the other entries.
    QByteArray head(4 + 9 + 9 + keyText.size() + 9, Qt::Uninitialized);
    char* out = head.data() + 4;
    out += PutHead(out, kMajorMap, quint64(rest.size() + 1));
    out += PutHead(out, kMajorText, quint64(keyText.size()));
    std::memcpy(out, keyText.constData(), size_t(keyText.size()));
    out += keyText.size();
    out += PutHead(out, kMajorBytes, quint64(bytes.size()));
    // The array was sized for the longest heads; the unused tail must go before the sizes are
    // added up.
    head.truncate(out - head.constData());
    // The payload is the head without its 4-byte prefix, the bytes, and the other entries without
    // their old map head.
    const qsizetype size = head.size() - 4 + bytes.size() + entries.size() - restHead;
    if (size > kMaxFrameSize)
        throw EInvalidArgument(QStringLiteral("El mensaje de %1 bytes excede el límite de %2 bytes")
                                   .arg(size)
                                   .arg(kMaxFrameSize));
    qToBigEndian<quint32>(quint32(size), head.data());
    // The head has at most 31 bytes plus the key, so with a key of up to 33 bytes it fits in the
    // 64 that PacketWriter leaves in front of its data, and the packet need not move.
    bytes.prepend(head);
    bytes.append(QByteArrayView(entries).sliced(restHead));
    return bytes;
}

QCborMap DecodeFramePayload(const QByteArray& payload) {
    QCborStreamReader reader(payload);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        throw EConvertError(QStringLiteral("Mensaje CBOR inválido: %1").arg(reader.lastError().toString()));
    // A frame holds exactly one item. Bytes left after it mean that the length and the content
    // disagree, so the message is refused as a whole.
    if (reader.currentOffset() != payload.size())
        throw EConvertError(QStringLiteral("Mensaje CBOR con datos sobrantes"));
    if (!value.isMap()) throw EConvertError(QStringLiteral("El mensaje no es un mapa CBOR"));
    return value.toMap();
}

std::optional<QByteArray> TFrameReader::Next() {
    if (Pending() < 4) return std::nullopt;
    // The length is read without consuming it, so a frame that is still incomplete is looked at
    // afresh on the next call.
    const quint32 length = qFromBigEndian<quint32>(FBuffer.constData() + FOffset);
    // Tested before waiting for the payload, so an oversized frame is refused as soon as its four
    // length bytes are in, not after it has been buffered. Nothing is consumed before the
    // exception.
    if (qint64(length) > FMaxFrameSize)
        throw EConvertError(
            QStringLiteral("Trama de %1 bytes excede el límite de %2 bytes").arg(length).arg(FMaxFrameSize));
    if (Pending() < 4 + qsizetype(length)) return std::nullopt;
    if (FOffset == 0 && FBuffer.size() == 4 + qsizetype(length)) {
        // The buffer is this frame alone (as a large reply is): handed over, not copied.
        QByteArray payload = std::move(FBuffer);
        // A moved-from array has no promised content, so it is set to empty explicitly. The offset
        // is already 0 on this path.
        FBuffer = QByteArray();
        payload.remove(0, 4);
        return payload;
    }
    QByteArray payload = FBuffer.mid(FOffset + 4, length);
    // Frames are consumed by moving the offset, which avoids shifting the rest of the buffer for
    // each small frame.
    FOffset += 4 + qsizetype(length);
    // Drop consumed bytes once they dominate the buffer, so long streams do not grow it.
    if (FOffset == FBuffer.size()) {
        FBuffer.clear();
        FOffset = 0;
    } else if (FOffset > 65536 && FOffset * 2 > FBuffer.size()) {
        // Reached only when more bytes have been consumed than remain, so the shift costs less
        // than what was already read: with an offset of 70000 a buffer of 200000 bytes stays, one
        // of 130000 is compacted.
        FBuffer.remove(0, FOffset);
        FOffset = 0;
    }
    return payload;
}
