#pragma once
// Builds the pathfinder's graph of a level made of rectangles: per floor, rooms holding zones.
// A zone whose mask is 0 is a block that is always there; any other zone is a door leaf whose
// lines exist while its room's mask holds its mask, and a move through it needs the room's
// mask to hold the bits just above (mask << 1): the door is open. With the masks every room
// starts with (0x55555555) a leaf of mask 0x4 stands closed.
//
// The corners are the zones' rectangle corners; for each size class a corner is free in the
// quadrants where the actor's box, shrunk by 1, stands clear of the room's walls and the blocks.
// An edge joins two corners of a room when, for some size class, the shrunk box moves in a
// straight line from an approach point of one to an approach point of the other without
// touching a block or the two corners' own zones; it costs the distance between the corners.
// Its mask is both corners' masks and the open bits of the door leaves on the way.

#include <cstdint>
#include <vector>

#include "game/level/KTPathGraphRecord.h"
#include "tools/ProtoLevelFiles.h"

namespace fixtures {

struct PathRect {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PathZone {
    PathRect box;
    uint32_t mask = 0;
};

struct PathRoom {
    PathRect room;
    std::vector<PathZone> zones;
    bool lift = false;
    uint32_t level = 0x1;
};

struct PathLevelPlan {
    std::vector<KTPathGraphRecord::HalfExtent> sizeClasses;
    std::vector<std::vector<PathRoom>> floors;
    // Corners farther apart get no edge; 0 joins every pair. Large levels need it to keep the
    // tables within their 16-bit counts.
    float maxEdgeLength = 0.0f;
};

// The room as the motion chunk's first half holds it: outline, walls and zones.
MotionGroupRecord MotionGroupOf(const PathRoom& room);
// The graph of the whole plan; throws std::runtime_error when a table outgrows its 16-bit count.
KTPathGraphRecord BuildPathGraph(const PathLevelPlan& plan);
// Both halves of the motion chunk into the level record.
void ApplyPathLevel(const PathLevelPlan& plan, ProtoLevelRecord& level);

// Whether the box of half extents (ex, ey) moving in a straight line from a to b touches the
// closed rectangle.
bool SweptBoxTouches(float ax, float ay, float bx, float by, float ex, float ey, const PathRect& rect);

}  // namespace fixtures
