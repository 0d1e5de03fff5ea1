// The title menu, the new game page, the movies page and the videos over a profile archive and
// the demo campaign's tables of our own: each button's result with recording sub-pages, the
// first-run popup, the statistics, the credits' scroll on the stepped clock, the side choice and
// the movies' locks, with recording video and sound.
#include "game/menus/KTMenuTitle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "ProfilePagesResources.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuMovies.h"
#include "game/menus/KTMenuNewGame.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMenuVideo.h"
#include "game/menus/KTMessageBox.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "support/PageDriver.h"
#include "support/SilentSound.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ProfileTables.h"
#include "tools/ResFileBuilder.h"
#include "tools/SaveGameFiles.h"

namespace {

using menutest::PageStep;
namespace fs = std::filesystem;

using profilepages::PlainRecord;

// The sub-pages as a recording: what ran, in order, and what each answers; profiles and
// options may change the current profile's display size or its name.
class RecordingPages : public KTMenuTitlePages {
public:
    // Each sub-page appends its name and a semicolon, so one string holds both which pages ran and
    // their order. A case can then compare the whole sequence at once, for example
    // "profiles;music;".
    void RunNewGame(QFUserInterface*) override { calls += "new game;"; }
    KTMenuPair RunList(QFUserInterface*, uint8_t mode) override
    {
        // Every mode other than Load is written down as the save list, so a title that opened the
        // list in the wrong mode would fail on the text alone.
        calls += mode == KTMenuList::Load ? "load list;" : "save list;";
        return listAnswer;
    }
    void RunProfiles(QFUserInterface*) override
    {
        calls += "profiles;";
        Change();
    }
    bool RunOptions(QFUserInterface*) override
    {
        // The change is made whatever the answer is. The case "options false" relies on this: the
        // profile's size has become 1024 x 768, yet the title must stay open because the answer
        // was false.
        calls += "options;";
        Change();
        return optionsAnswer;
    }
    void RunMovies(QFUserInterface*) override { calls += "movies;"; }
    void StartMenuMusic() override { calls += "music;"; }

    std::string calls;
    KTMenuPair listAnswer;
    bool optionsAnswer = false;
    // Only x decides whether the size is applied; y goes along with it.
    QFGeoPoint2D newSize{0, 0};  // 0: unchanged
    std::u16string newName;

private:
    // Stands in for what a player alters on the profiles or options page. It writes to the current
    // profile alone and leaves the display as it is, so a display that has changed afterwards was
    // changed by the title. A current profile must exist, because the pointer is used unchecked.
    void Change()
    {
        KTPlayerProfile* profile = KTPlayerProfileManager::GetInstance()->GetCurrentProfile();
        if (newSize.x > 0) profile->graphics.screenSize = newSize;
        if (!newName.empty()) profile->SetName(newName);
    }
};

// The sound as the videos reach it: its pauses and resumes.
class RecordingSound : public testsupport::SilentSound {
public:
    void SetMode(SoundMode mode, bool) override
    {
        // Any mode but PauseAll counts as a resume, and the second argument is ignored. A video
        // that pauses the sound and gives it back once reads "pause;resume;".
        modes += mode == SoundMode::PauseAll ? "pause;" : "resume;";
    }
    std::string modes;
};

// SetUp builds the archive, tables, fonts and sound service, but no player: a test that builds a
// page calls Profile first, and makes its own campaign if it needs one. The fixture owns both
// managers, while the profile manager's instance is a plain pointer to one of them, so TearDown
// must clear that pointer along with the object.
class KTMenuTitleTest : public menutest::MenuScreenTest {
protected:
    // Taller than the 600 rows of the screen by enough that the credits' resting row is above 0.
    // It comes to 700 - 1 - 600 - 84 = 15, which can be told apart from the 0 of credits that
    // never ran.
    static constexpr uint16_t kCreditsHeight = 700;

    void SetUp() override
    {
        menutest::MenuScreenTest::SetUp();
        // The launch settings are global and the tests change the sound switch and the cinematics
        // folder, so TearDown writes this copy back.
        saved = g_launchSettings;
        const fs::path root = files->dir.Path();
        fixtures::ResFileBuilder res;
        const std::vector<std::string> buttons = profilepages::ButtonLooks();
        const std::vector<std::string> sides = {PlainRecord(100, 200, 0x0003), PlainRecord(100, 200, 0x0004)};
        // Every entry starts with a filler, so an index below 260 finds a text. The three labels
        // that the statistics test reads are set further down, and they must be set before the
        // table is added to the archive.
        std::vector<std::u16string> texts(260, u"text");
        profilepages::AddPopup(res, texts);
        res.States("BTTN", KTMenuTitle::kButtonPicture, 0, 0b1111, buttons)
            .States("BTTN", KTMenuNewGame::kButtonPicture, 0, 0b1111, buttons)
            .Picture(KTMenuTitle::kBackground, 0, PlainRecord(800, 600, 0x0001))
            .Picture(KTMenuMovies::kBackground, 0, PlainRecord(800, 600, 0x0005))
            .Picture(KTMenuTitle::kCreditsBackground, 0, PlainRecord(800, 600, 0x0006))
            .Picture(KTMenuTitle::kCreditsPicture, 0, PlainRecord(100, kCreditsHeight, 0xFFFF));
        // Both sides get the same pair of pictures; the tests tell the sides apart by their
        // buttons, not by their looks.
        for (int32_t side = 0; side < 2; ++side)
            res.PictureList(uint32_t(KTMenuNewGame::kSidePictures[side]), 0, sides);
        for (int32_t movie = 0; movie < KTMenuMovies::kMovies; ++movie)
            res.States("BTTN", uint32_t(KTMenuMovies::kMoviePictures[movie]), 0, 0b1111, buttons);
        texts[65] = u"Total";
        texts[66] = u"Done";
        texts[67] = u"Difficulty";
        res.Text(QFResourceManager::kMenuTexts, texts);
        ASSERT_TRUE(UseResourceFile(root / "title.res", res.Build()));

        // The profile manager's "Saves", the font table and the font files are named by relative
        // paths. They are found in the test's own folder only while this object holds the current
        // directory there.
        here = std::make_unique<testsupport::CurrentDirIn>(root);
        std::string error;
        ASSERT_TRUE(fixtures::DemoProfileTables().Write(root / "Data/Configuration", error)) << error;
        fs::create_directories(root / "data/interface/fonts");
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz", 8, 4);
        testsupport::WriteFile(root / "data/interface/fonts/p.fnt", fixtures::BitmapFontFile(spec));
        std::string table;
        // One font file serves all ten names. Each line of the table is a name, a colon, the file
        // and a comma, ended by CR LF.
        for (const char* name :
             {"Loading", "MenuButtonEnabled", "MenuButtonDisabled", "MissionTitle", "PopupScroll",
              "MenuOptionsEnabled", "MenuOptionsDisabled", "MenuText", "EditField", "FloorTitle"})
            table += std::string(name) + " : p.fnt ,\r\n";
        testsupport::WriteFile(root / "data/interface/fonts/p.cfg", table);
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\p.cfg"));
        // The sound is the one service set here. The scope keeps the set in force until TearDown
        // resets it, and the set refers to the fixture's own recording object.
        KTServiceSet set;
        set.sound = &sound;
        services = std::make_unique<KTServiceScope>(set);
    }
    void TearDown() override
    {
        // The video player and, further down, the pass hook are callbacks that may refer to locals
        // of the test just ended, so neither may outlive it.
        SetVideoPlayer(nullptr);
        services.reset();
        campaign.reset();
        profiles.reset();
        KTPlayerProfileManager::SetInstance(nullptr);
        KTMenuManager::SetPassHook(nullptr);
        // The former current directory comes back before the base class takes down the folder's
        // files.
        here.reset();
        g_launchSettings = saved;
        menutest::MenuScreenTest::TearDown();
    }

    // "Saves\Profiles" with one profile "ann" (number 1), with or without a savegame slot; no
    // archive at all gives the manager's first run.
    void Profile(bool withSlot, bool archive = true)
    {
        // The folder's number matches the profile's number 1 in the archive, and the archive's
        // next number is 2, the first one not in use.
        fs::create_directories(files->dir.Path() / "Saves" / "Profile_001");
        if (archive) {
            fixtures::ProfileArchive file;
            fixtures::ProfileRecord record;
            record.number = 1;
            record.name = u"ann";
            record.difficulty = 1;
            record.score = 1234;
            record.progress = 25;
            // The slot exists only as an entry in the archive; no savegame file is written for it.
            // The entry is enough to make Play skip the new game page.
            if (withSlot) record.slots.push_back({"Savegame_000", "", u"first"});
            file.profiles.push_back(record);
            file.nextNumber = 2;
            testsupport::WriteFile(files->dir.Path() / "Saves" / "Profiles", file.Build());
        }
        // The assignment destroys the manager of an earlier call, as happens in the button test's
        // loop. The instance is set last, so that it points to the manager that stays alive.
        profiles = std::make_unique<KTPlayerProfileManager>("Saves");
        // The answer is not checked here because the first-run test comes this way without an
        // archive; that test asserts IsFirstRun itself.
        profiles->Load();
        KTPlayerProfileManager::SetInstance(profiles.get());
    }

    // Runs the page until it closes itself, or, still open at the pass given, closes it and
    // answers false.
    bool RunClosing(KTMenuPage& page, std::vector<PageStep> steps, uint32_t openAt = 20)
    {
        // The flag is set only if the loop still runs at pass openAt, so that number must lie
        // beyond the passes the steps take. A page that closed itself earlier never reaches it,
        // and the answer is true.
        bool stayed = false;
        driver->onPass = [&](KTMenuManager& manager, uint32_t pass) {
            if (pass == openAt) {
                stayed = true;
                manager.CloseAll();
            }
        };
        EXPECT_TRUE(driver->Run(page, std::move(steps)));
        // The callback refers to the local flag, so it is removed before the function returns.
        driver->onPass = nullptr;
        return !stayed;
    }

    // The top page of the running loop, as the type asked for; null for another.
    template <class Page>
    static Page* TopPage(KTMenuManager& manager)
    {
        // Null also comes back when no list is running or the list is empty, so a hook may ask on
        // every pass and simply wait for its page.
        const std::vector<KTMenuPage*>* list = manager.TopList();
        return list && !list->empty() ? dynamic_cast<Page*>(list->front()) : nullptr;
    }

    KTLaunchSettings saved;
    // Declared before the service scope, which holds its address: members are destroyed in reverse
    // order, so the sound outlives the scope.
    RecordingSound sound;
    std::unique_ptr<KTServiceScope> services;
    std::unique_ptr<testsupport::CurrentDirIn> here;
    std::unique_ptr<KTPlayerProfileManager> profiles;
    std::unique_ptr<KTCampaign> campaign;
};

// Each row runs on a freshly loaded profile and a new page. Result and closing are checked apart,
// because a button can run its sub-page and leave the title open with the result None.
TEST_F(KTMenuTitleTest, EachButtonGivesItsResultOrKeepsTheTitle)
{
    static int sentinel = 0;
    // Only the address matters, to be recognised again in the load request. There is no savegame
    // behind it, so nothing may read through this pointer.
    KTSaveGame* const slot = reinterpret_cast<KTSaveGame*>(&sentinel);
    const QFGeoPoint2D same{0, 0}, bigger{1024, 768};
    struct Case {
        const char* name;
        KTMenuTitle::Button button;
        bool withSlot;
        KTMenuPair listAnswer;
        bool optionsAnswer;
        QFGeoPoint2D newSize;
        TitleResult result;
        bool closes;
        const char* calls;
    } cases[] = {
        {"play without a slot",
         KTMenuTitle::Play,
         false,
         {},
         false,
         same,
         TitleResult::Play,
         true,
         "new game;"},
        {"play with a slot", KTMenuTitle::Play, true, {}, false, same, TitleResult::Play, true, ""},
        {"load chosen",
         KTMenuTitle::Load,
         true,
         {7, slot},
         false,
         same,
         TitleResult::Load,
         true,
         "load list;"},
        {"load backed out",
         KTMenuTitle::Load,
         true,
         {0, nullptr},
         false,
         same,
         TitleResult::None,
         false,
         "load list;"},
        {"load answered 8",
         KTMenuTitle::Load,
         true,
         {8, slot},
         false,
         same,
         TitleResult::None,
         false,
         "load list;"},
        {"profiles with a new size",
         KTMenuTitle::Profiles,
         true,
         {},
         false,
         bigger,
         TitleResult::ShowAgain,
         true,
         "profiles;music;"},
        {"profiles with the same size",
         KTMenuTitle::Profiles,
         true,
         {},
         false,
         same,
         TitleResult::None,
         false,
         "profiles;music;"},
        {"options with a new size",
         KTMenuTitle::Options,
         true,
         {},
         true,
         bigger,
         TitleResult::ShowAgain,
         true,
         "options;"},
        {"options false",
         KTMenuTitle::Options,
         true,
         {},
         false,
         bigger,
         TitleResult::None,
         false,
         "options;"},
        {"options true, same size",
         KTMenuTitle::Options,
         true,
         {},
         true,
         same,
         TitleResult::None,
         false,
         "options;"},
        {"movies", KTMenuTitle::Movies, true, {}, false, same, TitleResult::None, false, "movies;"},
        {"quit", KTMenuTitle::Quit, true, {}, false, same, TitleResult::Quit, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile(c.withSlot);
        // The profiles are already in memory, so the archive can go. If the file exists after the
        // run, the page has written it, and only Quit may do that.
        fs::remove(files->dir.Path() / "Saves" / "Profiles");
        RecordingPages pages;
        pages.listAnswer = c.listAnswer;
        pages.optionsAnswer = c.optionsAnswer;
        pages.newSize = c.newSize;
        // Given in every row. It lets "profiles with the same size" show that the title refreshed
        // its text from "ann" to "bob" although it stayed open.
        pages.newName = u"bob";
        KTMenuManager manager(0, KTMenuTitle::kBackground, KTMenuTitle::kFill, nullptr, nullptr);
        KTMenuTitle page(&manager, pages);
        ASSERT_TRUE(page.Build());
        EXPECT_EQ(page.NameText().GetRenderer().Text(), u"ann");
        const bool closed = RunClosing(
            page, {PageStep::Wait(), PageStep::ClickOn(page.ButtonAt(c.button)), PageStep::Wait()});
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(page.GetResult(), c.result);
        EXPECT_EQ(pages.calls, c.calls);
        // The load request holds what the list answered.
        EXPECT_EQ(page.GetLoadRequest(), c.button == KTMenuTitle::Load ? c.listAnswer.data : nullptr);
        // Quitting saves the profiles.
        EXPECT_EQ(fs::exists(files->dir.Path() / "Saves" / "Profiles"), c.result == TitleResult::Quit);
        QFDrawManager* display = QFDrawManager::GetInstance();
        if (c.button == KTMenuTitle::Profiles) {
            // A new size is the display's at once; the same size refreshes the texts.
            EXPECT_EQ(display->GetWidth(), c.closes ? 1024 : 800);
            if (!c.closes) {
                EXPECT_EQ(page.NameText().GetRenderer().Text(), u"bob");
            }
        }
        // The display is shared by all rows, and the row after a size change expects 800 again.
        if (display->GetWidth() != 800) display->SetResolution(800, 600, 16);
        manager.GetUIRoot()->Reset();
    }
}

TEST_F(KTMenuTitleTest, TheStatisticsAreTheProfilesFormatted)
{
    Profile(false);
    // Traced from the record: difficulty 1 reads "Normal", the score is 1234 and the progress 25.
    // The labels are menu texts 67, 65 and 66, in that order, each entry followed by three line
    // ends.
    EXPECT_EQ(KTMenuTitle::FormatStatistics(*profiles->GetCurrentProfile()),
              u"Difficulty : Normal\n\n\nTotal : 1234\n\n\nDone : 25 %\n\n\n");
}

TEST_F(KTMenuTitleTest, TheFirstRunAsksForAPlayerOnce)
{
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        // Confirming in the first round saves an archive. Without this the second round would find
        // it and would not be a first run.
        fs::remove_all(files->dir.Path() / "Saves");
        Profile(false, false);
        ASSERT_TRUE(profiles->IsFirstRun());
        int popups = 0;
        KTMenuManager manager(0, KTMenuTitle::kBackground, KTMenuTitle::kFill, nullptr, nullptr);
        RecordingPages pages;
        KTMenuTitle page(&manager, pages);
        // The popup is answered from inside its own loop. Passes with another page on top are
        // skipped, so the count is the number of passes that found a popup, and 1 means that it
        // closed upon the first answer.
        driver->onPass = [&](KTMenuManager& m, uint32_t) {
            KTMenuPopup* popup = TopPage<KTMenuPopup>(m);
            if (!popup) return;
            ++popups;
            // Name and difficulty are entered in both rounds. Cancelling must therefore throw them
            // away and leave "Player" with difficulty 1, while confirming keeps "cy" with
            // difficulty 2.
            popup->NameField().SetText(u"cy");
            popup->NameField().EndEdit(true, m.GetUIRoot());
            popup->Choice(2).SetFocused(true);
            popup->OnMessage(
                {QFUIMessageCode::Activated, static_cast<QFControl*>(&popup->Choice(2)), 0, nullptr});
            KTMenuTextButton& button = confirm ? popup->ConfirmButton() : popup->CancelButton();
            popup->OnMessage({QFUIMessageCode::Activated, static_cast<QFControl*>(&button), 0, nullptr});
        };
        // The page is built inside the driver's loop call because Build itself opens the popup and
        // returns only once it is answered.
        ASSERT_TRUE(driver->RunLoop("first run", [&] { ASSERT_TRUE(page.Build()); }, {}));
        driver->onPass = nullptr;
        EXPECT_EQ(popups, 1);
        EXPECT_FALSE(profiles->IsFirstRun());
        ASSERT_EQ(profiles->GetProfileCount(), 1u);
        const std::u16string name = confirm ? u"cy" : u"Player";
        EXPECT_EQ(profiles->GetCurrentProfile()->GetName(), name);
        EXPECT_EQ(profiles->GetCurrentProfile()->GetDifficulty(), confirm ? 2 : 1);
        EXPECT_EQ(page.NameText().GetRenderer().Text(), name);
        // Confirmed, the new player is saved as the current one.
        if (confirm) {
            // A second manager reads the folder anew, which proves that the player reached the
            // disk and not just memory. The fixture's manager is made the instance again before
            // this one goes out of scope.
            KTPlayerProfileManager reread("Saves");
            ASSERT_TRUE(reread.Load());
            ASSERT_NE(reread.GetCurrentProfile(), nullptr);
            EXPECT_EQ(reread.GetCurrentProfile()->GetName(), u"cy");
            KTPlayerProfileManager::SetInstance(profiles.get());
        }
        // Built again, the title asks no more.
        page.UpdateProfileText();
        manager.GetUIRoot()->Reset();
    }
}

TEST_F(KTMenuTitleTest, TheCreditsComeInFromBelowAndRestAboveTheirLastRows)
{
    for (int32_t H : {480, 600, 768}) {
        SCOPED_TRACE(H);
        const int32_t Hc = 1000;
        // The row is the picture's row at the top of the screen. At -H the picture lies wholly
        // below the bottom edge. With H = 600 it climbs to 1000 - 1 - 600 - 84 = 315, which takes
        // 915 passes.
        int32_t s = -H, passes = 0;
        // The resting row is the one that maps to itself, so the loop ends only if the function
        // reaches such a row.
        while (KTMenuTitle::NextCreditsRow(s, H, Hc) != s) {
            s = KTMenuTitle::NextCreditsRow(s, H, Hc);
            ++passes;
        }
        EXPECT_EQ(passes, s + H) << "a row a pass";
        EXPECT_EQ(s + H + (768 - H) / 2, Hc - 1) << "the last rows rest below the bottom edge";
        EXPECT_EQ(KTMenuTitle::NextCreditsRow(s, H, Hc), s);
    }
}

TEST_F(KTMenuTitleTest, EscapeOrTheLeftButtonEndsTheCreditsAndTheSwitchOffShowsNone)
{
    Profile(true);
    // The same resting formula with the fixture's picture on the 600-row screen: 15.
    const int32_t rest = kCreditsHeight - 1 - 600 - (768 - 600) / 2;
    struct Case {
        bool soundOn;
        bool escape;
        int32_t row;
    } cases[] = {{true, true, rest}, {true, false, rest}, {false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escape);
        g_launchSettings.soundOn = c.soundOn;
        RecordingPages pages;
        KTMenuManager manager(0, KTMenuTitle::kBackground, KTMenuTitle::kFill, nullptr, nullptr);
        KTMenuTitle page(&manager, pages);
        ASSERT_TRUE(page.Build());
        // The player ends it once the picture has rested for a while: passes of 20 ms on the
        // stepped clock, which only the credits' own sleeps move.
        const uint32_t start = clock.TickCount();
        // The scroll from -600 to 15 takes 615 passes, and 50 more let the picture rest: 665
        // passes of 20 ms, or 13300 ms.
        const uint32_t until = start + 20 * uint32_t(rest + 600 + 50);
        // With the sound off the clock stands still, so the player's wait would never end by time.
        // This flag, set once the page has returned, ends it; it is atomic because two threads use
        // it.
        std::atomic<bool> done{false};
        // The activation below blocks until the credits end, so the key or button has to come from
        // another thread.
        std::thread player([&] {
            // Elapsed times are compared, not absolute ones, so the unsigned arithmetic stays
            // right even if the tick count wraps.
            while (!done && clock.TickCount() - start < until - start)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QFInputRecord record;
            record.offset = c.escape ? QFScanCode::Escape : platform::kMouseButton0;
            record.data = 0x80;
            input->QueueEvent(c.escape ? QFInputEvent::Keyboard : QFInputEvent::Mouse, record);
        });
        page.OnMessage({QFUIMessageCode::Activated,
                        static_cast<QFControl*>(&page.ButtonAt(KTMenuTitle::Credits)), 0, nullptr});
        done = true;
        // The thread refers to locals of this round, so it must have ended before they go and
        // before the queue is cleared.
        player.join();
        EXPECT_EQ(page.CreditsRow(), c.row);
        if (c.soundOn) {
            EXPECT_GE(clock.TickCount() - start, until - start);
        } else {
            EXPECT_EQ(clock.TickCount(), start) << "nothing ran";
        }
        // With the sound off, the player queues its event although no credits took it. It must not
        // reach the next case.
        input->ClearEvents();
        manager.GetUIRoot()->Reset();
    }
}

TEST_F(KTMenuTitleTest, TheNewGamePageStartsTheChosenSideBeforeTheIntro)
{
    Profile(false);
    campaign = std::make_unique<KTCampaign>();
    // A played mission of side 0 stays played: the reset keeps the missions' states.
    std::vector<const KTMissionProfile*> side0;
    campaign->CollectMissionsOfSide(0, side0);
    ASSERT_FALSE(side0.empty());
    campaign->SelectMission(side0.front()->id);
    campaign->EndMission(true);
    ASSERT_NE(campaign->FindMissionEntry(side0.front()->id)->GetState(), KTMission::kNotPlayed);
    std::vector<const KTMissionProfile*> open1;
    // The campaign is put on side 1 only to learn its first open mission, then back on side 0. The
    // page's choice of side 1 is then a real change that the video callback can see.
    campaign->Reset(1, false);
    campaign->CollectSideMissions(open1, false);
    ASSERT_FALSE(open1.empty());
    campaign->Reset(0, false);

    g_launchSettings.soundOn = true;
    g_launchSettings.cinematicsFolder = "Data\\Cinematics";
    std::string order;
    // The callback looks at the current mission at the moment the video starts. The recorded text
    // thus shows that side 1 was chosen before the intro, not merely that both happened.
    SetVideoPlayer([&](const std::string& path) {
        KTMission* mission = campaign->GetCurrentMission();
        order += path + (mission && mission->GetProfile() && mission->GetProfile()->id == open1.front()->id
                             ? " after the choice;"
                             : ";");
    });
    int pass = 0;
    bool stayedOpen = false;
    driver->onPass = [&](KTMenuManager& m, uint32_t) {
        KTMenuNewGame* page = TopPage<KTMenuNewGame>(m);
        if (!page) return;
        // Escape and Return are no keys of the page: it is still open after them.
        if (++pass == 12) {
            // The count covers only passes with this page on top, and pass 12 comes after the key
            // steps. Reaching it shows that neither key closed the page.
            stayedOpen = true;
            page->OnMessage(
                {QFUIMessageCode::Activated, static_cast<QFControl*>(&page->SideButton(1)), 0, nullptr});
        }
    };
    ASSERT_TRUE(driver->RunLoop("new game", [] { KTMenuNewGame::Run(nullptr); },
                                {PageStep::Wait(), PageStep::Press(QFScanCode::Escape), PageStep::Wait(),
                                 PageStep::Press(QFScanCode::Return), PageStep::Wait()}));
    driver->onPass = nullptr;
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(order, "Data\\Cinematics\\Intro.vid after the choice;");
    EXPECT_EQ(sound.modes, "pause;resume;");
    EXPECT_NE(campaign->FindMissionEntry(side0.front()->id)->GetState(), KTMission::kNotPlayed);
    EXPECT_FALSE(campaign->GetGroup().empty()) << "the new campaign's group";
}

TEST_F(KTMenuTitleTest, TheMoviesFollowTheSidesAndPlayOnlyWithTheSoundSwitch)
{
    Profile(true);
    campaign = std::make_unique<KTCampaign>();
    std::vector<const KTMissionProfile*> side1;
    campaign->CollectMissionsOfSide(1, side1);
    // Every mission of side 1 is ended as a success, which completes that side, while side 0 stays
    // open. The two asserts below make sure of this before any lock is checked.
    for (const KTMissionProfile* mission : side1) {
        campaign->SelectMission(mission->id);
        campaign->EndMission(true);
    }
    ASSERT_TRUE(campaign->IsSideCompleted(1));
    ASSERT_FALSE(campaign->IsSideCompleted(0));
    g_launchSettings.cinematicsFolder = "Data\\Cinematics";
    for (bool soundOn : {false, true}) {
        SCOPED_TRACE(soundOn);
        g_launchSettings.soundOn = soundOn;
        sound.modes.clear();
        std::vector<std::string> played;
        // Stays 0 if no video runs; otherwise it keeps the display's width as seen from inside the
        // playback.
        uint16_t widthWhilePlaying = 0;
        SetVideoPlayer([&](const std::string& path) {
            played.push_back(path);
            widthWhilePlaying = QFDrawManager::GetInstance()->GetWidth();
        });
        KTMenuManager manager(0, KTMenuMovies::kBackground, KTMenuMovies::kFill, nullptr, nullptr);
        KTMenuMovies page(&manager);
        ASSERT_TRUE(page.Build());
        // With side 1 alone completed, the intro and the second short film are offered; the first
        // short film and the outro stay hidden.
        EXPECT_TRUE(page.MovieButton(KTMenuMovies::Intro).IsVisible());
        EXPECT_TRUE(page.MovieButton(KTMenuMovies::SecondShort).IsVisible());
        EXPECT_FALSE(page.MovieButton(KTMenuMovies::FirstShort).IsVisible());
        EXPECT_FALSE(page.MovieButton(KTMenuMovies::Outro).IsVisible());
        EXPECT_TRUE(RunClosing(
            page,
            {PageStep::Wait(), PageStep::ClickOn(page.MovieButton(KTMenuMovies::SecondShort)),
             PageStep::Wait(), PageStep::Wait(), PageStep::Press(QFScanCode::Escape), PageStep::Wait()}));
        if (soundOn) {
            EXPECT_EQ(played, std::vector<std::string>{"Data\\Cinematics\\Shortro2.vid"});
            // The display is switched to 640 for the video and must be back at the profile's 800
            // afterwards.
            EXPECT_EQ(widthWhilePlaying, 640);
            EXPECT_EQ(sound.modes, "pause;resume;");
        } else {
            EXPECT_TRUE(played.empty());
            EXPECT_EQ(sound.modes, "");
        }
        // The display is the profile's size again, or was never touched.
        EXPECT_EQ(QFDrawManager::GetInstance()->GetWidth(), 800);
        manager.GetUIRoot()->Reset();
    }
}

}  // namespace
