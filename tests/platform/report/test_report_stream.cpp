// Report definitions saved to and loaded from a stream (as a blob stores them).

#include "ReportTestData.h"

#include "platform/report/TfrxChild.h"
#include "platform/report/TfrxCustomQuery.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxLineView.h"
#include "platform/report/TfrxPictureView.h"

#include <QBuffer>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The bytes are used both to reload a report and to compare two reports for equality, so equal
// definitions have to be written identically.
QByteArray Save(const TfrxReport& report) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    report.SaveToStream(out);
    return bytes;
}

void Load(TfrxReport& report, const QByteArray& bytes) {
    // QBuffer accepts only a pointer to a non-const array. The cast is harmless because the buffer
    // is opened for reading only.
    QBuffer in(const_cast<QByteArray*>(&bytes));
    in.open(QIODevice::ReadOnly);
    report.LoadFromStream(in);
}

} // namespace

TEST(ReportStream, ADefinitionRoundTripsExactlyAndPreparesTheSame) {
    DependenciesData data({{"N", 1, "Ventas"}, {"S", 2, "Planta"}}, {{1, 10, "Ana"}, {2, 20, "Eva"}});
    TfrxReport report;
    // Brackets, quotes and the ampersand are all special in XML and have to come back unescaped.
    report.SetReportTitle("Definición <de> \"prueba\" & más");
    report.AddDataSet(&data.MasterRep);
    report.AddDataSet(&data.DetailRep);
    // The leading space belongs to the category name and is checked after loading, so the reader
    // must not trim it.
    report.Variables().Add(" Globales", "gStCodUsua");
    report.Variables().Add(" Reporte", "gStTitulo", "'Reporte Dinámico ' + 'x'");
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    page->SetPaperWidth(215.9);
    page->SetPaperHeight(279.4);
    // Set after the paper size, this swaps the two sides: the width goes from 215.9 to 279.4, as
    // checked on the loaded page below.
    page->SetOrientation(poLandscape);
    page->SetMargins(10, 12.5, 10, 7.25);
    auto* group = AddBand<TfrxGroupHeader>(page, "GroupHeader1", 0.1);
    group->SetCondition("Dependencias.\"ZONA\"");
    group->SetReprintOnNewPage(true);
    // The left edge of one third and the long width have no short decimal form, so they survive
    // only if numbers are written with full precision. The line break and the tab in the text are
    // whitespace that an XML reader could otherwise turn into plain spaces.
    auto* memo = AddMemo(group, "MemZona", "Zona [Dependencias.\"ZONA\"]\nsegunda línea\tcon tab", 1.0 / 3,
                         2.5, 733.7007874015749);
    memo->SetFont("Courier New", 8.5, fsBold | fsItalic);
    memo->SetHAlign(haBlock);
    memo->SetVAlign(vaCenter);
    memo->SetStretchMode(smMaxHeight);
    memo->SetColor(clSilver);
    memo->SetFrameTyp(ftLeft | ftBottom);
    memo->SetFrameWidth(0.5);
    auto* master = AddBand<TfrxMasterData>(page, "MasterData1", 30);
    master->SetDataSet(&data.MasterRep);
    master->SetStretched(true);
    auto* child = AddBand<TfrxChild>(page, "Child1", 60);
    // The link points to a band created after the one that holds it, and it must lead to the
    // matching band of the loaded report.
    master->SetChild(child);
    AddMemo(child, "MemHijo", "[Dependencias.\"NOM_NIVE\"]");
    auto* picture = new TfrxPictureView(child);
    picture->SetName("Picture1");
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    picture->SetImage(image);
    auto* line = new TfrxLineView(child);
    line->SetName("Line1");
    line->SetBounds(0, 17, 400, 0);
    AddBand<TfrxHeader>(page, "Header1", 80)->SetReprintOnNewPage(true);
    auto* detail = AddBand<TfrxDetailData>(page, "DetailData1", 90);
    detail->SetDataSet(&data.DetailRep);
    detail->SetDetailFields("RMT_NIVE");
    detail->SetMasterFields("RMT_NIVE");
    // Hidden, so that a property differing from its usual value is stored as well.
    AddMemo(detail, "MemEmpl", "[Empleados.\"NOM_EMPL\"]")->SetVisible(false);
    AddMemo(AddBand<TfrxReportSummary>(page, "ReportSummary1", 120), "MemTotal", "[COUNT(MasterData1)]");

    const QByteArray saved = Save(report);
    TfrxReport loaded;
    // Set before loading to show that the definition does not overwrite the name of the report it
    // is loaded into.
    loaded.SetName("frxRptDesign");
    Load(loaded, saved);
    // Saving the loaded report again compares everything the format stores in one step. The
    // conversion to std::string lets a failure print readable text.
    EXPECT_EQ(QString::fromUtf8(Save(loaded)).toStdString(), QString::fromUtf8(saved).toStdString());
    EXPECT_EQ(loaded.Name(), "frxRptDesign");
    EXPECT_EQ(loaded.ReportTitle(), report.ReportTitle());
    EXPECT_EQ(loaded.DataSetNames(), (QStringList{"Dependencias", "Empleados"}));
    // The lower-case spelling also shows that dataset names are matched without regard to case.
    EXPECT_EQ(loaded.FindDataSet("dependencias"), &data.MasterRep); // found among the live report datasets
    ASSERT_EQ(loaded.Variables().Count(), 2);
    EXPECT_EQ(loaded.Variables().Items()[0].Category, " Globales");
    // value(0) gives a null pointer for an empty list, so a failed load ends at the assertion
    // below and not in an invalid access.
    const auto* loadedPage = loaded.Pages().value(0);
    ASSERT_NE(loadedPage, nullptr);
    EXPECT_EQ(loadedPage->Orientation(), poLandscape);
    EXPECT_DOUBLE_EQ(loadedPage->PaperWidth(), 279.4);
    auto* loadedMemo = qobject_cast<TfrxMemoView*>(loaded.FindObject("MemZona"));
    ASSERT_NE(loadedMemo, nullptr);
    EXPECT_EQ(loadedMemo->Text(), memo->Text());
    // Compared exactly and not within a tolerance, since the stored number must give back the same
    // double.
    EXPECT_EQ(loadedMemo->Left(), 1.0 / 3);
    EXPECT_EQ(loadedMemo->Width(), 733.7007874015749);
    EXPECT_EQ(qobject_cast<TfrxPictureView*>(loaded.FindObject("Picture1"))->Picture(), picture->Picture());
    auto* loadedDetail = qobject_cast<TfrxDetailData*>(loaded.FindObject("DetailData1"));
    ASSERT_NE(loadedDetail, nullptr);
    EXPECT_EQ(loadedDetail->DetailFieldList(), QStringList{"RMT_NIVE"});
    EXPECT_EQ(loadedDetail->MasterFieldList(), QStringList{"RMT_NIVE"});

    ASSERT_TRUE(report.PrepareReport());
    ASSERT_TRUE(loaded.PrepareReport());
    ASSERT_EQ(loaded.PreparedPages().Count(), report.PreparedPages().Count());
    EXPECT_EQ(loaded.PreparedPages().Texts(0), report.PreparedPages().Texts(0));

    TfrxReport copy;
    // Assigning must carry over as much as a save and a load do, so the copy has to write the same
    // bytes.
    copy.Assign(report);
    EXPECT_EQ(QString::fromUtf8(Save(copy)).toStdString(), QString::fromUtf8(saved).toStdString());
}

TEST(ReportStream, ForeignOrMalformedDocumentsAreRefusedAndLeaveAnEmptyReport) {
    const QByteArray good = "<?xml version=\"1.0\"?><TfrxReport FormatVersion=\"1\">"
                            "<TfrxReportPage Name=\"Page1\"/></TfrxReport>";
    TfrxReport report;
    // Starts from a report that has a page, so the first refusal below also proves that earlier
    // content is dropped.
    Load(report, good);
    ASSERT_EQ(report.Pages().size(), 1);

    // Each document breaks one rule of the reader and is paired with words its message must
    // contain. In the last one the names "A" and "a" clash, so component names are unique
    // regardless of case.
    const struct {
        const char* document;
        const char* fault;
    } cases[] = {
        {"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<TfrxReport FormatVersion=\"1\"><TfrxReportPage Name=\"P\" Tag=\"&x;\"/></TfrxReport>",
         "document type declarations are not accepted"},
        {"<?xml version=\"1.0\"?><TfrxReport FormatVersion=\"1\"><TfrxReportPage Name=\"P\"></TfrxReport>",
         ""},
        {"<Report/>", "the document is not a report definition"},
        {"<TfrxReport FormatVersion=\"9\"/>", "unknown format version"},
        {"<TfrxReport FormatVersion=\"1\"><TfrxMemoView Name=\"M\"/></TfrxReport>",
         "TfrxMemoView cannot stand here"},
        {"<TfrxReport FormatVersion=\"1\"><TfrxReportPage><TfrxScript/></TfrxReportPage></TfrxReport>",
         "unknown element TfrxScript"},
        {"<TfrxReport FormatVersion=\"1\"><TfrxReportPage Paper=\"A4\"/></TfrxReport>",
         "TfrxReportPage has no property Paper"},
        {"<TfrxReport FormatVersion=\"1\"><TfrxReportPage PaperWidth=\"ancho\"/></TfrxReport>",
         "property PaperWidth is not a number"},
        {"<TfrxReport FormatVersion=\"1\"><TfrxReportPage><TfrxMasterData Name=\"A\"/><TfrxHeader "
         "Name=\"a\"/>"
         "</TfrxReportPage></TfrxReport>",
         "A component named a already exists"},
    };
    for (const auto& c : cases) {
        try {
            Load(report, c.document);
            // Reached only when Load did not throw.
            ADD_FAILURE() << c.document << " was accepted";
        } catch (const EfrxReportError& e) {
            EXPECT_TRUE(e.Message().startsWith("Invalid report definition")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.fault)) << e.Message().toStdString();
        }
        // Several cases fail after their page element has been read, so this also checks that no
        // half-built page stays behind.
        EXPECT_TRUE(report.Pages().isEmpty()) << c.document;
    }
}

namespace {

/// A query of the definition's own for these tests: each line of its SQL is a row of VALOR, with
/// every ":NAME" replaced by its parameter's value.
class TLinesQuery : public TfrxCustomQuery {
    Q_OBJECT

public:
    // The dataset is attached in the constructor body, when the member FRows has already been
    // constructed.
    explicit TLinesQuery(TComponent* AOwner = nullptr) : TfrxCustomQuery(AOwner) { SetDataSet(&FRows); }
    QStringList SQLLines() const override { return FLines; }
    void SetSQLLines(const QStringList& lines) override { FLines = lines; }
    void BeforeStartReport(TfrxReport* report) override {
        // The rows are rebuilt from nothing at each start. Without closing and clearing, a second
        // preparation would add VALOR to the definitions again.
        FRows.Close();
        FRows.FieldDefs().Clear();
        FRows.FieldDefs().Add("VALOR", TFieldType::ftString, 80);
        FRows.CreateDataSet();
        // The line is taken by value because the replacements edit it in place; FLines must keep
        // its placeholders for the next run and for saving.
        for (QString line : FLines) {
            // An expression takes precedence over the fixed value and is calculated by the report
            // that is starting, so it can use that report's variables.
            for (const TfrxQueryParam& p : Params())
                line.replace(':' + p.Name,
                             frxValueToText(p.Expression.isEmpty() ? p.Value : report->Calc(p.Expression)));
            FRows.AppendRecord({line});
        }
        FRows.First();
    }

private:
    QStringList FLines;
    TClientDataSet FRows;
};

// Makes the class known under the name written in the definition. It has to run before a
// definition with such a query is loaded, because the reader creates the object through this
// function, with the report as its owner.
void RegisterLinesQuery() {
    frxRegisterDataSetClass(
        {"TLinesQuery", "Consulta de prueba", [](TfrxReport& report) -> TfrxCustomQuery* { return new TLinesQuery(&report); }});
}

} // namespace

TEST(ReportStream, AQueryOfTheDefinitionIsStoredWholeAndRunsAfterLoading) {
    RegisterLinesQuery();
    DependenciesData data({{"N", 1, "Ventas"}}, {});
    TfrxReport report;
    report.AddDataSet(&data.MasterRep);
    auto* query = new TLinesQuery(&report);
    query->SetName("Consulta1");
    query->SetUserName("Sitios");
    query->SetSQLLines({"Sitio :PIN_NUMERO de :PST_ZONA", "segunda \"fila\" <2>"});
    // The first parameter has only an expression and the second only a value. The third appears in
    // no SQL line and is there to check that a date and time is stored.
    query->Params().append({"PIN_NUMERO", TFieldType::ftInteger, "gInBase * 2", QVariant()});
    query->Params().append({"PST_ZONA", TFieldType::ftString, "", "Norte"});
    query->Params().append({"PDT_DESDE", TFieldType::ftDateTime, "", QDateTime(QDate(2026, 12, 31), QTime(8, 30))});
    report.AddDataSet(query);
    // With 21 here, the expression gInBase * 2 gives the 42 expected in the prepared text.
    report.Variables().Add(" Reporte", "gInBase", "21");
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    auto* band = AddBand<TfrxMasterData>(page, "MasterData1", 0);
    band->SetDataSet(query);
    AddMemo(band, "MemValor", "[Sitios.\"VALOR\"]");
    auto* program = AddBand<TfrxMasterData>(page, "MasterData2", 30);
    program->SetDataSet(&data.MasterRep);
    AddMemo(program, "MemDep", "[Dependencias.\"NOM_NIVE\"]");

    const QByteArray saved = Save(report);
    TfrxReport loaded;
    Load(loaded, saved);
    EXPECT_EQ(QString::fromUtf8(Save(loaded)).toStdString(), QString::fromUtf8(saved).toStdString());
    // One dataset is stored by name and the other in full, yet they come back in the order in
    // which they were added.
    EXPECT_EQ(loaded.DataSetNames(), (QStringList{"Dependencias", "Sitios"})) << "the order stays";
    auto* copy = qobject_cast<TLinesQuery*>(loaded.FindDataSet("Sitios"));
    ASSERT_NE(copy, nullptr);
    // The loaded report must have built a query of its own and not picked up the live one with the
    // same user name, unlike the program's dataset, which is shared.
    EXPECT_NE(copy, query);
    EXPECT_EQ(copy->Owner(), &loaded);
    EXPECT_EQ(copy->SQLLines(), query->SQLLines());
    ASSERT_EQ(copy->Params().size(), 3);
    EXPECT_EQ(copy->Params()[0].DataType, TFieldType::ftInteger);
    EXPECT_EQ(copy->Params()[0].Expression, "gInBase * 2");
    EXPECT_EQ(copy->Params()[1].Value.toString(), "Norte");
    EXPECT_EQ(copy->Params()[2].Value.toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(8, 30)));
    // The loaded report runs its own query, the program's dataset found by name.
    ASSERT_TRUE(loaded.PrepareReport());
    // The second line has no placeholders and passes through unchanged, quotes and brackets
    // included.
    EXPECT_EQ(loaded.PreparedPages().Texts(0),
              (QStringList{"Sitio 42 de Norte", "segunda \"fila\" <2>", "Ventas"}));

    // Loading again replaces the query: the old one is gone with the old definition.
    QPointer<TfrxDBDataset> old = copy;
    Load(loaded, saved);
    EXPECT_TRUE(old.isNull());
    EXPECT_NE(loaded.FindDataSet("Sitios"), nullptr);

    const struct {
        const char* document;
        const char* fault;
    } refused[] = {
        {"<TfrxReport FormatVersion=\"1\"><DataSets><DataSet Class=\"TfrxScriptQuery\" UserName=\"X\"/>"
         "</DataSets></TfrxReport>",
         "unknown dataset class TfrxScriptQuery"},
        {"<TfrxReport FormatVersion=\"1\"><DataSets><DataSet Class=\"TLinesQuery\" UserName=\"X\">"
         "<Param Name=\"P\" DataType=\"Cadena\"/></DataSet></DataSets></TfrxReport>",
         "unknown data type Cadena"},
        {"<TfrxReport FormatVersion=\"1\"><DataSets><DataSet Class=\"TLinesQuery\" UserName=\"X\">"
         "<Param DataType=\"String\"/></DataSet></DataSets></TfrxReport>",
         "a parameter without a name"},
    };
    // The report still holds a valid definition when the first refusal comes, so the check at the
    // end also covers the removal of its query and of the reference to the program's dataset.
    for (const auto& c : refused) {
        try {
            Load(loaded, c.document);
            ADD_FAILURE() << c.document << " was accepted";
        } catch (const EfrxReportError& e) {
            EXPECT_TRUE(e.Message().contains(c.fault)) << e.Message().toStdString();
        }
        EXPECT_TRUE(loaded.DataSetNames().isEmpty()) << c.document;
    }
}

#include "test_report_stream.moc"
