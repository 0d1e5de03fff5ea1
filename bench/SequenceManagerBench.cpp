// The sequence manager's work in a world step and its fix-up after a load, each beside the least
// a program could do for the same result.
//
// BM_StepWork: 2000 sequences of three groups, whose actor ends every element as it receives it,
// run to their end by world steps (RemoveFinished, RunQueue, 50 holds looking their element up),
// beside the same state changes over a flat vector of records. BM_FixPointers: the fix-up after
// reading 5000 elements and their pointers, beside resolving 10000 ids through one
// std::unordered_map. The "ratio" counter is our time over the yardstick's: lower is better.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Ends each element as it is handed over, as a quick actor does.
class EndingActor : public KTSequenceActor {
public:
    int32_t SequenceActorId() const override { return 1; }
    bool ReceiveCommand(KTSequenceElement& command) override
    {
        command.SetState(KTCommandState::Done);
        return true;
    }
    void OnCommandEnded(KTSequenceElement&) override {}
    void HandleScriptMessage(KTSequenceElement&) override {}
    void StopCurrentAction(uint32_t) override {}
};

constexpr int kSequences = 2000;
constexpr int kGroups = 3;
constexpr int kHolds = 50;

// The same state changes without the sequences: records in one vector, a queue of positions,
// and the list of the sequences not finished yet.
struct FlatRecord {
    int32_t id;
    int32_t sequence;
    int32_t state;
};
struct FlatSequence {
    int32_t first;  // position of its first record
    int32_t cursor;
    bool finished;
};

size_t FlatRun(std::vector<FlatRecord>& records, std::vector<FlatSequence>& sequences, const int32_t* holds)
{
    std::deque<int32_t> queue;
    std::vector<int32_t> live;
    for (size_t i = 0; i < sequences.size(); ++i) {
        queue.push_back(sequences[i].first);
        live.push_back(static_cast<int32_t>(i));
    }
    size_t found = 0;
    while (!live.empty()) {
        std::erase_if(live, [&sequences](int32_t i) { return sequences[static_cast<size_t>(i)].finished; });
        for (uint32_t n = 0; n < KTSequenceManager::QueueLimit && !queue.empty(); ++n) {
            FlatRecord& record = records[static_cast<size_t>(queue.front())];
            queue.pop_front();
            record.state = KTCommandState::Done;
            FlatSequence& s = sequences[static_cast<size_t>(record.sequence)];
            if (++s.cursor < kGroups)
                queue.push_back(s.first + s.cursor);
            else
                s.finished = true;
        }
        for (int h = 0; h < kHolds; ++h) {
            const auto it = std::lower_bound(records.begin(), records.end(), holds[h],
                                             [](const FlatRecord& r, int32_t id) { return r.id < id; });
            found += it != records.end() && it->id == holds[h] &&
                     !sequences[static_cast<size_t>(it->sequence)].finished;
        }
    }
    return found;
}

void BM_StepWork(benchmark::State& state)
{
    EndingActor actor;
    double ours = 0, flat = 0;
    size_t found = 0;
    for (auto _ : state) {
        KTSequenceManager manager([&actor](int32_t) -> KTSequenceActor* { return &actor; });
        int32_t holds[kHolds];
        for (int i = 0; i < kSequences; ++i) {
            auto sequence = std::make_unique<KTSequence>();
            for (int g = 1; g <= kGroups; ++g) {
                KTSequenceElement& e = sequence->AddElement(std::make_unique<KTSequenceElement>(g, 20, 1));
                if (i % (kSequences / kHolds) == 0 && g == 2) holds[i / (kSequences / kHolds)] = e.Id();
            }
            manager.RegisterSequence(std::move(sequence));
        }
        const auto t0 = Clock::now();
        while (manager.SequenceCount() > 0) {
            manager.RemoveFinished();
            manager.RunQueue();
            for (int32_t id : holds) found += manager.FindElement(id) != nullptr;
        }
        const auto t1 = Clock::now();

        std::vector<FlatRecord> records;
        std::vector<FlatSequence> sequences;
        for (int i = 0; i < kSequences; ++i) {
            sequences.push_back({static_cast<int32_t>(records.size()), 0, false});
            for (int g = 0; g < kGroups; ++g)
                records.push_back({static_cast<int32_t>(records.size()), i, KTCommandState::New});
        }
        int32_t flatHolds[kHolds];
        for (int h = 0; h < kHolds; ++h) flatHolds[h] = h * (kSequences / kHolds) * kGroups + 1;
        const auto t2 = Clock::now();
        found += FlatRun(records, sequences, flatHolds);
        const auto t3 = Clock::now();
        ours += Seconds(t0, t1);
        flat += Seconds(t2, t3);
    }
    benchmark::DoNotOptimize(found);
    state.counters["ours_us"] = ours / double(state.iterations()) * 1e6;
    state.counters["flat_us"] = flat / double(state.iterations()) * 1e6;
    state.counters["ratio"] = ours / flat;
}
BENCHMARK(BM_StepWork)->Unit(benchmark::kMillisecond);

constexpr int kLoadedSequences = 1000;
constexpr int kPerSequence = 5;
constexpr int kPointers = 10000;

void BM_FixPointers(benchmark::State& state)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "SequenceManagerBench.sav";
    const std::filesystem::path refs = path.string() + ".refs";
    // Besides the elements' own links (the next and the sequence of each), pointers outside
    // the sequences as actors keep them, to about 10000 in all.
    const int outside = kPointers - kLoadedSequences * (2 * kPerSequence - 1);
    std::vector<int32_t> ids;
    {
        KTSequenceManager saved;
        for (int i = 0; i < kLoadedSequences; ++i) {
            auto sequence = std::make_unique<KTSequence>();
            for (int k = 0; k < kPerSequence; ++k)
                ids.push_back(sequence->AddElement(std::make_unique<KTSequenceElement>(k + 1, 20, 1)).Id());
            saved.RegisterSequence(std::move(sequence));
        }
        QFFile file, out;
        bool written = file.Open(path.string(), QFFile::ModeWrite) == 0 && saved.Serialize(file) &&
                       out.Open(refs.string(), QFFile::ModeWrite) == 0;
        for (int i = 0; written && i < outside; ++i) {
            KTSequenceElement* target = saved.FindElement(ids[static_cast<size_t>(i * 7) % ids.size()]);
            written = saved.SerializeElementPointer(out, target);
        }
        if (!written) {
            state.SkipWithError("cannot write the saved sequences");
            return;
        }
    }
    double ours = 0, yardstick = 0;
    for (auto _ : state) {
        KTSequenceManager loaded;
        std::vector<KTSequenceElement*> slots(static_cast<size_t>(outside));
        {
            QFFile file, in;
            bool read = file.Open(path.string(), QFFile::ModeRead) == 0 && loaded.Serialize(file) &&
                        in.Open(refs.string(), QFFile::ModeRead) == 0;
            for (KTSequenceElement*& slot : slots) read = read && loaded.SerializeElementPointer(in, slot);
            if (!read) {
                state.SkipWithError("cannot read the saved sequences");
                return;
            }
        }
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(loaded.FixPointers());
        const auto t1 = Clock::now();

        std::vector<KTSequenceElement*> resolved(static_cast<size_t>(kPointers));
        const auto t2 = Clock::now();
        std::unordered_map<int32_t, KTSequenceElement*> index;
        for (uint32_t s = 0; s < loaded.SequenceCount(); ++s)
            for (uint32_t k = 0; k < loaded.SequenceAt(s).ElementCount(); ++k)
                index.emplace(loaded.SequenceAt(s).ElementAt(k).Id(), &loaded.SequenceAt(s).ElementAt(k));
        for (int i = 0; i < kPointers; ++i) {
            const auto it = index.find(ids[static_cast<size_t>(i * 7) % ids.size()]);
            resolved[static_cast<size_t>(i)] = it == index.end() ? nullptr : it->second;
        }
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(resolved.data());
        ours += Seconds(t0, t1);
        yardstick += Seconds(t2, t3);
    }
    std::filesystem::remove(path);
    std::filesystem::remove(refs);
    state.counters["ours_us"] = ours / double(state.iterations()) * 1e6;
    state.counters["map_us"] = yardstick / double(state.iterations()) * 1e6;
    state.counters["ratio"] = ours / yardstick;
}
BENCHMARK(BM_FixPointers)->Unit(benchmark::kMillisecond);

}  // namespace
