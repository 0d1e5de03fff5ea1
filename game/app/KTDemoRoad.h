#pragma once
// The road scripts/play takes until the menu pages and the campaign exist: the title menu
// plays the demo mission once and quits when it comes back; the campaign has that one mission.
// The mission itself is an empty one (the running mission's stand-in services).

#include "game/app/KTGameDataServices.h"
#include "game/app/KTMenuServices.h"

class KTDemoRoad : public KTMenuServices, public KTGameDataServices {
public:
    // Menus.
    KTTitleChoice RunTitleMenu() override;
    MapResult RunCampaignMap(KTPendingRequest& request) override;
    void LoadExclamations() override {}
    void DestroyLocalizedResources() override {}
    bool AskRetryInGame(const std::string&) override { return false; }

    // Game data.
    void LoadPlayerProfiles() override {}
    void GetScreenSize(float& width, float& height) override;
    KTSaveGame* FindSlot(const std::string&) override { return nullptr; }
    bool IsNewerThan(KTSaveGame*, KTSaveGame*) override { return false; }
    uint32_t GetMissionId(KTSaveGame*) override { return 0; }
    void CreateCampaign() override {}
    void DestroyCampaign() override {}
    void SelectMission(uint32_t) override {}
    KTMissionEntry* GetCurrentMission() override;
    void LoadCampaignFromSaveGame(KTSaveGame*) override {}

    int32_t TitleMenuRuns() const { return m_titleRuns; }

private:
    int32_t m_titleRuns = 0;
    bool m_missionChosen = false;
    // The demo mission is named by an address only: nothing here reads a mission record.
    alignas(8) unsigned char m_mission[8] = {};
};
