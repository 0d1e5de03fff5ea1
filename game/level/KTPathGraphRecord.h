#pragma once
// The pathfinder's graph as the second half of the level's MOVE chunk holds it: the size
// classes, the corners of every floor, area and group, the directed edges between corners and
// the passages that say how each size class takes an edge. The level reads and keeps it for
// the pathfinder; every index in it is checked once read, so the pathfinder may use them as
// they are.

#include <cstdint>
#include <vector>

class QFFile;

struct KTPathGraphRecord {
    struct HalfExtent {
        float x = 0.0f, y = 0.0f;
    };
    struct CornerRef {
        uint16_t layer = 0, area = 0, group = 0, position = 0;
    };
    struct Corner {
        std::vector<uint8_t> freeQuadrants;  // by size class
        int16_t x = 0, y = 0;
        int16_t sideBx = 0, sideBy = 0;
        int16_t sideAx = 0, sideAy = 0;
        uint32_t conditionMask = 0;
        std::vector<uint16_t> edges;
    };
    struct Group {
        std::vector<Corner> corners;
    };
    struct Area {
        std::vector<Group> groups;
    };
    struct Layer {
        std::vector<Area> areas;
    };
    struct Edge {
        CornerRef target, owner;
        float cost = 0.0f;
        uint32_t conditionMask = 0;
        std::vector<uint16_t> passages;  // by size class
    };
    static constexpr uint8_t NoPassage = 0xFF;
    struct Passage {
        uint8_t kind = NoPassage;
        uint8_t targetQuadrants = 0;
        std::vector<uint8_t> ownerQuadrants;
        std::vector<uint8_t> targetQuadrantList;
    };

    std::vector<HalfExtent> sizeClasses;
    std::vector<Layer> layers;
    std::vector<Edge> edges;
    std::vector<Passage> passages;

    // Reads the graph at the file's position. A record cut short is reported and answers false;
    // an index that names no corner, edge or passage is fatal, with the chunk named.
    bool Read(QFFile& file);
    const Corner* Find(const CornerRef& ref) const;
};
