#pragma once
// The game data as the shell's tests see it; the real one is game/data's.

#include <string>

#include "game/app/KTGameDataServices.h"

namespace apptest {

// One default profile of 800 x 600 without savegames, and a campaign without missions: no slot
// is made and nothing is written. Doubles derive from it and replace what they watch.
class GameDataDouble : public KTGameDataServices {
public:
    void LoadPlayerProfiles() override {}
    void GetScreenSize(float& width, float& height) override
    {
        width = 800.0f;
        height = 600.0f;
    }
    KTGraphicConfig GetGraphicConfig() override { return graphics; }
    KTGraphicConfig graphics;
    KTSaveGame* FindSlot(const std::string&) override { return nullptr; }
    bool IsNewerThan(KTSaveGame*, KTSaveGame*) override { return false; }
    uint32_t GetMissionId(KTSaveGame*) override { return 0; }
    void CreateCampaign() override {}
    void DestroyCampaign() override {}
    void StartNewCampaign() override {}
    void SelectMission(uint32_t) override {}
    KTMissionEntry* GetCurrentMission() override { return nullptr; }
    void LoadCampaignFromSaveGame(KTSaveGame*) override {}
    KTSaveGame* GetOrCreateSlot(const std::u16string&, const std::string&) override { return nullptr; }
    void CopySlot(KTSaveGame*, KTSaveGame*, const std::u16string&) override {}
    std::string GetSlotFileName(KTSaveGame*) override { return std::string(); }
    std::string GetSlotDescriptionFileName(KTSaveGame* slot) override { return GetSlotFileName(slot) + "_t"; }
    void RefreshSlot(KTSaveGame*) override {}
    void SaveProfiles() override {}
    void TakeCampaignTotals() override {}
    bool SerializeSaveGameHeader(QFFile&, uint32_t&, uint32_t&) override { return false; }
    bool WriteCampaign(QFFile&) override { return true; }
    bool ReadPendingCampaign(QFFile&) override { return true; }
    void ApplyPendingCampaign() override {}
    void DropPendingCampaign() override {}
    uint32_t GetCampaignStamp() override { return 0; }
    int32_t GetCampaignSide() override { return 0; }
    uint32_t GetSaveBonus() override { return 0; }
    void SetSaveBonus(uint32_t) override {}
    void EndMission(bool) override {}
    uint32_t GetMissionIdOf(KTMissionEntry*) override { return 0; }
    void ResetShortBriefings() override {}
    bool SerializeShortBriefings(QFFile&) override { return true; }
    KTShortBriefings* GetShortBriefings() override { return nullptr; }
};

}  // namespace apptest
