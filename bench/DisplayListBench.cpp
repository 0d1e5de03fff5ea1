// 1000 insertions into the world's display list, from an empty list: appending and then
// stable-sorting the whole list after each insertion, beside the world's own insertion after the
// last entry that does not draw after the new one. Both give the same order (checked first).
// The ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "bench/BenchSupport.h"
#include "game/world/KTEngine.h"

namespace {

constexpr int kInsertions = 1000;

// A world element reduced to a fixed depth: it draws nothing and stays alive on update, so the
// benchmark measures list handling alone.
class Element : public KTWorldElement {
public:
    explicit Element(float z) : KTWorldElement(KTElementKind::Effect), depth(z) {}
    void Display() override {}
    float GetDepth() override { return depth; }
    bool Update() override { return true; }
    KTElement* AsElement() override { return nullptr; }
    float depth;
};

struct Scene {
    Scene()
    {
        // The fixed seed gives the same depths in every run. With 1000 elements over 768 possible
        // depths, at least 232 repeat a depth already taken, so the handling of ties is exercised
        // too.
        QFSeedRandom(27);
        for (int i = 0; i < kInsertions; ++i)
            elements.push_back(std::make_unique<Element>(static_cast<float>(QFRandom() % 768)));
    }
    // Owns the elements; the display lists hold bare pointers to them, so nothing may be added or
    // removed here once a list exists.
    std::vector<std::unique_ptr<Element>> elements;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Each new element goes in last and the sort is stable, so among elements that do not draw before
// one another the order of insertion is kept.
std::vector<KTWorldElement*> AppendAndSort()
{
    std::vector<KTWorldElement*> list;
    for (auto& e : TheScene().elements) {
        list.push_back(e.get());
        std::stable_sort(list.begin(), list.end(),
                         [](KTWorldElement* a, KTWorldElement* b) { return KTDrawsBefore(*a, *b); });
    }
    return list;
}

// The list is copied before the elements are taken out again, so the result outlives the removal.
// The world must not hold these elements on entry.
std::vector<IDisplayable*> Insert(KTEngine& world)
{
    for (auto& e : TheScene().elements) world.AddToDisplayList(e.get());
    std::vector<IDisplayable*> list = world.DisplayList();
    for (auto& e : TheScene().elements) world.RemoveFromDisplayList(e.get());
    return list;
}

void BM_AppendThenStableSort(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(AppendAndSort());
}

void BM_UpperBoundInsertion(benchmark::State& state)
{
    KTEngine world(nullptr, 800, 600);
    for (auto _ : state) {
        for (auto& e : TheScene().elements) world.AddToDisplayList(e.get());
        benchmark::DoNotOptimize(world.DisplayList().data());
        // Removal only restores the starting state, so it is kept out of the time; without it the
        // next iteration would insert into a list that still holds the last one's elements.
        state.PauseTiming();
        for (auto& e : TheScene().elements) world.RemoveFromDisplayList(e.get());
        state.ResumeTiming();
    }
}

BENCHMARK(BM_AppendThenStableSort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpperBoundInsertion)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Builds the scene now, so that its construction does not fall into the first timed iteration.
    TheScene();
    {
        KTEngine world(nullptr, 800, 600);
        const std::vector<KTWorldElement*> sorted = AppendAndSort();
        // The range constructor converts each pointer to IDisplayable*, so the two lists compare
        // element by element, by identity and not by depth.
        if (std::vector<IDisplayable*>(sorted.begin(), sorted.end()) != Insert(world)) {
            std::fprintf(stderr, "the two display lists differ\n");
            return 1;
        }
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must match the registered names. A benchmark left out by a filter reads as 0, which
    // is why the divisor is tested below.
    const double sorted = reporter.time["BM_AppendThenStableSort"],
                 inserted = reporter.time["BM_UpperBoundInsertion"];
    if (inserted > 0) {
        std::printf("\n%d insertions: append then stable sort %.1f us, upper-bound insertion %.1f us\n",
                    kInsertions, sorted, inserted);
        std::printf("append-then-sort / insertion = %.1f\n", sorted / inserted);
    }
    benchmark::Shutdown();
    return 0;
}
