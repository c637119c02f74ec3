// Report engine speed in one run: preparing a master-detail report with a group and COUNT
// aggregates against a plain walk of the same rows reading the same fields, how preparing grows
// from 5,000 to 20,000 master rows (time per row), how the PDF export grows (time per page), how
// a detail linked by a filter grows from 500 to 2,000 master rows, and the location program's
// report over 10,000 locations (prepare and PDF) against QPdfWriter drawing the same pages.
// Prints each ratio.

#include "appserver/EmbeddedServer.h"
#include "appserver/InProcessTransport.h"
#include "appserver/SqlBackend.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/host/Gn_globa.h"
#include "module/location/DPelmar.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDetailData.h"
#include "platform/report/TfrxGroupFooter.h"
#include "platform/report/TfrxGroupHeader.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPDFExport.h"
#include "platform/report/TfrxTextMetrics.h"
#include "platform/report/TfrxPageFooter.h"
#include "platform/report/TfrxPageHeader.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportSummary.h"
#include "platform/remote/WireFormat.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TPanel.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds synthetic master-detail datasets and a seeded location data module, runs the report
// engine over them as Google Benchmark cases, and turns the collected times into ratios. ReportOf
// and SiteOf make what a case needs on first use, before its timed loop, and keep it in globals
// that later cases share. In the synthetic data either the master's scroll event or a key link on
// the detail band picks the employees of the current master. main runs the cases first, then reads
// times and counters back by case name, and empties both globals before it returns.
constexpr int kSmall = 5000;
constexpr int kLarge = 20000;
// With Filter or Keys the detail holds every employee, 1,500 rows here and 6,000 at the large
// size. If each master scanned them all, that would be 750,000 against 12,000,000 row tests, 16
// times the work for 4 times the masters. Both pairs of sizes keep this factor of 4, which the
// printed ratios rely on.
constexpr int kFilterSmall = 500;
constexpr int kFilterLarge = 2000;
constexpr int kDetailsPerMaster = 3;
// Gives 125 zones at 5,000 masters and 500 at 20,000, so the number of groups grows in step with
// the rows.
constexpr int kMastersPerZone = 40;

/// How the detail follows the master.
enum class Link {
    Loaded, // the master's scroll loads its few employees into the detail
    Filter, // the detail holds every employee and the master's scroll sets its filter
    Keys,   // the detail holds every employee and the detail band links them by key field
};

/// Dependencies (master) grouped by zone and their employees (detail). Loaded per master row,
/// linking costs the same small amount per row in the walk and in the report.
struct LocationData {
    // Declared before the report datasets that point at it, so it is destroyed after them. It is
    // also destroyed after Detail and Employees, which its scroll handler uses.
    TClientDataSet Master;
    TClientDataSet Detail;
    TfrxDBDataset MasterRep;
    TfrxDBDataset DetailRep;
    // Employee rows by master: the index is the master's RMT_NIVE, which runs from 0 without gaps.
    // Loaded reads one entry at each scroll; the other links copy all of them into Detail once.
    std::vector<std::vector<QVariantList>> Employees;

    // Fills both datasets, then installs the scroll handler the link asks for. Keys installs none,
    // because there the detail band does the linking.
    LocationData(int masters, Link link) {
        Master.FieldDefs().Add("ZONA", TFieldType::ftString, 20);
        Master.FieldDefs().Add("RMT_NIVE", TFieldType::ftInteger);
        Master.FieldDefs().Add("NOM_NIVE", TFieldType::ftString, 40);
        Detail.FieldDefs().Add("RMT_NIVE", TFieldType::ftInteger);
        Detail.FieldDefs().Add("COD_EMPL", TFieldType::ftInteger);
        Detail.FieldDefs().Add("NOM_EMPL", TFieldType::ftString, 40);
        // Loaded empties and refills this dataset at every master row, so the appended records are
        // kept out of the change log.
        Detail.SetLogChanges(false);
        Detail.CreateDataSet();
        TDataPacketData data;
        // The packet takes its field list from the master's own definitions, so the values of each
        // row below must stand in the same order: ZONA, RMT_NIVE, NOM_NIVE.
        for (const TFieldDef& d : Master.FieldDefs().Items())
            data.Fields << d.ToDesc();
        Employees.resize(masters);
        for (int i = 0; i < masters; ++i) {
            // Integer division puts masters 0 to 39 in "Zona 0000" and 40 to 79 in "Zona 0001".
            // Rows of a zone are therefore adjacent, as the group band needs, since it starts a
            // group when its condition changes.
            data.Rows << QVariantList{QStringLiteral("Zona %1").arg(i / kMastersPerZone, 4, 10, QChar('0')),
                                      i, QStringLiteral("Dependencia %1").arg(i)};
            for (int k = 0; k < kDetailsPerMaster; ++k) {
                // Codes are unique over the whole site: master 7 gets employees 21, 22 and 23.
                const int code = i * kDetailsPerMaster + k;
                Employees[i].push_back({i, code, QStringLiteral("Empleado %1").arg(code)});
            }
        }
        // Loaded before any handler is assigned, so filling the master does not run one.
        Master.SetData(data);
        if (link != Link::Loaded)
            for (const auto& employees : Employees)
                for (const QVariantList& row : employees)
                    Detail.AppendRecord(row);
        if (link == Link::Filter) {
            Master.AfterScroll = [this](TDataSet*) {
                // For master 7 the filter is "RMT_NIVE = 7", which leaves employees 21 to 23 of
                // the full detail. Its cost per scroll is what BM_PrepareFilterLinked measures.
                Detail.SetFilter(
                    QStringLiteral("RMT_NIVE = %1").arg(Master.FieldByName("RMT_NIVE")->AsString()));
                Detail.SetFiltered(true);
                Detail.First();
            };
        } else if (link == Link::Loaded)
            Master.AfterScroll = [this](TDataSet*) {
                // Emptied before the check for an empty master, so that without a master row no
                // employees of an earlier one remain.
                Detail.EmptyDataSet();
                if (Master.IsEmpty()) return;
                for (const QVariantList& row : Employees[size_t(Master.FieldByName("RMT_NIVE")->AsInteger())])
                    Detail.AppendRecord(row);
                // Appending leaves the cursor on the last row added; a reader that starts at the
                // current row needs it back on the first.
                Detail.First();
            };
        // The memo texts and the group condition in LocationReport refer to the datasets by these
        // user names, so a change here has to be made there too.
        MasterRep.SetUserName("Dependencias");
        MasterRep.SetDataSet(&Master);
        DetailRep.SetUserName("Empleados");
        DetailRep.SetDataSet(&Detail);
    }
    // Members are destroyed in reverse order, so Master outlives Detail and Employees. Without
    // this, a scroll fired while Master is torn down would run a handler that uses destroyed
    // objects.
    ~LocationData() { Master.AfterScroll = nullptr; } // the detail goes first
};

// Places a memo at the top of its band, 18 high to fit within the default band height of 20. Text
// in square brackets is an expression that the engine evaluates while preparing.
TfrxMemoView* AddMemo(TfrxBand* band, const QString& name, const QString& text, double left, double width) {
    auto* memo = new TfrxMemoView(band);
    memo->SetName(name);
    memo->SetText(text);
    memo->SetBounds(left, 0, width, 18);
    memo->SetFont("Arial", 8);
    return memo;
}

// Makes a band across the printable width. The callers space the tops 30 apart and no band is
// higher than 24, so the bands do not overlap in the design.
template <class T> T* AddBand(TfrxReportPage* page, const QString& name, double top, double height = 20) {
    auto* band = new T(page);
    band->SetName(name);
    band->SetBounds(0, top, page->PrintableWidth(), height);
    return band;
}

/// The shape of a location list: page header and footer, a zone group with its count, the
/// dependencies with their employees, and a summary.
struct LocationReport {
    // Declared before Report, so the datasets exist when the report is built and are still there
    // when it is destroyed.
    LocationData Data;
    TfrxReport Report;

    LocationReport(int masters, Link link) : Data(masters, link) {
        Report.SetName("frxUbicaciones");
        Report.AddDataSet(&Data.MasterRep);
        Report.AddDataSet(&Data.DetailRep);
        auto* page = new TfrxReportPage(&Report);
        page->SetName("Page1");
        auto* header = AddBand<TfrxPageHeader>(page, "PageHeader1", 0, 24);
        AddMemo(header, "MemTitulo", "UBICACIONES FISICAS", 0, 300);
        AddMemo(header, "MemFecha", "[DATE]", 500, 150);
        auto* zone = AddBand<TfrxGroupHeader>(page, "GroupHeader1", 30);
        // A new zone starts where this value differs from the row before; it relies on the masters
        // coming in zone order.
        zone->SetCondition("Dependencias.\"ZONA\"");
        AddMemo(zone, "MemZona", "Zona [Dependencias.\"ZONA\"]", 0, 300);
        auto* master = AddBand<TfrxMasterData>(page, "MasterData1", 60);
        master->SetDataSet(&Data.MasterRep);
        AddMemo(master, "MemCodigo", "[Dependencias.\"RMT_NIVE\"]", 0, 80);
        AddMemo(master, "MemNombre", "[Dependencias.\"NOM_NIVE\"]", 90, 300);
        auto* detail = AddBand<TfrxDetailData>(page, "DetailData1", 90);
        detail->SetDataSet(&Data.DetailRep);
        // RMT_NIVE exists in both datasets and joins them. Setting it for Loaded or Filter would
        // link the rows a second time and change what those cases measure.
        if (link == Link::Keys) detail->SetDetailFields("RMT_NIVE");
        AddMemo(detail, "MemEmpl", "[Empleados.\"COD_EMPL\"]", 20, 80);
        AddMemo(detail, "MemNomEmpl", "[Empleados.\"NOM_EMPL\"]", 110, 300);
        auto* footer = AddBand<TfrxGroupFooter>(page, "GroupFooter1", 120);
        // COUNT takes the name of a band, so these texts depend on the names given to the master
        // and detail bands above. A full zone holds 40 dependencies and 120 employees.
        AddMemo(footer, "MemCuenta", "Dependencias [COUNT(MasterData1)] - Empleados [COUNT(DetailData1)]", 0,
                400);
        auto* pageFooter = AddBand<TfrxPageFooter>(page, "PageFooter1", 150);
        AddMemo(pageFooter, "MemPagina", "Página [PAGE#]", 500, 150);
        auto* summary = AddBand<TfrxReportSummary>(page, "ReportSummary1", 180);
        AddMemo(summary, "MemTotal", "Total dependencias: [COUNT(MasterData1)]", 0, 400);
    }
};

// Built once per size and freed before main returns, while the application still stands.
std::map<std::pair<int, Link>, std::unique_ptr<LocationReport>> Reports;

// Returns the report for this size and link, building it on the first call. The walk, the
// preparation and the PDF export of one size share the same Loaded entry. The reference stays
// valid as other sizes are added, since the map holds pointers to the reports, until main clears
// the map.
LocationReport& ReportOf(int masters, Link link = Link::Loaded) {
    auto& r = Reports[{masters, link}];
    if (!r) r = std::make_unique<LocationReport>(masters, link);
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
        // First and Next fire the master's scroll handler, which reloads the detail, so the inner
        // loop sees only the employees of this master. Each master costs nine text reads, three of
        // its own and two for each of three employees: 45,000 at 5,000 masters.
        for (data.Master.First(); !data.Master.Eof(); data.Master.Next()) {
            chars += zone->AsString().size() + id->AsString().size() + name->AsString().size();
            for (data.Detail.First(); !data.Detail.Eof(); data.Detail.Next())
                chars += code->AsString().size() + employee->AsString().size();
        }
        // Uses the sum, so that the compiler cannot drop the reads as work without a result.
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows"] = double(state.range(0));
}

// Times the preparation alone. The report and its data are built before the loop, and the page
// counter shows the last preparation.
void BM_Prepare(benchmark::State& state) {
    TfrxReport& report = ReportOf(int(state.range(0))).Report;
    for (auto _ : state) {
        if (!report.PrepareReport()) state.SkipWithError("PrepareReport failed");
        benchmark::DoNotOptimize(report.PreparedPages().Count());
    }
    state.counters["pages"] = report.PreparedPages().Count();
}

/// The same preparation with the detail linked by the dataset's filter, at smaller sizes.
void BM_PrepareFilterLinked(benchmark::State& state) {
    TfrxReport& report = ReportOf(int(state.range(0)), Link::Filter).Report;
    for (auto _ : state) {
        if (!report.PrepareReport()) state.SkipWithError("PrepareReport failed");
        benchmark::DoNotOptimize(report.PreparedPages().Count());
    }
}

/// The same with the detail band linked by key field.
void BM_PrepareKeyLinked(benchmark::State& state) {
    TfrxReport& report = ReportOf(int(state.range(0)), Link::Keys).Report;
    for (auto _ : state) {
        if (!report.PrepareReport()) state.SkipWithError("PrepareReport failed");
        benchmark::DoNotOptimize(report.PreparedPages().Count());
    }
}

void BM_ExportPdf(benchmark::State& state) {
    TfrxReport& report = ReportOf(int(state.range(0))).Report;
    // Prepared outside the timed loop, so only the export is measured and the case also works when
    // run alone, without BM_Prepare before it.
    report.PrepareReport();
    QTemporaryDir dir;
    TfrxPDFExport pdf;
    pdf.SetFileName(dir.filePath("ubicaciones.pdf"));
    for (auto _ : state)
        pdf.Export(report.PreparedPages());
    // main divides the export time by this counter, since the work of an export follows the pages
    // and not the rows.
    state.counters["pages"] = report.PreparedPages().Count();
}

/// The location program's data module on a large site, as the location form leaves it: company 1
/// with its 10,000 locations open in the master query, ordered by their number.
struct LocationSite {
    static constexpr int kLocations = 10000;
    const QString Password = QStringLiteral("clave del banco de pruebas");
    // Declared before Form and Module, so the folder with the database file is removed after both
    // are gone.
    QTemporaryDir Dir;
    // A bare component in the place of the location form. The connection, datasets and panel the
    // module is to work with are created under it, with names, and handed over together through
    // ConectarForma.
    TComponent Form;
    std::unique_ptr<TDtmPelmar> Module;

    LocationSite() {
        const QString file = Dir.filePath(QStringLiteral("sitio.db"));
        {
            // Company 1 has about four in five of the locations and employees.
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + file);
            // Asks for 100,000 employees and 12,500 locations; four fifths of 12,500 is the 10,000
            // wanted for company 1. The backend closes at the end of this block, before the server
            // opens the same file.
            SeedDemoDatabase(*db, Password, kLocations * 10, kLocations * 5 / 4);
        }
        AppServerOptions options;
        options.DatabaseUrl = QStringLiteral("sqlite:") + file;
        InstallInProcessServer(options);
        Form.SetName(QStringLiteral("FrmPelmar"));
        auto* connection = new SDCOMConnection(&Form);
        connection->SetName(QStringLiteral("DCOMCnction"));
        connection->SetServerGUID(kServerClassId);
        connection->SetServerName(kServerProgId);
        // Three arguments: the log-in data, which starts with the session LogIn returns, an empty
        // value, and a text. The list is a named variable because the text is read back from it
        // when the call is refused.
        QVariantList args{QVariantList{connection->LogIn(QStringLiteral("ADMIN"), Password),
                                       QStringLiteral("ADMIN"), Password, QStringLiteral("C"), 1,
                                       QStringLiteral("ZPelmar"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("DCOM")},
                          QVariant(), QString()};
        // Any result but 0 is a refusal and stops the run here, before a dataset is opened on a
        // session without the program log-in.
        if (connection->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt() != 0)
            throw std::runtime_error(args.value(2).toString().toStdString());
        auto* temporal = new SClientDataSet(&Form);
        temporal->SetName(QStringLiteral("CdsTemporal"));
        temporal->SetRemoteServer(connection);
        temporal->SetProviderName(QStringLiteral("DtsPTemporal"));
        auto* companies = new SClientDataSet(&Form);
        companies->SetName(QStringLiteral("CdsGnEmpre"));
        companies->SetRemoteServer(connection);
        companies->SetProviderName(QStringLiteral("DtsPTemporal"));
        companies->SetCommandText(
            QStringLiteral("SELECT COD_EMPR, NOM_EMPR, NIT_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"));
        companies->Open();
        auto* panel = new TPanel(&Form);
        panel->SetName(QStringLiteral("pnlPrograma"));
        panel->SetCaption(QStringLiteral("ZPelmar"));
        gStUsuario = QStringLiteral("ADMIN");
        Application->SetTag(1);
        Module = std::make_unique<TDtmPelmar>();
        // The form is connected before AfterConstruction, so its components are already in place
        // when the module finishes its construction.
        Module->ConectarForma(&Form);
        Module->AfterConstruction();
        // The parameter is set before Open, which runs the query with the values it finds.
        Module->QryEmpresa->Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(1);
        Module->QryEmpresa->Open();
        Module->QryPelmar->SetCommandText(
            QStringLiteral("select * from so_ubifi where cod_empr = 1 order by rmt_ubif"));
        Module->QryPelmar->Open();
    }
    // The module goes first, while the server its datasets were opened through is still installed.
    // Left to the member destructors, it would go after the server.
    ~LocationSite() {
        Module.reset();
        RemoveInProcessServer();
    }
};

std::unique_ptr<LocationSite> Site;

// Builds the site on first use, so a run filtered to other cases does not pay for the seeding. The
// three location cases call it before their loops and share one module and one report.
LocationSite& SiteOf() {
    if (!Site) Site = std::make_unique<LocationSite>();
    return *Site;
}

/// "Reporte Normal" of the location program: prepared and written as PDF.
void BM_LocationReport(benchmark::State& state) {
    LocationSite& site = SiteOf();
    TfrxReport& report = *site.Module->frxRepNormal;
    QTemporaryDir dir;
    TfrxPDFExport pdf;
    pdf.SetFileName(dir.filePath(QStringLiteral("ubicaciones.pdf")));
    // One iteration covers both steps, preparing and writing, as the figure set against
    // BM_LocationPdfWriter is the whole job.
    for (auto _ : state) {
        if (!report.PrepareReport()) state.SkipWithError("PrepareReport failed");
        pdf.Export(report.PreparedPages());
    }
    state.counters["locations"] = site.Module->QryPelmar->RecordCount();
    state.counters["pages"] = report.PreparedPages().Count();
}

/// The preparation alone, to tell its share from the PDF's.
void BM_LocationPrepare(benchmark::State& state) {
    TfrxReport& report = *SiteOf().Module->frxRepNormal;
    for (auto _ : state)
        if (!report.PrepareReport()) state.SkipWithError("PrepareReport failed");
}

/// The baseline: the same pages (texts, fonts, places, lines, pictures) drawn straight on a
/// QPdfWriter, without the engine's preparation or its renderer.
void BM_LocationPdfWriter(benchmark::State& state) {
    TfrxReport& report = *SiteOf().Module->frxRepNormal;
    // Reuses the pages an earlier location case prepared, and prepares them, untimed, only when
    // there are none.
    if (report.PreparedPages().Count() == 0) report.PrepareReport();
    const TfrxPreparedPages& pages = report.PreparedPages();
    QTemporaryDir dir;
    // Prepared pages measure in 96ths of an inch and the writer in 600ths, so lengths grow by
    // 6.25: a memo 300 wide becomes 1,875 units. It has to change together with setResolution
    // below.
    constexpr double kScale = 600 / 96.0;
    const auto scaled = [](const QRectF& r) {
        return QRectF(r.x() * kScale, r.y() * kScale, r.width() * kScale, r.height() * kScale);
    };
    for (auto _ : state) {
        // Writer and painter live inside the iteration: the painter is destroyed first, then the
        // writer, so finishing the file counts in the time.
        QPdfWriter writer(dir.filePath(QStringLiteral("directo.pdf")));
        writer.setResolution(600);
        // Page size and margins are set before painting begins, so that they hold from the first
        // page. The size of page 0 serves for the whole document, and zero margins put the origin
        // at the corner of the paper.
        writer.setPageSize(QPageSize(QSizeF(pages.Page(0).PaperWidth, pages.Page(0).PaperHeight),
                                     QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int i = 0; i < pages.Count(); ++i) {
            // The writer already stands on a first page when painting begins; calling newPage for
            // page 0 too would leave a blank one in front.
            if (i > 0) writer.newPage();
            for (const TfrxPreparedObject& o : pages.Page(i).Objects) {
                const QRectF r = scaled(o.Rect);
                if (o.Kind == TfrxPreparedObject::pkLine) {
                    // A line is stored as a rectangle and drawn as its diagonal: with no height it
                    // is horizontal, with no width vertical.
                    painter.drawLine(r.topLeft(), r.bottomRight());
                } else if (o.Kind == TfrxPreparedObject::pkPicture) {
                    if (!o.Image.isNull()) painter.drawImage(r, o.Image);
                } else {
                    // Whatever is neither a line nor a picture is drawn as text, with its
                    // background first so that the fill does not cover it. The gaps move in only
                    // the left and top edges.
                    if (o.Fill != clNone) painter.fillRect(r, frxColor(o.Fill));
                    painter.setFont(o.Font);
                    painter.drawText(r.adjusted(o.GapX * kScale, o.GapY * kScale, 0, 0), frxTextFlags(o), o.Text);
                }
            }
        }
    }
}

// MinTime repeats these two cases for at least a second, which steadies the short ones. The
// argument becomes part of the case name, as in "BM_Walk/5000".
BENCHMARK(BM_Walk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Prepare)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_PrepareFilterLinked)->Arg(kFilterSmall)->Arg(kFilterLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareKeyLinked)->Arg(kFilterSmall)->Arg(kFilterLarge)->Unit(benchmark::kMillisecond);
// The cases with Iterations(1) run their loop exactly once, so their figures are single
// measurements.
BENCHMARK(BM_ExportPdf)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocationReport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocationPrepare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocationPdfWriter)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Set before the application is created, since Qt picks its platform plugin then. It replaces
    // any value from the environment, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EnsureGuiApplication();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int rows : {kSmall, kLarge}) {
        // A time that is not above 0 gives no ratio; the same check guards the later ones and
        // avoids dividing by zero.
        const double walk = reporter.Time("BM_Walk", rows), prepare = reporter.Time("BM_Prepare", rows);
        if (walk > 0 && prepare > 0)
            std::printf("ratio prepare/walk at %5d rows = %.2f (aim: within 20x)\n", rows, prepare / walk);
    }
    const double smallPrepare = reporter.Time("BM_Prepare", kSmall),
                 largePrepare = reporter.Time("BM_Prepare", kLarge);
    // If 5,000 rows take 100 ms and 20,000 take 400 ms, both cost 0.02 ms a row and the ratio is
    // 1; at 1,600 ms it would be 4.
    if (smallPrepare > 0 && largePrepare > 0)
        std::printf("ratio prepare time per row %dk/%dk = %.2f (1 is linear, 4 quadratic)\n", kLarge / 1000,
                    kSmall / 1000, (largePrepare / kLarge) / (smallPrepare / kSmall));
    const double smallPdf = reporter.Time("BM_ExportPdf", kSmall),
                 largePdf = reporter.Time("BM_ExportPdf", kLarge);
    // The counter is looked up by the full case name with its argument, "BM_ExportPdf/5000", so
    // renaming the case or its counter means changing it here.
    const double smallPages = reporter.Counter("BM_ExportPdf/" + std::to_string(kSmall), "pages"),
                 largePages = reporter.Counter("BM_ExportPdf/" + std::to_string(kLarge), "pages");
    if (smallPdf > 0 && largePdf > 0 && smallPages > 0 && largePages > 0)
        std::printf("ratio PDF time per page %dk/%dk = %.2f (%.0f and %.0f pages; 1 is linear)\n",
                    kLarge / 1000, kSmall / 1000, (largePdf / largePages) / (smallPdf / smallPages),
                    smallPages, largePages);
    // The figures are already in the reporter, so the datasets and reports can go before the
    // remaining ratios are printed.
    Reports.clear();
    const double smallFilter = reporter.Time("BM_PrepareFilterLinked", kFilterSmall);
    const double largeFilter = reporter.Time("BM_PrepareFilterLinked", kFilterLarge);
    // Time per master row at 2,000 rows over that at 500: 1 when linear, 4 when quadratic.
    if (smallFilter > 0 && largeFilter > 0)
        RatioReporter::Print("report-filter-growth", (largeFilter / kFilterLarge) / (smallFilter / kFilterSmall),
                             "1.2");
    const double smallKeys = reporter.Time("BM_PrepareKeyLinked", kFilterSmall);
    const double largeKeys = reporter.Time("BM_PrepareKeyLinked", kFilterLarge);
    if (smallKeys > 0 && largeKeys > 0)
        RatioReporter::Print("report-linked-detail-growth",
                             (largeKeys / kFilterLarge) / (smallKeys / kFilterSmall), "1.2");
    // The location program's report prepared and written as PDF, over QPdfWriter drawing its pages.
    reporter.PrintRatio("report-locations", "BM_LocationReport", "BM_LocationPdfWriter", "4");
    // Frees the module and removes the server here instead of during static destruction, after
    // main has returned.
    Site.reset();
    benchmark::Shutdown();
    return 0;
}
