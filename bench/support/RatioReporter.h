#pragma once
// A console reporter that also keeps one counter of every run (a rate such as
// items_per_second), so that main can print ratios after the runs.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit CRatioReporter(std::string counter = "items_per_second") : counter(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto found = run.counters.find(counter);
            if (!run.error_occurred && found != run.counters.end())
                rate[run.benchmark_name()] = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of one item in units (1e9: nanoseconds); 0 for a run that did
    // not report.
    double TimePerItem(const std::string& name, double unitsPerSecond) const
    {
        const auto at = rate.find(name);
        return at == rate.end() || at->second <= 0 ? 0.0 : unitsPerSecond / at->second;
    }

    // The rate of one run over another's; 0 where either did not report.
    double Ratio(const std::string& name, const std::string& baseline) const
    {
        const auto a = rate.find(name);
        const auto b = rate.find(baseline);
        return a == rate.end() || b == rate.end() || b->second <= 0 ? 0.0 : a->second / b->second;
    }

private:
    std::string counter;
    std::map<std::string, double> rate;
};

} // namespace Bench
