#include <gtest/gtest.h>

#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTPlainElementFactory.h"
#include "game/level/KTSectorBuilding.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/MissionFiles.h"

namespace {

// The demo mission with the factory the program registers: the player characters stand as
// boxes at their arrival points, in free room, and the world steps them.
TEST(KTDemoMissionElements, PlayerCharactersStandAtTheirPointsInFreeRoom)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    KTPlainElementFactory factory;
    testsupport::DemoEffectSprites sprites(dir.Path());
    KTElementFactory::Set(&factory);
    {
        KTEngine world(nullptr, 800, 600);
        KTLevelLoadSettings settings;
        settings.folder = (dir.Path() / "Data" / "Levels").string();
        settings.protoLevelName = "demo";
        settings.missionFileName = "demo";
        settings.scriptsOn = false;
        demo::GroupLoadHost group;
        struct Selections : KTMessageListener {
            Selections() { KTMessenger::GetInstance()->AddListener(this); }
            ~Selections() override { KTMessenger::GetInstance()->RemoveListener(this); }
            bool HandleEvent(KTMessage& message) override
            {
                if (auto* data = dynamic_cast<KTMessageData*>(&message);
                    data && data->code == ElementCommand::SelectAlone)
                    selected.push_back(data->element);
                return false;
            }
            std::vector<KTElement*> selected;
        } selections;
        KTLevelLoad load(world, nullptr, settings, &group);
        ASSERT_TRUE(load.Run());
        // The mission's own player character (deactivated) and the group's two.
        ASSERT_EQ(world.PlayerCharacters().size(), 3u);
        auto* prisoner = static_cast<KTElement*>(world.FindById(world.PlayerCharacters()[0]));
        EXPECT_FALSE(prisoner->IsActivated());
        EXPECT_EQ(prisoner->Placement().mapPosition.x, 700.0f);
        EXPECT_EQ(prisoner->Placement().direction, 12);
        // The loaded level selects its first activated player character.
        auto* first = static_cast<KTElement*>(world.FindById(world.PlayerCharacters()[1]));
        EXPECT_EQ(selections.selected, std::vector<KTElement*>{first});
        EXPECT_EQ(first->softBlit, settings.elementDisplaySwitch);
        // The demo's light zone lies above the first on floor 1: on floor 0 it stands in the
        // ambient light; brought up there it is lit.
        EXPECT_EQ(first->LightZones().Count(), 0u);
        EXPECT_EQ(first->lightLevel, KTAmbientLight());
        first->SetArea(1, first->Placement().sector);
        first->UpdateLightZones();
        EXPECT_EQ(first->LightZones().Count(), 1u);
        EXPECT_GT(first->lightLevel, KTAmbientLight());
        first->SetArea(0, first->Placement().sector);
        auto* second = static_cast<KTElement*>(world.FindById(world.PlayerCharacters()[2]));
        EXPECT_EQ(second->Placement().mapPosition.x, 320.0f);
        EXPECT_EQ(second->Placement().direction, 6);
        EXPECT_EQ(second->beamMeId, 1u);
        EXPECT_EQ(second->ClassCode(), KTElementClassCode::PlayerCharacter);
        EXPECT_FALSE(warnings.Saw("lying in an obstacle"));
        for (int i = 0; i < 250; ++i) ASSERT_EQ(world.Update(), EndCode::None);
    }
    {
        // A second world on the same level: the level's numbers start again, so its sectors
        // read as the first world's did.
        fixtures::MissionSpec mission;
        mission.levelId = fixtures::kDemoLevelId;
        fixtures::BeamMeSpec point;
        point.x = 100, point.y = 300;
        mission.points = {point};
        testsupport::WriteFile(dir.Path() / "Data" / "Levels" / "demo.lwm", fixtures::MissionFile(mission));
        KTEngine world(nullptr, 800, 600);
        KTLevelLoadSettings settings;
        settings.folder = (dir.Path() / "Data" / "Levels").string();
        settings.protoLevelName = settings.missionFileName = "demo";
        settings.scriptsOn = false;
        demo::GroupLoadHost group;
        group.onlySlots = {0};
        KTLevelLoad load(world, nullptr, settings, &group);
        ASSERT_TRUE(load.Run());
        EXPECT_EQ(world.PlayerCharacters().size(), 1u);
    }
    KTElementFactory::Set(nullptr);
}

// The demo's civilian is a tenant of the demo building: the building keeps its id and takes it
// inside; a target (a plain element reading nothing) is refused.
TEST(KTDemoMissionElements, HumanTenantsGoIntoTheirBuilding)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    fixtures::MissionSpec mission = fixtures::DemoMissionSpec();
    fixtures::ChunkFileBuilder civilians, effects;
    fixtures::ElementRecordsChunk(civilians, "CIVI", 6,
                                  {fixtures::CivilianRecordBytes(fixtures::DemoCivilian())});
    fixtures::ElementRecordsChunk(effects, "TGET", 7, {""});
    mission.elementSubChunks = {civilians.Str(), effects.Str()};
    // The mission's first element follows the proto-level's.
    const uint16_t first = mission.tenants.at(0).at(0);
    mission.tenants = {{first, static_cast<uint16_t>(first + 1)}};
    // A bonus joins the world by itself while it reads.
    fixtures::ChunkFileBuilder bonuses;
    fixtures::ElementRecordsChunk(bonuses, "BONU", 2, {""});
    mission.trailingChunks = bonuses.Str();
    testsupport::WriteFile(dir.Path() / "Data" / "Levels" / "demo.lwm", fixtures::MissionFile(mission));
    KTPlainElementFactory factory;
    KTElementFactory::Set(&factory);
    {
        KTEngine world(nullptr, 800, 600);
        KTLevelLoadSettings settings;
        settings.folder = (dir.Path() / "Data" / "Levels").string();
        settings.protoLevelName = settings.missionFileName = "demo";
        settings.scriptsOn = false;
        KTLevelLoad load(world, nullptr, settings, {});
        ASSERT_TRUE(load.Run());
        KTSectorBuilding* building = nullptr;
        for (uint32_t s = 0; s < world.Grid().Sectors().Count() && !building; ++s)
            building = dynamic_cast<KTSectorBuilding*>(world.Grid().Sectors().At(s));
        ASSERT_NE(building, nullptr);
        ASSERT_EQ(building->tenants.Count(), 1u);
        // The proto-level's effects come first.
        const int32_t civilianId = first;
        EXPECT_EQ(building->tenants.At(0), civilianId);
        auto* civilian = static_cast<KTElement*>(world.FindById(civilianId));
        EXPECT_EQ(civilian->Placement().sector, building);
        EXPECT_EQ(world.FindActor(civilianId), civilian->AsLevelActor());
        EXPECT_EQ(world.FindActor(civilianId + 1), nullptr);
        EXPECT_TRUE(warnings.Saw("VERBOTEN : A building occupant is not a human !"));
        // Civilian, target and the bonus once; no member of the group is assigned.
        ASSERT_EQ(world.Elements().size(), first + 3u);
        EXPECT_EQ(world.FindById(civilianId + 2)->Kind(), KTElementKind::Object);
        int32_t count = 0;
        EXPECT_EQ(building->CountLivingNPCs(count), 1);
        EXPECT_EQ(count, 1);
        // Dead once its life is gone.
        auto* human = dynamic_cast<KTElementActorHuman*>(civilian);
        ASSERT_TRUE(human && human->character);
        KTStateHuman* record = human->character;
        record->AddLifePoints(-record->GetLifePoints());
        EXPECT_EQ(building->CountLivingNPCs(count), 2);
    }
    KTElementFactory::Set(nullptr);
}

}  // namespace
