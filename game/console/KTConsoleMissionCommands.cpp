#include "game/console/KTConsoleMissionCommands.h"

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTMessenger.h"
#include "game/console/KTCheatConsole.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTcheatconsole";
// The end code of a mission the console ends: carried out by the next world step.
constexpr uint8_t kConsoleEnd = 1;

}  // namespace

void KTConsoleMissionCommands::OnAlarm(KTCheatConsole& console, uint32_t, const Words&)
{
    if (KTEngine* world = console.World()) world->CallReinforcements(nullptr);
}

void KTConsoleMissionCommands::OnWin(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("Mission won !");
    console.RequestLeave();
    world->DeclareMissionWon(kConsoleEnd);
}

void KTConsoleMissionCommands::OnLoose(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("Mission lost !");
    console.RequestLeave();
    world->DeclareMissionLost(kConsoleEnd);
}

void KTConsoleMissionCommands::OnReport(KTCheatConsole& console, uint32_t, const Words&)
{
    console.Print("Reporting...\n");
}

void KTConsoleMissionCommands::OnMoney(KTCheatConsole& console, uint32_t wordCount, const Words&)
{
    // The game keeps no money: the amount asked for goes nowhere.
    console.Print("Money !");
    if (wordCount >= 2) return;
    for (const char* line : {"Try also the following :", "CASH CENT", "CASH THOUSAND", "CASH TENTHOUSAND",
                             "CASH HUNDREDTHOUSAND"})
        console.Print(line);
}

void KTConsoleMissionCommands::OnFps(KTCheatConsole& console, uint32_t, const Words&)
{
    // The bus shows the overlay from its next reset on.
    KTMessenger::GetInstance()->nextDebugOverlay = true;
    console.Print("FPS displayed.");
}

void KTConsoleMissionCommands::OnUbiquity(KTCheatConsole& console, uint32_t, const Words&)
{
    console.Print("Cheat deleted. Try the new cheat AWARE!");
}

void KTConsoleMissionCommands::OnForget(KTCheatConsole& console, uint32_t, const Words&)
{
    console.Print(KTCheatConsole::Format("Checking Memory result is %d", 1));
}

void KTConsoleMissionCommands::OnDuvrenne(KTCheatConsole& console, uint32_t wordCount, const Words&)
{
    console.Print("Valid");
    if (wordCount >= 3) console.Print("Calling the memory police...");
}

void KTConsoleMissionCommands::OnAssertFalse(KTCheatConsole& console, uint32_t, const Words&)
{
    console.Print("assert( false );");
    // The crash handling is tried the way every fatal failure takes it: the release log, the
    // crash file and the end of the process.
    ReportError(true, kSource, __LINE__, "%s", AssertText);
}
