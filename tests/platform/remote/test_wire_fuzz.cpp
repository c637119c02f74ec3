// Hostile bytes against the packet and frame readers: mutated valid input either decodes or is
// refused with an exception, never crashes, hangs or grows memory beyond its size.
// TESMAR_FUZZ_ITERATIONS raises the number of mutations per seed for longer runs.

#include "platform/remote/WireFormat.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QCborArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <memory>
#include <random>

namespace {

/// One row per kind of cell the packet reader reads by hand, and some it leaves to the value form.
TDataPacketData SeedPacket() {
    TDataPacketData packet;
    packet.Fields = {{QStringLiteral("TXT"), TFieldType::ftString, 80, 0, true, false, true},
                     {QStringLiteral("NUM"), TFieldType::ftLargeint, 0, 0, false, false, false},
                     {QStringLiteral("OTR"), TFieldType::ftVariant, 0, 0, false, true, false}};
    const QVariantList texts = {QString(), QStringLiteral("Bogotá"), QString(23, u'x'), QString(24, u'y'),
                                QString(300, u'é'), QString(70000, u'a'), QStringLiteral("𝄞 ñ\u0000")};
    const QVariantList numbers = {0, 23, 24, 255, 256, 65535, 65536, qlonglong(0xFFFFFFFFLL),
                                  qlonglong(0x100000000LL), std::numeric_limits<qlonglong>::max(),
                                  -1, -24, -25, -257, std::numeric_limits<qlonglong>::min()};
    const QVariantList others = {
        3.25, -0.0, 1e308, QDate(2024, 2, 29), QDate(1, 1, 1),
        QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58, 250)),
        QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC),
        QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::OffsetFromUTC, -5 * 3600),
        VarFromBcd(TBcd::Parse(QStringLiteral("-0.0015"))),
        VarFromBcd(TBcd::Parse(QStringLiteral("12345678901234567890123456789012345678"))),
        Null(), Unassigned(), true, false, QByteArray("\0\xFF", 2), QTime(7, 8, 9, 10),
        QVariantList{1, QStringLiteral("a"), QVariantList{Null(), 2.5}}};
    const qsizetype count = qMax(texts.size(), qMax(numbers.size(), others.size()));
    for (qsizetype i = 0; i < count; ++i)
        packet.Rows.append({texts[i % texts.size()], numbers[i % numbers.size()], others[i % others.size()]});
    return packet;
}

class Mutator {
public:
    explicit Mutator(quint32 seed) : FRandom(seed) {}

    QByteArray Mutate(QByteArray bytes) {
        const int rounds = 1 + Below(4);
        for (int i = 0; i < rounds && !bytes.isEmpty(); ++i) {
            const qsizetype at = Below(bytes.size());
            switch (Below(7)) {
            case 0: // cut
                bytes.truncate(at);
                break;
            case 1: // bit flip
                bytes[at] = char(quint8(bytes[at]) ^ (1u << Below(8)));
                break;
            case 2: // a length off by one
                bytes[at] = char(quint8(bytes[at]) + (Below(2) ? 1 : -1));
                break;
            case 3: { // a head whose argument is huge, or reads as negative in a signed width
                const quint8 major = quint8(Below(8) << 5);
                const int info = 24 + Below(4);
                QByteArray head(1, char(major | info));
                const char fill = Below(2) ? char(0xFF) : char(0x7F);
                head.append(QByteArray(1 << (info - 24), fill));
                bytes.replace(at, qMin<qsizetype>(head.size(), bytes.size() - at), head);
                break;
            }
            case 4: { // a head repeated
                const qsizetype length = qMin<qsizetype>(1 + Below(9), bytes.size() - at);
                bytes.insert(at, bytes.mid(at, length));
                break;
            }
            case 5: // an open length or a stray break
                bytes.insert(at, char(Below(2) ? 0xFF : 0x9F | (Below(4) << 5)));
                break;
            default: // a reserved or unusual initial byte
                bytes[at] = char(std::array<quint8, 6>{0x1C, 0x3F, 0x5F, 0xF8, 0xFC, 0xDF}[Below(6)]);
                break;
            }
        }
        return bytes;
    }

    int Below(qsizetype n) { return int(std::uniform_int_distribution<qsizetype>(0, n - 1)(FRandom)); }

private:
    std::mt19937 FRandom;
};

int Iterations(int committed) {
    const int asked = qEnvironmentVariableIntValue("TESMAR_FUZZ_ITERATIONS");
    return asked > 0 ? asked : committed;
}

/// Decodes or refuses; what it decodes holds no more cells than it had bytes. The bytes lie in a
/// buffer of their exact size, without the terminating zero a QByteArray keeps after them, so that
/// a read one past the end is a read outside the buffer.
void DecodePacket(const QByteArray& input) {
    const std::unique_ptr<char[]> exact(new char[size_t(qMax<qsizetype>(input.size(), 1))]);
    std::memcpy(exact.get(), input.constData(), size_t(input.size()));
    const QByteArray bytes = QByteArray::fromRawData(exact.get(), input.size());
    try {
        const TDataPacketData packet = DecodeDataPacket(bytes);
        qsizetype cells = 0;
        for (const QVariantList& row : packet.Rows)
            cells += row.size() + 1;
        ASSERT_LE(cells, bytes.size()) << bytes.toHex().toStdString();
    } catch (const Exception&) {
    }
}

void DecodeFrames(const QByteArray& stream, Mutator& random) {
    TFrameReader reader(kMaxGreetingFrameSize * 4);
    try {
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype chunk = 1 + random.Below(4096);
            reader.Append(stream.mid(at, chunk));
            at += chunk;
            while (std::optional<QByteArray> payload = reader.Next()) {
                ASSERT_LE(payload->size(), stream.size());
                try {
                    const QCborMap message = DecodeFramePayload(*payload);
                    DecodePacket(message.value(WireKey::Packet).toByteArray());
                    CborToDataPacket(message.value(QStringLiteral("map")));
                    CborToDelta(message.value(WireKey::Delta));
                    CborToParams(message.value(WireKey::Params));
                    CborToRecordErrors(message.value(WireKey::Errors));
                } catch (const Exception&) {
                }
            }
        }
    } catch (const Exception&) {
        // The length was refused: the stream cannot go on.
    }
    ASSERT_LE(reader.Pending(), stream.size());
}

TEST(WireFuzz, MutatedPacketsDecodeOrAreRefused) {
    const QByteArray valid = EncodeDataPacket(SeedPacket());
    ASSERT_EQ(DecodeDataPacket(valid).Rows.size(), SeedPacket().Rows.size());
    // Small packets too, so that cuts and flips land on heads rather than inside the long text.
    QList<QByteArray> seeds{valid};
    for (const QVariantList& row : SeedPacket().Rows) {
        TDataPacketData one;
        one.Rows = {row};
        seeds.append(EncodeDataPacket(one));
    }
    Mutator random(20270102);
    const int iterations = Iterations(150);
    for (const QByteArray& seed : seeds)
        for (int i = 0; i < iterations; ++i) {
            DecodePacket(random.Mutate(seed));
            if (HasFatalFailure()) return;
        }
}

TEST(WireFuzz, CraftedPacketsAreRefused) {
    const struct {
        const char* Label;
        const char* Hex;
    } cases[] = {
        // A row of two cells whose first takes the last bytes: the second begins past the end.
        {"cell past the end", "828081821901 00"},
        // The negative bignum -2^127 is no decimal; read, it was a mantissa past every digit.
        {"decimal mantissa of -2^127", "8280818" "1c482" "00c3507fffffffffffffffffffffffffffffff"},
        {"bytes after the packet", "8280800 0"},
        {"a third part", "83808080"},
        {"an open packet with a third part", "9f808080ff"},
        {"rows longer than the bytes", "82809b7fffffffffffffff"},
        {"a text longer than the bytes", "828081817bffffffffffffffff41"},
        {"a text length read as negative", "828081817b8000000000000000"},
        {"a date-time zone cut short", "82808181da7e5a00027818323032362d30332d30315431303a30303a30302e3030302b"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = QByteArray::fromHex(QByteArray(c.Hex).replace(' ', ""));
        try {
            const TDataPacketData packet = DecodeDataPacket(bytes);
            ADD_FAILURE() << c.Label << " decoded to " << packet.Rows.size() << " rows";
        } catch (const EConvertError&) {
        }
        DecodePacket(bytes);
    }
}

TEST(WireFuzz, MutatedFrameStreamsDecodeOrAreRefused) {
    const TDataPacketData packet = SeedPacket();
    TDataPacketData small;
    small.Fields = packet.Fields;
    small.Rows = packet.Rows.mid(7);
    TDeltaPacket delta;
    delta.Fields = packet.Fields;
    delta.Records = {{TUpdateStatus::usModified, small.Rows[0], small.Rows[1]}};
    const QCborMap message{{WireKey::Id, 7},
                           {WireKey::Ok, true},
                           {QStringLiteral("map"), DataPacketToCbor(small)},
                           {WireKey::Delta, DeltaToCbor(delta)},
                           {WireKey::Params, ParamsToCbor({{QStringLiteral("P"), TFieldType::ftDate, QDate(2026, 1, 2)}})},
                           {WireKey::Errors, RecordErrorsToCbor({{0, QStringLiteral("mal"), 3, small.Rows[2]}})}};
    const QByteArray stream = EncodeFrame(message) + EncodeFrame(message, WireKey::Packet, EncodeDataPacket(small)) +
                              EncodeFrame(QCborMap{{WireKey::Id, 8}});
    Mutator random(7);
    const int iterations = Iterations(300);
    for (int i = 0; i < iterations; ++i) {
        DecodeFrames(random.Mutate(stream), random);
        if (HasFatalFailure()) return;
    }
}

} // namespace
