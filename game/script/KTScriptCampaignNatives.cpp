/*
 * Carries out the script natives that write diary lines, show popups and briefings, and read or
 * change campaign state. The running game and the campaign are fetched afresh wherever a native
 * needs them, so nothing is kept here between calls. Natives that take a speaker pass its handle
 * through one shared lookup, which tests the kind and reports a failure. The automatic save
 * depends on its order: it overwrites mission states, writes the file, then puts the states back.
 */
#include "game/script/KTScriptCampaignNatives.h"

#include <utility>
#include <vector>

#include "game/app/KTGame.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTPageServices.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/elements/KTElement.h"
#include "game/level/KTElementKind.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptCampaignNatives {

using KTScriptNatives::Warn;

namespace {

// Stands where a name id goes. The named natives hand their id on unchanged, so a script passing
// -1 there sends the same value.
constexpr int32_t kOwnName = -1;
constexpr const char* kAutoSaveSlot = "Oskmurdagu";

// The registered element of the handle when the kind test holds it; otherwise the text is
// reported and null given.
KTWorldElement* Speaker(uint32_t handle, bool (*kindTest)(uint32_t), int32_t line, const char* text)
{
    // An unregistered handle and one of the wrong kind end the same way, with one report and null.
    // The line number comes from the caller because __LINE__ in here would be the same for every
    // native, and the text goes through "%s" so that a percent sign in it is not read as a format.
    KTWorldElement* element = KTScript::Element(handle);
    if (!element || !kindTest(element->Kind())) {
        Warn(line, "%s", text);
        return nullptr;
    }
    return element;
}

// A mission of the second side has an id beginning with P; every other one is of the first.
bool IsFirstSide(const KTMission& mission)
{
    // A mission without a profile counts as first side, so it takes part in both the completion
    // test and the automatic save.
    const KTMissionProfile* profile = mission.GetProfile();
    return !profile || !profile->IsPoliceMission();
}

bool ValidCampaignIndex(int32_t index)
{
    // The sign is tested before the cast to an unsigned type: -1 fails at once, 0 passes, and
    // kCustomValues itself is the first index too high.
    return index >= 0 && static_cast<size_t>(index) < KTCampaign::kCustomValues;
}

}  // namespace

void AddExclamationToDiary(uint32_t pc, int32_t exclamation, int32_t variant)
{
    // The handle is looked up before the game is tested, so a bad one is reported even when no
    // game is running.
    KTWorldElement* speaker =
        Speaker(pc, KTElementKind::IsPlayerCharacter, __LINE__,
                "OJE ! Script Error (AddExclamationToDiary) : Invalid actor (only PCs allowed).");
    KTGame* game = KTGame::GetCurrent();
    if (speaker && game) game->AddElementLine(speaker->AsElement(), kOwnName, exclamation, variant);
}

void AddExclamationToDiaryNamed(uint32_t npc, int32_t name, int32_t exclamation, int32_t variant)
{
    KTWorldElement* speaker =
        Speaker(npc, KTElementKind::IsNpc, __LINE__,
                "OJE ! Script Error (AddExclamationToDiary) : Invalid actor (only NPCs allowed).");
    KTGame* game = KTGame::GetCurrent();
    if (speaker && game) game->AddElementLine(speaker->AsElement(), name, exclamation, variant);
}

void AddPopupTextToDiary(int32_t text)
{
    if (KTGame* game = KTGame::GetCurrent()) game->AddPopupLine(nullptr, kOwnName, text);
}

void AddPopupTextToDiaryNamed(uint32_t human, int32_t name, int32_t text)
{
    KTWorldElement* speaker =
        Speaker(human, KTElementKind::IsHuman, __LINE__,
                "OJE ! Script Error (AddPopupTextToDiaryNamed) : Invalid actor (only humans allowed).");
    KTGame* game = KTGame::GetCurrent();
    if (speaker && game) game->AddPopupLine(speaker->AsElement(), name, text);
}

void ShowPopupText(int32_t text)
{
    // The reset is dispatched only after RunPopup has returned. Unlike the diary natives, this one
    // does not ask for a running game first.
    KTPageServices::Get().RunPopup(text);
    KTMessageCode reset(GameCommand::ResetInput);
    KTMessenger::GetInstance()->Dispatch(reset);
}

void AddShortBriefing(int32_t briefing, bool active)
{
    if (KTGame* game = KTGame::GetCurrent()) game->ShowShortBriefing(briefing, active, false);
}

void AddShortBriefingMarked(int32_t briefing, bool active)
{
    if (KTGame* game = KTGame::GetCurrent()) game->ShowShortBriefing(briefing, active, true);
}

void AcknowledgeShortBriefing(int32_t briefing)
{
    if (KTGame* game = KTGame::GetCurrent()) game->ShowShortBriefingLine(briefing);
}

int32_t GetNumberOfCampaignValues() { return 5; }

int32_t GetCampaignValue(int32_t index)
{
    if (!ValidCampaignIndex(index)) {
        Warn(__LINE__, "Script error: trying to access an invalid campaign value.");
        return 0;
    }
    KTCampaign* campaign = KTCampaign::GetInstance();
    // Without a campaign the answer is 0 and nothing is reported, so a script cannot tell that
    // case from a stored 0.
    return campaign ? campaign->CustomValues()[static_cast<size_t>(index)] : 0;
}

void SetCampaignValue(int32_t index, int32_t value)
{
    if (!ValidCampaignIndex(index)) {
        Warn(__LINE__, "Script error: trying to access an invalid campaign custom value.");
        return;
    }
    if (KTCampaign* campaign = KTCampaign::GetInstance())
        campaign->CustomValues()[static_cast<size_t>(index)] = value;
}

bool AreAllMafiaMissionsDone()
{
    const KTCampaign* campaign = KTCampaign::GetInstance();
    if (!campaign) return true;
    // Only kNotPlayed holds the answer back; any other state word counts as done. Missions of the
    // second side are skipped, and with no campaign or no first-side mission the answer is true.
    for (const KTMission& mission : campaign->GetMissions())
        if (IsFirstSide(mission) && mission.GetState() == KTMission::kNotPlayed) return false;
    return true;
}

void AutoSaveGame()
{
    KTGame* game = KTGame::GetCurrent();
    KTCampaign* campaign = KTCampaign::GetInstance();
    // Leaves before a slot is fetched or created, so a call without a game or campaign touches no
    // save data.
    if (!game || !campaign) return;
    KTGameDataServices& data = KTGameDataServices::Get();
    KTSaveGame* slot = data.GetOrCreateSlot(u"", kAutoSaveSlot);
    // The file holds the first side's missions as done; the running campaign gets each entry's
    // own word back afterwards, so that a mission the player has not won stays open.
    std::vector<std::pair<KTMission*, int32_t>> firstSide;
    for (KTMission& mission : campaign->GetMissions()) {
        if (!IsFirstSide(mission)) continue;
        // The state is recorded before SetState overwrites it. The entries are pointers into the
        // campaign's mission list, so nothing called before the restoring loop may add, remove or
        // move missions.
        firstSide.emplace_back(&mission, mission.GetState());
        mission.SetState(mission.GetState() == KTMission::kNotPlayed ? KTMission::kAccomplished
                                                                     : KTMission::kShown);
    }
    // Must run while the changed states are in place, since they are what the file is to hold.
    // Without a slot only this write is skipped; the profiles are still saved and the states still
    // restored.
    if (slot) game->SerializeGame(game->GetMissionId(), campaign->GetStamp(), slot, true);
    data.SaveProfiles();
    // Reached on every path past the first return. An early return added above it would leave the
    // running campaign with the states meant for the file.
    for (auto& [mission, state] : firstSide) mission->SetState(state);
    if (KTEngine* world = KTScript::World()) world->newspaper = 0;
}

int32_t GetDifficultyLevel() { return KTDifficulty::GetCurrent(); }

}  // namespace KTScriptCampaignNatives
