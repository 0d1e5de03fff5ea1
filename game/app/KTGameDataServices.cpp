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

KTSaveGame* KTGameDataServices::GetOrCreateSlot(const std::u16string&, const std::string&) { return nullptr; }
void KTGameDataServices::CopySlot(KTSaveGame*, KTSaveGame*, const std::u16string&) {}
std::string KTGameDataServices::GetSlotFileName(KTSaveGame*) { return std::string(); }
std::string KTGameDataServices::GetSlotDescriptionFileName(KTSaveGame* slot) { return GetSlotFileName(slot) + "_t"; }
void KTGameDataServices::RefreshSlot(KTSaveGame*) {}
void KTGameDataServices::SaveProfiles() {}
void KTGameDataServices::TakeCampaignTotals() {}
bool KTGameDataServices::SerializeSaveGameHeader(QFFile&, uint32_t&, uint32_t&) { return false; }
bool KTGameDataServices::WriteCampaign(QFFile&) { return true; }
bool KTGameDataServices::ReadPendingCampaign(QFFile&) { return true; }
void KTGameDataServices::ApplyPendingCampaign() {}
void KTGameDataServices::DropPendingCampaign() {}
uint32_t KTGameDataServices::GetCampaignStamp() { return 0; }
int32_t KTGameDataServices::GetCampaignSide() { return 0; }
uint32_t KTGameDataServices::GetSaveBonus() { return 0; }
void KTGameDataServices::SetSaveBonus(uint32_t) {}
void KTGameDataServices::EndMission(bool) {}
uint32_t KTGameDataServices::GetMissionIdOf(KTMissionEntry*) { return 0; }
bool KTGameDataServices::SerializeShortBriefings(QFFile&) { return true; }
KTShortBriefings* KTGameDataServices::GetShortBriefings() { return nullptr; }
