/*
 * Passes the console's lines to the draw manager, or to a substitute handed to Set. The draw
 * manager is asked for anew at each call, and without one the output is dropped silently.
 */
#include "game/console/KTConsoleOverlay.h"

#include "QFLibNG/QFDrawManager.h"

namespace {

// The lines are texts of their own, never formats: a typed word cannot steer the printer.
class DrawManagerOverlay final : public KTConsoleOverlay {
public:
    void Print(const std::string& line) override
    {
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->ConsolePrint("%s", line.c_str());
    }
    void PrintMarkup(const std::string& line) override
    {
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->ConsolePrintMarkup("%s", line.c_str());
    }
    void DrawInput(uint16_t cursor, const std::string& line) override
    {
        if (QFDrawManager* draw = QFDrawManager::GetInstance())
            draw->DrawConsoleInput(cursor, "%s", line.c_str());
    }
    void Hide() override
    {
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->ShowConsole(false);
    }
};

DrawManagerOverlay g_drawManagerOverlay;
// Null stands for the draw manager's overlay, so Get has a target before any Set.
KTConsoleOverlay* g_overlay = nullptr;

}  // namespace

KTConsoleOverlay& KTConsoleOverlay::Get() { return g_overlay ? *g_overlay : g_drawManagerOverlay; }

// The pointer is kept, not owned: the caller must set null before destroying its overlay.
void KTConsoleOverlay::Set(KTConsoleOverlay* overlay) { g_overlay = overlay; }
