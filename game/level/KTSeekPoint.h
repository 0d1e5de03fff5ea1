#pragma once
// A place the soldiers' AI searches, with the directions to look at from it. Its freshness
// falls while its time stamp lies ahead of the world's tick: one unit of delay is 100 ticks,
// and the stamp is never more than 10000 ticks ahead.

#include <cstdint>

#include "QFLibNG/QFVector.h"
#include "game/level/KTMapPoint.h"

class KTSeekPoint : public KTMapPoint {
public:
    static constexpr float MergeRange = 10.0f;
    static constexpr uint32_t MaxAhead = 10000;
    static constexpr uint32_t TicksPerDelay = 100;

    uint32_t timeStamp = 0;
    QFVector<uint32_t> directions;  // 0 to 15, no repeats
    uint8_t freshness = 0;
    uint8_t flag = 0;
    uint32_t index = 0;

    void AddDirection(uint32_t direction);
    // Takes the search point's direction when it lies within 10 units on both axes.
    bool AddIfInRange(const KTMapPosition& search, uint32_t direction);
    // Adds one of four patterns of directions, chosen by two random bits.
    void PickPattern();
    void PickPattern(uint32_t pattern);
    uint8_t GetFreshness();
    uint8_t GetFreshness(uint32_t now);
    void SetDelay(uint8_t units);
    void SetDelay(uint8_t units, uint32_t now);
    bool SerializeStatus(QFFile& file);
    bool SerializeAllData(QFFile& file);

    // The world's tick, 0 without a running mission.
    static uint32_t CurrentTick();
};
