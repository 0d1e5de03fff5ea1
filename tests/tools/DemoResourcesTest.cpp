#include <gtest/gtest.h>

#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFResourceManager.h"
#include "support/TestSupport.h"
#include "tools/DemoResources.h"
#include "tools/DemoTree.h"
#include "tools/MemorySurfaceHost.h"

TEST(DemoResources, TheStartupFilesAttachAndAnswer)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());

    fixtures::MemorySurfaceHost host;
    {
        QFResourceManager manager(host);
        for (const char* name : QFResourceManager::kStartupFiles) EXPECT_TRUE(manager.AddResourceFile(name)) << name;
        std::u16string text;
        EXPECT_TRUE(manager.GetText(QFResourceManager::kMenuTexts, 0, text));
        EXPECT_EQ(text, u"New game");
        EXPECT_EQ(manager.GetStateCount(demo::kDemoButton), 4u);
        EXPECT_EQ(manager.GetCursorDelay(demo::kDemoArrowCursor), 4);
        std::string sound;
        EXPECT_TRUE(manager.GetSoundName(demo::kDemoExclamationSounds, 1, sound));
        EXPECT_EQ(sound, "Data\\Sounds\\Exclamations\\stop.wav");
    }
    QFPicturePacked start;
    EXPECT_TRUE(start.Load("Data\\Interface\\Start.sxt"));
    EXPECT_EQ(start.Width(), 800);
    EXPECT_EQ(start.Height(), 600);
    std::filesystem::current_path(old);
}
