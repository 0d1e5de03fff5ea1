/*
 * Builds worlds of the demo mission and writes, reads and converts savegames with them. A
 * DemoSaveWorlds installs the global services that a world needs and must outlive the worlds it
 * makes; NewWorld and EndWorld bracket the use of each one. The savegame functions put a header
 * before the world's serialized part, and converting is a read into a fresh world followed by a
 * write at another version.
 */
#include "tools/DemoSaveGames.h"

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTGameDataServices.h"
#include "game/data/KTCampaignServices.h"
#include "game/data/KTSaveGameHeader.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTScriptable.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/SaveGameFiles.h"

namespace demo {

// A failure is kept in m_error instead of being thrown, and NewWorld refuses to work while it is
// set. When the tree cannot be written, nothing after it is set up.
DemoSaveWorlds::DemoSaveWorlds(const std::filesystem::path& root, bool scriptsOn, bool owned)
    : m_root(root), m_scriptsOn(scriptsOn), m_owned(owned)
{
    // A tree already there (a test's copy) is used as it is.
    if (!std::filesystem::exists(m_root / "Data") && !WriteDemoTree(m_root, m_error)) return;
    m_sprites = std::make_unique<DemoTreeSprites>(m_root);
    m_data = std::make_unique<KTCampaignServices>((m_root / "Savegames").string());
    KTGameDataServices::Set(m_data.get());
    if (m_scriptsOn && !QFSimpleVirtualMachine::Initialize((m_root / "Data" / "Levels" / "demo").string()))
        m_error = "the demo mission's script does not load";
    m_factory = std::make_unique<KTElementsFactory>();
    KTElementFactory::Set(m_factory.get());
    KTArtificialIntelligenceBase::Register();
    m_control = std::make_unique<KTElementsPlayerControl>();
}

DemoSaveWorlds::~DemoSaveWorlds()
{
    // Taken down in the reverse order of the constructor; the global pointers to the factory and
    // the services are cleared before the objects behind them are destroyed.
    m_control.reset();
    KTArtificialIntelligenceBase::Unregister();
    KTElementFactory::Set(nullptr);
    m_factory.reset();
    if (m_data) KTGameDataServices::Set(nullptr);
    m_data.reset();
    if (m_scriptsOn) QFSimpleVirtualMachine::Shutdown();
    KTScriptable::SetScriptsOn(false);
    m_sprites.reset();
    if (m_owned) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
}

bool DemoSaveWorlds::Ready(std::string& error) const
{
    error = m_error;
    return m_error.empty();
}

std::unique_ptr<KTEngine> DemoSaveWorlds::NewWorld(std::string& error)
{
    if (!Ready(error)) return nullptr;
    // The world's own sequence manager is the current one from here on.
    auto world = std::make_unique<KTEngine>(m_surfaces, 800, 600);
    KTLevelLoadSettings settings = DemoMissionSettings((m_root / "Data" / "Levels").string());
    settings.scriptsOn = m_scriptsOn;
    auto group = std::make_unique<GroupLoadHost>();
    KTLevelLoad load(*world, nullptr, settings, group.get());
    if (!load.Run()) {
        error = "the demo mission does not load";
        return nullptr;
    }
    // Filed under the world's address, since the group's records have to live as long as the world
    // loaded with them.
    m_groups[world.get()] = std::move(group);
    world->StartPathFinder();
    world->StartMission(m_scriptsOn);
    return world;
}

void DemoSaveWorlds::EndWorld(std::unique_ptr<KTEngine>& world)
{
    if (!world) return;
    world->StopPathFinder();
    // The address is kept as the map's key because the world goes first and its group records only
    // after it.
    const KTEngine* ended = world.get();
    world.reset();
    m_groups.erase(ended);
}

bool WriteWorldSaveGame(KTEngine& world, const std::string& path, uint32_t version, std::string& error)
{
    QFFile file;
    if (file.Open(path, QFFile::ModeWrite) != 0) {
        error = "cannot write " + path;
        return false;
    }
    // The version is set before anything is serialized, and the header carries the same number for
    // the reader.
    file.SetVersion(version);
    std::string header = fixtures::SaveGameHeaderBytes("GSTK", version, 0, 0, version);
    const bool written =
        file.ReadWrite(header.data(), static_cast<uint32_t>(header.size())) >= 0 && world.Serialize(file);
    file.Close();
    if (!written) error = "the world's part of " + path + " could not be written";
    return written;
}

size_t WorldScrollBlockOffset(uint32_t version)
{
    const size_t header = fixtures::SaveGameHeaderBytes("GSTK", version, 0, 0, version).size();
    // The class signature, the world time, the cheat bits, developer flag 16, the view position,
    // the camera target, its speed, the camera speed and its index.
    const size_t worldTime = version >= KTArchiveVersion::WorldTime ? 4 : 0;
    // Past the header this comes to 45 bytes, or 49 from the version that added the world time.
    // The sum must follow the order and sizes of the world's own serialization.
    return header + 16 + worldTime + 4 + 1 + 8 + 8 + 2 + 4 + 2;
}

bool ReadWorldSaveGame(KTEngine& world, const std::string& path, std::string& error)
{
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) != 0) {
        error = "cannot read " + path;
        return false;
    }
    KTSaveGameHeader header;
    if (!SerializeSaveGameHeader(file, header)) {
        error = path + ": the savegame header is refused";
        return false;
    }
    if (!world.Serialize(file)) {
        error = path + ": the world's part does not read";
        return false;
    }
    return true;
}

// The world is ended whether or not the write succeeded, so the next call can make its own.
bool WriteDemoSaveGame(DemoSaveWorlds& worlds, const std::string& path, uint32_t steps, std::string& error)
{
    std::unique_ptr<KTEngine> world = worlds.NewWorld(error);
    if (!world) return false;
    for (uint32_t i = 0; i < steps; ++i) world->Update();
    const bool written = WriteWorldSaveGame(*world, path, KTArchiveVersion::Written, error);
    worlds.EndWorld(world);
    return written;
}

bool ConvertDemoSaveGame(DemoSaveWorlds& worlds, const std::string& from, const std::string& to,
                         uint32_t version, std::string& error)
{
    // Checked before a world is built, so a refused version costs no mission load.
    if (version < KTArchiveVersion::CampaignEquipment || version > KTArchiveVersion::Written) {
        error = "archive version " + std::to_string(version) + " cannot be written";
        return false;
    }
    std::unique_ptr<KTEngine> world = worlds.NewWorld(error);
    if (!world) return false;
    // A failed read stops here, so the target file is not opened and keeps its content.
    const bool converted =
        ReadWorldSaveGame(*world, from, error) && WriteWorldSaveGame(*world, to, version, error);
    worlds.EndWorld(world);
    return converted;
}

}  // namespace demo
