// The pages after a mission, run as a player runs them: the newspaper of a won mission (where
// the paper lies, its headline, photo and voice, and what closes it when) and the result page
// of a lost one (paging through a long text, OK, restart and load, the options, the result that
// outlives the pages, the list of results), and the mission's page services that answer the
// running game with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "MenusFixture.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/app/MissionTestSetup.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTCampaignServices.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSaveGame.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuMissionResult.h"
#include "game/menus/KTMenuNewspaper.h"
#include "game/menus/KTMissionPageServices.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "platform/PlatformAudioFake.h"
#include "support/PageDriver.h"
#include "support/SilentPages.h"
#include "support/SurfacePixels.h"
#include "tools/FontFiles.h"
#include "tools/FxBankFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"
#include "tools/SaveGameFiles.h"
#include "tools/WavFiles.h"

namespace {

using menutest::PageStep;
namespace fs = std::filesystem;

constexpr uint16_t kPaper = 0x7BEF, kScreen = 0x1082;
constexpr uint16_t kPhotoStates[] = {0x1111, 0x2222, 0x3333};
constexpr uint32_t kResults = 7001, kFailure = 7002;
const uint32_t kMA = fixtures::FourCharId("MA\0\0");
constexpr uint32_t kA = 30, kB = 48;  // scan codes of two letters

fixtures::Picture565 Plain(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}

// The demo campaign's tables with mission MA current (its newspaper number is 1), its
// description naming a headline and a result text, the pictures of both pages, their texts and
// a block font 4 x 8 under every name the pages ask for.
class ResultPagesTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        menutest::MenuScreenTest::SetUp();
        folder = std::make_unique<menustest::GameFolder>();
        const fs::path root = folder->dir.Path();
        fixtures::ResFileBuilder res;
        std::vector<std::string> buttons, photos;
        for (uint16_t colour : {0x4208, 0x8410, 0xC618, 0x2104})
            buttons.push_back(fixtures::PictureRecord(Plain(40, 30, colour), 0));
        for (uint16_t colour : kPhotoStates)
            photos.push_back(fixtures::PictureRecord(Plain(20, 10, colour), 0));
        res.Picture(KTMenuNewspaper::kPaperPicture, 0, fixtures::PictureRecord(Plain(600, 400, kPaper), 0))
            .PictureList(KTMenuNewspaper::kPhotoPicture, 0, photos)
            .Picture(KTMenuMissionResult::kBackground, 0, fixtures::PictureRecord(Plain(496, 463, 0x0010), 0))
            .States("BTTN", KTMenuMissionResult::kOkPicture, 0, 0b1111, buttons)
            .States("BTTN", KTMenuMissionResult::kRestartPicture, 0, 0b1111, buttons)
            .States("BTTN", KTMenuMissionResult::kLoadPicture, 0, 0b1111, buttons)
            .States("BTTN", KTMenuList::kButtonPicture, 0, 0b1111, buttons)
            .Picture(KTMenuList::kBackground, 0, fixtures::PictureRecord(Plain(800, 600, 0x0001), 0))
            .Text(kResults, {u"the ledger is ours", u"hotel ledger vanishes"})
            .Text(kFailure, {u"the hotel job went wrong"});
        std::vector<std::u16string> texts(300, u"text");
        texts[KTMenuMissionResult::kTitleText] = u"report";
        res.Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(root / "pages.res", res.Build());
        driver.reset();
        input.reset();
        files->resources.reset();
        files->resources = std::make_unique<QFResourceManager>();
        ASSERT_TRUE(files->resources->AddResourceFile(root / "pages.res"));
        input = std::make_unique<QFThreadedInput>();
        driver = std::make_unique<menutest::PageDriver>(*input, clock);

        QFMissionRecord mission;
        mission.words[0] = 1;
        mission.words[1] = kResults;
        mission.words[2] = 2;
        mission.words[3] = kFailure;
        folder->WriteMission("Data/Text/1033", "MA", mission);
        campaign = std::make_unique<KTCampaign>();
        campaign->SelectMission(kMA);

        fs::create_directories(root / "data/interface/fonts");
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz", 8, 4);
        for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
        testsupport::WriteFile(root / "data/interface/fonts/pages.fnt", fixtures::BitmapFontFile(spec));
        std::string table;
        for (const char* name :
             {"Newspaper", "MissionTitle", "PopupScroll", "MenuButtonEnabled", "MenuButtonDisabled",
              "Default", "ListDefault", "ListFocused", "ListSelected"})
            table += std::string(name) + " : pages.fnt ,\r\n";
        testsupport::WriteFile(root / "data/interface/fonts/pages.cfg", table);
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\pages.cfg"));
    }
    void TearDown() override
    {
        KTPlayerProfileManager::SetInstance(nullptr);
        profiles.reset();
        KTMenuManager::SetPassHook(nullptr);
        campaign.reset();
        KTLocalizedResources::DestroyInstance();
        folder.reset();
        menutest::MenuScreenTest::TearDown();
    }

    // The current profile with these slots, each with a file of its own.
    void Profile(const std::vector<const char*>& slots)
    {
        fixtures::ProfileArchive archive;
        fixtures::ProfileRecord ann;
        ann.number = 1;
        ann.name = u"Ann";
        ann.runningSlotNumber = 2;
        const fs::path saves = folder->dir.Path() / "Saves";
        fs::create_directories(saves / "Profile_001");
        const auto now = fs::file_time_type::clock::now();
        int age = 0;
        for (const char* slot : slots) {
            ann.slots.push_back({slot, "", u"slot"});
            testsupport::WriteFile(saves / "Profile_001" / slot, "not a game");
            fs::last_write_time(saves / "Profile_001" / slot, now - std::chrono::hours(++age));
        }
        archive.profiles.push_back(ann);
        archive.nextNumber = 2;
        archive.current = 0;
        testsupport::WriteFile(saves / "Profiles", archive.Build());
        profiles = std::make_unique<KTPlayerProfileManager>("Saves");
        ASSERT_TRUE(profiles->Load());
        KTPlayerProfileManager::SetInstance(profiles.get());
    }
    KTSaveGame* Slot(const std::string& name) { return profiles->GetCurrentProfile()->FindSlot(name); }

    template <class Page>
    static Page* Top(KTMenuManager& manager)
    {
        const std::vector<KTMenuPage*>* top = manager.TopList();
        return top && !top->empty() ? dynamic_cast<Page*>(top->front()) : nullptr;
    }

    std::unique_ptr<menustest::GameFolder> folder;
    std::unique_ptr<KTCampaign> campaign;
    std::unique_ptr<KTPlayerProfileManager> profiles;
};

// ---- The newspaper.

TEST_F(ResultPagesTest, TheNewspaperLiesCentredWithTheMissionsHeadlineAndPhoto)
{
    QFDrawManager& dm = *QFDrawManager::GetInstance();
    dm.Fill(0, nullptr, kScreen, 0);
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    KTMenuNewspaper page(&manager);
    testsupport::CollectWarnings warnings;  // no voice in this folder
    ASSERT_TRUE(page.Build(QFGeoBoundingBox2D(0, 0, 800, 600)));
    EXPECT_EQ(page.GetBox(), QFGeoBoundingBox2D(100, 100, 700, 500));
    const int32_t background = manager.GetUIRoot()->GetBackgroundSurface();
    const auto corner = testsupport::ReadSurfacePixels(dm, background, QFGeoBoundingBox2D(99, 99, 101, 101));
    EXPECT_EQ(corner, (std::vector<uint16_t>{kScreen, kScreen, kScreen, kPaper}));
    const auto far = testsupport::ReadSurfacePixels(dm, background, QFGeoBoundingBox2D(699, 499, 701, 501));
    EXPECT_EQ(far, (std::vector<uint16_t>{kPaper, kScreen, kScreen, kScreen}));

    EXPECT_EQ(page.Headline().GetRenderer().Text(), u"hotel ledger vanishes");
    EXPECT_EQ(page.Headline().Box(), QFGeoBoundingBox2D(140, 194, 742, 327));
    EXPECT_EQ(page.Photo().Box(), QFGeoBoundingBox2D(508, 329, 528, 339));
    EXPECT_EQ(page.GetBox(), QFGeoBoundingBox2D(100, 100, 700, 500));
    // MA's newspaper number in the demo missions table; hidden, no state at all.
    EXPECT_EQ(page.Photo().GetState(), 1);
    page.Photo().SetVisible(false);
    EXPECT_EQ(page.Photo().GetState(), QFUIRenderer::NoState);
    // Hidden, an update leaves its renderer as it was; shown, it takes the state.
    page.Photo().Update();
    EXPECT_NE(page.Photo().GetRenderer().State(), QFUIRenderer::NoState);
    page.Photo().SetVisible(true);
    page.Photo().SetValue(2);
    page.Photo().Update();
    EXPECT_EQ(page.Photo().GetRenderer().State(), 2);
    EXPECT_EQ(page.Photo().GetValue(), 2);
    EXPECT_EQ(page.GetEarliestClose(), clock.TickCount() + KTMenuNewspaper::kCloseDelayMs);
}

// Its voice: the sounds folder, the mission id's letters and the ending; a missing file is
// named in a warning and the page goes on without it.
TEST_F(ResultPagesTest, TheNewspapersVoiceIsTheMissionsAndItsAbsenceOnlyWarns)
{
    EXPECT_EQ(KTMenuNewspaper::VoicePath(kMA), "Data\\Sounds\\MA_newspaper.wav");
    EXPECT_EQ(KTMenuNewspaper::VoicePath(fixtures::FourCharId("GAN1")), "Data\\Sounds\\GAN1_newspaper.wav");
    EXPECT_EQ(KTMenuNewspaper::VoicePath(0), "Data\\Sounds\\_newspaper.wav");

    testsupport::CollectWarnings warnings;
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    KTMenuNewspaper page(&manager);
    EXPECT_TRUE(page.Build(QFGeoBoundingBox2D(0, 0, 800, 600)));
    EXPECT_TRUE(warnings.Saw("\"Data\\Sounds\\MA_newspaper.wav\" is missing")) << warnings.Texts().size();
}

// Its voice plays as the dialogue stream while it is open and stops with it.
TEST_F(ResultPagesTest, TheNewspapersVoicePlaysWhileItIsOpen)
{
    const fs::path root = folder->dir.Path();
    fixtures::WriteToneWav((root / "Data/Sounds/MA_newspaper.wav").string(), 22050, fixtures::WavFormat{});
    const char* config = std::getenv("MARROWGATE_CONFIG_DIR");
    const std::string savedConfig = config ? config : "";
    setenv("MARROWGATE_CONFIG_DIR", (root / "config").c_str(), 1);
    g_launchSettings.soundOn = true;
    g_launchSettings.checkSoundData = false;
    std::string error;
    ASSERT_TRUE(fixtures::WriteDemoSoundFiles(root.string(), error)) << error;
    g_launchSettings.soundsFolder = (root / "Data/Sounds").string();
    g_launchSettings.musicsFolder = (root / "Musics").string();
    {
        KTCampaignServices data{(root / "Savegame").string()};
        data.GetProfiles().CreateDefaultProfiles();
        KTServiceSet set = KTServices::Current();
        set.gameData = &data;
        KTServiceScope scope(set);
        platform::FakeAudioLibrary library;
        KTSound sound{library};
        sound.CreateSound();
        std::string cause;
        ASSERT_TRUE(sound.Initialize(cause)) << cause;
        library.ClearCalls();
        const auto opened = [&] {
            size_t n = 0;
            for (const std::string& call : library.Calls())
                n += call.rfind("OpenStream(", 0) == 0 && call.find("MA_newspaper.wav") != std::string::npos;
            return n;
        };
        {
            testsupport::CollectWarnings warnings;
            KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
            KTMenuNewspaper page(&manager);
            ASSERT_TRUE(page.Build(QFGeoBoundingBox2D(0, 0, 800, 600)));
            EXPECT_EQ(opened(), 1u);
            EXPECT_FALSE(sound.IsDialogueDone());
            EXPECT_FALSE(warnings.Saw("is missing"));
        }
        EXPECT_EQ(sound.dialogue.handle, 0u);
        sound.DestroySound();
    }
    if (savedConfig.empty())
        unsetenv("MARROWGATE_CONFIG_DIR");
    else
        setenv("MARROWGATE_CONFIG_DIR", savedConfig.c_str(), 1);
}

// What closes it: a key or button that comes new after the grace; neither a key held from
// before it opened nor one within the grace.
TEST_F(ResultPagesTest, OnlyANewKeyOrButtonAfterTheGraceClosesTheNewspaper)
{
    testsupport::CollectWarnings warnings;
    struct Case {
        const char* what;
        std::vector<PageStep> steps;
        bool closes;
    } cases[] = {
        {"a key held from before",
         {PageStep::HoldKey(kA), PageStep::Wait(), PageStep::Wait(), PageStep::Wait()},
         false},
        {"a key within the grace", {PageStep::Press(kA), PageStep::Wait(), PageStep::Wait()}, false},
        {"a new key after it",
         {PageStep::HoldKey(kA), PageStep::Wait(), PageStep::Wait(), PageStep::Press(kB)},
         true},
        {"a button after it", {PageStep::Wait(), PageStep::Wait(), PageStep::ClickButton(0)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
        KTMenuNewspaper page(&manager);
        page.Build(QFGeoBoundingBox2D(0, 0, 800, 600));
        const size_t steps = c.steps.size();
        bool open = false;
        driver->onPass = [&](KTMenuManager& running, uint32_t pass) {
            if (pass <= steps + 2) return;
            open = true;
            running.CloseAll();
        };
        ASSERT_TRUE(driver->RunLoop(
            "newspaper", [&] { page.Open(1, 0); }, c.steps, 20));
        driver->onPass = nullptr;
        EXPECT_EQ(open, !c.closes);
        if (c.closes) {
            EXPECT_EQ(driver->Passes(), steps + 1);
        }
        // It opens where it was built.
        EXPECT_EQ(page.GetBox(), QFGeoBoundingBox2D(100, 100, 700, 500));
    }
}

// ---- The result page.

// Words of five letters, all different, enough for the number of pages.
std::u16string LongText(size_t words)
{
    std::u16string text;
    for (size_t i = 0; i < words; ++i) {
        if (i) text += u' ';
        text += u'w';
        for (size_t n = i, d = 0; d < 4; ++d, n /= 26) text += char16_t(u'a' + n % 26);
    }
    return text;
}

// The bodies of the pages shown, in order.
std::vector<std::u16string> g_bodies;
void NoteBodies(KTMenuManager& manager, uint32_t)
{
    const std::vector<KTMenuPage*>* top = manager.TopList();
    auto* page = top && !top->empty() ? dynamic_cast<KTMenuMissionResult*>(top->front()) : nullptr;
    if (page && (g_bodies.empty() || g_bodies.back() != page->Body().GetRenderer().Text()))
        g_bodies.push_back(page->Body().GetRenderer().Text());
}

TEST_F(ResultPagesTest, AFittingTextIsOnePageAndALongOneTakesAnOkPerPage)
{
    struct Case {
        const char* what;
        std::u16string text;
        size_t pages;
    } cases[] = {{"fits", u"the hotel job went wrong", 1}, {"three pages", LongText(1400), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_bodies.clear();
        driver->onPass = NoteBodies;
        std::vector<PageStep> steps;
        for (size_t i = 0; i < c.pages; ++i)
            steps.insert(steps.end(),
                         {PageStep::Wait(), PageStep::Wait(), PageStep::Press(QFScanCode::Return)});
        ASSERT_TRUE(driver->RunLoop(
            "result", [&] { KTMenuMissionResult::Show(c.text, 1); }, steps, 40));
        EXPECT_EQ(driver->StepsLeft(), 0u);
        ASSERT_EQ(g_bodies.size(), c.pages);
        EXPECT_EQ(g_bodies[0], c.text);
        // Each page starts at the first word the one before it did not show.
        for (size_t i = 1; i < c.pages; ++i) {
            EXPECT_LT(g_bodies[i].size(), g_bodies[i - 1].size());
            EXPECT_EQ(g_bodies[i - 1].substr(g_bodies[i - 1].size() - g_bodies[i].size()), g_bodies[i]);
            EXPECT_EQ(g_bodies[i - 1][g_bodies[i - 1].size() - g_bodies[i].size() - 1], u' ');
        }
        EXPECT_EQ(KTMenuMissionResult::GetResultFlag(), 0);
        EXPECT_EQ(KTMenuMissionResult::GetResultCell()->code, 0);
    }
}

// A word wider than the body is cut at the body's width, so that no part of it is lost and
// the next page starts further on.
TEST_F(ResultPagesTest, AWordWiderThanTheBodyIsCutToFit)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    QFFont* font = manager.GetFont("PopupScroll");
    ASSERT_NE(font, nullptr);
    const std::u16string wide(250, u'x');  // 1000 pixels
    const std::u16string cut = KTMenuMissionResult::BreakWideWords(u"ab " + wide + u" cd", *font, 396);
    EXPECT_EQ(cut, u"ab " + std::u16string(99, u'x') + u"\n" + std::u16string(99, u'x') + u"\n" +
                       std::u16string(52, u'x') + u" cd");
    EXPECT_EQ(KTMenuMissionResult::BreakWideWords(u"ab cd", *font, 396), u"ab cd");

    // A text of one such word pages to its end.
    g_bodies.clear();
    driver->onPass = NoteBodies;
    std::vector<PageStep> steps;
    for (int i = 0; i < 30; ++i)
        steps.insert(steps.end(), {PageStep::Wait(), PageStep::Press(QFScanCode::Return)});
    ASSERT_TRUE(driver->RunLoop(
        "result", [&] { KTMenuMissionResult::Show(std::u16string(5000, u'y'), 1); }, steps, 80));
    // 51 lines of 99 letters, 35 to a page.
    EXPECT_EQ(g_bodies.size(), 2u);
}

// A press of one of the page's buttons, as its control reports it.
void Press(KTMenuMissionResult& page, KTMenuTextButton& button)
{
    page.OnMessage(QFUIMessage{QFUIMessageCode::Activated, static_cast<QFControl*>(&button), 0, nullptr});
}

// Load on the second of three pages, a slot taken in the savegame list: the run ends at once
// with {7, slot} and the flag; backing out of the list keeps the page.
TEST_F(ResultPagesTest, LoadOnTheSecondPageEndsTheRunWithTheSlot)
{
    Profile({"Restart", "Savegame_000"});
    for (const bool backOut : {true, false}) {
        SCOPED_TRACE(backOut ? "backed out" : "loaded");
        g_bodies.clear();
        bool pressed = false;
        driver->onPass = [&](KTMenuManager& manager, uint32_t pass) {
            NoteBodies(manager, pass);
            if (KTMenuList* list = Top<KTMenuList>(manager)) {
                if (!backOut) {
                    list->List().SelectNext();
                    list->OnMessage(QFUIMessage{QFUIMessageCode::SelectionChanged,
                                                static_cast<QFControl*>(&list->List()),
                                                list->List().GetSelection(), nullptr});
                    list->Accept();
                } else {
                    list->Close();
                }
                return;
            }
            KTMenuMissionResult* page = Top<KTMenuMissionResult>(manager);
            if (page && g_bodies.size() == 3) Press(*page, page->OkButton());
            if (page && g_bodies.size() == 2 && !pressed) {
                pressed = true;
                Press(*page, page->LoadButton());
                if (backOut) {
                    // Still open after the list: OK goes on.
                    EXPECT_EQ(Top<KTMenuMissionResult>(manager), page);
                    EXPECT_EQ(KTMenuMissionResult::GetResultFlag(), 0);
                    Press(*page, page->OkButton());
                }
            }
        };
        const std::vector<PageStep> steps = {PageStep::Wait(), PageStep::Wait(),
                                             PageStep::Press(QFScanCode::Return)};
        ASSERT_TRUE(driver->RunLoop(
            "result", [&] { KTMenuMissionResult::Show(LongText(1400), 1); }, steps, 80));
        EXPECT_TRUE(pressed);
        EXPECT_EQ(g_bodies.size(), backOut ? 3u : 2u);
        const KTMenuPair& result = *KTMenuMissionResult::GetResultCell();
        if (backOut) {
            EXPECT_EQ(result.code, 0);
            EXPECT_EQ(result.data, nullptr);
            EXPECT_EQ(KTMenuMissionResult::GetResultFlag(), 0);
        } else {
            EXPECT_EQ(result.code, 7);
            EXPECT_EQ(result.data, Slot("Savegame_000"));
            EXPECT_EQ(KTMenuMissionResult::GetResultFlag(), 1);
        }
    }
}

// Restart takes the profile's "Restart" slot; without one it only closes the page. Show clears
// what an earlier run left.
TEST_F(ResultPagesTest, RestartTakesTheRestartSlotAndShowStartsFromNothing)
{
    for (const bool withSlot : {true, false}) {
        SCOPED_TRACE(withSlot ? "with the slot" : "without it");
        Profile(withSlot ? std::vector<const char*>{"Restart", "Savegame_000"}
                         : std::vector<const char*>{"Savegame_000"});
        g_bodies.clear();
        driver->onPass = [&](KTMenuManager& manager, uint32_t pass) {
            NoteBodies(manager, pass);
            if (KTMenuMissionResult* page = Top<KTMenuMissionResult>(manager); page && pass == 3)
                Press(*page, page->RestartButton());
        };
        ASSERT_TRUE(driver->RunLoop(
            "result", [&] { KTMenuMissionResult::Show(LongText(1400), 1); }, {}, 40));
        EXPECT_EQ(g_bodies.size(), 1u);
        const KTMenuPair& result = *KTMenuMissionResult::GetResultCell();
        EXPECT_EQ(result.code, withSlot ? 7 : 0);
        EXPECT_EQ(result.data, withSlot ? Slot("Restart") : nullptr);
        EXPECT_EQ(KTMenuMissionResult::GetResultFlag(), withSlot ? 1 : 0);
    }
    // The next run begins from nothing.
    driver->onPass = nullptr;
    ASSERT_TRUE(driver->RunLoop(
        "result", [&] { KTMenuMissionResult::Show(u"short", 1); },
        {PageStep::Wait(), PageStep::Press(QFScanCode::KeypadEnter)}, 20));
    EXPECT_EQ(KTMenuMissionResult::GetResultCell()->code, 0);
    EXPECT_EQ(KTMenuMissionResult::GetResultCell()->data, nullptr);
    EXPECT_EQ(KTMenuMissionResult::GetResultFlag(), 0);
}

TEST_F(ResultPagesTest, ThePageIsLaidOutAndHidesRestartAndLoadWithoutOptions)
{
    for (const uint8_t options : {0, 1}) {
        SCOPED_TRACE(int(options));
        KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
        KTMenuMissionResult page(&manager, u"the hotel job went wrong", options);
        ASSERT_TRUE(page.Build());
        EXPECT_EQ(page.GetBox(), QFGeoBoundingBox2D(0, 0, 496, 463));
        EXPECT_EQ(page.IsChildHidden(&page.RestartButton()), options == 0);
        EXPECT_EQ(page.IsChildHidden(&page.LoadButton()), options == 0);
        EXPECT_FALSE(page.IsChildHidden(&page.OkButton()));
        // OK centred on the row, the other two beside OK's first place.
        EXPECT_EQ(page.OkButton().Box(), QFGeoBoundingBox2D(228, 384, 268, 414));
        EXPECT_EQ(page.RestartButton().Box().min, QFGeoPoint2D(50, 384));
        EXPECT_EQ(page.LoadButton().Box().min, QFGeoPoint2D(100, 384));
        EXPECT_EQ(page.Title().GetRenderer().Text(), u"report");
        EXPECT_EQ(page.Title().Box(), QFGeoBoundingBox2D(50, 50, 450, 200));
        EXPECT_EQ(page.Body().Box(), QFGeoBoundingBox2D(50, 90, 450, 375));
    }
}

// The list shows the mission's result text per entry and stops after the entry that ended with
// a choice; the developer's display walks the description's two counts without options.
TEST_F(ResultPagesTest, TheListStopsAtTheFirstChoice)
{
    Profile({"Restart"});
    size_t pages = 0;
    driver->onPass = [&](KTMenuManager& manager, uint32_t) {
        // Each press closes its page at once: a page on top is always a new one.
        KTMenuMissionResult* page = Top<KTMenuMissionResult>(manager);
        if (!page) return;
        ++pages;
        EXPECT_EQ(page->Body().GetRenderer().Text(), u"the hotel job went wrong");
        Press(*page, pages == 2 ? page->RestartButton() : page->OkButton());
    };
    ASSERT_TRUE(driver->RunLoop(
        "list",
        [&] {
            KTMenuMissionResult::ShowList({0, 1, 2, 3}, 1);
        },
        {}, 40));
    EXPECT_EQ(pages, 2u);
    EXPECT_EQ(KTMenuMissionResult::GetResultFlag(), 1);
    EXPECT_EQ(KTMenuMissionResult::GetResultCell()->data, Slot("Restart"));

    pages = 0;
    bool optionsShown = false;
    driver->onPass = [&](KTMenuManager& manager, uint32_t) {
        KTMenuMissionResult* page = Top<KTMenuMissionResult>(manager);
        if (!page) return;
        ++pages;
        optionsShown = optionsShown || !page->IsChildHidden(&page->LoadButton());
        Press(*page, page->OkButton());
    };
    ASSERT_TRUE(driver->RunLoop(
        "all results", [&] { KTMenuMissionResult::ShowAllResults(); }, {}, 40));
    EXPECT_EQ(pages, 3u);  // second count 2, then first count 1
    EXPECT_FALSE(optionsShown);
}

// The running game's question: a loaded slot comes back as a load; OK as no choice; an empty
// text shows the mission's own.
TEST_F(ResultPagesTest, ThePageServicesAnswerTheGameWithTheResult)
{
    Profile({"Restart", "Savegame_000"});
    KTMissionPageServices pages{[](const std::string&) { return std::unique_ptr<QFFont>(); }};
    std::u16string shown;
    bool restart = false;
    driver->onPass = [&](KTMenuManager& manager, uint32_t) {
        if (KTMenuMissionResult* page = Top<KTMenuMissionResult>(manager)) {
            shown = page->Body().GetRenderer().Text();
            Press(*page, restart ? page->RestartButton() : page->OkButton());
        }
    };
    EndCode code = EndCode::Accomplished;
    KTSaveGame* slot = nullptr;
    bool chosen = true;
    ASSERT_TRUE(driver->RunLoop(
        "result", [&] { chosen = pages.RunMissionResult(u"", code, slot); }, {}, 20));
    EXPECT_FALSE(chosen);
    EXPECT_EQ(shown, u"the hotel job went wrong");
    restart = true;
    ASSERT_TRUE(driver->RunLoop(
        "result", [&] { chosen = pages.RunMissionResult(u"all lost", code, slot); }, {}, 20));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(shown, u"all lost");
    EXPECT_EQ(code, EndCode::Load);
    EXPECT_EQ(slot, Slot("Restart"));
}

}  // namespace

namespace {

// A quick save that is always there, of the running mission.
struct Folderless : KTSaveGameManager {
    std::string GetFolder() const override { return "nowhere"; }
};
struct QuickSaveThere : apptest::GameDataDouble {
    KTSaveGame* FindSlot(const std::string& name) override { return name == "QuickSave" ? &quick : nullptr; }
    Folderless owner;
    KTSaveGame quick{owner, "QuickSave", u"quick"};
};

// With options, the game's quick load key works while the page runs: it sets the game's end
// code, every page closes and the flag says so; without options the key is nobody's.
TEST_F(ResultPagesTest, TheQuickLoadKeyClosesThePagesWithOptionsOnly)
{
    QuickSaveThere data;
    KTGameDataServices::Set(&data);
    KTKeyConfig keyConfig;
    testsupport::SilentPages silent;
    KTServiceSet seams;
    seams.pages = &silent;
    apptest::BeginMissionTest(clock, seams, keyConfig);
    auto game = std::make_unique<KTGame>(nullptr, input.get(), nullptr);
    const uint32_t quickLoad = keyConfig.KeyAt(KeySlot::QuickLoad);
    for (const uint8_t options : {1, 0}) {
        SCOPED_TRACE(int(options));
        game->SetEndCode(EndCode::None, nullptr);
        std::vector<PageStep> steps = {PageStep::Wait(), PageStep::Wait(), PageStep::Press(quickLoad),
                                       PageStep::Wait(), PageStep::Wait()};
        if (options == 0) steps.push_back(PageStep::Press(QFScanCode::Return));
        ASSERT_TRUE(driver->RunLoop(
            "result", [&] { KTMenuMissionResult::Show(u"short", options); }, steps, 30));
        // With options the key ends the run before the last steps.
        EXPECT_EQ(driver->StepsLeft() > 0, options == 1);
        EXPECT_EQ(KTMenuMissionResult::GetResultFlag(), options);
        EXPECT_EQ(KTMenuMissionResult::GetResultCell()->code, 0);
        EXPECT_EQ(game->GetEndCode(), options == 1 ? EndCode::Load : EndCode::None);
    }
    game.reset();
    apptest::EndMissionTest();
    KTGameDataServices::Set(nullptr);
    platform::SetClock(&clock);
}

}  // namespace

namespace {

// A world that fails at its second tick and a program that quits at the fourth; the game data
// notes each savegame whose file the game looks for (there is none: the load does nothing).
struct FailingWorld : KTMissionWorldStandIn {
    EndCode UpdateWorld() override
    {
        ++ticks;
        if (ticks == 2) return failure;
        if (ticks == 4) KTApplication::RequestQuit();
        return EndCode::None;
    }
    EndCode failure = EndCode::FailedToTitle;
    int ticks = 0;
};
struct LooksForSavegames : apptest::GameDataDouble {
    std::string GetSlotFileName(KTSaveGame* slot) override
    {
        asked.push_back(slot);
        return std::string();
    }
    std::vector<KTSaveGame*> asked;
};

// A lost mission over the running game: OK leaves for the title menu (or the map), a restart
// loads the "Restart" savegame and the mission goes on.
TEST_F(ResultPagesTest, ALostMissionShowsThePageAndGoesOnAfterARestart)
{
    Profile({"Restart"});
    struct Case {
        const char* what;
        EndCode failure;
        bool restart;
        EndCode result;
        int ticks;
    } cases[] = {
        {"to the title", EndCode::FailedToTitle, false, EndCode::QuitToTitle, 2},
        {"to the map", EndCode::FailedToMap, false, EndCode::FailedToMap, 2},
        {"restarted", EndCode::FailedToTitle, true, EndCode::QuitToTitle, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LooksForSavegames data;
        KTGameDataServices::Set(&data);
        FailingWorld world;
        world.failure = c.failure;
        KTMissionPageServices pages{[](const std::string&) { return std::unique_ptr<QFFont>(); }};
        KTKeyConfig keyConfig;
        KTServiceSet seams;
        seams.world = &world;
        seams.pages = &pages;
        apptest::BeginMissionTest(clock, seams, keyConfig);
        std::u16string shown;
        driver->onPass = [&](KTMenuManager& manager, uint32_t) {
            if (KTMenuMissionResult* page = Top<KTMenuMissionResult>(manager)) {
                shown = page->Body().GetRenderer().Text();
                Press(*page, c.restart ? page->RestartButton() : page->OkButton());
            }
        };
        EndCode result = EndCode::None;
        {
            auto game = std::make_unique<KTGame>(nullptr, input.get(), nullptr);
            ASSERT_TRUE(driver->RunLoop(
                "mission", [&] { result = game->Run(); }, {}, 20));
        }
        EXPECT_EQ(shown, u"the hotel job went wrong");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(world.ticks, c.ticks);
        EXPECT_EQ(std::count(data.asked.begin(), data.asked.end(), Slot("Restart")), c.restart ? 1 : 0);
        apptest::EndMissionTest();
        KTGameDataServices::Set(nullptr);
        platform::SetClock(&clock);
        KTApplication::SetActive(true);
    }
}

}  // namespace
