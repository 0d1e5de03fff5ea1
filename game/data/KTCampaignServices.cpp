/*
 * Forwards the shell's calls to the current player profile, the campaign and the short briefings,
 * and answers with a neutral value such as null, 0 or an empty string when the object behind a
 * call is absent. A savegame load runs in two steps: the campaign and then the briefings are read
 * into pending copies, and ApplyPendingCampaign or DropPendingCampaign settles both together. The
 * profile manager and the difficulty source are registered globally for as long as this object
 * lives.
 */
#include "game/data/KTCampaignServices.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTMission.h"
#include "game/data/KTSaveGameHeader.h"

// The profile manager is a member, so it exists before its address is published here. The
// difficulty source looks the profile up on each query, so a change of player or of setting takes
// effect without registering again.
KTCampaignServices::KTCampaignServices(std::string savegameFolder)
    : m_profiles(std::move(savegameFolder)), m_briefings(std::make_unique<KTShortBriefingList>())
{
    KTPlayerProfileManager::SetInstance(&m_profiles);
    KTDifficulty::SetSource([this] {
        const KTPlayerProfile* profile = m_profiles.GetCurrentProfile();
        return profile ? profile->GetDifficulty() : KTDifficulty::kNormal;
    });
}

// The briefings' widgets are the diary page's to destroy while it exists.
KTCampaignServices::~KTCampaignServices()
{
    // The source holds this object's pointer, so it has to go before the members are destroyed.
    // From then on the difficulty reads as normal.
    KTDifficulty::SetSource({});
    // Another manager may have been installed since; only this object's own registration is
    // withdrawn.
    if (KTPlayerProfileManager::GetInstance() == &m_profiles) KTPlayerProfileManager::SetInstance(nullptr);
}

// The player profiles and their slots.

void KTCampaignServices::LoadPlayerProfiles() { m_profiles.Load(); }

void KTCampaignServices::GetScreenSize(float& width, float& height)
{
    const KTPlayerProfile* profile = m_profiles.GetCurrentProfile();
    // Without a current profile the size comes from a default-made configuration, the same
    // fallback as GetGraphicConfig.
    const QFGeoPoint2D size = profile ? profile->graphics.screenSize : KTGraphicConfig().screenSize;
    width = size.x;
    height = size.y;
}

KTGraphicConfig KTCampaignServices::GetGraphicConfig()
{
    const KTPlayerProfile* profile = m_profiles.GetCurrentProfile();
    return profile ? profile->graphics : KTGraphicConfig();
}

KTSaveGame* KTCampaignServices::FindSlot(const std::string& name)
{
    KTPlayerProfile* profile = m_profiles.GetCurrentProfile();
    return profile ? profile->FindSlot(name) : nullptr;
}

// An absent slot is newer than nothing, and a present slot is newer than an absent one. With both
// absent the answer is false, so a search for the newest slot can start from null.
bool KTCampaignServices::IsNewerThan(KTSaveGame* slot, KTSaveGame* other)
{
    if (!slot) return false;
    return !other || slot->IsNewerThan(*other);
}

uint32_t KTCampaignServices::GetMissionId(KTSaveGame* slot) { return slot ? slot->GetMissionId() : 0; }

KTSaveGame* KTCampaignServices::GetOrCreateSlot(const std::u16string& description, const std::string& name)
{
    KTPlayerProfile* profile = m_profiles.GetCurrentProfile();
    return profile ? profile->GetOrCreateSlot(description, name) : nullptr;
}

void KTCampaignServices::CopySlot(KTSaveGame* source, KTSaveGame* target, const std::u16string& description)
{
    KTPlayerProfile* profile = m_profiles.GetCurrentProfile();
    if (profile && source && target) profile->CopySlot(*source, *target, description);
}

std::string KTCampaignServices::GetSlotFileName(KTSaveGame* slot)
{
    return slot ? slot->GetFileName() : std::string();
}

std::string KTCampaignServices::GetSlotDescriptionFileName(KTSaveGame* slot)
{
    return slot ? slot->GetThumbnailFileName() : std::string();
}

void KTCampaignServices::RefreshSlot(KTSaveGame* slot)
{
    if (slot) slot->RefreshFromFile();
}

void KTCampaignServices::SaveProfiles() { m_profiles.Save(); }

// Needs both a current profile and a campaign, so it has to run before DestroyCampaign for the
// totals to reach the profile.
void KTCampaignServices::TakeCampaignTotals()
{
    KTPlayerProfile* profile = m_profiles.GetCurrentProfile();
    if (profile && m_campaign)
        profile->TakeCampaignTotals(m_campaign->GetTotalScore(), m_campaign->GetMissionsAccomplished());
}

// The campaign.

void KTCampaignServices::CreateCampaign()
{
    // Frees the old campaign first. The assignment alone would construct the new one while the old
    // one was still alive.
    m_campaign.reset();
    m_campaign = std::make_unique<KTCampaign>();
}

void KTCampaignServices::DestroyCampaign() { m_campaign.reset(); }

void KTCampaignServices::StartNewCampaign()
{
    if (m_campaign) m_campaign->StartNewCampaign();
}

void KTCampaignServices::SelectMission(uint32_t missionId)
{
    if (m_campaign) m_campaign->SelectMission(missionId);
}

KTMissionEntry* KTCampaignServices::GetCurrentMission()
{
    return m_campaign ? m_campaign->GetCurrentMission() : nullptr;
}

// Hands the campaign only the slot's file name; the slot itself is not changed here.
void KTCampaignServices::LoadCampaignFromSaveGame(KTSaveGame* slot)
{
    if (m_campaign && slot) m_campaign->LoadFromSaveGame(slot->GetFileName());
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

// Savegame files.

bool KTCampaignServices::SerializeSaveGameHeader(QFFile& file, uint32_t& missionId, uint32_t& campaignStamp)
{
    // The two references serve both directions: their values go into the header for writing, and
    // what a read found is copied back once it has succeeded.
    KTSaveGameHeader header(missionId, campaignStamp);
    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    if (!::SerializeSaveGameHeader(file, header)) return false;
    missionId = header.missionId;
    campaignStamp = header.campaignStamp;
    return true;
}

bool KTCampaignServices::WriteCampaign(QFFile& file)
{
    if (!m_campaign) return ReportError(false, "KTcampaign", __LINE__, "No campaign to save");
    return m_campaign->Serialize(file);
}

// First step of a load: the campaign keeps what it read aside until ApplyPendingCampaign or
// DropPendingCampaign is called.
bool KTCampaignServices::ReadPendingCampaign(QFFile& file)
{
    if (!m_campaign) return ReportError(false, "KTcampaign", __LINE__, "No campaign to load into");
    return m_campaign->ReadPending(file);
}

void KTCampaignServices::ApplyPendingCampaign()
{
    if (m_campaign) m_campaign->ApplyPending();
    // Null when no briefings were read along with the campaign; the current list then stays.
    if (m_pendingBriefings) {
        // The outgoing list has to give up its widgets explicitly before the move frees it.
        m_briefings->DestroyWidgets();
        m_briefings = std::move(m_pendingBriefings);
    }
}

// Drops both halves, so that briefings from a failed load cannot be put in place by a later
// ApplyPendingCampaign.
void KTCampaignServices::DropPendingCampaign()
{
    if (m_campaign) m_campaign->DropPending();
    m_pendingBriefings.reset();
}

// The running mission's short briefings.

void KTCampaignServices::ResetShortBriefings()
{
    m_briefings->DestroyWidgets();
    m_briefings = std::make_unique<KTShortBriefingList>();
}

// When loading a savegame, ReadPendingCampaign has to come first, because only a pending campaign
// sends the briefings to the waiting list. Writing, and reading with nothing pending, work
// directly on the current list.
bool KTCampaignServices::SerializeShortBriefings(QFFile& file)
{
    // Inside a savegame that is being loaded, the briefings wait for the rest of the file like
    // the campaign does: a load that fails later leaves the running mission's ones.
    if (file.IsReading() && m_campaign && m_campaign->HasPending()) {
        m_pendingBriefings = std::make_unique<KTShortBriefingList>();
        if (m_pendingBriefings->Serialize(file)) return true;
        // A half-read list must not remain, or ApplyPendingCampaign would install it.
        m_pendingBriefings.reset();
        return false;
    }
    return m_briefings->Serialize(file);
}

// The pointer is good only until ResetShortBriefings or ApplyPendingCampaign replaces the list, so
// it should be fetched again after either.
KTShortBriefings* KTCampaignServices::GetShortBriefings() { return m_briefings.get(); }
