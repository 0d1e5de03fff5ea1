/*
 * Saves the program-wide state tied to the current mission world into one movable object and
 * writes it back later. Take reads the current pointers, counters and settings, empties the AI's
 * three point lists into the object, and last asks the installed taker for a callable covering the
 * layer above. Put writes the values back in the same order and ends by running that callable. The
 * pointers are borrowed, so destroying the object destroys no world, but it owns the points in the
 * three lists until Put hands them over.
 */
#include "game/world/KTWorldGlobals.h"

#include "QFLibNG/QFRandom.h"
#include "game/app/IWorldFrameClock.h"
#include "game/data/KTCurrentWorldQueries.h"
#include "game/data/KTWorldQueries.h"
#include "game/level/KTCurrentLevel.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMissionView.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPlacementWorld.h"
#include "game/level/KTScriptable.h"
#include "game/navigation/KTShadowWorld.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTCurrentTitbits.h"
#include "game/sprites/KTSpriteWorld.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTAlertCounters.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTWorldElement.h"

namespace {
// While this is null, Take leaves m_putUpperState empty and Put skips that step.
KTWorldGlobals::UpperStateTaker g_upperStateTaker = nullptr;
}  // namespace

// Affects later Take calls alone: an object already taken holds its own callable, so a new taker
// doesn't change what its Put runs.
void KTWorldGlobals::SetUpperStateTaker(UpperStateTaker taker) { g_upperStateTaker = taker; }

// Defaulted here and not in the header, because destroying the lists' unique_ptr elements needs
// the complete point types, which the header only forward-declares.
KTWorldGlobals::~KTWorldGlobals() = default;
KTWorldGlobals::KTWorldGlobals(KTWorldGlobals&&) noexcept = default;
KTWorldGlobals& KTWorldGlobals::operator=(KTWorldGlobals&&) noexcept = default;

KTWorldGlobals KTWorldGlobals::Take()
{
    KTWorldGlobals g;
    g.m_world = KTEngine::Current();
    g.m_levelWorld = KTLevelWorld::Current();
    g.m_placementWorld = KTPlacementWorld::Current();
    g.m_view = KTMissionView::Current();
    g.m_patchWorld = KTPatchWorld::Current();
    g.m_shadowWorld = KTShadowWorld::Current();
    g.m_spriteWorld = KTSpriteWorld::Current();
    g.m_frameClock = IWorldFrameClock::GetInstance();
    g.m_grid = KTFastFindGrid::GetInstance();
    g.m_ways = KTHikingGuide::Current();
    g.m_titbits = KTTitbitManager::Current();
    g.m_levelDebugDraw = KTLevelDebugDraw::Current();
    g.m_worldQueries = KTInstalledWorldQueries();
    g.m_sequences = KTSequenceManager::Current();
    g.m_actorless = KTActorlessCommands::Current();
    // m_soundPresent keeps apart two cases that a null m_soundWorld can't: a sound system linked
    // to no world, and no sound system at all.
    if (KTSound* sound = KTSound::GetInstance()) {
        g.m_soundPresent = true;
        g.m_soundWorld = sound->World();
    }
    g.m_nextElementId = KTWorldElement::NextId();
    g.m_sectorId = KTLevelCounters::sectorId;
    g.m_lineId = KTLevelCounters::lineId;
    g.m_sightObstacleSerial = KTLevelCounters::sightObstacleSerial;
    g.m_repulsivePointId = KTLevelCounters::repulsivePointId;
    g.m_voicePause = KTEngine::voicePause;
    g.m_random = QFRandomState();
    g.m_ambientLight = KTAmbientLight();
    g.m_zoneAmbientLight = KTLightZone::ambientLight;
    KTGreyZone::GetTintColours(g.m_freshTint, g.m_visitedTint);
    g.m_scriptsOn = KTScriptable::ScriptsOn();
    g.m_scriptElement = KTScriptable::CurrentElement();
    g.m_soldiersAtLevel = KTAlertCounters::soldiersAtLevel;
    // The vectors of g start out empty, so each swap carries the level's points out and leaves the
    // AI's list empty, with no point copied or destroyed.
    g.m_coverPoints.swap(KTLevelAI::CoverPoints());
    g.m_seekPoints.swap(KTLevelAI::SeekPoints());
    g.m_waypointSpots.swap(KTLevelAI::WaypointSpots());
    if (g_upperStateTaker) g.m_putUpperState = g_upperStateTaker();
    return g;
}

// Good for one call per Take: the lists are moved out here, so a second call would install empty
// ones and destroy the points just restored.
void KTWorldGlobals::Put()
{
    KTSetCurrentWorld(m_world);
    KTLevelWorld::SetCurrent(m_levelWorld);
    KTPlacementWorld::SetCurrent(m_placementWorld);
    KTMissionView::SetCurrent(m_view);
    KTPatchWorld::SetCurrent(m_patchWorld);
    KTShadowWorld::SetCurrent(m_shadowWorld);
    KTSpriteWorld::SetCurrent(m_spriteWorld);
    IWorldFrameClock::SetInstance(m_frameClock);
    KTSetCurrentGrid(m_grid);
    KTSetCurrentWays(m_ways);
    KTSetCurrentTitbits(m_titbits);
    KTLevelDebugDraw::SetCurrent(m_levelDebugDraw);
    KTWorldQueries::Set(m_worldQueries);
    KTSequenceManager::SetCurrent(m_sequences);
    KTActorlessCommands::SetCurrent(m_actorless);
    // The sound system outlives the worlds: only its link to the world follows them.
    if (KTSound* sound = KTSound::GetInstance(); sound && m_soundPresent) sound->SetWorld(m_soundWorld);
    KTWorldElement::ResetIds(m_nextElementId);
    KTLevelCounters::sectorId = m_sectorId;
    KTLevelCounters::lineId = m_lineId;
    KTLevelCounters::sightObstacleSerial = m_sightObstacleSerial;
    KTLevelCounters::repulsivePointId = m_repulsivePointId;
    KTEngine::voicePause = m_voicePause;
    QFSeedRandom(m_random);
    KTSetAmbientLight(m_ambientLight);
    KTLightZone::ambientLight = m_zoneAmbientLight;
    KTGreyZone::SetTintColours(m_freshTint, m_visitedTint);
    KTScriptable::SetScriptsOn(m_scriptsOn);
    KTScriptable::SetCurrentElement(m_scriptElement);
    KTAlertCounters::soldiersAtLevel = m_soldiersAtLevel;
    KTLevelAI::CoverPoints() = std::move(m_coverPoints);
    KTLevelAI::SeekPoints() = std::move(m_seekPoints);
    KTLevelAI::WaypointSpots() = std::move(m_waypointSpots);
    // A moved-from vector is valid but its content is unspecified; clearing makes these certainly
    // empty.
    m_coverPoints.clear();
    m_seekPoints.clear();
    m_waypointSpots.clear();
    // Runs last, so the upper layer's callable finds the world's pointers, counters and lists
    // already restored.
    if (m_putUpperState) m_putUpperState();
}
