/*
 * Connects the mission's console calls to the shared console and its overlay, and owns the debug
 * drawing kit. The kit is replaced whenever the world is handed over and dropped with the console
 * or this object.
 */
#include "game/console/KTCheatConsoleServices.h"

#include "QFLibNG/QFDrawManager.h"
#include "game/console/KTCheatConsole.h"
#include "game/console/KTConsoleOverlay.h"
#include "game/console/KTDebugDraw.h"
#include "game/world/KTEngine.h"

KTCheatConsoleServices::KTCheatConsoleServices() = default;

KTCheatConsoleServices::~KTCheatConsoleServices() { DeleteDebugDraw(); }

void KTCheatConsoleServices::PrintConsoleMarkup(const std::string& line)
{
    KTConsoleOverlay::Get().PrintMarkup(line);
}

void KTCheatConsoleServices::GiveConsoleWorld()
{
    KTCheatConsole::GetInstance()->SetWorld(KTEngine::Current());
    // The old kit goes first; without a draw manager none replaces it.
    DeleteDebugDraw();
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
        m_debugDraw = std::make_unique<KTDebugDraw>(*draw);
        KTLevelDebugDraw::SetCurrent(m_debugDraw.get());
    }
}

bool KTCheatConsoleServices::CheatConsoleKey(uint16_t key)
{
    return KTCheatConsole::GetInstance()->OnKey(key);
}

void KTCheatConsoleServices::DeleteConsole()
{
    KTCheatConsole::DeleteInstance();
    DeleteDebugDraw();
}

void KTCheatConsoleServices::DeleteDebugDraw()
{
    // The level's pointer is cleared before the kit is freed, and only if it still refers to this
    // one, so another installed kit stays.
    if (KTLevelDebugDraw::Current() == m_debugDraw.get()) KTLevelDebugDraw::SetCurrent(nullptr);
    m_debugDraw.reset();
}
