// The demo mission ends by its script: its machines are the game's, with the native table, and
// after five minutes of world steps its "CheckVictoryCondition" loses the mission.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementTarget.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTScriptable.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptMachine.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTMissionStartServices.h"
#include "support/DemoTreeCopy.h"
#include "support/HeadlessScreen.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"

namespace {

class DemoMissionClock : public testsupport::HeadlessScreenTest {};

TEST_F(DemoMissionClock, FiveMinutesOfWorldStepsLoseTheMissionWithEndCodeOne)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    const std::string levels = (dir.Path() / "Data" / "Levels").string();
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
    KTScript scriptHost;
    KTScriptHost::Set(&scriptHost);
    KTScriptable::SetMachineFactory(&KTScriptMachine::Make);
    KTElementsFactory factory;
    KTElementFactory::Set(&factory);
    KTElementsPlayerControl control;
    {
        KTEngine world(nullptr, 800, 600);
        demo::GroupLoadHost group;
        KTLevelLoad load(world, nullptr, demo::DemoMissionSettings(levels), &group);
        ASSERT_TRUE(load.Run());
        ASSERT_TRUE(world.IsBound());
        EXPECT_NE(dynamic_cast<KTScriptMachine*>(world.Machine()), nullptr);
        const auto member = [&](uint32_t offset) {
            int32_t value = -1;
            std::memcpy(&value, world.Machine()->Members().At(offset), sizeof value);
            return value;
        };
        const int32_t unset = 5;
        std::memcpy(world.Machine()->Members().At(0), &unset, sizeof unset);
        KTMissionStartServices start;
        start.SetWorld(&world);
        start.RunScriptInitialize();
        EXPECT_EQ(member(0), 0);  // "Initialize" got 0
        // and set global 1 up with room for 16 more.
        EXPECT_EQ(world.ScriptGlobals(), std::vector<int32_t>(17, 0));
        EXPECT_FALSE(scriptHost.HasPostInitialize());
        EndCode code = EndCode::None;
        uint32_t steps = 0;
        while (code == EndCode::None && steps < 7600) {
            code = world.Update();
            ++steps;
        }
        EXPECT_EQ(world.GetScriptValue(1), 300);  // the seconds "Hourglass" kept in global 1
        EXPECT_GE(steps, 7500u);
        EXPECT_LE(steps, 7501u);
        EXPECT_EQ(code, EndCode::FailedToTitle);
        EXPECT_TRUE(world.Lost());
        EXPECT_FALSE(world.Won());
        EXPECT_EQ(world.EndCodeRequested(), 1);
        world.StopPathFinder();
    }
    KTElementFactory::Set(nullptr);
    KTScriptable::SetMachineFactory(nullptr);
    KTScriptHost::Set(nullptr);
    QFSimpleVirtualMachine::Shutdown();
    KTScriptable::SetScriptsOn(false);
    KTMessenger::DeleteInstance();
}

TEST_F(DemoMissionClock, WithScriptsOffTheDemoLoadsAndNoObjectIsBound)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    const std::string levels = (dir.Path() / "Data" / "Levels").string();
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
    KTScriptable::SetMachineFactory(&KTScriptMachine::Make);
    KTElementsFactory factory;
    KTElementFactory::Set(&factory);
    {
        KTEngine world(nullptr, 800, 600);
        demo::GroupLoadHost group;
        KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        settings.scriptsOn = false;
        KTLevelLoad load(world, nullptr, settings, &group);
        ASSERT_TRUE(load.Run());
        EXPECT_FALSE(world.IsBound());
        // The lever and the demo way's point name their classes, and neither is bound.
        uint32_t named = 0, bound = 0;
        for (KTWorldElement* element : world.Elements())
            if (auto* target = dynamic_cast<KTElementTarget*>(element)) {
                named += !target->scriptClass.empty();
                bound += target->IsBound();
            }
        for (uint32_t w = 0; w < world.Ways().WayCount(); ++w)
            for (const auto& point : *world.Ways().WayAt(w)) {
                named += !point->scriptName.empty();
                bound += point->IsBound();
            }
        EXPECT_EQ(named, 2u);
        EXPECT_EQ(bound, 0u);
        EXPECT_EQ(QFSimpleVirtualMachine::MachineCount(), 0);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(world.Update(), EndCode::None);
        world.StopPathFinder();
    }
    KTElementFactory::Set(nullptr);
    KTScriptable::SetMachineFactory(nullptr);
    QFSimpleVirtualMachine::Shutdown();
    KTScriptable::SetScriptsOn(false);
    KTMessenger::DeleteInstance();
}

}  // namespace
