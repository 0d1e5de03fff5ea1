// The demo mission ends by its script: its machines are the game's, with the native table, and
// after five minutes of world steps its "CheckVictoryCondition" loses the mission.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/elements/KTElementTarget.h"
#include "game/script/ScriptedDemoWorld.h"
#include "game/world/KTMissionStartServices.h"

namespace {

class DemoMissionClock : public testsupport::ScriptedDemoWorld {};

TEST_F(DemoMissionClock, FiveMinutesOfWorldStepsLoseTheMissionWithEndCodeOne)
{
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    ASSERT_TRUE(world->IsBound());
    EXPECT_NE(dynamic_cast<KTScriptMachine*>(world->Machine()), nullptr);
    const auto member = [&](uint32_t offset) {
        int32_t value = -1;
        std::memcpy(&value, world->Machine()->Members().At(offset), sizeof value);
        return value;
    };
    const int32_t unset = 5;
    std::memcpy(world->Machine()->Members().At(0), &unset, sizeof unset);
    KTMissionStartServices start;
    start.SetWorld(&*world);
    start.RunScriptInitialize();
    EXPECT_EQ(member(0), 0);  // "Initialize" got 0
    // and set global 1 up with room for 16 more.
    EXPECT_EQ(world->ScriptGlobals(), std::vector<int32_t>(17, 0));
    EXPECT_FALSE(scriptHost.HasPostInitialize());
    EndCode code = EndCode::None;
    uint32_t steps = 0;
    while (code == EndCode::None && steps < 7600) {
        code = world->Update();
        ++steps;
    }
    EXPECT_EQ(world->GetScriptValue(1), 300);  // the seconds "Hourglass" kept in global 1
    EXPECT_GE(steps, 7500u);
    EXPECT_LE(steps, 7501u);
    EXPECT_EQ(code, EndCode::FailedToTitle);
    EXPECT_TRUE(world->Lost());
    EXPECT_FALSE(world->Won());
    EXPECT_EQ(world->EndCodeRequested(), 1);
}

TEST_F(DemoMissionClock, WithScriptsOffTheDemoLoadsAndNoObjectIsBound)
{
    ASSERT_NO_FATAL_FAILURE(LoadDemo(false));
    EXPECT_FALSE(world->IsBound());
    // The lever and the demo way's point name their classes, and neither is bound.
    uint32_t named = 0, bound = 0;
    for (KTWorldElement* element : world->Elements())
        if (auto* target = dynamic_cast<KTElementTarget*>(element)) {
            named += !target->scriptClass.empty();
            bound += target->IsBound();
        }
    for (uint32_t w = 0; w < world->Ways().WayCount(); ++w)
        for (const auto& point : *world->Ways().WayAt(w)) {
            named += !point->scriptName.empty();
            bound += point->IsBound();
        }
    EXPECT_EQ(named, 2u);
    EXPECT_EQ(bound, 0u);
    EXPECT_EQ(QFSimpleVirtualMachine::MachineCount(), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(world->Update(), EndCode::None);
}

}  // namespace
