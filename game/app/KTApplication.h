#pragma once
// The program's entry: refuses to run twice, fills the launch settings, answers the options
// that only report or write something, creates the engine objects in a fixed order, leads the
// player through the main loop and destroys everything in a fixed order.

#include <cstdint>
#include <string>
#include <vector>

// The window messages the game's window procedure handles; any other is Other.
enum class KTWindowMessage { Destroy, Paint, EraseBackground, ActivateApp, SysKeyDown, SysKeyUp, Other };

class KTApplication {
public:
    // arguments are the program's arguments after its name, one entry each (a plain start has
    // none). Returns the process exit code.
    static int32_t Run(const std::vector<std::string>& arguments);

    // The quit flag: set when the window is destroyed or the player quits from the campaign
    // map; every loop of the game ends when it is set.
    static bool IsQuitRequested();
    static void RequestQuit();
    // The application-active flag: true while the game has the focus and is not minimised.
    static bool IsActive();
    static void SetActive(bool active);
    // The procedure of the game's window. False for a message it leaves to the default
    // procedure; else result holds its answer. For ActivateApp, wParam's low word is non-zero
    // for an activation.
    static bool MainWindowProc(KTWindowMessage message, uint32_t wParam, int32_t& result);

    // Tests start every run from cleared flags.
    static void ResetFlags();
    // Whether the input and draw managers are up, so that the window procedure's activations
    // reach them: start-up sets it, and so does a test that made them itself.
    static void SetManagersReady(bool ready);

    // The name of the instance lock in the configuration folder.
    static constexpr const char* kInstanceLockName = "marrowgate";
};
