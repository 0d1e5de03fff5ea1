#pragma once
// Savegames of the demo mission, written by our own world: a demo tree in a folder of its own,
// the program's element factory, the game data's services (for the mission's block) and the
// mission script, and worlds of the demo mission (each with its own sequence manager) loaded
// and started in it. A savegame here is the header and the world's part (the demo runs
// without a campaign).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tools/SilentInterface.h"

class KTCampaignServices;
class KTElementsPlayerControl;
class KTEngine;
class KTElementsFactory;
class QFSurfaceHost;

namespace demo {

class DemoTreeSprites;
class GroupLoadHost;

class DemoSaveWorlds {
public:
    // The tree is written below root unless one is there already (root is removed with this
    // object when owned is set).
    DemoSaveWorlds(const std::filesystem::path& root, bool scriptsOn, bool owned = false);
    ~DemoSaveWorlds();
    DemoSaveWorlds(const DemoSaveWorlds&) = delete;
    DemoSaveWorlds& operator=(const DemoSaveWorlds&) = delete;

    // False, with the reason, when the tree could not be written or its script not loaded.
    bool Ready(std::string& error) const;
    // A world of the demo mission, loaded and started, the current one for the sequence
    // manager; null (with the reason) when it does not load. One world at a time.
    std::unique_ptr<KTEngine> NewWorld(std::string& error);
    // The world goes: its pathfinder stopped, no longer the current one, and the records of its
    // group with it.
    void EndWorld(std::unique_ptr<KTEngine>& world);
    const std::filesystem::path& Root() const { return m_root; }
    // The surfaces the worlds made from now on draw into (none by default).
    void SetSurfaces(QFSurfaceHost* surfaces) { m_surfaces = surfaces; }

private:
    // The characters' records bind their portraits through an interface; outside the program
    // there is none, so a silent one stands in (unless one is installed).
    fixtures::SilentInterfaceScope m_ui;
    std::filesystem::path m_root;
    bool m_scriptsOn;
    bool m_owned;
    std::string m_error;
    std::unique_ptr<DemoTreeSprites> m_sprites;
    std::unique_ptr<KTCampaignServices> m_data;
    std::unique_ptr<KTElementsFactory> m_factory;
    std::unique_ptr<KTElementsPlayerControl> m_control;
    QFSurfaceHost* m_surfaces = nullptr;
    // The group's records of each world not ended yet.
    std::map<const KTEngine*, std::unique_ptr<GroupLoadHost>> m_groups;
};

// The savegame of the world at the archive version: the header (mission 0, stamp 0) and the
// world's part. False, with the reason, when a part fails.
bool WriteWorldSaveGame(KTEngine& world, const std::string& path, uint32_t version, std::string& error);
// Where the world's scroll block starts in a savegame written so at the version.
size_t WorldScrollBlockOffset(uint32_t version);

// Reads a savegame written so into the world; the file's own version governs. False, with the
// reason, when it is refused or a part fails.
bool ReadWorldSaveGame(KTEngine& world, const std::string& path, std::string& error);

// The golden demo savegame: the demo mission after the steps, written at the current version.
bool WriteDemoSaveGame(DemoSaveWorlds& worlds, const std::string& path, uint32_t steps, std::string& error);
// A savegame read into a fresh demo world and written again at the version (10 to the current).
bool ConvertDemoSaveGame(DemoSaveWorlds& worlds, const std::string& from, const std::string& to,
                         uint32_t version, std::string& error);

}  // namespace demo
