// The world's three markers get sprites of their own when the mission prepares them, drawn
// from the interface's frame resources.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTMessenger.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldServices.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/DemoResources.h"

namespace {

// The markers' frames come from the demo's interface resources; the world's titbits take their
// fonts from the game's folder, the current one.
class MarkersTest : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        std::string error;
        ASSERT_TRUE(demo::WriteDemoResources(dir.Path(), error)) << error;
        inTree = std::make_unique<testsupport::CurrentDirIn>(dir.Path());
        resources = std::make_unique<QFResourceManager>(*host);
        ASSERT_TRUE(resources->AddResourceFile((dir.Path() / "Data/Interface/Default.res").string()));
        frames = std::make_unique<KTFrameHolder>();
        frames->SetSurfaceHost(host.get());
    }
    void TearDown() override
    {
        frames.reset();
        resources.reset();
        inTree.reset();
        KTMessenger::DeleteInstance();
        HeadlessScreenTest::TearDown();
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<testsupport::CurrentDirIn> inTree;
    std::unique_ptr<QFResourceManager> resources;
    std::unique_ptr<KTFrameHolder> frames;
};

TEST_F(MarkersTest, PreparingGivesEachMarkerASpriteOfItsResource)
{
    testsupport::CollectWarnings warnings;
    {
        auto world = std::make_unique<KTEngine>(host.get(), 320, 240);
        EXPECT_FALSE(world->View().GroundMarks() || world->View().BlinkMarker() ||
                     world->View().WorldMarker());
        ASSERT_TRUE(world->PrepareMarkers());
        ASSERT_TRUE(world->View().GroundMarks() && world->View().BlinkMarker() &&
                    world->View().WorldMarker());
        for (const std::string& text : warnings.Texts()) ADD_FAILURE() << text;
        // Each draws into a surface as large as its largest frame (frames keep the part of
        // their picture that is not the key), its width in whole codes of four pixels.
        const std::pair<int32_t, std::pair<int, int>> surfaces[] = {
            {world->View().GroundMarks()->SurfaceId(), {32, 15}},
            {world->View().BlinkMarker()->SurfaceId(), {32, 16}},
            {world->View().WorldMarker()->SurfaceId(), {16, 24}},
        };
        for (const auto& [id, size] : surfaces) {
            ASSERT_GE(id, 0);
            EXPECT_EQ(draw->GetSurfaceWidth(id) % 4, 0);
            EXPECT_GT(draw->GetSurfaceHeight(id), 0);
            EXPECT_LE(draw->GetSurfaceWidth(id), size.first);
            EXPECT_LE(draw->GetSurfaceHeight(id), size.second);
        }
        // A ground mark at (160, 120) of a view from (0, 0) shows its ring's first frame there.
        world->View().GroundMarks()->AddMark(QFGeoPoint2D(160, 120), 0);
        draw->Fill(0, nullptr, 0, 0);
        world->View().GroundMarks()->Draw(0, QFGeoBoundingBox2D(0, 0, 320, 240),
                                          QFGeoBoundingBox2D(0, 0, 320, 240));
        const auto row = testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(144, 120, 176, 121));
        int lit = 0;
        for (uint16_t p : row) lit += p != 0;
        EXPECT_GT(lit, 0);
        EXPECT_LT(lit, 32) << "a ring: its middle is the key";
    }
    for (const std::string& text : warnings.Texts()) ADD_FAILURE() << text;
}

// The mission start makes them ready before the loading screen closes: a world the game's
// services made has its markers after InitMembers.
TEST_F(MarkersTest, TheMissionStartPreparesThem)
{
    KTWorldServices services;
    services.CreateWorld();
    ASSERT_NE(services.World(), nullptr);
    EXPECT_FALSE(services.World()->View().GroundMarks());
    services.InitMembers();
    EXPECT_TRUE(services.World()->View().GroundMarks() && services.World()->View().BlinkMarker() &&
                services.World()->View().WorldMarker());
    services.DeleteWorld();
}

}  // namespace
