/*
 * Answers the game data's questions from the running mission's element list and victim counter,
 * installing itself as the current answerer for as long as it lives.
 */
#include "game/world/KTEngineWorldQueries.h"

#include <algorithm>
#include <limits>

#include "game/world/KTEngine.h"

KTEngineWorldQueries::KTEngineWorldQueries(const KTEngine& world) : m_world(world)
{
    KTWorldQueries::Set(this);
}

KTEngineWorldQueries::~KTEngineWorldQueries()
{
    if (&KTWorldQueries::Get() == this) KTWorldQueries::Set(nullptr);
}

const KTObjectProfile* KTEngineWorldQueries::GetObjectProfile(int32_t elementId)
{
    const KTWorldElement* element = m_world.FindById(elementId);
    return element ? element->GetObjectProfile() : nullptr;
}

int32_t KTEngineWorldQueries::CountHarmedCivilians()
{
    // Capped at 2147483647, so a larger unsigned counter cannot turn negative.
    return static_cast<int32_t>(std::min<uint32_t>(
        m_world.civilianVictims, static_cast<uint32_t>(std::numeric_limits<int32_t>::max())));
}
