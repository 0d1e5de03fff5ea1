// The demo mission in a real window: its world steps and draws for a few seconds, scrolled by
// the scroll commands, and the frame read back from the screen shows the level under the view
// with the player characters' boxes. Its first frame is written beside the test as
// "demo-level.ppm".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTApplication.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementsFactory.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramAI.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/SilentInterface.h"

namespace {

// The screen's 5-6-5 pixels as a binary PPM, for a person to look at what the demo shows.
bool WritePpm(const std::filesystem::path& path, const std::vector<uint16_t>& pixels, int width, int height)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint16_t c : pixels) {
        const char rgb[3] = {char(((c >> 11) & 0x1F) * 255 / 31), char(((c >> 5) & 0x3F) * 255 / 63),
                             char((c & 0x1F) * 255 / 31)};
        out.write(rgb, 3);
    }
    return bool(out);
}

}  // namespace

TEST(KTDemoMissionWindow, TheDemoLevelShowsInARealWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    setenv("MARROWGATE_WINDOWED", "1", 1);
    fixtures::SilentInterfaceScope silentInterface;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    const std::string levels = (dir.Path() / "Data" / "Levels").string();
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
    KTApplication::ResetFlags();
    KTEngineServices engine;
    engine.CreateDrawManager(false);
    engine.InitializeDisplay(800, 600, 1);
    QFDrawManager* draw = QFDrawManager::GetInstance();
    ASSERT_NE(draw, nullptr);
    KTElementsFactory factory;
    KTElementFactory::Set(&factory);
    testsupport::ProgramAI programAI;
    {
        QFDrawManagerSurfaces host(*draw);
        KTEngine world(&host, 800, 600);
        world.View().SetBands(768, world.View().BandGap());
        const KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        demo::GroupLoadHost group;
        KTLevelLoad load(world, &host, settings, &group);
        ASSERT_TRUE(load.Run());
        ASSERT_FALSE(world.PlayerCharacters().empty());
        world.CenterViewOnElement(world.PlayerCharacters().front());
        // Three seconds of 40 ms frames, the view scrolled right and down for the first second.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int frame = 0;
        while (std::chrono::steady_clock::now() < end) {
            ASSERT_EQ(world.Update(), EndCode::None);
            if (frame < 25) {
                for (GameCommand key : {GameCommand::ScrollRight, GameCommand::ScrollDown}) {
                    KTMessageCode message(key);
                    KTMessenger::GetInstance()->Dispatch(message);
                }
            }
            world.UpdateView();
            ASSERT_TRUE(draw->Flip());
            // The demo mission as start-up shows it, beside the test.
            if (frame == 0) {
                const std::vector<uint16_t> screen = testsupport::ReadSurfacePixels(
                    *draw, 0, QFGeoBoundingBox2D(0, 0, 800, 600), QFBLIT_SOURCEPRIMARY);
                EXPECT_TRUE(WritePpm(std::filesystem::current_path() / "demo-level.ppm", screen, 800, 600));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            ++frame;
        }
        EXPECT_GT(world.View().Position().x, 0.0f);
        EXPECT_GT(world.View().Position().y, 0.0f);
        const QFGeoPoint2D p = world.View().Position();
        // What the window shows now, read from the screen.
        const std::vector<uint16_t> shown = testsupport::ReadSurfacePixels(
            *draw, 0, QFGeoBoundingBox2D(0, 0, 800, 600), QFBLIT_SOURCEPRIMARY);
        const std::vector<uint16_t> map = testsupport::ReadSurfacePixels(
            *draw, world.mapSurface, QFGeoBoundingBox2D(p.x, p.y, p.x + 800, p.y + 600), 0);
        size_t same = 0;
        for (size_t i = 0; i < shown.size(); ++i) same += shown[i] == map[i];
        // The level everywhere but under the characters' boxes.
        EXPECT_GT(same, shown.size() * 99 / 100);
        EXPECT_LT(same, shown.size());
    }
    KTElementFactory::Set(nullptr);
    QFSimpleVirtualMachine::Shutdown();
    KTMessenger::DeleteInstance();
    engine.DestroyDrawManager();
    KTApplication::ResetFlags();
    unsetenv("MARROWGATE_WINDOWED");
}
