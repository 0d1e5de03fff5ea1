// The demo mission is won by its script once both characters of the group stand in the way out
// at room B's far corner, within a second of the last one walking in.

#include <gtest/gtest.h>

#include "game/elements/KTElement.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSectorScript.h"
#include "game/script/ScriptedDemoWorld.h"
#include "game/world/KTEngine.h"
#include "game/world/KTMissionStartServices.h"
#include "tools/LevelZoneFiles.h"
#include "tools/MissionFiles.h"

namespace {

class DemoExit : public testsupport::ScriptedDemoWorld {
protected:
    static constexpr uint32_t kStepsPerSecond = KTEngine::EndTestEvery;
    // The group's characters: script ids 12 and 13, the world's last two player characters.
    std::vector<KTElement*> Group()
    {
        std::vector<KTElement*> group;
        for (size_t scriptId : {12u, 13u})
            if (scriptId < world->ScriptObjects().size())
                if (auto* pc = dynamic_cast<KTElement*>(world->FindById(world->ScriptObjects()[scriptId])))
                    group.push_back(pc);
        return group;
    }
    // A character put down in the zone at that point, which the zone is told of as the world
    // tells it when a character crosses its outline.
    void StepInto(KTSectorScript& zone, KTElement& pc, const QFGeoPoint2D& at)
    {
        pc.Placement().SetMapPosition(KTMapPosition(at.x, at.y, 0, pc.Placement().sector));
        pc.Placement().Update();
        zone.OnElementCrossed(&pc);
    }
    // World steps until the mission ends or the steps run out.
    EndCode Run(uint32_t steps)
    {
        EndCode code = EndCode::None;
        for (uint32_t i = 0; i < steps && code == EndCode::None; ++i) code = world->Update();
        return code;
    }
};

TEST_F(DemoExit, BothCharactersOfTheGroupInTheWayOutWinTheMission)
{
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    KTMissionStartServices start;
    start.SetWorld(&*world);
    start.RunScriptInitialize();
    const KTScriptObjectRef& entry = world->Grid().ScriptObjects().At(fixtures::kDemoMissionExitLocation);
    ASSERT_NE(entry.sector, nullptr);
    KTSectorScript& exit = *entry.sector;
    EXPECT_EQ(exit.className, fixtures::kDemoExitClass);
    const std::vector<KTElement*> group = Group();
    ASSERT_EQ(group.size(), 2u);
    const std::vector<int32_t>& pcs = world->PlayerCharacters();
    ASSERT_EQ(pcs.size(), 3u);  // the mission's own character first
    EXPECT_EQ(group[0]->Id(), pcs[1]);
    EXPECT_EQ(group[1]->Id(), pcs[2]);

    // One of them is not enough: several victory checks go by.
    StepInto(exit, *group[0], QFGeoPoint2D(920, 380));
    ASSERT_EQ(exit.occupants.Count(), 1u);
    EXPECT_EQ(Run(400), EndCode::None);
    EXPECT_FALSE(world->Won());
    StepInto(exit, *group[1], QFGeoPoint2D(940, 420));
    ASSERT_EQ(exit.occupants.Count(), 2u);
    // The character walking in asked for the victory test: it comes at the next whole second,
    // not at the next third.
    Run(kStepsPerSecond + 1);
    EXPECT_TRUE(world->Won());
    EXPECT_FALSE(world->Lost());
}

}  // namespace
