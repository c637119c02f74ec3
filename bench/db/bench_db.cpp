// Dataset engine speed in one run. "scan" (1M field reads) and "append" (append + post 100k rows)
// against a vector of plain structs holding the same four values: what the rows cost at least.
// Locate and filtering against a loop over the same structs. "apply-client-growth" and
// "delete-growth" have no baseline: the time per row of 40k changes (deletes) over that of 10k,
// which stays near 1 while the work per row does not grow with the dataset.

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kScanRows = 250000; // 4 fields each: 1M field reads

// Holds the four values in the order in which Define adds the fields.
struct PlainRow {
    int Id;
    QString Name;
    double Amount;
    int Kind;
};
using PlainRows = std::vector<PlainRow>;

// Gives a different name for each row number, so a search for the last name has no earlier match.
QString NameOf(int i) {
    return QStringLiteral("Nombre %1").arg(i);
}

// Must use the same formulas as MakeDataSet, or the two sides would work on different data. Row
// 1234 is {1234, "Nombre 1234", 234.0, 2} in both.
PlainRows MakePlain(int n) {
    PlainRows rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.push_back({i, NameOf(i), double(i % 1000), i % 7});
    return rows;
}

// The order of these calls fixes the positions used as Fields()[0] to Fields()[3] and the order of
// values in every row list. The longest name, "Nombre 249999", has 13 characters and fits the size
// of 30.
void Define(TClientDataSet& ds) {
    ds.FieldDefs().Add("ID", TFieldType::ftInteger);
    ds.FieldDefs().Add("NAME", TFieldType::ftString, 30);
    ds.FieldDefs().Add("AMOUNT", TFieldType::ftFloat);
    ds.FieldDefs().Add("KIND", TFieldType::ftInteger);
}

// Fills the dataset with one SetData of a complete packet instead of appending row by row, so the
// rows arrive as loaded data. The packet's field list is derived from the definitions, which keeps
// the two in agreement.
std::unique_ptr<TClientDataSet> MakeDataSet(int n) {
    auto ds = std::make_unique<TClientDataSet>();
    Define(*ds);
    TDataPacketData data;
    for (const TFieldDef& d : ds->FieldDefs().Items())
        data.Fields << d.ToDesc();
    for (int i = 0; i < n; ++i)
        data.Rows << QVariantList{i, NameOf(i), double(i % 1000), i % 7};
    ds->SetData(data);
    return ds;
}

// Names are precomputed so both sides pay only for storing them.
const std::vector<QString>& Names() {
    // Built on the first call. The callers fetch the reference before their timed part, so making
    // the strings is not measured.
    static const std::vector<QString> names = [] {
        std::vector<QString> v;
        for (int i = 0; i < kRows; ++i)
            v.push_back(NameOf(i));
        return v;
    }();
    return names;
}

void BM_AppendPost_Baseline(benchmark::State& state) {
    const auto& names = Names();
    for (auto _ : state) {
        // A new vector on each pass, without reserve, so growing and freeing it count towards the
        // baseline just as creating and destroying the dataset counts on the other side.
        PlainRows rows;
        for (int i = 0; i < kRows; ++i)
            rows.push_back({i, names[i], double(i % 1000), i % 7});
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_AppendPost_DataSet(benchmark::State& state) {
    const auto& names = Names();
    for (auto _ : state) {
        TClientDataSet ds;
        Define(ds);
        ds.CreateDataSet();
        // The fields are fetched after CreateDataSet and belong to this pass's dataset, so they
        // cannot be moved out of the loop over state. Fetching them before the row loop keeps the
        // lookup out of the cost per row.
        TField* id = ds.Fields()[0];
        TField* name = ds.Fields()[1];
        TField* amount = ds.Fields()[2];
        TField* kind = ds.Fields()[3];
        for (int i = 0; i < kRows; ++i) {
            ds.Append();
            id->SetAsInteger(i);
            name->SetAsString(names[i]);
            amount->SetAsFloat(double(i % 1000));
            kind->SetAsInteger(i % 7);
            ds.Post();
        }
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}

// Reads all four values of each row and adds them up, with the same conversions as
// BM_Scan_DataSet, so that the only difference is how a value is reached.
void BM_Scan_Baseline(benchmark::State& state) {
    const PlainRows rows = MakePlain(kScanRows);
    for (auto _ : state) {
        qint64 sum = 0;
        for (const auto& row : rows) {
            sum += row.Id;
            sum += row.Name.size();
            sum += qint64(row.Amount);
            sum += row.Kind;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Scan_DataSet(benchmark::State& state) {
    auto ds = MakeDataSet(kScanRows);
    // The same four field objects serve the whole scan: they return the values of whichever record
    // the cursor is on.
    TField* id = ds->Fields()[0];
    TField* name = ds->Fields()[1];
    TField* amount = ds->Fields()[2];
    TField* kind = ds->Fields()[3];
    for (auto _ : state) {
        qint64 sum = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            sum += id->AsInteger();
            sum += name->AsString().size();
            sum += qint64(amount->AsFloat());
            sum += kind->AsInteger();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Locate_Baseline(benchmark::State& state) {
    const PlainRows rows = MakePlain(kRows);
    // The worst case: the name belongs to the last row, so every row is compared, and in upper
    // case, "NOMBRE 99999", it matches only when case is ignored.
    const QString wanted = NameOf(kRows - 1).toUpper();
    for (auto _ : state) {
        size_t found = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Name.compare(wanted, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Locate_DataSet(benchmark::State& state) {
    auto ds = MakeDataSet(kRows);
    const QString wanted = NameOf(kRows - 1).toUpper();
    for (auto _ : state) {
        // The previous pass left the cursor on the record it found, so it is moved back to give
        // each search the same start.
        ds->First();
        benchmark::DoNotOptimize(ds->Locate("NAME", wanted, loCaseInsensitive));
    }
}

void BM_Filter_Baseline(benchmark::State& state) {
    const PlainRows rows = MakePlain(kRows);
    for (auto _ : state) {
        // Collects pointers to the matching rows, as a filtered view would, and does not just
        // count them. Row 507 is one of them: amount 507 and kind 507 % 7 = 3.
        std::vector<const PlainRow*> view;
        for (const auto& row : rows)
            if (row.Amount > 500 && row.Kind == 3) view.push_back(&row);
        benchmark::DoNotOptimize(view.data());
    }
}

void BM_Filter_DataSet(benchmark::State& state) {
    auto ds = MakeDataSet(kRows);
    ds->SetFilter("AMOUNT > 500 AND KIND = 3");
    for (auto _ : state) {
        // The filter text is set once outside the loop. Switching the filter on and off again
        // makes each pass start from the unfiltered dataset.
        ds->SetFiltered(true);
        benchmark::DoNotOptimize(ds->RecordCount());
        ds->SetFiltered(false);
    }
}

/// Takes every change and refuses none: only the client's own work is measured.
class AcceptingServer : public IAppServer {
public:
    TDataPacketData AS_GetRecords(const QString&, const QString&, const QList<TParamValue>&) override { return {}; }
    QList<TRecordError> AS_ApplyUpdates(const QString&, const QString&, const TDeltaPacket& delta, int,
                                        int& errorCount) override {
        // A zero count and an empty error list together tell the client that no record was
        // refused.
        errorCount = 0;
        benchmark::DoNotOptimize(delta.Records.size());
        return {};
    }
    QVariant Call(const QString&, QVariantList&) override { return {}; }
};

/// Seconds per row of applying `n` inserted rows in one ApplyUpdates.
double ApplyPerRow(int n) {
    const auto& names = Names();
    // Declared before the dataset, which is given its address, so that it is destroyed after it.
    AcceptingServer server;
    TClientDataSet ds;
    Define(ds);
    ds.SetAppServer(&server);
    ds.SetProviderName(QStringLiteral("DtsPBench"));
    ds.CreateDataSet();
    // The rows are added before the timer starts, so only ApplyUpdates is measured. The modulo
    // reuses names when n exceeds the 100,000 in the table; the sizes used here do not.
    for (int i = 0; i < n; ++i)
        ds.AppendRecord({i, names[size_t(i) % names.size()], double(i % 1000), i % 7});
    QElapsedTimer timer;
    timer.start();
    ds.ApplyUpdates(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Checked after the clock is read. Changes left over mean that the time does not stand for a
    // full apply; the run goes on, with a message on stderr.
    if (ds.ChangeCount() != 0) std::fprintf(stderr, "apply left %d changes\n", ds.ChangeCount());
    return seconds / n;
}

/// Seconds per row of deleting `n` records one by one from the first.
double DeletePerRow(int n) {
    auto ds = MakeDataSet(n);
    QElapsedTimer timer;
    timer.start();
    // There is no Next: the loop relies on Delete leaving the cursor on a remaining record, and it
    // ends when the dataset is empty. Building the dataset stays outside the timer.
    for (ds->First(); !ds->IsEmpty();)
        ds->Delete();
    return double(timer.nsecsElapsed()) / 1e9 / n;
}

/// The lower of three runs, so that one disturbed run does not make the figure.
double Best(const std::function<double()>& run) {
    // One run here and two in the loop make three. The minimum is kept because interference from
    // the rest of the system can only add time.
    double best = run();
    for (int i = 0; i < 2; ++i)
        best = std::min(best, run());
    return best;
}

// main puts these names together from "BM_", the middle part and "_DataSet" or "_Baseline", so
// each pair must keep that pattern.
BENCHMARK(BM_AppendPost_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendPost_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_DataSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Name is the printed label, Bench the shared middle of the two benchmark names and Goal the
    // target passed on as text. "AppendPost" leads to BM_AppendPost_DataSet over
    // BM_AppendPost_Baseline.
    const struct {
        const char* Name;
        const char* Bench;
        const char* Goal;
    } pairs[] = {{"scan", "Scan", "8"}, {"append", "AppendPost", "8"}, {"locate", "Locate", "none"},
                 {"filter", "Filter", "none"}};
    for (const auto& p : pairs)
        reporter.PrintRatio(p.Name, std::string("BM_") + p.Bench + "_DataSet", std::string("BM_") + p.Bench + "_Baseline",
                            p.Goal);
    // Timed by hand outside the benchmark library, so these figures are produced whatever
    // benchmarks were selected on the command line. Both are seconds per row: constant work per
    // row gives a ratio near 1, and work that grows with the number of rows gives about 4.
    const double apply10 = Best([] { return ApplyPerRow(10000); });
    const double apply40 = Best([] { return ApplyPerRow(40000); });
    RatioReporter::Print("apply-client-growth", apply40 / apply10, "1.2");
    const double delete10 = Best([] { return DeletePerRow(10000); });
    const double delete40 = Best([] { return DeletePerRow(40000); });
    RatioReporter::Print("delete-growth", delete40 / delete10, "1.2");
    benchmark::Shutdown();
    return 0;
}
