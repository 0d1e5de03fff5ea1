// What the running mission does with each end code, its quick save and quick load.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "CodeNames.h"
#include "MissionRecorders.h"
#include "MissionTestSetup.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFViewport.h"
#include "SaveSlotFiles.h"
#include "SubtitleFonts.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTKeyConfig.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTStandIns.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformInput.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "tools/KeySetFiles.h"
#include "tools/MemorySurfaceHost.h"

namespace {

using apptest::Name;

// The pages and the world's end state as each case sets them; calls are logged.
struct EndOfMission : KTMissionWorldStandIn, testsupport::SilentPages, testsupport::SilentSound {
    // Counts before it calls, so the first tick gets 1 and passes ends up as the number of ticks
    // that ran.
    EndCode UpdateWorld() override { return tick(++passes); }
    void SetMode(SoundMode mode, bool) override { calls.push_back("SoundMode " + Name(mode)); }
    void PlayJingle(Jingle jingle) override { calls.push_back("Jingle " + Name(jingle)); }
    bool RunDebriefing(EndCode& code, KTSaveGame*& slot) override
    {
        calls.push_back("Debriefing");
        // Without an answer set, code and slot stay as the caller passed them and false is
        // returned.
        if (!debriefing) return false;
        code = debriefing->first, slot = debriefing->second;
        return true;
    }
    bool RunMissionResult(const std::u16string& text, EndCode& code, KTSaveGame*& slot) override
    {
        // Kept even when the page has no answer to give, because the rows about the reason of a
        // failure check this text.
        resultText = text;
        calls.push_back("MissionResult");
        if (!result) return false;
        code = result->first, slot = result->second;
        return true;
    }
    bool AreAllPCsOut() override { return allOut; }
    // The name is written only when somebody is lost; the comma then makes the whole expression
    // true.
    bool GetLostPCName(std::u16string& name) override { return lost && (name = u"Ada", true); }
    bool GetEndFlag() override { return endFlag; }
    KTPendingRequest RunInGameMenu(bool&) override
    {
        calls.push_back("InGameMenu");
        return menu;
    }
    void RefreshElementsConfig() override { calls.push_back("RefreshElementsConfig"); }
    bool AskQuickLoadOtherMission() override
    {
        calls.push_back("AskQuickLoadOtherMission");
        return quickLoadAnswer;
    }

    KTPendingRequest menu{EndCode::QuitToTitle, nullptr};

    // By default the world never ends the mission by itself; a test that calls Run has to replace
    // this or the loop has nothing to stop it.
    std::function<EndCode(int)> tick = [](int) { return EndCode::None; };
    int passes = 0;
    std::vector<std::string> calls;
    // An empty optional means the page gives no answer, which is not the same as an answer of
    // EndCode::None: the two lead to different results after a won mission.
    std::optional<std::pair<EndCode, KTSaveGame*>> debriefing, result;
    std::u16string resultText;
    bool allOut = false, lost = false, endFlag = false;
    bool quickLoadAnswer = true;
};

class KTGameEndCodesTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The services and the key settings must be in place before a KTGame is made, so this
        // comes first and the games are made later by the tests.
        apptest::BeginMissionTest(clock, apptest::MissionSeams(services), keyConfig);
        // Menu texts as the level's resource file gives them; 356 carries a stray %.
        std::vector<std::u16string> texts(421, u"");
        // The texts are looked up by index; 421 entries make 420 the last valid one. 355 and 356
        // are the reasons for losing everybody or one person, 420 and 419 those of the end flag
        // for side zero and for another side.
        texts[161] = u"Continue", texts[355] = u"All out", texts[356] = u"%s lost, 100% gone %s";
        texts[419] = u"Side one ends", texts[420] = u"Side zero ends";
        resources = slots.MenuTexts(host, texts);
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override
    {
        // The game works with the services given to BeginMissionTest, so it is destroyed before
        // they are taken away.
        game.reset();
        apptest::EndMissionTest();
    }
    void MakeGame() { game = std::make_unique<KTGame>(nullptr, &input, nullptr); }
    // Every row starts here: no mission, no page answers, an active application.
    void Reset()
    {
        // The previous row's game is kept until here so that its check could still look at it.
        game.reset();
        services.calls.clear();
        // The ticks are told apart by their number, so each row has to count from the start again.
        services.passes = 0;
        services.debriefing.reset();
        services.result.reset();
        services.resultText.clear();
        services.allOut = services.lost = services.endFlag = false;
        services.menu = {EndCode::QuitToTitle, nullptr};
        slots.side = 0;
        slots.bonus = 0;
        menuAtSecondPass = false;
        // A row that went on to its fourth tick left a quit request behind, which would end the
        // next run too early.
        KTApplication::ResetFlags();
        KTApplication::SetActive(true);
    }
    // A savegame of the mission id in the slot, written by a mission of its own.
    KTSaveGame* SavedSlot(const std::string& name, uint32_t missionId)
    {
        // Missing slots are made on the spot, so any name will do; the file itself comes from
        // SerializeGame below.
        KTSaveGame* slot = slots.GetOrCreateSlot(u"", name);
        MakeGame();
        EXPECT_TRUE(game->SerializeGame(missionId, 77, slot, true));
        // Dropped at once, so that this helper's game is gone before the one under test is made.
        game.reset();
        return slot;
    }
    // The world sets code (with slot) at its second tick, or the in-game menu is asked for then,
    // and the program quits at the fourth: a code that ends the mission returns before that.
    EndCode RunWith(EndCode code, KTSaveGame* slot = nullptr)
    {
        MakeGame();
        // Captures code and slot by value and the fixture by pointer, because the function stays
        // in services after RunWith has returned.
        services.tick = [this, code, slot](int pass) {
            if (pass == 2) {
                // Used with EndCode::None, so the menu alone decides what happens on the pass that
                // follows.
                if (menuAtSecondPass) game->RequestInGameMenu();
                // The return value can carry only the code, so the slot of a load or save reaches
                // the game this way.
                game->SetEndCode(code, slot);
                return code;
            }
            // Ends the runs whose code lets the mission go on. Such a row gives QuitToTitle after
            // four ticks; a code that leaves stops the count at two.
            if (pass == 4) KTApplication::RequestQuit();
            return EndCode::None;
        };
        return game->Run();
    }

    platform::SteppedClock clock{1000000};
    apptest::Slots slots;
    fixtures::MemorySurfaceHost host;
    // Declared after the host it is made from, so it is destroyed before it.
    std::unique_ptr<QFResourceManager> resources;
    EndOfMission services;
    KTKeyConfig keyConfig;
    QFThreadedInput input;
    // Declared after the input, services and slots it uses, so it would be destroyed before them
    // even without the reset in TearDown.
    std::unique_ptr<KTGame> game;
    bool menuAtSecondPass = false;
};

// Each row: the end code the world sets (after the row's own preparation), what Run returns,
// how many world ticks ran (2: left at the next pass; 4: went on until the quit), the calls to
// the pages and the sound after the first pass's game mode, the warning reported, and what the
// row checks afterwards.
TEST_F(KTGameEndCodesTest, EachCodeLeadsToItsResult)
{
    using T = KTGameEndCodesTest;
    using Call = std::function<KTSaveGame*(T&)>;
    // One case of the table. call prepares the fixture and returns the slot to hand over with
    // code, or null; result, passes, calls and warning are what the run must give.
    struct Row {
        const char* name;
        EndCode code;
        Call call;
        EndCode result;
        int passes;
        std::vector<std::string> calls;
        std::string warning = "";  // empty: none
        // Runs after Run has returned but with the game still alive, so it may ask the game for
        // its state.
        std::function<void(T&)> check = nullptr;
    };
    const Call none = [](T&) -> KTSaveGame* { return nullptr; };
    // Sets all the possible reasons for a failure at once, so the rows can show which one wins:
    // all out comes before one lost, and one lost before the end flag.
    const auto failedWith = [](bool allOut, bool lost, bool endFlag, int32_t side) {
        return Call([=](T& t) -> KTSaveGame* {
            t.services.allOut = allOut, t.services.lost = lost, t.services.endFlag = endFlag;
            t.slots.side = side;
            return nullptr;
        });
    };
    const auto resultText = [](std::u16string text) {
        return [text](T& t) { EXPECT_EQ(t.services.resultText, text); };
    };
    // The slot is named after the bonus, such as Menu25, so a row cannot pass on a file that
    // another row wrote.
    const auto menuSave = [](uint32_t bonus) {
        return Call([bonus](T& t) -> KTSaveGame* {
            t.services.menu = {EndCode::Save, t.slots.GetOrCreateSlot(u"", "Menu" + std::to_string(bonus))};
            t.slots.bonus = bonus;
            t.menuAtSecondPass = true;
            return nullptr;
        });
    };
    // Mission 12 in the header proves that the file was written, and an end code of None that
    // saving did not end the mission.
    const auto menuSaved = [](uint32_t bonus, uint32_t after) {
        return [bonus, after](T& t) {
            EXPECT_EQ(t.slots.bonus, after);
            EXPECT_EQ(t.slots.HeaderMission("Menu" + std::to_string(bonus)), 12u);
            EXPECT_EQ(t.game->GetEndCode(), EndCode::None);
        };
    };
    // What a lost mission of side zero does, in order: the jingle, the result page, then the
    // menu's sound mode.
    const std::vector<std::string> failed = {"Jingle MissionLostSideZero", "MissionResult", "SoundMode Menu"};
    // The menu's sound mode comes on before the page opens. When the menu is left, the element
    // settings are read again and the game's mode comes back.
    const std::vector<std::string> menuCalls = {"SoundMode Menu", "InGameMenu", "RefreshElementsConfig",
                                                "SoundMode Game"};
    const std::string unwritable = "Unable to access to the file";
    const Row rows[] = {
        {"go on", EndCode::None, none, EndCode::QuitToTitle, 4, {}},
        {"failed, to the title", EndCode::FailedToTitle, none, EndCode::QuitToTitle, 2, failed},
        {"won",
         EndCode::Accomplished,
         none,
         EndCode::Accomplished,
         2,
         {"Jingle MissionWon", "Debriefing", "SoundMode Menu"},
         "",
         [](T& t) { EXPECT_EQ(t.slots.HeaderMission("Continue"), 0u) << "a save between missions"; }},
        {"failed, to the map", EndCode::FailedToMap, none, EndCode::FailedToMap, 2, failed},
        {"to the map", EndCode::ToCampaignMap, none, EndCode::ToCampaignMap, 2, {"SoundMode Menu"}},
        {"restart", EndCode::Restart, none, EndCode::QuitToTitle, 4, {}},
        {"quit to the title",
         EndCode::QuitToTitle,
         none,
         EndCode::QuitToTitle,
         2,
         {},
         "",
         [](T& t) { EXPECT_EQ(t.slots.HeaderMission("Continue"), 12u); }},
        {"load, same mission",
         EndCode::Load,
         [](T& t) { return t.SavedSlot("Slot1", 12); },
         EndCode::QuitToTitle,
         4,
         {}},
        {"load, missing file",
         EndCode::Load,
         [](T& t) { return t.slots.GetOrCreateSlot(u"", "Empty"); },
         EndCode::QuitToTitle,
         4,
         {}},
        {"load, other mission",
         EndCode::Load,
         [](T& t) { return t.SavedSlot("Slot1", 30); },
         EndCode::Load,
         2,
         {}},
        {"save",
         EndCode::Save,
         [](T& t) { return t.slots.GetOrCreateSlot(u"", "Slot8"); },
         EndCode::QuitToTitle,
         4,
         {},
         "",
         [](T& t) { EXPECT_EQ(t.slots.HeaderMission("Slot8"), 12u); }},
        {"save into a slot in a missing folder",
         EndCode::Save,
         [](T& t) { return t.slots.GetOrCreateSlot(u"", "missing/Slot"); },
         EndCode::QuitToTitle,
         4,
         {},
         unwritable},
        // The pages may turn the end into a load, or a won mission into a failed one.
        {"won, the debriefing loads",
         EndCode::Accomplished,
         [](T& t) {
             // The savegame is of mission 12, the one being played, so it is loaded in place and
             // the run goes on: the sound returns to game mode and the fourth tick is reached.
             t.services.debriefing = {{EndCode::Load, t.SavedSlot("Slot1", 12)}};
             return nullptr;
         },
         EndCode::QuitToTitle,
         4,
         {"Jingle MissionWon", "Debriefing", "SoundMode Menu", "SoundMode Game"}},
        {"won, the debriefing quits to the title",
         EndCode::Accomplished,
         [](T& t) -> KTSaveGame* {
             // The page's answer replaces Accomplished as the result of the run.
             t.services.debriefing = {{EndCode::QuitToTitle, nullptr}};
             return nullptr;
         },
         EndCode::QuitToTitle,
         2,
         {"Jingle MissionWon", "Debriefing", "SoundMode Menu"}},
        {"won, the debriefing goes on to the map",
         EndCode::Accomplished,
         [](T& t) -> KTSaveGame* {
             // An answer of None is returned as it is, whereas a page without an answer leaves
             // Accomplished, as in the plain won row.
             t.services.debriefing = {{EndCode::None, nullptr}};
             return nullptr;
         },
         EndCode::None,
         2,
         {"Jingle MissionWon", "Debriefing", "SoundMode Menu"}},
        {"won, the debriefing fails it",
         EndCode::Accomplished,
         [](T& t) -> KTSaveGame* {
             // The new code is handled like any failure, so the lost jingle and the result page
             // follow the debriefing, and FailedToTitle comes back as QuitToTitle.
             t.services.debriefing = {{EndCode::FailedToTitle, nullptr}};
             return nullptr;
         },
         EndCode::QuitToTitle,
         2,
         {"Jingle MissionWon", "Debriefing", "SoundMode Menu", "Jingle MissionLostSideZero", "MissionResult",
          "SoundMode Menu"}},
        {"failed, the result page loads",
         EndCode::FailedToMap,
         [](T& t) {
             // The result page can turn the end into a load too; with the same mission in the
             // slot, play goes on to the fourth tick.
             t.services.result = {{EndCode::Load, t.SavedSlot("Slot1", 12)}};
             return nullptr;
         },
         EndCode::QuitToTitle,
         4,
         {"Jingle MissionLostSideZero", "MissionResult", "SoundMode Menu", "SoundMode Game"}},
        // Why the mission failed, as the result page is told.
        {"failed, all out", EndCode::FailedToTitle, failedWith(true, true, true, 0), EndCode::QuitToTitle, 2,
         failed, "", resultText(u"All out")},
        {"failed, one lost", EndCode::FailedToTitle, failedWith(false, true, true, 0), EndCode::QuitToTitle,
         2, failed, "", resultText(u"Ada lost, 100% gone %s")},  // our own fields: the stray % is text
        {"failed by the end flag, side zero", EndCode::FailedToTitle, failedWith(false, false, true, 0),
         EndCode::QuitToTitle, 2, failed, "", resultText(u"Side zero ends")},
        {"failed by the end flag, another side",
         EndCode::FailedToTitle,
         failedWith(false, false, true, 5),
         EndCode::QuitToTitle,
         2,
         {"Jingle MissionLostOtherSide", "MissionResult", "SoundMode Menu"},
         "",
         resultText(u"Side one ends")},
        {"failed, the mission's own text", EndCode::FailedToTitle, failedWith(false, false, false, 0),
         EndCode::QuitToTitle, 2, failed, "",
         [](T& t) {
             // With none of the reasons set, the page is handed an empty text.
             EXPECT_EQ(t.services.resultText, u"");
             EXPECT_EQ(t.slots.calls.back(), "EndMission(lost)");
         }},
        // The in-game menu's save is made at once and lowers the save bonus by 10, to 0.
        {"menu save, bonus 25", EndCode::None, menuSave(25), EndCode::QuitToTitle, 4, menuCalls, "",
         menuSaved(25, 15)},
        {"menu save, bonus 10", EndCode::None, menuSave(10), EndCode::QuitToTitle, 4, menuCalls, "",
         menuSaved(10, 0)},
        {"menu save, bonus 5", EndCode::None, menuSave(5), EndCode::QuitToTitle, 4, menuCalls, "",
         menuSaved(5, 0)},
        {"menu left for a load saves nothing", EndCode::None,
         [](T& t) -> KTSaveGame* {
             // The bonus of 25 must come through unchanged: lowering it belongs to the save and
             // not to opening the menu.
             t.services.menu = {EndCode::Load, nullptr};
             t.slots.bonus = 25;
             t.menuAtSecondPass = true;
             return nullptr;
         },
         EndCode::QuitToTitle, 4, menuCalls, "", [](T& t) { EXPECT_EQ(t.slots.bonus, 25u); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        // Comes after Reset, which would wipe the answers set here, and before RunWith makes its
        // game, since SavedSlot makes and drops one of its own.
        KTSaveGame* slot = row.call(*this);
        // Drops whatever the preparation logged, so that the list starts with the run itself.
        services.calls.clear();
        // Made after the preparation for the same reason: a warning counted here comes from the
        // run.
        testsupport::CollectWarnings warnings;
        EXPECT_EQ(RunWith(row.code, slot), row.result);
        EXPECT_EQ(services.passes, row.passes);
        // Every run switches to the game's sound mode first, so the rows leave that call out of
        // their lists.
        std::vector<std::string> calls{"SoundMode Game"};
        calls.insert(calls.end(), row.calls.begin(), row.calls.end());
        EXPECT_EQ(services.calls, calls);
        if (row.warning.empty())
            EXPECT_TRUE(warnings.texts.empty()) << warnings.texts.front();
        else
            EXPECT_TRUE(warnings.Saw(row.warning)) << row.warning;
        if (row.check) row.check(*this);
    }
}

TEST_F(KTGameEndCodesTest, TheMainLoopsMissionsSaveAtTheStartAndLoadTheChosenSavegame)
{
    KTSaveGame* chosen = SavedSlot("Chosen", 12);  // its history is empty
    KTGameMissionServices missions;
    missions.CreateGame(nullptr);
    missions.AutoSaveAtStart(true);
    EXPECT_EQ(slots.HeaderMission("Restart"), 12u) << "every mission saves \"Restart\" at its start";
    // Gives the load something to replace; without this line an empty history afterwards would
    // prove nothing.
    KTGame::GetCurrent()->GetHistory().Add(u"before the load");
    missions.LoadSaveGame(chosen);
    EXPECT_TRUE(KTGame::GetCurrent()->GetHistory().Lines().empty()) << "the savegame's history came in";
    // This game belongs to the mission services and not to the fixture's pointer, so TearDown
    // would not delete it.
    missions.DeleteGame();
}

TEST_F(KTGameEndCodesTest, QuickSaveAndQuickLoadThroughTheBus)
{
    MakeGame();
    game->GetHistory().Add(u"one");
    KTMessageCode save(GameCommand::QuickSave);
    KTMessenger::GetInstance()->Dispatch(save);
    game->GetHistory().Add(u"two");
    // The second save keeps the first one as ExQuickSave: that file holds the history "one", and
    // QuickSave now holds "one" and "two".
    KTMessenger::GetInstance()->Dispatch(save);
    EXPECT_EQ(slots.HeaderMission("QuickSave"), 12u);
    // The histories differ, so equal files would mean that the older save was lost.
    EXPECT_NE(slots.File("ExQuickSave"), slots.File("QuickSave"));

    // In this mode the quick load takes the older save, ExQuickSave, in place of QuickSave.
    KTMessenger::GetInstance()->alternateMode = true;
    KTMessageCode load(GameCommand::QuickLoad);
    KTMessenger::GetInstance()->Dispatch(load);
    // The command only notes the code and the slot; the loading itself waits for Run.
    EXPECT_EQ(game->GetEndCode(), EndCode::Load);
    EXPECT_EQ(game->GetEndArgument(), slots.FindSlot("ExQuickSave"));
    services.tick = [](int pass) {
        // By the second tick the load has been carried out, so the run can end here.
        if (pass == 2) KTApplication::RequestQuit();
        return EndCode::None;
    };
    // This line is in neither save, so it has to vanish when the history is loaded.
    game->GetHistory().Add(u"three");
    EXPECT_EQ(game->Run(), EndCode::QuitToTitle);
    // QuickSave would have given "one" and "two", so a single line shows that the older file was
    // the one loaded.
    EXPECT_EQ(game->GetHistory().Lines(), (std::vector<std::u16string>{u"one"}));
}

// A quick save of another mission is loaded only on yes; one of this mission without asking.
TEST_F(KTGameEndCodesTest, AQuickLoadOfAnotherMissionAsksFirst)
{
    // The mission being played is 12, so a save of 13 is another one. The answer in the last case
    // is no, which must not matter because nobody is asked.
    const struct {
        const char* what;
        uint32_t savedMission;
        bool answer;
        bool asked;
        EndCode code;
    } cases[] = {
        {"another mission, no", 13, false, true, EndCode::None},
        {"another mission, yes", 13, true, true, EndCode::Load},
        {"this mission", 12, false, false, EndCode::Load},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Writes over the previous case's file, so the header holds this case's mission.
        KTSaveGame* quick = SavedSlot("QuickSave", c.savedMission);
        services.quickLoadAnswer = c.answer;
        MakeGame();
        // Without the alternate mode the quick load takes QuickSave, the slot written above.
        KTMessenger::GetInstance()->alternateMode = false;
        KTMessageCode load(GameCommand::QuickLoad);
        KTMessenger::GetInstance()->Dispatch(load);
        EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "AskQuickLoadOtherMission"),
                  c.asked ? 1 : 0);
        EXPECT_EQ(game->GetEndCode(), c.code);
        // A refused load must leave no slot behind in the game, just as it leaves no code.
        EXPECT_EQ(game->GetEndArgument(), c.code == EndCode::Load ? quick : nullptr);
    }
}

// The back buffer's pixels in a box that are not black.
int LitPixels(QFDrawManager& draw, int x0, int y0, int x1, int y1)
{
    QFViewport v;
    // A failed lock gives -1, which fails the checks for more than 0 as well as those for exactly
    // 0.
    if (!draw.LockViewport(0, v)) return -1;
    int lit = 0;
    // The right and bottom edges are not counted, so 0, 0, 800, 600 covers the whole screen.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) lit += v.PixelAt(uint16_t(x), uint16_t(y)) != 0;
    draw.UnlockViewport(v);
    return lit;
}

TEST_F(KTGameEndCodesTest, OnScreenTextsAndTheOverlayDrawOnTheBackBuffer)
{
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    auto draw = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(draw->Init(800, 600, 1));
    testsupport::ScratchDir fonts;
    // The hook refers to the local fonts folder, so it has to be taken out again before this test
    // returns.
    apptest::DefaultSprites().fonts = [&](const std::string& name) {
        return apptest::SubtitleFont(fonts, name, name == "SubtitleBlack");
    };
    MakeGame();
    game->ShowText(u"game saved", 2);
    ASSERT_EQ(game->GetOnScreenTexts().Entries().size(), 1u);
    const KTOnScreenTexts::Entry& entry = game->GetOnScreenTexts().Entries().front();
    ASSERT_GE(entry.surface.id, 2);
    // The text's upper edge, counted up from the bottom: an entry 20 high would start at 600 - 30
    // - 20 - 5 = 545.
    const int top = int(600 - 30 - entry.height - 5);
    // Starts from black, so each lit pixel counted below was drawn by the subtitles.
    draw->Fill(0, nullptr, 0, 0);
    game->DrawSubtitles();
    EXPECT_GT(LitPixels(*draw, 0, top, 800, top + entry.surface.height), 0);
    EXPECT_EQ(LitPixels(*draw, 0, 0, 800, top), 0);
    game->DrawSubtitles();
    game->DrawSubtitles();
    // The entry is drawn three times in all and is then removed from the list.
    EXPECT_TRUE(game->GetOnScreenTexts().Entries().empty());

    // Clears the subtitle away, so the counts that follow belong to the overlay.
    draw->Fill(0, nullptr, 0, 0);
    game->DrawDebugOverlay();  // off: nothing
    EXPECT_EQ(LitPixels(*draw, 0, 0, 800, 600), 0);
    // The switch is read from the messenger, so the same call that drew nothing above now draws.
    KTMessenger::GetInstance()->debugOverlay = true;
    game->DrawDebugOverlay();
    // The line starts at 800 - 260 = 540 and 18 down, where the overlay places its third text.
    EXPECT_GT(LitPixels(*draw, 540, 18, 800, 28), 0);    // the frame-rate line
    EXPECT_GT(LitPixels(*draw, 640, 400, 770, 434), 0);  // the music panel's frame
    // The game goes before the draw manager, whose surfaces it has been using; the pixel format is
    // given back last, once no draw manager is left.
    game.reset();
    apptest::DefaultSprites().fonts = nullptr;
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();
}

}  // namespace
