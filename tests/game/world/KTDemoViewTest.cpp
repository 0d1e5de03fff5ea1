// The demo mission built by our tools, loaded onto a headless draw manager and played for 250
// steps with its view scrolled: the back buffer's play ground shows the map under the view,
// with the player characters as boxes at their points.
#include <gtest/gtest.h>

#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "WorldFixture.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/world/KTBeamMePoint.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTLevelLoad.h"
#include "support/TestSupport.h"
#include "tools/DemoTree.h"
#include "tools/DemoMissionLoad.h"
#include "support/SurfacePixels.h"

using namespace worldtest;

namespace {

// A player character standing on its arrival point.
class StandingElement : public TestElement {
public:
    using TestElement::TestElement;
    void PrepareForMission(const KTBeamMePoint& point) override
    {
        at = point.position;
        placed = true;
    }
    bool Standing(QFGeoPoint2D& point, uint16_t& floor, QFGeoBoundingBox2D& area) const override
    {
        point = at;
        floor = 0;
        area = QFGeoBoundingBox2D(at);
        return placed;
    }
    QFGeoPoint2D at;
    bool placed = false;
};

class DemoFactory : public KTElementFactory {
public:
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool) override
    {
        auto* element = new StandingElement(kind);
        element->SetClassCode(code);
        return element;
    }
};

TEST(KTDemoView, TheDemoMissionRuns250StepsAndThePlayGroundShowsTheMap)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
    const std::string levels = (dir.Path() / "Data" / "Levels").string();
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    auto draw = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(draw->Init(800, 600, 1));
    QFDrawManagerSurfaces host(*draw);
    DemoFactory factory;
    KTElementFactory::Set(&factory);
    {
        KTEngine world(&host, 640, 480);
        world.screenOffset = QFGeoPoint2D(80, 60);
        world.bandHeight = 768;
        const KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        const KTLevelLoadHooks hooks = demo::DemoMissionHooks();
        KTLevelLoad load(world, &host, settings, hooks);
        ASSERT_TRUE(load.Run());
        ASSERT_EQ(world.PlayerCharacters().size(), 2u);
        world.CenterViewOnElement(world.PlayerCharacters().front());
        EXPECT_EQ(world.viewPosition, QFGeoPoint2D(0, 16));  // (256, 256) centred, held by the level's top-left
        for (int i = 0; i < 250; ++i) {
            ASSERT_EQ(world.Update(), EndCode::None);
            // Right for a while, then down, then left: the view scrolls and comes to rest.
            const GameCommand key = i < 60 ? GameCommand::ScrollRight : i < 90 ? GameCommand::ScrollDown
                                    : i < 98                    ? GameCommand::ScrollLeft
                                                                : GameCommand::None;
            if (key != GameCommand::None) {
                KTMessageCode message(key);
                KTMessenger::GetInstance()->Dispatch(message);
            }
            world.UpdateView();
        }
        EXPECT_EQ(world.WorldTime(), 250u);
        const QFGeoPoint2D p = world.viewPosition;
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, 1024.0f - 640.0f);
        EXPECT_EQ(p.y, 768.0f - 480.0f);
        const std::vector<uint16_t> shown = testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(80, 60, 720, 540));
        const std::vector<uint16_t> map = testsupport::ReadSurfacePixels(*draw, world.mapSurface, QFGeoBoundingBox2D(p.x, p.y, p.x + 640, p.y + 480));
        ASSERT_EQ(shown.size(), map.size());
        // The boxes of the characters in view cover some pixels; everything else is the map.
        int boxed = 0, wrong = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const float x = p.x + float(i % 640), y = p.y + float(i / 640);
            bool inBox = false;
            for (int32_t id : world.PlayerCharacters()) {
                auto* pc = static_cast<StandingElement*>(world.FindById(id));
                inBox = inBox || (x >= pc->at.x - 8 && x < pc->at.x + 8 && y >= pc->at.y - 40 && y < pc->at.y);
            }
            if (inBox) {
                boxed += shown[i] == 0xFFE0;
            } else {
                wrong += shown[i] != map[i];
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(boxed, 0);
    }
    KTElementFactory::Set(nullptr);
    QFSimpleVirtualMachine::Shutdown();
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();
}

}  // namespace
