#pragma once
// The mission's network of ways: fixed routes of way points from the mission file, which the
// AI's characters and the mobile elements follow. One guide per mission, reached as the current
// one; it owns its ways and their points.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/level/KTWayPoint.h"

class KTFastFindGrid;
class QFFile;

class KTHikingGuide {
public:
    using Way = std::vector<std::unique_ptr<KTWayPoint>>;
    static constexpr float SnapRange = 5.0f;
    // The travellers' savegames keep a way point's index in one byte.
    static constexpr uint32_t MaxSavedPoints = 256;

    // Becomes the current guide; the destructor clears that when it is still this one.
    KTHikingGuide();
    virtual ~KTHikingGuide();
    KTHikingGuide(const KTHikingGuide&) = delete;
    KTHikingGuide& operator=(const KTHikingGuide&) = delete;
    static KTHikingGuide* Current();

    // The PWAY chunk: the ways it holds replace the guide's.
    void LoadChunk(QFFile& file);
    // A bare way stream (version 1, then the chunk's body); answers the bytes read.
    uint32_t LoadWays(QFFile& file);
    uint32_t LoadWay(QFFile& file);
    // Way points within 5 units of a plain door's end B take the door's end A.
    void SnapWayPointsToDoors(KTFastFindGrid& grid);
    int32_t IndexOfWay(const Way* way) const;
    bool Serialize(QFFile& file);

    uint32_t WayCount() const { return static_cast<uint32_t>(m_ways.size()); }
    Way* WayAt(uint32_t index) { return index < m_ways.size() ? m_ways[index].get() : nullptr; }
    bool changed = false;

private:
    std::vector<std::unique_ptr<Way>> m_ways;
};
