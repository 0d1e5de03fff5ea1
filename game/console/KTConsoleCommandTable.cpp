#include "game/console/KTConsoleCommandTable.h"

#include "game/console/KTCheatConsole.h"
#include "game/console/KTConsoleReports.h"

namespace {

void OnHelp(KTCheatConsole& console, uint32_t, const std::vector<std::string>&) { console.ShowHelp(); }

}  // namespace

void KTConsoleCommandTable::Register(KTCheatConsole& console)
{
    console.AddCommand("HELP", OnHelp, "Display this help.");
    console.AddCommand("STATUS FRAMECACHE", KTConsoleReports::OnStatus,
                       "Get information about the current sprite caching system.");
    console.AddCommand("STATUS HARDWARE", KTConsoleReports::OnStatus,
                       "Get information about the hardware used.");
    console.AddCommand("STATUS SHADOW", KTConsoleReports::OnStatus,
                       "Get Information about the sprite cache.");
    console.AddCommand("STATUS PC", KTConsoleReports::OnStatusPc, "Display the current status of all PC");
    console.AddCommand("OPTIMIZE", KTConsoleReports::OnOptimize,
                       "Try to optimize the custom memory manager.");
}
