#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "tools/DemoTree.h"
#include "tools/ScriptTestNatives.h"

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
        scripttest::TestMachine machine;
        ASSERT_TRUE(machine.Bind("StartUp"));
        ASSERT_TRUE(machine.CallFunction("Initialize"));
        int32_t result = 0;
        machine.GetReturnValue(&result);
        EXPECT_EQ(result, 7);
    }
    QFSimpleVirtualMachine::Shutdown();
}
