#pragma once
// The world's members that other subsystems build: the mission start's steps and the developer's
// text displays. Until their owners land, the world runs with none and the step skips
// what they would do. The sound system and the in-game interface are no members: the world
// reaches the sound system's instance (KTSound) and the interface through its services
// (KTInterfaceServices).

#include <cstdint>

// What finishing a loaded level and starting its mission ask of the subsystems beside the
// world: the view, the colour cycles, the aggression rating, the campaign's mission counters,
// the mission script, the sprites' frame sounds, the AI and the sound listener. Elements are
// named by id.
class KTWorldMissionStart {
public:
    virtual ~KTWorldMissionStart() = default;
    virtual void StepColourCycles() = 0;
    virtual void CenterViewOnElement(int32_t id) = 0;
    virtual int32_t ViewBand() = 0;
    // The campaign: the mission's aggression score to 0, the second mission counter to 70.
    virtual void ResetMissionAggression() = 0;
    virtual void RatePCAggression(int32_t pcId) = 0;
    // The mission script's "Initialize" handler on the world's script object.
    virtual void RunScriptInitialize() = 0;
    virtual void UnregisterFrameSounds(int32_t effectId) = 0;
    virtual void PlaceNpcsInitially() = 0;
    virtual void CentreSoundListener() = 0;
};

// The developer's requests to look through the level's texts, run by the world's step.
class KTWorldTextDisplays {
public:
    virtual ~KTWorldTextDisplays() = default;
    virtual void ShowAllDialogues() = 0;
    virtual void ShowAllDebriefings() = 0;
    virtual void ShowAllPopupTexts() = 0;
    // The diary page, opened on the short briefings.
    virtual void OpenDiaryOnShortBriefings() = 0;
};

struct KTWorldCompanions {
    KTWorldMissionStart* start = nullptr;
    KTWorldTextDisplays* texts = nullptr;
};
