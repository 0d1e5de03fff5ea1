#pragma once
// Plumbing the benchmarks that set ours against a yardstick have in common: timing the two in
// turn, and keeping each run's time for the ratios printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/PlatformDisplay.h"

namespace bench {

// Pixels laid out as a display surface lays out its own: the first pixel on a cache line, so
// that a routine is timed on rows that start where a surface's rows start.
template <class T>
using SurfacePixels = std::vector<T, platform::LineAligned<T>>;

// The smoke run (MARROWGATE_BENCH_SMOKE set, as scripts/test does) only shows that every
// benchmark runs to its end: benchmarks of a fixed amount of work do the least of it.
inline bool Smoke() { return std::getenv("MARROWGATE_BENCH_SMOKE") != nullptr; }

// Times ours and the yardstick in turn, a few calls each per iteration, and reports both rates
// and their ratio (ours / yardstick throughput).
template <class Ours, class Yardstick>
void Compare(benchmark::State& state, double pixelsPerCall, const Ours& ours, const Yardstick& yardstick)
{
    using Clock = std::chrono::steady_clock;
    const int calls = pixelsPerCall < 100000 ? 16 : 1;
    double tOurs = 0, tYard = 0;
    for (auto _ : state) {
        // Each side runs once untimed first, so that both are timed with their data in cache.
        ours();
        benchmark::ClobberMemory();
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) ours();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        yardstick();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        for (int i = 0; i < calls; ++i) yardstick();
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        tOurs += std::chrono::duration<double>(t1 - t0).count();
        tYard += std::chrono::duration<double>(t3 - t2).count();
    }
    const double pixels = pixelsPerCall * calls * double(state.iterations());
    state.counters["ours_Mpix/s"] = pixels / tOurs / 1e6;
    state.counters["yardstick_Mpix/s"] = pixels / tYard / 1e6;
    state.counters["ratio"] = tYard / tOurs;
}

// Keeps, by benchmark name, the median over the repetitions (--benchmark_repetitions) of each
// run's real time per iteration, in the run's own time unit, and of each of its counters, so
// that the summaries printed at the end rest on the same figure as the reported medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> time;
    std::map<std::string, benchmark::UserCounters> counters;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate) {
                // With --benchmark_report_aggregates_only the repetitions come as their median.
                if (run.aggregate_name != "median") continue;
                const std::string name = run.run_name.str();
                time[name] = run.GetAdjustedRealTime();
                counters[name] = run.counters;
                reportedMedian_[name] = true;
                continue;
            }
            const std::string name = run.benchmark_name();
            if (reportedMedian_[name]) continue;
            std::vector<double>& times = timeSamples_[name];
            times.push_back(run.GetAdjustedRealTime());
            time[name] = Median(times);
            for (const auto& [counter, value] : run.counters) {
                std::vector<double>& values = counterSamples_[name][counter];
                values.push_back(value.value);
                benchmark::Counter median = value;
                median.value = Median(values);
                counters[name][counter] = median;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    // The middle value, or the mean of the two middle ones.
    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    std::map<std::string, bool> reportedMedian_;
    std::map<std::string, std::vector<double>> timeSamples_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counterSamples_;
};

}  // namespace bench
