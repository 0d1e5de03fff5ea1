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
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuMovies.h"
#include "game/menus/KTMenuNewGame.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMenuProfiles.h"
#include "game/menus/KTMenuTitle.h"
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

namespace {

// The demo tree in a scratch folder and its interface file, read by a resource manager over
// memory surfaces.
struct DemoInterface {
    void Read()
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
        ASSERT_TRUE(manager.AddResourceFile((dir.Path() / "Data/Interface/Default.res").string()));
    }
    testsupport::ScratchDir dir;
    fixtures::MemorySurfaceHost host;
    QFResourceManager manager{host};
};

}  // namespace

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
    DemoInterface tree;
    ASSERT_NO_FATAL_FAILURE(tree.Read());
    QFResourceManager& manager = tree.manager;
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

// The savegame list's, the profiles' and the popup's pictures have the looks their controls
// draw: a page background of the page's size, the list's six scroll bar pieces, the thumbnail's
// size, four button looks and five looks of each difficulty choice.
TEST(DemoResources, TheMenuPagesPicturesHaveTheirLooks)
{
    DemoInterface tree;
    ASSERT_NO_FATAL_FAILURE(tree.Read());
    QFResourceManager& manager = tree.manager;
    const struct {
        int32_t picture;
        uint32_t looks;
        QFGeoPoint2D size;
    } pictures[] = {
        {KTMenuProfiles::kBackground, 1, {800, 600}},
        {KTMenuList::kBackground, 1, {800, 600}},
        {KTMenuList::kListPicture, 6, {14, 16}},
        {KTMenuList::kThumbnailPicture, 1, {160, 120}},
        // The confirm is the result page's OK, the cancel drawn alike.
        {KTMenuPopup::kConfirmPicture, 4, {48, 40}},
        {KTMenuPopup::kCancelPicture, 4, {48, 40}},
        {KTMenuPopup::kFirstChoicePicture, 5, {100, 64}},
        {KTMenuPopup::kFirstChoicePicture + 1, 5, {100, 64}},
        {KTMenuPopup::kFirstChoicePicture + 2, 5, {100, 64}},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.picture);
        EXPECT_EQ(manager.GetStateCount(uint32_t(p.picture)), p.looks);
        QFGeoPoint2D size;
        EXPECT_TRUE(manager.GetResourceSize(uint32_t(p.picture), size));
        EXPECT_EQ(size, p.size);
        for (uint32_t look = 0; look < p.looks; ++look) {
            int32_t surface = -1;
            EXPECT_TRUE(manager.GetStateSurface(uint32_t(p.picture), look, surface) && surface > 0) << look;
        }
    }
    // The pages' buttons and the popup's words are the demo's, not numbered stand-ins.
    ASSERT_TRUE(manager.AddResourceFile((tree.dir.Path() / "Data/Text/Level.res").string()));
    for (uint32_t id : {5u, 6u, 7u, 8u, 10u, 11u, 16u, 34u, 63u, 64u, 67u, 166u, 211u, 212u}) {
        std::u16string text;
        EXPECT_TRUE(manager.GetText(QFResourceManager::kMenuTexts, id, text)) << id;
        EXPECT_NE(text.rfind(u"Text ", 0), 0u) << id;
    }
}

// The title's, the new game page's and the movies' pictures have the looks their controls draw,
// the credits are taller than the largest screen, and the four videos are there. The side
// buttons' picture, which the preparation page's toggles share, has the look of a chosen one
// under the pointer too.
TEST(DemoResources, TheTitleMenusPicturesAndVideos)
{
    DemoInterface tree;
    ASSERT_NO_FATAL_FAILURE(tree.Read());
    QFResourceManager& manager = tree.manager;
    const std::pair<int32_t, uint32_t> pictures[] = {
        {KTMenuTitle::kBackground, 1},        {KTMenuTitle::kCreditsBackground, 1},
        {KTMenuTitle::kCreditsPicture, 1},    {KTMenuNewGame::kButtonPicture, 5},
        {KTMenuNewGame::kSidePictures[0], 2}, {KTMenuNewGame::kSidePictures[1], 2},
        {KTMenuMovies::kMoviePictures[0], 4}, {KTMenuMovies::kMoviePictures[3], 4},
    };
    for (const auto& [picture, looks] : pictures) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(manager.GetStateCount(uint32_t(picture)), looks);
    }
    QFGeoPoint2D size;
    ASSERT_TRUE(manager.GetResourceSize(uint32_t(KTMenuTitle::kCreditsPicture), size));
    EXPECT_GT(size.y, 768.0f);
    ASSERT_TRUE(manager.GetResourceSize(uint32_t(KTMenuTitle::kBackground), size));
    EXPECT_EQ(size, QFGeoPoint2D(800, 600));
    for (const char* video : {"Intro.vid", "Outro.vid", "Shortro1.vid", "Shortro2.vid"})
        EXPECT_GT(std::filesystem::file_size(tree.dir.Path() / "Data/Cinematics" / video), 0u) << video;
}
