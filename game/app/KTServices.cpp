#include "game/app/KTServices.h"

#include <atomic>

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTGameDataServices.h"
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
    std::atomic<KTGameServices*> game{nullptr};
};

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
    return KTServiceSet{g_installed.startup.load(), g_installed.gameData.load(), g_installed.sprites.load(),
                        g_installed.sound.load(),   g_installed.menus.load(),    g_installed.missions.load(),
                        g_installed.game.load()};
}

void KTServices::Install(const KTServiceSet& services)
{
    g_installed.startup = services.startup;
    g_installed.gameData = services.gameData;
    g_installed.sprites = services.sprites;
    g_installed.sound = services.sound;
    g_installed.menus = services.menus;
    g_installed.missions = services.missions;
    g_installed.game = services.game;
}

void KTServices::Uninstall() { Install(KTServiceSet{}); }

KTStartupServices& KTStartupServices::Get() { return Resolve<KTStartupStandIn>(g_installed.startup); }
void KTStartupServices::Set(KTStartupServices* services) { g_installed.startup = services; }

KTGameDataServices& KTGameDataServices::Get()
{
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
void KTSpriteServices::Set(KTSpriteServices* services) { g_installed.sprites = services; }

KTSoundServices& KTSoundServices::Get() { return Resolve<KTSoundStandIn>(g_installed.sound); }
void KTSoundServices::Set(KTSoundServices* services) { g_installed.sound = services; }

KTMenuServices& KTMenuServices::Get() { return Resolve<KTMenuStandIn>(g_installed.menus); }
void KTMenuServices::Set(KTMenuServices* services) { g_installed.menus = services; }

KTMissionServices& KTMissionServices::Get() { return Resolve<KTMissionStandIn>(g_installed.missions); }
void KTMissionServices::Set(KTMissionServices* services) { g_installed.missions = services; }

KTGameServices& KTGameServices::Get() { return Resolve<KTGameServicesStandIn>(g_installed.game); }
void KTGameServices::Set(KTGameServices* services) { g_installed.game = services; }
