/*
 * Chooses the names of a mission's music and hands them out by index. LoadMusicLoops rebuilds four
 * lists: the quiet loop and its intro are put together from the campaign's side and its count of
 * played missions, while the alert and fight names come from the mission's profile. The getters
 * read those lists and return an empty string as long as they have not been filled.
 */
#include <string>

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/sound/KTSoundCache.h"

namespace {

// The mission table's text columns 7 and 8 name the mission's alert and fight music.
const std::string& AlertMusicOf(const KTMissionProfile& profile) { return profile.text7; }
const std::string& FightMusicOf(const KTMissionProfile& profile) { return profile.text8; }

// The name goes in even when it is empty, so a filled list holds exactly one entry and index 0 is
// valid. A missing name thus reaches the caller as an empty string, and is reported only when the
// launch settings ask for sound data checks.
void Fill(std::vector<std::string>& list, const std::string& name, const char* missing)
{
    list.clear();
    list.push_back(name);
    if (name.empty() && g_launchSettings.checkSoundData)
        ReportError(false, "KTsoundcache", __LINE__, "%s", missing);
}

// The shell hands missions on as opaque entries: only the campaign's own are known here.
const KTMissionProfile* ProfileOf(KTCampaign* campaign, KTMissionEntry* mission)
{
    if (!campaign || !mission) return nullptr;
    if (KTMission* current = campaign->GetCurrentMission(); current && current == mission)
        return current->GetProfile();
    // The given pointer is only compared by address and never read, so an entry of another kind
    // does no harm: it matches nothing and yields no profile.
    for (const KTMission& entry : campaign->GetMissions())
        if (static_cast<const KTMissionEntry*>(&entry) == mission) return entry.GetProfile();
    return nullptr;
}

}  // namespace

void KTSoundCache::LoadMusicLoops(KTMissionEntry* mission)
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    const int32_t side = campaign ? campaign->GetSide() : 0;
    const int32_t count = campaign ? campaign->CountPlayedMissions() : 0;
    static const char* const kNumbers[3] = {"01", "02", "03"};
    // Side 1 with 4 played missions gives "GREENPolice02", since 4 % 3 is 1 and picks the second
    // number. Without a campaign both values are 0 and the name is "GREENMafia01".
    const std::string quiet = std::string("GREEN") + (side == 0 ? "Mafia" : "Police") + kNumbers[count % 3];
    const KTMissionProfile* profile = ProfileOf(campaign, mission);
    Fill(quietLoops, quiet, "KTSoundCache: missing green music loop");
    Fill(quietIntros, quiet + " Intro", "KTSoundCache: missing green music intro");
    Fill(alertLoops, profile ? AlertMusicOf(*profile) : std::string(),
         "KTSoundCache: missing yellow music loop");
    Fill(fightLoops, profile ? FightMusicOf(*profile) : std::string(),
         "KTSoundCache: missing red music loop");
}

std::string KTSoundCache::GetQuietLoop(uint16_t index, bool withIntro)
{
    if (quietLoops.empty()) return {};
    // A loop and its intro share one index, so it has to be valid in both lists, whichever of the
    // two is asked for.
    if (index >= quietLoops.size() || index >= quietIntros.size())
        ReportError(true, "KTsoundcache", __LINE__,
                    "Trying to get an non existing music loop for quiet mode");
    return withIntro ? quietIntros[index] : quietLoops[index];
}

std::string KTSoundCache::GetAlertLoop(uint16_t index)
{
    if (alertLoops.empty()) return {};
    if (index >= alertLoops.size())
        ReportError(true, "KTsoundcache", __LINE__,
                    "Trying to get an non existing music loop for alert mode");
    return alertLoops[index];
}

std::string KTSoundCache::GetFightLoop(uint16_t index)
{
    if (fightLoops.empty()) return {};
    if (index >= fightLoops.size())
        ReportError(true, "KTsoundcache", __LINE__,
                    "Trying to get an non existing music loop for fight mode");
    return fightLoops[index];
}
