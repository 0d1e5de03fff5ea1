#include "game/app/KTGameDataServices.h"

#include "game/app/KTServicePointer.h"

namespace {

// One default profile of 800 x 600 without savegames, and a campaign without missions.
class GameDataStandIn : public KTGameDataServices {
public:
    void LoadPlayerProfiles() override {}
    void GetScreenSize(float& width, float& height) override
    {
        width = 800.0f;
        height = 600.0f;
    }
    KTSaveGame* FindSlot(const std::string&) override { return nullptr; }
    bool IsNewerThan(KTSaveGame*, KTSaveGame*) override { return false; }
    uint32_t GetMissionId(KTSaveGame*) override { return 0; }
    void CreateCampaign() override {}
    void DestroyCampaign() override {}
    void SelectMission(uint32_t) override {}
    KTMissionEntry* GetCurrentMission() override { return nullptr; }
    void LoadCampaignFromSaveGame(KTSaveGame*) override {}
};

using Pointer = KTServicePointer<KTGameDataServices, GameDataStandIn>;

}  // namespace

KTGameDataServices& KTGameDataServices::Get() { return Pointer::Get(); }
void KTGameDataServices::Set(KTGameDataServices* services) { Pointer::Set(services); }
