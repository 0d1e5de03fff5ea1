/*
 * Holds one table of pointers through which the shell reaches its services. Each seam's Set stores
 * into its entry and its Get loads the entry anew on every call, so a change is seen by the next
 * Get. For an empty entry some seams answer with a harmless default object, while those that
 * cannot work without an owner report a fatal error. Install, Current and Uninstall treat the
 * table as a whole, which lets a scope swap a set in and put the old one back. The table owns
 * nothing: an installed object must outlive its entry and every reference handed out by Get.
 */
#include "game/app/KTServices.h"

#include <atomic>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFont.h"
#include "game/app/KTConsoleServices.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTPageServices.h"
#include "game/app/KTScriptServices.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTSpriteServices.h"

#include "game/app/KTStandIns.h"

namespace {

// Read by the input thread's callers as well: each entry on its own is atomic.
struct InstalledSet {
    std::atomic<KTStartupServices*> startup{nullptr};
    std::atomic<KTGameDataServices*> gameData{nullptr};
    std::atomic<KTSpriteServices*> sprites{nullptr};
    std::atomic<KTSoundServices*> sound{nullptr};
    std::atomic<KTMenuServices*> menus{nullptr};
    std::atomic<KTMissionServices*> missions{nullptr};
    std::atomic<KTMissionWorldServices*> world{nullptr};
    std::atomic<KTInterfaceServices*> ui{nullptr};
    std::atomic<KTScriptServices*> script{nullptr};
    std::atomic<KTPageServices*> pages{nullptr};
    std::atomic<KTConsoleServices*> console{nullptr};
};

// The atomics start from constant null pointers, so the table is ready before any constructor of a
// global object runs, and a Set made from such a constructor is not overwritten later.
InstalledSet g_installed;

template <class StandIn, class Interface>
Interface& Resolve(const std::atomic<Interface*>& entry)
{
    static StandIn standIn;
    Interface* current = entry.load();
    return current ? *current : standIn;
}

}  // namespace

KTServiceSet KTServices::Current()
{
    KTServiceSet set;
    set.startup = g_installed.startup.load();
    set.gameData = g_installed.gameData.load();
    set.sprites = g_installed.sprites.load();
    set.sound = g_installed.sound.load();
    set.menus = g_installed.menus.load();
    set.missions = g_installed.missions.load();
    set.world = g_installed.world.load();
    set.ui = g_installed.ui.load();
    set.script = g_installed.script.load();
    set.pages = g_installed.pages.load();
    set.console = g_installed.console.load();
    return set;
}

void KTServices::Install(const KTServiceSet& services)
{
    // Every entry is overwritten, also by null; nothing is merged. A set that fills only the sound
    // entry empties the other ten. To change one seam, use its own Set, or take Current, alter one
    // field and install that. References taken from Get earlier still name the old objects.
    g_installed.startup = services.startup;
    g_installed.gameData = services.gameData;
    g_installed.sprites = services.sprites;
    g_installed.sound = services.sound;
    g_installed.menus = services.menus;
    g_installed.missions = services.missions;
    g_installed.world = services.world;
    g_installed.ui = services.ui;
    g_installed.script = services.script;
    g_installed.pages = services.pages;
    g_installed.console = services.console;
}

// A default-built set has all its entries null, so this empties the table; seams without a default
// then fail on their next Get until something is installed again.
void KTServices::Uninstall() { Install(KTServiceSet{}); }

KTStartupServices& KTStartupServices::Get() { return Resolve<KTStartupStandIn>(g_installed.startup); }
void KTStartupServices::Set(KTStartupServices* services) { g_installed.startup = services; }

KTGameDataServices& KTGameDataServices::Get()
{
    // Loaded once into a local, so the test and the return see the same pointer even if another
    // thread calls Set in between. The return relies on the fatal report not coming back for a
    // null entry. The other seams that report an error follow the same pattern.
    KTGameDataServices* current = g_installed.gameData.load();
    if (!current) ReportError(true, "KTservices", __LINE__, "The game data is used before it is installed");
    return *current;
}
void KTGameDataServices::Set(KTGameDataServices* services) { g_installed.gameData = services; }

KTSpriteServices& KTSpriteServices::Get()
{
    KTSpriteServices* current = g_installed.sprites.load();
    if (!current) ReportError(true, "KTservices", __LINE__, "The sprites are used before they are installed");
    return *current;
}
// Gives an empty pointer whatever the name, so a caller that can reach this version must test the
// result before using it.
std::unique_ptr<QFFont> KTSpriteServices::GetFont(const std::string&) { return nullptr; }
void KTSpriteServices::Set(KTSpriteServices* services) { g_installed.sprites = services; }

KTSoundServices& KTSoundServices::Get()
{
    KTSoundServices* current = g_installed.sound.load();
    if (!current)
        ReportError(true, "KTservices", __LINE__, "The sound system is used before it is installed");
    return *current;
}
void KTSoundServices::Set(KTSoundServices* services) { g_installed.sound = services; }

KTMenuServices& KTMenuServices::Get()
{
    KTMenuServices* current = g_installed.menus.load();
    if (!current) ReportError(true, "KTservices", __LINE__, "The menus are used before they are installed");
    return *current;
}
void KTMenuServices::Set(KTMenuServices* services) { g_installed.menus = services; }

KTMissionServices& KTMissionServices::Get()
{
    KTMissionServices* current = g_installed.missions.load();
    if (!current)
        ReportError(true, "KTservices", __LINE__, "The missions are used before they are installed");
    return *current;
}
void KTMissionServices::Set(KTMissionServices* services) { g_installed.missions = services; }

KTMissionWorldServices& KTMissionWorldServices::Get()
{
    return Resolve<KTMissionWorldStandIn>(g_installed.world);
}
void KTMissionWorldServices::Set(KTMissionWorldServices* services) { g_installed.world = services; }

KTInterfaceServices& KTInterfaceServices::Get()
{
    KTInterfaceServices* current = g_installed.ui.load();
    if (!current) ReportError(true, "KTservices", __LINE__, "The interface is used before it is installed");
    return *current;
}
void KTInterfaceServices::Set(KTInterfaceServices* services) { g_installed.ui = services; }

KTScriptServices& KTScriptServices::Get()
{
    // Without the script host there is no mission script, and so no "PostInitialize".
    class NoMissionScript final : public KTScriptServices {
    public:
        // Answering false tells a caller that asks first to leave the handler out; the empty call
        // below covers one that does not ask.
        bool HasPostInitialize() override { return false; }
        void CallPostInitialize() override {}
    };
    static NoMissionScript none;
    KTScriptServices* current = g_installed.script.load();
    return current ? *current : none;
}
void KTScriptServices::Set(KTScriptServices* services) { g_installed.script = services; }

KTPageServices& KTPageServices::Get()
{
    KTPageServices* current = g_installed.pages.load();
    if (!current) ReportError(true, "KTservices", __LINE__, "The pages are used before they are installed");
    return *current;
}
void KTPageServices::Set(KTPageServices* services) { g_installed.pages = services; }

KTConsoleServices& KTConsoleServices::Get()
{
    // Without the developer console there is none: nothing to print on, no code to enter.
    class NoConsole final : public KTConsoleServices {
    public:
        void PrintConsoleMarkup(const std::string&) override {}
        void GiveConsoleWorld() override {}
        bool CheatConsoleKey(uint16_t) override { return false; }
        void DeleteConsole() override {}
    };
    // The object has no state, so one instance can serve every caller for as long as no console is
    // installed.
    static NoConsole none;
    KTConsoleServices* current = g_installed.console.load();
    return current ? *current : none;
}
void KTConsoleServices::Set(KTConsoleServices* services) { g_installed.console = services; }
