// Preparing reports: master-detail with groups, counts, page breaks, variables and expressions.

#include "ReportTestData.h"

#include "platform/report/TfrxChild.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxPictureView.h"
#include "platform/report/TfrxReportTitle.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/TApplication.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Page boundaries vanish here: the texts of all pages are joined in page order, so a caller that
// cares where a break falls must ask PreparedPages().Texts(i) for one page instead.
QStringList AllTexts(const TfrxReport& report) {
    QStringList texts;
    for (int i = 0; i < report.PreparedPages().Count(); ++i)
        texts += report.PreparedPages().Texts(i);
    return texts;
}

// Zones N and S; N has dependencies 1 (two employees) and 2 (one), S has 3 (none) and 4 (three).
DependenciesData& GroupedData() {
    // One instance serves several tests and is not freed. Its rows stay as built, but the current
    // row carries over from one test to the next, so a test that depends on the position must set
    // it first with First() or Last().
    static DependenciesData* data = nullptr;
    if (!data)
        data = new DependenciesData(
            {{"N", 1, "Ventas"}, {"N", 2, "Compras"}, {"S", 3, "Bodega"}, {"S", 4, "Planta"}},
            {{1, 10, "Ana"},
             {1, 11, "Luis"},
             {2, 20, "Eva"},
             {4, 40, "Max"},
             {4, 41, "Sol"},
             {4, 42, "Teo"}});
    return *data;
}

/// Zone group, dependency group, the dependencies as master, their employees as detail.
void BuildGroupedReport(TfrxReport& report, DependenciesData& data) {
    // The report receives pointers to datasets that live inside data, so data has to outlive the
    // report. Several tests rely on the exact band names and order below, since they look bands up
    // by type and compare fault messages that contain the names.
    report.AddDataSet(&data.MasterRep);
    report.AddDataSet(&data.DetailRep);
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    // The outer group comes first and the dependency group sits inside it. A change of ZONA
    // therefore closes both groups, and the footers are laid out in reverse, the inner one above
    // the outer one.
    auto* zone = AddBand<TfrxGroupHeader>(page, "GroupHeader1", 10);
    zone->SetCondition("Dependencias.\"ZONA\"");
    AddMemo(zone, "MemZona", "Zona [Dependencias.\"ZONA\"]");
    auto* dep = AddBand<TfrxGroupHeader>(page, "GroupHeader2", 40);
    dep->SetCondition("Dependencias.\"RMT_NIVE\"");
    AddMemo(dep, "MemDep", "Dependencia [Dependencias.\"NOM_NIVE\"]");
    // The master band has height 0 and no memo, so it adds no text. It is still needed: it steps
    // through the dependencies, which drives the group conditions and the detail rows, and
    // COUNT(MasterData1) counts it.
    AddBand<TfrxMasterData>(page, "MasterData1", 70, 0)->SetDataSet(&data.MasterRep);
    auto* detail = AddBand<TfrxDetailData>(page, "DetailData1", 100);
    detail->SetDataSet(&data.DetailRep);
    AddMemo(detail, "MemEmpl", "[Empleados.\"COD_EMPL\"] [Empleados.\"NOM_EMPL\"]");
    auto* depFooter = AddBand<TfrxGroupFooter>(page, "GroupFooter2", 130);
    // The same COUNT(DetailData1) stands in both footers, and the footer it is printed in decides
    // its range. For zone N the inner footers give 2 and 1, and the zone footer gives 3.
    AddMemo(depFooter, "MemCuentaDep", "Nro. Empleados [Dependencias.\"NOM_NIVE\"]: [COUNT(DetailData1)]");
    auto* zoneFooter = AddBand<TfrxGroupFooter>(page, "GroupFooter1", 160);
    AddMemo(zoneFooter, "MemCuentaZona", "Nro. Empleados zona [Dependencias.\"ZONA\"]: [COUNT(DetailData1)]");
    auto* summary = AddBand<TfrxReportSummary>(page, "ReportSummary1", 190);
    // Two expressions in one memo: the first joins a text and a count, the second sums a detail
    // field over the whole report. With the grouped data that is 4 dependencies and 10 + 11 + 20 +
    // 40 + 41 + 42 = 164.
    AddMemo(summary, "MemTotal",
            "[\'Nro. Registros: \' + COUNT(MasterData1)] [SUM(Empleados.\"COD_EMPL\", DetailData1)]");
}

} // namespace

TEST(ReportEngine, MasterDetailWithTwoGroupsCountsPerGroupAndInTheSummary) {
    DependenciesData& data = GroupedData();
    data.Master.Last(); // the user's position survives the report
    TfrxReport report;
    BuildGroupedReport(report, data);
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_EQ(report.PreparedPages().Count(), 1);
    // Bodega has no employees but still gets its header and a footer with 0, so an empty detail
    // must neither suppress the group nor carry over the count of the group before it.
    const QStringList expected = {"Zona N",
                                  "Dependencia Ventas",
                                  "10 Ana",
                                  "11 Luis",
                                  "Nro. Empleados Ventas: 2",
                                  "Dependencia Compras",
                                  "20 Eva",
                                  "Nro. Empleados Compras: 1",
                                  "Nro. Empleados zona N: 3",
                                  "Zona S",
                                  "Dependencia Bodega",
                                  "Nro. Empleados Bodega: 0",
                                  "Dependencia Planta",
                                  "40 Max",
                                  "41 Sol",
                                  "42 Teo",
                                  "Nro. Empleados Planta: 3",
                                  "Nro. Empleados zona S: 3",
                                  "Nro. Registros: 4 164"};
    EXPECT_EQ(AllTexts(report), expected);
    // Last() left the master on dependency 4. Preparing walks through all the rows, so reading 4
    // here shows that the position was put back.
    EXPECT_EQ(data.Master.FieldByName("RMT_NIVE")->AsInteger(), 4);

    // A second preparation starts every count again.
    ASSERT_TRUE(report.PrepareReport());
    // Equal texts also show that the second run replaced the pages of the first; had it added to
    // them, each text would appear twice.
    EXPECT_EQ(AllTexts(report), expected);
}

TEST(ReportEngine, PageBreaksRepeatHeadersAndFootersWithPageNumbers) {
    QList<QVariantList> deps, emps;
    // Codes are d * 100 + e, from 101 to 312, so they are unique and rise in print order. The
    // checks at the end of the test depend on both properties.
    for (int d = 1; d <= 3; ++d) {
        deps.append({"Z", d, QStringLiteral("Dep%1").arg(d)});
        for (int e = 1; e <= 12; ++e)
            emps.append({d, d * 100 + e, QStringLiteral("E%1").arg(d * 100 + e)});
    }
    DependenciesData data(deps, emps);
    TfrxReport report;
    report.AddDataSet(&data.MasterRep);
    report.AddDataSet(&data.DetailRep);
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    page->SetPaperHeight(100); // 80 mm printable, about 302 units
    page->SetMargins(10, 10, 10, 10);
    auto* title = AddBand<TfrxReportTitle>(page, "ReportTitle1", 0);
    AddMemo(title, "MemTitulo", "Listado");
    // TOTALPAGES# is only known once the last page is laid out, yet page 1 has to show it. The
    // loop below compares the header of each page with the final count n.
    AddMemo(AddBand<TfrxPageHeader>(page, "PageHeader1", 30), "MemPagina",
            "Página: [PAGE#] de [TOTALPAGES#]");
    auto* group = AddBand<TfrxGroupHeader>(page, "GroupHeader1", 60);
    group->SetCondition("Dependencias.\"RMT_NIVE\"");
    group->SetReprintOnNewPage(true);
    AddMemo(group, "MemGrupo", "Grupo [Dependencias.\"NOM_NIVE\"]");
    AddBand<TfrxMasterData>(page, "MasterData1", 90, 0)->SetDataSet(&data.MasterRep);
    auto* header = AddBand<TfrxHeader>(page, "Header1", 100);
    header->SetReprintOnNewPage(true);
    AddMemo(header, "MemTitulos", "Código");
    auto* detail = AddBand<TfrxDetailData>(page, "DetailData1", 120);
    detail->SetDataSet(&data.DetailRep);
    // The \". \" after the line number is more than decoration: the loop below recognises a detail
    // row by it. No other memo of this report may contain a full stop followed by a space, or the
    // row counts would go wrong.
    AddMemo(detail, "MemFila", "[LINE#]. [Empleados.\"COD_EMPL\"]");
    auto* footer = AddBand<TfrxPageFooter>(page, "PageFooter1", 200);
    // In a page footer COUNT(DetailData1) covers the rows of that page alone, unlike in a group
    // footer or the summary, so it has to start again at each page break.
    AddMemo(footer, "MemPie", "Pie [PAGE#] filas [COUNT(DetailData1)]");

    ASSERT_TRUE(report.PrepareReport());
    const TfrxPreparedPages& pages = report.PreparedPages();
    const int n = pages.Count();
    // With fewer than three pages there would be no middle page, one that both continues from a
    // page and is continued by another.
    ASSERT_GE(n, 3);
    int rows = 0;
    QStringList seen;
    for (int i = 0; i < n; ++i) {
        const QStringList texts = pages.Texts(i);
        SCOPED_TRACE(texts.join(" | ").toStdString());
        // The report title belongs to the first page only, whereas the page header is expected
        // exactly once on each page.
        EXPECT_EQ(texts.count("Listado"), i == 0 ? 1 : 0);
        EXPECT_EQ(texts.count(QStringLiteral("Página: %1 de %2").arg(i + 1).arg(n)), 1);
        // Stops the test before texts.last() is called, which must not happen on an empty list.
        ASSERT_FALSE(texts.isEmpty());
        // The footer closes every page, the last one too, and counts the rows of its own page.
        int onPage = 0;
        for (const QString& t : texts)
            if (t.contains(". ")) {
                ++onPage;
                // Keeps what follows the first separator, so \"1. 101\" adds \"101\". The line
                // number is dropped because only the employee code identifies a row across pages.
                seen.append(t.section(". ", 1));
            }
        EXPECT_EQ(texts.last(), QStringLiteral("Pie %1 filas %2").arg(i + 1).arg(onPage));
        // Index 0 is the page header, so on later pages index 1 has to be a group header. Both a
        // reprinted header and that of a group that happens to start there satisfy the check.
        rows += onPage;
        // A page that goes on with rows of a group starts with the group and the column titles again.
        if (i > 0 && !texts[1].startsWith("Grupo"))
            ADD_FAILURE() << "page " << i + 1 << " does not repeat the group";
        // HeightUnits() covers the whole sheet, so the 10 mm bottom margin set above is taken off.
        // The 0.01 allows for rounding when millimetres are turned into units.
        for (const auto& o : pages.Page(i).Objects)
            EXPECT_LE(o.Rect.bottom(), pages.Page(i).HeightUnits() - MMToUnits(10) + 0.01)
                << o.Text.toStdString();
    }
    // 3 dependencies with 12 employees each give 36 rows. Together with the first and last code
    // and the check for duplicates, this shows that no row is lost or printed twice at a page
    // break.
    EXPECT_EQ(rows, 36);
    EXPECT_EQ(seen.first(), "101");
    EXPECT_EQ(seen.last(), "312");
    // removeDuplicates() returns how many entries it removed and changes the list, so it comes
    // after the checks that read seen.
    EXPECT_EQ(seen.removeDuplicates(), 0);
}

TEST(ReportEngine, VariablesFunctionsAndTheGetValueHandler) {
    DependenciesData& data = GroupedData();
    TfrxReport report;
    report.AddDataSet(&data.MasterRep);
    // The first two variables have no expression, so their values must come from the handler.
    // gStTitulo has one that refers to gStNomProg, so evaluating it leads to the handler
    // indirectly.
    report.Variables().Add(" Globales", "gStCodUsua");
    report.Variables().Add(" Globales", "gStNomProg");
    report.Variables().Add(" Reporte", "gStTitulo", "'Reporte ' + gStNomProg");
    QStringList asked;
    // The handler is given every name it is asked for and leaves value untouched when it does not
    // know the name. That is how the report can tell an unknown name from a known one. Externo is
    // answered although it is not in Variables().
    report.OnGetValue = [&](const QString& name, QVariant& value) {
        asked.append(name);
        if (name == "gStCodUsua") value = "ADMIN";
        if (name == "gStNomProg") value = "ZPelmar";
        if (name == "Externo") value = 7;
    };
    // The name to call is taken from the Pascal style declaration, and the call below, written in
    // lower case, shows that case does not matter. args.value(0) yields an empty QVariant rather
    // than failing when there is no argument.
    report.AddFunction("Function ValorEscrito(pExValor:Extended):string;", "Funciones Tesmar",
                       "Convierte un valor numérico a Letras", [](const QVariantList& args) {
                           return QVariant(QStringLiteral("<%1>").arg(args.value(0).toInt()));
                       });
    EXPECT_EQ(report.Calc("gStCodUsua").toString(), "ADMIN");
    EXPECT_EQ(report.Calc("gStTitulo").toString(), "Reporte ZPelmar");
    EXPECT_EQ(report.Calc("Externo * 2").toInt(), 14);
    EXPECT_EQ(report.Calc("valorescrito(12)").toString(), "<12>");
    // gStTitulo is absent because its own expression supplies the value, and ValorEscrito because
    // it is a function. gStNomProg is there only because gStTitulo needed it. The check stands
    // before any unknown name is evaluated.
    EXPECT_EQ(asked, (QStringList{"gStCodUsua", "gStNomProg", "Externo"}));
    try {
        report.Calc("gStNada");
        ADD_FAILURE() << "an unknown name was accepted";
    } catch (const EfrxReportError& e) {
        EXPECT_EQ(e.Message(), "Unknown name 'gStNada' in a report expression");
    }
    // A variable whose expression uses itself has to end in an EfrxReportError instead of
    // recursing until the stack runs out.
    report.Variables().Add(" Reporte", "gStCiclo", "gStCiclo + 'x'");
    EXPECT_THROW(report.Calc("gStCiclo"), EfrxReportError);
}

TEST(ReportEngine, ExpressionsEvaluateAndFaultsAreNamed) {
    DependenciesData& data = GroupedData();
    // Calc reads the current row of the dataset without any preparation, and other tests leave the
    // shared data on another row. The expected \"Ventas (1)\" holds only on the first one.
    data.Master.First();
    TfrxReport report;
    report.AddDataSet(&data.MasterRep);
    // Operand types decide what + does, from left to right: 'a' + 1 + 2 joins to a1 and then a12,
    // while a numeric field + 1 adds. A doubled quote stands for one quote, and Copy counts from
    // 1, so Copy('abcdef', 2, 3) starts at b.
    const struct {
        const char* expression;
        QString text;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"-4 + 1", "-3"},
        {"'a' + 1 + 2", "a12"},
        {"'It''s'", "It's"},
        {"Dependencias.\"NOM_NIVE\" + ' (' + Dependencias.\"RMT_NIVE\" + ')'", "Ventas (1)"},
        {"Dependencias.\"RMT_NIVE\" + 1", "2"},
        {"Dependencias.\"RMT_NIVE\" = 1", "True"},
        {"'b' <> 'b'", "False"},
        {"UpperCase(Trim('  ab '))", "AB"},
        {"Copy('abcdef', 2, 3)", "bcd"},
        {"DATE", DateToStr(Date())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frxValueToText(report.Calc(c.expression)), c.text) << c.expression;

    // The messages are compared in full, so changing their wording means changing this table.
    // Positions count from 1, and an unknown function is reported in upper case, Nada as NADA,
    // while dataset and field names keep the case they were written in.
    const struct {
        const char* expression;
        const char* message;
    } faults[] = {
        {"1 +", "Error in expression \"1 +\": value expected at the end"},
        {"(1 + 2", "Error in expression \"(1 + 2\": ')' expected at the end"},
        {"'abc", "Error in expression \"'abc\": unclosed text starting at 1"},
        {"1 $ 2", "Error in expression \"1 $ 2\": unexpected character '$'"},
        {"COUNT(1)", "Error in expression \"COUNT(1)\": COUNT takes the name of a data band"},
        {"Otro.\"X\"", "The report has no dataset named 'Otro'"},
        {"Dependencias.\"NADA\"", "Dataset 'Dependencias' has no field 'NADA'"},
        {"Nada(1)", "Unknown function 'NADA' in a report expression"},
        {"1 / 0", "Division by zero"},
        {"'a' * 2", "Operator * needs numbers, not 'a' and '2'"},
    };
    for (const auto& f : faults) {
        try {
            report.Calc(f.expression);
            // Reached only if Calc did not throw. It records the failure and lets the remaining
            // expressions run.
            ADD_FAILURE() << f.expression << " was accepted";
        } catch (const EfrxReportError& e) {
            EXPECT_EQ(e.Message().toStdString(), f.message);
        }
    }
}

// The values are chosen to fail with binary doubles. There 0.1 + 0.2 differs from 0.3,
// 9007199254740993 is rounded to 9007199254740992 and so would not exceed 9007199254740992.5, and
// 1234567890123.449999 falls on the same double as 1234567890123.45.
TEST(ReportEngine, DecimalsComputeAndCompareExactly) {
    TfrxReport report;
    const std::pair<const char*, const char*> cases[] = {
        {"0.1 + 0.2 = 0.3", "True"},
        {"0.3 - 0.1 = 0.2", "True"},
        {"0.1 * 3 = 0.3", "True"},
        {"0.1 * 3", "0.3"},
        {"12345678901234.56 + 0.01", "12345678901234.57"},
        {"-1234567890123.45 * 3", "-3703703670370.35"},
        {"9007199254740993 > 9007199254740992.5", "True"},
        {"1234567890123.45 = 1234567890123.449999", "False"},
        {"7 / 2", "3.5"},
    };
    for (const auto& [expression, text] : cases)
        EXPECT_EQ(frxValueToText(report.Calc(QString::fromLatin1(expression))), QString::fromLatin1(text)) << expression;
}

TEST(ReportEngine, ADetailLinkedByKeyFieldsPrintsWhatTheMastersFilterLeft) {
    // The detail holds every employee, keys apart, one of them without a dependency; nothing
    // narrows it as the master moves.
    DependenciesData data({{"N", 1, "Ventas"}, {"N", 2, "Compras"}, {"S", 3, "Bodega"}, {"S", 4, "Planta"}},
                          {{4, 40, "Max"},
                           {1, 10, "Ana"},
                           {Null(), 99, "Nadie"},
                           {4, 41, "Sol"},
                           {2, 20, "Eva"},
                           {1, 11, "Luis"},
                           {4, 42, "Teo"}});
    // Without this handler and with the filter off, moving the master no longer affects the
    // detail, so only the key links can choose the rows. The employee with a null key must then
    // match no dependency, not even Bodega, which has none.
    data.Master.AfterScroll = nullptr;
    data.Detail.SetFiltered(false);
    // The reference is the same layout over the shared data, where the detail is narrowed without
    // any link fields. Both ways must print identical texts, counts and sums included.
    TfrxReport filtered;
    BuildGroupedReport(filtered, GroupedData());
    ASSERT_TRUE(filtered.PrepareReport());

    // With no master fields the detail names are used for the master as well. The second pair
    // shows that blanks, a trailing semicolon and a difference in case are tolerated in the lists.
    const struct {
        QString detailFields, masterFields;
    } links[] = {{"RMT_NIVE", ""}, {" RMT_NIVE ;", "rmt_nive"}};
    for (const auto& link : links) {
        TfrxReport report;
        BuildGroupedReport(report, data);
        auto* detail = report.Pages().first()->FindBand<TfrxDetailData>();
        detail->SetDetailFields(link.detailFields);
        detail->SetMasterFields(link.masterFields);
        // The last row is Teo, code 42. Matching rows means moving through the detail, so its
        // position has to be restored just like that of the master.
        data.Detail.Last();
        ASSERT_TRUE(report.PrepareReport());
        EXPECT_EQ(AllTexts(report), AllTexts(filtered)) << link.detailFields.toStdString();
        EXPECT_EQ(data.Detail.FieldByName("COD_EMPL")->AsInteger(), 42) << "the detail's row is lost";
    }
}

TEST(ReportEngine, DefinitionFaultsStopThePreparationBeforeAnyPage) {
    DependenciesData& data = GroupedData();
    const struct {
        // Each case starts from the valid grouped report and spoils one thing in it, so the
        // message can only come from that change.
        std::function<void(TfrxReportPage*)> spoil;
        const char* message;
    } cases[] = {
        {[](TfrxReportPage* p) {
             AddMemo(p->FindBand<TfrxMasterData>(), "MemMal", "[Dependencias.\"ZONA\"");
         },
         "Error in text \"[Dependencias.\"ZONA\"\": '[' at 1 is not closed"},
        {[](TfrxReportPage* p) { AddMemo(p->FindBand<TfrxReportSummary>(), "MemMal", "[COUNT(NoBand)]"); },
         "Error in expression \"COUNT(NoBand)\": there is no data band NoBand"},
        {[](TfrxReportPage* p) { p->FindBand<TfrxGroupHeader>()->SetCondition(" "); },
         "Group header GroupHeader1 has no condition"},
        {[](TfrxReportPage* p) { p->FindBand<TfrxMasterData>()->SetDataSetName("Ausente"); },
         "Data band MasterData1: the report has no dataset named 'Ausente'"},
        {[](TfrxReportPage* p) { AddBand<TfrxGroupFooter>(p, "GroupFooter9", 500); },
         "Group footer GroupFooter9 has no group header"},
        {[](TfrxReportPage* p) {
             // One detail field against two master fields cannot be paired, so the counts are
             // compared before the report is printed.
             auto* detail = p->FindBand<TfrxDetailData>();
             detail->SetDetailFields("RMT_NIVE");
             detail->SetMasterFields("ZONA;RMT_NIVE");
         },
         "Detail band DetailData1 links 1 field(s) of its dataset to 2 of its master"},
        {[](TfrxReportPage* p) {
             auto* detail = p->FindBand<TfrxDetailData>();
             detail->SetDetailFields("RMT_NIVE;NADA");
             // Both lists have two names and both master names exist, which leaves NADA on the
             // detail side as the only fault. In the next case the master list is empty, so NADA
             // is looked up in the master too, and the message names the master's dataset.
             detail->SetMasterFields("RMT_NIVE;ZONA");
         },
         "Detail band DetailData1: its dataset has no field 'NADA' to link by"},
        {[](TfrxReportPage* p) { p->FindBand<TfrxDetailData>()->SetDetailFields("RMT_NIVE;NADA"); },
         "Detail band DetailData1: the master's dataset has no field 'NADA' to link by"},
        // Found only once rows are printed.
        {[](TfrxReportPage* p) { AddMemo(p->FindBand<TfrxDetailData>(), "MemMal", "[Empleados.\"NADA\"]"); },
         "Dataset 'Empleados' has no field 'NADA'"},
    };
    for (const auto& c : cases) {
        TfrxReport report;
        BuildGroupedReport(report, data);
        c.spoil(report.Pages().first());
        // The row must be set for each case, because the check after the fault expects the master
        // to be back on dependency 4.
        data.Master.Last();
        try {
            report.PrepareReport();
            ADD_FAILURE() << c.message << ": prepared";
        } catch (const EfrxReportError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
        // This holds for the last case too, where the fault appears when rows are already being
        // printed: pages begun before the error must not remain. The master's row likewise has to
        // be restored although the preparation ended in an exception.
        EXPECT_EQ(report.PreparedPages().Count(), 0);
        EXPECT_EQ(data.Master.FieldByName("RMT_NIVE")->AsInteger(), 4) << "the user's row is lost";
    }
}

TEST(ReportEngine, StretchedBandsGrowChildBandsFollowAndPicturesComeFromBlobs) {
    TClientDataSet ds;
    ds.FieldDefs().Add("TEXTO", TFieldType::ftString, 400);
    ds.FieldDefs().Add("LOGO", TFieldType::ftBlob);
    ds.CreateDataSet();
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The blob field takes the bytes of an encoded image, so the picture is written as PNG into
    // memory. The buffer has to be open for writing before save() is called.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // The first row has a text far too long for one line of its memo and a picture; the second has
    // a short text and no picture. Together they show growing as well as not growing.
    ds.AppendRecord({QString("palabra ").repeated(60).trimmed(), png});
    ds.AppendRecord({"corto", Null()});
    TfrxDBDataset rep;
    rep.SetUserName("Datos");
    rep.SetDataSet(&ds);
    TfrxReport report;
    report.AddDataSet(&rep);
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    auto* data = AddBand<TfrxMasterData>(page, "MasterData1", 10, 20);
    data->SetDataSet(&rep);
    data->SetStretched(true);
    auto* memo = AddMemo(data, "MemTexto", "", 0, 0, 150);
    memo->SetDataSetName("Datos");
    memo->SetDataField("TEXTO");
    // This memo sets the height of the row: it grows to fit its own text and the stretched band
    // grows with it. The one beside it, with smMaxHeight, takes the height the band ends up with.
    memo->SetStretchMode(smActualHeight);
    auto* side = AddMemo(data, "MemLado", "lado", 160, 0, 50);
    side->SetStretchMode(smMaxHeight);
    auto* picture = new TfrxPictureView(data);
    picture->SetName("PicLogo");
    picture->SetBounds(220, 0, 80, 20);
    picture->SetDataSetName("Datos");
    picture->SetDataField("LOGO");
    auto* child = AddBand<TfrxChild>(page, "Child1", 300, 15);
    AddMemo(child, "MemHijo", "hijo");
    // Linking the child makes it follow each printed row of the data band, below the height that
    // row actually reached and not at its designed position of 300.
    data->SetChild(child);

    ASSERT_TRUE(report.PrepareReport());
    const auto& objects = report.PreparedPages().Page(0).Objects;
    // Each of the two rows gives four objects in the order of creation: long text, side text,
    // picture, and the child's memo. Row one is therefore at 0 to 3 and row two at 4 to 7.
    ASSERT_EQ(objects.size(), 8);
    const TfrxPreparedObject& longText = objects[0];
    EXPECT_GT(longText.Rect.height(), 3 * 18.0);
    EXPECT_DOUBLE_EQ(objects[1].Rect.bottom(), longText.Rect.bottom()); // grown to the band's height
    EXPECT_EQ(objects[2].Kind, TfrxPreparedObject::pkPicture);
    // The prepared object keeps the image in its own 40 by 20 pixels; the 80 by 20 bounds of the
    // view do not resample it.
    EXPECT_EQ(objects[2].Image.size(), QSize(40, 20));
    EXPECT_EQ(objects[3].Text, "hijo");
    EXPECT_DOUBLE_EQ(objects[3].Rect.top(), longText.Rect.bottom());
    EXPECT_EQ(objects[4].Text, "corto");
    // The child band is 15 units high, so the second row starts right below it.
    EXPECT_DOUBLE_EQ(objects[4].Rect.top(), objects[3].Rect.top() + 15);
    EXPECT_DOUBLE_EQ(objects[4].Rect.height(), 18); // never shrinks below its own height
    // Index 6 is the picture of the second row. A null blob still produces an object, only with an
    // empty image, which is why the total stays at eight.
    EXPECT_TRUE(objects[6].Image.isNull());
}

TEST(ReportEngine, ABandAndItsChildMoveToTheNextPageTogether) {
    QList<QVariantList> deps;
    for (int d = 1; d <= 6; ++d)
        deps.append({"Z", d, QStringLiteral("Dep%1").arg(d)});
    DependenciesData data(deps, {});
    TfrxReport report;
    report.AddDataSet(&data.MasterRep);
    auto* page = new TfrxReportPage(&report);
    // The 20 mm make up for the top and bottom margins, which this page leaves at their defaults.
    page->SetPaperHeight(20 + UnitsToMM(250)); // 250 units printable
    auto* master = AddBand<TfrxMasterData>(page, "MasterData1", 0, 40);
    master->SetDataSet(&data.MasterRep);
    AddMemo(master, "MemDep", "[Dependencias.\"NOM_NIVE\"]");
    auto* child = AddBand<TfrxChild>(page, "Child1", 100, 30);
    AddMemo(child, "MemTitulos", "títulos");
    master->SetChild(child);
    ASSERT_TRUE(report.PrepareReport());
    // 70 units a row: three rows fill 210 units; the fourth row's child would not fit.
    ASSERT_EQ(report.PreparedPages().Count(), 2);
    // After three rows 210 units are used, and the fourth master band alone, 40 units, would fit
    // exactly into the 250. Only counting its 30 unit child as well moves Dep4 on, so this fails
    // if the band is placed without looking at its child.
    EXPECT_EQ(report.PreparedPages().Texts(0),
              (QStringList{"Dep1", "títulos", "Dep2", "títulos", "Dep3", "títulos"}));
    EXPECT_EQ(report.PreparedPages().Texts(1).first(), "Dep4");
}

TEST(ReportEngine, AFontChangedBetweenPreparationsShowsInTheNextOne) {
    EnsureGuiApplication(); // the memo keeps its font only once the application stands
    const struct {
        const char* What;
        std::function<void(TfrxMemoView*)> Change;
        // Shows is applied to the font before and after the change, so it has to test exactly what
        // Change sets and be false for the default font.
        std::function<bool(const QFont&)> Shows;
    } cases[] = {
        {"name", [](TfrxMemoView* m) { m->SetFontName("Courier New"); },
         [](const QFont& f) { return f.family() == "Courier New"; }},
        {"size", [](TfrxMemoView* m) { m->SetFontSize(14); },
         [](const QFont& f) { return f.pointSizeF() == 14; }},
        {"style", [](TfrxMemoView* m) { m->SetFontStyle(fsBold | fsItalic); },
         [](const QFont& f) { return f.bold() && f.italic(); }},
        {"all at once", [](TfrxMemoView* m) { m->SetFont("Times New Roman", 9, fsUnderline); },
         [](const QFont& f) {
             return f.family() == "Times New Roman" && f.pointSizeF() == 9 && f.underline();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        DependenciesData data({{"Z", 1, "Ventas"}}, {});
        TfrxReport report;
        report.AddDataSet(&data.MasterRep);
        auto* page = new TfrxReportPage(&report);
        auto* master = AddBand<TfrxMasterData>(page, "MasterData1", 0);
        master->SetDataSet(&data.MasterRep);
        TfrxMemoView* memo = AddMemo(master, "MemDep", "[Dependencias.\"NOM_NIVE\"]");
        ASSERT_TRUE(report.PrepareReport());
        const QFont before = report.PreparedPages().Page(0).Objects.at(0).Font;
        // Guards the test itself: if the font already looked like this, the check after the second
        // preparation would prove nothing.
        EXPECT_FALSE(c.Shows(before));
        // The change is made on the memo of the design, not on the prepared object. The next
        // preparation must therefore read the font again and not reuse one kept from the first
        // run.
        c.Change(memo);
        ASSERT_TRUE(report.PrepareReport());
        EXPECT_TRUE(c.Shows(report.PreparedPages().Page(0).Objects.at(0).Font));
        EXPECT_TRUE(c.Shows(memo->Font()));
    }
}

// Decimal fields print every digit, and their sums in the summary are exact.
TEST(ReportEngine, DecimalFieldsPrintAndSumEveryDigit) {
    TClientDataSet values;
    values.FieldDefs().Add("VAL", TFieldType::ftFMTBcd, 22).Precision = 4; // 22 digits, 4 decimals
    values.CreateDataSet();
    // The values are parsed from text because a double literal could not hold the 18 digits of the
    // first one and would spoil it before the report saw it.
    for (const char* v : {"12345678901234.5678", "0.1", "0.2", "-0.0001"})
        values.AppendRecord({VarFromBcd(TBcd::Parse(QString::fromLatin1(v)))});
    values.First();
    TfrxDBDataset rep;
    rep.SetUserName("Valores");
    rep.SetDataSet(&values);
    TfrxReport report;
    report.AddDataSet(&rep);
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    auto* band = AddBand<TfrxMasterData>(page, "MasterData1", 0, 0);
    band->SetDataSet(&rep);
    // Covers a plain field and a field in a subtraction and an addition, since each could lose
    // digits separately.
    AddMemo(band, "MemValor", "[Valores.\"VAL\"] [Valores.\"VAL\" - 0.5] [Valores.\"VAL\" + 1]");
    AddMemo(AddBand<TfrxReportSummary>(page, "ReportSummary1", 100), "MemTotal",
            "[SUM(Valores.\"VAL\", MasterData1)]");
    ASSERT_TRUE(report.PrepareReport());
    // Trailing zeros are not printed despite the 4 decimals of the field, so 0.1 stays 0.1. The
    // last text is the sum: 12345678901234.5678 + 0.1 + 0.2 - 0.0001 = 12345678901234.8677.
    EXPECT_EQ(AllTexts(report), (QStringList{"12345678901234.5678 12345678901234.0678 12345678901235.5678",
                                             "0.1 -0.4 1.1", "0.2 -0.3 1.2", "-0.0001 -0.5001 0.9999",
                                             "12345678901234.8677"}));
}
