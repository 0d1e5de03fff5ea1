#pragma once
// Everything program-wide that belongs to one mission world: the pointers through which every
// subsystem reaches the current world and its members, the numbers a world's construction
// resets and its level load sets, and the AI's lists of the level's points. A savegame of the
// running mission is read into a fresh world built beside it; these values name the running
// world until that read went through, and go back to it for good when it failed. Taking them
// leaves the pointers and numbers as they are and the AI's lists empty, as a fresh level load
// expects them; putting them back restores every one.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IWorldFrameClock;
class KTActorlessCommands;
class KTCoverPoint;
class KTEngine;
class KTFastFindGrid;
class KTHikingGuide;
class KTLevelDebugDraw;
class KTLevelWorld;
class KTMissionView;
class KTPatchWorld;
class KTPlacementWorld;
class KTSeekPoint;
class KTShadowWorld;
class KTSequenceManager;
class KTSoundWorld;
class KTSpriteWorld;
class KTTitbitManager;
class KTWaypointSpot;
class KTWorldQueries;

// The current world's pointer, set by its constructor and cleared by its destructor otherwise.
void KTSetCurrentWorld(KTEngine* world);

class KTWorldGlobals {
public:
    KTWorldGlobals() = default;
    ~KTWorldGlobals();
    KTWorldGlobals(KTWorldGlobals&&) noexcept;
    KTWorldGlobals& operator=(KTWorldGlobals&&) noexcept;
    KTWorldGlobals(const KTWorldGlobals&) = delete;
    KTWorldGlobals& operator=(const KTWorldGlobals&) = delete;

    // The program's values as they stand; the AI's lists move into the result.
    static KTWorldGlobals Take();
    // Every value back in place; the AI's lists the program holds now are dropped for these.
    void Put();

    // What a layer above the world keeps program-wide for the current world (the AI's shared
    // values): its taker answers what puts them back as they were taken.
    using UpperStateTaker = std::function<void()> (*)();
    static void SetUpperStateTaker(UpperStateTaker taker);

    // The world that was current when they were taken.
    KTEngine* World() const { return m_world; }
    int32_t NextElementId() const { return m_nextElementId; }
    uint32_t RepulsivePointId() const { return m_repulsivePointId; }
    float AmbientLight() const { return m_ambientLight; }

private:
    KTEngine* m_world = nullptr;
    KTLevelWorld* m_levelWorld = nullptr;
    KTPlacementWorld* m_placementWorld = nullptr;
    KTMissionView* m_view = nullptr;
    KTPatchWorld* m_patchWorld = nullptr;
    KTShadowWorld* m_shadowWorld = nullptr;
    KTSpriteWorld* m_spriteWorld = nullptr;
    IWorldFrameClock* m_frameClock = nullptr;
    KTFastFindGrid* m_grid = nullptr;
    KTHikingGuide* m_ways = nullptr;
    KTTitbitManager* m_titbits = nullptr;
    KTLevelDebugDraw* m_levelDebugDraw = nullptr;
    KTWorldQueries* m_worldQueries = nullptr;
    KTSequenceManager* m_sequences = nullptr;
    KTActorlessCommands* m_actorless = nullptr;
    KTSoundWorld* m_soundWorld = nullptr;
    bool m_soundPresent = false;

    int32_t m_nextElementId = 0;
    uint32_t m_sectorId = 0, m_lineId = 0, m_sightObstacleSerial = 0, m_repulsivePointId = 0;
    uint16_t m_voicePause = 0;
    uint32_t m_random = 1;
    float m_ambientLight = 0.5f;
    float m_zoneAmbientLight = 0.5f;
    uint16_t m_freshTint = 0, m_visitedTint = 0;
    bool m_scriptsOn = false;
    int32_t m_scriptElement = -1;
    std::array<int16_t, 3> m_soldiersAtLevel{};

    std::vector<std::unique_ptr<KTCoverPoint>> m_coverPoints;
    std::vector<std::unique_ptr<KTSeekPoint>> m_seekPoints;
    std::vector<std::unique_ptr<KTWaypointSpot>> m_waypointSpots;
    std::function<void()> m_putUpperState;
};
