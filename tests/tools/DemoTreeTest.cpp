#include <gtest/gtest.h>

#include <utility>

#include "game/script/KTScript.h"
#include "game/script/KTScriptMachine.h"
#include "game/world/KTEngine.h"
#include "support/SilentPages.h"
#include "support/TestSupport.h"
#include "tools/DemoScript.h"
#include "tools/DemoTree.h"
#include "tools/ScriptAssembler.h"

TEST(DemoTree, WritesTheDataFolders)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Data/Configuration"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Data/Savegame"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "1033"));
}

TEST(DemoTree, MissionScriptBindsStartUpAndInitializes)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
    QFSimpleVirtualMachine::Shutdown();
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize((dir.Path() / "Data\\Levels\\demo").string()));
    {
        // The clock keeps its seconds in a script global of the mission world.
        KTScript host;
        KTScriptHost::Set(&host);
        testsupport::InstalledPages pages;
        KTEngine world(nullptr, 800, 600);
        KTScriptMachine machine;
        ASSERT_TRUE(machine.Bind("StartUp"));
        // The mission's "Initialize" is given 0, and keeps it.
        const int32_t argument = 0;
        machine.PushParameter(&argument, sizeof argument);
        ASSERT_TRUE(machine.CallFunction("Initialize"));
        int32_t result = 0;
        machine.GetReturnValue(&result);
        EXPECT_EQ(result, 7);
        // The mission opens with its first popup text and its first dialogue.
        EXPECT_EQ(pages.popupsRun, std::vector<int32_t>{0});
        EXPECT_EQ(pages.dialoguesRun, std::vector<int32_t>{0});
        // Its clock: the seconds kept, and the mission lost (2) once 300 of them have passed.
        const std::pair<int32_t, int32_t> clockRows[] = {{3, 0}, {299, 0}, {300, 2}, {303, 2}};
        for (const auto& [seconds, answer] : clockRows) {
            machine.PushParameter(&seconds, sizeof seconds);
            ASSERT_TRUE(machine.CallFunction("Hourglass"));
            machine.PushParameter(&seconds, sizeof seconds);
            ASSERT_TRUE(machine.CallFunction("CheckVictoryCondition"));
            machine.GetReturnValue(&result);
            EXPECT_EQ(result, answer) << seconds;
        }
        EXPECT_EQ(world.GetScriptValue(1), 303);
        // The demo way's point hears of its start and of an arrival.
        ASSERT_TRUE(machine.Bind("Guard"));
        EXPECT_TRUE(machine.CallFunction("Initialize"));
        machine.PushParameter(&argument, sizeof argument);
        EXPECT_TRUE(machine.CallFunction("ReachPoint"));
        machine.Unbind();
        KTScriptHost::Set(nullptr);
    }
    QFSimpleVirtualMachine::Shutdown();
}

// The tree's compiled script is its one source assembled as it stands, and one class of the
// source is cut out whole: from its own "class" line to the next class, comments and all.
TEST(DemoTree, TheScriptIsItsSourceAssembledAndClassesCutOutOfIt)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
    std::vector<uint8_t> assembled;
    ASSERT_TRUE(scriptasm::AssembleToBytes(demo::kDemoScriptSource, assembled, error)) << error;
    const std::string written = testsupport::ReadFile(dir.Path() / "Data/Levels/demo.scb");
    EXPECT_EQ(written, std::string(assembled.begin(), assembled.end()));

    const std::string wayOut = demo::DemoScriptClass("Exit");
    EXPECT_EQ(wayOut.rfind("class Exit\n", 0), 0u);
    EXPECT_NE(wayOut.find("nativecall RequestVictoryCheck"), std::string::npos);
    EXPECT_EQ(wayOut.find("class Lever"), std::string::npos);
    EXPECT_EQ(wayOut.find("class Guard"), std::string::npos);
    // The last class runs to the end of the source; a class the script lacks gives nothing.
    EXPECT_NE(demo::DemoScriptClass("Lever").find("nativecall SetPost"), std::string::npos);
    EXPECT_EQ(demo::DemoScriptClass("Ex"), "");
    EXPECT_EQ(demo::DemoScriptClass("NoSuchClass"), "");
}
