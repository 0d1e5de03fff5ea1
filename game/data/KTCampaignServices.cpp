#include "game/data/KTCampaignServices.h"

#include "game/data/KTMission.h"

KTCampaignServices::KTCampaignServices(KTGameDataServices& profiles)
    : m_profiles(profiles), m_briefings(std::make_unique<KTShortBriefingList>())
{
}

// The briefings' widgets are the diary page's to destroy while it exists.
KTCampaignServices::~KTCampaignServices() = default;

// The campaign.

void KTCampaignServices::CreateCampaign()
{
    m_campaign.reset();
    m_campaign = std::make_unique<KTCampaign>();
}

void KTCampaignServices::DestroyCampaign() { m_campaign.reset(); }

void KTCampaignServices::SelectMission(uint32_t missionId)
{
    if (m_campaign) m_campaign->SelectMission(missionId);
}

KTMissionEntry* KTCampaignServices::GetCurrentMission()
{
    return m_campaign ? m_campaign->GetCurrentMission() : nullptr;
}

uint32_t KTCampaignServices::GetCampaignStamp() { return m_campaign ? m_campaign->GetStamp() : 0; }

int32_t KTCampaignServices::GetCampaignSide() { return m_campaign ? m_campaign->GetSide() : 0; }

uint32_t KTCampaignServices::GetSaveBonus() { return m_campaign ? m_campaign->GetSaveBonus() : 0; }

void KTCampaignServices::SetSaveBonus(uint32_t bonus)
{
    if (m_campaign) m_campaign->SetSaveBonus(bonus);
}

void KTCampaignServices::EndMission(bool won)
{
    if (m_campaign) m_campaign->EndMission(won);
}

uint32_t KTCampaignServices::GetMissionIdOf(KTMissionEntry* mission)
{
    // Every mission entry the shell holds came from this campaign.
    return mission ? static_cast<KTMission*>(mission)->GetId() : 0;
}

// The running mission's short briefings.

void KTCampaignServices::ResetShortBriefings()
{
    m_briefings->DestroyWidgets();
    m_briefings = std::make_unique<KTShortBriefingList>();
}

bool KTCampaignServices::SerializeShortBriefings(QFFile& file) { return m_briefings->Serialize(file); }

KTShortBriefings* KTCampaignServices::GetShortBriefings() { return m_briefings.get(); }

// The profile side.

void KTCampaignServices::LoadPlayerProfiles() { m_profiles.LoadPlayerProfiles(); }
void KTCampaignServices::GetScreenSize(float& width, float& height) { m_profiles.GetScreenSize(width, height); }
KTSaveGame* KTCampaignServices::FindSlot(const std::string& name) { return m_profiles.FindSlot(name); }
bool KTCampaignServices::IsNewerThan(KTSaveGame* slot, KTSaveGame* other) { return m_profiles.IsNewerThan(slot, other); }
uint32_t KTCampaignServices::GetMissionId(KTSaveGame* slot) { return m_profiles.GetMissionId(slot); }
void KTCampaignServices::LoadCampaignFromSaveGame(KTSaveGame* slot) { m_profiles.LoadCampaignFromSaveGame(slot); }
KTSaveGame* KTCampaignServices::GetOrCreateSlot(const std::u16string& description, const std::string& name)
{
    return m_profiles.GetOrCreateSlot(description, name);
}
void KTCampaignServices::CopySlot(KTSaveGame* source, KTSaveGame* target, const std::u16string& description)
{
    m_profiles.CopySlot(source, target, description);
}
std::string KTCampaignServices::GetSlotFileName(KTSaveGame* slot) { return m_profiles.GetSlotFileName(slot); }
std::string KTCampaignServices::GetSlotDescriptionFileName(KTSaveGame* slot)
{
    return m_profiles.GetSlotDescriptionFileName(slot);
}
void KTCampaignServices::RefreshSlot(KTSaveGame* slot) { m_profiles.RefreshSlot(slot); }
void KTCampaignServices::SaveProfiles() { m_profiles.SaveProfiles(); }
void KTCampaignServices::TakeCampaignTotals() { m_profiles.TakeCampaignTotals(); }
bool KTCampaignServices::SerializeSaveGameHeader(QFFile& file, uint32_t& missionId, uint32_t& campaignStamp)
{
    return m_profiles.SerializeSaveGameHeader(file, missionId, campaignStamp);
}
bool KTCampaignServices::WriteCampaign(QFFile& file) { return m_profiles.WriteCampaign(file); }
bool KTCampaignServices::ReadPendingCampaign(QFFile& file) { return m_profiles.ReadPendingCampaign(file); }
void KTCampaignServices::ApplyPendingCampaign() { m_profiles.ApplyPendingCampaign(); }
void KTCampaignServices::DropPendingCampaign() { m_profiles.DropPendingCampaign(); }
