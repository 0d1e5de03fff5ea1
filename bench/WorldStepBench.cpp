// The mission world's step with a crowd: 100, 300 and 1000 humans (civilians, soldiers of every
// type and a few player characters) on a 2048 x 2048 level, each perceiving the others through
// the detection lists the level's first notice fills, one stimulus (a shot by one of them) a
// step. The humans run their own tick, perception included as their class has it.
//
// Beside it the world's two queries that walk elements: the line a shot flies along (from a
// human's body point, 100 to 600 units) and the blast radius (50 to 300 units) at a human. Each
// runs once over the whole element list and once over the world's buckets by place, after both
// were checked to give the same answers on every query of the run. Figures: steps per second,
// queries per second of each scan and their ratio (buckets / whole list).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFVector3.h"
#include "bench/BenchSupport.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPositionInterface.h"
#include "game/world/KTEngine.h"

namespace {

constexpr float kLevel = 2048.0f;

float Unit() { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); }

// A human of the crowd: the class mask of its kind (soldiers by their type), nothing drawn.
class Walker : public KTElementActorHuman {
public:
    Walker(uint32_t kind, uint32_t classBits) : KTElementActorHuman(kind, true), m_bits(classBits)
    {
        character = &m_record;
        SetPosture(KTHumanPosture::Standing);
    }
    void Display() override {}
    int32_t GetSide() const override { return 0; }
    void OnSightGained(KTDetectable&) override {}
    void OnSightLost(KTDetectable&) override {}
    void OnNoiseStart(KTDetectable&) override {}
    void OnNoiseEnd(KTDetectable&) override {}
    bool MatchesClassMask(uint32_t mask) const override { return (mask & m_bits) != 0; }
    void PlaceAt(const QFVector3& at)
    {
        m_placement.layer = 0;
        m_placement.worldPosition = at;
        m_placement.placementFlags = KTPlacementValid::World;
        m_placement.Update();
    }

private:
    KTStateHuman m_record;
    uint32_t m_bits;
};

// A world of count humans, the same for the same count.
struct Crowd {
    explicit Crowd(uint32_t count) : world(nullptr, 800, 600)
    {
        QFSeedRandom(4900 + count);
        world.levelSize = QFGeoVector2D(kLevel, kLevel);
        KTFastFindGrid& grid = world.Grid();
        grid.SetSize(static_cast<uint32_t>(kLevel) / 64, static_cast<uint32_t>(kLevel) / 64);
        grid.SetFloorCount(1);
        grid.CompileCellTables();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t kind = KTElementKind::Civilian, bits = 0x02;
            if (i % 20 == 0) {
                kind = KTElementKind::PlayerCharacter;
                bits = 0x01;
            } else if (i % 2 == 0) {
                kind = KTElementKind::Soldier;
                bits = 0x04u << (i % 3);
            }
            auto* walker = new Walker(kind, bits);
            walker->PlaceAt(QFVector3(Unit() * kLevel, Unit() * kLevel, Unit() * 40.0f));
            world.AddElement(walker, true, true, -1);
            humans.push_back(walker);
        }
        world.RegisterInitialDetectables();
        for (int q = 0; q < 256; ++q) {
            QFVector3 from;
            humans[QFRandom() % humans.size()]->GetQueryPoint3D(from);
            const float angle = Unit() * 6.2831853f, length = 100.0f + Unit() * 500.0f;
            lines.push_back(
                {from, QFVector3(from.x + std::cos(angle) * length, from.y + std::sin(angle) * length,
                                 from.z + (Unit() - 0.5f) * 40.0f)});
            QFVector3 centre;
            humans[QFRandom() % humans.size()]->GetQueryPoint3D(centre);
            blasts.push_back({centre, 50.0f + Unit() * 250.0f});
        }
    }
    struct Line {
        QFVector3 from, to;
    };
    struct Blast {
        QFVector3 centre;
        float radius;
    };
    KTEngine world;
    std::vector<Walker*> humans;  // owned by the world
    std::vector<Line> lines;
    std::vector<Blast> blasts;
};

void BM_WorldStep(benchmark::State& state)
{
    Crowd crowd(static_cast<uint32_t>(state.range(0)));
    uint32_t shooter = 0;
    for (auto _ : state) {
        crowd.world.Update();
        KTElementActorHuman& source = *crowd.humans[shooter++ % crowd.humans.size()];
        KTMapPosition at = source.MapPosition();
        crowd.world.DispatchStimulus(KTStimulusKind::Shot, at, 0, &source, KTEngine::HumanMask);
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldStep)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One pass of every line, or of every blast, of the crowd; a checksum of the answers.
size_t LinePass(Crowd& crowd)
{
    size_t sum = 0;
    for (const Crowd::Line& line : crowd.lines)
        if (KTWorldElement* hit = crowd.world.FindFirstElementOnLine(line.from, line.to, KTEngine::AllOnLine))
            sum += static_cast<size_t>(hit->Id()) + 1;
    return sum;
}

size_t BlastPass(Crowd& crowd)
{
    size_t sum = 0;
    std::vector<KTWorldElement*> found;
    for (const Crowd::Blast& blast : crowd.blasts) {
        found.clear();
        crowd.world.CollectVisibleElementsInRadius(found, blast.centre, blast.radius);
        for (KTWorldElement* e : found) sum += static_cast<size_t>(e->Id()) * 7 + 1;
    }
    return sum;
}

// Both scans answer every query the same, element for element.
bool SameAnswers(Crowd& crowd)
{
    KTEngine& w = crowd.world;
    for (const Crowd::Line& line : crowd.lines)
        for (uint32_t mask : {KTEngine::AllOnLine, KTEngine::NpcMask, 0x3Eu, KTEngine::PlayerMask}) {
            w.queryScan = KTEngine::QueryScan::WholeList;
            KTWorldElement* whole = w.FindFirstElementOnLine(line.from, line.to, mask);
            w.queryScan = KTEngine::QueryScan::Buckets;
            if (w.FindFirstElementOnLine(line.from, line.to, mask) != whole) return false;
        }
    for (const Crowd::Blast& blast : crowd.blasts) {
        std::vector<KTWorldElement*> whole, bucketed;
        w.queryScan = KTEngine::QueryScan::WholeList;
        w.CollectVisibleElementsInRadius(whole, blast.centre, blast.radius);
        w.queryScan = KTEngine::QueryScan::Buckets;
        w.CollectVisibleElementsInRadius(bucketed, blast.centre, blast.radius);
        if (whole != bucketed) return false;
    }
    return true;
}

// The pass over the whole list, then over the buckets, each timed.
template <size_t (*Pass)(Crowd&)>
void BM_Queries(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Crowd crowd(static_cast<uint32_t>(state.range(0)));
    if (!SameAnswers(crowd)) {
        state.SkipWithError("the bucketed queries answer otherwise than the whole list");
        return;
    }
    double tWhole = 0, tBuckets = 0;
    size_t sum = 0;
    for (auto _ : state) {
        crowd.world.queryScan = KTEngine::QueryScan::WholeList;
        const auto t0 = Clock::now();
        sum += Pass(crowd);
        const auto t1 = Clock::now();
        crowd.world.queryScan = KTEngine::QueryScan::Buckets;
        sum -= Pass(crowd);
        const auto t2 = Clock::now();
        tWhole += std::chrono::duration<double>(t1 - t0).count();
        tBuckets += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sum);
    if (sum != 0) state.SkipWithError("the passes' answers differ");
    const double queries = static_cast<double>(crowd.lines.size()) * static_cast<double>(state.iterations());
    state.counters["whole_q/s"] = queries / tWhole;
    state.counters["bucket_q/s"] = queries / tBuckets;
    state.counters["ratio"] = tWhole / tBuckets;
}
BENCHMARK(BM_Queries<LinePass>)
    ->Name("BM_LineQueries")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Queries<BlastPass>)
    ->Name("BM_RadiusQueries")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
