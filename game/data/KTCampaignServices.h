#pragma once
// The game data behind the shell's seam: the campaign, made and destroyed at start-up and
// shut-down, and the running mission's short briefings. The player profiles and their savegame
// slots, and the campaign's part of a savegame, are asked of the profile side given at
// construction.

#include <memory>

#include "game/app/KTGameDataServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTShortBriefingList.h"

class KTCampaignServices : public KTGameDataServices {
public:
    explicit KTCampaignServices(KTGameDataServices& profiles);
    ~KTCampaignServices() override;
    KTCampaignServices(const KTCampaignServices&) = delete;
    KTCampaignServices& operator=(const KTCampaignServices&) = delete;

    // Null before CreateCampaign and after DestroyCampaign.
    KTCampaign* GetCampaign() { return m_campaign.get(); }
    KTShortBriefingList& GetBriefingList() { return *m_briefings; }

    // The campaign.
    void CreateCampaign() override;
    void DestroyCampaign() override;
    void SelectMission(uint32_t missionId) override;
    KTMissionEntry* GetCurrentMission() override;
    uint32_t GetCampaignStamp() override;
    int32_t GetCampaignSide() override;
    uint32_t GetSaveBonus() override;
    void SetSaveBonus(uint32_t bonus) override;
    void EndMission(bool won) override;
    uint32_t GetMissionIdOf(KTMissionEntry* mission) override;

    // The running mission's short briefings.
    void ResetShortBriefings() override;
    bool SerializeShortBriefings(QFFile& file) override;
    KTShortBriefings* GetShortBriefings() override;

    // The profile side.
    void LoadPlayerProfiles() override;
    void GetScreenSize(float& width, float& height) override;
    KTSaveGame* FindSlot(const std::string& name) override;
    bool IsNewerThan(KTSaveGame* slot, KTSaveGame* other) override;
    uint32_t GetMissionId(KTSaveGame* slot) override;
    void LoadCampaignFromSaveGame(KTSaveGame* slot) override;
    KTSaveGame* GetOrCreateSlot(const std::u16string& description, const std::string& name) override;
    void CopySlot(KTSaveGame* source, KTSaveGame* target, const std::u16string& description) override;
    std::string GetSlotFileName(KTSaveGame* slot) override;
    std::string GetSlotDescriptionFileName(KTSaveGame* slot) override;
    void RefreshSlot(KTSaveGame* slot) override;
    void SaveProfiles() override;
    void TakeCampaignTotals() override;
    bool SerializeSaveGameHeader(QFFile& file, uint32_t& missionId, uint32_t& campaignStamp) override;
    bool WriteCampaign(QFFile& file) override;
    bool ReadPendingCampaign(QFFile& file) override;
    void ApplyPendingCampaign() override;
    void DropPendingCampaign() override;

private:
    KTGameDataServices& m_profiles;
    std::unique_ptr<KTCampaign> m_campaign;
    std::unique_ptr<KTShortBriefingList> m_briefings;
};
