#pragma once
// Scenes for the shadow viewer, for its tests and for the shadowview tool: a compiled grid of one
// floor holding prisms that stop sight, floors that take shadows and lights, and a text dump of
// what a computation found (targets, occluders, silhouette runs and the polygons handed to the
// casting).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowPolygon.h"

class KTFastFindGrid;
class KTLightZone;
struct KTSightObstacleRecord;

namespace fixtures {

class ShadowSceneBuilder {
public:
    // Flag words: a prism that stops sight, a floor that takes shadows (and stops sight too).
    static constexpr uint32_t OccluderFlags =
        KTSightObstacle::BlockTest1Flag | KTSightObstacle::BlockTest2Flag;
    static constexpr uint32_t FloorFlags =
        OccluderFlags | KTSightObstacle::ProjectionAreaFlag | KTSightObstacle::ShadowFlag;

    // A level of columns x rows cells (64 units each), floors 0 and 1. Resets the mission's id
    // counters.
    ShadowSceneBuilder(uint32_t columns, uint32_t rows);
    ~ShadowSceneBuilder();

    // A prism over the box from (x0, y0) to (x1, y1), clockwise on the map (y down), with a flat
    // top and underside (an underside below 0.1 stands on the ground).
    KTSightObstacle* Prism(float x0, float y0, float x1, float y1, float base, float top,
                           uint32_t flags = OccluderFlags);
    // A floor of that layer at that height, a slab 10 units thick.
    KTSightObstacle* Floor(float x0, float y0, float x1, float y1, float height, int16_t layer);
    // Any outline, corners at their top heights (x, y, z) and one base height; the planes through
    // the first three corners, the top's normal turned up.
    KTSightObstacle* Outline(const std::vector<QFVector3>& corners, float base, uint32_t flags);
    // An obstacle of the level's own record form (its material zones left out).
    KTSightObstacle* Record(const KTSightObstacleRecord& record);
    // A light on floor 0: a square zone of half size radius round the centre's map point.
    KTLightZone* Light(const QFVector3& centre, float radius);

    std::unique_ptr<KTFastFindGrid> Compile();

private:
    std::unique_ptr<KTFastFindGrid> m_grid;
};

// A run as "3b 2b 2t 3t": point index and b for the base corner, t for the top.
std::string DumpRun(KTShadowRun& run);
// The whole computation: cone, targets, items with their flags and runs, and the casts.
std::string DumpShadowViewer(KTShadowPolygon& viewer);

}  // namespace fixtures
