// One 800 x 600 frame of the demo level (world step, view and scene, as the scene frame's
// benchmark draws it) alone, beside the same frame followed by the in-game interface's update:
// the demo layout's root with its four portraits bound, each with its strip holding a revolver,
// its bullets and a grenade, the clock and the floor title. The interface is timed idle (nothing
// changed since the last frame) and with every portrait and strip changing each frame (the life
// gauge, the strip's selection and the bullets' count). The frame times and the interface's own
// time are printed at the end against the 40 ms frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "bench/BenchSupport.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsFactory.h"
#include "game/ui/KTGameInterface.h"
#include "game/ui/KTWidgetInventory.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "tests/game/app/GameDataDouble.h"
#include "tests/support/SilentSound.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"

namespace {

constexpr double kFrameBudgetUs = 40000;
constexpr uint32_t kPortraits = 4;

struct Mission {
    Mission()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(800, 600, 1);
        host = std::make_unique<QFDrawManagerSurfaces>(*draw);
        char pattern[] = "/tmp/interfacebench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        std::string error;
        if (dir.empty() || !demo::WriteDemoTree(dir, error))
            std::fprintf(stderr, "no demo tree: %s\n", error.c_str());
        // The layout files and the interface's resources are found from the game's folder.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        resources = std::make_unique<QFResourceManager>();
        data.graphics.screenSize = QFGeoPoint2D(800, 600);
        KTServiceSet set;
        set.gameData = &data;
        set.ui = &ui;
        set.sound = &sound;
        installed = std::make_unique<KTServiceScope>(set);
        sprites = std::make_unique<demo::DemoTreeSprites>(dir);
        const std::string levels = (dir / "Data" / "Levels").string();
        QFSimpleVirtualMachine::Initialize(levels + "/demo");
        KTElementFactory::Set(&factory);
        KTArtificialIntelligenceBase::Register();
        // The interface first, as a mission makes it: the characters take their portraits as
        // the level gives them their records.
        ui.InitializeInterface(KTUserInterface::LayoutFile, KTUserInterface::BindingFile);
        world = std::make_unique<KTEngine>(host.get(), 800, 600);
        world->View().SetBands(768, world->View().BandGap());
        KTLevelLoad load(*world, host.get(), demo::DemoMissionSettings(levels), &group);
        if (!load.Run() || world->mapSurface < 0) std::fprintf(stderr, "the demo level did not load\n");
        // The map shows above the band, in the layout's play ground.
        world->ResizeView();
        const std::vector<int32_t> pcs = world->PlayerCharacters();
        if (pcs.empty()) {
            std::fprintf(stderr, "the demo level has no player character\n");
            return;
        }
        world->CenterViewOnElement(pcs.front());
        KTUserInterface& root = *ui.Root();
        for (uint32_t i = 0; i < kPortraits; ++i) {
            auto* portrait = dynamic_cast<KTWidgetPortrait*>(root.GetPortraitByIndex(i));
            auto* pc = dynamic_cast<KTElementActorPC*>(world->FindById(pcs[i % pcs.size()]));
            if (!portrait || !pc) {
                std::fprintf(stderr, "portrait %u or its character is missing\n", i);
                return;
            }
            // The demo has fewer characters than portraits: the last ones show a character again.
            if (!portrait->IsBound()) portrait->Bind(*pc, -1);
            portrait->SetVisible(true);
            portraits.push_back(portrait);
        }
        for (int32_t id : pcs)
            if (auto* pc = dynamic_cast<KTElementActorPC*>(world->FindById(id))) Equip(*pc);
        for (KTWidgetPortrait* portrait : portraits) {
            KTWidgetInventory* strip = portrait->Inventory();
            if (strip) strip->Refresh();
            if (!strip || strip->Entries().size() != 3)
                std::fprintf(stderr, "a strip does not show its three objects\n");
        }
        ui.UpdateClock(0);
        ui.SetFloor(world->GetViewBand());
        // Both back buffers drawn once before any frame is timed.
        Frame();
        ui.UpdateInterface();
        ui.UpdateInterface();
    }
    ~Mission()
    {
        portraits.clear();
        ui.DestroyInterface();
        world.reset();
        KTArtificialIntelligenceBase::Unregister();
        KTElementFactory::Set(nullptr);
        sprites.reset();
        installed.reset();
        resources.reset();
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }

    // A revolver, its bullets and a grenade carried by the character.
    void Equip(KTElementActorPC& pc)
    {
        const KTProfileManager* profiles = KTProfileManager::GetInstance();
        for (const char* code : {"REVO", "AMMO", "GREN"}) {
            const KTObjectProfile* profile =
                profiles ? profiles->FindObjectProfile(KTProfileManager::ParseProfileId(code)) : nullptr;
            if (!profile) {
                std::fprintf(stderr, "no object profile %s\n", code);
                continue;
            }
            auto* object = new KTElementObject(KTElementKind::Object, false);
            if (!object->InitFromProfile(profile, nullptr, world.get(), 0) || world->IndexOf(object) < 0) {
                delete object;
                continue;
            }
            pc.AddInventoryObject(object->Id(), false);
            carried.push_back(object->Id());
        }
    }

    // The scene's frame as the scene frame's benchmark draws it: a world step, the view scrolled
    // right and left by turns, drawn.
    void Frame()
    {
        world->Update();
        const GameCommand key = (frame++ / 30) % 2 == 0 ? GameCommand::ScrollRight : GameCommand::ScrollLeft;
        KTMessageCode message(key);
        KTMessenger::GetInstance()->Dispatch(message);
        world->UpdateView();
    }

    // Every portrait's life gauge, strip selection and bullet count changed, and the clock.
    void Change()
    {
        ++changes;
        for (KTWidgetPortrait* portrait : portraits) {
            portrait->UpdateLifeGauge(changes % 2 == 0 ? 100 : 60);
            KTWidgetInventory* strip = portrait->Inventory();
            if (!strip || strip->Entries().empty()) continue;
            const auto first = strip->Entries().begin();
            const auto last = std::prev(strip->Entries().end());
            strip->SelectItem(changes % 2 == 0 ? first->first : last->first);
        }
        for (int32_t id : carried)
            if (auto* object = dynamic_cast<KTElementObject*>(world->FindById(id)))
                if (KTWidgetInventory::ShowsCount(*object->profile)) object->count = 1 + changes % 9;
        ui.UpdateClock(uint32_t(changes % 30));
    }

    std::unique_ptr<QFDrawManager> draw;
    std::unique_ptr<QFDrawManagerSurfaces> host;
    std::filesystem::path dir, previous;
    std::unique_ptr<QFResourceManager> resources;
    apptest::GameDataDouble data;
    testsupport::SilentSound sound;
    KTGameInterface ui;
    std::unique_ptr<KTServiceScope> installed;
    std::unique_ptr<demo::DemoTreeSprites> sprites;
    KTElementsFactory factory;
    demo::GroupLoadHost group;  // holds the group's records while the world steps
    std::unique_ptr<KTEngine> world;
    std::vector<KTWidgetPortrait*> portraits;
    std::vector<int32_t> carried;
    int frame = 0;
    int changes = 0;
};

Mission& TheMission()
{
    static Mission mission;
    return mission;
}

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The scene's frame alone, then followed by the interface's update, by turns in every
// iteration, so that a loaded machine weighs on all of them alike; the interface's update is
// also timed by itself.
void Run(benchmark::State& state, bool changing)
{
    Mission& m = TheMission();
    if (m.portraits.size() != kPortraits) {
        state.SkipWithError("the demo interface did not bind its portraits");
        return;
    }
    double alone = 0, withInterface = 0, interfaceOnly = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        m.Frame();
        benchmark::ClobberMemory();
        alone += Since(t0);

        if (changing) m.Change();
        t0 = std::chrono::steady_clock::now();
        m.Frame();
        const auto t1 = std::chrono::steady_clock::now();
        m.ui.UpdateInterface();
        benchmark::ClobberMemory();
        interfaceOnly += Since(t1);
        withInterface += Since(t0);
    }
    const double n = double(state.iterations());
    state.counters["scene_us"] = alone / n * 1e6;
    state.counters["scene_and_ui_us"] = withInterface / n * 1e6;
    state.counters["ui_us"] = interfaceOnly / n * 1e6;
    state.counters["ui_pct_budget"] = interfaceOnly / n * 1e6 / kFrameBudgetUs * 100;
}

void BM_DemoFrameAndIdleInterface(benchmark::State& state) { Run(state, false); }
void BM_DemoFrameAndChangingInterface(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_DemoFrameAndIdleInterface)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFrameAndChangingInterface)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\n800 x 600, the demo level and its interface (4 portraits with strips, clock, floor title):\n");
    for (const char* name : {"BM_DemoFrameAndIdleInterface", "BM_DemoFrameAndChangingInterface"}) {
        if (!reporter.counters.count(name)) continue;
        benchmark::UserCounters& c = reporter.counters[name];
        const double scene = c["scene_us"], both = c["scene_and_ui_us"], ui = c["ui_us"];
        std::printf("%-34s scene %.1f us, scene + interface %.1f us, interface %.1f us (%.2f %% of 40 ms)\n",
                    name, scene, both, ui, ui / kFrameBudgetUs * 100);
    }
    benchmark::Shutdown();
    return 0;
}
