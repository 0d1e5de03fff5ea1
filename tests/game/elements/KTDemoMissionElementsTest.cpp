#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "RecordingAI.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementTarget.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTSectorBuilding.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "support/HeadlessScreen.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/MissionFiles.h"
#include "tools/ObjectRecordFiles.h"
#include "tools/SilentInterface.h"
#include "tools/TargetFiles.h"

namespace {

// The demo mission with the factory the program registers: the player characters stand as
// boxes at their arrival points, in free room, and the world steps them.
TEST(KTDemoMissionElements, PlayerCharactersStandAtTheirPointsInFreeRoom)
{
    fixtures::SilentInterfaceScope silentInterface;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    KTElementsFactory factory;
    elementstest::RecordingAIScope recordingAI;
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
// inside; a target is refused.
TEST(KTDemoMissionElements, HumanTenantsGoIntoTheirBuilding)
{
    fixtures::SilentInterfaceScope silentInterface;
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
    fixtures::ElementRecordsChunk(effects, "TGET", 7,
                                  {fixtures::TargetRecordBytes(fixtures::TargetRecord())});
    mission.elementSubChunks = {civilians.Str(), effects.Str()};
    // The mission's first element follows the proto-level's: the ground effect and the
    // patches' effects.
    const uint16_t first = static_cast<uint16_t>(1 + fixtures::DemoPatches().size());
    mission.tenants = {{first, static_cast<uint16_t>(first + 1)}};
    // A bonus joins the world by itself while it reads.
    fixtures::ChunkFileBuilder bonuses;
    fixtures::ElementRecordsChunk(bonuses, "BONU", 2,
                                  {fixtures::BonusRecordBytes(fixtures::DemoBonuses()[0])});
    mission.trailingChunks = bonuses.Str();
    testsupport::WriteFile(dir.Path() / "Data" / "Levels" / "demo.lwm", fixtures::MissionFile(mission));
    KTElementsFactory factory;
    elementstest::RecordingAIScope recordingAI;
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

// The lever in room A, as the program meets it: a target of the mission bound to "Lever", which
// a click with the selected character's empty hands sends walking up to it and working it.
class DemoLever : public testsupport::HeadlessScreenTest {};

TEST_F(DemoLever, AClickOnItSendsTheSelectedCharacterToWorkIt)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    const std::string levels = (dir.Path() / "Data" / "Levels").string();
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
    KTElementsFactory factory;
    elementstest::RecordingAIScope recordingAI;
    KTElementFactory::Set(&factory);
    KTElementsPlayerControl control;
    {
        // The world's own sequence manager runs the walk and its follow-up.
        KTEngine world(nullptr, 800, 600);
        demo::GroupLoadHost group;
        KTLevelLoad load(world, nullptr, demo::DemoMissionSettings(levels), &group);
        ASSERT_TRUE(load.Run());
        KTElementTarget* lever = nullptr;
        for (KTWorldElement* element : world.Elements())
            if (auto* target = dynamic_cast<KTElementTarget*>(element)) lever = target;
        ASSERT_NE(lever, nullptr);
        EXPECT_EQ(lever->scriptClass, fixtures::kDemoTargetClass);
        EXPECT_TRUE(lever->IsActivatable());  // the mission's, not the proto-level's
        EXPECT_TRUE(lever->IsShownTarget());
        ASSERT_TRUE(lever->HasScriptObject());
        const auto count = [&](uint32_t offset) {
            int32_t value = 0;
            std::memcpy(&value, lever->Machine()->Members().At(offset), sizeof value);
            return value;
        };
        ASSERT_FALSE(world.Selection().empty());
        const int32_t worker = world.Selection().front();
        // The pointer on the lever's picture: the hand's cursor, and the click.
        const QFGeoPoint2D anchor = lever->Sprite().placement.screenPosition;
        const QFGeoPoint2D onLever(anchor.x + 12, anchor.y + 12);
        world.SetPointerPosition(KTMapPosition(onLever.x, onLever.y, 0, lever->Placement().sector));
        world.UpdatePointerCursor(onLever);
        EXPECT_EQ(world.ShownCursor(), CursorId::TargetHand);
        world.OnLeftClick();
        EXPECT_EQ(world.ActedOnElement(), lever->Id());
        // The character walks to the lever's interaction position.
        auto* pc = dynamic_cast<KTElementActorHuman*>(world.FindById(worker));
        ASSERT_NE(pc, nullptr);
        const auto arrived = [&] {
            const QFGeoPoint2D at = pc->Placement().mapPosition;
            return std::fabs(at.x - lever->interactionPosition.x) < 1.0f &&
                   std::fabs(at.y - lever->interactionPosition.y) < 1.0f;
        };
        for (int i = 0; i < 600 && count(0) == 0 && !arrived(); ++i) ASSERT_EQ(world.Update(), EndCode::None);
        for (int i = 0; i < 10 && count(0) == 0; ++i) ASSERT_EQ(world.Update(), EndCode::None);
        EXPECT_TRUE(arrived());
        // There the walk's follow-up makes the lever receive the act, once.
        for (int i = 0; i < 50; ++i) ASSERT_EQ(world.Update(), EndCode::None);
        EXPECT_FALSE(pc->followUpSequence);
        EXPECT_EQ(count(0), 1);
        EXPECT_EQ(static_cast<uint32_t>(count(4)), KTScriptHandle::Element(worker));
        world.StopPathFinder();
    }
    KTElementFactory::Set(nullptr);
    QFSimpleVirtualMachine::Shutdown();
    KTScriptable::SetScriptsOn(false);
    KTMessenger::DeleteInstance();
}
