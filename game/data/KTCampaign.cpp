#include "game/data/KTCampaign.h"

#include <algorithm>
#include <cctype>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/data/KTCharacterSlot.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTSaveGameHeader.h"
#include "game/data/KTWorldQueries.h"

namespace {

KTCampaign* g_campaign = nullptr;

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The characters of a four-character object id up to its first zero byte.
std::string ObjectIdText(uint32_t id)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((id >> (8 * i)) & 0xFF);
        if (c == 0) break;
        text += c;
    }
    return text;
}

template <class Owned>
bool Holds(const std::vector<std::unique_ptr<Owned>>& list, const Owned* record)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& owned) { return owned.get() == record; });
}

template <class Owned>
bool HasProfile(const std::vector<std::unique_ptr<Owned>>& list, uint32_t profileId)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& member) {
        return member->GetProfile() && member->GetProfile()->id == profileId;
    });
}

}  // namespace

KTCampaign::KTCampaign() : m_profiles(KTProfileManager::kConfigurationFolder)
{
    g_campaign = this;
    BuildMissionList();
    Reset(0, false);
}

KTCampaign::~KTCampaign()
{
    if (g_campaign == this) g_campaign = nullptr;
    DeleteSingleMission();
    m_group.clear();
    m_equipment.clear();
    m_roster.clear();
    m_fallen.clear();
    m_missions.clear();
}

KTCampaign* KTCampaign::GetInstance() { return g_campaign; }

void KTCampaign::BuildMissionList()
{
    m_missions.clear();
    for (const auto& profile : m_profiles.GetMissionTable()) m_missions.emplace_back(profile.get());
    m_currentIndex = kNoMission;
}

void KTCampaign::Reset(int32_t side, bool resetProgress)
{
    m_side = side;
    m_group.clear();
    m_equipment.clear();
    m_roster.clear();
    m_upgradePoints = {};
    if (resetProgress) {
        for (KTMission& mission : m_missions) mission.SetState(KTMission::kNotPlayed);
        DeleteSingleMission();
        m_totalScore = 0;
        m_saveBonus = 0;
        m_customValues = {};
        m_missionsAccomplished = 0;
        // A new player starts where a new campaign does, not with the last player's standing
        // and dead.
        m_reputation = kMaxReputation;
        m_fallen.clear();
    }
    m_currentIndex = kNoMission;
    RandomValue();
}

void KTCampaign::DeleteSingleMission()
{
    m_singleMission.reset();
    m_singleProfile.reset();
}

// Current mission.

KTMission* KTCampaign::GetCurrentMission()
{
    if (m_currentIndex == kNoMission) return m_singleMission.get();
    return &m_missions[size_t(m_currentIndex)];
}

void KTCampaign::SelectMission(uint32_t missionId)
{
    for (size_t i = 0; i < m_missions.size(); ++i) {
        if (m_missions[i].GetId() == missionId) {
            m_currentIndex = int32_t(i);
            return;
        }
    }
    m_currentIndex = kNoMission;
    DeleteSingleMission();
}

void KTCampaign::SetCurrentMission(const std::string& missionFileName, const std::string& protoLevelName)
{
    for (size_t i = 0; i < m_missions.size(); ++i) {
        const KTMissionProfile* profile = m_missions[i].GetProfile();
        if (profile && SameName(profile->missionFileName, missionFileName) &&
            SameName(profile->protoLevelName, protoLevelName)) {
            m_currentIndex = int32_t(i);
            return;
        }
    }
    m_currentIndex = kNoMission;
    for (const KTMission& mission : m_missions) {
        const KTMissionProfile* profile = mission.GetProfile();
        if (!profile || !SameName(profile->protoLevelName, protoLevelName)) continue;
        auto copy = std::make_unique<KTMissionProfile>(*profile);
        copy->missionFileName = missionFileName;
        m_singleMission = std::make_unique<KTMission>(copy.get());
        m_singleProfile = std::move(copy);
        return;
    }
    ReportError(true, "KTCampaign", __LINE__,
                "Trying to set the current mission without an referenced proto level");
}

KTMission* KTCampaign::FindMissionEntry(uint32_t missionId)
{
    for (KTMission& mission : m_missions)
        if (mission.GetId() == missionId) return &mission;
    return nullptr;
}

bool KTCampaign::IsFinalMissionOpen()
{
    if (m_currentIndex == kNoMission) return true;
    const KTMission& mission = m_missions[size_t(m_currentIndex)];
    const bool final = (m_side == 0 || m_side == 1) && mission.GetId() == kFinalMission[m_side];
    return final && mission.GetState() == KTMission::kNotPlayed;
}

// Missions of a side.

void KTCampaign::CollectSideMissions(std::vector<const KTMissionProfile*>& list, bool all) const
{
    for (const KTMission& mission : m_missions)
        if (mission.GetProfile() && SideOf(*mission.GetProfile()) == m_side && (all || mission.IsAvailable()))
            list.push_back(mission.GetProfile());
}

void KTCampaign::CollectMissionsOfSide(int32_t side, std::vector<const KTMissionProfile*>& list) const
{
    for (const KTMission& mission : m_missions)
        if (mission.GetProfile() && SideOf(*mission.GetProfile()) == side)
            list.push_back(mission.GetProfile());
}

int32_t KTCampaign::CountPlayedMissions() const
{
    return int32_t(std::count_if(m_missions.begin(), m_missions.end(), [&](const KTMission& mission) {
        return mission.GetProfile() && SideOf(*mission.GetProfile()) == m_side &&
               mission.GetState() != KTMission::kNotPlayed;
    }));
}

bool KTCampaign::IsSideCompleted(int32_t side) const
{
    return std::none_of(m_missions.begin(), m_missions.end(), [&](const KTMission& mission) {
        return mission.GetProfile() && SideOf(*mission.GetProfile()) == side &&
               mission.GetState() == KTMission::kNotPlayed;
    });
}

bool KTCampaign::HasNoPrerequisites()
{
    const KTMission* mission = GetCurrentMission();
    return !mission || !mission->GetProfile() || mission->GetProfile()->prerequisites.empty();
}

// Places.

bool KTCampaign::IsPlaceWon(int32_t side, KTMissionLocation place) const
{
    for (const KTMission& mission : m_missions) {
        const KTMissionProfile* profile = mission.GetProfile();
        if (profile && !profile->IsNumberedMission() && SideOf(*profile) == side &&
            profile->location == place && mission.GetState() != KTMission::kNotPlayed)
            return true;
    }
    return false;
}

bool KTCampaign::AcknowledgePlaceWon(int32_t side, KTMissionLocation place)
{
    for (KTMission& mission : m_missions) {
        const KTMissionProfile* profile = mission.GetProfile();
        if (profile && !profile->IsNumberedMission() && SideOf(*profile) == side &&
            profile->location == place && mission.GetState() == KTMission::kAccomplished) {
            mission.SetState(KTMission::kShown);
            return true;
        }
    }
    return false;
}

void KTCampaign::CollectWonPlaces(int32_t side, std::vector<KTMissionLocation>& list) const
{
    for (const KTMission& mission : m_missions) {
        const KTMissionProfile* profile = mission.GetProfile();
        if (!profile || profile->IsNumberedMission() || SideOf(*profile) != side ||
            mission.GetState() == KTMission::kNotPlayed)
            continue;
        if (std::find(list.begin(), list.end(), profile->location) == list.end())
            list.push_back(profile->location);
    }
}

int32_t KTCampaign::CountWonPlaces(int32_t side, KTMapResource resource) const
{
    std::vector<KTMissionLocation> places;
    CollectWonPlaces(side, places);
    int32_t count = 0;
    for (KTMissionLocation place : places) {
        const KTMapEntry* entry = m_profiles.FindMapEntry(place);
        if (entry &&
            std::find(entry->resources.begin(), entry->resources.end(), resource) != entry->resources.end())
            ++count;
    }
    return count;
}

// Reputation, upgrade points, stamp.

void KTCampaign::AdjustReputation(int32_t amount)
{
    if (amount == 0) return;
    int64_t scaled = amount;
    const int32_t difficulty = KTDifficulty::GetCurrent();
    if (difficulty == KTDifficulty::kEasy)
        scaled /= 2;
    else if (difficulty == KTDifficulty::kHard)
        scaled *= 2;
    m_reputation = int32_t(std::clamp<int64_t>(m_reputation + scaled, 0, kMaxReputation));
}

int32_t KTCampaign::GetValue(size_t skill) const
{
    return skill < kUpgradeSkills ? m_upgradePoints[skill] : 0;
}

void KTCampaign::SetValue(size_t skill, int32_t value)
{
    if (skill < kUpgradeSkills) m_upgradePoints[skill] = value;
}

void KTCampaign::AddToValue(size_t skill, int32_t amount)
{
    if (skill < kUpgradeSkills) m_upgradePoints[skill] += amount;
}

bool KTCampaign::AnyValueSet() const
{
    return std::any_of(m_upgradePoints.begin(), m_upgradePoints.end(), [](int32_t v) { return v != 0; });
}

uint32_t KTCampaign::RandomValue()
{
    m_stamp = uint32_t(QFRandom());
    return m_stamp;
}

// End of a mission.

void KTCampaign::EndMission(bool accomplished)
{
    if (!accomplished) return;
    KTMission* mission = GetCurrentMission();
    if (!mission || mission->GetState() != KTMission::kNotPlayed) return;
    mission->SetState(KTMission::kAccomplished);

    const int64_t reward = int64_t(kRewardPerNewspaper) * CountWonPlaces(m_side, KTMapResource::Newspaper) -
                           KTWorldQueries::Get().CountHarmedCivilians();
    AdjustReputation(int32_t(std::clamp<int64_t>(reward, INT32_MIN, INT32_MAX)));

    for (size_t i = m_roster.size(); i-- > 0;) {
        if (m_roster[i]->GetLifePoints() != 0) continue;
        RemoveFromGroup(m_roster[i].get());
        m_fallen.push_back(std::move(m_roster[i]));
        m_roster.erase(m_roster.begin() + std::ptrdiff_t(i));
    }
    for (const auto& member : m_roster) {
        if (member->GetSuspension() == 0) continue;
        member->SetSuspension(member->GetSuspension() - 1);
        if (member->GetSuspension() != 0) RemoveFromGroup(member.get());
    }
    m_equipment.clear();
    ++m_missionsAccomplished;
}

// Roster and group.

void KTCampaign::StartNewCampaign()
{
    m_group.clear();
    m_roster.clear();
    const KTCharacterType wanted = m_side == 0 ? KTCharacterType::Gangster : KTCharacterType::Fed;
    for (const auto& profile : m_profiles.GetSoldierTable()) {
        if (profile->minimumReputation != 0 || profile->characterType != wanted) continue;
        m_roster.push_back(std::make_unique<KTStateHuman>(profile.get()));
        m_group.push_back(m_roster.back().get());
    }
}

void KTCampaign::AddToRoster(std::unique_ptr<KTStateHuman> member)
{
    if (!member) return;
    if (Holds(m_roster, member.get())) {
        // Already ours: the roster keeps owning it.
        member.release();
        return;
    }
    m_roster.push_back(std::move(member));
}

std::unique_ptr<KTStateHuman> KTCampaign::RemoveFromRoster(KTStateHuman* member)
{
    auto it = std::find_if(m_roster.begin(), m_roster.end(),
                           [&](const auto& owned) { return owned.get() == member; });
    if (it == m_roster.end()) return nullptr;
    std::unique_ptr<KTStateHuman> record = std::move(*it);
    m_roster.erase(it);
    // The group and the equipment name roster members only.
    RemoveFromGroup(member);
    m_equipment.erase(member);
    return record;
}

bool KTCampaign::IsInRoster(uint32_t profileId) const { return HasProfile(m_roster, profileId); }

bool KTCampaign::IsFallen(uint32_t profileId) const { return HasProfile(m_fallen, profileId); }

bool KTCampaign::RemoveFromFallen(const KTStateHuman* record)
{
    const auto found = std::find_if(m_fallen.begin(), m_fallen.end(),
                                    [record](const auto& member) { return member.get() == record; });
    if (!record || found == m_fallen.end()) return false;
    m_released.push_back(std::move(*found));
    m_fallen.erase(found);
    return true;
}

KTStateHuman* KTCampaign::FindRosterMemberByProfileId(uint32_t profileId) const
{
    for (const auto& member : m_roster)
        if (member->GetProfile() && member->GetProfile()->id == profileId) return member.get();
    return nullptr;
}

bool KTCampaign::InGroup(const KTStateHuman* member) const
{
    return std::find(m_group.begin(), m_group.end(), member) != m_group.end();
}

void KTCampaign::AddToGroup(KTStateHuman* member)
{
    if (!member || InGroup(member) || !Holds(m_roster, member)) return;
    m_group.push_back(member);
    KTWorldQueries& world = KTWorldQueries::Get();
    for (int32_t item : member->GetItems())
        if (const KTObjectProfile* object = world.GetObjectProfile(item))
            m_equipment.emplace(member, ObjectIdText(object->id));
}

bool KTCampaign::RemoveFromGroup(KTStateHuman* member)
{
    auto it = std::find(m_group.begin(), m_group.end(), member);
    if (it == m_group.end()) return false;
    m_group.erase(it);
    return true;
}

void KTCampaign::AssignGroupToMission(const std::vector<KTCharacterSlot*>& slots,
                                      const std::function<void(float step)>& advance)
{
    // While a savegame's campaign waits to be put in place, the level loaded to read that
    // savegame into takes its characters from it: a read that fails leaves the running
    // campaign's records as they were, and one that goes through keeps the ones it read.
    std::vector<KTStateHuman*> group = m_group;
    const auto& roster = m_pending ? m_pending->roster : m_roster;
    if (m_pending) {
        group.clear();
        for (int32_t index : m_pending->group)
            if (index >= 0 && size_t(index) < roster.size()) {
                KTStateHuman* member = roster[size_t(index)].get();
                if (std::find(group.begin(), group.end(), member) == group.end()) group.push_back(member);
            }
    }
    if (group.empty()) return;
    const float step = 10.0f / float(group.size());
    for (const auto& member : roster) member->SetInMission(false);

    std::vector<KTStateHuman*> candidates;
    for (KTStateHuman* member : group)
        if (!member->IsInMission() && candidates.size() < kMaxCandidates) candidates.push_back(member);

    // Counting the free slots, not all of them: a slot that already holds a member never takes
    // another, and counting it would keep the loop from ending.
    size_t remaining = size_t(std::count_if(
        slots.begin(), slots.end(), [](const KTCharacterSlot* slot) { return slot && !slot->member; }));
    auto place = [&](KTCharacterSlot& slot, size_t candidate) {
        slot.member = candidates[candidate];
        candidates.erase(candidates.begin() + std::ptrdiff_t(candidate));
        if (advance) advance(step);
        --remaining;
    };
    bool relaxed = false;
    while (remaining > 0 && !candidates.empty()) {
        bool assigned = false;
        for (KTCharacterSlot* slot : slots) {
            if (candidates.empty()) break;
            if (!slot || slot->member) continue;
            std::vector<size_t> acceptable;
            for (size_t c = 0; c < candidates.size(); ++c)
                if (slot->Accepts(*candidates[c])) acceptable.push_back(c);
            if (acceptable.size() == 1 || (acceptable.size() > 1 && relaxed)) {
                place(*slot, acceptable.front());
                relaxed = false;
                assigned = true;
            }
        }
        if (remaining == 0 || assigned || candidates.empty()) continue;
        if (!relaxed) {
            relaxed = true;
            continue;
        }
        for (KTCharacterSlot* slot : slots)
            if (slot && !slot->member && !candidates.empty()) place(*slot, 0);
    }
}

std::vector<KTStateHuman*> KTCampaign::GetRoster() const
{
    std::vector<KTStateHuman*> list;
    for (const auto& member : m_roster) list.push_back(member.get());
    return list;
}

std::vector<KTStateHuman*> KTCampaign::GetFallen() const
{
    std::vector<KTStateHuman*> list;
    for (const auto& member : m_fallen) list.push_back(member.get());
    return list;
}

// The savegame block.

namespace {

bool WriteFailed(QFFile& file)
{
    return ReportError(false, "KTcampaign", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

bool WriteCharacters(QFFile& file, const std::vector<std::unique_ptr<KTStateHuman>>& list)
{
    int32_t count = int32_t(list.size());
    if (file.ReadWriteValue(count) < 0) return WriteFailed(file);
    for (const auto& member : list)
        if (!member->Serialize(file)) return false;
    return true;
}

template <class Owned>
int32_t PositionIn(const std::vector<std::unique_ptr<Owned>>& list, const Owned* record)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == record) return int32_t(i);
    return -1;
}

}  // namespace

bool KTCampaign::Serialize(QFFile& file)
{
    if (file.IsReading()) {
        if (!ReadPending(file)) return false;
        ApplyPending();
        return true;
    }
    SerializeClassSignature(file, "KTCampaign");
    // The single mission is not one of the list's: it is stored as none.
    int32_t current = m_currentIndex;
    int32_t side = m_side, totalScore = m_totalScore, missionScore = m_missionScore;
    uint32_t saveBonus = m_saveBonus;
    if (file.ReadWriteValue(current) < 0 || file.ReadWriteValue(side) < 0 ||
        file.ReadWriteValue(totalScore) < 0 || file.ReadWriteValue(missionScore) < 0 ||
        file.ReadWriteValue(saveBonus) < 0)
        return WriteFailed(file);
    int32_t count = int32_t(m_missions.size());
    if (file.ReadWriteValue(count) < 0) return WriteFailed(file);
    for (KTMission& mission : m_missions)
        if (!mission.Serialize(file)) return false;
    if (!WriteCharacters(file, m_roster)) return false;
    count = int32_t(m_group.size());
    if (file.ReadWriteValue(count) < 0) return WriteFailed(file);
    for (const KTStateHuman* member : m_group) {
        int32_t index = PositionIn(m_roster, member);
        if (index < 0) index = int32_t(m_roster.size());  // reads back as no member
        if (file.ReadWriteValue(index) < 0) return WriteFailed(file);
    }
    // A block written at an older version holds only what a reader of that version reads.
    if (file.Version() >= KTArchiveVersion::CampaignFallen && !WriteCharacters(file, m_fallen)) return false;
    count = int32_t(m_equipment.size());
    if (file.Version() >= KTArchiveVersion::CampaignEquipment && file.ReadWriteValue(count) < 0)
        return WriteFailed(file);
    for (const auto& [member, objectId] : m_equipment) {
        if (file.Version() < KTArchiveVersion::CampaignEquipment) break;
        uint32_t profileId = member->GetProfile() ? member->GetProfile()->id : 0;
        char id[4] = {};
        for (size_t i = 0; i < 4 && i < objectId.size(); ++i) id[i] = objectId[i];
        if (file.ReadWriteValue(profileId) < 0 || file.ReadWrite(id, 4) < 0) return WriteFailed(file);
    }
    for (int32_t& points : m_upgradePoints)
        if (file.ReadWriteValue(points) < 0) return WriteFailed(file);
    if (file.ReadWriteValue(m_reputation) < 0) return WriteFailed(file);
    if (file.Version() >= KTArchiveVersion::MissionsAccomplished &&
        file.ReadWriteValue(m_missionsAccomplished) < 0)
        return WriteFailed(file);
    if (file.Version() >= KTArchiveVersion::CampaignStamp && file.ReadWriteValue(m_stamp) < 0)
        return WriteFailed(file);
    if (file.Version() >= KTArchiveVersion::CampaignCustomValues)
        for (int32_t& value : m_customValues)
            if (file.ReadWriteValue(value) < 0) return WriteFailed(file);
    return true;
}

bool KTCampaign::ReadPending(QFFile& file)
{
    auto pending = std::make_unique<KTCampaignArchive>();
    m_pending.reset();
    // Held while reading: the roster references inside the block resolve against it.
    KTCampaignArchive* reading = pending.get();
    m_pending = std::move(pending);
    if (!reading->Read(file)) {
        m_pending.reset();
        return false;
    }
    return true;
}

void KTCampaign::ApplyPending()
{
    if (!m_pending) return;
    std::unique_ptr<KTCampaignArchive> block = std::move(m_pending);
    // Missions stay where they are when the list is the same: the shell may hold the current one.
    if (block->missions.size() == m_missions.size()) {
        for (size_t i = 0; i < m_missions.size(); ++i) m_missions[i] = block->missions[i];
    } else {
        m_missions = std::move(block->missions);
    }
    // The single mission is no part of the block: a running one keeps its record.
    m_currentIndex = block->currentIndex;
    m_side = block->side;
    m_totalScore = block->totalScore;
    m_missionScore = block->missionScore;
    m_saveBonus = block->saveBonus;

    // Equipment kept from before follows its members to their new records by profile id.
    std::vector<std::pair<uint32_t, std::string>> equipment = std::move(block->equipment);
    if (!block->hasEquipment)
        for (const auto& [member, objectId] : m_equipment)
            if (member->GetProfile()) equipment.emplace_back(member->GetProfile()->id, objectId);
    m_roster = std::move(block->roster);
    m_group.clear();
    for (int32_t index : block->group)
        if (index >= 0 && size_t(index) < m_roster.size() && !InGroup(m_roster[size_t(index)].get()))
            m_group.push_back(m_roster[size_t(index)].get());
    if (block->hasFallen) m_fallen = std::move(block->fallen);
    m_equipment.clear();
    for (const auto& [profileId, objectId] : equipment)
        if (KTStateHuman* member = FindRosterMemberByProfileId(profileId))
            m_equipment.emplace(member, objectId);
    m_upgradePoints = block->upgradePoints;
    m_reputation = block->reputation;
    if (block->hasAccomplished) m_missionsAccomplished = block->missionsAccomplished;
    if (block->hasStamp) m_stamp = block->stamp;
    if (block->hasCustomValues) m_customValues = block->customValues;
}

bool KTCampaign::SerializeRosterRef(QFFile& file, KTStateHuman*& member)
{
    int32_t index = file.IsReading() ? -1 : PositionIn(m_roster, static_cast<const KTStateHuman*>(member));
    if (file.ReadWriteValue(index) < 0) return WriteFailed(file);
    if (!file.IsReading()) return true;
    const auto& roster = m_pending ? m_pending->roster : m_roster;
    member = nullptr;
    if (index == -1) return true;
    // Only -1 names none: any other index outside the roster is a damaged file.
    if (index < 0 || size_t(index) >= roster.size())
        return ReportError(false, "KTcampaign", __LINE__,
                           "Serialize failed reason is a character reference (%d) outside the roster of %u",
                           static_cast<int>(index), static_cast<unsigned>(roster.size()));
    member = roster[size_t(index)].get();
    return true;
}

bool KTCampaign::LoadFromSaveGame(const std::string& fileName)
{
    QFFile file;
    if (fileName.empty() || file.Open(fileName, QFFile::ModeRead) != 0)
        return ReportError(false, "KTcampaign", __LINE__,
                           "Unable to access to the file '%s' for serialization.", fileName.c_str());
    KTSaveGameHeader header;
    if (!SerializeSaveGameHeader(file, header)) return false;
    const bool read = Serialize(file);
    file.Close();
    return read;
}
