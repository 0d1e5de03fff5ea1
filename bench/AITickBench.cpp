// The characters' AI in a crowd: the demo level with 50 soldiers (attitude 2, revolvers in hand)
// and 50 civilians added in rooms A and B, and two player characters walking to and fro through
// room B, run for 3000 world steps in three phases of 1000: calm (the added crowd does not watch
// the walkers yet), after a shot (a shot heard in room B, still unwatched), and fighting (the
// crowd and the walkers watch each other). Beside it, in the same run, the same crowd and walks
// with the bench's idle AI, which takes every event and does nothing. Figures per phase: the
// mean and p99 milliseconds of a step with either AI, and the AI's share (the difference)
// against the 40 ms frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "bench/BenchSupport.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/app/KTServices.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsFactory.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTPerception.h"
#include "tests/support/SilentPages.h"
#include "tests/support/SilentSound.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/SilentInterface.h"

namespace {

constexpr int kPhases = 3;
constexpr int kCrowd = 50;
constexpr double kFrameMs = 40.0;
constexpr int32_t kWalk = 19;
const char* const kPhaseNames[kPhases] = {"calm", "after a shot", "fighting"};

int PhaseSteps() { return bench::Smoke() ? 40 : 1000; }

// The bench's idle AI: every event is taken, and nothing is done.
class IdleMind : public KTArtificialIntelligenceBase {
public:
    using KTArtificialIntelligenceBase::KTArtificialIntelligenceBase;
    void SetState(int32_t newState, int32_t newSubstate) override
    {
        state = newState;
        substate = newSubstate;
    }
    void RefreshGoalPoint() override {}
    void ResumeDuty(uint16_t) override {}
    void RunMacro(bool) override {}

protected:
    bool DispatchEvent(KTStimulus&) override { return false; }
};

std::unique_ptr<KTArtificialIntelligence> MakeIdle(KTAIClass, KTElementActorNPC& owner)
{
    return std::make_unique<IdleMind>(owner);
}

// The demo tree, written once for both runs and removed at exit.
struct ScratchTree {
    ScratchTree()
    {
        char pattern[] = "/tmp/aitickbench-XXXXXX";
        if (mkdtemp(pattern)) dir = pattern;
        std::string error;
        if (dir.empty() || !demo::WriteDemoTree(dir, error))
            std::fprintf(stderr, "no demo tree: %s\n", error.c_str());
    }
    ~ScratchTree()
    {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

const std::filesystem::path& Tree()
{
    static const ScratchTree tree;
    return tree.dir;
}

// The demo level with the crowd, its AI the characters' own or the idle one.
struct CrowdLevel {
    explicit CrowdLevel(bool ownAI)
    {
        set.pages = &pages;
        set.sound = &sound;
        set.ui = &ui;
        installed = std::make_unique<KTServiceScope>(set);
        if (ownAI)
            KTArtificialIntelligenceBase::Register();
        else
            KTArtificialIntelligence::SetFactory(&MakeIdle, &KTArtificialIntelligenceBase::StartShared);
        QFSeedRandom(79);
        sprites = std::make_unique<demo::DemoTreeSprites>(Tree());
        const std::string levels = (Tree() / "Data" / "Levels").string();
        QFSimpleVirtualMachine::Initialize(levels + "/demo");
        KTElementFactory::Set(&factory);
        world = std::make_unique<KTEngine>(nullptr, 800, 600);
        const KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        KTLevelLoad load(*world, nullptr, settings, &group);
        if (!load.Run()) std::fprintf(stderr, "the demo level did not load\n");
        AddCrowd();
        if (soldiers.size() < kCrowd)
            std::fprintf(stderr, "only %zu soldiers among %zu characters\n", soldiers.size(),
                         world->Npcs().size());
        KTArtificialIntelligence::StartAll(*world);
        for (int32_t id : world->PlayerCharacters()) world->FindById(id)->SetActivated(true);
        world->StartPathFinder();
    }
    ~CrowdLevel()
    {
        world->StopPathFinder();
        world.reset();
        sprites.reset();
        KTElementFactory::Set(nullptr);
        KTArtificialIntelligenceBase::Unregister();
        installed.reset();
    }

    // Rows of soldiers and civilians over both rooms, clear of room A's block.
    void AddCrowd()
    {
        const KTElementActorSoldier* model = nullptr;
        const KTElementActorCivilian* passer = nullptr;
        for (int32_t id : world->Npcs()) {
            KTWorldElement* npc = world->FindById(id);
            if (auto* s = dynamic_cast<KTElementActorSoldier*>(npc)) model = s;
            if (auto* c = dynamic_cast<KTElementActorCivilian*>(npc)) passer = c;
        }
        const int32_t modelGun =
            model ? model->FindInventoryObject(static_cast<int32_t>(KTObjectType::Gun), 0, 0) : -1;
        const KTWorldElement* gunElement = modelGun >= 0 ? world->FindById(modelGun) : nullptr;
        const KTObjectProfile* revolver = gunElement ? gunElement->GetObjectProfile() : nullptr;
        if (!passer || !revolver) {
            std::fprintf(stderr, "the demo level lacks its soldier, its revolver or its civilian\n");
            return;
        }
        KTSector* roomA = passer->Placement().sector;
        KTSector* roomB = model->Placement().sector;
        std::vector<KTMapPosition> places;
        for (float y = 96; y < 440 && places.size() < 2 * kCrowd; y += 34)
            for (float x = 80; x < 950 && places.size() < 2 * kCrowd; x += 40) {
                const bool inA = x<440, inB = x> 530;
                const bool block = x > 110 && x < 210 && y > 110 && y < 210;
                if ((inA || inB) && !block) places.emplace_back(x, y, 0, inA ? roomA : roomB);
            }
        for (size_t i = 0; i < places.size(); ++i) {
            KTElementActorNPC* npc = nullptr;
            if (i % 2 == 0) {
                auto* soldier = new KTElementActorSoldier(true);
                soldier->InitFromProfile(model->Profile(), world.get());
                soldier->attitude = KTSoldierAttitude::Aggressive;
                npc = soldier;
            } else {
                auto* civilian = new KTElementActorCivilian(true);
                civilian->InitFromProfile(passer->Profile(), world.get());
                npc = civilian;
            }
            KTPositionInterface& where = npc->Placement();
            where.sector = places[i].sector;
            where.layer = 0;
            where.worldPosition = QFVector3(places[i].x, places[i].y, 0);
            where.placementFlags = KTPlacementValid::World;
            where.Update();
            where.previousWorldPosition = where.worldPosition;
            npc->RecomputePlacement();
            npc->SetPostHere();
            newcomers.push_back(npc);
            if (auto* soldier = dynamic_cast<KTElementActorSoldier*>(npc)) {
                auto* gun = new KTElementObject();
                gun->InitFromProfile(revolver, nullptr, nullptr, 0);
                world->AddElement(gun, false, true, -1);
                gun->SetInWorld(false);
                soldier->AddInventoryObject(gun->Id(), false);
                soldier->TakeWeaponInHand();
                soldiers.push_back(soldier);
            }
        }
    }
    // Until the fight, the newcomers do not watch the walkers (the level's first notice is over
    // when they come); then they and the walkers are told of each other as the level tells its
    // own characters.
    void LetCrowdSeeWalkers()
    {
        for (KTElementActorNPC* npc : newcomers)
            for (int32_t pcId : world->PlayerCharacters()) {
                npc->AddDetectable(pcId, KTElementActorHuman::WatchList);
                if (auto* pc = dynamic_cast<KTElementActorHuman*>(world->FindById(pcId)))
                    pc->AddDetectable(npc->Id(), KTElementActorHuman::WatchList);
            }
    }
    // The walkers go to the far side of room B and back.
    void Walk(int step)
    {
        if (step % 150 != 0) return;
        const bool out = (step / 150) % 2 == 0;
        int lane = 0;
        for (int32_t id : world->PlayerCharacters()) {
            KTWorldElement* pc = world->FindById(id);
            const auto* human = dynamic_cast<KTElementActorHuman*>(pc);
            if (!human) continue;
            const KTMapPosition goal(out ? 900.0f : 560.0f, 120.0f + 60.0f * lane++, 0, nullptr);
            KTSector* roomB = soldiers.empty() ? nullptr : soldiers.front()->Placement().sector;
            world->OrderMoveToPoint(*pc, kWalk, KTMapPosition(goal.x, goal.y, 0, roomB), nullptr, false,
                                    false);
        }
    }
    void Shot()
    {
        const std::vector<int32_t>& pcs = world->PlayerCharacters();
        KTWorldElement* source = pcs.empty() ? nullptr : world->FindById(pcs.front());
        auto* human = dynamic_cast<KTElementActorHuman*>(source);
        if (!human) return;
        world->DispatchStimulus(KTStimulusKind::Shot, human->MapPosition(), 0, human, KTEngine::HumanMask);
    }

    testsupport::SilentPages pages;
    testsupport::SilentSound sound;
    fixtures::SilentInterface ui;
    KTServiceSet set;
    std::unique_ptr<KTServiceScope> installed;
    std::unique_ptr<demo::DemoTreeSprites> sprites;
    KTElementsFactory factory;
    demo::GroupLoadHost group;
    std::unique_ptr<KTEngine> world;
    std::vector<KTElementActorSoldier*> soldiers;  // the world's
    std::vector<KTElementActorNPC*> newcomers;     // the world's
    bool ended = false;
};

struct PhaseFigures {
    double mean = 0, p99 = 0;
    // The soldiers seeking and fighting at the phase's end.
    int seeking = 0, fighting = 0;
};

// The three phases' step times of one run.
std::vector<PhaseFigures> RunPhases(bool ownAI)
{
    using Clock = std::chrono::steady_clock;
    CrowdLevel level(ownAI);
    std::vector<PhaseFigures> figures;
    int step = 0;
    for (int phase = 0; phase < kPhases; ++phase) {
        if (phase == 2) level.LetCrowdSeeWalkers();
        if (phase == 1) level.Shot();
        std::vector<double> ms;
        for (int i = 0; i < PhaseSteps(); ++i, ++step) {
            level.Walk(step);
            const auto t0 = Clock::now();
            const EndCode end = level.world->Update();
            if (end != EndCode::None && !level.ended) {
                level.ended = true;
                std::fprintf(stderr, "the mission ended at step %d (code %d)\n", step, static_cast<int>(end));
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        PhaseFigures f;
        for (double v : ms) f.mean += v;
        f.mean /= static_cast<double>(ms.size());
        f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        for (const KTElementActorSoldier* soldier : level.soldiers) {
            f.seeking += soldier->AI().state == KTAIState::Seeking;
            f.fighting += soldier->AI().state >= KTAIState::Attacking;
        }
        figures.push_back(f);
    }
    return figures;
}

void BM_AITickInACrowd(benchmark::State& state)
{
    std::vector<PhaseFigures> own, idle;
    for (auto _ : state) {
        own = RunPhases(true);
        idle = RunPhases(false);
    }
    for (int p = 0; p < kPhases; ++p) {
        const double share = own[p].mean - idle[p].mean, shareP99 = own[p].p99 - idle[p].p99;
        std::printf(
            "%-13s own AI %.3f ms (p99 %.3f), idle AI %.3f ms (p99 %.3f); the AI's share %.3f ms "
            "(p99 %.3f) of the %.0f ms frame, %.1f%%; own / idle %.2f; at its end %d soldiers seeking, %d "
            "fighting or fleeing\n",
            kPhaseNames[p], own[p].mean, own[p].p99, idle[p].mean, idle[p].p99, share, shareP99, kFrameMs,
            100.0 * shareP99 / kFrameMs, idle[p].mean > 0 ? own[p].mean / idle[p].mean : 0.0, own[p].seeking,
            own[p].fighting);
        state.counters[std::string("share_p99_ms_") + std::to_string(p)] = shareP99;
    }
}
BENCHMARK(BM_AITickInACrowd)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
