// The wire format: variants, packets and frames survive encoding exactly.

#include "platform/remote/WireFormat.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Takes one value through VariantToCbor, a framed map under the key "v", and back through
// DecodeFramePayload and CborToVariant. The variant tests lean on this helper, so a failure there
// can come from the framing as well as from the value conversion.
QVariant RoundTrip(const QVariant& v) {
    // Through the bytes of a frame, as a peer would see them.
    const QByteArray frame = EncodeFrame(QCborMap{{QStringLiteral("v"), VariantToCbor(v)}});
    // DecodeFramePayload takes the payload alone, so the four bytes of length prefix are cut off
    // first.
    return CborToVariant(DecodeFramePayload(frame.mid(4)).value(QStringLiteral("v")));
}

// Type is listed apart from Value because QVariant equality converts between numeric types: an int
// 2 equals a double 2.0, so comparing values alone would not notice a changed kind.
struct VariantCase {
    const char* Label;
    QVariant Value;
    QMetaType::Type Type; // expected type after the trip
};

TEST(WireVariants, ScalarsKeepValueAndKind) {
    // The milliseconds and the hour close to midnight make a lost fraction or a shift to another
    // zone visible, the latter as a changed date in many zones.
    const QDateTime local(QDate(2026, 3, 1), QTime(23, 59, 58, 250));
    const QDateTime utc(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    // The offset is given in seconds east of UTC, so -5 * 3600 is -18000, written -05:00.
    const QDateTime offset(QDate(2026, 3, 1), QTime(10, 0), Qt::OffsetFromUTC, -5 * 3600);
    const VariantCase cases[] = {
        {"true", true, QMetaType::Bool},
        {"false", false, QMetaType::Bool},
        {"int", 42, QMetaType::Int},
        {"negative int", -7, QMetaType::Int},
        {"zero", 0, QMetaType::Int},
        {"int64", qlonglong(1) << 40, QMetaType::LongLong},
        {"integral double stays double", 2.0, QMetaType::Double},
        {"double", 3.25, QMetaType::Double},
        {"text", QStringLiteral("Ubicación Física ñ"), QMetaType::QString},
        {"empty text", QString(""), QMetaType::QString},
        {"blob with zeros", QByteArray("\x00\x01\xFF\x00", 4), QMetaType::QByteArray},
        {"date", QDate(1999, 12, 31), QMetaType::QDate},
        {"local date-time", local, QMetaType::QDateTime},
        {"utc date-time", utc, QMetaType::QDateTime},
        {"offset date-time", offset, QMetaType::QDateTime},
        {"time", QTime(7, 8, 9, 10), QMetaType::QTime},
    };
    for (const VariantCase& c : cases) {
        const QVariant back = RoundTrip(c.Value);
        // The kind is checked before the value. For the case 2.0 this line is the one that fails
        // if the number comes back as an integer, since the comparison below would still hold.
        EXPECT_EQ(back.typeId(), int(c.Type)) << c.Label;
        EXPECT_EQ(back, c.Value) << c.Label;
    }
    // QDateTime equality compares instants, so 10:00 at -05:00 equals 15:00 UTC. The zone form
    // therefore has to be checked separately, here for local time and below for the fixed offset.
    EXPECT_EQ(RoundTrip(local).toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(RoundTrip(offset).toDateTime().offsetFromUtc(), -5 * 3600);
}

// Decimals travel as standard decimal fractions (tag 4), every digit kept: in a frame's map, in
// a fetch packet written as a stream, and as a peer that writes its own CBOR sends them.
TEST(WireVariants, DecimalsKeepEveryDigit) {
    // The values stay as text because they are compared digit for digit. The two longest have 38
    // significant digits, the second split into 22 before the point and 16 after it, far more than
    // a double can hold.
    const char* const values[] = {
        "12345678901234.5678", "-999999999999999999.99", "123456789012345678", "0.1", "-0.0015", "0",
        "1.10", // the scale travels too
        "12345678901234567890123456789012345678", "-1234567890123456789012.3456789012345678",
    };
    TDataPacketData packet;
    // One column of size 38 and precision 16 serves every row, although the values have different
    // scales. Each cell must keep its own scale, so "1.10" may become neither "1.1" nor a number
    // padded to 16 places.
    packet.Fields = {{QStringLiteral("VAL_DECI"), TFieldType::ftFMTBcd, 38, 16, false, false, false}};
    for (const char* text : values) {
        SCOPED_TRACE(text);
        const TBcd value = TBcd::Parse(QString::fromLatin1(text));
        const QVariant back = RoundTrip(VarFromBcd(value));
        // The kind is asserted first, because reading a TBcd out of a variant that holds something
        // else would give a default value and a misleading text below.
        ASSERT_TRUE(VarIsBcd(back));
        EXPECT_EQ(back.value<TBcd>().ToString(), QLatin1String(text));
        // Each value is also collected as a one-cell row, so row i of the packet matches values[i]
        // when the streamed form is checked after the loop.
        packet.Rows << QVariantList{VarFromBcd(value)};
    }
    const TDataPacketData streamed = DecodeDataPacket(EncodeDataPacket(packet));
    ASSERT_EQ(streamed.Rows.size(), packet.Rows.size());
    for (qsizetype i = 0; i < packet.Rows.size(); ++i)
        EXPECT_EQ(streamed.Rows[i][0].value<TBcd>().ToString(), QLatin1String(values[i]));

    // Another writer's forms: a positive exponent, a bignum mantissa.
    const auto decimal = [](const QCborValue& exponent, const QCborValue& mantissa) {
        // A decimal fraction is an array of exponent and mantissa, in that order, and stands for
        // mantissa times ten to the exponent.
        return QCborValue(QCborTag(QCborKnownTags::Decimal), QCborArray{exponent, mantissa});
    };
    // -12 times 10^3 is -12000: a positive exponent turns into trailing zeros in the integer and
    // leaves no scale behind.
    EXPECT_EQ(CborToVariant(decimal(3, -12)).value<TBcd>().ToString(), "-12000");
    // The bytes 0DE0B6B3A7640000 are 10^18. With exponent -2 that is 10^16 with two decimals, and
    // both zeros after the point must stay.
    EXPECT_EQ(CborToVariant(decimal(-2, QCborValue(QCborTag(QCborKnownTags::PositiveBignum),
                                                   QByteArray::fromHex("0DE0B6B3A7640000"))))
                  .value<TBcd>()
                  .ToString(),
              "10000000000000000.00");
    // A negative bignum with content n stands for -1 - n. Eight bytes of FF are 2^64 - 1, so the
    // value is -2^64, one step past what negating the content alone would give.
    EXPECT_EQ(CborToVariant(decimal(0, QCborValue(QCborTag(QCborKnownTags::NegativeBignum),
                                                  QByteArray::fromHex("FFFFFFFFFFFFFFFF"))))
                  .value<TBcd>()
                  .ToString(),
              "-18446744073709551616");
    // Malformed fractions are refused, never read as something else.
    const QCborValue bad[] = {
        decimal(-2, QStringLiteral("12")),
        decimal(-39, 1),
        decimal(40, 1),
        QCborValue(QCborTag(QCborKnownTags::Decimal), QCborArray{-1}),
        QCborValue(QCborTag(QCborKnownTags::Decimal), 5),
        decimal(0, QCborValue(QCborTag(QCborKnownTags::PositiveBignum), QByteArray(17, '\x01'))),
        decimal(0, QCborValue(QCborTag(QCborKnownTags::PositiveBignum), QByteArray(16, '\xFF'))),
    };
    // The list covers a mantissa of the wrong kind, exponents too far out on both sides, an array
    // that is too short, content that is no array, and bignums that are too large. Sixteen bytes
    // of FF make 2^128 - 1, a number of 39 digits, one more than the longest value accepted above.
    for (const QCborValue& v : bad)
        EXPECT_THROW(CborToVariant(v), EConvertError) << v.toDiagnosticNotation().toStdString();
}

TEST(WireVariants, NullAndUnassignedStayApart) {
    const QVariant null = RoundTrip(Null());
    const QVariant unassigned = RoundTrip(Unassigned());
    // Both predicates are asked of both values, so a conversion that folded one state into the
    // other fails whichever way it went.
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_FALSE(VarIsEmpty(null));
    EXPECT_TRUE(VarIsEmpty(unassigned));
    EXPECT_FALSE(VarIsNull(unassigned));
    // Inside arrays, too.
    const QVariantList back = RoundTrip(QVariantList{Null(), Unassigned(), 1}).toList();
    // A lost element must stop the test here, before the indexing below reads past the end of the
    // list.
    ASSERT_EQ(back.size(), 3);
    EXPECT_TRUE(VarIsNull(back[0]));
    EXPECT_TRUE(VarIsEmpty(back[1]));
}

TEST(WireVariants, NestedArraysKeepShape) {
    const QVariantList inner{QStringLiteral("a"), QVariantList{1, 2.5, QVariantList{}}, Null()};
    const QVariantList outer{inner, QVariantList{}, QDate(2020, 2, 29)};
    const QVariant back = RoundTrip(outer);
    ASSERT_TRUE(VarIsArray(back));
    EXPECT_EQ(back.toList(), outer);
    // The path goes to the first element of outer, then to the second element of inner, then to
    // its third, which is the empty list. It must still be an array and not turn into a null or
    // unassigned value.
    EXPECT_TRUE(VarIsArray(back.toList()[0].toList()[1].toList()[2]));
}

TEST(WirePackets, DataPacketAndDeltaRoundTrip) {
    TDataPacketData packet;
    packet.Fields = {{QStringLiteral("COD_EMPR"), TFieldType::ftSmallint, 0, 0, true, false, true},
                     {QStringLiteral("NOM_EMPR"), TFieldType::ftFixedChar, 80, 0, true, false, false},
                     {QStringLiteral("NIT_EMPR"), TFieldType::ftBCD, 12, 2, false, true, false}};
    packet.Rows = {{1, QStringLiteral("UNO"), 9.5}, {2, Null(), Null()}};
    // The map is kept in a variable because it is used twice: framed and decoded here, and
    // inspected for its layout further down.
    const QCborMap encodedPacket = DataPacketToCbor(packet);
    const TDataPacketData p = CborToDataPacket(DecodeFramePayload(EncodeFrame(encodedPacket).mid(4)));
    ASSERT_EQ(p.Fields.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.Fields[i].Name, packet.Fields[i].Name);
        EXPECT_EQ(p.Fields[i].DataType, packet.Fields[i].DataType);
        EXPECT_EQ(p.Fields[i].Size, packet.Fields[i].Size);
        EXPECT_EQ(p.Fields[i].Precision, packet.Fields[i].Precision);
        EXPECT_EQ(p.Fields[i].Required, packet.Fields[i].Required);
        EXPECT_EQ(p.Fields[i].ReadOnly, packet.Fields[i].ReadOnly);
        EXPECT_EQ(p.Fields[i].InKey, packet.Fields[i].InKey);
    }
    EXPECT_EQ(p.Rows, packet.Rows);
    // Rows travel as arrays, not maps keyed by field name.
    EXPECT_TRUE(encodedPacket.value(QStringLiteral("rows")).toArray().at(0).isArray());
    // The streamed form used by fetches reads back the same, for every kind of cell.
    TDataPacketData mixed = packet;
    // These rows put values under columns of other types on purpose, such as a 64-bit integer
    // under ftSmallint. A cell's kind comes from the value itself and not from the declared field
    // type. Every row has three cells, which the type loop below relies on.
    mixed.Rows.append({qlonglong(1) << 40, QByteArray("\0x", 2), QDate(2024, 2, 29)});
    mixed.Rows.append({Unassigned(), true, QDateTime(QDate(2024, 1, 1), QTime(1, 2, 3))});
    mixed.Rows.append({-3, QString(), QVariantList{1, QStringLiteral("a")}});
    const TDataPacketData streamed = DecodeDataPacket(EncodeDataPacket(mixed));
    EXPECT_EQ(streamed.Fields.size(), 3);
    EXPECT_EQ(streamed.Fields[1].Size, 80);
    EXPECT_EQ(streamed.Rows, mixed.Rows);
    // Equal rows are not enough, since numeric variants of different types can compare equal. The
    // type of each cell is compared too, which also shows that 9.5 under the ftBCD column stays a
    // double.
    for (qsizetype r = 0; r < mixed.Rows.size(); ++r)
        for (qsizetype f = 0; f < 3; ++f)
            EXPECT_EQ(streamed.Rows[r][f].typeId(), mixed.Rows[r][f].typeId()) << r << "," << f;
    // 82 opens an array of two, 01 is an integer in the place of the field list, and the second
    // part never comes.
    EXPECT_THROW(DecodeDataPacket(QByteArray("\x82\x01", 2)), EConvertError);

    TDeltaPacket delta;
    delta.Fields = packet.Fields;
    // Each record gives its status, the old values and the new values. The modified record has
    // Unassigned in the two columns for which the new row brings no value, the inserted one has no
    // old row, and the deleted one has no new row.
    delta.Records = {{TUpdateStatus::usModified,
                      {1, QStringLiteral("UNO"), 9.5},
                      {Unassigned(), QStringLiteral("ONE"), Unassigned()}},
                     {TUpdateStatus::usInserted, {}, {3, QStringLiteral("TRES"), Null()}},
                     {TUpdateStatus::usDeleted, {2, Null(), Null()}, {}}};
    const TDeltaPacket d = CborToDelta(DecodeFramePayload(EncodeFrame(DeltaToCbor(delta)).mid(4)));
    ASSERT_EQ(d.Records.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.Records[i].Status, delta.Records[i].Status);
        EXPECT_EQ(d.Records[i].OldValues, delta.Records[i].OldValues);
        EXPECT_EQ(d.Records[i].NewValues, delta.Records[i].NewValues);
    }
    // The difference between Unassigned and Null must survive in a delta: the first marks a column
    // without a new value, the second is itself a value, as in the inserted record checked next.
    EXPECT_TRUE(VarIsEmpty(d.Records[0].NewValues[0]));
    EXPECT_TRUE(VarIsNull(d.Records[1].NewValues[2]));

    const QList<TRecordError> errors{
        {2, QStringLiteral("El registro cambió"), 7, {2, QStringLiteral("X"), Null()}}};
    // The errors go to CBOR values and straight back, without a frame, so this covers the
    // conversion and not the byte encoding. The parameters below are tested the same way.
    const QList<TRecordError> e = CborToRecordErrors(RecordErrorsToCbor(errors));
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].RecordIndex, 2);
    EXPECT_EQ(e[0].Message, errors[0].Message);
    EXPECT_EQ(e[0].ErrorCode, 7);
    EXPECT_EQ(e[0].CurrentValues, errors[0].CurrentValues);

    const QList<TParamValue> params{{QStringLiteral("PDT_ACT_HORA"), TFieldType::ftDateTime,
                                     QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))},
                                    {QStringLiteral("PST_X"), TFieldType::ftString, Null()}};
    const QList<TParamValue> back = CborToParams(ParamsToCbor(params));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].Name, params[0].Name);
    EXPECT_EQ(back[0].DataType, params[0].DataType);
    EXPECT_EQ(back[0].Value, params[0].Value);
    EXPECT_TRUE(VarIsNull(back[1].Value));
}

TEST(WirePackets, StreamedPacketIsStandardCborAndRefusesMalformedBytes) {
    TDataPacketData packet;
    packet.Fields = {{QStringLiteral("TXT"), TFieldType::ftString, 0, 0, false, false, false},
                     {QStringLiteral("NUM"), TFieldType::ftLargeint, 0, 0, false, false, false},
                     {QStringLiteral("HOR"), TFieldType::ftDateTime, 0, 0, false, false, false}};
    // Texts across every length of head and outside ASCII, integers at the limits of each head,
    // dates in each zone form.
    const QString texts[] = {QString(),
                             QStringLiteral("Bogotá"),
                             QString(23, u'x'),
                             QString(24, u'x'),
                             QString(9, u'ñ'), // 18 bytes behind a head made for 27
                             QString(300, u'é'),
                             QString(70000, u'a'),
                             QStringLiteral("línea\r\n\u0000"),
                             QStringLiteral("𝄞 clave de sol")};
    // CBOR holds arguments up to 23 in the initial byte and then uses one, two, four or eight
    // bytes, so the numbers sit on both sides of those steps. A negative number n is stored as -1
    // - n: -24 has argument 23 and still fits in one byte, while -25 has argument 24 and needs
    // two.
    const qint64 numbers[] = {0, 23, 24, 255, 256, 65535, 65536, 0xFFFFFFFFLL, 0x100000000LL,
                              std::numeric_limits<qint64>::max(), -1, -24, -25, -257,
                              std::numeric_limits<qint64>::min()};
    const QDateTime moments[] = {QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58, 250)),
                                 QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC),
                                 QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::OffsetFromUTC, -5 * 3600)};
    // The bound is the count of numbers, which are indexed directly. The nine texts and three
    // moments wrap around, so each of them appears at least once; a longer list of numbers needs a
    // higher bound.
    for (int i = 0; i < 15; ++i)
        packet.Rows.append({texts[i % 9], numbers[i], moments[i % 3]});
    const QByteArray bytes = EncodeDataPacket(packet);

    // Any CBOR reader sees the layout of the map form.
    QCborStreamReader reader(bytes);
    // Qt's own parser reads the bytes here, so the hand-written stream is judged by an independent
    // reader before DecodeDataPacket sees it.
    const QCborValue standard = QCborValue::fromCbor(reader);
    ASSERT_EQ(reader.lastError(), QCborError::NoError);
    // The offset must reach the end, otherwise the parser stopped early and bytes were left behind
    // the packet.
    EXPECT_EQ(reader.currentOffset(), bytes.size());
    const QCborMap mapForm = DataPacketToCbor(packet);
    // The streamed packet is an array with the fields first and the rows second, where the map
    // form uses the keys "fields" and "rows". Both writers must produce equal content, so a change
    // to how one encodes a cell has to be made in the other as well.
    EXPECT_EQ(standard.toArray().at(0), mapForm.value(QStringLiteral("fields")));
    EXPECT_EQ(standard.toArray().at(1), mapForm.value(QStringLiteral("rows")));

    const TDataPacketData back = DecodeDataPacket(bytes);
    ASSERT_EQ(back.Rows.size(), packet.Rows.size());
    for (qsizetype r = 0; r < packet.Rows.size(); ++r) {
        EXPECT_EQ(back.Rows[r][0].toString(), packet.Rows[r][0].toString()) << r;
        EXPECT_EQ(back.Rows[r][1].toLongLong(), packet.Rows[r][1].toLongLong()) << r;
        EXPECT_EQ(back.Rows[r][2].toDateTime(), moments[r % 3]) << r;
        // Equal instants can differ in zone form, so the time spec is compared on its own.
        EXPECT_EQ(back.Rows[r][2].toDateTime().timeSpec(), moments[r % 3].timeSpec()) << r;
    }

    // A leading byte-order mark is part of the text, not a mark to drop.
    TDataPacketData marked;
    // Qt's UTF-8 conversion drops a leading EF BB BF by default, so a reader that relied on it
    // would lose the first character of this text. The packet also has no fields, and its row must
    // be read all the same.
    marked.Rows = {{QStringLiteral("\uFEFFcon marca")}};
    EXPECT_EQ(DecodeDataPacket(EncodeDataPacket(marked)).Rows, marked.Rows);

    // Another writer's forms: lengths left open and ended by a break, a half-precision float.
    const QByteArray open = QByteArray::fromHex("9f80") + QByteArray::fromHex("9f9f63616263f93e00ffff") +
                            QByteArray::fromHex("ff");
    // Traced through: 9f opens the packet, 80 is an empty field list, 9f opens the rows and
    // another 9f the row. 63 616263 is "abc", f9 3e00 is 1.5, and the three ff bytes close the
    // row, the rows and the packet in that order.
    const TDataPacketData other = DecodeDataPacket(open);
    ASSERT_EQ(other.Rows.size(), 1);
    EXPECT_EQ(other.Rows[0], (QVariantList{QStringLiteral("abc"), 1.5}));

    // Every cut of the bytes is refused, never read as a shorter packet or past its end.
    for (qsizetype cut = 0; cut < bytes.size(); cut += cut < 200 ? 1 : 997)
        EXPECT_THROW(DecodeDataPacket(bytes.left(cut)), EConvertError) << cut;
    // In each entry 82 80 opens a packet of two parts with no fields. Where 81 81 follows, it
    // announces one row of one cell, so the remaining bytes are the cell under test. The first
    // entry announces 2^56 - 1 rows, a count that must not be trusted for reserving memory. In the
    // second, c3 needs a continuation byte and 28 is not one.
    const QByteArray bad[] = {
        QByteArray::fromHex("8280" "9b00ffffffffffffff"), // more rows announced than bytes follow
        QByteArray::fromHex("8280" "8181" "62c328"),      // a text that is not UTF-8
        QByteArray::fromHex("8280" "8181" "da7e5a0002" "6a323032362d31332d3031"), // month 13
        QByteArray::fromHex("8280" "8181" "d903ec" "01"), // a date that is not a text
        QByteArray::fromHex("8280" "8181" "1c"),          // a reserved head
        QByteArray::fromHex("8280" "81"),                 // a row whose cells are missing
    };
    for (const QByteArray& b : bad)
        EXPECT_THROW(DecodeDataPacket(b), EConvertError) << b.toHex().constData();
}

TEST(WireFrames, ReaderSplitsStreamsAtAnyByte) {
    QByteArray stream;
    for (int i = 0; i < 3; ++i)
        stream += EncodeFrame(QCborMap{{QStringLiteral("id"), i}});
    TFrameReader reader;
    QList<qint64> ids;
    for (char byte : stream) { // one byte at a time: the worst split
        reader.Append(QByteArray(1, byte));
        // Next gives nothing until a whole frame has arrived, and it is called until then because
        // one chunk may complete several frames. What it returns goes straight to
        // DecodeFramePayload, so the prefix is already removed.
        while (std::optional<QByteArray> p = reader.Next())
            ids << DecodeFramePayload(*p).value(QStringLiteral("id")).toInteger();
    }
    EXPECT_EQ(ids, (QList<qint64>{0, 1, 2}));
    // After the last complete frame the reader must hold no leftover bytes.
    EXPECT_EQ(reader.Pending(), 0);
    // The prefix is the payload's length in big-endian order.
    const QByteArray one = EncodeFrame(QCborMap{{QStringLiteral("a"), 1}});
    // The prefix does not count itself. The map {"a": 1} is A1 61 61 01 in CBOR, so its length is
    // 4 and the frame has 8 bytes.
    EXPECT_EQ(qFromBigEndian<quint32>(one.constData()), quint32(one.size() - 4));
}

TEST(WireFrames, FrameAroundBytesIsTheFrameOfTheWholeMap) {
    // The message already has an entry under the packet key. The encoder that takes separate bytes
    // must replace this text and not write the key a second time.
    const QCborMap message{{WireKey::Ok, true}, {WireKey::Id, 70000}, {WireKey::Packet, QStringLiteral("viejo")}};
    TDataPacketData packet;
    packet.Rows = {{QStringLiteral("uno"), 1}};
    // Byte strings behind heads of every length, and an encoded packet with its room before it.
    const QByteArray contents[] = {QByteArray(), QByteArray(23, 'a'), QByteArray(24, 'b'), QByteArray(300, 'c'),
                                   QByteArray(70000, 'd'), EncodeDataPacket(packet)};
    for (const QByteArray& bytes : contents) {
        SCOPED_TRACE(bytes.size());
        QCborMap whole = message;
        // Inserting under an existing key replaces its value, so whole is the map that the frame
        // has to decode to.
        whole.insert(WireKey::Packet, bytes);
        const QByteArray frame = EncodeFrame(message, WireKey::Packet, bytes);
        // The length must include the bytes placed into the map and their head, not just the
        // message around them.
        EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
        const QCborMap decoded = DecodeFramePayload(frame.mid(4));
        // The loop below looks only for the entries of whole, so an extra entry in the decoded map
        // would show up here alone.
        EXPECT_EQ(decoded.size(), whole.size());
        for (auto it = whole.cbegin(); it != whole.cend(); ++it)
            EXPECT_EQ(decoded.value(it.key()), it.value()) << it.key().toString().toStdString();
    }
    // The limit counts the whole frame, the bytes and what surrounds them.
    EXPECT_THROW(EncodeFrame(message, WireKey::Packet, QByteArray(kMaxFrameSize - 8, 'e')), EInvalidArgument);
    // The layers come off in reverse order: the prefix, the map, the byte string under the packet
    // key, and last the packet itself.
    EXPECT_EQ(DecodeDataPacket(DecodeFramePayload(EncodeFrame(message, WireKey::Packet, EncodeDataPacket(packet)).mid(4))
                                   .value(WireKey::Packet)
                                   .toByteArray())
                  .Rows,
              packet.Rows);
}

TEST(WireFrames, RefusesOversizedAndMalformedInput) {
    // The limit is 1024 and the announced length 1025, one byte over. Only the header is appended,
    // so the refusal has to come from the length alone, without waiting for a payload.
    TFrameReader reader(1024);
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(1025, header.data());
    reader.Append(header);
    EXPECT_THROW(reader.Next(), EConvertError);

    TFrameReader defaultReader;
    // The largest length the prefix can state also reads as -1 in a signed 32-bit integer, so a
    // comparison done in that type would let it pass.
    qToBigEndian<quint32>(0xFFFFFFFFu, header.data());
    defaultReader.Append(header);
    EXPECT_THROW(defaultReader.Next(), EConvertError);

    // As CBOR, the first entry is a complete text: its "n" is 6E, the head of a 14-byte string. It
    // is therefore refused like the 5 and the array after it, for not being a map. The last two
    // are a map with one byte too many and a map with its last byte cut off.
    const QByteArray bad[] = {
        QByteArray("not cbor at all"), QCborValue(5).toCbor(), QCborArray{1}.toCborValue().toCbor(),
        QCborMap{{QStringLiteral("a"), 1}}.toCborValue().toCbor() + QByteArray("\x01", 1),
        QCborMap{{QStringLiteral("a"), 1}}.toCborValue().toCbor().chopped(1)};
    for (const QByteArray& payload : bad)
        EXPECT_THROW(DecodeFramePayload(payload), EConvertError) << payload.toHex().constData();
    const struct {
        quint64 Tag;
        const char* Text;
    } badDates[] = {{kTagDate, "2026-13-01"},
                    {kTagDate, "2026-1-01"},
                    {kTagTime, "25:00:00.000"},
                    {kTagDateTime, "2026-01-01T10:00:00"},
                    {kTagDateTime, "2026-01-01T10:00:00.000+5"}};
    // The forms are strict: the month needs two digits and must exist, the hour must be within the
    // day, a date-time needs its milliseconds, and "+5" is no complete zone offset.
    for (const auto& d : badDates)
        EXPECT_THROW(CborToVariant(QCborValue(QCborTag(d.Tag), QString::fromLatin1(d.Text))), EConvertError)
            << d.Text;
    // A year of five digits does not fit the date text, so the writer refuses it before a peer
    // ever receives it.
    EXPECT_THROW(VariantToCbor(QDate(12000, 1, 1)), EConvertError);
    // An unknown tag is refused rather than guessed at.
    EXPECT_THROW(CborToVariant(QCborValue(QCborTag(999999), QStringLiteral("x"))), EConvertError);
}

} // namespace
