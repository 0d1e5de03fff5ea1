/*
 * Runs KTApplication::Run and MainWindowProc against a RecordingServices object that logs service
 * calls as strings, then compares that log with expected sequences. A test sets fields on the
 * services before Run, because the calls they steer happen inside it. Hooks such as duringTitle
 * and duringFrameLoop let a test send window messages while Run is still in progress. kStartUp and
 * kShutDown hold the two fixed sequences, and the tests of whole runs join them with what lies
 * between.
 */
#include "game/app/KTApplication.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "RecordingServices.h"
#include "platform/PlatformInstanceLock.h"
#include "platform/PlatformRegistry.h"

using apptest::RecordingServices;
using platform::Registry;
using platform::RegistryStatus;

namespace {

// GoogleTest builds a new fixture for each test, so the log starts empty. Settings such as
// g_launchSettings are global and outlive it.
class ApplicationTest : public ::testing::Test {
protected:
    // Search paths are process-wide, so they are cleared on both sides: a test neither inherits
    // paths nor leaves its own behind.
    void SetUp() override { ClearSearchPaths(); }
    void TearDown() override
    {
        ClearSearchPaths();
        // Callbacks are process-wide too and may refer to a test's locals or to services. They are
        // dropped here, while the fixture's members still exist, and this also happens when a test
        // ends early.
        SetWarningCallback(nullptr);
        SetFileNotFoundCallback(nullptr);
    }
    // Matches a whole entry with its arguments: "CreateDrawManager" alone would not find
    // "CreateDrawManager(1)". The position in the log is not looked at.
    bool Logged(const std::string& entry) const
    {
        return std::find(services.log.begin(), services.log.end(), entry) != services.log.end();
    }
    apptest::ScratchWorld world;
    RecordingServices services;
};

// Compared as a whole, so an added, missing or swapped call fails. The slide show runs in 640x480
// with the cursor off, and the mode goes back to 1024x768 before the cursor returns. The position
// 512,384 is the middle of that larger mode.
const std::vector<std::string> kStartUp = {
    "SeedRandom",
    "SwitchScreenSaverOff",
    "GetDirectXVersion",
    "CreateFrameHolder",
    "CreateInputManager",
    "LoadWindowIcon(103)",
    "CreateDrawManager(1)",
    "InitializeInput(69)",
    "LoadPlayerProfiles",
    "CreateResourceManager",
    "CreateThreadedInput",
    "InitializeDisplay(1024,768,1)",
    "HideSystemCursor",
    "SetWindowTitle(Marrowgate)",
    "ShowStartPicture(Data\\Interface\\Start.sxt)",
    "LoadSpriteBank",
    "AttachResourceFile(Data\\Interface\\Default.res)",
    "AttachResourceFile(Data\\Text\\Level.res)",
    "AttachResourceFile(Data\\Sounds\\Exclamations\\actors.res)",
    "CreateCampaign",
    "LoadExclamations",
    "CreateSound",
    "InitializeSound",
    "StartMenuMusic",
    "AcquireInput",
    "AttachCursor(0)",
    "SetThreadDrawing(1)",
    "SetCursorPosition(0,0)",
    "StartInputThread",
    "SetCursor(17,1)",
    "SetCursorPosition(512,384)",
    "SetCursorOn(0)",
    "SetDisplayMode(640,480,16)",
    "PlaySlideShow(Slideshow_in.pak,4)",
    "SetDisplayMode(1024,768,16)",
    "SetCursorOn(1)",
    "SetSoundMode(Menu)",
};

// The same list is expected after a plain run and after a mission cut off by closing the window.
// The input thread stops before the input manager is deleted.
const std::vector<std::string> kShutDown = {
    "SetCursorOn(0)",     "StopInputThread",    "DeleteResourceManager",     "DestroySound",
    "DeleteInputManager", "DestroyDrawManager", "DestroyLocalizedResources", "ReleaseWindowIcon",
    "DestroyCampaign",    "DestroyFrameHolder",
};

TEST_F(ApplicationTest, OneRunStartsUpThenShutsDownInOrder)
{
    // Run is expected to add Savegame below a Data directory that already exists.
    std::filesystem::create_directory(world.dir.Path() / "Data");
    EXPECT_EQ(KTApplication::Run({}), 0);
    std::vector<std::string> expected = kStartUp;
    // With no titleChoices set, the title menu is run once and shutdown follows directly.
    expected.push_back("RunTitleMenu");
    expected.insert(expected.end(), kShutDown.begin(), kShutDown.end());
    EXPECT_EQ(services.log, expected);
    EXPECT_TRUE(KTApplication::IsActive());
    EXPECT_TRUE(std::filesystem::is_directory(world.dir.Path() / "Data" / "Savegame"));
}

TEST_F(ApplicationTest, ClosingTheWindowDuringAMissionEndsItThenShutsDownInFull)
{
    // The same pointer goes into both maps, so the slot named Restart leads to mission 4.
    KTSaveGame* restart = apptest::FakeSlot(1);
    services.slots["Restart"] = restart;
    services.slotMissions[restart] = 4;
    services.titleChoices = {KTTitleChoice{TitleResult::Play, nullptr}};
    // The message has to arrive from inside the frame loop, because that is where a mission is
    // under way when its window closes.
    services.duringFrameLoop = [] {
        int32_t result = -1;
        KTApplication::MainWindowProc(KTWindowMessage::Destroy, 0, result);
    };
    EXPECT_EQ(KTApplication::Run({}), 0);
    auto mission = std::find(services.log.begin(), services.log.end(), "RunFrameLoop");
    // Without this stop, mission + 1 would step past the end of the log.
    ASSERT_NE(mission, services.log.end());
    std::vector<std::string> after(mission + 1, services.log.end());
    std::vector<std::string> expected = {"PostQuitMessage(0)", "DeleteGame"};
    expected.insert(expected.end(), kShutDown.begin(), kShutDown.end());
    // Everything after the loop is compared, so a return to the title menu would show up as an
    // extra RunTitleMenu entry.
    EXPECT_EQ(after, expected);
}

// Where several options are given, the last one decides the exit code: -GETBUILZUNK then
// -GETMINORVER gives 1, while -GETMINORVER then -SETREG gives 0.
TEST_F(ApplicationTest, OptionsThatOnlyReportOrWriteEndBeforeAnythingIsMade)
{
    struct Case {
        std::vector<std::string> arguments;
        int32_t exitCode;
        bool hunkWritten;
    } cases[] = {
        {{"-GETMAJORVER"}, 1, false},
        {{"-GETMINORVER"}, 1, false},
        {{"-GETBUILZUNK"}, 0, false},
        {{"-GETBUILZUNK", "-GETMINORVER"}, 1, false},
        {{"-SETREG"}, 0, false},
        {{"-GETMINORVER", "-SETREG"}, 0, false},
        {{"-NOSCRIPT", "-EXTRACTHUNK"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // Both files are removed first, so whatever is found afterwards was written by this case.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(Registry::StoreFile());
        std::filesystem::remove("hunk.cfg");
        services.log.clear();
        EXPECT_EQ(KTApplication::Run(c.arguments), c.exitCode);
        EXPECT_EQ(services.log, (std::vector<std::string>{"SeedRandom", "SwitchScreenSaverOff"}));
        EXPECT_EQ(std::filesystem::exists("hunk.cfg"), c.hunkWritten);
        std::string id;
        // The ID is expected in every case, even those without -SETREG, although the store was
        // just deleted.
        EXPECT_EQ(Registry::QueryString(kProductRegistryKey, "ID", id, 256), RegistryStatus::Ok);
        EXPECT_EQ(id, "v1.1.000 ()");
    }
    // This depends on the order of the table: the last case passes -NOSCRIPT, and the setting
    // stays as that run left it.
    EXPECT_FALSE(g_launchSettings.scriptsOn);
}

// In the empty-argument case -NOSCRIPT has already taken effect, but -GETMINORVER is not reached.
// Had it been read, the run would have returned 1 without creating the draw manager.
TEST_F(ApplicationTest, ParsingStopsAtTheFirstArgumentThatIsNoOption)
{
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* printed;
        bool scriptsOn;
    } cases[] = {
        {"lower case is no option",
         {"-noscript", "-GETMINORVER"},
         "Invalid arguments -noscript on command line\n",
         true},
        {"an empty argument stops the parsing",
         {"-NOSCRIPT", "", "-GETMINORVER"},
         "Invalid arguments  on command line\n",
         false},
        {"an argument holding a blank is one argument",
         {"-NOSCRIPT -GETMINORVER"},
         "Invalid arguments -NOSCRIPT -GETMINORVER on command line\n",
         true},
        {"a plain start prints nothing", {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.log.clear();
        // GoogleTest allows one stdout capture at a time, so each pass must collect its text
        // before the next begins.
        testing::internal::CaptureStdout();
        EXPECT_EQ(KTApplication::Run(c.arguments), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        // The third case expects true right after the second left false, so Run must reset the
        // setting at each start.
        EXPECT_EQ(g_launchSettings.scriptsOn, c.scriptsOn);
        EXPECT_TRUE(Logged("CreateDrawManager(1)"));  // the game went on
    }
}

TEST_F(ApplicationTest, ASecondCopyEndsAtOnceWithoutWritingAnything)
{
    platform::InstanceLock first;
    // If this failed, Run would itself be the first copy and the checks below would mean nothing.
    ASSERT_EQ(first.Acquire(KTApplication::kInstanceLockName), platform::InstanceLock::Result::Acquired);
    EXPECT_EQ(KTApplication::Run({"-SETREG"}), 0);
    // SwitchScreenSaverOff is absent, so the lock is tested right after the random seed and before
    // -SETREG can act.
    EXPECT_EQ(services.log, std::vector<std::string>{"SeedRandom"});
    EXPECT_FALSE(std::filesystem::exists(Registry::StoreFile()));
    EXPECT_FALSE(std::filesystem::exists(world.dir.Path() / "Data"));
}

TEST_F(ApplicationTest, AnOldDirectXEndsWithMinusOneAfterTheBox)
{
    // The value is one below 0x700. The version is asked for before InitializeDisplay, and the box
    // is logged with "none", where the later sound failure logs "window".
    services.directXVersion = 0x6ff;
    EXPECT_EQ(KTApplication::Run({}), -1);
    EXPECT_EQ(services.log.back(), "ShowErrorBox(none,Please Install a newer version of DirectX,Error)");
    EXPECT_FALSE(Logged("CreateInputManager"));
}

TEST_F(ApplicationTest, ResourceFilesThatCannotBeAttachedOnlyWarn)
{
    std::vector<std::string> warnings;
    SetWarningCallback([&](const std::string& text) { warnings.push_back(text); });
    services.attachSucceeds = false;
    EXPECT_EQ(KTApplication::Run({}), 0);
    // One warning is expected for each attach call, in start-up order.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Warning: unable to attach the the resource file 'Data\\Interface\\Default.res'",
                  "Warning: unable to attach the the resource file 'Data\\Text\\Level.res'",
                  "Warning: unable to attach the the resource file 'Data\\Sounds\\Exclamations\\actors.res'",
              }));
    // The last entry of kShutDown shows that the run went through to its end despite the failures.
    EXPECT_EQ(services.log.back(), "DestroyFrameHolder");
}

TEST_F(ApplicationTest, ASoundDeviceThatFailsShowsTheCauseThenEndsFatally)
{
    // While this object lives, a fatal report arrives as an exception the test can catch.
    testsupport::FatalThrows fatal;
    services.soundStarts = false;
    const std::string message =
        "The game can't be started because your sound device is not working. Cause: no device";
    try {
        KTApplication::Run({});
        ADD_FAILURE() << "no fatal report";
    } catch (const testsupport::FatalReport& report) {
        EXPECT_EQ(report.file, "launcher");
        EXPECT_EQ(report.line, 932);
    }
    // The box must be the last entry: no shutdown calls follow a fatal end.
    EXPECT_EQ(services.log.back(), "ShowErrorBox(window," + message + ",Error)");
    EXPECT_FALSE(Logged("StartMenuMusic"));
}

TEST_F(ApplicationTest, MissingFilesAreAskedAboutInTheGamesOwnBoxAfterTheIntro)
{
    EXPECT_EQ(KTApplication::Run({}), 0);
    // The file is opened after Run has returned, so the handler that Run installed must still be
    // in place.
    QFFile file;
    EXPECT_NE(file.Open("Data\\Nowhere.txt", QFFile::ModeRead), QFFile::ErrNone);
    EXPECT_EQ(services.log.back(), "AskRetryInGame(Data\\Nowhere.txt)");
}

}  // namespace

namespace {

TEST_F(ApplicationTest, TheWindowProcedureAnswersItsMessages)
{
    struct Case {
        KTWindowMessage message;
        bool handled;
        int32_t result;
        std::vector<std::string> log;
    } cases[] = {
        {KTWindowMessage::Paint, true, 0, {}},
        {KTWindowMessage::EraseBackground, true, 1, {}},
        {KTWindowMessage::SysKeyDown, true, 0, {}},
        {KTWindowMessage::SysKeyUp, true, 0, {}},
        {KTWindowMessage::Other, false, 0, {}},
        // Before the input and draw managers exist, activation changes nothing.
        {KTWindowMessage::ActivateApp, true, 0, {}},
        {KTWindowMessage::Destroy, true, 0, {"PostQuitMessage(0)"}},
    };
    for (const Case& c : cases) {
        services.log.clear();
        // The preset -7 is no expected answer, so a handled message that leaves the result
        // unwritten fails.
        int32_t result = -7;
        EXPECT_EQ(KTApplication::MainWindowProc(c.message, 1, result), c.handled);
        if (c.handled) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(services.log, c.log);
    }
    EXPECT_TRUE(KTApplication::IsQuitRequested());
}

// The messages are sent from the title hook, since activation has an effect only while the input
// and draw managers exist.
TEST_F(ApplicationTest, DeactivationReleasesAndActivationRestores)
{
    const std::vector<std::string> deactivation = {"UnacquireInput", "ShowSystemCursor",
                                                   "SetSoundMode(PauseAll)"};
    std::vector<std::vector<std::string>> logs;
    std::vector<bool> active;
    auto send = [&](uint32_t wParam) {
        // Clearing first makes each stored list hold the calls of one message alone.
        services.log.clear();
        int32_t result = -1;
        EXPECT_TRUE(KTApplication::MainWindowProc(KTWindowMessage::ActivateApp, wParam, result));
        EXPECT_EQ(result, 0);
        logs.push_back(services.log);
        active.push_back(KTApplication::IsActive());
    };
    services.duringTitle = [&] {
        send(0x10000);  // only the low word counts: a deactivation
        send(1);
        send(1);  // already active and not minimised
        services.minimised = true;
        send(1);  // active but minimised: restored again
        services.minimised = false;
        services.log.clear();
    };
    EXPECT_EQ(KTApplication::Run({}), 0);
    // Expected twice: for the first activation after the release, and for the one sent while
    // minimised. The activation between them must log nothing.
    std::vector<std::string> restored = {
        "RestoreWindow",       "RestoreDisplay",          "InvalidateWorldBackground", "AcquireInput",
        "ClearTranslatorKeys", "SetSoundMode(ResumeAll)", "HideSystemCursor"};
    EXPECT_EQ(logs, (std::vector<std::vector<std::string>>{deactivation, restored, {}, restored}));
    EXPECT_EQ(active, (std::vector<bool>{false, true, true, true}));
}

}  // namespace
