// One 800 x 600 frame of the world's view with 100 keyed 32 x 48 sprites, in background state 2
// (the cached background scrolled by 6 units and patched) beside state 3 (the view's rectangle
// of the level picture copied whole), timed in turn; state 2 beside the least it has to do, one
// full-frame copy and the same scene drawn alone; and one whole frame of the demo level (world
// step, view and scene). The ratio and the demo frame are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "bench/BenchSupport.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementsFactory.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/SilentInterface.h"

namespace {

constexpr int kSprites = 100;
constexpr uint16_t kLevelW = 2400, kLevelH = 1800;

struct Screen {
    Screen()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(800, 600, 1);
        host = std::make_unique<QFDrawManagerSurfaces>(*draw);
    }
    std::unique_ptr<QFDrawManager> draw;
    std::unique_ptr<QFDrawManagerSurfaces> host;
    // The worlds' view and characters reach the interface; the program's is not here.
    fixtures::SilentInterfaceScope ui;
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

void Paint(QFDrawManager& draw, int32_t id, int w, int h, bool keyed)
{
    QFViewport v;
    draw.LockViewport(id, v);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.Row(y)[x] =
                keyed && (x + y) % 5 == 0 ? 0 : static_cast<uint16_t>(((x * 7 + y * 131) ^ (y << 5)) | 1);
    draw.UnlockViewport(v);
}

// A sprite: a keyed picture drawn at its map point for the frame's view.
class Sprite : public KTWorldElement {
public:
    Sprite(int32_t surface, QFGeoPoint2D point)
        : KTWorldElement(KTElementKind::Effect), picture(surface), at(point)
    {
        SetDisplayed(true, true);
    }
    void Display() override
    {
        const KTEngine::SceneFrame& f = KTEngine::CurrentSceneFrame();
        const float x = at.x - f.viewBox.min.x + f.screenOffset.x,
                    y = at.y - f.viewBox.min.y + f.screenOffset.y;
        QFGeoBoundingBox2D source(0, 0, 32, 48), target(x, y, x + 32, y + 48);
        TheScreen().draw->ClipToScreen(target, source);
        if (target.max.x > target.min.x && target.max.y > target.min.y)
            TheScreen().draw->Blit(picture, &source, f.surface, &target, QFBLIT_COLORKEY);
    }
    float GetDepth() override { return at.y; }
    bool Update() override { return true; }
    KTElement* AsElement() override { return nullptr; }
    int32_t picture;
    QFGeoPoint2D at;
};

struct SpriteWorld {
    SpriteWorld()
    {
        QFDrawManager& draw = *TheScreen().draw;
        world = std::make_unique<KTEngine>(TheScreen().host.get(), 800, 600);
        world->levelSize = QFGeoVector2D(kLevelW, kLevelH);
        world->mapSurface = draw.CreateSurface(kLevelW, kLevelH, 0);
        Paint(draw, world->mapSurface, kLevelW, kLevelH, false);
        picture = draw.CreateSurface(32, 48, 0);
        Paint(draw, picture, 32, 48, true);
        draw.SetColorKey(picture, 0);
        world->CenterViewOn(QFGeoPoint2D(kLevelW / 2, kLevelH / 2));
        world->UpdateView();
        QFSeedRandom(28);
        // All of them on the view as it wanders by a few hundred units.
        for (int i = 0; i < kSprites; ++i) {
            const QFGeoPoint2D at(world->View().Position().x + float(QFRandom() % 760),
                                  world->View().Position().y + float(QFRandom() % 550));
            world->AddElement(new Sprite(picture, at), false, true, -1);
        }
    }
    std::unique_ptr<KTEngine> world;
    int32_t picture = -1;
};

SpriteWorld& TheSpriteWorld()
{
    static SpriteWorld w;
    return w;
}

// One state 2 frame; the view scrolls back and forth by 6 units on both axes, 40 frames each way.
void ScrollFrame(KTEngine& world, int frame)
{
    const float step = (frame / 40) % 2 == 0 ? 6.0f : -6.0f;
    world.Scroll().vector = QFGeoVector2D(step, step);
    world.SetScrollState(2);
    world.UpdateView();
}

// State 2 and state 3 frames in turn, so that a loaded machine weighs on both alike. Every
// state 2 frame scrolls, back and forth by 6 units on both axes.
void BM_FrameState2BesideState3(benchmark::State& state)
{
    KTEngine& world = *TheSpriteWorld().world;
    world.UpdateView();
    int frame = 0;
    const auto scrolled = [&] { ScrollFrame(world, frame++); };
    const auto redrawn = [&] {
        world.View().SetScreenIntact(false);
        world.UpdateView();
    };
    bench::Compare(state, 800.0 * 600.0, scrolled, redrawn);
}

// State 2 frames beside what they cannot do without: one full-frame copy of the background and
// the same scene drawn alone, timed in turn.
void BM_FrameState2BesideCopyAndScene(benchmark::State& state)
{
    KTEngine& world = *TheSpriteWorld().world;
    QFDrawManager& draw = *TheScreen().draw;
    world.UpdateView();
    int frame = 0;
    const auto scrolled = [&] { ScrollFrame(world, frame++); };
    const auto copyAndScene = [&] {
        QFGeoBoundingBox2D source(0, 0, 800, 600), target(0, 0, 800, 600);
        draw.Blit(world.mapSurface, &source, 0, &target, 0);
        world.DrawScene(0);
    };
    bench::Compare(state, 800.0 * 600.0, scrolled, copyAndScene);
}

struct DemoLevel {
    DemoLevel()
    {
        char pattern[] = "/tmp/scenebench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        std::string error;
        if (dir.empty() || !demo::WriteDemoTree(dir, error))
            std::fprintf(stderr, "no demo tree: %s\n", error.c_str());
        sprites = std::make_unique<demo::DemoTreeSprites>(dir);
        const std::string levels = (dir / "Data" / "Levels").string();
        QFSimpleVirtualMachine::Initialize(levels + "/demo");
        KTElementFactory::Set(&factory);
        // Its civilians and soldiers with their AI, as the program registers it.
        KTArtificialIntelligenceBase::Register();
        world = std::make_unique<KTEngine>(TheScreen().host.get(), 800, 600);
        world->View().SetBands(768, world->View().BandGap());
        const KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        KTLevelLoad load(*world, TheScreen().host.get(), settings, &group);
        if (!load.Run() || world->mapSurface < 0) std::fprintf(stderr, "the demo level did not load\n");
        if (!world->PlayerCharacters().empty()) world->CenterViewOnElement(world->PlayerCharacters().front());
    }
    ~DemoLevel()
    {
        world.reset();
        KTArtificialIntelligenceBase::Unregister();
        sprites.reset();
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
    std::unique_ptr<demo::DemoTreeSprites> sprites;
    KTElementsFactory factory;
    demo::GroupLoadHost group;  // holds the group's records while the world steps
    std::unique_ptr<KTEngine> world;
};

void BM_DemoLevelWholeFrame(benchmark::State& state)
{
    static DemoLevel demo;
    KTEngine& world = *demo.world;
    int frame = 0;
    for (auto _ : state) {
        world.Update();
        const GameCommand key = (frame++ / 30) % 2 == 0 ? GameCommand::ScrollRight : GameCommand::ScrollLeft;
        KTMessageCode message(key);
        KTMessenger::GetInstance()->Dispatch(message);
        world.UpdateView();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FrameState2BesideState3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameState2BesideCopyAndScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoLevelWholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::UserCounters& pair = reporter.counters["BM_FrameState2BesideState3"];
    const double scrolledRate = pair["ours_Mpix/s"], redrawnRate = pair["yardstick_Mpix/s"];
    if (scrolledRate > 0 && redrawnRate > 0) {
        // Frame times from the pixel rates: 800 x 600 pixels a frame, in microseconds.
        const double scrolled = 800.0 * 600.0 / scrolledRate, redrawn = 800.0 * 600.0 / redrawnRate;
        std::printf("\n%d sprites, 800 x 600: state 2 %.1f us, state 3 %.1f us, state 2 / state 3 = %.2f\n",
                    kSprites, scrolled, redrawn, scrolled / redrawn);
    }
    benchmark::UserCounters& floor = reporter.counters["BM_FrameState2BesideCopyAndScene"];
    const double scrolledRate2 = floor["ours_Mpix/s"], floorRate = floor["yardstick_Mpix/s"];
    if (scrolledRate2 > 0 && floorRate > 0) {
        const double scrolled = 800.0 * 600.0 / scrolledRate2, least = 800.0 * 600.0 / floorRate;
        std::printf("state 2 %.1f us, one frame copy and the scene alone %.1f us, ratio = %.2f\n", scrolled,
                    least, scrolled / least);
    }
    if (reporter.time.count("BM_DemoLevelWholeFrame"))
        std::printf("demo level, world step and scene: %.1f us per frame\n",
                    reporter.time["BM_DemoLevelWholeFrame"]);
    benchmark::Shutdown();
    return 0;
}
