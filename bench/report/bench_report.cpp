// Report engine speed in one run: preparing a master-detail report with a group and COUNT
// aggregates against a plain walk of the same rows reading the same fields, how preparing grows
// from 5,000 to 20,000 master rows (time per row), and how the PDF export grows (time per page).
// Prints each ratio.

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDetailData.h"
#include "platform/report/TfrxGroupFooter.h"
#include "platform/report/TfrxGroupHeader.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPDFExport.h"
#include "platform/report/TfrxPageFooter.h"
#include "platform/report/TfrxPageHeader.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportSummary.h"
#include "platform/ui/TApplication.h"

#include <QDir>
#include <QTemporaryDir>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSmall = 5000;
constexpr int kLarge = 20000;
constexpr int kFilterSmall = 500;
constexpr int kFilterLarge = 2000;
constexpr int kDetailsPerMaster = 3;
constexpr int kMastersPerZone = 40;

/// Dependencies (master) grouped by zone and their employees (detail). Scrolling the master loads
/// its few employees into the detail, so linking costs the same small amount per row in the walk
/// and in the report. Linked by filter instead, the detail holds every employee and the master's
/// scroll narrows it, the way the location screens link theirs.
struct LocationData {
    TClientDataSet Master;
    TClientDataSet Detail;
    TfrxDBDataset MasterRep;
    TfrxDBDataset DetailRep;
    std::vector<std::vector<QVariantList>> Employees;

    LocationData(int masters, bool byFilter) {
        Master.FieldDefs().Add("ZONA", TFieldType::ftString, 20);
        Master.FieldDefs().Add("RMT_NIVE", TFieldType::ftInteger);
        Master.FieldDefs().Add("NOM_NIVE", TFieldType::ftString, 40);
        Detail.FieldDefs().Add("RMT_NIVE", TFieldType::ftInteger);
        Detail.FieldDefs().Add("COD_EMPL", TFieldType::ftInteger);
        Detail.FieldDefs().Add("NOM_EMPL", TFieldType::ftString, 40);
        Detail.SetLogChanges(false);
        Detail.CreateDataSet();
        TDataPacketData data;
        for (const TFieldDef& d : Master.FieldDefs().Items())
            data.Fields << d.ToDesc();
        Employees.resize(masters);
        for (int i = 0; i < masters; ++i) {
            data.Rows << QVariantList{QStringLiteral("Zona %1").arg(i / kMastersPerZone, 4, 10, QChar('0')),
                                      i, QStringLiteral("Dependencia %1").arg(i)};
            for (int k = 0; k < kDetailsPerMaster; ++k) {
                const int code = i * kDetailsPerMaster + k;
                Employees[i].push_back({i, code, QStringLiteral("Empleado %1").arg(code)});
            }
        }
        Master.SetData(data);
        if (byFilter) {
            for (const auto& employees : Employees)
                for (const QVariantList& row : employees)
                    Detail.AppendRecord(row);
            Master.AfterScroll = [this](TDataSet*) {
                Detail.SetFilter(
                    QStringLiteral("RMT_NIVE = %1").arg(Master.FieldByName("RMT_NIVE")->AsString()));
                Detail.SetFiltered(true);
                Detail.First();
            };
        } else
            Master.AfterScroll = [this](TDataSet*) {
                Detail.EmptyDataSet();
                if (Master.IsEmpty()) return;
                for (const QVariantList& row : Employees[size_t(Master.FieldByName("RMT_NIVE")->AsInteger())])
                    Detail.AppendRecord(row);
                Detail.First();
            };
        MasterRep.SetUserName("Dependencias");
        MasterRep.SetDataSet(&Master);
        DetailRep.SetUserName("Empleados");
        DetailRep.SetDataSet(&Detail);
    }
    ~LocationData() { Master.AfterScroll = nullptr; } // the detail goes first
};

TfrxMemoView* AddMemo(TfrxBand* band, const QString& name, const QString& text, double left, double width) {
    auto* memo = new TfrxMemoView(band);
    memo->SetName(name);
    memo->SetText(text);
    memo->SetBounds(left, 0, width, 18);
    memo->SetFont("Arial", 8);
    return memo;
}

template <class T> T* AddBand(TfrxReportPage* page, const QString& name, double top, double height = 20) {
    auto* band = new T(page);
    band->SetName(name);
    band->SetBounds(0, top, page->PrintableWidth(), height);
    return band;
}

/// The shape of a location list: page header and footer, a zone group with its count, the
/// dependencies with their employees, and a summary.
struct LocationReport {
    LocationData Data;
    TfrxReport Report;

    LocationReport(int masters, bool byFilter) : Data(masters, byFilter) {
        Report.SetName("frxUbicaciones");
        Report.AddDataSet(&Data.MasterRep);
        Report.AddDataSet(&Data.DetailRep);
        auto* page = new TfrxReportPage(&Report);
        page->SetName("Page1");
        auto* header = AddBand<TfrxPageHeader>(page, "PageHeader1", 0, 24);
        AddMemo(header, "MemTitulo", "UBICACIONES FISICAS", 0, 300);
        AddMemo(header, "MemFecha", "[DATE]", 500, 150);
        auto* zone = AddBand<TfrxGroupHeader>(page, "GroupHeader1", 30);
        zone->SetCondition("Dependencias.\"ZONA\"");
        AddMemo(zone, "MemZona", "Zona [Dependencias.\"ZONA\"]", 0, 300);
        auto* master = AddBand<TfrxMasterData>(page, "MasterData1", 60);
        master->SetDataSet(&Data.MasterRep);
        AddMemo(master, "MemCodigo", "[Dependencias.\"RMT_NIVE\"]", 0, 80);
        AddMemo(master, "MemNombre", "[Dependencias.\"NOM_NIVE\"]", 90, 300);
        auto* detail = AddBand<TfrxDetailData>(page, "DetailData1", 90);
        detail->SetDataSet(&Data.DetailRep);
        AddMemo(detail, "MemEmpl", "[Empleados.\"COD_EMPL\"]", 20, 80);
        AddMemo(detail, "MemNomEmpl", "[Empleados.\"NOM_EMPL\"]", 110, 300);
        auto* footer = AddBand<TfrxGroupFooter>(page, "GroupFooter1", 120);
        AddMemo(footer, "MemCuenta", "Dependencias [COUNT(MasterData1)] - Empleados [COUNT(DetailData1)]", 0,
                400);
        auto* pageFooter = AddBand<TfrxPageFooter>(page, "PageFooter1", 150);
        AddMemo(pageFooter, "MemPagina", "Página [PAGE#]", 500, 150);
        auto* summary = AddBand<TfrxReportSummary>(page, "ReportSummary1", 180);
        AddMemo(summary, "MemTotal", "Total dependencias: [COUNT(MasterData1)]", 0, 400);
    }
};

// Built once per size and freed before main returns, while the application still stands.
std::map<std::pair<int, bool>, std::unique_ptr<LocationReport>> Reports;

LocationReport& ReportOf(int masters, bool byFilter = false) {
    auto& r = Reports[{masters, byFilter}];
    if (!r) r = std::make_unique<LocationReport>(masters, byFilter);
    return *r;
}

/// The same rows the report prints, read field by field as text.
void BM_Walk(benchmark::State& state) {
    LocationData& data = ReportOf(int(state.range(0))).Data;
    TField* zone = data.Master.FieldByName("ZONA");
    TField* id = data.Master.FieldByName("RMT_NIVE");
    TField* name = data.Master.FieldByName("NOM_NIVE");
    TField* code = data.Detail.FieldByName("COD_EMPL");
    TField* employee = data.Detail.FieldByName("NOM_EMPL");
    for (auto _ : state) {
        qsizetype chars = 0;
        for (data.Master.First(); !data.Master.Eof(); data.Master.Next()) {
            chars += zone->AsString().size() + id->AsString().size() + name->AsString().size();
            for (data.Detail.First(); !data.Detail.Eof(); data.Detail.Next())
                chars += code->AsString().size() + employee->AsString().size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows"] = double(state.range(0));
}

void BM_Prepare(benchmark::State& state) {
    TfrxReport& report = ReportOf(int(state.range(0))).Report;
    for (auto _ : state) {
        if (!report.PrepareReport()) state.SkipWithError("PrepareReport failed");
        benchmark::DoNotOptimize(report.PreparedPages().Count());
    }
    state.counters["pages"] = report.PreparedPages().Count();
}

/// The same preparation with the detail linked by filter, at smaller sizes.
void BM_PrepareFilterLinked(benchmark::State& state) {
    TfrxReport& report = ReportOf(int(state.range(0)), true).Report;
    for (auto _ : state) {
        if (!report.PrepareReport()) state.SkipWithError("PrepareReport failed");
        benchmark::DoNotOptimize(report.PreparedPages().Count());
    }
}

void BM_ExportPdf(benchmark::State& state) {
    TfrxReport& report = ReportOf(int(state.range(0))).Report;
    report.PrepareReport();
    QTemporaryDir dir;
    TfrxPDFExport pdf;
    pdf.SetFileName(dir.filePath("ubicaciones.pdf"));
    for (auto _ : state)
        pdf.Export(report.PreparedPages());
    state.counters["pages"] = report.PreparedPages().Count();
}

BENCHMARK(BM_Walk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Prepare)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_PrepareFilterLinked)->Arg(kFilterSmall)->Arg(kFilterLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdf)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EnsureGuiApplication();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int rows : {kSmall, kLarge}) {
        const double walk = reporter.Time("BM_Walk", rows), prepare = reporter.Time("BM_Prepare", rows);
        if (walk > 0 && prepare > 0)
            std::printf("ratio prepare/walk at %5d rows = %.2f (aim: within 20x)\n", rows, prepare / walk);
    }
    const double smallPrepare = reporter.Time("BM_Prepare", kSmall),
                 largePrepare = reporter.Time("BM_Prepare", kLarge);
    if (smallPrepare > 0 && largePrepare > 0)
        std::printf("ratio prepare time per row %dk/%dk = %.2f (1 is linear, 4 quadratic)\n", kLarge / 1000,
                    kSmall / 1000, (largePrepare / kLarge) / (smallPrepare / kSmall));
    const double smallPdf = reporter.Time("BM_ExportPdf", kSmall),
                 largePdf = reporter.Time("BM_ExportPdf", kLarge);
    const double smallPages = reporter.Counter("BM_ExportPdf/" + std::to_string(kSmall), "pages"),
                 largePages = reporter.Counter("BM_ExportPdf/" + std::to_string(kLarge), "pages");
    if (smallPdf > 0 && largePdf > 0 && smallPages > 0 && largePages > 0)
        std::printf("ratio PDF time per page %dk/%dk = %.2f (%.0f and %.0f pages; 1 is linear)\n",
                    kLarge / 1000, kSmall / 1000, (largePdf / largePages) / (smallPdf / smallPages),
                    smallPages, largePages);
    Reports.clear();
    const double smallFilter = reporter.Time("BM_PrepareFilterLinked", kFilterSmall);
    const double largeFilter = reporter.Time("BM_PrepareFilterLinked", kFilterLarge);
    if (smallFilter > 0 && largeFilter > 0)
        std::printf("ratio filter-linked prepare time per row %d/%d = %.2f (1 is linear, 4 quadratic)\n",
                    kFilterLarge, kFilterSmall, (largeFilter / kFilterLarge) / (smallFilter / kFilterSmall));
    benchmark::Shutdown();
    return 0;
}
