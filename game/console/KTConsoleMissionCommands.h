#pragma once
// The console's mission, campaign and system commands: reinforcements, winning and losing the
// mission (which closes the console), the frame-rate overlay, the memory and campaign reports
// that only answer, and the fatal error a developer asks for to try the crash handling.

#include <cstdint>
#include <string>
#include <vector>

class KTCheatConsole;

class KTConsoleMissionCommands {
public:
    using Words = std::vector<std::string>;
    // A fatal report's text for ASSERTFALSE.
    static constexpr const char* AssertText =
        "VERBOTEN : The developer console asked for a fatal error (ASSERTFALSE) !";

    static void OnAlarm(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnWin(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnLoose(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnReport(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnMoney(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnFps(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnUbiquity(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnForget(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnDuvrenne(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnAssertFalse(KTCheatConsole& console, uint32_t wordCount, const Words& words);
};
