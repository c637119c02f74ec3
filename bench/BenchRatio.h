#pragma once
// The console reporter of the benches that print ratios: it keeps each benchmark's time per
// iteration so that main can divide one by its baseline measured in the same run, and prints the
// figures as "NAME: ratio R (goal G)".

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    /// Runs are keyed by the benchmark's name, followed by "/" and its arguments when it has any
    /// ("BM_Prepare/5000"), without the run options. Of repeated runs the lowest time is kept: the
    /// least disturbed one on a busy machine. Runs that failed are left out.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred) continue;
            std::string key = r.run_name.function_name;
            if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
            const double t = r.GetAdjustedRealTime();
            const auto it = Times.find(key);
            if (it == Times.end() || t < it->second) Times[key] = t;
            for (const auto& [name, counter] : r.counters)
                Counters[key][name] = counter.value;
        }
    }
    /// Time per iteration of a benchmark; 0 when it did not run.
    double Time(const std::string& key) const {
        const auto it = Times.find(key);
        return it == Times.end() ? 0.0 : it->second;
    }
    double Time(const std::string& name, long arg) const { return Time(name + "/" + std::to_string(arg)); }
    /// A counter the benchmark set; 0 when none.
    double Counter(const std::string& key, const std::string& counter) const {
        const auto it = Counters.find(key);
        if (it == Counters.end()) return 0.0;
        const auto c = it->second.find(counter);
        return c == it->second.end() ? 0.0 : c->second;
    }
    /// Time of `mine` over the time of `base`; 0 when either did not run.
    double Ratio(const std::string& mine, const std::string& base) const {
        const double b = Time(base), m = Time(mine);
        return b > 0 && m > 0 ? m / b : 0.0;
    }
    /// Prints the ratio of two benchmarks, when both ran.
    bool PrintRatio(const char* name, const std::string& mine, const std::string& base, const char* goal) const {
        const double r = Ratio(mine, base);
        if (r > 0) Print(name, r, goal);
        return r > 0;
    }
    static void Print(const char* name, double ratio, const char* goal) {
        std::printf("%s: ratio %.2f (goal %s)\n", name, ratio, goal);
    }

    std::map<std::string, double> Times;
    std::map<std::string, std::map<std::string, double>> Counters;
};
