// Decimal fields keep every digit: in the field, in the record buffer, in what they show and in
// the data packet file, for this program and for other readers of the file.

#include "platform/db/TBCDField.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TFMTBCDField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variants.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TBcd Dec(const char* text) {
    return TBcd::Parse(QString::fromLatin1(text));
}

/// A created dataset: VAL a high-precision decimal of 22 digits with 4 decimals, MON a decimal
/// of 18 digits with 4 (the host's Currency), shown with pictures.
struct Decimals {
    TClientDataSet Ds;
    TFMTBCDField* Val = new TFMTBCDField(&Ds);
    TBCDField* Mon = new TBCDField(&Ds);

    Decimals() {
        ResetFormatSettings(); // "," decimals, "." thousands, "$" currency
        Val->SetFieldName(QStringLiteral("VAL"));
        Val->SetPrecision(22);
        Val->SetSize(4);
        Val->SetDisplayFormat(QStringLiteral("#,##0.0000"));
        Val->SetDataSet(&Ds);
        Mon->SetFieldName(QStringLiteral("MON"));
        Mon->SetPrecision(18);
        Mon->SetSize(4);
        Mon->SetCurrency(true);
        Mon->SetDataSet(&Ds);
        Ds.CreateDataSet();
    }
};

struct Case {
    const char* Typed;     // as the user types it
    const char* Exact;     // AsBCD with "."
    const char* Shown;     // VAL with "#,##0.0000"
    const char* Money;     // MON shown as money; null when it is outside the Currency range
};

const Case kCases[] = {
    {"12345678901234,5678", "12345678901234.5678", "12.345.678.901.234,5678", "$12.345.678.901.234,57"},
    {"-999999999999999999", "-999999999999999999", "-999.999.999.999.999.999,0000", nullptr},
    {"123456789012345678,1234", "123456789012345678.1234", "123.456.789.012.345.678,1234", nullptr},
    {"0,1", "0.1", "0,1000", "$0,10"},
    {"-0,0015", "-0.0015", "-0,0015", "$0,00"},
    {"42", "42", "42,0000", "$42,00"},
    {"922337203685477,5807", "922337203685477.5807", "922.337.203.685.477,5807", "$922.337.203.685.477,58"},
};

} // namespace

TEST(DecimalFields, EveryDigitThroughTheFieldTheRecordBufferAndTheDisplay) {
    Decimals d;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Typed);
        d.Ds.Append();
        d.Val->SetAsString(QString::fromLatin1(c.Typed));
        if (c.Money)
            d.Mon->SetAsString(QString::fromLatin1(c.Typed));
        else
            EXPECT_THROW(d.Mon->SetAsString(QString::fromLatin1(c.Typed)), EConvertError);
        d.Ds.Post();
    }
    // Read back from the buffer after moving over every record.
    d.Ds.Last();
    d.Ds.First();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Typed);
        ASSERT_FALSE(d.Ds.Eof());
        EXPECT_EQ(d.Val->AsBCD(), Dec(c.Exact));
        EXPECT_TRUE(VarIsBcd(d.Val->Value()));
        EXPECT_EQ(d.Val->AsString(), QString::fromLatin1(c.Typed));
        EXPECT_EQ(d.Val->Text(), QString::fromLatin1(c.Typed)); // no edit format: the plain digits
        EXPECT_EQ(d.Val->DisplayText(), QString::fromLatin1(c.Shown));
        EXPECT_DOUBLE_EQ(d.Val->AsFloat(), Dec(c.Exact).ToDouble());
        if (c.Money) {
            EXPECT_EQ(d.Mon->AsBCD(), Dec(c.Exact));
            EXPECT_EQ(d.Mon->DisplayText(), QString::fromLatin1(c.Money));
            EXPECT_EQ(d.Mon->AsCurrency().ToCurrency(), Dec(c.Exact).ToCurrency());
        } else {
            EXPECT_TRUE(d.Mon->IsNull());
        }
        d.Ds.Next();
    }
    EXPECT_TRUE(d.Ds.Locate(QStringLiteral("VAL"), VarFromBcd(Dec("123456789012345678.1234"))));
    EXPECT_EQ(d.Ds.RecNo(), 3);
    EXPECT_TRUE(d.Ds.Locate(QStringLiteral("VAL"), 0.1)); // a double key by its 15 digits
    EXPECT_EQ(d.Ds.RecNo(), 4);
}

TEST(DecimalFields, SumsStayExactAndEachFieldKeepsItsKindOfDecimal) {
    Decimals d;
    d.Ds.Append();
    d.Val->SetAsBCD(Dec("0.1"));
    d.Val->SetAsBCD(d.Val->AsBCD() + Dec("0.2"));
    EXPECT_EQ(d.Val->AsBCD(), Dec("0.3"));
    EXPECT_EQ(d.Val->AsString(), "0,3");
    // A double assigned is the number it shows, as the host platform converts it.
    d.Val->SetAsFloat(0.1 + 0.2);
    EXPECT_EQ(d.Val->AsBCD().ToString(), "0.3");
    d.Val->SetValue(VarFromBcd(Dec("-12345678901234567.8912")));
    EXPECT_EQ(d.Val->AsString(), "-12345678901234567,8912");
    d.Val->SetAsLargeInt(-123456789012345678);
    EXPECT_EQ(d.Val->AsBCD(), Dec("-123456789012345678"));
    EXPECT_EQ(d.Val->AsLargeInt(), -123456789012345678);

    // The Currency decimal has four places: more are rounded half away from zero.
    d.Mon->SetAsString(QStringLiteral("1,23456"));
    EXPECT_EQ(d.Mon->AsBCD().ToString(), "1.2346");
    d.Mon->SetAsString(QStringLiteral("-2,5"));
    EXPECT_EQ(d.Mon->AsInteger(), -3);
    EXPECT_EQ(d.Mon->AsCurrency().ToString(), "-2.5000");

    EXPECT_THROW(d.Val->SetAsString(QStringLiteral("1.5")), EDatabaseError); // "." is no separator here
    EXPECT_THROW(d.Val->SetAsString(QStringLiteral("12a")), EDatabaseError);
    EXPECT_EQ(d.Val->AsLargeInt(), -123456789012345678); // a refused text leaves the value
    d.Ds.Post();
}

TEST(DecimalFields, SavedFileKeepsEveryDigitForThisAndOtherReaders) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("decimales.xml"));
    {
        Decimals d;
        for (const Case& c : kCases) {
            d.Ds.Append();
            d.Val->SetAsBCD(Dec(c.Exact));
            if (c.Money) d.Mon->SetAsBCD(Dec(c.Exact));
            d.Ds.Post();
        }
        d.Ds.SaveToFile(file);
    }
    // Another reader takes the attributes' text as decimal numbers.
    const QString reader = QStringLiteral(
        "import sys, decimal, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "for f in r.iter('FIELD'): print(f.get('attrname'), f.get('fieldtype'), f.get('WIDTH'), f.get('DECIMALS'))\n"
        "for row in r.iter('ROW'):\n"
        "    print(decimal.Decimal(row.get('VAL')), row.get('MON'))\n");
    QProcess p;
    p.start(python, {"-c", reader, file});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList expected{"VAL fixedFMT 22 4", "MON fixed 18 4"};
    for (const Case& c : kCases)
        expected << QStringLiteral("%1 %2").arg(QLatin1String(c.Exact), c.Money ? QLatin1String(c.Exact)
                                                                                 : QLatin1String("None"));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), expected);

    TClientDataSet loaded;
    loaded.LoadFromFile(file);
    auto* val = qobject_cast<TFMTBCDField*>(loaded.FieldByName(QStringLiteral("VAL")));
    auto* mon = qobject_cast<TBCDField*>(loaded.FieldByName(QStringLiteral("MON")));
    ASSERT_NE(val, nullptr);
    ASSERT_NE(mon, nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Exact);
        EXPECT_EQ(val->AsBCD(), Dec(c.Exact));
        EXPECT_EQ(mon->IsNull(), c.Money == nullptr);
        if (c.Money) {
            EXPECT_EQ(mon->AsBCD(), Dec(c.Exact));
        }
        loaded.Next();
    }
}
