/*
 * Takes the program from its arguments to its exit code and answers the main window's messages.
 * Run settles the launch settings first, then calls StartUp, the main loop and ShutDown in that
 * order, with the work itself done by the service singletons. Four flags at file level tie this to
 * MainWindowProc: one asks for the end, one says whether the game is active, and two say which
 * objects exist, so that an activation message leaves alone what has not been made yet.
 */
#include "game/app/KTApplication.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMainLoop.h"
#include "game/app/KTMenuServices.h"
#include "game/app/KTMissionServices.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTSpriteServices.h"
#include "game/app/KTStartupServices.h"
#include "platform/PlatformInstanceLock.h"

namespace {

// Atomic, so that one thread may set these two while another reads them.
std::atomic<bool> g_quit{false};
std::atomic<bool> g_active{false};
// What the window procedure may touch: set as the objects are made, cleared as they go.
bool g_inputAndDrawManagers = false;
// Separate from the flag above because the sound is made much later in StartUp; an activation in
// between must leave it out.
bool g_soundExists = false;

const char* const kResourceFiles[] = {
    "Data\\Interface\\Default.res",
    "Data\\Text\\Level.res",
    "Data\\Sounds\\Exclamations\\actors.res",
};

// Reads the options up to the first argument that is none (an empty one too); false when the
// program should end right after them, with exitCode. The arguments come one by one as the
// system passed them, so no splitting at blanks is needed and a plain start has none.
bool HandleCommandLine(const std::vector<std::string>& given, int32_t& exitCode)
{
    // The parser takes writable char pointers, hence the copy. The pointers lead into these
    // strings, so texts must not change size after this.
    std::vector<std::string> texts(given);
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    int32_t count = static_cast<int32_t>(arguments.size());
    // The loop has no step of its own: it relies on ParseCommandLineOption to move index past each
    // option it accepts.
    for (int32_t index = 0; index < count;) {
        if (!ParseCommandLineOption(arguments.data(), index, count)) {
            std::printf("Invalid arguments %s on command line\n", arguments[index]);
            std::fflush(stdout);
            break;
        }
    }
    // Comes before both early returns, so a start that ends right after its options runs it too.
    WriteVersionToRegistry();
    if (g_launchSettings.leaveAfterOptions) {
        exitCode = 0;
        return false;
    }
    if (g_launchSettings.versionQuery != 0) {
        const uint16_t answers[] = {g_launchSettings.majorVersion, g_launchSettings.minorVersion,
                                    g_launchSettings.buildNumber};
        // versionQuery counts from 1 and must not exceed 3 here: 1 answers with the major version,
        // 2 with the minor, 3 with the build number.
        exitCode = answers[g_launchSettings.versionQuery - 1];
        return false;
    }
    return true;
}

void StartUp()
{
    KTStartupServices& startup = KTStartupServices::Get();
    KTGameDataServices& data = KTGameDataServices::Get();
    KTSoundServices& sound = KTSoundServices::Get();

    KTSpriteServices::Get().CreateFrameHolder();
    startup.CreateInputManager();
    startup.LoadWindowIcon(103);
    startup.CreateDrawManager(g_launchSettings.fullScreen);
    startup.InitializeInput(69);
    // From here on MainWindowProc acts on activation messages; until now it has swallowed them.
    g_inputAndDrawManagers = true;
    data.LoadPlayerProfiles();
    startup.CreateResourceManager();
    startup.CreateThreadedInput();

    float width = 0, height = 0;
    data.GetScreenSize(width, height);
    const int32_t screenWidth = static_cast<int32_t>(width), screenHeight = static_cast<int32_t>(height);
    startup.InitializeDisplay(screenWidth, screenHeight, 1);
    startup.HideSystemCursor();
    startup.SetWindowTitle("Marrowgate");
    startup.ShowStartPicture("Data\\Interface\\Start.sxt");
    KTSpriteServices::Get().LoadSpriteBank();
    // Fixed line numbers on purpose, one per resource file (893, 894, 895): the release log
    // names each file's failure the same way in every build.
    int32_t line = 893;
    for (const char* name : kResourceFiles) {
        if (!startup.AttachResourceFile(name))
            ReportError(false, "launcher", line, "Warning: unable to attach the the resource file '%s'",
                        name);
        // Counts files that attach as well, which ties each number to its file: if only Level.res
        // fails, the log says 894.
        ++line;
    }
    data.CreateCampaign();
    KTMenuServices::Get().LoadExclamations();

    sound.CreateSound();
    // Raised once the object exists, without waiting for Initialize to succeed.
    g_soundExists = true;
    std::string cause;
    if (!sound.Initialize(cause)) {
        std::string message =
            "The game can't be started because your sound device is not working. Cause: " + cause;
        startup.ShowErrorBox(true, message, "Error");
        // A fixed source and line on purpose: the crash file names this failure the same way in
        // every build.
        ReportError(true, "launcher", 932, "%s", message.c_str());
    }
    sound.StartMenuMusic();
    // If the input cannot be acquired the game starts inactive, and the next activation message
    // takes the full restore path in MainWindowProc.
    KTApplication::SetActive(startup.AcquireInput());

    startup.AttachCursor(0);
    startup.SetThreadDrawing(true);
    startup.SetCursorPosition(0, 0);
    startup.StartInputThread();
    startup.SetCursor(CursorId::Pointer, true);
    startup.SetCursorPosition(screenWidth / 2, screenHeight / 2);
    // Drops any request to leave that was raised during the steps above, so that it does not carry
    // over into the main loop.
    g_launchSettings.leaveRequest = false;

    // This system box serves for the slide show, which runs in its own 640 by 480 mode. The
    // in-game question takes over below, once the normal screen size is back.
    SetFileNotFoundCallback(
        [](const std::string& name) { return KTStartupServices::Get().AskRetryInSystemBox(name); });
    startup.SetCursorOn(false);
    startup.SetDisplayMode(640, 480, 16);
    startup.PlaySlideShow("Slideshow_in.pak", 4);
    startup.SetDisplayMode(screenWidth, screenHeight, 16);
    startup.SetCursorOn(true);
    SetFileNotFoundCallback(
        [](const std::string& name) { return KTMenuServices::Get().AskRetryInGame(name); });
    sound.SetMode(SoundMode::Menu, false);
}

void ShutDown()
{
    KTStartupServices& startup = KTStartupServices::Get();
    startup.SetCursorOn(false);
    startup.StopInputThread();
    startup.DeleteResourceManager();
    KTSoundServices::Get().DestroySound();
    g_soundExists = false;
    // Cleared before the two managers go, so that an activation message arriving during their
    // removal no longer reaches them.
    g_inputAndDrawManagers = false;
    startup.DeleteInputManager();
    startup.DestroyDrawManager();
    KTMenuServices::Get().DestroyLocalizedResources();
    startup.ReleaseWindowIcon();
    KTGameDataServices::Get().DestroyCampaign();
    KTSpriteServices::Get().DestroyFrameHolder();
}

}  // namespace

// Returns 0 after a normal game or when another copy holds the lock, the options' own exit code
// when they end the program, and -1 when DirectX is too old. These early returns all come before
// StartUp, so they need no ShutDown.
int32_t KTApplication::Run(const std::vector<std::string>& arguments)
{
    KTStartupServices& startup = KTStartupServices::Get();
    startup.SeedRandom(static_cast<uint32_t>(std::time(nullptr)));

    // A second copy ends at once, before it has made anything. When the lock cannot be taken
    // at all there is no way to tell, and the game runs.
    platform::InstanceLock instance;
    if (instance.Acquire(kInstanceLockName) == platform::InstanceLock::Result::HeldElsewhere) return 0;

    startup.SwitchScreenSaverOff();
    // Must come before HandleCommandLine, or the defaults would overwrite what the options set;
    // the folder check below reads these settings too.
    g_launchSettings.SetDefaults();
    SelectLanguage();
    if (!FileExists(g_launchSettings.savegameFolder)) CreateDirectoryByName(g_launchSettings.savegameFolder);

    int32_t exitCode = 0;
    if (!HandleCommandLine(arguments, exitCode)) return exitCode;

    if (startup.GetDirectXVersion() < 0x700) {
        startup.ShowErrorBox(false, "Please Install a newer version of DirectX", "Error");
        return -1;
    }

    StartUp();
    KTMainLoop loop;
    loop.Run();
    ShutDown();
    return 0;
}

// True means the message is dealt with and result holds the answer; false leaves it to the caller.
// Only ActivateApp gets past the switch.
bool KTApplication::MainWindowProc(KTWindowMessage message, uint32_t wParam, int32_t& result)
{
    KTStartupServices& startup = KTStartupServices::Get();
    result = 0;
    switch (message) {
        case KTWindowMessage::Destroy:
            RequestQuit();
            startup.PostQuitMessage(0);
            return true;
        case KTWindowMessage::Paint:
            return true;  // nothing to validate: the game redraws every frame
        case KTWindowMessage::EraseBackground:
            // A nonzero answer tells Windows that the background has been erased.
            result = 1;
            return true;
        case KTWindowMessage::SysKeyDown:
        case KTWindowMessage::SysKeyUp:
            return true;
        case KTWindowMessage::ActivateApp:
            break;
        case KTWindowMessage::Other:
            return false;
    }
    if (!g_inputAndDrawManagers) return true;
    // The low word of wParam is zero when the application is losing activation, nonzero when it
    // gains it.
    if ((wParam & 0xffffu) == 0) {
        SetActive(false);
        startup.UnacquireInput();
        startup.ShowSystemCursor();
        if (g_soundExists) KTSoundServices::Get().SetMode(SoundMode::PauseAll, false);
        return true;
    }
    // A repeated activation changes nothing, but a minimised window is restored even if the active
    // flag is still set.
    if (IsActive() && !startup.IsWindowMinimised()) return true;
    SetActive(true);
    startup.RestoreWindow();
    startup.RestoreDisplay();
    KTMissionServices::Get().InvalidateWorldBackground();
    startup.AcquireInput();
    // Input was given up while the game was inactive, so a key let go in that time could otherwise
    // still count as held.
    KTMissionServices::Get().ClearTranslatorKeys();
    if (g_soundExists) KTSoundServices::Get().SetMode(SoundMode::ResumeAll, false);
    startup.HideSystemCursor();
    return true;
}

bool KTApplication::IsQuitRequested() { return g_quit.load(); }
void KTApplication::RequestQuit() { g_quit.store(true); }
bool KTApplication::IsActive() { return g_active.load(); }
void KTApplication::SetActive(bool active) { g_active.store(active); }
// Changes only the flag and makes no managers; with true, MainWindowProc will call the services on
// the next activation.
void KTApplication::SetManagersReady(bool ready) { g_inputAndDrawManagers = ready; }
// Puts all four flags back to their starting values but destroys nothing, so objects that still
// exist would get no more activation messages.
void KTApplication::ResetFlags()
{
    g_quit.store(false);
    g_active.store(false);
    g_inputAndDrawManagers = false;
    g_soundExists = false;
}
