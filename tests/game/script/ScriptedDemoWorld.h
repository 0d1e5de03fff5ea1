#pragma once
// The demo level loaded into a bare world as the game loads it: its compiled scripts run on the
// game's script machines with the native table, and its elements come from the game's factory.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTScriptable.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptMachine.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "support/HeadlessScreen.h"
#include "support/ProgramAI.h"
#include "support/SilentPages.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"

namespace testsupport {

class ScriptedDemoWorld : public HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        std::string error;
        ASSERT_TRUE(CopyDemoTree(dir.Path(), error)) << error;
        sprites.emplace(dir.Path());
        levels = (dir.Path() / "Data" / "Levels").string();
        ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
        KTScriptHost::Set(&scriptHost);
        KTScriptable::SetMachineFactory(&KTScriptMachine::Make);
        KTElementFactory::Set(&factory);
        KTGameDataServices::Set(&data);
    }

    void TearDown() override
    {
        if (world) world->StopPathFinder();
        world.reset();
        KTGameDataServices::Set(nullptr);
        KTElementFactory::Set(nullptr);
        KTScriptable::SetMachineFactory(nullptr);
        KTScriptHost::Set(nullptr);
        QFSimpleVirtualMachine::Shutdown();
        KTScriptable::SetScriptsOn(false);
        KTMessenger::DeleteInstance();
        HeadlessScreenTest::TearDown();
    }

    // Loads the demo mission into `world`; a test that wants its scripts off says so.
    void LoadDemo(bool scriptsOn = true)
    {
        world.emplace(nullptr, 800, 600);
        KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        settings.scriptsOn = scriptsOn;
        KTLevelLoad load(*world, nullptr, settings, &groupHost);
        ASSERT_TRUE(load.Run());
    }

    ScratchDir dir;
    FatalThrows fatal;
    std::optional<DemoEffectSprites> sprites;
    std::string levels;
    KTScript scriptHost;
    KTElementsFactory factory;
    ProgramAI programAI;
    KTElementsPlayerControl control;
    demo::GroupLoadHost groupHost;
    // The profile's display size, which the won mission's fade asks.
    apptest::GameDataDouble data;
    // A mission that ends asks its pages for the result.
    InstalledPages pages;
    std::optional<KTEngine> world;
};

}  // namespace testsupport
