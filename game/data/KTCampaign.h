#pragma once
// The state of the one campaign, which outlives every mission: the missions with their play
// states and the current one, the side played, the characters of that side (the roster, the
// group chosen for the next mission and the fallen) with the objects the group takes along,
// the reputation, the scores, the upgrade points, the values mission scripts keep and the
// stamp that tells savegames of one campaign run. It owns the profile tables.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/data/KTCampaignArchive.h"
#include "game/data/KTMission.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTStateHuman.h"

class KTCharacterSlot;
class QFFile;

class KTCampaign {
public:
    static constexpr int32_t kNoMission = -1;
    static constexpr int32_t kMaxReputation = 100;
    static constexpr size_t kUpgradeSkills = 5;
    static constexpr size_t kCustomValues = 10;
    // The last mission of each side.
    static constexpr uint32_t kFinalMission[2] = {KTMissionProfile::MakeId('M', 'L'),
                                                  KTMissionProfile::MakeId('P', 'A')};
    // Only the first members of the group are placed into a mission.
    static constexpr size_t kMaxCandidates = 5;
    static constexpr int32_t kRewardPerNewspaper = 10;

    // Loads the profile tables from the configuration folder, lists their missions and starts
    // on side 0 with reputation 100; the new campaign is the one GetInstance answers.
    KTCampaign();
    virtual ~KTCampaign();
    KTCampaign(const KTCampaign&) = delete;
    KTCampaign& operator=(const KTCampaign&) = delete;

    static KTCampaign* GetInstance();

    KTProfileManager& GetProfiles() { return m_profiles; }
    const KTProfileManager& GetProfiles() const { return m_profiles; }

    void BuildMissionList();
    // A new game on the side: no roster, group or upgrade points, no current mission, a new
    // stamp. With resetProgress (a new player) every mission is unplayed again and the totals,
    // the values, the reputation and the fallen start as a new campaign's.
    void Reset(int32_t side, bool resetProgress);

    // Current mission.
    KTMission* GetCurrentMission();
    void SelectMission(uint32_t missionId);
    // A mission started by its file names: the list's entry with both names (letter case
    // ignored), else a mission of its own, copied from the entry with that proto-level.
    void SetCurrentMission(const std::string& missionFileName, const std::string& protoLevelName);
    KTMission* FindMissionEntry(uint32_t missionId);
    int32_t GetCurrentIndex() const { return m_currentIndex; }
    bool IsFinalMissionOpen();

    // Missions of a side, in list order.
    void CollectSideMissions(std::vector<const KTMissionProfile*>& list, bool all) const;
    void CollectMissionsOfSide(int32_t side, std::vector<const KTMissionProfile*>& list) const;
    int32_t CountPlayedMissions() const;
    bool IsSideCompleted(int32_t side) const;
    bool HasNoPrerequisites();
    static int32_t SideOf(const KTMissionProfile& profile) { return profile.IsPoliceMission() ? 1 : 0; }

    // Places won by lettered missions.
    bool IsPlaceWon(int32_t side, KTMissionLocation place) const;
    bool AcknowledgePlaceWon(int32_t side, KTMissionLocation place);
    void CollectWonPlaces(int32_t side, std::vector<KTMissionLocation>& list) const;
    int32_t CountWonPlaces(int32_t side, KTMapResource resource) const;
    int32_t CountWonWeaponries() const { return CountWonPlaces(m_side, KTMapResource::Weaponry); }
    int32_t CountWonSportsClubs() const { return CountWonPlaces(m_side, KTMapResource::SportsClub); }
    int32_t CountWonTribunals() const { return CountWonPlaces(m_side, KTMapResource::Tribunal); }

    // Reputation, upgrade points, stamp.
    int32_t GetReputation() const { return m_reputation; }
    // Halved on easy, doubled on hard, kept between 0 and 100.
    void AdjustReputation(int32_t amount);
    int32_t GetValue(size_t skill) const;
    void SetValue(size_t skill, int32_t value);
    void AddToValue(size_t skill, int32_t amount);
    bool AnyValueSet() const;
    uint32_t RandomValue();
    uint32_t GetStamp() const { return m_stamp; }

    // Books a won mission once: its state, the reputation reward, the dead to the fallen and
    // the suspensions a mission shorter. A lost mission changes nothing.
    void EndMission(bool accomplished);

    // Roster and group.
    void StartNewCampaign();
    // Takes the record; one already in the roster changes nothing.
    void AddToRoster(std::unique_ptr<KTStateHuman> member);
    // Gives the record back (null when it is not in the roster); it leaves the group and its
    // equipment entries with it.
    std::unique_ptr<KTStateHuman> RemoveFromRoster(KTStateHuman* member);
    bool IsInRoster(uint32_t profileId) const;
    bool IsFallen(uint32_t profileId) const;
    // The record leaves the fallen (the recruiting pages may offer its character again); false,
    // with nothing changed, when it is not among them. The campaign keeps the record itself
    // until it goes, as a character of the running world may still be bound to it.
    bool RemoveFromFallen(const KTStateHuman* record);
    KTStateHuman* FindRosterMemberByProfileId(uint32_t profileId) const;
    void ClearGroup() { m_group.clear(); }
    // A roster member not in the group yet joins it with the objects it carries.
    void AddToGroup(KTStateHuman* member);
    bool RemoveFromGroup(KTStateHuman* member);
    // Fills the free slots from the first members of the group (the pending savegame's group
    // while one waits); advance is told the loading progress step of each placement.
    void AssignGroupToMission(const std::vector<KTCharacterSlot*>& slots,
                              const std::function<void(float step)>& advance = {});

    // Fields the mission world, the pages and the scripts read and set.
    int32_t GetSide() const { return m_side; }
    int32_t GetMissionsAccomplished() const { return m_missionsAccomplished; }
    int32_t GetTotalScore() const { return m_totalScore; }
    void SetTotalScore(int32_t score) { m_totalScore = score; }
    int32_t GetMissionScore() const { return m_missionScore; }
    void SetMissionScore(int32_t score) { m_missionScore = score; }
    uint32_t GetSaveBonus() const { return m_saveBonus; }
    void SetSaveBonus(uint32_t bonus) { m_saveBonus = bonus; }
    std::array<int32_t, kCustomValues>& CustomValues() { return m_customValues; }
    const std::vector<KTMission>& GetMissions() const { return m_missions; }
    std::vector<KTMission>& GetMissions() { return m_missions; }
    std::vector<KTStateHuman*> GetRoster() const;
    const std::vector<KTStateHuman*>& GetGroup() const { return m_group; }
    std::vector<KTStateHuman*> GetFallen() const;
    const std::multimap<const KTStateHuman*, std::string>& GetGroupEquipment() const { return m_equipment; }
    std::array<int32_t, kUpgradeSkills>& UpgradePoints() { return m_upgradePoints; }

    // The campaign's block of a savegame, at the file's archive version. Writing: false at the
    // first failed field. Reading goes through ReadPending and ApplyPending at once.
    bool Serialize(QFFile& file);
    // Reads a block into the pending copy; nothing of the campaign changes until ApplyPending.
    bool ReadPending(QFFile& file);
    bool HasPending() const { return m_pending != nullptr; }
    void ApplyPending();
    void DropPending() { m_pending.reset(); }
    // A roster member as its roster position (-1 outside the roster). Reading resolves against
    // the pending roster while a block is pending, so the world's records of a load meet the
    // records they will live with.
    bool SerializeRosterRef(QFFile& file, KTStateHuman*& member);
    // The campaign part of a savegame file (header and block only). False, changing nothing,
    // when the file cannot be opened, its header is refused or the block fails.
    bool LoadFromSaveGame(const std::string& fileName);

private:
    void DeleteSingleMission();
    bool InGroup(const KTStateHuman* member) const;

    std::unique_ptr<KTMission> m_singleMission;
    std::unique_ptr<KTMissionProfile> m_singleProfile;  // the single mission's own profile
    KTProfileManager m_profiles;
    int32_t m_reputation = kMaxReputation;
    int32_t m_side = 0;
    std::vector<KTMission> m_missions;
    int32_t m_currentIndex = kNoMission;
    int32_t m_missionsAccomplished = 0;
    int32_t m_totalScore = 0;
    int32_t m_missionScore = 0;
    uint32_t m_saveBonus = 0;
    uint32_t m_stamp = 0;
    std::array<int32_t, kUpgradeSkills> m_upgradePoints{};
    std::vector<std::unique_ptr<KTStateHuman>> m_roster;
    std::vector<KTStateHuman*> m_group;
    std::vector<std::unique_ptr<KTStateHuman>> m_fallen;
    // Records taken out of the fallen: no list, no savegame.
    std::vector<std::unique_ptr<KTStateHuman>> m_released;
    std::multimap<const KTStateHuman*, std::string> m_equipment;
    std::array<int32_t, kCustomValues> m_customValues{};
    std::unique_ptr<KTCampaignArchive> m_pending;
};
