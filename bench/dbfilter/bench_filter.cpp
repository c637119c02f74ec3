// Evaluating a parsed filter over 100k records against a hand-written predicate over the same
// values. Prints, per filter, the time of the parsed filter divided by the time of the predicate.

#include "platform/db/FilterExpression.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
using Row = std::vector<QVariant>;

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> r;
        r.reserve(kRows);
        const QString names[] = {"Sede Norte", "Bodega", "Sede Sur", "Planta", "Oficina"};
        // Row 7 passes the codes filter (7 % 3 = 1, 7 % 7 = 0, odd so 0), and row 28 does not,
        // since its third value is 28 % 5 = 3. Two of the five names start with "Sede", so the
        // prefix filter keeps 40,000 rows.
        for (int i = 0; i < kRows; ++i)
            r.push_back(
                {QVariant(i % 3), QVariant(i % 7), QVariant(i % 2 ? 0 : i % 5), QVariant(names[i % 5])});
        return r;
    }();
    return rows;
}

// The numbers are positions in Row and must follow the order in which Rows fills it. The keys are
// in upper case, and the lookup is case-sensitive.
const QHash<QString, int>& Columns() {
    static const QHash<QString, int> columns{
        {"COD_PAIS", 0}, {"COD_MPIO", 1}, {"COD_LOCA", 2}, {"NOM_UBIF", 3}};
    return columns;
}

// Baseline_Codes spells out this condition by hand and Baseline_Prefix the next one. Text and
// predicate must change together, or the ratio compares different work.
const char* const kCodes = "(COD_PAIS=1) AND (COD_MPIO=0) AND (COD_LOCA=0)";
const char* const kPrefix = "NOM_UBIF = 'Sede*'";

void Baseline_Codes(benchmark::State& state) {
    for (auto _ : state) {
        int n = 0;
        for (const Row& r : Rows())
            if (r[0].toInt() == 1 && r[1].toInt() == 0 && r[2].toInt() == 0) ++n;
        benchmark::DoNotOptimize(n);
    }
}

void Baseline_Prefix(benchmark::State& state) {
    for (auto _ : state) {
        int n = 0;
        for (const Row& r : Rows())
            if (r[3].toString().startsWith(QLatin1String("Sede"))) ++n;
        benchmark::DoNotOptimize(n);
    }
}

// A dataset that resolved the filter's fields to columns once.
void FilterByIndex(benchmark::State& state, const char* text) {
    // Parsed once before the timed loop, so only the evaluation is measured.
    const TFilterExpression filter(text, false, true);
    std::vector<int> columns;
    // Entry i of columns is the row position of the filter's field i; for the prefix filter the
    // list is just {3}. A name missing from Columns would give 0, the first column, so filters may
    // use only the four names listed there.
    for (const QString& name : filter.FieldNames())
        columns.push_back(Columns().value(name.toUpper()));
    for (auto _ : state) {
        int n = 0;
        // The lambda has no declared return type and therefore returns a copy of the QVariant for
        // each value read. That copy is the difference from FilterByRef.
        for (const Row& r : Rows())
            if (filter.EvaluateByIndex([&](int i) { return r[columns[i]]; })) ++n;
        benchmark::DoNotOptimize(n);
    }
}

// Row storage that lends its values.
void FilterByRef(benchmark::State& state, const char* text) {
    const TFilterExpression filter(text, false, true);
    std::vector<int> columns;
    for (const QString& name : filter.FieldNames())
        columns.push_back(Columns().value(name.toUpper()));
    for (auto _ : state) {
        int n = 0;
        // The explicit reference return type is what avoids the copy; without it the lambda would
        // return by value as in FilterByIndex. The rows are static, so the references stay valid.
        for (const Row& r : Rows())
            if (filter.EvaluateByRef([&](int i) -> const QVariant& { return r[columns[i]]; })) ++n;
        benchmark::DoNotOptimize(n);
    }
}

// A dataset that looks each field up by name, as FieldByName would.
void FilterByName(benchmark::State& state, const char* text) {
    const TFilterExpression filter(text, false, true);
    for (auto _ : state) {
        int n = 0;
        // Does a hash lookup for each value read, inside the timed loop. The name is used without
        // toUpper, so the filter text must have its field names in upper case.
        for (const Row& r : Rows())
            if (filter.Evaluate([&](const QString& name) { return r[Columns().value(name)]; })) ++n;
        benchmark::DoNotOptimize(n);
    }
}

void Filter_Codes_ByRef(benchmark::State& s) {
    FilterByRef(s, kCodes);
}
void Filter_Codes_ByIndex(benchmark::State& s) {
    FilterByIndex(s, kCodes);
}
void Filter_Codes_ByName(benchmark::State& s) {
    FilterByName(s, kCodes);
}
void Filter_Prefix_ByRef(benchmark::State& s) {
    FilterByRef(s, kPrefix);
}
void Filter_Prefix_ByIndex(benchmark::State& s) {
    FilterByIndex(s, kPrefix);
}
void Filter_Prefix_ByName(benchmark::State& s) {
    FilterByName(s, kPrefix);
}

// Each benchmark is repeated five times to steady the figures. main refers to the functions by
// name in its ratio calls.
BENCHMARK(Baseline_Codes)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Filter_Codes_ByRef)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Filter_Codes_ByIndex)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Filter_Codes_ByName)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Baseline_Prefix)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Filter_Prefix_ByRef)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Filter_Prefix_ByIndex)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Filter_Prefix_ByName)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints the filter's time over the baseline's, so 30 ms against 10 ms gives 3.00. A result of
    // zero or less prints no line.
    auto ratio = [&](const char* name, const char* baseline) {
        if (const double r = reporter.Ratio(name, baseline); r > 0)
            std::printf("ratio %-24s / %-16s = %.2f\n", name, baseline, r);
    };
    ratio("Filter_Codes_ByRef", "Baseline_Codes");
    ratio("Filter_Codes_ByIndex", "Baseline_Codes");
    ratio("Filter_Codes_ByName", "Baseline_Codes");
    ratio("Filter_Prefix_ByRef", "Baseline_Prefix");
    ratio("Filter_Prefix_ByIndex", "Baseline_Prefix");
    ratio("Filter_Prefix_ByName", "Baseline_Prefix");
    benchmark::Shutdown();
    return 0;
}
