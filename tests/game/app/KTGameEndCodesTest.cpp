// What the running mission does with each end code, its quick save and quick load.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFViewport.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTGameServicesStandIn.h"
#include "game/app/KTKeyConfig.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformInput.h"
#include "MissionTestSetup.h"
#include "SaveSlotFiles.h"
#include "tools/KeySetFiles.h"
#include "tools/MemorySurfaceHost.h"

namespace {

// The pages and the world's end state as each case sets them; calls are logged.
struct EndOfMission : KTGameServicesStandIn {
    int32_t UpdateWorld() override { return tick(++passes); }
    void SetSoundMode(int32_t mode, bool) override { calls.push_back("SoundMode " + std::to_string(mode)); }
    void PlayJingle(int32_t jingle) override { calls.push_back("Jingle " + std::to_string(jingle)); }
    bool RunDebriefing(int32_t& code, KTSaveGame*& slot) override
    {
        calls.push_back("Debriefing");
        if (!debriefing) return false;
        code = debriefing->first, slot = debriefing->second;
        return true;
    }
    bool RunMissionResult(const std::u16string& text, int32_t& code, KTSaveGame*& slot) override
    {
        resultText = text;
        calls.push_back("MissionResult");
        if (!result) return false;
        code = result->first, slot = result->second;
        return true;
    }
    bool AreAllPCsOut() override { return allOut; }
    bool GetLostPCName(std::u16string& name) override { return lost && (name = u"Ada", true); }
    bool GetEndFlag() override { return endFlag; }
    KTPendingRequest RunInGameMenu(bool&) override
    {
        calls.push_back("InGameMenu");
        return menu;
    }
    void RefreshElementsConfig() override { calls.push_back("RefreshElementsConfig"); }

    KTPendingRequest menu{6, nullptr};

    std::function<int32_t(int)> tick = [](int) { return 0; };
    int passes = 0;
    std::vector<std::string> calls;
    std::optional<std::pair<int32_t, KTSaveGame*>> debriefing, result;
    std::u16string resultText;
    bool allOut = false, lost = false, endFlag = false;
};

class KTGameEndCodesTest : public ::testing::Test {
public:
    void SetUp() override
    {
        apptest::BeginMissionTest(clock, services, keyConfig);
        // Menu texts as the level's resource file gives them; 356 carries a stray %.
        std::vector<std::u16string> texts(421, u"");
        texts[161] = u"Continue", texts[355] = u"All out", texts[356] = u"%s lost, 100% gone %s";
        texts[419] = u"Side one ends", texts[420] = u"Side zero ends";
        resources = slots.MenuTexts(host, texts);
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override
    {
        game.reset();
        apptest::EndMissionTest();
    }
    void MakeGame() { game = std::make_unique<KTGame>(nullptr, &input, nullptr); }
    // The world sets code (with slot) at its second tick and quits at its fourth: a code that
    // ends the mission returns before that.
    int32_t RunWith(int32_t code, KTSaveGame* slot = nullptr)
    {
        MakeGame();
        services.tick = [this, code, slot](int pass) {
            if (pass == 2) {
                game->SetEndCode(code, slot);
                return code;
            }
            if (pass == 4) KTApplication::RequestQuit();
            return 0;
        };
        return game->Run();
    }

    platform::SteppedClock clock{1000000};
    apptest::Slots slots;
    fixtures::MemorySurfaceHost host;
    std::unique_ptr<QFResourceManager> resources;
    EndOfMission services;
    KTKeyConfig keyConfig;
    QFThreadedInput input;
    std::unique_ptr<KTGame> game;
};

TEST_F(KTGameEndCodesTest, EachCodeLeadsToItsResult)
{
    struct Case {
        const char* name;
        int32_t code;
        std::function<KTSaveGame*(KTGameEndCodesTest&)> setUp;
        int32_t result;
        int passes;  // 2: left at the next pass; 4: went on until the quit
        std::vector<std::string> calls;  // after the first pass's game sound mode
        int64_t continueMission = -1;     // of the "Continue" slot's header afterwards
    };
    using T = KTGameEndCodesTest;
    const auto none = [](T&) -> KTSaveGame* { return nullptr; };
    const auto savedHere = [](T& t) {
        KTSaveGame* slot = t.slots.GetOrCreateSlot(u"", "Slot1");
        t.MakeGame();
        EXPECT_TRUE(t.game->SerializeGame(12, 77, slot, true));
        t.game.reset();
        return slot;
    };
    const Case cases[] = {
        {"go on", 0, none, 6, 4, {}},
        {"failed, to the title", 1, none, 6, 2, {"Jingle 1", "MissionResult", "SoundMode 2"}},
        {"won", 2, none, 2, 2, {"Jingle 0", "Debriefing", "SoundMode 2"}, 0},
        {"failed, to the map", 3, none, 3, 2, {"Jingle 1", "MissionResult", "SoundMode 2"}},
        {"to the map", 4, none, 4, 2, {"SoundMode 2"}},
        {"restart", 5, none, 6, 4, {}},
        {"quit to the title", 6, none, 6, 2, {}, 12},
        {"load, same mission", 7, savedHere, 6, 4, {}},
        {"load, missing file", 7, [](T& t) { return t.slots.GetOrCreateSlot(u"", "Empty"); }, 6, 4, {}},
        {"load, other mission",
         7,
         [](T& t) {
             KTSaveGame* slot = t.slots.GetOrCreateSlot(u"", "Slot1");
             t.MakeGame();
             EXPECT_TRUE(t.game->SerializeGame(30, 77, slot, true));
             t.game.reset();
             return slot;
         },
         7, 2, {}},
        {"save", 8, [](T& t) { return t.slots.GetOrCreateSlot(u"", "Slot8"); }, 6, 4, {}},
    };
    for (const Case& c : cases) {
        KTSaveGame* slot = c.setUp(*this);
        services.calls.clear();
        services.passes = 0;
        KTApplication::ResetFlags();
        KTApplication::SetActive(true);
        EXPECT_EQ(RunWith(c.code, slot), c.result) << c.name;
        EXPECT_EQ(services.passes, c.passes) << c.name;
        std::vector<std::string> calls{"SoundMode 3"};
        calls.insert(calls.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(services.calls, calls) << c.name;
        if (c.continueMission >= 0) {
            EXPECT_EQ(slots.HeaderMission("Continue"), uint32_t(c.continueMission)) << c.name;
        }
        game.reset();
    }
    EXPECT_NE(slots.FindSlot("Slot8"), nullptr);
    EXPECT_EQ(slots.HeaderMission("Slot8"), 12u);
}

TEST_F(KTGameEndCodesTest, TheInGameMenusSaveIsMadeAtOnceAndLowersTheBonus)
{
    const struct {
        uint32_t bonus, after;
    } cases[] = {{25, 15}, {10, 0}, {5, 0}};
    for (const auto& c : cases) {
        const std::string name = "Menu" + std::to_string(c.bonus);
        services.menu = {8, slots.GetOrCreateSlot(u"", name)};
        slots.bonus = c.bonus;
        services.calls.clear();
        services.passes = 0;
        KTApplication::ResetFlags();
        KTApplication::SetActive(true);
        MakeGame();
        services.tick = [this](int pass) {
            if (pass == 2) game->RequestInGameMenu();
            if (pass == 4) KTApplication::RequestQuit();
            return 0;
        };
        EXPECT_EQ(game->Run(), 6) << c.bonus;
        EXPECT_EQ(services.passes, 4) << "the mission goes on after the save";
        EXPECT_EQ(slots.bonus, c.after) << c.bonus;
        EXPECT_EQ(slots.HeaderMission(name), 12u) << c.bonus;
        EXPECT_EQ(game->GetEndCode(), 0);
        const std::vector<std::string> calls = {"SoundMode 3", "SoundMode 2", "InGameMenu", "RefreshElementsConfig",
                                                "SoundMode 3"};
        EXPECT_EQ(services.calls, calls) << c.bonus;
        game.reset();
    }
    // A menu left for a load or with nothing chosen saves nothing.
    services.menu = {7, nullptr};
    slots.bonus = 25;
    KTApplication::ResetFlags();
    KTApplication::SetActive(true);
    services.passes = 0;
    MakeGame();
    services.tick = [this](int pass) {
        if (pass == 2) game->RequestInGameMenu();
        if (pass == 4) KTApplication::RequestQuit();
        return 0;
    };
    EXPECT_EQ(game->Run(), 6);
    EXPECT_EQ(slots.bonus, 25u);
}

TEST_F(KTGameEndCodesTest, PagesMayTurnTheEndIntoALoad)
{
    KTSaveGame* slot = slots.GetOrCreateSlot(u"", "Slot1");
    MakeGame();
    ASSERT_TRUE(game->SerializeGame(12, 77, slot, true));
    game.reset();

    services.debriefing = {{7, slot}};
    EXPECT_EQ(RunWith(2), 6);
    EXPECT_EQ(services.passes, 4) << "a won mission whose debriefing loads a savegame goes on";
    game.reset();

    services.debriefing = {{1, nullptr}};  // the debriefing fails the mission after all
    services.passes = 0;
    KTApplication::ResetFlags();
    KTApplication::SetActive(true);
    EXPECT_EQ(RunWith(2), 6);
    EXPECT_EQ(services.passes, 2);
    game.reset();

    services.debriefing.reset();
    services.result = {{7, slot}};
    services.passes = 0;
    KTApplication::ResetFlags();
    KTApplication::SetActive(true);
    EXPECT_EQ(RunWith(3), 6);
    EXPECT_EQ(services.passes, 4);
}

TEST_F(KTGameEndCodesTest, TheResultPageTellsWhyTheMissionFailed)
{
    struct Case {
        bool allOut, lost, endFlag;
        int32_t side;
        std::u16string text;
    };
    const Case cases[] = {
        {true, true, true, 0, u"All out"},
        {false, true, true, 0, u"Ada lost, 100% gone %s"},  // our own fields: the stray % is text
        {false, false, true, 0, u"Side zero ends"},
        {false, false, true, 5, u"Side one ends"},
        {false, false, false, 0, u""},  // the mission's own result text
    };
    for (const Case& c : cases) {
        services.allOut = c.allOut, services.lost = c.lost, services.endFlag = c.endFlag;
        slots.side = c.side;
        services.passes = 0;
        KTApplication::ResetFlags();
        KTApplication::SetActive(true);
        EXPECT_EQ(RunWith(1), 6);
        EXPECT_EQ(services.resultText, c.text);
        game.reset();
    }
    EXPECT_EQ(slots.calls.back(), "EndMission(lost)");
}

TEST_F(KTGameEndCodesTest, QuickSaveAndQuickLoadThroughTheBus)
{
    MakeGame();
    game->GetHistory().Add(u"one");
    KTMessageCode save(5);
    KTMessenger::GetInstance()->Dispatch(save);
    game->GetHistory().Add(u"two");
    KTMessenger::GetInstance()->Dispatch(save);
    EXPECT_EQ(slots.HeaderMission("QuickSave"), 12u);
    EXPECT_NE(slots.File("ExQuickSave"), slots.File("QuickSave"));

    KTMessenger::GetInstance()->modeFlag7 = true;
    KTMessageCode load(6);
    KTMessenger::GetInstance()->Dispatch(load);
    EXPECT_EQ(game->GetEndCode(), 7);
    EXPECT_EQ(game->GetEndArgument(), slots.FindSlot("ExQuickSave"));
    services.tick = [](int pass) {
        if (pass == 2) KTApplication::RequestQuit();
        return 0;
    };
    game->GetHistory().Add(u"three");
    EXPECT_EQ(game->Run(), 6);
    EXPECT_EQ(game->GetHistory().Lines(), (std::vector<std::u16string>{u"one"}));
}

// The back buffer's pixels in a box that are not black.
int LitPixels(QFDrawManager& draw, int x0, int y0, int x1, int y1)
{
    QFViewport v;
    if (!draw.LockViewport(0, v)) return -1;
    int lit = 0;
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
    MakeGame();
    game->ShowText(u"Game saved", 2);
    ASSERT_EQ(game->GetOnScreenTexts().Entries().size(), 1u);
    const KTOnScreenTexts::Entry& entry = game->GetOnScreenTexts().Entries().front();
    ASSERT_GE(entry.surface.id, 2);
    const int top = int(600 - 30 - entry.height - 5);
    draw->Fill(0, nullptr, 0, 0);
    game->DrawSubtitles();
    EXPECT_GT(LitPixels(*draw, 0, top, 800, top + entry.surface.height), 0);
    EXPECT_EQ(LitPixels(*draw, 0, 0, 800, top), 0);
    game->DrawSubtitles();
    game->DrawSubtitles();
    EXPECT_TRUE(game->GetOnScreenTexts().Entries().empty());

    draw->Fill(0, nullptr, 0, 0);
    game->DrawDebugOverlay();  // off: nothing
    EXPECT_EQ(LitPixels(*draw, 0, 0, 800, 600), 0);
    KTMessenger::GetInstance()->debugOverlay = true;
    game->DrawDebugOverlay();
    EXPECT_GT(LitPixels(*draw, 540, 18, 800, 28), 0);  // the frame-rate line
    EXPECT_GT(LitPixels(*draw, 640, 400, 770, 434), 0); // the music panel's frame
    game.reset();
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();
}

}  // namespace
