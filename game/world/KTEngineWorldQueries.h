#pragma once
// The mission world answering the game data: the object profile of a carried object element,
// and the civilians the player's characters harmed. It answers while its world lives; outside
// a mission the stand-in answers.

#include "game/data/KTWorldQueries.h"

class KTEngine;

class KTEngineWorldQueries : public KTWorldQueries {
public:
    // Registers itself as the game data's world.
    explicit KTEngineWorldQueries(const KTEngine& world);
    // Puts the stand-in back, unless another world took over meanwhile.
    ~KTEngineWorldQueries() override;
    KTEngineWorldQueries(const KTEngineWorldQueries&) = delete;
    KTEngineWorldQueries& operator=(const KTEngineWorldQueries&) = delete;

    const KTObjectProfile* GetObjectProfile(int32_t elementId) override;
    int32_t CountHarmedCivilians() override;

private:
    const KTEngine& m_world;
};
