#include <gtest/gtest.h>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFResourceManager.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoResources.h"
#include "tools/DemoTree.h"
#include "tools/MemorySurfaceHost.h"

TEST(DemoResources, TheStartupFilesAttachAndAnswer)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());

    fixtures::MemorySurfaceHost host;
    {
        QFResourceManager manager(host);
        for (const char* name : QFResourceManager::kStartupFiles)
            EXPECT_TRUE(manager.AddResourceFile(name)) << name;
        std::u16string text;
        EXPECT_TRUE(manager.GetText(QFResourceManager::kMenuTexts, 0, text));
        EXPECT_EQ(text, u"New game");
        // The texts shown after a quick save and a quick load.
        EXPECT_TRUE(manager.GetText(QFResourceManager::kMenuTexts, 168, text));
        EXPECT_EQ(text, u"Game saved");
        EXPECT_TRUE(manager.GetText(QFResourceManager::kMenuTexts, 169, text));
        EXPECT_EQ(text, u"Game loaded");
        EXPECT_EQ(manager.GetStateCount(demo::kDemoButton), 4u);
        EXPECT_EQ(manager.GetCursorDelay(demo::kDemoArrowCursor), 4);
        std::string sound;
        EXPECT_TRUE(manager.GetSoundName(demo::kDemoExclamationSounds, 1, sound));
        EXPECT_EQ(sound, "stop.wav");
    }
    QFPicturePacked start;
    EXPECT_TRUE(start.Load("Data\\Interface\\Start.sxt"));
    EXPECT_EQ(start.Width(), 800);
    EXPECT_EQ(start.Height(), 600);
    std::filesystem::current_path(old);
}

// The demo's bitmap font loads and has every printable character; the pointer the entry
// selects is a two-frame tinted cursor.
TEST(DemoResources, BitmapFontAndPointer)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    QFBitmapFont font((dir.Path() / demo::kDemoBitmapFont).string());
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.Height(), 14);
    EXPECT_EQ(font.Glyphs().size(), 95u);
    EXPECT_GT(font.Ascent(), 8);
    EXPECT_GT(font.TextExtent(u"Marrowgate"), font.TextExtent(u"Marrow"));
    fixtures::MemorySurfaceHost host;
    QFResourceManager manager(host);
    ASSERT_TRUE(manager.AddResourceFile((dir.Path() / "Data/Interface/Default.res").string()));
    EXPECT_EQ(manager.GetCursorStyle(demo::kDemoPointerCursor) & 0x0F, 2);
    EXPECT_EQ(manager.GetStateCount(demo::kDemoPointerCursor), 2u);
}
