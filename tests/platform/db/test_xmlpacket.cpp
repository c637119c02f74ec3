/*
 * Checks writing and reading of XML data packets, mostly by sending a TXmlDataPacket through an
 * in-memory buffer and comparing what comes back. EveryType supplies one list of fields and values
 * that feeds the round trip, the check of the exact text and the check with an outside XML reader,
 * so a change to it touches those three. Other tests cover row states and change logs, field names
 * that need escaping, a fixture file, text encodings, and input or values that must raise
 * EDatabaseError. Values are compared through ExpectSameValue, which keeps Null, Unassigned and
 * the variant's type apart.
 */
#include "platform/db/XmlDataPacket.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

// Readable failures for text values (internal linkage: other test files may print QString too).
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Required, ReadOnly and InKey keep what TFieldDesc gives them; a caller that needs them sets them
// on the returned copy.
TFieldDesc Field(const QString& name, TFieldType type, int size = 0, int precision = 0) {
    TFieldDesc f;
    f.Name = name;
    f.DataType = type;
    f.Size = size;
    f.Precision = precision;
    return f;
}

// An error of the writer passes through to the caller, which is what the EXPECT_THROW checks at
// the end rely on.
QByteArray Write(const TXmlDataPacket& packet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteXmlDataPacket(packet, buffer);
    return buffer.data();
}

TXmlDataPacket Read(const QByteArray& bytes) {
    QBuffer buffer;
    // The bytes must be set before the buffer is opened, because QBuffer ignores setData while it
    // is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadXmlDataPacket(buffer);
}

void ExpectSameFields(const QList<TFieldDesc>& actual, const QList<TFieldDesc>& expected) {
    // The size check guards the indexing below. ASSERT leaves just this helper, so the calling
    // test goes on after a mismatch and has to guard its own indexing.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const TFieldDesc& a = actual[i];
        const TFieldDesc& e = expected[i];
        EXPECT_EQ(a.Name, e.Name);
        // The enum is compared as int so that a failure prints a readable number.
        EXPECT_EQ(int(a.DataType), int(e.DataType)) << e.Name.toStdString();
        EXPECT_EQ(a.Size, e.Size) << e.Name.toStdString();
        EXPECT_EQ(a.Precision, e.Precision) << e.Name.toStdString();
        EXPECT_EQ(a.Required, e.Required) << e.Name.toStdString();
        EXPECT_EQ(a.ReadOnly, e.ReadOnly) << e.Name.toStdString();
        EXPECT_EQ(a.InKey, e.InKey) << e.Name.toStdString();
    }
}

// Null and Unassigned are told apart; other values must match in type and value.
void ExpectSameValue(const QVariant& actual, const QVariant& expected, const QString& where) {
    EXPECT_EQ(VarIsNull(actual), VarIsNull(expected)) << where.toStdString();
    EXPECT_EQ(VarIsEmpty(actual), VarIsEmpty(expected)) << where.toStdString();
    // A clear expected value has no type or content to compare; the two checks above have already
    // told Null from Unassigned.
    if (VarIsClear(expected)) return;
    // QVariant's == compares numbers across types, so an int 5 would equal a double 5.0. Checking
    // the type id as well catches a field that comes back in another numeric type.
    EXPECT_EQ(actual.typeId(), expected.typeId()) << where.toStdString();
    EXPECT_EQ(actual, expected) << where.toStdString() << ": " << actual.toString().toStdString();
}

// The bytes 0 to 255 include zero, control codes and sequences that are not valid UTF-8, so a
// binary value survives only if it is carried encoded and with its full length.
QByteArray AllBytes() {
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

// One field of every type the packet carries, with a value that tests its text form.
struct TypeCase {
    TFieldDesc Desc;
    QVariant Value;
};

// The order of the entries matters. WritesTheHostLayout expects COD_EMPR as the first field and
// compares runs of neighbouring attributes, such as FEC_APER to IND_BAJA, so inserting a field
// between them breaks that test.
QList<TypeCase> EveryType() {
    TFieldDesc key = Field("COD_EMPR", TFieldType::ftSmallint);
    key.Required = true;
    key.InKey = true;
    TFieldDesc autoinc = Field("RMT_UBIF", TFieldType::ftAutoInc);
    autoinc.ReadOnly = true;
    autoinc.InKey = true;
    // Numbers sit at the limits of their types, such as -32768 and 65535, and texts hold quotes,
    // line breaks, trailing blanks and characters beyond Latin-1. Binary literals with an embedded
    // zero pass their length, 10 or 4, because QByteArray would otherwise stop at the zero.
    return {
        {key, -32768},
        {autoinc, 7},
        {Field("NOM_UBIF", TFieldType::ftString, 60),
         QString("Sede Ñuñoa & <Norte> \"Pasaje\" 'Alto'\nsegunda\tlínea\r")},
        {Field("TIP_UBIF", TFieldType::ftFixedChar, 8), QString("AB  ")},
        {Field("GUI_UBIF", TFieldType::ftGuid, 38), QString("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")},
        {Field("DIR_UBIF", TFieldType::ftWideString, 40), QString("Ubicación 日本 😀")},
        {Field("COD_ALFA", TFieldType::ftFixedWideChar, 3), QString("ñé ")},
        {Field("NRO_CONT", TFieldType::ftInteger), 2147483647},
        {Field("NRO_PISO", TFieldType::ftWord), 65535},
        {Field("NRO_GRAN", TFieldType::ftLargeint), qlonglong(-9000000000000000000LL)},
        {Field("POR_OCUP", TFieldType::ftFloat), 0.1},
        {Field("VAL_ARRI", TFieldType::ftCurrency), 1234567.8912},
        {Field("ARE_UBIF", TFieldType::ftBCD, 10, 2), VarFromBcd(TBcd::Parse(u"12345.67"))},
        {Field("FAC_CONV", TFieldType::ftFMTBcd, 18, 4), VarFromBcd(TBcd::Parse(u"-0.0015"))},
        {Field("FEC_APER", TFieldType::ftDate), QDate(2024, 2, 29)},
        {Field("HOR_APER", TFieldType::ftTime), QTime(23, 59, 58, 7)},
        {Field("ACT_HORA", TFieldType::ftDateTime), QDateTime(QDate(2024, 1, 31), QTime(12, 30, 0, 123))},
        {Field("FEC_SELL", TFieldType::ftTimeStamp), QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {Field("IND_ACTI", TFieldType::ftBoolean), true},
        {Field("IND_BAJA", TFieldType::ftBoolean), false},
        {Field("OBS_UBIF", TFieldType::ftMemo), QString("Observación & <b>\n\"línea\" 2")},
        {Field("FMT_UBIF", TFieldType::ftFmtMemo), QString("{\\rtf1 ñ}")},
        {Field("OBS_EURO", TFieldType::ftMemo), QString("Canon 1.200 € “mensual”")},
        {Field("NOT_UBIF", TFieldType::ftWideMemo), QString("Nota 😀 ñ\u0001")},
        {Field("ARC_UBIF", TFieldType::ftBlob), AllBytes()},
        {Field("FOT_UBIF", TFieldType::ftGraphic), QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)},
        {Field("HUE_UBIF", TFieldType::ftBytes, 4), QByteArray("\0\1\2\3", 4)},
        {Field("FIR_UBIF", TFieldType::ftVarBytes, 16), QByteArray("firma")},
    };
}

// Builds three rows over the same fields: one with values, one with Null throughout and one with
// Unassigned throughout. Their state is left at its default, so the packet holds no changes.
TXmlDataPacket EveryTypePacket() {
    TXmlDataPacket packet;
    TXmlPacketRow values, nulls, unassigned;
    for (const TypeCase& c : EveryType()) {
        packet.Fields << c.Desc;
        values.Values << c.Value;
        nulls.Values << Null();
        unassigned.Values << Unassigned();
    }
    packet.Rows = {values, nulls, unassigned};
    packet.Params = {{"LCID", "3082"}, {"DATASET_DELTA", "1"}};
    return packet;
}

TEST(XmlPacketRoundTrip, EveryFieldTypeWithValuesAndNulls) {
    const TXmlDataPacket packet = EveryTypePacket();
    const TXmlDataPacket read = Read(Write(packet));
    ExpectSameFields(read.Fields, packet.Fields);
    ASSERT_EQ(read.Rows.size(), 3);
    for (qsizetype i = 0; i < packet.Fields.size(); ++i) {
        // value(i) gives an invalid QVariant when the row read is too short, so a missing value
        // shows up as a failed comparison instead of an index out of range.
        ExpectSameValue(read.Rows[0].Values.value(i), packet.Rows[0].Values[i], packet.Fields[i].Name);
        // Outside a modified row an absent attribute is Null, whether Null or Unassigned was written.
        ExpectSameValue(read.Rows[1].Values.value(i), Null(), packet.Fields[i].Name + " null");
        ExpectSameValue(read.Rows[2].Values.value(i), Null(), packet.Fields[i].Name + " unassigned");
    }
    EXPECT_EQ(read.Params.value("LCID").toString(), "3082");
    EXPECT_EQ(read.Params.value("DATASET_DELTA").toString(), "1");
    // None of the rows is a change, so no log may turn up among the parameters.
    EXPECT_FALSE(read.Params.contains("CHANGE_LOG"));
}

TEST(XmlPacketRoundTrip, RowStatesAndTheChangesOfAModifiedRecord) {
    TXmlDataPacket packet;
    TFieldDesc cod = Field("COD", TFieldType::ftInteger);
    cod.InKey = true;
    packet.Fields = {cod, Field("NOM", TFieldType::ftString, 20), Field("FEC", TFieldType::ftDate)};
    const QDate day(2024, 3, 1);
    // A modified record takes two rows: the original and, right after it, the changed version. In
    // the changed version Unassigned means the field kept its value and Null means it was set to
    // Null.
    packet.Rows = {
        {dsRecUnmodified, {1, QString("Ana"), day}},
        {dsRecOrg, {2, QString("Beto"), day}},
        {dsRecModified, {Unassigned(), QString("Beto Peña"), Null()}},
        {dsRecNew, {3, QString(""), Null()}},
        {dsRecDeleted, {4, QString("Dora"), day}},
    };
    const QByteArray xml = Write(packet);
    // The log is a list of triples: row, row of the original, state, with rows counted from 1. "3
    // 2 8" says row 3 modifies row 2, "4 0 4" that row 4 is new and has no original, and "5 0 2"
    // that row 5 was deleted. Rows 1 and 2 add no triple of their own.
    EXPECT_TRUE(xml.contains("CHANGE_LOG=\"3 2 8 4 0 4 5 0 2\"")) << xml.constData();
    // An unmodified row carries no RowState attribute.
    EXPECT_TRUE(xml.contains("<ROW COD=\"1\" NOM=\"Ana\" FEC=\"20240301\"/>")) << xml.constData();
    // COD is unassigned and simply left out, while the Null of FEC is named in RowNulls. Without
    // that list a reader could not tell "set to Null" from "not changed".
    EXPECT_TRUE(xml.contains(QString("<ROW RowState=\"8\" NOM=\"Beto Peña\" RowNulls=\"FEC\"/>").toUtf8()))
        << xml.constData();
    // An empty string is a value, not Null.
    EXPECT_TRUE(xml.contains("<ROW RowState=\"4\" COD=\"3\" NOM=\"\"/>")) << xml.constData();

    const TXmlDataPacket read = Read(xml);
    ASSERT_EQ(read.Rows.size(), packet.Rows.size());
    // The comparison includes the Unassigned key of the modified row, which must not come back as
    // Null there.
    for (qsizetype r = 0; r < packet.Rows.size(); ++r) {
        EXPECT_EQ(read.Rows[r].RowState, packet.Rows[r].RowState) << r;
        for (qsizetype i = 0; i < packet.Fields.size(); ++i)
            ExpectSameValue(read.Rows[r].Values.value(i), packet.Rows[r].Values[i],
                            QString("row %1 field %2").arg(r).arg(i));
    }
}

TEST(XmlPacketRoundTrip, FieldNamesThatAreNoXmlNames) {
    TXmlDataPacket packet;
    // Besides blanks, a leading digit and "&", the list holds the two attribute names the format
    // uses itself, RowState and RowNulls. "A B" and "A_x0020_B" are there as a pair: escaping the
    // blank of the first gives the text of the second, so the second needs an escape of its own
    // for the two to stay distinct.
    const QStringList names = {"Año de ingreso", "RowState", "RowNulls", "1COD", "A B",
                               "A_x0020_B",      "ÑANDÚ",    "x&y"};
    TXmlPacketRow row, changed;
    for (int i = 0; i < names.size(); ++i) {
        packet.Fields << Field(names[i], TFieldType::ftInteger);
        row.Values << i;
        // Odd positions become Null and even ones 100 + i. Names such as "1COD" and "x&y"
        // therefore have to survive inside the RowNulls list, and "A B" as an attribute of a
        // modified row, with the value 104.
        changed.Values << (i % 2 ? QVariant(Null()) : QVariant(100 + i));
    }
    packet.Rows = {{dsRecOrg, row.Values}, {dsRecModified, changed.Values}};
    const QByteArray xml = Write(packet);
    const QString text = QString::fromUtf8(xml);
    // An escape is _x, four hex digits of the character code and _, so "1" (hex 31) becomes
    // _x0031_. RowState is a legal XML name and has its first letter escaped just to keep it apart
    // from the state attribute. The real name goes into fieldname, which is left out when nothing
    // had to be escaped, as with ÑANDÚ.
    for (const char* e :
         {"fieldname=\"Año de ingreso\" attrname=\"Año_x0020_de_x0020_ingreso\"",
          "fieldname=\"RowState\" attrname=\"_x0052_owState\"", "fieldname=\"1COD\" attrname=\"_x0031_COD\"",
          "fieldname=\"x&amp;y\" attrname=\"x_x0026_y\"", "<FIELD attrname=\"ÑANDÚ\" fieldtype=\"i4\"/>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << xml.constData();
    const TXmlDataPacket read = Read(xml);
    ExpectSameFields(read.Fields, packet.Fields);
    ASSERT_EQ(read.Rows.size(), 2);
    for (int i = 0; i < names.size(); ++i) {
        ExpectSameValue(read.Rows[0].Values.value(i), row.Values[i], names[i]);
        ExpectSameValue(read.Rows[1].Values.value(i), changed.Values[i], names[i] + " changed");
    }
}

TEST(XmlPacketFormat, WritesTheHostLayout) {
    const QByteArray xml = Write(EveryTypePacket());
    const QString text = QString::fromUtf8(xml);
    // The prologue is compared to the letter, including the two blanks before DATAPACKET. The key
    // field shows up as PROVFLAGS 7, the mark that lets InKey survive the round trip.
    EXPECT_TRUE(
        xml.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
                       "<FIELDS><FIELD attrname=\"COD_EMPR\" fieldtype=\"i2\" required=\"true\">"
                       "<PARAMS PROVFLAGS=\"7\"/></FIELD>"))
        << xml.left(300).constData();
    // Widths of wide strings are doubled, so the size 40 of DIR_UBIF becomes WIDTH 80. Line breaks
    // and tabs in a value are character references, because an XML reader turns the bare
    // characters in an attribute into blanks. Milliseconds follow the seconds as three digits with
    // no separator: 23:59:58 and 7 ms give 23:59:58007. The rows of Null and of Unassigned both
    // come out as an empty ROW.
    const char* expected[] = {
        "<FIELD attrname=\"RMT_UBIF\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\">",
        "<FIELD attrname=\"NOM_UBIF\" fieldtype=\"string\" WIDTH=\"60\"/>",
        "<FIELD attrname=\"TIP_UBIF\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"8\"/>",
        "<FIELD attrname=\"DIR_UBIF\" fieldtype=\"string.uni\" WIDTH=\"80\"/>",
        "<FIELD attrname=\"VAL_ARRI\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>",
        "<FIELD attrname=\"ARE_UBIF\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"10\"/>",
        "<FIELD attrname=\"FAC_CONV\" fieldtype=\"fixedFMT\" DECIMALS=\"4\" WIDTH=\"18\"/>",
        "<FIELD attrname=\"ACT_HORA\" fieldtype=\"dateTime\"/>",
        "<FIELD attrname=\"FEC_SELL\" fieldtype=\"SQLdateTime\"/>",
        "<FIELD attrname=\"OBS_UBIF\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>",
        "<FIELD attrname=\"NOT_UBIF\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>",
        "<FIELD attrname=\"ARC_UBIF\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>",
        "<FIELD attrname=\"FOT_UBIF\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>",
        "<PARAMS DATASET_DELTA=\"1\" LCID=\"3082\"/></METADATA><ROWDATA><ROW COD_EMPR=\"-32768\" "
        "RMT_UBIF=\"7\" ",
        "NOM_UBIF=\"Sede Ñuñoa &amp; &lt;Norte&gt; &quot;Pasaje&quot; 'Alto'&#10;segunda&#9;línea&#13;\"",
        " VAL_ARRI=\"1234567.8912\" ",
        " POR_OCUP=\"0.1\" ",
        " FEC_APER=\"20240229\" HOR_APER=\"23:59:58007\" ACT_HORA=\"20240131T12:30:00123\" "
        "FEC_SELL=\"18991230T00:00:00000\" IND_ACTI=\"TRUE\" IND_BAJA=\"FALSE\" ",
        " FOT_UBIF=\"iVBORw0KGgoA/w==\" ",
        // One memo of the packet does not fit in Latin-1: all of them are stored in UTF-8.
        " FMT_UBIF=\"e1xydGYxIMOxfQ==\" ",
        "<ROW/><ROW/></ROWDATA></DATAPACKET>",
    };
    // Each fragment is searched for on its own, so the order of this list does not matter, but the
    // order of attributes inside a fragment does.
    for (const char* e : expected)
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e;
    EXPECT_FALSE(xml.contains("CHANGE_LOG")); // no changes, no log
}

TEST(XmlPacketFormat, IndependentReaderAcceptsTheFile) {
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    // The tool is optional on a developer's machine, so its absence skips the test instead of
    // failing it.
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ubicaciones.xml");
    {
        // The inner scope destroys the QFile, which flushes and closes it, before xmllint opens
        // the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteXmlDataPacket(EveryTypePacket(), file);
    }
    // Runs xmllint and returns its standard output. The checks are EXPECT because ASSERT returns
    // without a value and cannot be used in a lambda that returns one.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(xmllint, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Exactly one character goes. Trimming would also remove the carriage return that ends the
        // expected NOM_UBIF.
        if (out.endsWith(QLatin1Char('\n'))) out.chop(1); // xmllint ends its answer with a newline
        return out;
    };
    // A first run without output checks that the file is well formed before single values are
    // asked for.
    run({"--noout", path});
    // XPath counts from 1, so ROW[1] is the row with values.
    EXPECT_EQ(run({"--xpath", "string(/DATAPACKET/ROWDATA/ROW[1]/@NOM_UBIF)", path}),
              QString("Sede Ñuñoa & <Norte> \"Pasaje\" 'Alto'\nsegunda\tlínea\r"));
    EXPECT_EQ(run({"--xpath", "string(/DATAPACKET/ROWDATA/ROW[1]/@DIR_UBIF)", path}),
              QString("Ubicación 日本 😀"));
    EXPECT_EQ(run({"--xpath", "count(/DATAPACKET/METADATA/FIELDS/FIELD)", path}).trimmed(),
              QString::number(EveryType().size()));
}

TEST(XmlPacketRead, HandWrittenFixture) {
    // With the variable set, the fixture is looked up under that source tree. Otherwise its place
    // is derived from the path this source was compiled under, which must still exist when the
    // test runs.
    const QString source = qEnvironmentVariable("TESMAR_SOURCE_DIR");
    QFile file(source.isEmpty()
                   ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/fixtures/ubicaciones.xml"
                   : source + "/tests/platform/db/fixtures/ubicaciones.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const TXmlDataPacket p = ReadXmlDataPacket(file);

    // Later lines index fields and rows directly, so a wrong count has to stop the test here.
    ASSERT_EQ(p.Fields.size(), 15);
    EXPECT_EQ(p.Fields[0].Name, "COD_EMPR");
    EXPECT_TRUE(p.Fields[0].Required && p.Fields[0].InKey);
    EXPECT_EQ(int(p.Fields[1].DataType), int(TFieldType::ftAutoInc));
    EXPECT_TRUE(p.Fields[1].ReadOnly && p.Fields[1].InKey && !p.Fields[1].Required);
    EXPECT_EQ(p.Fields[3].Name, "Dirección completa");
    EXPECT_EQ(int(p.Fields[3].DataType), int(TFieldType::ftWideString));
    EXPECT_EQ(p.Fields[3].Size, 100);
    EXPECT_EQ(int(p.Fields[4].DataType), int(TFieldType::ftFixedChar));
    EXPECT_EQ(int(p.Fields[5].DataType), int(TFieldType::ftCurrency));
    EXPECT_EQ(p.Fields[6].Size, 10);
    EXPECT_EQ(p.Fields[6].Precision, 2);
    EXPECT_EQ(p.Params.value("LCID").toString(), "3082");

    // The change log pairs row 4 with row 2, so the modified version follows its original.
    ASSERT_EQ(p.Rows.size(), 4);
    EXPECT_EQ(p.Rows[0].RowState, dsRecUnmodified);
    EXPECT_EQ(p.Rows[1].RowState, dsRecOrg);
    EXPECT_EQ(p.Rows[2].RowState, dsRecModified);
    EXPECT_EQ(p.Rows[3].RowState, dsRecNew);

    const QVariantList& r = p.Rows[0].Values;
    // One entry per field, 15 in all, in field order. The C++ type counts too, since
    // ExpectSameValue compares type ids: 5000000000 does not fit in 32 bits and must come back as
    // qlonglong, and 340.25 as an exact decimal.
    const QVariantList expected = {
        1,
        10,
        QString("Sede & Bodega <Norte>"),
        QString("Calle 5 # 10-20, Bogotá"),
        QString("S"),
        1250000.5,
        VarFromBcd(TBcd::Parse(u"340.25")),
        QDate(2024, 1, 31),
        QTime(7, 30),
        QDateTime(QDate(2024, 1, 31), QTime(12, 30, 15, 250)),
        true,
        QString("Edificio café\nPiso 3"), // stored in the Windows code page, not UTF-8
        QString("Acceso ñandú"),
        QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10),
        qlonglong(5000000000LL),
    };
    for (qsizetype i = 0; i < expected.size(); ++i)
        ExpectSameValue(r.value(i), expected[i], p.Fields[i].Name);

    // Rows 1 and 2 are the original and the changed version of one record. In the changed one the
    // untouched key is Unassigned, not Null, so applying the change leaves the key alone.
    ExpectSameValue(p.Rows[1].Values[2], QString("Planta \"El Peñón\""), "original name");
    ExpectSameValue(p.Rows[1].Values[7], Null(), "original date");
    ExpectSameValue(p.Rows[2].Values[2], QString("Planta Peñón\nSur"), "changed name");
    ExpectSameValue(p.Rows[2].Values[10], true, "changed flag");
    ExpectSameValue(p.Rows[2].Values[1], Unassigned(), "unchanged key");
    ExpectSameValue(p.Rows[3].Values[2], QString("Oficina d'Alba"), "inserted name");
    ExpectSameValue(p.Rows[3].Values[7], QDate(2023, 11, 5), "inserted date");

    // What was read writes back and reads again unchanged.
    const TXmlDataPacket again = Read(Write(p));
    ExpectSameFields(again.Fields, p.Fields);
    ASSERT_EQ(again.Rows.size(), p.Rows.size());
    for (qsizetype row = 0; row < p.Rows.size(); ++row) {
        EXPECT_EQ(again.Rows[row].RowState, p.Rows[row].RowState);
        for (qsizetype i = 0; i < p.Fields.size(); ++i)
            ExpectSameValue(again.Rows[row].Values[i], p.Rows[row].Values[i],
                            QString("again row %1 %2").arg(row).arg(p.Fields[i].Name));
    }
}

TEST(XmlPacketRead, DeclaredEncodingsAndByteOrderMarks) {
    const QString body =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"NOM_MPIO\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW NOM_MPIO=\"Medellín, Cúcuta\"/></ROWDATA></DATAPACKET>";
    // The same text arrives as Latin-1, where "í" is one byte and the declaration names the
    // encoding, and as UTF-8, where it takes two bytes and a byte order mark comes before the
    // declaration. The second declares no encoding, for which XML's default is UTF-8.
    const QByteArray inputs[] = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>" + body.toLatin1(),
        "\xEF\xBB\xBF<?xml version=\"1.0\" standalone=\"yes\"?>" + body.toUtf8(),
    };
    for (const QByteArray& input : inputs) {
        const TXmlDataPacket p = Read(input);
        ASSERT_EQ(p.Rows.size(), 1);
        EXPECT_EQ(p.Rows[0].Values.value(0), QString("Medellín, Cúcuta"));
    }
}

// One broken document with a label for failures and a piece of the expected message. Comparing a
// piece leaves room for positions and other details the reader adds.
struct MalformedCase {
    const char* What;
    const char* Xml;
    const char* Message; // part of the message
};

class XmlPacketMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(XmlPacketMalformed, RaisesDatabaseError) {
    const MalformedCase& c = GetParam();
    try {
        Read(QByteArray(c.Xml));
        // Reached when Read accepts the document. An exception of another type is not caught here,
        // and the test framework reports it as a failure.
        FAIL() << "no error: " << c.What;
    } catch (const EDatabaseError& e) {
        // Errors of the XML parser and errors in the packet's content must share this prefix, so a
        // caller sees one kind of message for both.
        EXPECT_TRUE(e.Message().startsWith("Invalid XML data packet: ")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message)))
            << c.What << ": " << e.Message().toStdString();
    }
}

// Joins adjacent string literals, so its argument must be a literal or a macro that gives one,
// such as I4. DATAPACKET is left open on purpose: a case adds its rows and the closing tag, or
// leaves them out to be truncated.
#define META(fields) "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" fields "</FIELDS></METADATA>"
#define I4 "<FIELD attrname=\"A\" fieldtype=\"i4\"/>"

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlPacketMalformed,
    ::testing::Values(
        MalformedCase{"empty", "", "Premature end of document"},
        MalformedCase{"not xml", "COD_EMPR;NOM_UBIF\n1;Sede", "line 1"},
        MalformedCase{"document type",
                      "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY a \"aaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;\">]>"
                      META("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"9\"/>")
                      "<ROWDATA><ROW S=\"&b;\"/></ROWDATA></DATAPACKET>",
                      "a document type declaration is not allowed"},
        MalformedCase{"other root", "<?xml version=\"1.0\"?><TABLE/>", "not DATAPACKET"},
        MalformedCase{"no metadata", "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>",
                      "ROWDATA comes before METADATA"},
        MalformedCase{"metadata missing", "<DATAPACKET Version=\"2.0\"/>", "no METADATA"},
        MalformedCase{"no fields", "<DATAPACKET><METADATA/></DATAPACKET>", "no FIELDS"},
        MalformedCase{"truncated", META(I4) "<ROWDATA><ROW A=\"1\"/>", "Premature end of document"},
        MalformedCase{"unclosed tag", META(I4) "<ROWDATA><ROW A=\"1\"></ROWDATA></DATAPACKET>", "line 1"},
        MalformedCase{"field without attrname", META("<FIELD fieldtype=\"i4\"/>") "</DATAPACKET>",
                      "no attrname"},
        MalformedCase{"unknown type", META("<FIELD attrname=\"A\" fieldtype=\"i16\"/>") "</DATAPACKET>",
                      "unsupported type 'i16'"},
        MalformedCase{"nested dataset",
                      META("<FIELD attrname=\"D\" fieldtype=\"nested\"><FIELDS>" I4 "</FIELDS></FIELD>")
                      "</DATAPACKET>",
                      "unsupported type 'nested'"},
        MalformedCase{"bad width",
                      META("<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"x\"/>") "</DATAPACKET>",
                      "bad WIDTH 'x'"},
        MalformedCase{"duplicate attrname", META(I4 I4) "</DATAPACKET>", "names two fields"},
        MalformedCase{"bad integer", META(I4) "<ROWDATA><ROW A=\"uno\"/></ROWDATA></DATAPACKET>",
                      "value 'uno' of field 'A'"},
        MalformedCase{"bad date",
                      META("<FIELD attrname=\"F\" fieldtype=\"date\"/>")
                      "<ROWDATA><ROW F=\"20240230\"/></ROWDATA></DATAPACKET>",
                      "value '20240230' of field 'F'"},
        MalformedCase{"bad time",
                      META("<FIELD attrname=\"H\" fieldtype=\"time\"/>")
                      "<ROWDATA><ROW H=\"25:00:00000\"/></ROWDATA></DATAPACKET>",
                      "value '25:00:00000' of field 'H'"},
        MalformedCase{"bad boolean",
                      META("<FIELD attrname=\"B\" fieldtype=\"boolean\"/>")
                      "<ROWDATA><ROW B=\"SI\"/></ROWDATA></DATAPACKET>",
                      "value 'SI' of field 'B'"},
        MalformedCase{"bad base64",
                      META("<FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>")
                      "<ROWDATA><ROW M=\"@@@\"/></ROWDATA></DATAPACKET>",
                      "value '@@@' of field 'M'"},
        MalformedCase{"unknown attribute", META(I4) "<ROWDATA><ROW A=\"1\" B=\"2\"/></ROWDATA></DATAPACKET>",
                      "unknown attribute 'B'"},
        MalformedCase{"bad row state", META(I4) "<ROWDATA><ROW RowState=\"x\" A=\"1\"/></ROWDATA></DATAPACKET>",
                      "RowState 'x'"},
        MalformedCase{"change log out of range",
                      "<DATAPACKET><METADATA><FIELDS>" I4 "</FIELDS><PARAMS CHANGE_LOG=\"5 1 8\"/></METADATA>"
                      "<ROWDATA><ROW A=\"1\"/></ROWDATA></DATAPACKET>",
                      "does not match the rows"},
        MalformedCase{"change log not triples",
                      "<DATAPACKET><METADATA><FIELDS>" I4 "</FIELDS><PARAMS CHANGE_LOG=\"1 0\"/></METADATA>"
                      "<ROWDATA><ROW A=\"1\"/></ROWDATA></DATAPACKET>",
                      "not a list of triples"}));
// clang-format on

TEST(XmlPacketWrite, RefusesWhatThePacketCannotCarryAndWritesNothing) {
    // Message is the complete text here, unlike in the malformed cases. The values fail for
    // different reasons: text that does not convert, a control character that XML 1.0 forbids, and
    // a field type with no counterpart in the format.
    const struct {
        const char* What;
        TFieldDesc Desc;
        QVariant Value;
        const char* Message;
    } cases[] = {
        {"text in an integer", Field("NRO", TFieldType::ftInteger), QString("doce"),
         "Valor no válido para el campo 'NRO': doce"},
        {"text in a date", Field("FEC", TFieldType::ftDate), QString("ayer"),
         "Valor no válido para el campo 'FEC': ayer"},
        {"control character", Field("NOM", TFieldType::ftString, 10), QString("a\u0001b"),
         "Field 'NOM' holds a character that an XML data packet cannot carry"},
        {"variant field", Field("VAR", TFieldType::ftVariant), 1,
         "Field 'VAR' has a type that an XML data packet cannot carry"},
    };
    for (const auto& c : cases) {
        TXmlDataPacket packet;
        packet.Fields = {c.Desc};
        packet.Rows = {{0, {c.Value}}};
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        try {
            WriteXmlDataPacket(packet, buffer);
            // ADD_FAILURE records the problem and goes on, so the buffer check below still runs
            // for this case and the remaining cases are tried.
            ADD_FAILURE() << "no error: " << c.What;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.What;
        }
        // The buffer must be empty after the error, so the writer has to find a bad value before
        // it sends out the header. Otherwise a refused packet would leave half a file behind.
        EXPECT_TRUE(buffer.data().isEmpty()) << c.What;
    }

    TXmlDataPacket shortRow;
    shortRow.Fields = {Field("A", TFieldType::ftInteger), Field("B", TFieldType::ftInteger)};
    // One value for two fields: a row must have as many values as the packet has fields.
    shortRow.Rows = {{0, {1}}};
    EXPECT_THROW(Write(shortRow), EDatabaseError);
    TXmlDataPacket orphan;
    orphan.Fields = {Field("A", TFieldType::ftInteger)};
    // A modified row with no original before it is refused, since its triple in the change log
    // would have no row to point to.
    orphan.Rows = {{dsRecModified, {1}}};
    EXPECT_THROW(Write(orphan), EDatabaseError);
}

} // namespace
