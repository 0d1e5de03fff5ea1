// A 120 x 120 box query for walls on a 4000 x 3000 level with 5 floors and 5000 walls: the
// fast find grid beside a scan of every wall and beside Boost.Geometry's rtree (one tree per
// floor, built packed), on the same walls and the same boxes. Each benchmark reports its
// allocations per query; the ratios of the three times are printed at the end of the run.

#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "bench/BenchSupport.h"
#include "bench/GridBenchLevel.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "tools/LevelGridBuilder.h"

namespace {

// Never reset: a reader takes the difference between two readings.
std::atomic<uint64_t> g_allocations{0};

// Every allocation of the program is counted; out of line, so that the compiler does not pair
// the replaced operators with the C allocator's calls.
__attribute__((noinline)) void* CountedAllocate(std::size_t size)
{
    // Relaxed order is enough, as only the total matters and no other data is published through
    // the counter.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhausted memory here, while operator
    // new has to return a valid pointer even for size 0.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void CountedRelease(void* p) noexcept { std::free(p); }

}  // namespace

// Replacement operators must stand in the global namespace, outside the unnamed one. They serve
// the whole program, the libraries' containers included, so memory from malloc has to go back
// through the matching deletes below.
void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* p) noexcept { CountedRelease(p); }
void operator delete[](void* p) noexcept { CountedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { CountedRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedRelease(p); }

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::d2::point_xy<float>;
using BSegment = bg::model::segment<BPoint>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BSegment, KTGridLine*>;
using BTree = bgi::rtree<BValue, bgi::quadratic<16>>;

using gridbench::kFloors;
using gridbench::kWallsPerFloor;
constexpr uint32_t kBoxes = 4096;
constexpr float kBoxSize = 120.0f;

// The walls and the queries in the form each contestant needs. The grid owns the lines; walls and
// trees only point to them, so the grid has to live as long as they do.
struct Level {
    std::unique_ptr<KTFastFindGrid> grid;
    struct Wall {
        KTGridLine* line;
        uint16_t floor;
    };
    std::vector<Wall> walls;
    std::vector<BTree> trees;
    struct Query {
        // The same box twice, once in the type of the grid and the scan and once in Boost's, so no
        // conversion is timed.
        QFGeoBoundingBox2D box;
        BBox bbox;
        uint16_t floor;
    };
    std::vector<Query> queries;

    Level()
    {
        fixtures::LevelGridBuilder b(gridbench::kColumns, gridbench::kMapRows, kFloors);
        gridbench::AddWalls(b);
        grid = b.Compile();
        std::vector<std::vector<BValue>> values(kFloors);
        const QFVector<KTGridLine*>& lines = grid->Lines();
        for (uint32_t id = 0; id < lines.Count(); ++id) {
            KTGridLine* line = lines.At(id);
            // Relies on walls being numbered floor by floor, kWallsPerFloor to each: at 1000 per
            // floor, wall 2345 would be on floor 2. More lines than kFloors * kWallsPerFloor would
            // index past the end of values.
            const uint16_t floor = static_cast<uint16_t>(id / kWallsPerFloor);
            walls.push_back({line, floor});
            values[floor].emplace_back(
                BSegment(BPoint(line->P1().x, line->P1().y), BPoint(line->P2().x, line->P2().y)), line);
        }
        // Constructing from a range packs the tree in bulk, unlike inserting one by one. The trees
        // follow the order of the floors, so trees[floor] is the right one.
        for (auto& v : values) trees.emplace_back(v.begin(), v.end());
        for (uint32_t i = 0; i < kBoxes; ++i) {
            // The lower corner stays within 0 to 3880 in x and 0 to 2880 in y, so the whole 120 x
            // 120 box lies on the level.
            const float x = static_cast<float>(QFRandom()) / QF_RAND_MAX * (4000.0f - kBoxSize);
            const float y = static_cast<float>(QFRandom()) / QF_RAND_MAX * (3000.0f - kBoxSize);
            const uint16_t floor = static_cast<uint16_t>(QFRandom() % kFloors);
            queries.push_back({QFGeoBoundingBox2D(x, y, x + kBoxSize, y + kBoxSize),
                               BBox(BPoint(x, y), BPoint(x + kBoxSize, y + kBoxSize)), floor});
        }
    }
};

Level& TheLevel()
{
    static Level level;
    return level;
}

// The three answer the same: checked once before timing.
void CheckSameAnswers(Level& level)
{
    KTGridList<KTGridLine> list;
    std::vector<BValue> out;
    for (const Level::Query& q : level.queries) {
        list.Clear();
        level.grid->GatherLinesInRect(list, q.floor, q.box, KTLineKind::Obstacle);
        size_t brute = 0;
        // Tests floor and geometry only, since the trees know nothing of a line's kind or state.
        // The counts can therefore agree only while the grid leaves out no wall in the box for
        // either reason.
        for (const Level::Wall& w : level.walls)
            brute += w.floor == q.floor && q.box.IntersectsSegment(w.line->segment);
        out.clear();
        level.trees[q.floor].query(bgi::intersects(q.bbox), std::back_inserter(out));
        // Agreement is judged by the number of hits for each box; the first difference ends the
        // program before anything is timed.
        if (list.Count() != brute || out.size() != brute) {
            std::fprintf(stderr, "answers differ: grid %u, scan %zu, rtree %zu\n", list.Count(), brute,
                         out.size());
            std::exit(1);
        }
    }
}

// Shared loop of the three benchmarks: query answers one box and returns its number of hits. Being
// a template parameter, the callable can be inlined, which keeps call overhead out of times this
// short.
template <class Query>
void Run(benchmark::State& state, Query query)
{
    Level& level = TheLevel();
    size_t i = 0, found = 0;
    query(level.queries[0]);  // lets the output storage grow before the count starts
    // Read after the warm-up query, so only allocations made from here on count towards
    // allocs/query.
    const uint64_t before = g_allocations.load();
    uint64_t queries = 0;
    for (auto _ : state) {
        found += query(level.queries[i]);
        // Walks through the boxes in order and returns to 0 after the last of the 4096, so each
        // benchmark meets the same sequence however many iterations it runs.
        i = (i + 1) % level.queries.size();
        ++queries;
    }
    // Using the sum keeps the compiler from dropping queries whose results nobody reads.
    benchmark::DoNotOptimize(found);
    state.counters["allocs/query"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(queries ? queries : 1);
    state.counters["hits/query"] = static_cast<double>(found) / static_cast<double>(queries ? queries : 1);
}

void BM_Grid(benchmark::State& state)
{
    Level& level = TheLevel();
    // Lives outside the callable and is cleared for each query, so that storage is reused instead
    // of being allocated per box.
    KTGridList<KTGridLine> list;
    list.Reserve(64);
    Run(state, [&](const Level::Query& q) {
        list.Clear();
        level.grid->GatherLinesInRect(list, q.floor, q.box, KTLineKind::Obstacle);
        return list.Count();
    });
}

void BM_BruteForce(benchmark::State& state)
{
    Level& level = TheLevel();
    std::vector<KTGridLine*> list;
    list.reserve(64);
    Run(state, [&](const Level::Query& q) {
        list.clear();
        for (const Level::Wall& w : level.walls) {
            // The cheap tests come first and stop the evaluation early, so the segment test runs
            // only for active obstacles on the box's own floor.
            if (w.floor == q.floor && w.line->IsActive() && (w.line->kind & KTLineKind::Obstacle) &&
                q.box.IntersectsSegment(w.line->segment)) {
                list.push_back(w.line);
            }
        }
        return list.size();
    });
}

void BM_RTree(benchmark::State& state)
{
    Level& level = TheLevel();
    // The tree hands back whole values, segment and pointer together, so each hit copies more than
    // the bare pointer the scan stores.
    std::vector<BValue> out;
    out.reserve(64);
    Run(state, [&](const Level::Query& q) {
        out.clear();
        level.trees[q.floor].query(bgi::intersects(q.bbox), std::back_inserter(out));
        return out.size();
    });
}

BENCHMARK(BM_Grid);
BENCHMARK(BM_BruteForce);
BENCHMARK(BM_RTree);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The first call of TheLevel also builds the level, so neither construction nor this check
    // falls into a measured time.
    CheckSameAnswers(TheLevel());
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The benchmarks set no unit, so these are in the library's default, nanoseconds, as printed
    // below. One that did not run reads as 0, hence the test of grid before it divides.
    const double grid = reporter.time["BM_Grid"], brute = reporter.time["BM_BruteForce"],
                 tree = reporter.time["BM_RTree"];
    if (grid > 0) {
        std::printf("\nper query: grid %.1f ns, brute force %.1f ns, rtree %.1f ns\n", grid, brute, tree);
        std::printf("brute force / grid = %.2f, rtree / grid = %.2f\n", brute / grid, tree / grid);
    }
    benchmark::Shutdown();
    return 0;
}
