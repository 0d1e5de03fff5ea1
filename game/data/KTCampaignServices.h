#pragma once
// The game data behind the shell's seam: the player profiles with their savegame slots, loaded
// at start-up; the campaign, made and destroyed at start-up and shut-down; the savegame header
// and the campaign's part of a savegame; and the running mission's short briefings. While it
// lives, the current player's difficulty is the one the campaign and new characters use.

#include <memory>
#include <string>

#include "game/app/KTGameDataServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTShortBriefingList.h"

class KTCampaignServices : public KTGameDataServices {
public:
    // An empty folder name means the launch settings' savegame folder.
    explicit KTCampaignServices(std::string savegameFolder = std::string());
    ~KTCampaignServices() override;
    KTCampaignServices(const KTCampaignServices&) = delete;
    KTCampaignServices& operator=(const KTCampaignServices&) = delete;

    // Null before CreateCampaign and after DestroyCampaign.
    KTCampaign* GetCampaign() { return m_campaign.get(); }
    KTShortBriefingList& GetBriefingList() { return *m_briefings; }
    KTPlayerProfileManager& GetProfiles() { return m_profiles; }

    // The player profiles and their slots.
    void LoadPlayerProfiles() override;
    void GetScreenSize(float& width, float& height) override;
    KTGraphicConfig GetGraphicConfig() override;
    KTSaveGame* FindSlot(const std::string& name) override;
    bool IsNewerThan(KTSaveGame* slot, KTSaveGame* other) override;
    uint32_t GetMissionId(KTSaveGame* slot) override;
    KTSaveGame* GetOrCreateSlot(const std::u16string& description, const std::string& name) override;
    void CopySlot(KTSaveGame* source, KTSaveGame* target, const std::u16string& description) override;
    std::string GetSlotFileName(KTSaveGame* slot) override;
    std::string GetSlotDescriptionFileName(KTSaveGame* slot) override;
    void RefreshSlot(KTSaveGame* slot) override;
    void SaveProfiles() override;
    void TakeCampaignTotals() override;

    // The campaign.
    void CreateCampaign() override;
    void DestroyCampaign() override;
    void StartNewCampaign() override;
    void SelectMission(uint32_t missionId) override;
    KTMissionEntry* GetCurrentMission() override;
    void LoadCampaignFromSaveGame(KTSaveGame* slot) override;
    uint32_t GetCampaignStamp() override;
    int32_t GetCampaignSide() override;
    uint32_t GetSaveBonus() override;
    void SetSaveBonus(uint32_t bonus) override;
    void EndMission(bool won) override;
    uint32_t GetMissionIdOf(KTMissionEntry* mission) override;

    // Savegame files.
    bool SerializeSaveGameHeader(QFFile& file, uint32_t& missionId, uint32_t& campaignStamp) override;
    bool WriteCampaign(QFFile& file) override;
    bool ReadPendingCampaign(QFFile& file) override;
    void ApplyPendingCampaign() override;
    void DropPendingCampaign() override;

    // The running mission's short briefings.
    void ResetShortBriefings() override;
    bool SerializeShortBriefings(QFFile& file) override;
    KTShortBriefings* GetShortBriefings() override;

private:
    KTPlayerProfileManager m_profiles;
    std::unique_ptr<KTCampaign> m_campaign;
    std::unique_ptr<KTShortBriefingList> m_briefings;
    // Read while a savegame's campaign is pending; put in place with it.
    std::unique_ptr<KTShortBriefingList> m_pendingBriefings;
};
