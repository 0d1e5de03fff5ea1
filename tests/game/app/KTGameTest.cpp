#include "game/app/KTGame.h"
#include "game/app/KTStandIns.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTGameServices.h"
#include "game/app/KTKeyConfig.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformInput.h"
#include "tools/KeySetFiles.h"

#include "CodeNames.h"
#include "MissionTestSetup.h"

namespace {

// Records the calls the mission makes of its services; the world's tick runs a script of the
// test's own.
class RecordingGame : public KTGameServicesStandIn {
public:
    std::vector<std::string> calls;
    std::function<EndCode(int pass)> tick = [](int) { return EndCode::None; };
    int passes = 0;
    bool taken = false;
    uint16_t buttons = 0;
    bool hasPostInitialize = true;
    int postInitializeCalls = 0;
    EndCode menuResult = EndCode::QuitToTitle;
    QFGeoPoint2D pointer{400, 300};

    void Note(const std::string& call) { calls.push_back(call); }

    void CreateWorld() override { Note("CreateWorld"); }
    void DeleteWorld() override { Note("DeleteWorld"); }
    void LoadLevel(KTMissionEntry*) override { Note("LoadLevel"); }
    void InitMembers() override { Note("InitMembers"); }
    void StartPathFinder() override { Note("StartPathFinder"); }
    void StopPathFinder() override { Note("StopPathFinder"); }
    void StartMission() override { Note("StartMission"); }
    EndCode UpdateWorld() override { return tick(++passes); }
    void UpdateView() override {}
    void UpdateDragDrop() override {}
    void SetStatusMessage(int32_t, int32_t) override {}
    void StartMobileSounds() override { Note("StartMobileSounds"); }
    bool IsLeftHeld() override { return false; }
    bool IsRightHeld() override { return false; }
    uint32_t SlowedWorldTicks() override { return 0; }
    void InitializeInterface(const std::string& layout, const std::string&) override
    {
        Note("Interface " + layout);
    }
    bool RouteEvent(QFMouseRecord&, uint8_t*, bool) override { return taken; }
    QFGeoPoint2D GetPointerPosition() override { return pointer; }
    uint16_t GetPointerButtons() override { return buttons; }
    void SetPointerPosition(const QFGeoPoint2D& p) override { pointer = p; }
    void SetPointerHotSpot(const QFGeoPoint2D&) override {}
    KTElement* GetPortraitActor(uint16_t) override { return nullptr; }
    void UpdateInterface() override {}
    void UpdateClock(uint32_t) override {}
    void SetTooltips(const std::string& font, uint32_t delay) override
    {
        Note("Tooltips " + font + " " + std::to_string(delay));
    }
    bool IsDragging() override { return false; }
    void ActivateLevelSounds(KTMissionEntry*) override { Note("ActivateLevelSounds"); }
    void DeactivateLevelSounds() override { Note("DeactivateLevelSounds"); }
    void SetSoundMode(SoundMode mode, bool) override { Note("SoundMode " + apptest::Name(mode)); }
    void UpdateSound() override {}
    void InitializeScript(const std::string& path) override { Note("Script " + path); }
    void ShutdownScript() override { Note("ShutdownScript"); }
    bool HasPostInitialize() override { return hasPostInitialize; }
    void CallPostInitialize() override { ++postInitializeCalls; }
    void ShowLoadingScreen(KTMissionEntry*, float) override { Note("ShowLoadingScreen"); }
    void SetLoadingProgress(float) override {}
    void CloseLoadingScreen() override { Note("CloseLoadingScreen"); }
    KTPendingRequest RunInGameMenu(bool&) override
    {
        Note("InGameMenu");
        return {menuResult, nullptr};
    }
    void PrintConsoleMarkup(const std::string&) override {}
    void GiveConsoleWorld() override {}
    void ResetPopupText() override {}
    void DeleteMissionSingletons() override { Note("DeleteMissionSingletons"); }
    std::string GetScriptName(KTMissionEntry*) override { return "m1.scb"; }
    std::string GetProtoLevelName(KTMissionEntry*) override { return "m1"; }
};

// What reached the bus's listeners, as "game QuickSave v0" or "pointer Move v0".
class BusRecorder : public KTMessageListener {
public:
    bool HandleEvent(KTMessage& message) override
    {
        std::string what = "other";
        if (auto* c = dynamic_cast<KTMessageCode*>(&message)) what = "game " + apptest::Name(c->code);
        if (auto* p = dynamic_cast<KTMessagePoint*>(&message)) what = "pointer " + apptest::Name(p->code);
        sent.push_back(what + " v" + std::to_string(message.value));
        return true;
    }
    size_t Count(const std::string& what) const { return size_t(std::count(sent.begin(), sent.end(), what)); }
    std::vector<std::string> sent;
};

QFInputRecord Record(uint32_t offset, uint32_t data)
{
    QFInputRecord r;
    r.offset = offset;
    r.data = data;
    return r;
}

class KTGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::BeginMissionTest(clock, services, keyConfig);
        apptest::DefaultSprites().onRelease = [this] { services.Note("ReleaseAllFrames"); };
        g_launchSettings.levelsFolder = "Data\\Levels";
    }
    void TearDown() override
    {
        game.reset();
        apptest::EndMissionTest();
    }
    void MakeGame()
    {
        game = std::make_unique<KTGame>(nullptr, &input, nullptr);
        KTMessenger::GetInstance()->AddListener(&bus);
    }

    platform::SteppedClock clock{1000000};
    RecordingGame services;
    BusRecorder bus;
    KTKeyConfig keyConfig;
    QFThreadedInput input;  // not started: the test queues its records
    std::unique_ptr<KTGame> game;
};

TEST_F(KTGameTest, BuildsTheMissionInOrderAndTearsItDownInOrder)
{
    MakeGame();
    EXPECT_EQ(KTGame::GetCurrent(), game.get());
    EXPECT_NE(KTGameInputTranslator::GetInstance(), nullptr);
    const std::vector<std::string> built = {
        "ShowLoadingScreen",
        "Interface data\\configuration\\interface_configuration.xml",
        "Script Data\\Levels\\m1.scb",
        "CreateWorld",
        "ReleaseAllFrames",
        "LoadLevel",
        "InitMembers",
        "CloseLoadingScreen",
        "StartPathFinder",
        "Tooltips Tooltips 25",
        "StartMission",
    };
    EXPECT_EQ(services.calls, built);
    EXPECT_TRUE(input.IsSoftwareCursorOn());

    services.calls.clear();
    game.reset();
    const std::vector<std::string> torn = {"DeactivateLevelSounds", "StopPathFinder", "ShutdownScript",
                                           "DeleteWorld", "DeleteMissionSingletons"};
    EXPECT_EQ(services.calls, torn);
    EXPECT_EQ(KTGame::GetCurrent(), nullptr);
    EXPECT_EQ(KTGameInputTranslator::GetInstance(), nullptr);
}

TEST_F(KTGameTest, TheBannerCarriesTheVersion)
{
    g_launchSettings.majorVersion = 1;
    g_launchSettings.minorVersion = 1;
    g_launchSettings.buildNumber = 7;
    g_launchSettings.versionSuffix = "demo";
    EXPECT_EQ(KTGame::BannerText(),
              "<COLOR=FF4488><FONT=Arial><FONTSIZE=24><BOLD>Marrowgate Engine</BOLD><COLOR=FFFFFF> "
              "<COLOR=FF0000>v1.1.007<COLOR=FFFFFF> demo");
}

TEST_F(KTGameTest, AQueuedKeyPressAndReleaseBecomeTheKeySetsCommand)
{
    MakeGame();
    // F5 is the quick-save key of the set: QuickSave on its release.
    services.tick = [&](int pass) {
        if (pass == 2) input.QueueEvent(QFInputEvent::Keyboard, Record(63, 0x80));
        if (pass == 3) input.QueueEvent(QFInputEvent::Keyboard, Record(63, 0));
        return pass == 5 ? EndCode::ToCampaignMap : EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
    EXPECT_EQ(bus.Count("game QuickSave v0"), 1u);
}

TEST_F(KTGameTest, MouseRecordsBecomePointerMessages)
{
    MakeGame();
    services.tick = [&](int pass) {
        if (pass == 2) {
            input.QueueEvent(QFInputEvent::Mouse, Record(platform::kMouseX, 3));
            input.QueueEvent(QFInputEvent::Mouse, Record(platform::kMouseY, 4));
            input.QueueEvent(QFInputEvent::Mouse, Record(platform::kMouseWheel, uint32_t(-120)));
        }
        return pass == 3 ? EndCode::ToCampaignMap : EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
    EXPECT_EQ(bus.Count("pointer Move v0"), 1u);  // one move for the X and the Y record
    EXPECT_EQ(bus.Count("pointer Wheel v-120"), 1u);
}

TEST_F(KTGameTest, ButtonEdgesGoOutOnlyWhenTheInterfaceDidNotTakeTheEvent)
{
    for (bool taken : {false, true}) {
        MakeGame();
        bus.sent.clear();
        services.taken = taken;
        services.buttons = KTMessagePoint::LeftClick;
        services.passes = 0;
        services.tick = [](int pass) { return pass == 2 ? EndCode::ToCampaignMap : EndCode::None; };
        EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
        EXPECT_EQ(bus.Count("pointer Buttons v1"), taken ? 0u : 3u) << taken;
        EXPECT_EQ(bus.Count("game InterfaceTookInput v0"), taken ? 3u : 0u) << taken;
        game.reset();
    }
}

TEST_F(KTGameTest, APassLasts40MillisecondsAnd240WithSlowFrames)
{
    MakeGame();
    std::vector<uint32_t> starts;
    services.tick = [&](int pass) {
        starts.push_back(clock.TickCount());
        clock.Advance(15);  // the tick's own work counts into the pass
        if (pass == 3) KTMessenger::GetInstance()->slowFrames = true;
        return pass == 6 ? EndCode::ToCampaignMap : EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
    ASSERT_EQ(starts.size(), 6u);
    const uint32_t expected[] = {40, 40, 240, 240, 240};
    for (size_t i = 0; i + 1 < starts.size(); ++i) EXPECT_EQ(starts[i + 1] - starts[i], expected[i]) << i;
    // Work longer than a pass is not followed by a wait.
    KTMessenger::GetInstance()->slowFrames = false;
    game->SetEndCode(EndCode::None);
    starts.clear();
    services.passes = 0;
    services.tick = [&](int pass) {
        starts.push_back(clock.TickCount());
        clock.Advance(55);
        return pass == 3 ? EndCode::ToCampaignMap : EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1] - starts[0], 55u);
}

TEST_F(KTGameTest, PostInitializeRunsOnceAndOnlyWithScripts)
{
    for (bool scripts : {true, false}) {
        g_launchSettings.scriptsOn = scripts;
        services.postInitializeCalls = 0;
        services.passes = 0;
        MakeGame();
        services.tick = [](int pass) { return pass == 4 ? EndCode::ToCampaignMap : EndCode::None; };
        EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
        EXPECT_EQ(services.postInitializeCalls, scripts ? 1 : 0);
        EXPECT_EQ(game->IsPostInitializeDone(), scripts);
        game.reset();
    }
}

TEST_F(KTGameTest, EndCodesAndQuitEndTheLoop)
{
    const struct {
        EndCode worldCode;
        EndCode result;
    } cases[] = {{EndCode::Accomplished, EndCode::Accomplished},
                 {EndCode::FailedToMap, EndCode::FailedToMap},
                 {EndCode::FailedToTitle, EndCode::QuitToTitle}};
    for (const auto& c : cases) {
        MakeGame();
        services.passes = 0;
        services.tick = [&](int pass) { return pass == 2 ? c.worldCode : EndCode::None; };
        EXPECT_EQ(game->Run(), c.result) << apptest::Name(c.worldCode);
        EXPECT_EQ(services.passes, 2) << "the code takes effect at the next pass";
        game.reset();
    }
    MakeGame();
    services.tick = [](int pass) {
        if (pass == 3) KTApplication::RequestQuit();
        return EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::QuitToTitle);
}

TEST_F(KTGameTest, EscapeOpensTheInGameMenuWhoseChoiceEndsTheMission)
{
    MakeGame();
    services.passes = 0;
    services.tick = [&](int pass) {
        if (pass == 2) input.QueueEvent(QFInputEvent::Keyboard, Record(1, 0x80));
        if (pass == 3) input.QueueEvent(QFInputEvent::Keyboard, Record(1, 0));
        return EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::QuitToTitle);
    EXPECT_EQ(bus.Count("game InGameMenu v0"), 1u);
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "InGameMenu"), 1);
    EXPECT_EQ(services.passes, 3);
}

}  // namespace

namespace {

// The window as the mission's commands leave it.
struct WindowWatch : KTStartupStandIn {
    void MinimiseWindow() override { minimised = true; }
    bool IsWindowMinimised() override { return minimised; }
    bool minimised = false;
};

TEST_F(KTGameTest, TheTaskSwitchCommandMinimisesTheWindowAndLeavesTheGameInactive)
{
    WindowWatch window;
    KTStartupServices::Set(&window);
    MakeGame();
    KTMessageCode minimise(GameCommand::Minimise);
    KTMessenger::GetInstance()->Dispatch(minimise);
    EXPECT_TRUE(window.minimised);
    EXPECT_FALSE(KTApplication::IsActive());
    EXPECT_EQ(bus.Count("game ResetInput v0"), 1u) << "the bus resets after the command";
    game.reset();
    KTStartupServices::Set(nullptr);
}

}  // namespace

namespace {

TEST_F(KTGameTest, AFrameSelectsThePendingCursorOnce)
{
    MakeGame();
    game->SetPendingCursor(23);
    game->Draw(true, false);
    EXPECT_EQ(input.Cursor().GetCursorId(), 23);
    input.Cursor().SetCursor(CursorId::Pointer, true);
    game->Draw(true, false);
    EXPECT_EQ(input.Cursor().GetCursorId(), CursorId::Pointer) << "the request is used up";
}

TEST_F(KTGameTest, EachMissionAttachesTheCursorToTheBackBufferAgain)
{
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    auto draw = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(draw->Init(800, 600, 1));
    input.Cursor().SetCursorArea(QFGeoBoundingBox2D(0, 0, 64, 48));  // as a page may leave it
    MakeGame();
    const QFGeoBoundingBox2D area = input.Cursor().GetCursorArea();
    EXPECT_EQ(area.max.x, 800.0f);
    EXPECT_EQ(area.max.y, 600.0f);
    game.reset();
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();
}

// A clock that reads the on-screen text's age: it moves on by 7 ms each time the text is drawn.
class TextDrawingClock : public platform::Clock {
public:
    explicit TextDrawingClock(const KTGame*& game) : m_game(game) {}
    uint32_t TickCount() override
    {
        if (!m_game || m_game->GetOnScreenTexts().Entries().empty()) return 5000;
        return 5000 + 7 * uint32_t(10 - m_game->GetOnScreenTexts().Entries().front().framesLeft);
    }
    uint64_t PerformanceCounter() override { return uint64_t(TickCount()) * 1000; }
    uint64_t PerformanceFrequency() override { return 1000000; }
    void Sleep(uint32_t) override {}

private:
    const KTGame*& m_game;
};

TEST_F(KTGameTest, TheOnScreenTextsCountIntoTheInterfacesDrawTime)
{
    MakeGame();
    game->ShowText(u"Game saved", 10);
    const KTGame* shown = game.get();
    TextDrawingClock textClock(shown);
    platform::SetClock(&textClock);
    game->Draw(false, false);
    platform::SetClock(&clock);
    EXPECT_EQ(game->GetInterfaceDrawTime(), 7u);
}

}  // namespace
