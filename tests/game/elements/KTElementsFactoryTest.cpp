// The program's element factory: each class code makes its class, a code without one makes
// nothing. Its elements in the scene of a world over a headless draw manager: what they answer
// from their placement, the throw line, and a player character's figure on the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "RecordingAI.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTCharacterProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActor.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementBullet.h"
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementFXMasked.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/elements/KTElementsFactory.h"
#include "game/level/KTSectorBuilding.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "game/world/KTEngine.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

namespace {

class FactoryScene : public testsupport::HeadlessScreenTest {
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

    KTElementsFactory factory;
    elementstest::RecordingAIScope recordingAI;
    std::unique_ptr<KTEngine> world;
};

TEST_F(FactoryScene, EachClassCodeMakesItsClassAndACodeWithoutOneMakesNothing)
{
    struct Row {
        KTElementClassCode code;
        uint32_t kind;
        // Asked for a hidden element: the classes made with a shown argument (NPCs, objects and
        // bullets) start hidden, every other class shown.
        bool shown;
        bool (*isClass)(KTWorldElement*);
    };
    const Row rows[] = {
        {KTElementClassCode::PlayerCharacter, KTElementKind::PlayerCharacter, true,
         [](KTWorldElement* e) { return dynamic_cast<KTElementActorPC*>(e) != nullptr; }},
        {KTElementClassCode::Civilian, KTElementKind::Civilian, false,
         [](KTWorldElement* e) { return dynamic_cast<KTElementActorCivilian*>(e) != nullptr; }},
        {KTElementClassCode::Soldier, KTElementKind::Soldier, false,
         [](KTWorldElement* e) { return dynamic_cast<KTElementActorSoldier*>(e) != nullptr; }},
        {KTElementClassCode::Object, KTElementKind::Object, false,
         [](KTWorldElement* e) {
             return dynamic_cast<KTElementObject*>(e) && !dynamic_cast<KTElementBullet*>(e);
         }},
        {KTElementClassCode::Target, KTElementKind::Target, true,
         [](KTWorldElement* e) { return dynamic_cast<KTElementTarget*>(e) != nullptr; }},
        {KTElementClassCode::Effect, KTElementKind::Effect, true,
         [](KTWorldElement* e) {
             return dynamic_cast<KTElementFX*>(e) && !dynamic_cast<KTElementFXMasked*>(e) &&
                    !dynamic_cast<KTElementTarget*>(e);
         }},
        {KTElementClassCode::MaskedEffect, KTElementKind::MaskedEffect, true,
         [](KTWorldElement* e) { return dynamic_cast<KTElementFXMasked*>(e) != nullptr; }},
        {KTElementClassCode::Mobile, KTElementKind::Mobile, true,
         [](KTWorldElement* e) { return dynamic_cast<KTElementMobile*>(e) != nullptr; }},
        {KTElementClassCode::Bullet, KTElementKind::Bullet, false,
         [](KTWorldElement* e) { return dynamic_cast<KTElementBullet*>(e) != nullptr; }},
    };
    for (const Row& row : rows) {
        std::unique_ptr<KTWorldElement> made(factory.Create(row.kind, row.code, false));
        ASSERT_NE(made, nullptr) << static_cast<int>(row.code);
        EXPECT_TRUE(row.isClass(made.get())) << static_cast<int>(row.code);
        EXPECT_EQ(made->ClassCode(), row.code);
        EXPECT_EQ(made->Kind(), row.kind) << static_cast<int>(row.code);
        EXPECT_EQ(made->AsElement()->IsShown(), row.shown) << static_cast<int>(row.code);
    }
    // The NPC's own code is only ever its subclasses' base; a stepping mobile's code is a moment
    // of a mobile; neither, nor a code no element carries, is a class to make.
    for (const KTElementClassCode code : {KTElementClassCode::None, KTElementClassCode::Npc,
                                          KTElementClassCode::MobileStepping, KTElementClassCode(0x7777)})
        EXPECT_EQ(factory.Create(KTElementKind::Object, code, true), nullptr) << static_cast<int>(code);
}

TEST_F(FactoryScene, ElementsAnswerFromTheirPlacementAndPosture)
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

TEST_F(FactoryScene, TheAimedThrowLineIsDottedOnTheScreen)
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

// A player character of a profile of the humans' sprite script shows its idle row through its
// five-layer display, drawn in every frame, the figure breathing.
TEST_F(FactoryScene, APlayerCharacterOfTheHumansScriptPlaysItsStandingRow)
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
    KTSequenceManager sequences([this](int32_t id) -> KTSequenceActor* {
        return dynamic_cast<KTElementActor*>(world->FindById(id));
    });
    KTSequenceManager::SetCurrent(&sequences);
    KTElement* pc =
        Make(KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter, QFGeoPoint2D(150, 250));
    KTCharacterProfile profile;
    profile.spriteFile = "humans";
    profile.spriteProfile = "gangster_2";
    KTStateHuman record(&profile);
    pc->BindCharacter(&record);
    // Facing 4 and meant to: an idling character turns towards its target direction.
    pc->Placement().direction = pc->Placement().targetDirection = 4;
    const fixtures::Picture565 standing = fixtures::DemoIdleFigure(4, 0),
                               lowered = fixtures::DemoIdleFigure(4, 1),
                               breath = fixtures::DemoIdleFigure(4, 2);
    // A pixel of the head that the breath moves, the same in both of its lowered phases.
    int hx = -1, hy = -1;
    for (int y = 0; y < 20 && hx < 0; ++y)
        for (int x = 0; x < 24 && hx < 0; ++x) {
            const size_t i = size_t(y) * 24 + size_t(x);
            if (standing.pixels[i] != breath.pixels[i] && lowered.pixels[i] == breath.pixels[i] &&
                breath.pixels[i] != fixtures::kFrameKey)
                hx = x, hy = y;
        }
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
    // The idle's row starts on the standing figure, then the breath shows.
    EXPECT_EQ(seen[0], still) << "the row's first frame, the standing figure";
    EXPECT_EQ(seen[6], still);
    EXPECT_EQ(seen[15], moved);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), still) + std::count(seen.begin(), seen.end(), moved),
              static_cast<std::ptrdiff_t>(seen.size()))
        << "the figure is drawn in every frame";
    world.reset();
    KTSequenceManager::SetCurrent(nullptr);
    KTSpriteScriptor::DeleteInstance();
    g_launchSettings = saved;
}

}  // namespace
