// The running mission's pages as the menus give them: the loading screen driven by the level
// load's steps, and the current mission's and actors' texts; and the short mission description.
#include "game/menus/KTMissionPageServices.h"

#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTCharacterSlot.h"
#include "game/data/KTMission.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuShortMissionDescription.h"
#include "game/world/KTWorldServices.h"

namespace {

using menustest::GameFolder;

// Resource table numbers shared by SetUp, which writes the tables, and Mission(), which names
// them; the two must agree or the lookups find nothing.
constexpr uint32_t kTexts = 100, kPopups = 103;
const uint32_t kMA = fixtures::FourCharId("MA\0\0");

QFMissionRecord Mission()
{
    QFMissionRecord r;
    r.textTable = kTexts;
    r.groupHead = kPopups;
    // One entry, so popup 0 exists and any other index does not.
    r.group = {0};
    return r;
}

class MissionPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Table 100 is read by index: 1 is the short text, 2 the long one. Table 201 belongs to
        // the actor written in the first test.
        folder.Resources(fixtures::ResFileBuilder()
                             .Text(kTexts, {u"The Grand Hotel", u"Take the ledger.", u"Eleven at night."})
                             .Text(kPopups, {u"The door is open."})
                             .Text(201, {u"Hey!"}));
        // The load host is never handed the pages; it reaches them through this installed pointer.
        KTPageServices::Set(&pages);
        // Drawn at once: an inactive game would wait for its window.
        KTApplication::SetActive(true);
    }
    void TearDown() override
    {
        // Cleared here because TearDown runs before the members are destroyed, so the pointer
        // never outlives pages.
        KTPageServices::Set(nullptr);
        KTApplication::ResetFlags();
    }

    GameFolder folder;
    KTLocalizedResources resources;
    // The font loader yields no font, so these tests need no font files.
    KTMissionPageServices pages{[](const std::string&) { return std::unique_ptr<QFFont>(); }};
};

TEST_F(MissionPagesTest, TheCurrentMissionsTextsAndTheActorsLines)
{
    KTCampaign campaign;
    campaign.SelectMission(kMA);
    std::u16string text;
    {
        testsupport::CollectWarnings warnings;
        EXPECT_FALSE(pages.GetMissionText(2, text));  // no description yet
        EXPECT_EQ(pages.GetPopupText(0, text), KTPageServices::PopupText::NoTexts);
    }
    // Written after the failed queries: the same pages object must now find it, so a miss may not
    // be remembered.
    folder.WriteMission("Data/Text/1033", "MA", Mission());
    EXPECT_TRUE(pages.GetMissionText(2, text));
    EXPECT_EQ(text, u"Eleven at night.");
    // An index past the three texts still answers true, with the placeholder text; false is kept
    // for a missing description.
    EXPECT_TRUE(pages.GetMissionText(7, text));
    EXPECT_EQ(text, KTLocalizedResources::kInvalidResource);
    EXPECT_EQ(pages.GetPopupText(0, text), KTPageServices::PopupText::Found);
    EXPECT_EQ(text, u"The door is open.");
    EXPECT_EQ(pages.GetPopupText(-1, text), KTPageServices::PopupText::NoSuchText);

    QFActorRecord actor;
    actor.stringTable = 201;
    // One group holding one line, which is text 0 of table 201; hence a count of 1 for group 0.
    actor.lines = {{0}};
    folder.WriteActor("GAN1", actor);
    resources.LoadExclamations();
    const uint32_t gan1 = fixtures::FourCharId("GAN1");
    EXPECT_EQ(pages.GetActorLineCount(gan1, 0), 1);
    EXPECT_EQ(pages.GetActorLineCount(gan1, -1), 0);
    EXPECT_EQ(pages.GetActorLine(gan1, 0, 0), u"Hey!");
    // A bad line of a known actor and an unknown actor give different placeholder texts.
    EXPECT_EQ(pages.GetActorLine(gan1, 0, -1), KTLocalizedResources::kInvalidResource);
    EXPECT_EQ(pages.GetActorLine(fixtures::FourCharId("GAN2"), 0, 0), KTLocalizedResources::kUnknownActor);
}

TEST_F(MissionPagesTest, TheLevelLoadsStepsMoveTheLoadingScreen)
{
    // Without a screen shown a step has nothing to move.
    KTWorldLoadHost host;
    // This step is dropped, not saved up: the later sum is 1 + 20 = 21, without the 5.
    host.Advance(5.0f);
    EXPECT_EQ(pages.LoadingScreen().progress, 0.0f);

    pages.ShowLoadingScreen(nullptr, 100.0f);
    EXPECT_EQ(pages.LoadingScreen().total, 100.0f);
    host.Advance(1.0f);
    host.Advance(20.0f);
    EXPECT_EQ(pages.LoadingScreen().progress, 21.0f);
    // The group's placement: ten shared by the members placed.
    KTCampaign campaign;
    campaign.StartNewCampaign();
    // Accepts everyone, so who gets placed does not depend on a slot's own conditions.
    struct AnySlot : KTCharacterSlot {
        bool Accepts(const KTStateHuman&) const override { return true; }
    } first, second;
    host.AssignGroup({&first, &second});
    const size_t placed = size_t(first.member != nullptr) + size_t(second.member != nullptr);
    // With nobody placed the next check would compare 21 with 21 and prove nothing.
    ASSERT_GT(placed, 0u);
    // For example, a group of five with both slots filled gives 21 + 10 / 5 * 2 = 25.
    EXPECT_FLOAT_EQ(pages.LoadingScreen().progress,
                    21.0f + 10.0f / float(campaign.GetGroup().size()) * placed);
    // Past the total while loading, as the loaders' steps may take it.
    host.Advance(90.0f);
    EXPECT_GT(pages.LoadingScreen().progress, 100.0f);
    // Sets the value outright, where Advance adds to it.
    pages.SetLoadingProgress(100.0f);
    EXPECT_EQ(pages.LoadingScreen().progress, 100.0f);
    pages.CloseLoadingScreen();
}

TEST_F(MissionPagesTest, TheShortDescriptionShowsTheMissionsShortText)
{
    {
        KTMenuShortMissionDescription page(nullptr);
        testsupport::ExpectFatal([&] { page.Build(); }, "Obsolete !");
    }
    folder.WriteMission("Data/Text/1033", "MA", Mission());
    KTCampaign campaign;
    KTMenuShortMissionDescription page(nullptr);
    // Looked up without selecting it: the page works from the entry it is given.
    const KTMission* m1 = campaign.FindMissionEntry(kMA);
    ASSERT_NE(m1, nullptr);
    page.SetMission(m1);
    EXPECT_EQ(page.Text(), u"Take the ledger.");
    EXPECT_EQ(page.IconState(), 1);
    // A mission without a description.
    testsupport::CollectWarnings warnings;
    // Only MA's description was written to the folder, so this entry has none to show.
    const KTMission* ml = campaign.FindMissionEntry(fixtures::FourCharId("ML\0\0"));
    page.SetMission(ml);
    EXPECT_EQ(page.Text(), KTMenuShortMissionDescription::kNoDynamicResources);

    // Beside the cursor, pushed back inside the 800 x 600 screen.
    ASSERT_TRUE(page.Create(u"", QFGeoBoundingBox2D(0, 0, 200, 100), 0));
    // FollowCursor takes no argument, so the input object must exist before it is called.
    QFThreadedInput input;
    input.SetCursorPosition(QFGeoPoint2D(100, 50));
    page.FollowCursor();
    // The corner lies 25 pixels right of and below the cursor: 100 + 25 = 125 and 50 + 25 = 75,
    // with the 200 x 100 size kept.
    EXPECT_EQ(page.GetBox(), QFGeoBoundingBox2D(125, 75, 325, 175));
    page.FollowCursor();
    // A second call with the cursor at rest changes nothing, so the offset is taken from the
    // cursor and does not add up.
    EXPECT_EQ(page.GetBox(), QFGeoBoundingBox2D(125, 75, 325, 175));
    input.SetCursorPosition(QFGeoPoint2D(700, 560));
    page.FollowCursor();
    // Unclamped, the corner would be (725, 585) and the box would end at (925, 685); it is moved
    // back to 800 - 200 = 600 and 600 - 100 = 500, not shrunk.
    EXPECT_EQ(page.GetBox(), QFGeoBoundingBox2D(600, 500, 800, 600));
}

}  // namespace
