// The link search over the gates (FindPath) on lattices of rooms with 100 and 500 doors,
// beside Boost Graph's astar_search on the same graph with the same costs and estimates: one
// vertex per gate and crossing direction, an edge per connection the search may follow. The
// times per search and their ratio are printed at the end of the run.
#include <benchmark/benchmark.h>

// Boost's edge iterators trip GCC's uninitialised-value analysis in optimised builds, wherever
// they are inlined in this file. Clang has no such analysis (nor the warning's name).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLinkSearch.h"
#include "game/level/KTSectorMotionArea.h"
#include "tools/GateGraphBuilder.h"

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// Costs, links and estimates are copied from the gates into the Boost graph once, by the
// constructor. A later change to the builder's gates would reach FindPath but not astar_search,
// and the two would no longer search the same problem.
struct Level {
    fixtures::GateGraphBuilder builder;
    uint32_t goalRoom = 0;
    KTMapPosition start, goal;
    Graph graph;
    Vertex source = 0, target = 0;
    std::vector<float> estimate;  // by vertex

    Level(uint32_t columns, uint32_t rows)
    {
        builder.Lattice(columns, rows);
        goalRoom = columns * rows - 1;
        const QFGeoPoint2D a = builder.Centre(0), b = builder.Centre(goalRoom);
        start = KTMapPosition(a.x, a.y, 0, builder.Room(0));
        goal = KTMapPosition(b.x, b.y, 0, builder.Room(goalRoom));
        // Comes last because BuildGraph reads start, goal and the rooms set up above.
        BuildGraph();
    }

    // Vertex 2i + d: gate i crossed in direction d (1: from end B to end A).
    void BuildGraph()
    {
        QFVector<KTGateBase*>& gates = builder.Grid().Gates();
        const uint32_t n = gates.Count();
        std::map<const KTGateBase*, uint32_t> index;
        for (uint32_t i = 0; i < n; ++i) index[gates.At(i)] = i;
        // Two vertices per gate, then the source and the target. With 100 gates there are 202:
        // gate 3 has vertices 6 and 7, the source is 200 and the target 201.
        graph = Graph(2 * n + 2);
        source = 2 * n;
        target = 2 * n + 1;
        estimate.assign(2 * n + 2, 0.0f);
        for (uint32_t i = 0; i < n; ++i) {
            KTGateBase* s = gates.At(i);
            for (uint8_t d = 0; d < 2; ++d) {
                const Vertex v = 2 * i + d;
                // Measured from the end where the crossing comes out: end B for direction 0, end A
                // for direction 1. The source and the target keep the 0 from assign.
                estimate[v] = ((d == 0 ? s->endB : s->endA) - goal).Length(1.0f);
                const KTSector* arrival = d == 1 ? s->endA.sector : s->endB.sector;
                // A gate's own cost is charged on the edges that leave its vertex, not on those
                // that enter it. A route over gates g and h thus costs the start leg, g's own
                // cost, the connection, then h's own cost on the edge to the target.
                const float own = s->crossingCost + s->extraCost;
                if (arrival == goal.sector) boost::add_edge(v, target, own, graph);
                QFVector<KTGateConnection*>& connections = d == 1 ? s->connectionsA : s->connectionsB;
                for (uint32_t k = 0; k < connections.Count(); ++k) {
                    const KTGateConnection* c = connections.At(k);
                    // When the crossing arrives at end A, the B ends are compared, and the other
                    // way round. If both gates share that far room, crossing the second would lead
                    // straight back to the room just left, so no edge is made.
                    if (d == 1 ? c->first->endB.sector == c->second->endB.sector
                               : c->first->endA.sector == c->second->endA.sector) {
                        continue;
                    }
                    const KTGateBase* o = c->Other(s);
                    // The next gate is crossed away from the arrival room: if its end A lies there
                    // the crossing goes from A to B (0), otherwise from B to A (1). This relies on
                    // one of its ends being in that room.
                    const uint8_t od = o->endA.sector == arrival ? 0 : 1;
                    boost::add_edge(v, 2 * index[o] + od, c->cost + own, graph);
                }
            }
        }
        const KTSectorMotionArea* area = builder.Room(0);
        for (uint32_t k = 0; k < area->links.Count(); ++k) {
            const KTAreaLink link = area->links.At(k);
            const KTGateBase* g = link.gate;
            // The side of a link doubles as the crossing direction: 1 means the gate is entered at
            // end B, so the leg is measured to that end. The gate's own cost is left out here,
            // since its outgoing edges carry it.
            const float cost = (start - (link.side == 1 ? g->endB : g->endA)).Length(1.0f);
            boost::add_edge(source, 2 * index[g] + link.side, cost, graph);
        }
    }
};

// Both lattices are built on the first call, whichever is asked for. main calls this before the
// benchmarks run, which keeps the building out of the timings. A value other than 100 gets the
// large one.
Level& LevelOf(int gates)
{
    // 2 x 34 rooms have 100 doors, 6 x 46 rooms 500.
    static Level small(2, 34), large(6, 46);
    // Doors of a lattice, by columns and rows: 1 x 34 + 2 x 33 = 100 for the small one, 5 x 46 + 6
    // x 45 = 500 for the large.
    return gates == 100 ? small : large;
}

class Estimate : public boost::astar_heuristic<Graph, float> {
public:
    // Keeps a pointer, so the copies Boost makes of the heuristic stay cheap; the vector must
    // outlive the search.
    explicit Estimate(const std::vector<float>& e) : m_e(&e) {}
    float operator()(Vertex v) const { return (*m_e)[v]; }

private:
    const std::vector<float>* m_e;
};

// Thrown to leave astar_search, which has no early exit of its own and would go on until its queue
// is empty.
struct FoundGoal {};

class StopAtGoal : public boost::default_astar_visitor {
public:
    explicit StopAtGoal(Vertex goal) : m_goal(goal) {}
    // Boost calls this when a vertex is taken off the queue, not when it is first discovered, so
    // the goal's parent chain is already set when the search stops.
    void examine_vertex(Vertex v, const Graph&)
    {
        if (v == m_goal) throw FoundGoal{};
    }

private:
    Vertex m_goal;
};

// Gates on Boost's path: the vertices between the source and the goal.
uint32_t BoostSearch(Level& level)
{
    const size_t n = boost::num_vertices(level.graph);
    std::vector<Vertex> parent(n);
    std::vector<float> distance(n);
    try {
        boost::astar_search(level.graph, level.source, Estimate(level.estimate),
                            boost::predecessor_map(parent.data())
                                .distance_map(distance.data())
                                .visitor(StopAtGoal(level.target)));
    } catch (const FoundGoal&) {
        uint32_t gates = 0;
        // Starts at the target's parent and stops at the source, so neither is counted: source, 7,
        // 12, target gives 2.
        for (Vertex v = parent[level.target]; v != level.source; v = parent[v]) ++gates;
        return gates;
    }
    // Reached when the queue runs empty without the target being taken from it.
    return 0;
}

uint32_t OurSearch(Level& level)
{
    // A new search object per call, as BoostSearch allocates its arrays per call: both timings
    // include their set-up. A failed search gives 0, as it does there.
    KTLinkSearch search(level.builder.Grid());
    QFList<KTGateBase*> route;
    return search.FindPath(route, nullptr, level.start, level.goal, 0, 0) ? route.Count() : 0;
}

void BM_FindPath(benchmark::State& state)
{
    Level& level = LevelOf(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(OurSearch(level));
}

void BM_BoostAstar(benchmark::State& state)
{
    Level& level = LevelOf(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BoostSearch(level));
}

// The arguments become part of the run names, such as BM_FindPath/100, which main uses to look up
// the times.
BENCHMARK(BM_FindPath)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAstar)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int gates : {100, 500}) {
        Level& level = LevelOf(gates);
        // Runs both searches once before timing, so that the gate counts of the two routes can be
        // compared.
        std::printf("%d gates (%u built): FindPath crosses %u, astar_search %u\n", gates,
                    level.builder.DoorCount(), OurSearch(level), BoostSearch(level));
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* gates : {"100", "500"}) {
        const double ours = reporter.time[std::string("BM_FindPath/") + gates];
        const double boost = reporter.time[std::string("BM_BoostAstar/") + gates];
        // Guards the division below: without a positive time for FindPath no line is printed.
        if (ours > 0) {
            std::printf("%s gates: FindPath %.2f us, astar_search %.2f us, astar_search / FindPath = %.2f\n",
                        gates, ours, boost, boost / ours);
        }
    }
    benchmark::Shutdown();
    return 0;
}
