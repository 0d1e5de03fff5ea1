// Segment tests and ray casts on the grid benchmarks' level, with 1500 sight obstacles added
// on floor 0 (boxes of 20 to 100 units, a quarter of them overhangs), for random 3-D segments
// of up to 400 units above the ground: the fast find grid beside a scan of every obstacle
// through the same exact tests. Rates and the ratios of the times are printed at the end of
// the run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFVector3.h"
#include "bench/BenchSupport.h"
#include "bench/GridBenchLevel.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSightObstacle.h"
#include "tools/LevelGridBuilder.h"

namespace {

constexpr uint32_t kObstacles = 1500;
constexpr uint32_t kSegments = 4096;
constexpr float kMaxLength = 400.0f;

float Unit() { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); }

struct Level {
    std::unique_ptr<KTFastFindGrid> grid;
    KTGridList<KTSightObstacle> all;
    struct Segment {
        QFVector3 a, b;
    };
    std::vector<Segment> segments;

    Level()
    {
        fixtures::LevelGridBuilder b(gridbench::kColumns, gridbench::kMapRows, gridbench::kFloors);
        gridbench::AddWalls(b);
        for (uint32_t i = 0; i < kObstacles; ++i) {
            const float x = Unit() * (gridbench::kWidth - 100), y = Unit() * (gridbench::kHeight - 100);
            const float w = 20 + Unit() * 80, h = 20 + Unit() * 80, top = 20 + Unit() * 130;
            const float bottom = QFRandom() % 4 == 0 ? top * 0.5f : 0.0f;
            all.Append(b.SightBox(x, y, x + w, y + h, bottom, top));
        }
        grid = b.Compile();
        for (uint32_t i = 0; i < kSegments; ++i) {
            const float x = Unit() * gridbench::kWidth, y = Unit() * gridbench::kHeight;
            const float angle = Unit() * 6.2831853f, length = 1 + Unit() * (kMaxLength - 1);
            segments.push_back(
                {QFVector3(x, y, Unit() * 120),
                 QFVector3(x + std::cos(angle) * length, y + std::sin(angle) * length, Unit() * 120)});
        }
    }
};

Level& TheLevel()
{
    static Level level;
    return level;
}

bool GridCast(const Level& level, const Level::Segment& s, QFVector3& hit)
{
    QFVector3 normal(0, 0, 1);
    int kind = 0;
    KTSightObstacle* obstacle = nullptr;
    return level.grid->CastRayEx(s.a, s.b, hit, normal, kind, obstacle, 1);
}
bool ScanCast(const Level& level, const Level::Segment& s, QFVector3& hit)
{
    QFVector3 normal(0, 0, 1);
    int kind = 0;
    KTSightObstacle* obstacle = nullptr;
    return KTFastFindGrid::CastRayThrough(s.a, s.b, level.all, hit, normal, kind, obstacle);
}

// The segment tests must agree exactly. The casts walk their groups of obstacles in an order
// that depends on the order of the candidates, so a cast may stop at another group; the
// differences are counted and printed.
void CheckAnswers(const Level& level)
{
    uint32_t blocked = 0, castsBlocked = 0, castsDiffer = 0;
    for (const Level::Segment& s : level.segments) {
        const bool grid = level.grid->TestSegment(s.a, s.b, 1);
        if (grid != KTFastFindGrid::TestSegmentObstacles(s.a, s.b, level.all)) {
            std::fprintf(stderr, "segment answers differ\n");
            std::exit(1);
        }
        blocked += !grid;
        QFVector3 h1(0, 0, 0), h2(0, 0, 0);
        const bool f1 = GridCast(level, s, h1), f2 = ScanCast(level, s, h2);
        castsBlocked += !f1;
        castsDiffer += f1 != f2 || (!f1 && !(h1 == h2));
    }
    std::printf("segments blocked: %u of %u; casts blocked: %u; casts answered otherwise by the scan: %u\n",
                blocked, kSegments, castsBlocked, castsDiffer);
}

template <class Query>
void Run(benchmark::State& state, Query query)
{
    const Level& level = TheLevel();
    size_t i = 0, blocked = 0;
    for (auto _ : state) {
        blocked += !query(level, level.segments[i]);
        i = (i + 1) % level.segments.size();
    }
    benchmark::DoNotOptimize(blocked);
    state.SetItemsProcessed(state.iterations());
}

void BM_GridSegment(benchmark::State& state)
{
    Run(state, [](const Level& l, const Level::Segment& s) { return l.grid->TestSegment(s.a, s.b, 1); });
}
void BM_ScanSegment(benchmark::State& state)
{
    Run(state, [](const Level& l, const Level::Segment& s) {
        return KTFastFindGrid::TestSegmentObstacles(s.a, s.b, l.all);
    });
}
void BM_GridRay(benchmark::State& state)
{
    Run(state, [](const Level& l, const Level::Segment& s) {
        QFVector3 hit;
        return GridCast(l, s, hit);
    });
}
void BM_ScanRay(benchmark::State& state)
{
    Run(state, [](const Level& l, const Level::Segment& s) {
        QFVector3 hit;
        return ScanCast(l, s, hit);
    });
}

BENCHMARK(BM_GridSegment);
BENCHMARK(BM_ScanSegment);
BENCHMARK(BM_GridRay);
BENCHMARK(BM_ScanRay);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CheckAnswers(TheLevel());
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto rate = [&](const char* name) { return reporter.time[name] > 0 ? 1e9 / reporter.time[name] : 0.0; };
    const double gs = rate("BM_GridSegment"), ss = rate("BM_ScanSegment");
    const double gr = rate("BM_GridRay"), sr = rate("BM_ScanRay");
    if (gs > 0 && gr > 0) {
        std::printf("\nsegment tests per second: grid %.0f, scan %.0f; grid / scan = %.1f\n", gs, ss,
                    gs / ss);
        std::printf("ray casts per second: grid %.0f, scan %.0f; grid / scan = %.1f\n", gr, sr, gr / sr);
    }
    benchmark::Shutdown();
    return 0;
}
