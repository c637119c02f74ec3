#pragma once
// The console reporter of the benches that print ratios: it keeps each benchmark's time per
// iteration so that main can divide one by its baseline measured in the same run.

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            Times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    /// Time of `mine` over the time of `base`; 0 when the baseline did not run.
    double Ratio(const char* mine, const char* base) {
        const double b = Times[base];
        return b > 0 ? Times[mine] / b : 0.0;
    }
    std::map<std::string, double> Times;
};
