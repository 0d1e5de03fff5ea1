#include "game/world/KTWorldServices.h"

#include "game/data/KTStateHuman.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTPageServices.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/data/KTSaveGameThumbnail.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTGreyZone.h"
#include "game/navigation/KTPathFinder.h"
#include "game/world/KTWorldGlobals.h"

void KTWorldLoadHost::Print(const char* text)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (draw && draw->IsConsoleOpen()) draw->ConsolePrint("%s", text);
}

void KTWorldLoadHost::Advance(float step) { KTPageServices::Get().AdvanceLoadingProgress(step); }

void KTWorldLoadHost::AssignGroup(const std::vector<KTCharacterSlot*>& slots)
{
    // Each placed member moves the loading screen on.
    if (KTCampaign* campaign = KTCampaign::GetInstance())
        campaign->AssignGroupToMission(
            slots, [](float step) { KTPageServices::Get().AdvanceLoadingProgress(step); });
}

KTWorldServices::KTWorldServices() = default;

KTWorldServices::~KTWorldServices() { DeleteWorld(); }

void KTWorldServices::CreateWorld()
{
    DeleteWorld();
    if (QFDrawManager* draw = QFDrawManager::GetInstance())
        m_surfaces = std::make_unique<QFDrawManagerSurfaces>(*draw);
    BuildWorld();
}

void KTWorldServices::BuildWorld()
{
    float width = 800.0f, height = 600.0f;
    // The player's graphic configuration; a world built without the game data (tests) takes
    // the default screen.
    if (KTGameDataServices* data = KTServices::Current().gameData) data->GetScreenSize(width, height);
    // The interface's play ground, when its layout names one, is where the map shows; a world
    // built without an interface (the tools, tests) takes the whole screen.
    KTInterfaceServices* ui = KTServices::Current().ui;
    const QFGeoBoundingBox2D ground = ui ? ui->GetPlayGround() : QFGeoBoundingBox2D();
    if (ground.IsValid()) {
        width = ground.max.x - ground.min.x;
        height = ground.max.y - ground.min.y;
    }
    KTWorldCompanions built = companions;
    built.start = &m_start;
    m_world = std::make_unique<KTEngine>(m_surfaces.get(), static_cast<uint16_t>(width),
                                         static_cast<uint16_t>(height), built);
    if (ground.IsValid()) m_world->View().SetScreenOffset(ground.min);
    m_start.SetWorld(m_world.get());
    KTMessengerWorld::Set(this);
}

void KTWorldServices::DeleteWorld()
{
    if (KTMessengerWorld::Get() == this) KTMessengerWorld::Set(nullptr);
    m_start.SetWorld(nullptr);
    m_world.reset();
    m_surfaces.reset();
    m_mission = nullptr;
    m_mobileSoundsStarted = false;
}

namespace {

const KTMissionProfile* ProfileOf(KTMissionEntry* entry)
{
    auto* mission = static_cast<KTMission*>(entry);
    return mission ? mission->GetProfile() : nullptr;
}

}  // namespace

// The mission file and its compiled script share their base name.
std::string KTWorldServices::GetScriptName(KTMissionEntry* mission)
{
    const KTMissionProfile* profile = ProfileOf(mission);
    return profile ? profile->missionFileName : std::string();
}

std::string KTWorldServices::GetProtoLevelName(KTMissionEntry* mission)
{
    const KTMissionProfile* profile = ProfileOf(mission);
    return profile ? profile->protoLevelName : std::string();
}

void KTWorldServices::LoadLevel(KTMissionEntry* entry) { LoadMissionLevel(entry, true); }

void KTWorldServices::LoadMissionLevel(KTMissionEntry* entry, bool missionRecords)
{
    if (!m_world) CreateWorld();
    m_mission = entry;
    const KTMissionProfile* profile = ProfileOf(entry);
    if (!profile) return;  // an empty mission: nothing to load
    KTLevelLoadSettings settings;
    if (!g_launchSettings.levelsFolder.empty()) settings.folder = g_launchSettings.levelsFolder;
    settings.protoLevelName = profile->protoLevelName;
    settings.missionFileName = profile->missionFileName;
    settings.lightValue = profile->ambientLight;
    settings.scriptsOn = g_launchSettings.scriptsOn;
    settings.missionRecords = missionRecords;
    settings.elementDisplaySwitch = KTEngine::GraphicConfig().elementDisplaySwitch;
    if (KTCampaign* campaign = KTCampaign::GetInstance()) settings.sideVariant = campaign->GetSide();
    // The floors' band height and gap come from the mission's profile.
    m_world->View().SetBands(profile->bandHeight, profile->bandGap);
    // The grey zones' tints by the side played.
    m_world->missionSideValues = profile->colours;
    m_world->campaignSideVariant = settings.sideVariant;
    KTGreyZone::SetTintColours(m_world->GetMissionSideValue(0), m_world->GetMissionSideValue(1));
    KTLevelLoad load(*m_world, m_surfaces.get(), settings, &m_loadHost);
    load.Run();
}

bool KTWorldServices::WriteThumbnail(QFFile& file)
{
    return m_world && m_world->thumbnail && KTSaveGameThumbnail::Write(file, *m_world->thumbnail);
}

void KTWorldServices::RefreshElementsConfig()
{
    if (m_world) m_world->RefreshElementsConfig();
}

void KTWorldServices::StartMission()
{
    if (m_world) m_world->StartMission(g_launchSettings.scriptsOn);
}

EndCode KTWorldServices::UpdateWorld() { return m_world ? m_world->Update() : EndCode::None; }

void KTWorldServices::UpdateView()
{
    if (m_world) m_world->UpdateView();
}

void KTWorldServices::UpdateDragDrop()
{
    if (m_world) m_world->UpdateDragDrop();
}

uint32_t KTWorldServices::SlowedWorldTicks() { return m_world ? m_world->Reserve() : 0; }

uint32_t KTWorldServices::GetWorldTickCount() { return m_world ? m_world->TickCount() : 0; }

void KTWorldServices::StartPathFinder()
{
    if (m_world) m_world->StartPathFinder();
}

void KTWorldServices::StopPathFinder()
{
    if (m_world) m_world->StopPathFinder();
}

bool KTWorldServices::SerializeWorld(QFFile& file)
{
    if (!m_world) return false;
    return file.IsReading() ? ReadIntoFreshWorld(file) : SerializeWorldPart(*m_world, file);
}

bool KTWorldServices::SerializeWorldPart(KTEngine& world, QFFile& file) { return world.Serialize(file); }

bool KTWorldServices::ReadIntoFreshWorld(QFFile& file)
{
    // The fresh level's start books the mission's counters anew; the savegame's campaign
    // brings its own, and a failed read keeps the running mission's.
    KTCampaign* campaign = KTCampaign::GetInstance();
    const int32_t missionScore = campaign ? campaign->GetMissionScore() : 0;
    const uint32_t saveBonus = campaign ? campaign->GetSaveBonus() : 0;

    // Every pathfinder's thread waits on the one program-wide wake-up event, which wakes a
    // single waiter: only one world's thread may run. The running world's waits, its requests
    // kept, until that world runs again.
    const bool searching = m_world->PathFinder().State() != KTPathFinder::Stopped;
    m_world->StopPathFinder();
    KTWorldGlobals running = KTWorldGlobals::Take();
    std::unique_ptr<KTEngine> runningWorld = std::move(m_world);
    KTMessenger* bus = KTMessenger::GetInstance();

    // The steps of a mission start. The fresh world hears the bus in the running one's place:
    // the running world never sees the fresh one's elements.
    BuildWorld();
    bus->ReplaceListener(runningWorld.get(), m_world.get());
    LoadMissionLevel(m_mission, false);
    InitMembers();
    StartPathFinder();
    // Without the script's Initialize: the savegame brings the script's values, and its opening
    // pages (popups, dialogues) were shown when the mission first started.
    if (m_world) m_world->StartMission(false);
    if (campaign) {
        campaign->SetMissionScore(missionScore);
        campaign->SetSaveBonus(saveBonus);
    }

    const bool read = SerializeWorldPart(*m_world, file);
    KTWorldGlobals fresh = KTWorldGlobals::Take();
    // The world that goes is taken apart with its own globals in place, which its members'
    // teardown reads and clears.
    std::unique_ptr<KTEngine> leaving = read ? std::move(runningWorld) : std::move(m_world);
    KTWorldGlobals& leavingGlobals = read ? running : fresh;
    KTWorldGlobals& stayingGlobals = read ? fresh : running;
    if (!read) {
        m_world = std::move(runningWorld);
        bus->ReplaceListener(leaving.get(), m_world.get());
    }
    leavingGlobals.Put();
    m_start.SetWorld(leaving.get());
    leaving->StopPathFinder();
    leaving.reset();
    stayingGlobals.Put();
    m_start.SetWorld(m_world.get());
    KTMessengerWorld::Set(this);
    if (!read && searching) m_world->StartPathFinder();
    if (read && m_mobileSoundsStarted) m_world->StartMobileSounds();
    return read;
}

int32_t KTWorldServices::GetElementId(KTElement* element)
{
    KTWorldElement* found = Find(element);
    return found ? found->Id() : -1;
}

KTElement* KTWorldServices::FindElement(int32_t id)
{
    KTWorldElement* found = m_world && id != -1 ? m_world->FindById(id) : nullptr;
    return found ? found->AsElement() : nullptr;
}

std::vector<KTElement*> KTWorldServices::GetPlayerCharacters()
{
    std::vector<KTElement*> out;
    for (uint32_t i = 0; i < GetPCCount(); ++i)
        if (KTElement* pc = GetPC(i)) out.push_back(pc);
    return out;
}

int32_t KTWorldServices::GetElementClass(KTElement* element)
{
    KTWorldElement* found = Find(element);
    return found ? static_cast<int32_t>(KTElementKind::ClassOf(found->Kind())) : 0;
}

uint32_t KTWorldServices::GetPCCount()
{
    return m_world ? static_cast<uint32_t>(m_world->PlayerCharacters().size()) : 0;
}

KTElement* KTWorldServices::GetPC(uint32_t index)
{
    if (!m_world || index >= m_world->PlayerCharacters().size()) return nullptr;
    KTWorldElement* pc = m_world->FindById(m_world->PlayerCharacters()[index]);
    return pc ? pc->AsElement() : nullptr;
}

// Health and states are the characters' own; until their class lands every one is ready.
bool KTWorldServices::IsPCReady(KTElement* element)
{
    const KTWorldElement* found = Find(element);
    return found && found->IsReady();
}

bool KTWorldServices::AreAllPCsOut() { return m_world && m_world->AreAllPCsOut(); }

bool KTWorldServices::GetLostPCName(std::u16string& name)
{
    const KTWorldElement* lost = m_world ? m_world->FindById(m_world->GetLostPC()) : nullptr;
    if (!lost) return false;
    const KTStateHuman* record = lost->CharacterRecord();
    name = record ? record->GetName() : std::u16string();
    return true;
}

bool KTWorldServices::IsSelected(KTElement* element)
{
    KTWorldElement* found = Find(element);
    if (!found || !m_world) return false;
    for (int32_t id : m_world->Selection())
        if (id == found->Id()) return true;
    return false;
}

uint32_t KTWorldServices::GetSelectionCount()
{
    return m_world ? static_cast<uint32_t>(m_world->Selection().size()) : 0;
}

KTWorldElement* KTWorldServices::Find(KTElement* element) const
{
    if (!element || !m_world) return nullptr;
    for (KTWorldElement* e : m_world->Elements())
        if (e->AsElement() == element) return e;
    return nullptr;
}
