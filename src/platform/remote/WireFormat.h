#pragma once
// The provider protocol on the wire: frames of a 4-byte big-endian length followed by one CBOR
// map, and the CBOR form of variants and of the provider's packets.
//
// Variants keep what the host platform distinguishes: Unassigned is CBOR undefined, Null is CBOR
// null, integers stay integers and doubles stay doubles, exact decimals are decimal fractions
// (tag 4, every digit), dates and times travel tagged, byte arrays as byte strings, variant
// arrays as (nested) CBOR arrays.

#include "platform/remote/ProviderTypes.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>
#include <optional>

/// No frame may be larger than this; a longer one is a protocol violation.
constexpr qint64 kMaxFrameSize = 64 * 1024 * 1024;
/// Frames before the log-in (hello, TLS, log-in) and the server's first reply are small.
constexpr qint64 kMaxGreetingFrameSize = 64 * 1024;

/// The frame a server sends before it closes a connection on its own (refused, timed out,
/// protocol broken): no request id, "fatal" true, "error" the reason in Spanish.
QCborMap ConnectionErrorMessage(const QString& reason);
bool IsConnectionError(const QCborMap& message);

/// Identity of the server object the module talks to; checked in the hello.
inline const QString kServerClassId = QStringLiteral("{46881203-A1C0-4461-A0D4-9ACBF1446950}");
inline const QString kServerProgId = QStringLiteral("ZPelmar.ZPelmarDmr");
/// Identity of the bridge component, which reaches the same server object.
inline const QString kBridgeClassId = QStringLiteral("{2C112C9A-E741-4559-A6C6-6398F24C4979}");
inline const QString kBridgeProgId = QStringLiteral("ZPelmarBD.ZPelmar");
/// How the server's message for a refused row whose key is taken begins; clients recognise it.
inline const QString kDuplicateKeyText = QStringLiteral("Ya existe un registro con la misma clave");

/// Request kinds ("op" of a request map).
namespace WireOp {
inline const QString Hello = QStringLiteral("hello");
inline const QString StartTls = QStringLiteral("starttls");
inline const QString LogIn = QStringLiteral("login");
inline const QString Call = QStringLiteral("call");
inline const QString Fetch = QStringLiteral("fetch");
inline const QString Apply = QStringLiteral("apply");
} // namespace WireOp

/// Keys of the request and reply maps, the same on both sides of the connection.
namespace WireKey {
inline const QString Id = QStringLiteral("id");
inline const QString Op = QStringLiteral("op");
inline const QString Ok = QStringLiteral("ok");
inline const QString Error = QStringLiteral("error");
inline const QString Class = QStringLiteral("class");
inline const QString Version = QStringLiteral("version");
inline const QString ClassId = QStringLiteral("classId");
inline const QString ProgId = QStringLiteral("progId");
inline const QString Server = QStringLiteral("server");
inline const QString Tls = QStringLiteral("tls");
inline const QString User = QStringLiteral("user");
inline const QString Password = QStringLiteral("password");
inline const QString Session = QStringLiteral("session");
inline const QString Method = QStringLiteral("method");
inline const QString Args = QStringLiteral("args");
inline const QString Result = QStringLiteral("result");
inline const QString Provider = QStringLiteral("provider");
inline const QString Sql = QStringLiteral("sql");
inline const QString Params = QStringLiteral("params");
inline const QString Packet = QStringLiteral("packet");
inline const QString Delta = QStringLiteral("delta");
inline const QString MaxErrors = QStringLiteral("maxErrors");
inline const QString Errors = QStringLiteral("errors");
inline const QString ErrorCount = QStringLiteral("errorCount");
inline const QString Fatal = QStringLiteral("fatal");
} // namespace WireKey

/// CBOR tags of dates and times. 1004 is the RFC 8943 full date; the other two are private,
/// because the standard date-time tag requires a zone and database values are wall times.
constexpr quint64 kTagDate = 1004;
constexpr quint64 kTagDateTime = 0x7E5A0002; // ISO text; without a zone suffix it is local time
constexpr quint64 kTagTime = 0x7E5A0001;     // "HH:mm:ss.zzz"

QCborValue VariantToCbor(const QVariant& value);
QVariant CborToVariant(const QCborValue& value);
QCborArray VariantsToCbor(const QVariantList& values);
QVariantList CborToVariants(const QCborValue& value);

QCborArray FieldDescsToCbor(const QList<TFieldDesc>& fields);
QList<TFieldDesc> CborToFieldDescs(const QCborValue& value);
QCborMap DataPacketToCbor(const TDataPacketData& packet);
TDataPacketData CborToDataPacket(const QCborValue& value);
/// The packet as one encoded CBOR item, written and read as a stream: large fetches skip the
/// value tree of the map form. Same layout as DataPacketToCbor.
QByteArray EncodeDataPacket(const TDataPacketData& packet);
TDataPacketData DecodeDataPacket(const QByteArray& bytes);
QCborMap DeltaToCbor(const TDeltaPacket& delta);
TDeltaPacket CborToDelta(const QCborValue& value);
QCborArray RecordErrorsToCbor(const QList<TRecordError>& errors);
QList<TRecordError> CborToRecordErrors(const QCborValue& value);
QCborArray ParamsToCbor(const QList<TParamValue>& params);
QList<TParamValue> CborToParams(const QCborValue& value);

/// One frame: length prefix and the encoded map. Throws EInvalidArgument when the map encodes
/// to more than kMaxFrameSize bytes.
QByteArray EncodeFrame(const QCborMap& message);

/// The frame of the message with `bytes` added under `key` as a byte string, written around
/// `bytes` where they lie (an encoded packet leaves room before it): a fetch's packet is most of
/// its reply and is not copied. Throws as EncodeFrame.
QByteArray EncodeFrame(const QCborMap& message, const QString& key, QByteArray bytes);

/// Decodes the payload of one frame (without its length prefix). Throws EConvertError when it is
/// not a single, complete CBOR map.
QCborMap DecodeFramePayload(const QByteArray& payload);

/// Splits a byte stream into frame payloads.
class TFrameReader {
public:
    explicit TFrameReader(qint64 maxFrameSize = kMaxFrameSize) : FMaxFrameSize(maxFrameSize) {}

    void Append(const QByteArray& bytes) { FBuffer.append(bytes); }
    void SetMaxFrameSize(qint64 size) { FMaxFrameSize = size; }
    qint64 MaxFrameSize() const { return FMaxFrameSize; }
    /// True while part of a frame has arrived and the rest has not.
    bool InFrame() const { return Pending() > 0; }

    /// The next complete payload, or nothing while more bytes are needed. Throws EConvertError
    /// when the announced length exceeds the limit; the stream cannot be resynchronised then.
    std::optional<QByteArray> Next();

    /// Bytes received but not yet returned.
    qsizetype Pending() const { return FBuffer.size() - FOffset; }

private:
    QByteArray FBuffer;
    qsizetype FOffset = 0;
    qint64 FMaxFrameSize;
};
