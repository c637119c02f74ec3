#include "platform/remote/WireFormat.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

namespace {

// Dates and times are written and read by hand: they are a large share of the cells of a fetch
// and the generic date parser is slow.

void AppendDigits(QString& out, int value, int width) {
    char buffer[8];
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(QLatin1StringView(buffer, width));
}

QString DateText(const QDate& d) {
    if (d.year() < 1 || d.year() > 9999)
        throw EConvertError(QStringLiteral("Fecha fuera del rango transmisible: año %1").arg(d.year()));
    QString text;
    text.reserve(10);
    AppendDigits(text, d.year(), 4);
    text += u'-';
    AppendDigits(text, d.month(), 2);
    text += u'-';
    AppendDigits(text, d.day(), 2);
    return text;
}

QString TimeText(const QTime& t) {
    QString text;
    text.reserve(12);
    AppendDigits(text, t.hour(), 2);
    text += u':';
    AppendDigits(text, t.minute(), 2);
    text += u':';
    AppendDigits(text, t.second(), 2);
    text += u'.';
    AppendDigits(text, t.msec(), 3);
    return text;
}

QString DateTimeText(const QDateTime& dt) {
    QString text = DateText(dt.date()) + u'T' + TimeText(dt.time());
    switch (dt.timeSpec()) {
    case Qt::UTC:
        text += u'Z';
        break;
    case Qt::OffsetFromUTC:
    case Qt::TimeZone: {
        const int offset = dt.offsetFromUtc();
        const int minutes = qAbs(offset) / 60;
        text += offset < 0 ? u'-' : u'+';
        AppendDigits(text, minutes / 60, 2);
        text += u':';
        AppendDigits(text, minutes % 60, 2);
        break;
    }
    case Qt::LocalTime:
        break; // wall time of the database, as the backends return it
    }
    return text;
}

/// The number made of the width digits at pos, or -1.
int Digits(QStringView text, qsizetype pos, int width) {
    if (pos + width > text.size()) return -1;
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const char16_t ch = text[pos + i].unicode();
        if (ch < u'0' || ch > u'9') return -1;
        value = value * 10 + (ch - u'0');
    }
    return value;
}

bool ParseDate(QStringView text, QDate& date) {
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') return false;
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (y < 0 || m < 0 || d < 0) return false;
    date = QDate(y, m, d);
    return date.isValid();
}

bool ParseTime(QStringView text, QTime& time) {
    if (text.size() < 12 || text[2] != u':' || text[5] != u':' || text[8] != u'.') return false;
    const int h = Digits(text, 0, 2), m = Digits(text, 3, 2), s = Digits(text, 6, 2), ms = Digits(text, 9, 3);
    if (h < 0 || m < 0 || s < 0 || ms < 0) return false;
    time = QTime(h, m, s, ms);
    return time.isValid();
}

QDateTime ParseDateTimeText(const QString& text) {
    QDate date;
    QTime time;
    const QStringView view(text);
    if (!ParseDate(view, date) || view.size() < 23 || view[10] != u'T' || !ParseTime(view.mid(11, 12), time))
        throw EConvertError(QStringLiteral("Fecha y hora inválida en el mensaje: %1").arg(text));
    // Local wall time has no zone suffix; everything else keeps its offset.
    const QStringView zone = view.mid(23);
    if (zone.isEmpty()) return LocalDateTime(date, time);
    if (zone == u"Z") return QDateTime(date, time, Qt::UTC);
    const int h = Digits(zone, 1, 2), m = Digits(zone, 4, 2);
    if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || zone[3] != u':' || h < 0 || m < 0)
        throw EConvertError(QStringLiteral("Fecha y hora inválida en el mensaje: %1").arg(text));
    return QDateTime(date, time, Qt::OffsetFromUTC, (zone[0] == u'-' ? -1 : 1) * (h * 3600 + m * 60));
}

/// A decimal as the standard decimal fraction (tag 4): [exponent, mantissa], the mantissa a
/// bignum (tags 2 and 3) when it needs more than 64 bits.
QCborValue DecimalToCbor(const TBcd& value) {
    const __int128 m = value.Mantissa();
    QCborValue mantissa;
    if (m >= std::numeric_limits<qint64>::min() && m <= std::numeric_limits<qint64>::max()) {
        mantissa = QCborValue(qint64(m));
    } else {
        // A negative bignum carries -1 - m.
        unsigned __int128 magnitude = m < 0 ? (unsigned __int128)(-(m + 1)) : (unsigned __int128)m;
        QByteArray bytes;
        while (magnitude > 0) {
            bytes.prepend(char(quint8(magnitude & 0xFF)));
            magnitude >>= 8;
        }
        mantissa = QCborValue(QCborTag(m < 0 ? QCborKnownTags::NegativeBignum : QCborKnownTags::PositiveBignum),
                              bytes);
    }
    return QCborValue(QCborTag(QCborKnownTags::Decimal), QCborArray{-value.Scale(), mantissa});
}

TBcd CborToDecimal(const QCborValue& fraction) {
    const auto bad = [] { return EConvertError(QStringLiteral("Número decimal inválido en el mensaje")); };
    const QCborArray parts = fraction.toArray();
    if (!fraction.isArray() || parts.size() != 2 || !parts.at(0).isInteger()) throw bad();
    const qint64 exponent = parts.at(0).toInteger();
    if (exponent < -TBcd::MaxDigits || exponent > TBcd::MaxDigits) throw bad();
    const QCborValue mantissa = parts.at(1);
    __int128 m = 0;
    if (mantissa.isInteger()) {
        m = mantissa.toInteger();
    } else if (mantissa.isTag() && (mantissa.tag() == QCborTag(QCborKnownTags::PositiveBignum) ||
                                    mantissa.tag() == QCborTag(QCborKnownTags::NegativeBignum))) {
        const QByteArray bytes = mantissa.taggedValue().toByteArray();
        if (!mantissa.taggedValue().isByteArray() || bytes.size() > 16) throw bad();
        unsigned __int128 magnitude = 0;
        for (char b : bytes)
            magnitude = (magnitude << 8) | quint8(b);
        if (magnitude > (unsigned __int128)std::numeric_limits<__int128>::max()) throw bad();
        m = mantissa.tag() == QCborTag(QCborKnownTags::NegativeBignum) ? -1 - __int128(magnitude)
                                                                        : __int128(magnitude);
    } else {
        throw bad();
    }
    for (qint64 e = 0; e < exponent; ++e)
        if (__builtin_mul_overflow(m, 10, &m)) throw bad();
    return TBcd::FromMantissa(m, int(qMax<qint64>(0, -exponent)));
}

} // namespace

QCborValue VariantToCbor(const QVariant& value) {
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
        if (!value.toDate().isValid()) return QCborValue(nullptr);
        return QCborValue(QCborTag(kTagDate), DateText(value.toDate()));
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid()) return QCborValue(nullptr);
        return QCborValue(QCborTag(kTagDateTime), DateTimeText(value.toDateTime()));
    case QMetaType::QTime:
        if (!value.toTime().isValid()) return QCborValue(nullptr);
        return QCborValue(QCborTag(kTagTime), TimeText(value.toTime()));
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
    if (VarIsBcd(value)) return DecimalToCbor(value.value<TBcd>());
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
        for (auto it = m.begin(); it != m.end(); ++it)
            map.insert(it.key().toString(), CborToVariant(it.value()));
        return map;
    }
    case QCborValue::DateTime:
        return value.toDateTime(); // standard tags from other writers
    case QCborValue::Tag: {
        const quint64 tag = quint64(value.tag());
        const QString text = value.taggedValue().toString();
        if (tag == kTagDate) {
            QDate d;
            if (text.size() != 10 || !ParseDate(text, d))
                throw EConvertError(QStringLiteral("Fecha inválida en el mensaje: %1").arg(text));
            return d;
        }
        if (tag == kTagTime) {
            QTime t;
            if (text.size() != 12 || !ParseTime(text, t))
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

QVariantList CborToVariants(const QCborValue& value) {
    QVariantList list;
    const QCborArray a = value.toArray();
    list.reserve(a.size());
    for (const QCborValue& v : a)
        list.append(CborToVariant(v));
    return list;
}

namespace {
enum FieldFlag : int { kRequired = 1, kReadOnly = 2, kInKey = 4 };
}

QCborArray FieldDescsToCbor(const QList<TFieldDesc>& fields) {
    QCborArray a;
    for (const TFieldDesc& f : fields) {
        const int flags =
            (f.Required ? kRequired : 0) | (f.ReadOnly ? kReadOnly : 0) | (f.InKey ? kInKey : 0);
        a.append(QCborArray{f.Name, int(f.DataType), f.Size, f.Precision, flags});
    }
    return a;
}

QList<TFieldDesc> CborToFieldDescs(const QCborValue& value) {
    QList<TFieldDesc> fields;
    for (const QCborValue& item : value.toArray()) {
        const QCborArray a = item.toArray();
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

QCborMap DataPacketToCbor(const TDataPacketData& packet) {
    QCborArray rows;
    for (const QVariantList& row : packet.Rows)
        rows.append(VariantsToCbor(row));
    return QCborMap{{QStringLiteral("fields"), FieldDescsToCbor(packet.Fields)},
                    {QStringLiteral("rows"), rows}};
}

TDataPacketData CborToDataPacket(const QCborValue& value) {
    TDataPacketData packet;
    packet.Fields = CborToFieldDescs(value[QStringLiteral("fields")]);
    const QCborArray rows = value[QStringLiteral("rows")].toArray();
    packet.Rows.reserve(rows.size());
    for (const QCborValue& row : rows)
        packet.Rows.append(CborToVariants(row));
    return packet;
}

namespace {

void WriteVariant(QCborStreamWriter& w, const QVariant& v) {
    // The common cell types directly; everything else through the value form.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        w.append(QCborSimpleType::Undefined);
        return;
    case QMetaType::Nullptr:
        w.append(nullptr);
        return;
    case QMetaType::Bool:
        w.append(v.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        w.append(qint64(v.toLongLong()));
        return;
    case QMetaType::Double:
        w.append(v.toDouble());
        return;
    case QMetaType::QString:
        w.append(v.toString());
        return;
    case QMetaType::QByteArray:
        w.append(v.toByteArray());
        return;
    default:
        VariantToCbor(v).toCbor(w);
        return;
    }
}

QVariant ReadVariant(QCborStreamReader& r) {
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger: {
        const qint64 n = r.toInteger();
        r.next();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return QVariant(int(n));
        return QVariant(qlonglong(n));
    }
    case QCborStreamReader::Double: {
        const double d = r.toDouble();
        r.next();
        return d;
    }
    case QCborStreamReader::String: {
        QString text;
        auto chunk = r.readString();
        while (chunk.status == QCborStreamReader::Ok) {
            text += chunk.data;
            chunk = r.readString();
        }
        if (chunk.status == QCborStreamReader::Error)
            throw EConvertError(QStringLiteral("Texto CBOR inválido"));
        return text;
    }
    case QCborStreamReader::SimpleType: {
        const QCborSimpleType s = r.toSimpleType();
        r.next();
        switch (s) {
        case QCborSimpleType::False:
            return false;
        case QCborSimpleType::True:
            return true;
        case QCborSimpleType::Null:
            return Null();
        default:
            return Unassigned();
        }
    }
    default:
        return CborToVariant(QCborValue::fromCbor(r));
    }
}

void ExpectArray(QCborStreamReader& r) {
    if (!r.isArray()) throw EConvertError(QStringLiteral("Paquete de datos inválido en el mensaje"));
}

} // namespace

QByteArray EncodeDataPacket(const TDataPacketData& packet) {
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    w.startArray(2);
    FieldDescsToCbor(packet.Fields).toCborValue().toCbor(w);
    w.startArray(quint64(packet.Rows.size()));
    for (const QVariantList& row : packet.Rows) {
        w.startArray(quint64(row.size()));
        for (const QVariant& v : row)
            WriteVariant(w, v);
        w.endArray();
    }
    w.endArray();
    w.endArray();
    return bytes;
}

TDataPacketData DecodeDataPacket(const QByteArray& bytes) {
    QCborStreamReader r(bytes);
    TDataPacketData packet;
    ExpectArray(r);
    r.enterContainer();
    packet.Fields = CborToFieldDescs(QCborValue::fromCbor(r));
    ExpectArray(r);
    if (r.isLengthKnown()) packet.Rows.reserve(qsizetype(r.length()));
    r.enterContainer();
    while (r.hasNext()) {
        ExpectArray(r);
        QVariantList row;
        if (r.isLengthKnown()) row.reserve(qsizetype(r.length()));
        r.enterContainer();
        while (r.hasNext())
            row.append(ReadVariant(r));
        r.leaveContainer();
        packet.Rows.append(std::move(row));
    }
    r.leaveContainer();
    r.leaveContainer();
    if (r.lastError() != QCborError::NoError)
        throw EConvertError(
            QStringLiteral("Paquete de datos CBOR inválido: %1").arg(r.lastError().toString()));
    return packet;
}

QCborMap DeltaToCbor(const TDeltaPacket& delta) {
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

QCborMap ConnectionErrorMessage(const QString& reason) {
    return QCborMap{{WireKey::Ok, false}, {WireKey::Fatal, true}, {WireKey::Error, reason}};
}

bool IsConnectionError(const QCborMap& message) {
    return message.value(WireKey::Fatal).toBool() && !message.contains(WireKey::Id);
}

QByteArray EncodeFrame(const QCborMap& message) {
    const QByteArray payload = message.toCborValue().toCbor();
    if (payload.size() > kMaxFrameSize)
        throw EInvalidArgument(QStringLiteral("El mensaje de %1 bytes excede el límite de %2 bytes")
                                   .arg(payload.size())
                                   .arg(kMaxFrameSize));
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

QCborMap DecodeFramePayload(const QByteArray& payload) {
    QCborStreamReader reader(payload);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        throw EConvertError(QStringLiteral("Mensaje CBOR inválido: %1").arg(reader.lastError().toString()));
    if (reader.currentOffset() != payload.size())
        throw EConvertError(QStringLiteral("Mensaje CBOR con datos sobrantes"));
    if (!value.isMap()) throw EConvertError(QStringLiteral("El mensaje no es un mapa CBOR"));
    return value.toMap();
}

std::optional<QByteArray> TFrameReader::Next() {
    if (Pending() < 4) return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(FBuffer.constData() + FOffset);
    if (qint64(length) > FMaxFrameSize)
        throw EConvertError(
            QStringLiteral("Trama de %1 bytes excede el límite de %2 bytes").arg(length).arg(FMaxFrameSize));
    if (Pending() < qsizetype(4 + length)) return std::nullopt;
    QByteArray payload = FBuffer.mid(FOffset + 4, length);
    FOffset += 4 + length;
    // Drop consumed bytes once they dominate the buffer, so long streams do not grow it.
    if (FOffset == FBuffer.size()) {
        FBuffer.clear();
        FOffset = 0;
    } else if (FOffset > 65536 && FOffset * 2 > FBuffer.size()) {
        FBuffer.remove(0, FOffset);
        FOffset = 0;
    }
    return payload;
}
