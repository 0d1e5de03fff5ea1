#include "game/console/KTCheatConsoleServices.h"

#include "game/console/KTCheatConsole.h"
#include "game/console/KTConsoleOverlay.h"
#include "game/world/KTEngine.h"

void KTCheatConsoleServices::PrintConsoleMarkup(const std::string& line)
{
    KTConsoleOverlay::Get().PrintMarkup(line);
}

void KTCheatConsoleServices::GiveConsoleWorld()
{
    KTCheatConsole::GetInstance()->SetWorld(KTEngine::Current());
}

bool KTCheatConsoleServices::CheatConsoleKey(uint16_t key)
{
    return KTCheatConsole::GetInstance()->OnKey(key);
}

void KTCheatConsoleServices::DeleteConsole() { KTCheatConsole::DeleteInstance(); }
