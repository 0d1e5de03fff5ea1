// The pathfinder's search on lattices of square blocks with about 1k and 10k corners. Loop: the
// A* loop alone between two corners (its goal test cut to reaching the goal corner) beside
// Boost Graph's astar_search on the same graph, with the same costs and the same Euclidean
// estimate; counters give microseconds a request for both and their ratio, and the requests
// whose costs differ. Search: whole searches between random free points of the room, with the
// median and 99th percentile of their times (wall and processor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "bench/BenchSupport.h"
#include "game/app/KTChunks.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTProtoLevel.h"
#include "game/navigation/KTPathFinder.h"
#include "tools/PathGraphBuilder.h"
#include "tools/ProtoLevelFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
constexpr int kSpacing = 60, kBlock = 20, kMargin = 40;

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
public:
    explicit GoalVisitor(Vertex goal) : m_goal(goal) {}
    void examine_vertex(Vertex u, const BoostGraph&)
    {
        if (u == m_goal) throw FoundGoal{};
    }

private:
    Vertex m_goal;
};

class Euclid : public boost::astar_heuristic<BoostGraph, float> {
public:
    Euclid(const std::vector<QFGeoPoint2D>& points, Vertex goal) : m_points(points), m_goal(goal) {}
    float operator()(Vertex u) const
    {
        const float dx = m_points[u].x - m_points[m_goal].x, dy = m_points[u].y - m_points[m_goal].y;
        return std::sqrt(dx * dx + dy * dy);
    }

private:
    const std::vector<QFGeoPoint2D>& m_points;
    Vertex m_goal;
};

// A lattice of side x side blocks in one room, loaded as a level, with its pathfinder and the
// same graph for Boost.
struct Lattice {
    fixtures::PathRoom room;
    std::unique_ptr<KTFastFindGrid> grid;
    std::unique_ptr<KTProtoLevel> level;
    std::unique_ptr<KTPathFinder> finder;
    std::vector<KTPathCorner*> corners;
    std::vector<QFGeoPoint2D> points;
    std::unique_ptr<BoostGraph> boost;

    explicit Lattice(int side)
    {
        const int16_t extent = static_cast<int16_t>(2 * kMargin + side * kSpacing);
        fixtures::PathLevelPlan plan;
        plan.sizeClasses = {{8.0f, 6.0f}};
        plan.maxEdgeLength = 45.0f;
        room.room = {0, 0, extent, extent};
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                const int16_t x = static_cast<int16_t>(kMargin + i * kSpacing + 10);
                const int16_t y = static_cast<int16_t>(kMargin + j * kSpacing + 10);
                room.zones.push_back(
                    {{x, y, static_cast<int16_t>(x + kBlock), static_cast<int16_t>(y + kBlock)}, 0});
            }
        }
        plan.floors = {{room}};
        fixtures::ProtoLevelRecord record;
        fixtures::ApplyPathLevel(plan, record);
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("pathbench" + std::to_string(side) + ".lwp");
        {
            const std::string bytes = fixtures::ProtoLevelFile(record);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        KTLevelCounters::ResetForMission();
        ClearOpenChunks();
        grid = std::make_unique<KTFastFindGrid>();
        const uint32_t cells = static_cast<uint32_t>(extent / 64 + 1);
        grid->SetSize(cells, cells);
        level = std::make_unique<KTProtoLevel>(*grid);
        QFFile file;
        file.Open(path.string(), QFFile::ModeRead);
        fixtures::ReadProtoLevel(file, *level);
        file.Close();
        std::filesystem::remove(path);
        grid->CompileCellTables();
        finder = std::make_unique<KTPathFinder>(*grid);
        finder->LoadGraph(level->graph, level->activeAreas, level->inactiveAreas);
        finder->OpenAllSectors();

        corners = finder->CornersInFileOrder(0, 0);
        std::unordered_map<const KTPathCorner*, Vertex> index;
        for (KTPathCorner* c : corners) {
            index[c] = static_cast<Vertex>(points.size());
            points.push_back(c->point);
        }
        boost = std::make_unique<BoostGraph>(corners.size());
        for (KTPathCorner* c : corners) {
            for (KTPathEdge* e : c->activeEdges) {
                if (e->passages[0]) boost::add_edge(index[c], index[e->target], e->cost, *boost);
            }
        }
    }
    ~Lattice()
    {
        finder.reset();
        level.reset();
    }
};

Lattice& LatticeOf(int side)
{
    static std::map<int, std::unique_ptr<Lattice>> made;
    auto& slot = made[side];
    if (!slot) slot = std::make_unique<Lattice>(side);
    return *slot;
}

// The smoke run builds small lattices: the large ones take most of its time to set up.
int SideFor(int64_t corners)
{
    if (bench::Smoke()) return corners >= 10000 ? 6 : 4;
    return corners >= 10000 ? 50 : 16;
}

void Loop(benchmark::State& state)
{
    Lattice& l = LatticeOf(SideFor(state.range(0)));
    std::mt19937 random(102);
    std::uniform_int_distribution<size_t> pick(0, l.corners.size() - 1);
    std::vector<std::pair<size_t, size_t>> requests(256);
    for (auto& r : requests) r = {pick(random), pick(random)};

    const size_t n = l.corners.size();
    std::vector<Vertex> predecessor(n);
    std::vector<float> distance(n);
    auto boostSearch = [&](size_t from, size_t to) {
        try {
            boost::astar_search(*l.boost, from, Euclid(l.points, to),
                                boost::predecessor_map(predecessor.data())
                                    .distance_map(distance.data())
                                    .visitor(GoalVisitor(to)));
        } catch (const FoundGoal&) {
        }
        return distance[to];
    };
    double tOurs = 0, tBoost = 0;
    int64_t mismatches = 0, requestsRun = 0;
    size_t next = 0;
    for (auto _ : state) {
        const auto [from, to] = requests[next++ % requests.size()];
        const auto t0 = Clock::now();
        const KTPathCorner* hit = l.finder->SearchBetweenCorners(0, 0, 0, l.corners[from], l.corners[to]);
        const auto t1 = Clock::now();
        const float boostCost = boostSearch(from, to);
        const auto t2 = Clock::now();
        tOurs += std::chrono::duration<double>(t1 - t0).count();
        tBoost += std::chrono::duration<double>(t2 - t1).count();
        ++requestsRun;
        const float ours = hit ? l.finder->CostFromStart(*hit) : -1.0f;
        if (std::fabs(ours - boostCost) > 1e-3f * std::max(1.0f, boostCost)) ++mismatches;
    }
    state.counters["corners"] = static_cast<double>(n);
    state.counters["ours_us"] = tOurs / static_cast<double>(requestsRun) * 1e6;
    state.counters["boost_us"] = tBoost / static_cast<double>(requestsRun) * 1e6;
    state.counters["ratio_ours_over_boost"] = tOurs / tBoost;
    state.counters["cost_mismatches"] = static_cast<double>(mismatches);
}

void Search(benchmark::State& state)
{
    Lattice& l = LatticeOf(SideFor(state.range(0)));
    std::mt19937 random(104);
    const float extent = static_cast<float>(l.room.room.x1);
    std::uniform_real_distribution<float> coordinate(12.0f, extent - 12.0f);
    // Free points: the box clear of every block (blocks sit in a lattice, so the cell tells).
    auto freePoint = [&]() {
        for (;;) {
            const QFGeoPoint2D p(coordinate(random), coordinate(random));
            const float u = std::fmod(p.x - kMargin - 10.0f + kSpacing, static_cast<float>(kSpacing));
            const float v = std::fmod(p.y - kMargin - 10.0f + kSpacing, static_cast<float>(kSpacing));
            if ((u > kBlock + 8 && u < kSpacing - 8) || (v > kBlock + 6 && v < kSpacing - 6)) return p;
        }
    };
    std::vector<std::pair<QFGeoPoint2D, QFGeoPoint2D>> requests(512);
    for (auto& r : requests) {
        r.first = freePoint();
        const QFGeoPoint2D g = freePoint();
        // Within the seeding reach of most requests: a few hundred units apart.
        r.second = QFGeoPoint2D(std::clamp(r.first.x + (g.x - extent / 2) / 4, 12.0f, extent - 12.0f),
                                std::clamp(r.first.y + (g.y - extent / 2) / 4, 12.0f, extent - 12.0f));
    }
    // Wall times, and the thread's processor times beside them: on a shared machine a request
    // of a few milliseconds is often preempted, which only the wall time counts.
    std::vector<double> times, cpuTimes;
    int64_t found = 0;
    size_t next = 0;
    for (auto _ : state) {
        const auto& [start, goal] = requests[next++ % requests.size()];
        const double c0 = ThreadSeconds();
        const auto t0 = Clock::now();
        found += l.finder->Search(0, 0, 0, start, goal, false) ? 1 : 0;
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        cpuTimes.push_back(ThreadSeconds() - c0);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const size_t p99 = std::min(times.size() - 1, times.size() * 99 / 100);
    state.counters["corners"] = static_cast<double>(l.corners.size());
    state.counters["p50_ms"] = times[times.size() / 2] * 1e3;
    state.counters["p99_ms"] = times[p99] * 1e3;
    state.counters["p50_cpu_ms"] = cpuTimes[cpuTimes.size() / 2] * 1e3;
    state.counters["p99_cpu_ms"] = cpuTimes[p99] * 1e3;
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(times.size());
}

}  // namespace

BENCHMARK(Loop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Search)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
