#pragma once
// The mission start as the world can run it today: the view is the world's own and the
// mission script's "Initialize" runs on the world's script object, which the level load bound
// to the level's "StartUp" class; the characters' AI starts through the element factory. The
// other steps belong to the sprites, the campaign's aggression rating and the sound system; each
// is a call that does nothing until its owner takes it over.

#include "game/world/KTWorldCompanions.h"

class KTEngine;

class KTMissionStartServices : public KTWorldMissionStart {
public:
    static constexpr uint32_t MissionSaveBonus = 70;
    KTMissionStartServices();
    ~KTMissionStartServices() override;

    // The world whose view is centred; set when the world is made, cleared when it goes.
    void SetWorld(KTEngine* world) { m_world = world; }

    // The frame holder's colour cycles, when there is a frame holder.
    void StepColourCycles() override;
    void CenterViewOnElement(int32_t id) override;
    int32_t ViewBand() override;
    // The campaign's mission aggression score to 0 and its save bonus to 70.
    void ResetMissionAggression() override;
    void RatePCAggression(int32_t pcId) override;
    void RunScriptInitialize() override;
    void UnregisterFrameSounds(int32_t) override {}
    // The characters' AI starts, through the element factory that made them.
    void PlaceNpcsInitially() override;
    void CentreSoundListener() override {}

private:
    KTEngine* m_world = nullptr;
};
