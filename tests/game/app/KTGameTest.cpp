/*
 * Runs missions through KTGame::Run and checks their calls, messages, timing and end codes. The
 * lever is services.world.tick, called with the pass number at each world step: a test's lambda
 * queues input or changes the interface there and returns the end code that stops the loop.
 * BusRecorder notes what reaches the messenger, and services.log the calls on the seams. Time
 * comes from a stepped clock, so pass lengths are exact. The last tests call single methods such
 * as Draw or OnDisplayChanged without a run.
 */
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
#include "MissionRecorders.h"
#include "MissionTestSetup.h"

namespace {

// What reached the bus's listeners, as "game QuickSave v0" or "pointer Move v0".
class BusRecorder : public KTMessageListener {
public:
    bool HandleEvent(KTMessage& message) override
    {
        std::string what = "other";
        if (auto* c = dynamic_cast<KTMessageCode*>(&message)) what = "game " + apptest::Name(c->code);
        if (auto* p = dynamic_cast<KTMessagePoint*>(&message)) {
            what = "pointer " + apptest::Name(p->code);
            points.push_back(p->position);
        }
        sent.push_back(what + " v" + std::to_string(message.value));
        return true;
    }
    // Compares the whole string, value included, so "pointer Buttons v1" and a message with
    // another value are counted apart.
    size_t Count(const std::string& what) const { return size_t(std::count(sent.begin(), sent.end(), what)); }
    std::vector<std::string> sent;
    std::vector<QFGeoPoint2D> points;  // of the pointer messages, in order
};

// Builds one queued device record: offset names the key or axis, and data holds the key state or
// the distance. Record(63, 0x80) is a press of key 63 and Record(63, 0) its release.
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
        apptest::BeginMissionTest(clock, services.Set(), keyConfig);
        // The first test finds this folder again in the reported bytecode path, joined with the
        // script name m1.
        g_launchSettings.levelsFolder = "Data\\Levels";
    }
    void TearDown() override
    {
        game.reset();
        apptest::EndMissionTest();
    }
    // Kept out of SetUp because the constructor already loads the level and starts the mission.
    // Launch settings, the cursor area and the like have to be set before this call to have an
    // effect on it.
    void MakeGame()
    {
        game = std::make_unique<KTGame>(nullptr, &input, nullptr);
        KTMessenger::GetInstance()->AddListener(&bus);
    }

    platform::SteppedClock clock{1000000};
    apptest::MissionRecorders services;
    BusRecorder bus;
    KTKeyConfig keyConfig;
    QFThreadedInput input;  // not started: the test queues its records
    std::unique_ptr<KTGame> game;
};

// The calls a mission makes of its seams, in order: the level load and the mission's start
// (the script machine is handed the profile's script), two passes of the frame loop with their
// world step and view, the second pass's end code taking effect at the third, and the end.
TEST_F(KTGameTest, TheRunningMissionsCallsOfItsSeamsInOrder)
{
    g_launchSettings.scriptsOn = true;
    // The code returned in pass 2 is acted on in the third pass, which is why the table has a step
    // 3 that routes input but no longer updates the world.
    services.world.tick = [](int pass) { return pass == 2 ? EndCode::ToCampaignMap : EndCode::None; };
    // The capture spans the construction, since the bytecode file is looked for there and not in
    // Run.
    testing::internal::CaptureStderr();
    MakeGame();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Unable to load the bytecode file Data\\Levels\\m1\n"), std::string::npos)
        << "the script machine is handed the levels folder and the profile's script name: " << reported;
    EXPECT_EQ(KTGame::GetCurrent(), game.get());
    EXPECT_NE(KTGameInputTranslator::GetInstance(), nullptr);
    EXPECT_TRUE(input.IsSoftwareCursorOn());
    EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
    // The mission is destroyed before the log is compared, so that the calls of its end are part
    // of the table.
    game.reset();
    EXPECT_EQ(KTGame::GetCurrent(), nullptr);
    EXPECT_EQ(KTGameInputTranslator::GetInstance(), nullptr);

    struct Row {
        const char* phase;
        const char* call;
    };
    // One redraw makes these four calls in this order. The phase is no more than a label for the
    // failure message and is not compared.
    const auto view = [](const char* phase) {
        return std::vector<Row>{{phase, "ui.UpdateClock 29"},
                                {phase, "world.UpdateView"},
                                {phase, "ui.UpdateInterface"},
                                {phase, "world.UpdateDragDrop"}};
    };
    std::vector<Row> table = {
        {"load", "pages.ShowLoadingScreen 100"},
        {"load", "ui.InitializeInterface data\\configuration\\interface_configuration.xml"},
        {"load", "world.CreateWorld"},
        {"load", "sprites.ReleaseAllFrames"},
        {"load", "world.LoadLevel"},
        {"load", "world.InitMembers"},
        {"load", "pages.SetLoadingProgress 100"},
        {"load", "pages.CloseLoadingScreen"},
        {"start", "world.StartPathFinder"},
        {"start", "ui.SetTooltips Tooltips 25"},
        {"start", "pages.ResetPopupText"},
        // Drawn before the script's start, which may open a page over a copy of the screen.
        {"start", "ui.UpdateInterface"},
        {"start", "world.StartMission"},
        {"start", "pages.GetMissionText 2"},
        {"run", "ui.RouteEvent"},
        {"run", "ui.SetPointerPosition"},
        {"run", "ui.SetPointerHotSpot"},
        {"run", "console.GiveConsoleWorld"},
        {"run", "ui.SetPointerPosition"},
        {"step 1", "ui.RouteEvent"},
        {"step 1", "sound.Activate"},
        {"step 1", "world.StartMobileSounds"},
        {"step 1", "world.UpdateWorld"},
    };
    const auto add = [&](const std::vector<Row>& rows) {
        table.insert(table.end(), rows.begin(), rows.end());
    };
    add(view("view 1"));
    add({{"step 1", "sound.SetMode Game"}, {"step 1", "sound.Update"}});
    // The first step draws a second time before PostInitialize is called, so the table holds two
    // views for step 1 and one for step 2.
    add(view("view 1, before PostInitialize"));
    add({{"step 1", "script.CallPostInitialize"},
         {"step 2", "ui.RouteEvent"},
         {"step 2", "world.UpdateWorld"}});
    add(view("view 2"));
    add({{"step 2", "sound.Update"},
         {"step 3", "ui.RouteEvent"},
         {"step 3: the end code", "sound.SetMode Menu"},
         {"end", "sound.Deactivate"},
         {"end", "world.StopPathFinder"},
         {"end", "world.DeleteWorld"},
         {"end", "ui.DestroyInterface"},
         {"end", "console.DeleteConsole"},
         {"end", "sprites.DeleteSpriteScriptor"},
         {"end", "ui.DeleteDragDropManager"}});
    const std::vector<std::string>& calls = services.log.calls;
    // Runs to the end of the longer list, so a call too few or too many shows up as "(none)" on
    // one side instead of going unnoticed.
    for (size_t i = 0; i < std::max(table.size(), calls.size()); ++i)
        EXPECT_EQ(i < calls.size() ? calls[i] : "(none)", i < table.size() ? table[i].call : "(none)")
            << "call " << i << ", " << (i < table.size() ? table[i].phase : "beyond the table");
}

TEST_F(KTGameTest, TheBannerCarriesTheVersion)
{
    // The build number is padded to three digits, so 7 becomes 007, and the suffix follows after a
    // space.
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
    services.world.tick = [&](int pass) {
        // Press and release are queued in different passes, so one pass sees the key down and a
        // later one sees it up. QuickSave goes out on that change, and ending at pass 5 leaves
        // room for it and shows that it is not repeated.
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
    services.world.tick = [&](int pass) {
        if (pass == 2) {
            input.QueueEvent(QFInputEvent::Mouse, Record(platform::kMouseX, 3));
            input.QueueEvent(QFInputEvent::Mouse, Record(platform::kMouseY, 4));
            // The distance is signed but travels in an unsigned field: -120 is stored as
            // 4294967176 and has to be read back as signed to arrive as v-120.
            input.QueueEvent(QFInputEvent::Mouse, Record(platform::kMouseWheel, uint32_t(-120)));
        }
        return pass == 3 ? EndCode::ToCampaignMap : EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
    EXPECT_EQ(bus.Count("pointer Move v0"), 1u);  // one move for the X and the Y record
    EXPECT_EQ(bus.Count("pointer Wheel v-120"), 1u);
}

// A move's message carries where the move put the pointer, and so does a click after it: the
// world acts where the player clicked, however far the pointer jumped.
TEST_F(KTGameTest, PointerMessagesCarryThePointerWhereTheEventPutIt)
{
    MakeGame();
    // Lets the interface's pointer move with the mouse records, so that the position can change
    // between the start of a pass and its messages.
    services.ui.followsMouse = true;
    services.world.tick = [&](int pass) {
        if (pass == 2) input.QueueEvent(QFInputEvent::Mouse, Record(platform::kMouseX, 150));
        if (pass == 3) services.ui.buttons = KTMessagePoint::LeftClick;
        return pass == 4 ? EndCode::ToCampaignMap : EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
    ASSERT_EQ(bus.Count("pointer Move v0"), 1u);
    ASSERT_FALSE(bus.points.empty());
    // The pointer starts where the software cursor is and moves 150 along x.
    const QFGeoPoint2D moved(input.GetCursorPosition().x + 150, input.GetCursorPosition().y);
    EXPECT_EQ(services.ui.pointer, moved);
    EXPECT_EQ(bus.points.front(), moved);
    // The click comes a pass after the move, without a mouse record of its own, and still has to
    // carry the moved position.
    EXPECT_EQ(bus.points.back(), moved);
    EXPECT_EQ(bus.sent.back(), "pointer Buttons v1");
}

TEST_F(KTGameTest, ButtonEdgesGoOutOnlyWhenTheInterfaceDidNotTakeTheEvent)
{
    for (bool taken : {false, true}) {
        MakeGame();
        bus.sent.clear();
        services.ui.taken = taken;
        services.ui.buttons = KTMessagePoint::LeftClick;
        // The counter belongs to the services, which outlive the mission. Without the reset the
        // second round would go on from the first one's count and pass 2 would not come again.
        services.world.passes = 0;
        services.world.tick = [](int pass) { return pass == 2 ? EndCode::ToCampaignMap : EndCode::None; };
        EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
        // Input is handled in three passes: two with a world step and a third in which the end
        // code takes effect. The reported button therefore gives three messages, either for the
        // world or, if the interface took the event, as InterfaceTookInput.
        EXPECT_EQ(bus.Count("pointer Buttons v1"), taken ? 0u : 3u) << taken;
        EXPECT_EQ(bus.Count("game InterfaceTookInput v0"), taken ? 3u : 0u) << taken;
        game.reset();
    }
}

TEST_F(KTGameTest, APassLasts40MillisecondsAnd240WithSlowFrames)
{
    MakeGame();
    std::vector<uint32_t> starts;
    services.world.tick = [&](int pass) {
        starts.push_back(clock.TickCount());
        clock.Advance(15);  // the tick's own work counts into the pass
        if (pass == 3) KTMessenger::GetInstance()->slowFrames = true;
        return pass == 6 ? EndCode::ToCampaignMap : EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
    ASSERT_EQ(starts.size(), 6u);
    // Six starts give five gaps. The first two are 40, made of 15 of work and 25 of waiting. Slow
    // frames are switched on during pass 3 and already stretch that pass, so the third gap is 240.
    const uint32_t expected[] = {40, 40, 240, 240, 240};
    for (size_t i = 0; i + 1 < starts.size(); ++i) EXPECT_EQ(starts[i + 1] - starts[i], expected[i]) << i;
    // Work longer than a pass is not followed by a wait.
    KTMessenger::GetInstance()->slowFrames = false;
    // The same mission is run a second time, and the end code left by the first run would stop it
    // at once.
    game->SetEndCode(EndCode::None);
    starts.clear();
    services.world.passes = 0;
    services.world.tick = [&](int pass) {
        starts.push_back(clock.TickCount());
        // 55 is more than the 40 of a pass, so the next one starts straight away and the gap is
        // 55, not rounded up to 80.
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
        services.log.calls.clear();
        services.world.passes = 0;
        MakeGame();
        // Four passes are enough to show that the call is not repeated after the first step.
        services.world.tick = [](int pass) { return pass == 4 ? EndCode::ToCampaignMap : EndCode::None; };
        EXPECT_EQ(game->Run(), EndCode::ToCampaignMap);
        EXPECT_EQ(services.log.Count("script.CallPostInitialize"), scripts ? 1u : 0u);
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
        services.world.passes = 0;
        services.world.tick = [&](int pass) { return pass == 2 ? c.worldCode : EndCode::None; };
        EXPECT_EQ(game->Run(), c.result) << apptest::Name(c.worldCode);
        // The world is stepped twice and no more, because the third pass sees the code before it
        // gets to the world.
        EXPECT_EQ(services.world.passes, 2) << "the code takes effect at the next pass";
        game.reset();
    }
    MakeGame();
    services.world.tick = [](int pass) {
        // The tick itself goes on returning None, so it is the application's quit request that
        // ends the loop here.
        if (pass == 3) KTApplication::RequestQuit();
        return EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::QuitToTitle);
}

TEST_F(KTGameTest, EscapeOpensTheInGameMenuWhoseChoiceEndsTheMission)
{
    MakeGame();
    services.world.passes = 0;
    services.world.tick = [&](int pass) {
        if (pass == 2) input.QueueEvent(QFInputEvent::Keyboard, Record(1, 0x80));
        if (pass == 3) input.QueueEvent(QFInputEvent::Keyboard, Record(1, 0));
        // No end code comes from the world, so the loop can stop only through the menu's choice.
        return EndCode::None;
    };
    EXPECT_EQ(game->Run(), EndCode::QuitToTitle);
    EXPECT_EQ(bus.Count("game InGameMenu v0"), 1u);
    EXPECT_EQ(services.log.Count("pages.RunInGameMenu"), 1);
    // The release queued in pass 3 is read at the start of the next pass, and the menu's choice
    // ends the mission before a fourth world step.
    EXPECT_EQ(services.world.passes, 3);
}

}  // namespace

namespace {

// The window as the mission's commands leave it.
struct WindowWatch : KTStartupStandIn {
    void MinimiseWindow() override { minimised = true; }
    bool IsWindowMinimised() override { return minimised; }
    bool minimised = false;
};

// The command only asks: the game goes inactive when the window says it is minimised.
TEST_F(KTGameTest, TheTaskSwitchCommandAsksForTheWindowMinimised)
{
    WindowWatch window;
    // The services are held by pointer and the window is a local, so the pointer is set back to
    // null before the test returns, after the mission is gone.
    KTStartupServices::Set(&window);
    MakeGame();
    // Set beforehand so that the check below shows the command left the active state alone.
    KTApplication::SetActive(true);
    KTMessageCode minimise(GameCommand::Minimise);
    // Goes through the messenger and not to the mission's handler, because the ResetInput expected
    // below is added by the bus.
    KTMessenger::GetInstance()->Dispatch(minimise);
    EXPECT_TRUE(window.minimised);
    EXPECT_TRUE(KTApplication::IsActive());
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
    // Puts another cursor in place by hand. If the request for 23 were still pending, the second
    // Draw would select it again.
    input.Cursor().SetCursor(CursorId::Pointer, true);
    game->Draw(true, false);
    EXPECT_EQ(input.Cursor().GetCursorId(), CursorId::Pointer) << "the request is used up";
}

TEST_F(KTGameTest, EachMissionAttachesTheCursorToTheBackBufferAgain)
{
    // The setting is static and is cleared at the end of the test, so that it does not reach the
    // tests after it.
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    auto draw = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(draw->Init(800, 600, 1));
    // The input object lives on between missions, so a smaller area such as 64 by 48 would stay in
    // force. Building the mission must set it to the 800 by 600 of the back buffer.
    input.Cursor().SetCursorArea(QFGeoBoundingBox2D(0, 0, 64, 48));  // as a page may leave it
    MakeGame();
    const QFGeoBoundingBox2D area = input.Cursor().GetCursorArea();
    EXPECT_EQ(area.max.x, 800.0f);
    EXPECT_EQ(area.max.y, 600.0f);
    // The mission goes before the draw manager whose back buffer its cursor was attached to.
    game.reset();
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();
}

// A clock that reads the on-screen text's age: it moves on by 7 ms each time the text is drawn.
class TextDrawingClock : public platform::Clock {
public:
    // Keeps a reference to the caller's pointer, not a copy, so that variable must outlive the
    // clock.
    explicit TextDrawingClock(const KTGame*& game) : m_game(game) {}
    uint32_t TickCount() override
    {
        // Without a mission or a text there is no age to read, and front() on an empty list would
        // be undefined, so the time stands still at 5000.
        if (!m_game || m_game->GetOnScreenTexts().Entries().empty()) return 5000;
        // The 10 must match the frames given to ShowText. With 10 left the time is 5000, and once
        // a draw has brought it to 9 it is 5000 + 7 * 1 = 5007.
        return 5000 + 7 * uint32_t(10 - m_game->GetOnScreenTexts().Entries().front().framesLeft);
    }
    // The same time in microseconds, matching the frequency of 1000000, so code that measures by
    // the counter also sees 7 ms go by.
    uint64_t PerformanceCounter() override { return uint64_t(TickCount()) * 1000; }
    uint64_t PerformanceFrequency() override { return 1000000; }
    // Does nothing, as time here depends on the text's age alone.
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
    // Put in place just for the one Draw and replaced right after it, since textClock is a local
    // and must not stay installed during the teardown.
    platform::SetClock(&textClock);
    game->Draw(false, false);
    platform::SetClock(&clock);
    // The 7 appears only if the text is drawn between the two clock readings of the measurement;
    // outside them the difference would be 0.
    EXPECT_EQ(game->GetInterfaceDrawTime(), 7u);
}

// After a display change the interface reads its layout again for the new screen before the
// mission resets its input.
TEST_F(KTGameTest, ADisplayChangeReconfiguresTheInterfaceFirst)
{
    MakeGame();
    // Drops the calls of the mission's start, so that front() is the first call made by
    // OnDisplayChanged.
    services.log.calls.clear();
    bus.sent.clear();
    game->OnDisplayChanged();
    ASSERT_FALSE(services.log.calls.empty());
    EXPECT_EQ(services.log.calls.front(), "ui.ReconfigureInterface");
    EXPECT_EQ(services.log.Count("ui.ReconfigureInterface"), 1u);
    EXPECT_EQ(bus.Count("game ResetInput v0"), 1u);
}

}  // namespace
