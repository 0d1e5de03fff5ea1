// The release log under a stream of warnings: each warning finishes the log's bzip2 stream and
// starts the next. 2000 warnings (the bad fields of a damaged table) beside 2000 flushes of a
// plain file that gets one short line each. The Ratio benchmark times both in turn and reports
// the time ours / plain file: lower is better, the target is at most 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFLog.h"
#include "platform/PlatformDebugOutput.h"

namespace {

constexpr int kWarnings = 2000;

// A scratch folder for both files, with the reporter's debug output quiet.
struct Files {
    std::filesystem::path dir;
    Files()
    {
        dir = std::filesystem::temp_directory_path() / ("marrowgate-log-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        platform::SetDebugOutputEnabled(false);
    }
    ~Files()
    {
        QFLog::GetInstance().Close();
        std::filesystem::remove_all(dir);
    }
    std::string Log() const { return (dir / "release.log").string(); }
    std::string Plain() const { return (dir / "plain.log").string(); }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void Warnings()
{
    QFLog::GetInstance().Open(TheFiles().Log());
    for (int i = 0; i < kWarnings; ++i) ReportError(false, "KTProfileManager", i, "field %d is no number", i);
}

void PlainFlushes()
{
    std::FILE* file = std::fopen(TheFiles().Plain().c_str(), "wb");
    if (!file) return;
    for (int i = 0; i < kWarnings; ++i) {
        std::fputs("field is no number\r\n", file);
        std::fflush(file);
    }
    std::fclose(file);
}

void BM_ReleaseLogWarnings(benchmark::State& state)
{
    for (auto _ : state) Warnings();
    state.SetItemsProcessed(state.iterations() * kWarnings);
}
BENCHMARK(BM_ReleaseLogWarnings)->Unit(benchmark::kMillisecond);

void BM_PlainFileFlushes(benchmark::State& state)
{
    for (auto _ : state) PlainFlushes();
    state.SetItemsProcessed(state.iterations() * kWarnings);
}
BENCHMARK(BM_PlainFileFlushes)->Unit(benchmark::kMillisecond);

void BM_Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Warnings();
        const auto t1 = Clock::now();
        PlainFlushes();
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        plain += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = ours / runs;
    state.counters["plain_ms"] = plain / runs;
    state.counters["ours_over_plain"] = ours / plain;
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond);

}  // namespace
