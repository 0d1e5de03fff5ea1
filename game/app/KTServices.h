#pragma once
// The process-wide services of the shell, kept together: start-up and a test fixture install
// and remove the whole set at once. A null entry means the seam's stand-in (KTStandIns.h); the
// game data, the sprites, the sound system and the interface have none and must be installed before they are
// used; without a mission script or a developer console installed there is none.
// Each seam's own Get and Set read and write its entry here.

class KTConsoleServices;
class KTGameDataServices;
class KTInterfaceServices;
class KTMenuServices;
class KTMissionServices;
class KTMissionWorldServices;
class KTPageServices;
class KTScriptServices;
class KTSoundServices;
class KTSpriteServices;
class KTStartupServices;

// One entry per owner.
struct KTServiceSet {
    KTStartupServices* startup = nullptr;
    KTGameDataServices* gameData = nullptr;
    KTSpriteServices* sprites = nullptr;
    KTSoundServices* sound = nullptr;
    KTMenuServices* menus = nullptr;
    KTMissionServices* missions = nullptr;
    // The running mission's seams.
    KTMissionWorldServices* world = nullptr;
    KTInterfaceServices* ui = nullptr;
    KTScriptServices* script = nullptr;
    KTPageServices* pages = nullptr;
    KTConsoleServices* console = nullptr;
};

namespace KTServices {
// What is installed now (null entries: the stand-ins).
KTServiceSet Current();
// Installs every entry of the set, null ones as the stand-in.
void Install(const KTServiceSet& services);
// Every seam back to its stand-in.
void Uninstall();
}  // namespace KTServices

// Installs a set for its own lifetime and puts back the set that was installed before.
class KTServiceScope {
public:
    explicit KTServiceScope(const KTServiceSet& services) : m_previous(KTServices::Current())
    {
        KTServices::Install(services);
    }
    ~KTServiceScope() { KTServices::Install(m_previous); }
    KTServiceScope(const KTServiceScope&) = delete;
    KTServiceScope& operator=(const KTServiceScope&) = delete;

private:
    KTServiceSet m_previous;
};
