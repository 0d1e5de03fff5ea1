/*
 * Decides whether a mission can be played by looking up its profile's prerequisites in the current
 * campaign, and serializes one mission record.
 */
#include "game/data/KTMission.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMissionProfile.h"
#include "game/data/KTProfileManager.h"

uint32_t KTMission::GetId() const { return m_profile ? m_profile->id : 0; }

bool KTMission::ArePrerequisitesPlayed() const
{
    // Without a profile or a campaign there is nothing to wait for, so the prerequisites count as
    // played.
    if (!m_profile) return true;
    KTCampaign* campaign = KTCampaign::GetInstance();
    if (!campaign) return true;
    for (uint32_t id : m_profile->prerequisites) {
        // An id that no mission of the list has does not hold the mission back.
        const KTMission* entry = campaign->FindMissionEntry(id);
        // Both accomplished states count as played; a single prerequisite still at 0 is enough to
        // refuse.
        if (entry && entry->GetState() == kNotPlayed) return false;
    }
    return true;
}

bool KTMission::IsAvailable() const { return m_state == kNotPlayed && ArePrerequisitesPlayed(); }

// The order of signature, state and profile is the record's layout, for reading and writing alike.
bool KTMission::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTMission");
    if (file.ReadWriteValue(m_state) < 0)
        return ReportError(false, "KTMission", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return KTProfileManager::GetInstance()->SerializeMissionProfile(file, m_profile);
}
