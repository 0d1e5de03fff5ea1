// The new-profile popup and the player profiles page over a profile archive of our own: the
// popup's answer, the lines and buttons for 0, 1 and 10 profiles, renaming, deleting (with the
// question answered by key) and creating through the popup.
#include "game/menus/KTMenuProfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "ProfilePagesResources.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMessageBox.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "support/PageDriver.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"
#include "tools/SaveGameFiles.h"

namespace {

using menutest::PageStep;
namespace fs = std::filesystem;

using profilepages::PlainRecord;

// Base for the profile tests: SetUp builds the pictures, texts and fonts the pages need inside the
// test's own directory and makes that directory current. A test then calls Profiles() before it
// builds a page, because the page takes its lines from the manager installed there.
class KTMenuProfilesTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        menutest::MenuScreenTest::SetUp();
        const fs::path root = files->dir.Path();
        fixtures::ResFileBuilder res;
        // All 213 entries hold a filler, so an index from 0 to 212 finds some text. Entries 209
        // and 210 get their own words further down, before the table is handed to the builder.
        std::vector<std::u16string> texts(213, u"text");
        profilepages::AddPopup(res, texts);
        res.States("BTTN", KTMenuProfiles::kButtonPicture, 0, 0b1111, profilepages::ButtonLooks())
            .Picture(KTMenuProfiles::kBackground, 0, PlainRecord(800, 600, 0x0001));
        texts[209] = u"yes";
        texts[210] = u"no";
        res.Text(QFResourceManager::kMenuTexts, texts);
        ASSERT_TRUE(UseResourceFile(root / "profiles.res", res.Build()));

        // Has to come before LoadTable and before Profiles(): both the font table's path and the
        // manager's "Saves" are relative and resolve against this directory.
        here = std::make_unique<testsupport::CurrentDirIn>(root);
        fs::create_directories(root / "data/interface/fonts");
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz", 8, 4);
        testsupport::WriteFile(root / "data/interface/fonts/p.fnt", fixtures::BitmapFontFile(spec));
        std::string table;
        // Seven font names share one font file. Each becomes a line of its own in the table, such
        // as "Loading : p.fnt ," with a carriage return and line feed.
        for (const char* name : {"Loading", "MenuButtonEnabled", "MenuButtonDisabled", "MissionTitle",
                                 "PopupScroll", "MenuOptionsEnabled", "MenuOptionsDisabled"})
            table += std::string(name) + " : p.fnt ,\r\n";
        testsupport::WriteFile(root / "data/interface/fonts/p.cfg", table);
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\p.cfg"));
    }
    void TearDown() override
    {
        // Taken down in reverse of SetUp: what this fixture made goes first, and the base class,
        // which was set up first, comes last.
        profiles.reset();
        KTMenuManager::SetPassHook(nullptr);
        here.reset();
        menutest::MenuScreenTest::TearDown();
    }

    // "Saves\Profiles" with n profiles "p0", "p1", ... (numbers 1 to n, current the given one),
    // read by the game's manager.
    void Profiles(int n, int current = 0)
    {
        fixtures::ProfileArchive archive;
        for (int i = 0; i < n; ++i) {
            // Profile i gets number i + 1, difficulty 0, 1 or 2 in turn and progress 5 * i: for i
            // = 5 that is number 6, "p5", difficulty 2 and progress 25. The name has a single
            // digit, so n must not exceed 10.
            fixtures::ProfileRecord record;
            record.number = i + 1;
            record.name = u"p" + std::u16string(1, char16_t(u'0' + i));
            record.difficulty = i % 3;
            record.progress = 5 * i;
            archive.profiles.push_back(record);
            fs::create_directories(files->dir.Path() / "Saves" / ("Profile_00" + std::to_string(i + 1)));
        }
        archive.nextNumber = n + 1;
        // A zero-based index, not a profile number: 3 means the fourth profile, whose number is 4
        // and whose folder is Profile_004.
        archive.current = current;
        fs::create_directories(files->dir.Path() / "Saves");
        testsupport::WriteFile(files->dir.Path() / "Saves" / "Profiles", archive.Build());
        profiles = std::make_unique<KTPlayerProfileManager>("Saves");
        // With no profiles the archive is still written but not loaded, so the manager stays as it
        // was constructed.
        if (n > 0) {
            ASSERT_TRUE(profiles->Load());
        }
        // The installed instance is a plain pointer; the fixture keeps ownership. The manager
        // therefore lives until the next Profiles() call replaces it or TearDown resets it.
        KTPlayerProfileManager::SetInstance(profiles.get());
    }
    void Answering(const std::vector<PageStep>& steps, const std::function<void()>& run)
    {
        // For a run that enters a page loop of its own, such as the delete question: the driver
        // plays the steps while the call is still inside that loop.
        ASSERT_TRUE(driver->RunLoop("question", run, steps));
    }
    static std::vector<PageStep> Keys(std::initializer_list<uint32_t> keys)
    {
        // Two idle passes come first, and one more follows each key, so one key makes four steps
        // and two keys make six.
        std::vector<PageStep> steps{PageStep::Wait(), PageStep::Wait()};
        for (uint32_t key : keys) {
            steps.push_back(PageStep::Press(key));
            steps.push_back(PageStep::Wait());
        }
        return steps;
    }

    std::unique_ptr<testsupport::CurrentDirIn> here;
    std::unique_ptr<KTPlayerProfileManager> profiles;
};

TEST_F(KTMenuProfilesTest, ThePopupConfirmsOnlyAfterADifficulty)
{
    KTMenuManager manager(0, KTMenuProfiles::kBackground, KTMenuProfiles::kFill, nullptr, nullptr);
    {
        // Return before a choice does nothing; Escape cancels.
        KTMenuPopup popup(&manager);
        ASSERT_TRUE(popup.Build());
        EXPECT_TRUE(popup.IsChildHidden(&popup.ConfirmButton()));
        // The name field starts out in edit mode, as checked on the second popup below. Ending the
        // edit first leaves Return and Escape to the popup itself.
        popup.NameField().EndEdit(true, manager.GetUIRoot());
        ASSERT_TRUE(driver->Run(popup, Keys({QFScanCode::Return, QFScanCode::Escape})));
        // Had Return been accepted while confirm was hidden, the result would be 1, as it is after
        // the confirmed run below.
        EXPECT_EQ(popup.GetResult(), 0);
    }
    manager.GetUIRoot()->Reset();
    KTMenuPopup popup(&manager);
    ASSERT_TRUE(popup.Build());
    EXPECT_TRUE(popup.NameField().IsEditing());
    popup.NameField().EndEdit(true, manager.GetUIRoot());
    // A choice shows confirm; the third unchecks the others.
    ASSERT_TRUE(
        driver->Run(popup, {PageStep::Wait(), PageStep::ClickOn(popup.Choice(0)), PageStep::Wait(),
                            PageStep::Wait(), PageStep::ClickOn(popup.Choice(2)), PageStep::Wait(),
                            PageStep::Wait(), PageStep::ClickOn(popup.ConfirmButton()), PageStep::Wait()}));
    EXPECT_EQ(popup.GetResult(), 1);
    EXPECT_FALSE(popup.Choice(0).IsOn());
    EXPECT_FALSE(popup.Choice(1).IsOn());
    EXPECT_TRUE(popup.Choice(2).IsOn());
    EXPECT_EQ(popup.GetDifficulty(), 2);
    std::u16string name;
    // An empty field answers with the default name, whereas the two blanks set next come back
    // untouched: the popup does not trim.
    EXPECT_EQ(popup.GetName(name), u"Nameless");
    popup.NameField().SetText(u"  ");
    EXPECT_EQ(popup.GetName(name), u"  ");
    // The field already holds two blanks, so 14 more letters would make 16. The limit of 13 lets
    // 11 of them in and drops the last three.
    for (int i = 0; i < 14; ++i) popup.NameField().GetLineBuffer().InsertChar(u'a');
    EXPECT_EQ(popup.NameField().GetLineBuffer().CharCount(), 13);
}

TEST_F(KTMenuProfilesTest, LinesAndButtonsFollowTheProfiles)
{
    struct Case {
        int profiles;
        // Current profile as an index, which is also the line expected to be selected; with no
        // profiles the expected line is -1 instead.
        int current;
        // New is offered until all ten lines are taken; choose, rename and delete need at least
        // one profile.
        bool newActive, othersActive;
    } cases[] = {{0, 0, true, false}, {1, 0, true, true}, {10, 3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profiles);
        Profiles(c.profiles, c.current);
        KTMenuManager manager(0, KTMenuProfiles::kBackground, KTMenuProfiles::kFill, nullptr, nullptr);
        KTMenuProfiles page(&manager);
        ASSERT_TRUE(page.Build());
        EXPECT_EQ(page.NewButton().IsVisible(), c.newActive);
        EXPECT_EQ(page.ChooseButton().IsVisible(), c.othersActive);
        EXPECT_EQ(page.RenameButton().IsVisible(), c.othersActive);
        EXPECT_EQ(page.DeleteButton().IsVisible(), c.othersActive);
        for (int i = 0; i < KTMenuProfiles::kLines; ++i) {
            EXPECT_EQ(page.Line(i).IsVisible(), i < c.profiles) << i;
            if (i < c.profiles) {
                EXPECT_EQ(page.Line(i).GetLineBuffer().GetText(), profiles->GetProfile(size_t(i))->GetName());
            }
        }
        EXPECT_EQ(page.GetSelectedLine(), c.profiles ? c.current : -1);
        // Each line sits under the one before.
        EXPECT_LT(page.Line(0).Box().max.y, page.Line(1).Box().min.y + 1);
    }
    // Uses the ten profiles left by the last case. Index 5 has difficulty 5 % 3 = 2, shown as
    // "Hard", and progress 5 * 5 = 25.
    EXPECT_EQ(KTMenuProfiles::FormatProfileLine(*profiles->GetProfile(5)), u"Hard / 25 %");
}

TEST_F(KTMenuProfilesTest, WithoutASelectedLineTheButtonsDoNothing)
{
    Profiles(2, 0);
    KTMenuManager manager(0, KTMenuProfiles::kBackground, KTMenuProfiles::kFill, nullptr, nullptr);
    KTMenuProfiles page(&manager);
    ASSERT_TRUE(page.Build());
    // Build selected the current profile's line, so the selection has to be cleared by hand to
    // reach the state under test.
    page.Line(0).DeselectChain(nullptr);
    ASSERT_EQ(page.GetSelectedLine(), -1);
    // The messages go straight to the page with no driver steps prepared, so Delete must return
    // without opening its question.
    for (KTMenuTextButton* button : {&page.DeleteButton(), &page.RenameButton(), &page.ChooseButton()})
        page.OnMessage(QFUIMessage{QFUIMessageCode::Activated, static_cast<QFControl*>(button), 0, nullptr});
    EXPECT_EQ(profiles->GetProfileCount(), 2u);
    EXPECT_FALSE(page.Line(0).IsEditing());
    EXPECT_FALSE(page.Line(1).IsEditing());
}

TEST_F(KTMenuProfilesTest, RenamingTrimsAndMakesTheProfileCurrent)
{
    Profiles(2, 0);
    KTMenuManager manager(0, KTMenuProfiles::kBackground, KTMenuProfiles::kFill, nullptr, nullptr);
    KTMenuProfiles page(&manager);
    ASSERT_TRUE(page.Build());
    page.SelectLine(1);
    page.OnMessage(
        QFUIMessage{QFUIMessageCode::Activated, static_cast<QFControl*>(&page.RenameButton()), 0, nullptr});
    EXPECT_TRUE(page.Line(1).IsEditing());
    page.Line(1).EndEdit(true, manager.GetUIRoot());
    // Blanks are cut from both ends, and a name of nothing but blanks becomes "Player". The text
    // is set and EditEnded sent by hand, in place of real typing.
    for (const auto& [typed, stored] :
         {std::pair<std::u16string, std::u16string>{u"   ", u"Player"}, {u"  Bo ", u"Bo"}}) {
        page.Line(1).SetText(typed);
        page.OnMessage(
            QFUIMessage{QFUIMessageCode::EditEnded, static_cast<QFControl*>(&page.Line(1)), 0, nullptr});
        EXPECT_EQ(profiles->GetProfile(1)->GetName(), stored);
        EXPECT_EQ(page.Line(1).GetLineBuffer().GetText(), stored);
        EXPECT_EQ(profiles->GetCurrentProfile(), profiles->GetProfile(1));
        EXPECT_EQ(page.GetSelectedLine(), 1);
    }
    // A second manager reads the archive from disk, so the new name must have been saved and not
    // just changed in memory.
    KTPlayerProfileManager reread("Saves");
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetProfile(1)->GetName(), u"Bo");
}

TEST_F(KTMenuProfilesTest, DeletingTheCurrentProfileRemovesItsFolderAndMakesTheFirstCurrent)
{
    Profiles(10, 3);
    const fs::path folder = files->dir.Path() / "Saves" / "Profile_004";
    // Puts a file in the folder, so the deletion has to cope with a folder that is not empty.
    testsupport::WriteFile(folder / "Savegame_000", "game");
    KTMenuManager manager(0, KTMenuProfiles::kBackground, KTMenuProfiles::kFill, nullptr, nullptr);
    KTMenuProfiles page(&manager);
    ASSERT_TRUE(page.Build());
    const QFUIMessage press{QFUIMessageCode::Activated, static_cast<QFControl*>(&page.DeleteButton()), 0,
                            nullptr};
    // Escape declines the question: profile and folder both stay. The same press is then repeated
    // and accepted with Return.
    Answering(Keys({QFScanCode::Escape}), [&] { page.OnMessage(press); });
    EXPECT_EQ(profiles->GetProfileCount(), 10u);
    EXPECT_TRUE(fs::exists(folder));
    manager.GetUIRoot()->Reset();
    Answering(Keys({QFScanCode::Return}), [&] { page.OnMessage(press); });
    EXPECT_EQ(profiles->GetProfileCount(), 9u);
    EXPECT_FALSE(fs::exists(folder));
    // The profiles behind the deleted one keep their numbers and folders; only their positions in
    // the list move up.
    EXPECT_TRUE(fs::exists(files->dir.Path() / "Saves" / "Profile_005"));
    EXPECT_EQ(profiles->GetCurrentProfile(), profiles->GetProfile(0));
    EXPECT_EQ(page.GetSelectedLine(), 0);
    // Nine profiles leave a line free, so New is back and the tenth line is hidden.
    EXPECT_TRUE(page.NewButton().IsVisible());
    EXPECT_FALSE(page.Line(9).IsVisible());
}

TEST_F(KTMenuProfilesTest, CreatingResetsTheCampaignAndSelectsTheNewLine)
{
    Profiles(1, 0);
    KTCampaign campaign;
    campaign.Reset(1, false);
    // Gives the campaign a state that differs from a fresh one before the profile is created.
    campaign.SetTotalScore(500);
    KTMenuManager manager(0, KTMenuProfiles::kBackground, KTMenuProfiles::kFill, nullptr, nullptr);
    KTMenuProfiles page(&manager);
    ASSERT_TRUE(page.Build());
    const QFUIMessage press{QFUIMessageCode::Activated, static_cast<QFControl*>(&page.NewButton()), 0,
                            nullptr};
    // In the popup: the name typed as nothing, the second difficulty chosen, then confirmed.
    bool ran = false;
    // The popup is created inside the page's message handler, out of the test's reach, so this
    // hook looks it up as the front page of the manager's top list. It acts once, on pass 3.
    driver->onPass = [&](KTMenuManager& m, uint32_t pass) {
        const std::vector<KTMenuPage*>* top = m.TopList();
        auto* popup = top && !top->empty() ? dynamic_cast<KTMenuPopup*>(top->front()) : nullptr;
        if (!popup || pass != 3) return;
        ran = true;
        popup->NameField().EndEdit(true, manager.GetUIRoot());
        popup->Choice(1).SetFocused(true);
        popup->OnMessage(
            QFUIMessage{QFUIMessageCode::Activated, static_cast<QFControl*>(&popup->Choice(1)), 0, nullptr});
        popup->OnMessage(QFUIMessage{QFUIMessageCode::Activated,
                                     static_cast<QFControl*>(&popup->ConfirmButton()), 0, nullptr});
    };
    Answering({PageStep::Wait(), PageStep::Wait(), PageStep::Wait(), PageStep::Wait()},
              [&] { page.OnMessage(press); });
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    driver->onPass = nullptr;
    // Shows that the hook really found the popup; without this, a popup that never opened would
    // only surface as a wrong profile count.
    EXPECT_TRUE(ran);
    ASSERT_EQ(profiles->GetProfileCount(), 2u);
    KTPlayerProfile* created = profiles->GetProfile(1);
    EXPECT_EQ(created->GetName(), u"Nameless");
    EXPECT_EQ(created->GetDifficulty(), 1);
    EXPECT_EQ(created->GetScore(), campaign.GetTotalScore());
    EXPECT_EQ(campaign.GetSide(), 0);
    EXPECT_EQ(profiles->GetCurrentProfile(), profiles->GetProfile(0));
    EXPECT_EQ(page.GetSelectedLine(), 1);
    EXPECT_TRUE(page.Line(1).IsVisible());
}

}  // namespace
