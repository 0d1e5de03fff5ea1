// The demo mission built by our tools, loaded onto a headless draw manager and played for 250
// steps with its view scrolled: the back buffer's play ground shows the map under the view,
// with the player characters' figures at their points.
#include <gtest/gtest.h>

#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "WorldFixture.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementFx.h"
#include "game/elements/KTElementsFactory.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"

using namespace worldtest;

namespace {

TEST(KTDemoView, TheDemoMissionRuns250StepsAndThePlayGroundShowsTheMap)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    const std::string levels = (dir.Path() / "Data" / "Levels").string();
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
    testsupport::DemoEffectSprites sprites(dir.Path());
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    auto draw = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(draw->Init(800, 600, 1));
    QFDrawManagerSurfaces host(*draw);
    KTElementsFactory factory;
    KTElementFactory::Set(&factory);
    {
        KTEngine world(&host, 640, 480);
        world.View().SetScreenOffset(QFGeoPoint2D(80, 60));
        world.View().SetBands(768, world.View().BandGap());
        const KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        demo::GroupLoadHost group;
        KTLevelLoad load(world, &host, settings, &group);
        ASSERT_TRUE(load.Run());
        // The mission's own player character, then the group's.
        ASSERT_EQ(world.PlayerCharacters().size(), 3u);
        world.CenterViewOnElement(world.PlayerCharacters()[1]);
        EXPECT_EQ(world.View().Position(),
                  QFGeoPoint2D(0, 16));  // (256, 256) centred, held by the level's top-left
        for (int i = 0; i < 250; ++i) {
            ASSERT_EQ(world.Update(), EndCode::None);
            // Right for a while, then down, then left: the view scrolls and comes to rest.
            const GameCommand key = i < 60   ? GameCommand::ScrollRight
                                    : i < 90 ? GameCommand::ScrollDown
                                    : i < 98 ? GameCommand::ScrollLeft
                                             : GameCommand::None;
            if (key != GameCommand::None) {
                KTMessageCode message(key);
                KTMessenger::GetInstance()->Dispatch(message);
            }
            world.UpdateView();
        }
        EXPECT_EQ(world.WorldTime(), 250u);
        const QFGeoPoint2D p = world.View().Position();
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, 1024.0f - 640.0f);
        EXPECT_EQ(p.y, 768.0f - 480.0f);
        const std::vector<uint16_t> shown =
            testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(80, 60, 720, 540));
        const std::vector<uint16_t> map = testsupport::ReadSurfacePixels(
            *draw, world.mapSurface, QFGeoBoundingBox2D(p.x, p.y, p.x + 640, p.y + 480));
        ASSERT_EQ(shown.size(), map.size());
        // The player characters' figures (their sprites from the tree's humans) cover some
        // pixels, the effects' frames (the level's, the patches' and the cart's) others;
        // everything else is the map.
        const QFGeoBoundingBox2D viewBox(p.x, p.y, p.x + 640, p.y + 480);
        std::vector<QFGeoBoundingBox2D> frames, figures;
        const auto addFrame = [&](KTWorldElement* element) {
            QFGeoBoundingBox2D source, destination;
            if (auto* effect = dynamic_cast<KTElementFx*>(element);
                effect && effect->Sprite().ClipToView(viewBox, source, destination, viewBox.min))
                frames.push_back(destination);
        };
        for (KTWorldElement* element : world.Elements()) {
            addFrame(element);
            for (uint32_t i = 0; i < element->PartCount(); ++i) addFrame(element->Part(i));
        }
        for (int32_t id : world.PlayerCharacters()) {
            QFGeoBoundingBox2D source, destination;
            KTSprite* figure = world.FindById(id)->GetSprite();
            ASSERT_NE(figure, nullptr);
            if (figure->ClipToView(viewBox, source, destination, viewBox.min)) figures.push_back(destination);
        }
        ASSERT_FALSE(figures.empty());
        int drawn = 0, wrong = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const float x = p.x + float(i % 640), y = p.y + float(i / 640);
            const auto inside = [x, y](const std::vector<QFGeoBoundingBox2D>& boxes) {
                for (const QFGeoBoundingBox2D& f : boxes)
                    if (x >= f.min.x && x < f.max.x && y >= f.min.y && y < f.max.y) return true;
                return false;
            };
            if (inside(frames)) continue;
            if (inside(figures)) {
                drawn += shown[i] != map[i];
            } else {
                wrong += shown[i] != map[i];
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(drawn, 0);
    }
    KTElementFactory::Set(nullptr);
    QFSimpleVirtualMachine::Shutdown();
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();
}

}  // namespace
