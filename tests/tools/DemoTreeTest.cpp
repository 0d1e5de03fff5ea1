#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "tools/DemoTree.h"

TEST(DemoTree, WritesTheDataFolders)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Data/Configuration"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Data/Savegame"));
}
