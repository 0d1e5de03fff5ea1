// The level's popup texts run as a player runs them: one page for a text that fits, the pages of
// a long text each from the first word not shown, a word wider than the area broken, the screen
// darkened once a world tick, an empty text, the three error texts and every popup text of the
// level.
#include "game/menus/KTPopup.h"

#include <gtest/gtest.h>

#include "LevelPagesFixture.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "game/app/KTCodes.h"
#include "game/app/KTServices.h"
#include "game/menus/KTMissionPageServices.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/world/KTEngine.h"
#include "support/SurfacePixels.h"

namespace {

// The field of a sequence's popup element that names its text.
constexpr int32_t kPopupElementField = 23;

using menutest::PageStep;

class KTPopupTest : public levelpages::LevelPagesTest {
protected:
    // The text of every page shown, in order, while the steps (a key for each page) run.
    std::vector<std::u16string> Pages(const std::function<void()>& show, std::vector<PageStep> steps,
                                      uint32_t budget = 200)
    {
        std::vector<std::u16string> pages;
        const KTPopup* last = nullptr;
        driver->onPass = [&](KTMenuManager& manager, uint32_t) {
            KTPopup* page = Top<KTPopup>(manager);
            if (page && page != last) pages.push_back(page->TextArea().GetRenderer().Text());
            last = page;
        };
        EXPECT_TRUE(driver->RunLoop("popup", show, std::move(steps), budget));
        driver->onPass = nullptr;
        return pages;
    }
    // A key for each of n pages.
    static std::vector<PageStep> Presses(size_t n, uint32_t key = QFScanCode::Return)
    {
        std::vector<PageStep> steps;
        for (size_t i = 0; i < n; ++i)
            steps.insert(steps.end(), {PageStep::Wait(), PageStep::Wait(), PageStep::Press(key)});
        return steps;
    }
};

TEST_F(KTPopupTest, AFittingTextIsOnePageThatTheButtonOrItsKeysEnd)
{
    for (uint32_t key :
         {uint32_t(QFScanCode::Return), uint32_t(QFScanCode::KeypadEnter), uint32_t(QFScanCode::Escape)}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Pages([] { KTPopup::ShowText(0); }, Presses(1, key)),
                  std::vector<std::u16string>{u"the door is open"});
        EXPECT_EQ(driver->StepsLeft(), 0u);
    }
    // A click on the button.
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    KTPopup page(&manager, u"the door is open", "", KTPopup::kJustified);
    ASSERT_TRUE(page.Layout());
    EXPECT_EQ(page.ContinueButton().GetRenderer().Text(), u"go on");
    ASSERT_TRUE(driver->Run(page, {PageStep::Wait(), PageStep::ClickOn(page.ContinueButton())}));
    EXPECT_TRUE(page.GetRemainingText().empty());
}

// Each page begins with the first word the page before did not show, and every word is shown
// once, in order.
TEST_F(KTPopupTest, ALongTextRunsPagesEachFromTheFirstWordNotShown)
{
    const std::u16string text = levelpages::LevelPagesTest::Popups()[1];
    const std::vector<std::u16string> pages = Pages([] { KTPopup::ShowText(1); }, Presses(10));
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages.front(), text);
    std::u16string rest = text;
    for (size_t i = 1; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(pages[i].size(), pages[i - 1].size());
        // A tail of the text that starts at a word.
        ASSERT_EQ(text.compare(text.size() - pages[i].size(), pages[i].size(), pages[i]), 0);
        EXPECT_EQ(text[text.size() - pages[i].size() - 1], u' ');
    }
    EXPECT_EQ(pages.back().substr(pages.back().size() - 3), u"end");
}

// Wider than the area, a word is cut where the area ends, and its pieces run over the pages to
// the last one.
TEST_F(KTPopupTest, AWordWiderThanTheAreaIsBrokenSoThePagesEnd)
{
    const std::vector<std::u16string> pages = Pages([] { KTPopup::ShowText(3); }, Presses(10));
    ASSERT_GE(pages.size(), 2u);
    size_t letters = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        size_t shown = pages[i].size();
        if (i + 1 < pages.size()) shown -= pages[i + 1].size();
        letters += size_t(std::count(pages[i].begin(), pages[i].begin() + ptrdiff_t(shown), u'w'));
    }
    EXPECT_EQ(letters, 500u) << "every letter shown once";
    // A row holds the area's width in glyphs: 400 pixels less the layout's margins.
    QFFont* font = nullptr;
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    font = manager.GetFont(KTPopup::kDefaultFont);
    ASSERT_NE(font, nullptr);
    const std::u16string broken =
        KTPopup::BreakLongWords(u"ab wwwwwwwwww cd", *font, 4 * levelpages::kGlyphWidth);
    EXPECT_EQ(broken, u"ab wwww wwww ww cd");
    EXPECT_EQ(KTPopup::BreakLongWords(u"fits\ttoo", *font, 4 * levelpages::kGlyphWidth), u"fits\ttoo");
}

TEST_F(KTPopupTest, AnEmptyTextShowsNothingAndMissingTextsShowTheirErrors)
{
    EXPECT_TRUE(Pages([] { KTPopup::ShowText(2); }, {}, 10).empty());
    EXPECT_EQ(driver->Passes(), 0u);

    EXPECT_EQ(Pages([] { KTPopup::ShowText(7); }, Presses(1)),
              std::vector<std::u16string>{u"Invalid popup text ID..."});
    EXPECT_EQ(Pages([] { KTPopup::ShowText(-1); }, Presses(1)),
              std::vector<std::u16string>{u"Invalid popup text ID..."});
    // A description naming a table the resources lack.
    QFMissionRecord lacking;
    lacking.groupHead = 7777;
    testsupport::WriteFile(root / "Data/Text/1033/LWLevelMA.lwd", fixtures::MissionFile(lacking));
    KTLocalizedResources::GetInstance().ReleaseMissionResource(0);
    std::u16string text;
    KTPopup::GetPopupText(text, 0);
    EXPECT_EQ(text, u"Unable to find the text...");
    // No description for the current mission.
    campaign->SelectMission(fixtures::FourCharId("ML\0\0"));
    testsupport::CollectWarnings warnings;
    KTPopup::GetPopupText(text, 0);
    EXPECT_EQ(text, u"No popup texts for the current level !");
}

// The first popup of a world tick takes the screen darkened; another in the same tick takes it
// as it is; once the tick is forgotten it is darkened again.
TEST_F(KTPopupTest, PopupsOfOneWorldTickDarkenTheScreenOnce)
{
    QFDrawManager& screen = *QFDrawManager::GetInstance();
    const QFGeoBoundingBox2D corner(0, 0, 1, 1);
    ASSERT_TRUE(screen.Fill(0, nullptr, 0xFFFF, 0));
    KTEngine world(nullptr, 800, 600);
    ASSERT_TRUE(KTPopup::IsFirstInTick());
    auto cornerOnShow = [&] {
        uint16_t pixel = 0;
        driver->onPass = [&](KTMenuManager&, uint32_t pass) {
            if (pass == 2) pixel = testsupport::ReadSurfacePixels(screen, 0, corner, QFBLIT_SOURCEPRIMARY)[0];
        };
        driver->RunLoop(
            "popup", [] { KTPopup::ShowText(0); }, Presses(1));
        driver->onPass = nullptr;
        return pixel;
    };
    const uint16_t first = cornerOnShow();
    EXPECT_NE(first, 0xFFFF);
    EXPECT_EQ(KTPopup::LastTick(), int64_t(world.TickCount()));
    EXPECT_FALSE(KTPopup::IsFirstInTick());
    EXPECT_EQ(cornerOnShow(), first) << "not darkened again in the same tick";
    KTPopup::ForgetLastTick();
    EXPECT_EQ(KTPopup::LastTick(), -1);
    const uint16_t third = cornerOnShow();
    EXPECT_NE(third, first) << "darkened again";
}

TEST_F(KTPopupTest, EveryPopupTextOfTheLevelAndASequencesPopup)
{
    // The level's four popup texts (the empty one shows nothing).
    const std::vector<std::u16string> pages = Pages([] { KTPopup::ShowAllLevelTexts(); }, Presses(20));
    ASSERT_GE(pages.size(), 4u);
    EXPECT_EQ(pages.front(), u"the door is open");
    EXPECT_EQ(pages[1], levelpages::LevelPagesTest::Popups()[1]);

    // A sequence's popup element, run by the world through the running mission's pages: field
    // 23's text, then the element is done.
    KTMissionPageServices missionPages;
    KTServiceSet set = KTServices::Current();
    set.pages = &missionPages;
    KTServiceScope installed(set);
    KTEngine world(nullptr, 800, 600);
    KTSequenceElementGeneric element;
    element.type = int32_t(WorldCommand::DisplayPopupText);
    element.AddField(kPopupElementField, int32_t(0));
    element.state = KTCommandState::Running;
    EXPECT_EQ(Pages([&] { world.RunSequence(element); }, Presses(1)),
              std::vector<std::u16string>{u"the door is open"});
    EXPECT_EQ(element.state, KTCommandState::Done);
}

// The running mission's pages answer a script's popup with its pages, and forget the popup
// series when asked (a game's start, a savegame loaded).
TEST_F(KTPopupTest, TheMissionPagesRunPopupsAndForgetTheirTick)
{
    KTMissionPageServices pages;
    KTEngine world(nullptr, 800, 600);
    EXPECT_EQ(Pages([&] { pages.RunPopup(0); }, Presses(1)),
              std::vector<std::u16string>{u"the door is open"});
    EXPECT_EQ(KTPopup::LastTick(), int64_t(world.TickCount()));
    pages.ResetPopupText();
    EXPECT_EQ(KTPopup::LastTick(), -1);
    EXPECT_TRUE(KTPopup::IsFirstInTick());
}

}  // namespace
