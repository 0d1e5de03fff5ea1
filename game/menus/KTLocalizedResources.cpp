/*
 * Answers text queries in two steps: a record from a localized table gives a resource id, then the
 * resource manager gives that resource's numbered string. Mission records are read lazily, as the
 * mission queries all go through GetMissionResource; actor records come in by LoadExclamations,
 * which also lists them for the sound system. The constructor publishes the object in g_instance
 * and in both base-class registries, and the destructor withdraws it, so queries from outside
 * belong between the two.
 */
#include "game/menus/KTLocalizedResources.h"

#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTProfileManager.h"
#include "game/sound/KTSound.h"

namespace {

// Set by the constructor, not by GetInstance: an instance built directly is the one GetInstance
// hands out, and g_made then stays empty.
KTLocalizedResources* g_instance = nullptr;
// The instance GetInstance made, destroyed by DestroyInstance.
std::unique_ptr<KTLocalizedResources> g_made;

bool IsLetterOrDigit(char c)
{
    // Explicit ranges keep the answer independent of the locale and simply refuse negative char
    // values.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string KTIdCharacters(uint32_t id)
{
    std::string chars;
    // Takes the lowest byte first and stops at a zero byte: 0x00434241 gives "ABC", and id 0 gives
    // an empty string.
    for (uint32_t rest = id; (rest & 0xFF) != 0; rest >>= 8) chars += static_cast<char>(rest & 0xFF);
    return chars;
}

bool KTIsFileId(uint32_t id)
{
    const std::string chars = KTIdCharacters(id);
    // With fewer than four characters, the shift brings down the zero byte that ended them and
    // whatever lies above it, which must all be zero. 0x00430041 yields "A", but shifted by 8 it
    // leaves 0x4300 and is refused. The size test also avoids a shift by 32, which is undefined
    // for this type.
    if (chars.empty() || (chars.size() < 4 && (id >> (8 * chars.size())) != 0)) return false;
    for (char c : chars)
        if (!IsLetterOrDigit(c)) return false;
    return true;
}

bool KTPlayMissionVoice(const std::string& path, const char* source, const char* page)
{
    // The search works on a copy, so the warning and PlayDialogue use the caller's path whatever
    // the search does to its argument.
    std::string found = path;
    if (FindInSearchPaths(found, false) < 0) {
        ReportError(false, source, __LINE__, "The %s's voice \"%s\" is missing: the page stays silent", page,
                    path.c_str());
        return false;
    }
    // Without a sound system nothing plays, yet the result is still true: it tells that the file
    // was found.
    if (KTSound* sound = KTSound::GetInstance()) sound->PlayDialogue(path);
    return true;
}

KTLocalizedResources& KTLocalizedResources::GetInstance()
{
    // The constructor fills g_instance, which makes the dereference below valid; g_made merely
    // holds the ownership.
    if (!g_instance) g_made = std::make_unique<KTLocalizedResources>();
    return *g_instance;
}

void KTLocalizedResources::DestroyInstance() { g_made.reset(); }

KTLocalizedResources::KTLocalizedResources()
{
    g_instance = this;
    KTExclamationTable::Set(this);
    KTMissionResources::Set(this);
}

KTLocalizedResources::~KTLocalizedResources()
{
    KTMissionResources::Set(nullptr);
    KTExclamationTable::Set(nullptr);
    if (g_instance == this) g_instance = nullptr;
}

// Call this once the profile manager holds its tables, since the actor ids are gathered from them.
void KTLocalizedResources::LoadExclamations()
{
    const std::string folder = g_launchSettings.soundsFolder + kExclamationsFolder;
    KTProfileManager* profiles = KTProfileManager::GetInstance();
    std::vector<uint32_t> ids;
    for (const auto& profile : profiles->GetSoldierTable()) ids.push_back(profile->actorTableId);
    for (const auto& profile : profiles->GetCivilianTable()) ids.push_back(profile->actorTableId);
    // An id that is not a plain name would lead the file name elsewhere: it has no lines.
    for (uint32_t id : ids)
        if (KTIsFileId(id)) m_actors.Load(id, folder);

    // Rebuilt from the whole actor table, so whatever it holds by now, from this call or an
    // earlier one, is listed once and in table order.
    m_entries.clear();
    for (int32_t i = 0; i < m_actors.Count(); ++i) {
        const KTActorLines& lines = m_actors.EntryAt(uint32_t(i));
        m_entries.push_back(KTExclamationEntry{lines.id, lines.wordB, lines.lines});
    }
}

uint32_t KTLocalizedResources::Resolve(uint32_t missionId)
{
    // The result stays 0 without a campaign or a current mission. KTIsFileId refuses 0, so
    // LoadMissionResource then reads nothing and warns.
    if (missionId != 0) return missionId;
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    return mission ? mission->GetId() : 0;
}

KTMissionResourceDescription* KTLocalizedResources::GetMissionResource(uint32_t missionId)
{
    const uint32_t id = Resolve(missionId);
    // A failed load is not remembered: the next query for that id searches the folders and warns
    // again.
    if (!m_missions.Find(id)) LoadMissionResource(id);
    return m_missions.Find(id);
}

bool KTLocalizedResources::LoadMissionResource(uint32_t missionId)
{
    // The text folder first, then each language folder below it, as a look-up from inside the
    // text folder would find the file; the process's working directory stays as it is.
    bool loaded = false;
    if (KTIsFileId(missionId)) {
        std::string name;
        m_missions.MakeFileName(name, missionId);
        const std::string textFolder = std::string(kTextFolder) + "\\";
        // With a search path "English" the order is "Data\Text\", then "Data\Text\English\".
        std::vector<std::string> folders{textFolder};
        for (const std::string& path : GetSearchPaths()) folders.push_back(textFolder + path + "\\");
        for (const std::string& folder : folders) {
            if (!FileExists(folder + name)) continue;
            loaded = m_missions.Load(missionId, folder);
            // The first folder that has the file decides, even if reading it fails; later folders
            // are not tried.
            break;
        }
    }
    if (!loaded)
        ReportError(false, "KTLocalizedResources", __LINE__,
                    "Warning: unable to load the resource description for the mission '%s'\n",
                    KTIdCharacters(missionId).c_str());
    return loaded;
}

void KTLocalizedResources::ReleaseMissionResource(uint32_t missionId)
{
    // Id 0 is resolved now, not as it was at loading: once the campaign has moved on, the earlier
    // mission's record must be released by its own id.
    m_missions.Remove(Resolve(missionId));
}

void KTLocalizedResources::ResourceText(std::u16string& text, uint32_t resource, uint32_t number)
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    std::u16string found;
    if (resources && resources->GetText(resource, number, found))
        text = found;
    else
        text = kInvalidResource;
}

void KTLocalizedResources::GetMissionText(std::u16string& text, uint32_t number, uint32_t missionId)
{
    const KTMissionResourceDescription* mission = GetMissionResource(missionId);
    if (!mission)
        text = kNoMissionResource;
    else
        ResourceText(text, mission->textTable, number);
}

// Kinds 0 and 2 share the resource words[1] and differ in the string number, 0 and 1; kind 1 takes
// string 0 of words[3].
void KTLocalizedResources::GetMissionTitle(std::u16string& text, int32_t kind, uint32_t missionId)
{
    const KTMissionResourceDescription* mission = GetMissionResource(missionId);
    if (!mission) {
        text = kNoMissionResource;
        return;
    }
    switch (kind) {
        case 0:
            ResourceText(text, mission->words[1], 0);
            break;
        case 1:
            ResourceText(text, mission->words[3], 0);
            break;
        case 2:
            ResourceText(text, mission->words[1], 1);
            break;
        default:
            text = kInvalidResource;
            break;
    }
}

int32_t KTLocalizedResources::GetMissionResourceHandle(uint32_t missionId)
{
    const KTMissionResourceDescription* mission = GetMissionResource(missionId);
    return mission ? static_cast<int32_t>(mission->value) : -1;
}

// The tests run from the outside in, so the answer names the first thing lacking: description,
// table or string. The caller's text changes on Found alone.
KTPageServices::PopupText KTLocalizedResources::GetPopupText(uint32_t number, std::u16string& text)
{
    const KTMissionResourceDescription* mission = GetMissionResource(0);
    if (!mission) return KTPageServices::PopupText::NoTexts;
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (!resources || !resources->ResourceExists(mission->groupHead))
        return KTPageServices::PopupText::TableNotLoaded;
    std::u16string found;
    if (!resources->GetText(mission->groupHead, number, found)) return KTPageServices::PopupText::NoSuchText;
    text = found;
    return KTPageServices::PopupText::Found;
}

void KTLocalizedResources::GetActorText(uint32_t actorId, uint32_t row, uint32_t column, std::u16string& text)
{
    const KTActorLines* actor = m_actors.Find(actorId);
    if (!actor) {
        text = kUnknownActor;
        return;
    }
    // Rows may differ in length, so the column is checked against its own row, after the row is
    // known to exist.
    if (row < actor->lines.size() && column < actor->lines[row].size())
        ResourceText(text, actor->stringTable, actor->lines[row][column]);
    else
        text = kInvalidResource;
}

int32_t KTLocalizedResources::GetActorLineCount(uint32_t actorId, uint32_t row)
{
    const KTActorLines* actor = m_actors.Find(actorId);
    if (!actor || row >= actor->lines.size()) return 0;
    return static_cast<int32_t>(actor->lines[row].size());
}

bool KTLocalizedResources::GetCurrentMission(Description& description)
{
    const KTMissionResourceDescription* mission = GetMissionResource(0);
    if (!mission) return false;
    description.briefingCount = static_cast<int32_t>(mission->pair[0]);
    description.textTable = mission->pair[1];
    return true;
}
