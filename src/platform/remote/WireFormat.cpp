#include "platform/remote/WireFormat.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QtEndian>

namespace {

QString DateTimeText(const QDateTime& dt) {
    QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    switch (dt.timeSpec()) {
    case Qt::UTC:
        text += u'Z';
        break;
    case Qt::OffsetFromUTC:
    case Qt::TimeZone: {
        const int offset = dt.offsetFromUtc();
        const int minutes = qAbs(offset) / 60;
        text += QStringLiteral("%1%2:%3")
                    .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                    .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                    .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        break;
    }
    case Qt::LocalTime:
        break; // wall time of the database, as the backends return it
    }
    return text;
}

QDateTime ParseDateTimeText(const QString& text) {
    // Local wall time has no zone suffix; everything else keeps its offset.
    const bool hasZone =
        text.endsWith(u'Z') ||
        (text.size() > 19 && (text.at(text.size() - 6) == u'+' || text.at(text.size() - 6) == u'-'));
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        throw EConvertError(QStringLiteral("Fecha y hora inválida en el mensaje: %1").arg(text));
    if (!hasZone) dt.setTimeSpec(Qt::LocalTime);
    return dt;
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
        return QCborValue(QCborTag(kTagDate), value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid()) return QCborValue(nullptr);
        return QCborValue(QCborTag(kTagDateTime), DateTimeText(value.toDateTime()));
    case QMetaType::QTime:
        return QCborValue(QCborTag(kTagTime), value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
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
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                throw EConvertError(QStringLiteral("Fecha inválida en el mensaje: %1").arg(text));
            return d;
        }
        if (tag == kTagTime) {
            const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss.zzz"));
            if (!t.isValid())
                throw EConvertError(QStringLiteral("Hora inválida en el mensaje: %1").arg(text));
            return t;
        }
        if (tag == kTagDateTime) return ParseDateTimeText(text);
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
    if (FOffset > 65536 && FOffset * 2 > FBuffer.size()) {
        FBuffer.remove(0, FOffset);
        FOffset = 0;
    }
    return payload;
}
