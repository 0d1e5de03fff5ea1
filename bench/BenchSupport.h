#pragma once
// Plumbing the benchmarks that set ours against a yardstick have in common: timing the two in
// turn, and keeping each run's time for the ratios printed at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace bench {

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

// Keeps each run's real time per iteration, in the run's own time unit, and its counters, by
// benchmark name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> time;
    std::map<std::string, benchmark::UserCounters> counters;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            time[run.benchmark_name()] = run.GetAdjustedRealTime();
            counters[run.benchmark_name()] = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace bench
