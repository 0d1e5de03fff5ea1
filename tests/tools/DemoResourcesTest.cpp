#include <gtest/gtest.h>

#include <algorithm>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementObject.h"
#include "game/menus/KTMenuAnnouncement.h"
#include "game/menus/KTMenuDialogue.h"
#include "game/ui/KTUIRendererIndexed.h"
#include "game/ui/KTUIRendererStockItem.h"
#include "game/ui/KTWidgetEditField.h"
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
        // The edit field's five looks and its caret.
        EXPECT_EQ(manager.GetStateCount(KTWidgetEditField::kResource), 6u);
        // The stock items' pictures (two a kind) and names, and the indexed buttons' corner.
        EXPECT_EQ(manager.GetStateCount(KTUIRendererStockItem::kItemPictures),
                  2u * KTUIRendererStockItem::kKinds);
        EXPECT_TRUE(manager.GetText(QFResourceManager::kMenuTexts, KTUIRendererStockItem::kNames[19], text));
        EXPECT_EQ(text, u"Winchester");
        EXPECT_EQ(manager.GetStateCount(KTUIRendererIndexed::kCornerPicture), 1u);
        // The card list's scroll bar in its six pieces; the stock slots by size class in their
        // four looks, each a whole number of the equipment sheet's 85 x 94 cells, the item
        // picture inside the smallest; the out-of-stock tooltip.
        EXPECT_EQ(manager.GetStateCount(247), 6u);
        QFGeoPoint2D slot, item;
        ASSERT_TRUE(manager.GetResourceSize(uint32_t(KTUIRendererStockItem::kItemPictures), item));
        for (uint32_t id : {248u, 249u, 250u}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(manager.GetStateCount(id), 4u);
            ASSERT_TRUE(manager.GetResourceSize(id, slot));
            EXPECT_EQ(int(slot.x + 3) % 85, 0);
            EXPECT_EQ(int(slot.y + 3) % 94, 0);
            EXPECT_LE(item.x + 3, slot.x);
            EXPECT_LE(item.y + 20, slot.y - 20);
        }
        EXPECT_TRUE(manager.GetText(QFResourceManager::kMenuTexts, 422, text));
        EXPECT_EQ(text, u"Out of stock");
        EXPECT_EQ(manager.GetCursorDelay(demo::kDemoArrowCursor), 4);
        std::string sound;
        EXPECT_TRUE(manager.GetSoundName(demo::kDemoExclamationSounds, 1, sound));
        EXPECT_EQ(sound, "stop.wav");
        // One board is the background of the map announcements and of the dialogue page: it
        // covers both pages; each kind's emblem fits above the announcement's text and has its
        // line.
        static_assert(KTMenuAnnouncement::kBackground == KTMenuDialogue::kBackground);
        QFGeoPoint2D size;
        EXPECT_TRUE(manager.GetResourceSize(uint32_t(KTMenuAnnouncement::kBackground), size));
        EXPECT_EQ(size,
                  QFGeoPoint2D(std::max(KTMenuAnnouncement::kPageBox.max.x, KTMenuDialogue::kPageBox.max.x),
                               std::max(KTMenuAnnouncement::kPageBox.max.y, KTMenuDialogue::kPageBox.max.y)));
        for (int32_t kind = 0; kind < KTMenuAnnouncement::kKinds; ++kind) {
            SCOPED_TRACE(kind);
            const KTMenuAnnouncement::KindEntry& entry = *KTMenuAnnouncement::FindKind(kind);
            ASSERT_TRUE(manager.GetResourceSize(uint32_t(entry.picture), size));
            EXPECT_LE(KTMenuAnnouncement::kPictureAt.x + size.x, KTMenuAnnouncement::kPageBox.max.x);
            EXPECT_LE(KTMenuAnnouncement::kPictureAt.y + size.y, KTMenuAnnouncement::kTextBox.min.y);
            EXPECT_TRUE(manager.GetText(QFResourceManager::kMenuTexts, uint32_t(entry.text), text));
            EXPECT_NE(text, u"");
        }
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

// Every overhead picture the characters and objects show is in the demo's interface file, with
// a state for each frame they ask for.
TEST(DemoResources, TheOverheadIconsHaveAStateForEveryFrameShown)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    fixtures::MemorySurfaceHost host;
    QFResourceManager manager(host);
    ASSERT_TRUE(manager.AddResourceFile((dir.Path() / "Data/Interface/Default.res").string()));
    const std::pair<uint32_t, uint32_t> pictures[] = {
        {KTElementActorHuman::StunStarsIcon, KTElementActorHuman::StunStarsFrames},
        {KTElementActorHuman::StunStarsIcon + 4, KTElementActorHuman::StunStarsFrames},
        {KTElementObject::BubbleIcon, 2},  // lying things, then keys and papers
        {KTElementObject::EvidenceIcon, 1},
        {KTElementActorNPC::TalkIconOtherSide, 1},
        {KTElementActorNPC::WantedIcon, 1},
        {KTElementActorSoldier::EngagedPicture, 1},
        {KTElementActorCivilian::EscortPicture, 1},
        {KTElementActorSoldier::FillingPicture, 7},  // attention meter / 20 below 140
        {KTElementActorSoldier::FullPicture, 6},     // by attitude
    };
    for (const auto& [picture, frames] : pictures) {
        EXPECT_EQ(manager.GetStateCount(picture), frames) << picture;
        for (uint32_t frame = 0; frame < frames; ++frame) {
            int32_t surface = -1;
            EXPECT_TRUE(manager.GetStateSurface(picture, frame, surface) && surface > 0)
                << picture << " " << frame;
        }
    }
}
