#include <gtest/gtest.h>

#include "game/elements/KTElement.h"
#include "game/elements/KTPlainElementFactory.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "support/TestSupport.h"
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
    ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
    KTPlainElementFactory factory;
    KTElementFactory::Set(&factory);
    {
        KTEngine world(nullptr, 800, 600);
        KTLevelLoadSettings settings;
        settings.folder = (dir.Path() / "Data" / "Levels").string();
        settings.protoLevelName = "demo";
        settings.missionFileName = "demo";
        settings.scriptsOn = false;
        static int member;
        KTLevelLoadHooks hooks;
        hooks.assignGroup = [](const std::vector<KTCharacterSlot*>& slots) {
            for (KTCharacterSlot* slot : slots) slot->member = reinterpret_cast<KTStateHuman*>(&member);
        };
        KTLevelLoad load(world, nullptr, settings, hooks);
        ASSERT_TRUE(load.Run());
        ASSERT_EQ(world.PlayerCharacters().size(), 2u);
        auto* second = static_cast<KTElement*>(world.FindById(world.PlayerCharacters()[1]));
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
        static int member;
        KTLevelLoadHooks hooks;
        hooks.assignGroup = [](const std::vector<KTCharacterSlot*>& slots) {
            slots[0]->member = reinterpret_cast<KTStateHuman*>(&member);
        };
        KTLevelLoad load(world, nullptr, settings, hooks);
        ASSERT_TRUE(load.Run());
        EXPECT_EQ(world.PlayerCharacters().size(), 1u);
    }
    KTElementFactory::Set(nullptr);
}

}  // namespace
