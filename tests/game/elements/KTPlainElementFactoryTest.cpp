// Plain elements in the scene of a world over a headless draw manager: what they answer from
// their placement, the player characters' boxes on the back buffer and the throw line.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActor.h"
#include "game/elements/KTPlainElementFactory.h"
#include "game/level/KTSectorBuilding.h"
#include "game/sequences/KTSequenceManagerStandIn.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "game/world/KTEngine.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

namespace {

class PlainScene : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        world = std::make_unique<KTEngine>(host.get(), 320, 240);
        world->levelSize = QFGeoVector2D(1000, 1000);
        world->View().SetScreenOffset(QFGeoPoint2D(40, 30));
        world->SetViewPosition(QFGeoPoint2D(100, 200));
    }
    void TearDown() override
    {
        world.reset();
        KTMessenger::DeleteInstance();
        HeadlessScreenTest::TearDown();
    }
    KTElement* Make(uint32_t kind, KTElementClassCode code, QFGeoPoint2D at)
    {
        auto* element = static_cast<KTElement*>(factory.Create(kind, code, true));
        element->SetMapPoint(at);
        world->AddElement(element, false, true, -1);
        return element;
    }
    uint16_t Pixel(float x, float y)
    {
        return testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(x, y, x + 1, y + 1)).at(0);
    }

    KTPlainElementFactory factory;
    std::unique_ptr<KTEngine> world;
};

TEST_F(PlainScene, PlainElementsAnswerFromTheirPlacementAndPosture)
{
    KTSectorBuilding building;
    KTElement* civilian = Make(KTElementKind::Civilian, KTElementClassCode::Civilian, QFGeoPoint2D(150, 250));
    EXPECT_EQ(civilian->GetCurrentSector(), nullptr);
    civilian->SetArea(0, &building);
    civilian->SetPosture(4);
    EXPECT_EQ(civilian->GetCurrentSector(), &building);
    EXPECT_EQ(civilian->GetPosture(), 4);
    EXPECT_EQ(civilian->GetMarkCountdown(), 0);
    EXPECT_EQ(civilian->GetStance(), 0);
}

TEST_F(PlainScene, PlayerCharactersAreBoxesStandingOnTheirPointsInsideThePlayGround)
{
    Make(KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter, QFGeoPoint2D(150, 250));
    Make(KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter, QFGeoPoint2D(105, 300));
    Make(KTElementKind::Civilian, KTElementClassCode::Civilian, QFGeoPoint2D(250, 300));
    draw->Fill(0, nullptr, 0, 0);
    world->DrawScene(0);
    // The first stands at (90, 80) on the screen: x 82 to 97, y 40 to 79.
    const uint16_t yellow = KTPlainElementFactory::PcBoxColour;
    EXPECT_EQ(Pixel(82, 40), yellow);
    EXPECT_EQ(Pixel(97, 79), yellow);
    EXPECT_EQ(Pixel(81, 60), 0);
    EXPECT_EQ(Pixel(98, 60), 0);
    EXPECT_EQ(Pixel(90, 80), 0);
    EXPECT_EQ(Pixel(90, 39), 0);
    // The second's box would begin left of the play ground, at x 37: it is cut at 40.
    EXPECT_EQ(Pixel(39, 120), 0);
    EXPECT_EQ(Pixel(40, 120), yellow);
    // The civilian draws nothing.
    EXPECT_EQ(Pixel(190, 120), 0);
}

TEST_F(PlainScene, TheAimedThrowLineIsDottedOnTheScreen)
{
    KTElement* grenade = Make(KTElementKind::Object, KTElementClassCode::Object, QFGeoPoint2D(110, 220));
    grenade->Placement().worldPosition = QFVector3(110, 220, 0);
    KTTrajectoryRecord end;
    end.x = 131, end.y = 220;
    grenade->Placement().trajectory = {end};
    world->View().SetPendingDrop(grenade->Id());
    world->View().SetThrowLineColour(21983);
    draw->Fill(0, nullptr, 0, 0);
    world->DrawScene(0);
    // Dots every 7 units from map (110, 220), which is screen (50, 50).
    std::vector<int> columns;
    const std::vector<uint16_t> row =
        testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(40, 50, 100, 51));
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i] == 21983) columns.push_back(40 + static_cast<int>(i));
    EXPECT_EQ(columns, (std::vector<int>{56, 57, 63, 64, 70, 71}));
}

// With the demo bank loaded, a player character is its standing figure of its facing, keyed
// transparent around it, its shadow in the world's shadow colour.
TEST_F(PlainScene, WithABankPlayerCharactersAreTheStandingFigureOfTheirFacing)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(fixtures::WriteDemoSpriteBank(dir.Path(), error)) << error;
    KTFrameHolder frames;
    frames.SetSurfaceHost(host.get());
    {
        testsupport::CurrentDirIn in(dir.Path());
        ASSERT_TRUE(frames.Load());
    }
    const fixtures::Picture565 facing = fixtures::DemoFigure(4, -1), away = fixtures::DemoFigure(12, -1);
    KTElement* pc =
        Make(KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter, QFGeoPoint2D(150, 250));
    pc->Placement().direction = 4;
    draw->Fill(0, nullptr, 0, 0);
    world->DrawScene(0);
    // It stands at (90, 80) on the screen: the 24 x 48 figure covers x 78 to 101, y 32 to 79.
    auto at = [&](const fixtures::Picture565& p, int x, int y) { return p.pixels[size_t(y) * p.width + x]; };
    EXPECT_EQ(Pixel(78 + 12, 32 + 20), at(facing, 12, 20));
    EXPECT_EQ(Pixel(78, 32), 0) << "the key shows what lies behind";
    EXPECT_EQ(at(facing, 3, 45), fixtures::kShadowMarker);
    EXPECT_EQ(Pixel(78 + 3, 32 + 45), world->GetShadowColour());
    int differences = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 24; ++x)
            if (at(facing, x, y) != at(away, x, y) && at(facing, x, y) != fixtures::kFrameKey &&
                at(facing, x, y) != fixtures::kShadowMarker) {
                EXPECT_EQ(Pixel(float(78 + x), float(32 + y)), at(facing, x, y)) << x << "," << y;
                ++differences;
            }
    EXPECT_GT(differences, 0) << "the two facings are told apart";
    world.reset();
}

// With the humans' sprite script there, a player character plays its standing row: each frame of
// the row shows for 8 world steps, the figure breathing.
TEST_F(PlainScene, WithTheHumansScriptPlayerCharactersPlayTheirStandingRow)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(fixtures::WriteDemoSpriteBank(dir.Path(), error)) << error;
    ASSERT_TRUE(fixtures::WriteDemoHumans(dir.Path(), error)) << error;
    const KTLaunchSettings saved = g_launchSettings;
    g_launchSettings.SetDefaults();
    testsupport::CurrentDirIn in(dir.Path());
    KTFrameHolder frames;
    frames.SetSurfaceHost(host.get());
    ASSERT_TRUE(frames.Load());

    // The character idles through the sequences, as in a mission.
    KTSequenceManagerStandIn sequences([this](int32_t id) -> KTSequenceActor* {
        return dynamic_cast<KTElementActor*>(world->FindById(id));
    });
    KTSequenceManager::SetCurrent(&sequences);
    KTElement* pc =
        Make(KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter, QFGeoPoint2D(150, 250));
    // Facing 4 and meant to: an idling character turns towards its target direction.
    pc->Placement().direction = pc->Placement().targetDirection = 4;
    const fixtures::Picture565 standing = fixtures::DemoIdleFigure(4, 0),
                               breath = fixtures::DemoIdleFigure(4, 2);
    // A pixel of the head that the breath moves.
    int hx = -1, hy = -1;
    for (int y = 0; y < 20 && hx < 0; ++y)
        for (int x = 0; x < 24 && hx < 0; ++x)
            if (standing.pixels[size_t(y) * 24 + x] != breath.pixels[size_t(y) * 24 + x] &&
                breath.pixels[size_t(y) * 24 + x] != fixtures::kFrameKey)
                hx = x, hy = y;
    ASSERT_GE(hx, 0);
    auto shown = [&] {
        draw->Fill(0, nullptr, 0, 0);
        world->DrawScene(0);
        // The figure's box: 12 left of and 44 above the map point (screen (90, 80)).
        return Pixel(float(90 - 12 + hx), float(80 - 44 + hy));
    };
    std::vector<uint16_t> seen;
    for (int step = 0; step < 32; ++step) {
        ASSERT_TRUE(pc->Update());
        seen.push_back(shown());
    }
    const uint16_t still = standing.pixels[size_t(hy) * 24 + hx], moved = breath.pixels[size_t(hy) * 24 + hx];
    // The row starts at tick 0 of its first frame, so that frame shows 7 steps this first time.
    EXPECT_EQ(seen[0], still) << "the row's first frame, the standing figure";
    EXPECT_EQ(seen[6], still);
    EXPECT_EQ(seen[15], moved) << "the third frame from step 16";
    EXPECT_EQ(seen[22], moved);
    EXPECT_EQ(seen[31], still) << "the row again";
    EXPECT_EQ(seen[7], seen[23]) << "the second and fourth frames are the same breath";
    world.reset();
    KTSequenceManager::SetCurrent(nullptr);
    KTSpriteScriptor::DeleteInstance();
    g_launchSettings = saved;
}

}  // namespace
