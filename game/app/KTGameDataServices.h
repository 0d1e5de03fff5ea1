#pragma once
// What the shell uses of the game data: the player profiles, their savegame slots and the
// campaign. The game data subsystem's implementation is installed by the program before it
// starts; there is no stand-in.

#include <cstdint>
#include <string>

#include "game/app/KTCodes.h"
#include "game/app/KTGraphicConfig.h"

class KTShortBriefings;
class QFFile;

class KTSaveGame;       // a savegame slot of the current profile
struct KTMissionEntry;  // a mission of the campaign

// The main loop's pending request: EndCode::Load with a slot loads that savegame into the next
// mission.
struct KTPendingRequest {
    EndCode code = EndCode::None;
    KTSaveGame* slot = nullptr;
};

class KTGameDataServices {
public:
    virtual ~KTGameDataServices() = default;

    virtual void LoadPlayerProfiles() = 0;
    // The current profile's screen size in pixels, stored as floats.
    virtual void GetScreenSize(float& width, float& height) = 0;
    // The current profile's graphic switches and screen size; the defaults without a profile.
    virtual KTGraphicConfig GetGraphicConfig() = 0;
    virtual KTSaveGame* FindSlot(const std::string& name) = 0;  // null when missing
    virtual bool IsNewerThan(KTSaveGame* slot, KTSaveGame* other) = 0;
    virtual uint32_t GetMissionId(KTSaveGame* slot) = 0;

    virtual void CreateCampaign() = 0;  // loads the profile tables
    virtual void DestroyCampaign() = 0;
    // A new game on the campaign's side: the roster and the group from the side's first profiles.
    virtual void StartNewCampaign() = 0;
    virtual void SelectMission(uint32_t missionId) = 0;
    virtual KTMissionEntry* GetCurrentMission() = 0;
    virtual void LoadCampaignFromSaveGame(KTSaveGame* slot) = 0;

    // Savegames of the running mission.
    virtual KTSaveGame* GetOrCreateSlot(const std::u16string& description, const std::string& name) = 0;
    // Copies the source slot's savegame and thumbnail files onto the target's.
    virtual void CopySlot(KTSaveGame* source, KTSaveGame* target, const std::u16string& description) = 0;
    virtual std::string GetSlotFileName(KTSaveGame* slot) = 0;
    virtual std::string GetSlotDescriptionFileName(KTSaveGame* slot) = 0;  // the file name with "_t"
    virtual void RefreshSlot(KTSaveGame* slot) = 0;  // mission id and file time from its file
    virtual void SaveProfiles() = 0;
    virtual void TakeCampaignTotals() = 0;
    // The savegame header {magic, version 18, mission id, campaign stamp}; false with a warning
    // for a wrong magic.
    virtual bool SerializeSaveGameHeader(QFFile& file, uint32_t& missionId, uint32_t& campaignStamp) = 0;
    // The campaign's part of a savegame. A read goes into a pending copy that only
    // ApplyPendingCampaign puts in place, so a savegame that fails later changes nothing.
    virtual bool WriteCampaign(QFFile& file) = 0;
    virtual bool ReadPendingCampaign(QFFile& file) = 0;
    virtual void ApplyPendingCampaign() = 0;
    virtual void DropPendingCampaign() = 0;

    // The campaign and the running mission's short briefings.
    virtual uint32_t GetCampaignStamp() = 0;
    virtual int32_t GetCampaignSide() = 0;
    virtual uint32_t GetSaveBonus() = 0;
    virtual void SetSaveBonus(uint32_t bonus) = 0;
    virtual void EndMission(bool won) = 0;
    virtual uint32_t GetMissionIdOf(KTMissionEntry* mission) = 0;  // 0 without a mission
    // A new running mission's short briefings: both lists empty.
    virtual void ResetShortBriefings() = 0;
    // The mission's short briefings (tag "KTShortBriefings", both lists).
    virtual bool SerializeShortBriefings(QFFile& file) = 0;
    // The running mission's short briefings; null when none are kept.
    virtual KTShortBriefings* GetShortBriefings() = 0;

    static KTGameDataServices& Get();
    static void Set(KTGameDataServices* services);  // nullptr: none installed
};
