// One anticollision tick of a mission scene: 30 walkers stepping among 200 objects and each
// other on a 1024 x 1024 level with rooms. The step asks the world for the elements near its
// search square; the plain world hands it the whole element list, the bucketed world only the
// elements of a uniform grid of 64-unit buckets that the square covers (kept in list order, so
// the step's answers are the same). Both scenes are run side by side first and must end in
// the same places. The mission world's own buckets (KTPlacementBuckets, which the placements
// keep current themselves) run beside them. The time per tick is in microseconds; the ratios are
// printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "bench/BenchSupport.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPlacementBuckets.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPlacementWorld.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTRepulsivePoint.h"
#include "tools/LevelGridBuilder.h"

namespace {

constexpr uint32_t kObjects = 200;
constexpr uint32_t kWalkers = 30;
constexpr float kSpeed = 2.0f;
constexpr float kBucket = 64.0f;
constexpr uint32_t kBuckets = 16;  // per side of the 1024 x 1024 level

class Element : public KTPlacementElement {
public:
    int32_t id;
    uint32_t kind;
    float inner, ramp;
    uint32_t index;  // in the world's list
    KTPositionInterface placement;
    KTRepulsivePoint point;

    Element(int32_t id_, uint32_t kind_, QFGeoPoint2D at, float inner_, float ramp_)
        : id(id_),
          kind(kind_),
          inner(inner_),
          ramp(ramp_),
          index(static_cast<uint32_t>(id_)),
          placement(kind_)
    {
        placement.footprintBox = QFGeoBoundingBox2D(-5, -5, 5, 5);
        placement.layer = 0;
        placement.SetMapPoint(at);
        placement.ResetBlocked();
    }
    int32_t ElementId() const override { return id; }
    uint32_t KindWord() const override { return kind; }
    uint8_t AnticollisionByte() const override { return 1; }
    KTPositionInterface& Placement() override { return placement; }
    void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>&,
                      const KTPlacementElement&) override
    {
        point.Set(placement.mapPosition, inner, ramp, this);
        points.Append(&point);
    }
};

class ListWorld : public KTPlacementWorld {
public:
    std::vector<Element*> elements;
    uint32_t ElementCount() const override { return static_cast<uint32_t>(elements.size()); }
    KTPlacementElement* ElementAt(uint32_t i) const override { return elements[i]; }
    KTPlacementElement* FindElement(int32_t id) const override
    {
        return id >= 0 && static_cast<size_t>(id) < elements.size() ? elements[static_cast<size_t>(id)]
                                                                    : nullptr;
    }
    int32_t MobileElementId(const KTLevelMobile&) const override { return -1; }
    const QFGeoVectorPolygon2D* CompoundOutline(const KTLevelMobile&) const override { return nullptr; }
    // A walker that stepped tells the world, which a bucketed world needs.
    virtual void Moved(Element&) {}
};

class BucketWorld : public ListWorld {
public:
    std::vector<std::vector<Element*>> buckets{kBuckets * kBuckets};
    std::vector<uint32_t> bucketOf;

    static uint32_t Cell(float v)
    {
        const int32_t c = static_cast<int32_t>(v / kBucket);
        return static_cast<uint32_t>(std::clamp(c, 0, static_cast<int32_t>(kBuckets) - 1));
    }
    static uint32_t BucketAt(const QFGeoPoint2D& p) { return Cell(p.y) * kBuckets + Cell(p.x); }

    void Build()
    {
        bucketOf.resize(elements.size());
        for (Element* e : elements) {
            bucketOf[e->index] = BucketAt(e->placement.mapPosition);
            buckets[bucketOf[e->index]].push_back(e);
        }
    }
    void Moved(Element& e) override
    {
        const uint32_t now = BucketAt(e.placement.mapPosition);
        if (now == bucketOf[e.index]) return;
        auto& from = buckets[bucketOf[e.index]];
        from.erase(std::find(from.begin(), from.end(), &e));
        buckets[now].push_back(&e);
        bucketOf[e.index] = now;
    }
    void ElementsNear(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const override
    {
        const size_t first = out.size();
        for (uint32_t r = Cell(box.min.y); r <= Cell(box.max.y); ++r) {
            for (uint32_t c = Cell(box.min.x); c <= Cell(box.max.x); ++c) {
                for (Element* e : buckets[r * kBuckets + c]) out.push_back(e);
            }
        }
        std::sort(
            out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](KTPlacementElement* a, KTPlacementElement* b) { return a->ElementId() < b->ElementId(); });
    }
};

// The mission world's own form: the game's buckets, which every placement tells of its moves
// by itself.
class TrackedWorld : public ListWorld {
public:
    KTPlacementBuckets buckets;
    void Build()
    {
        buckets.Resize(kBucket * kBuckets, kBucket * kBuckets);
        for (Element* e : elements) buckets.Add(*e, e->index);
    }
    void ElementsNear(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const override
    {
        buckets.Collect(box, out);
    }
};

// The level, the elements and the walkers' targets, the same for every world.
struct Scene {
    std::unique_ptr<KTFastFindGrid> grid;
    std::vector<std::unique_ptr<Element>> elements;
    std::vector<Element*> walkers;
    std::vector<QFGeoPoint2D> targets;  // a ring of targets per walker, walked in turn
    std::vector<uint32_t> nextTarget;

    explicit Scene(ListWorld& world)
    {
        QFSeedRandom(77);
        grid = fixtures::FourRoomsLevel();
        auto unit = [] { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); };
        auto wallFree = [&](const QFGeoPoint2D& p, float m) {
            return grid->IsAreaFree(QFGeoBoundingBox2D(p.x - 5 - m, p.y - 5 - m, p.x + 5 + m, p.y + 5 + m),
                                    0);
        };
        auto farFromOthers = [&](const QFGeoPoint2D& p) {
            for (auto& e : elements) {
                if ((e->placement.mapPosition - p).Length(1.0f) < 40.0f) return false;
            }
            return true;
        };
        while (elements.size() < kObjects + kWalkers) {
            const QFGeoPoint2D p(20 + unit() * 980, 20 + unit() * 980);
            const bool walker = elements.size() >= kObjects;
            if (!wallFree(p, walker ? 5.0f : 20.0f) || !farFromOthers(p)) continue;
            const int32_t id = static_cast<int32_t>(elements.size());
            elements.push_back(std::make_unique<Element>(id, walker ? 12u : 3u, p, walker ? 10.0f : 8.0f,
                                                         walker ? 15.0f : 11.0f));
            if (walker) walkers.push_back(elements.back().get());
        }
        for (auto& e : elements) world.elements.push_back(e.get());
        for (Element* w : walkers) {
            // Four targets the walker can walk to in a straight line from where it starts.
            const QFGeoPoint2D from = w->placement.mapPosition;
            for (int k = 0; k < 4; ++k) {
                QFGeoPoint2D to = from;
                for (int tries = 0; tries < 50; ++tries) {
                    const QFGeoPoint2D t(from.x + (unit() - 0.5f) * 300, from.y + (unit() - 0.5f) * 300);
                    if (wallFree(t, 0) && grid->SweepArea(from, t, 0, QFGeoPoint2D(5, 5))) {
                        to = t;
                        break;
                    }
                }
                targets.push_back(to);
            }
            nextTarget.push_back(0);
            Aim(*w, 0);
        }
    }

    void Aim(Element& w, size_t i)
    {
        KTPositionInterface& p = w.placement;
        p.targetPoint = targets[i * 4 + nextTarget[i]];
        nextTarget[i] = (nextTarget[i] + 1) % 4;
        p.detour = 0;
        p.motionFlags = 0;
        p.UpdateHeading(true);
        p.ResetBlocked();
    }

    // One tick: every walker takes its step.
    void Tick(ListWorld& world)
    {
        for (size_t i = 0; i < walkers.size(); ++i) {
            Element& w = *walkers[i];
            KTPositionInterface& p = w.placement;
            if (p.HasReachedTarget() || p.IsBlockedTooLong()) Aim(w, i);
            bool entered = false;
            p.ComputeAnticollisionStep(w, kSpeed, entered);
            p.Update();
            p.SetMotionVector(kSpeed, 1);
            world.Moved(w);
        }
    }
};

void CheckSameAnswers()
{
    ListWorld list;
    KTPlacementWorld::SetCurrent(&list);
    Scene a(list);
    std::vector<QFGeoPoint2D> where;
    for (int t = 0; t < 500; ++t) a.Tick(list);
    for (Element* w : a.walkers) where.push_back(w->placement.mapPosition);
    a.grid.reset();

    auto same = [&where](const Scene& scene, const char* name) {
        for (size_t i = 0; i < scene.walkers.size(); ++i) {
            if (scene.walkers[i]->placement.mapPosition != where[i]) {
                std::fprintf(stderr, "the %s world disagrees with the list for walker %zu\n", name, i);
                std::exit(1);
            }
        }
    };
    {
        BucketWorld buckets;
        KTPlacementWorld::SetCurrent(&buckets);
        Scene b(buckets);
        buckets.Build();
        for (int t = 0; t < 500; ++t) b.Tick(buckets);
        same(b, "bucket");
    }
    {
        TrackedWorld tracked;
        KTPlacementWorld::SetCurrent(&tracked);
        Scene c(tracked);
        tracked.Build();
        for (int t = 0; t < 500; ++t) c.Tick(tracked);
        same(c, "mission's");
    }
    KTPlacementWorld::SetCurrent(nullptr);
}

template <class World>
void RunTicks(benchmark::State& state, World& world, Scene& scene)
{
    KTPlacementWorld::SetCurrent(&world);
    for (auto _ : state) scene.Tick(world);
    KTPlacementWorld::SetCurrent(nullptr);
}

// Each benchmark builds its own scene, with the grid as the current one while it runs.
void BM_ElementList(benchmark::State& state)
{
    ListWorld world;
    Scene scene(world);
    RunTicks(state, world, scene);
}

void BM_BucketGrid(benchmark::State& state)
{
    BucketWorld world;
    Scene scene(world);
    world.Build();
    RunTicks(state, world, scene);
}

void BM_WorldBuckets(benchmark::State& state)
{
    TrackedWorld world;
    Scene scene(world);
    world.Build();
    RunTicks(state, world, scene);
}

BENCHMARK(BM_ElementList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BucketGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldBuckets)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CheckSameAnswers();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.time["BM_ElementList"], buckets = reporter.time["BM_BucketGrid"];
    const double world = reporter.time["BM_WorldBuckets"];
    if (buckets > 0 && world > 0) {
        std::printf(
            "\nper tick (%u walkers, %u objects): element list %.1f us, bucket grid %.1f us, "
            "the mission world's buckets %.1f us\n",
            kWalkers, kObjects, list, buckets, world);
        std::printf("element list / bucket grid = %.2f\n", list / buckets);
        std::printf("element list / the mission world's buckets = %.2f\n", list / world);
    }
    benchmark::Shutdown();
    return 0;
}
