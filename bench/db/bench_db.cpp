// Dataset engine speed against plain rows (std::vector of value vectors) in the same run:
// appending and posting, scanning field reads, Locate and filtering. Prints each ratio.

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs four operations on TClientDataSet and again on nested vectors of QVariant, to show what the
// dataset layer adds. Both sides hold the same four values per row, derived from the row number.
// Data for scanning, searching and filtering is built before the timed loop, while the append
// benchmarks build their rows inside it. The reporter keeps the times by name, and main pairs the
// two sides through a shared name stem.
constexpr int kRows = 100000;
constexpr int kScanRows = 250000; // 4 fields each: 1M field reads

using PlainRows = std::vector<std::vector<QVariant>>;

QString NameOf(int i) {
    return QStringLiteral("Nombre %1").arg(i);
}

// Produces the same values in the same column order as MakeDataSet. The two must change together,
// or the sides stop doing equal work.
PlainRows MakePlain(int n) {
    PlainRows rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.push_back({i, NameOf(i), double(i % 1000), i % 7});
    return rows;
}

// The order here fixes the positions that the benchmarks use when they take Fields()[0] to
// Fields()[3].
void Define(TClientDataSet& ds) {
    ds.FieldDefs().Add("ID", TFieldType::ftInteger);
    ds.FieldDefs().Add("NAME", TFieldType::ftString, 30);
    ds.FieldDefs().Add("AMOUNT", TFieldType::ftFloat);
    ds.FieldDefs().Add("KIND", TFieldType::ftInteger);
}

// Loads all rows in one SetData call instead of appending and posting each, so preparing a large
// dataset does not go through the path that BM_AppendPost_DataSet measures.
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
    // Built once, on the first call, which both append benchmarks make before their timed loop. It
    // holds kRows names, so an index must stay below that.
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
        // The outer vector starts empty with no reserve, so its growth is part of the measured
        // cost.
        PlainRows rows;
        for (int i = 0; i < kRows; ++i) {
            std::vector<QVariant> row(4);
            row[0] = i;
            row[1] = names[i];
            row[2] = double(i % 1000);
            row[3] = i % 7;
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_AppendPost_DataSet(benchmark::State& state) {
    const auto& names = Names();
    for (auto _ : state) {
        // Creating and defining the dataset is timed too, as each pass needs an empty one.
        TClientDataSet ds;
        Define(ds);
        ds.CreateDataSet();
        // Taken after CreateDataSet and reused for every row. The setters act on the record that
        // Append has just opened, so no lookup by name is paid per row.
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

void BM_Scan_Baseline(benchmark::State& state) {
    const PlainRows rows = MakePlain(kScanRows);
    for (auto _ : state) {
        // Summing every field, with the length for text, keeps the compiler from dropping the
        // reads. Both scan benchmarks compute the same sum.
        qint64 sum = 0;
        for (const auto& row : rows) {
            sum += row[0].toInt();
            sum += row[1].toString().size();
            sum += qint64(row[2].toDouble());
            sum += row[3].toInt();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Scan_DataSet(benchmark::State& state) {
    auto ds = MakeDataSet(kScanRows);
    // These pointers stay valid over the whole scan: each read gives the value of the current row,
    // which Next moves forward.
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
    // Looks for "NOMBRE 99999", the name in the last row, so each search goes through all 100,000
    // rows. Upper case makes the case-insensitive comparison necessary for a match.
    const QString wanted = NameOf(kRows - 1).toUpper();
    for (auto _ : state) {
        size_t found = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i][1].toString().compare(wanted, Qt::CaseInsensitive) == 0) {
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
        // Returns the cursor to the first row, since the previous pass left it on the last. Each
        // search then begins from the same position.
        ds->First();
        benchmark::DoNotOptimize(ds->Locate("NAME", wanted, loCaseInsensitive));
    }
}

void BM_Filter_Baseline(benchmark::State& state) {
    const PlainRows rows = MakePlain(kRows);
    for (auto _ : state) {
        // Collects pointers and copies no rows. The first row to pass is 507 (amount 507, and 507
        // % 7 = 3), and 7,129 of the 100,000 rows pass in all.
        std::vector<const std::vector<QVariant>*> view;
        for (const auto& row : rows)
            if (row[2].toDouble() > 500 && row[3].toInt() == 3) view.push_back(&row);
        benchmark::DoNotOptimize(view.data());
    }
}

void BM_Filter_DataSet(benchmark::State& state) {
    auto ds = MakeDataSet(kRows);
    // The same condition as in the baseline, written as filter text. It is set once, so setting
    // the expression is not timed.
    ds->SetFilter("AMOUNT > 500 AND KIND = 3");
    for (auto _ : state) {
        // Switching the filter off at the end makes the next pass apply it again. Both switches
        // and the count fall inside the timing.
        ds->SetFiltered(true);
        benchmark::DoNotOptimize(ds->RecordCount());
        ds->SetFiltered(false);
    }
}

// Names must keep the form BM_, operation, then _Baseline or _DataSet, because main builds its
// lookup keys that way.
BENCHMARK(BM_AppendPost_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendPost_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_DataSet)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every run, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps single measurements only; summary rows from repeated runs are left out, and a later
    // repetition replaces an earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Name is the part shared by both benchmark names. An Aim of 0 means there is no target, and
    // the ratio is printed without one.
    const struct {
        const char* Name;
        double Aim;
    } pairs[] = {{"AppendPost", 6}, {"Scan", 4}, {"Locate", 0}, {"Filter", 0}};
    for (const auto& p : pairs) {
        const auto base = reporter.Times.find(std::string("BM_") + p.Name + "_Baseline");
        const auto ds = reporter.Times.find(std::string("BM_") + p.Name + "_DataSet");
        // A pair with either side filtered out is skipped, and the check on the base time avoids
        // dividing by zero. With 10 ms for the baseline and 30 ms for the dataset, the ratio is
        // 3.00.
        if (base == reporter.Times.end() || ds == reporter.Times.end() || base->second <= 0) continue;
        const double ratio = ds->second / base->second;
        if (p.Aim > 0)
            std::printf("ratio %-10s dataset/baseline = %.2f (aim: within %.0fx)\n", p.Name, ratio, p.Aim);
        else
            std::printf("ratio %-10s dataset/baseline = %.2f\n", p.Name, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
