#pragma once
// Scenes for the shadow viewer, for its tests and for the shadowview tool: a compiled grid of one
// floor holding prisms that stop sight, floors that take shadows and lights, and a text dump of
// what a computation found (targets, occluders, silhouette runs and the polygons handed to the
// casting, now the edge table of the last target).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowPolygon.h"
#include "game/navigation/KTShadowWorld.h"
#include "tools/LevelZoneFiles.h"
#include "tools/PictureFiles.h"

class CKTMask;
class KTFastFindGrid;
class KTLightZone;
class QFDrawManager;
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
    // A floor of that layer at that height, a slab 10 units thick, with its sight area.
    KTSightObstacle* Floor(float x0, float y0, float x1, float y1, float height, int16_t layer);
    // Any outline, corners at their top heights (x, y, z) and one base height; the planes through
    // the first three corners, the top's normal turned up.
    KTSightObstacle* Outline(const std::vector<QFVector3>& corners, float base, uint32_t flags);
    // An obstacle of the level's own record form (its material zones left out), a projection
    // area with its sight area.
    KTSightObstacle* Record(const KTSightObstacleRecord& record);
    // A light on floor 0: a square zone of half size radius round the centre's map point.
    KTLightZone* Light(const QFVector3& centre, float radius);
    // A mask of the picture over (x, y)-(x + width, y + height) on the floor: covered holds one
    // value per pixel (non-zero covered), rows top first.
    CKTMask* Mask(int16_t x, int16_t y, uint16_t width, uint16_t height, const std::vector<uint8_t>& covered,
                  uint16_t floor);
    // A mask of the level's own record form (its outlines and obstacles left out).
    CKTMask* Mask(const MaskRecord& record);

    std::unique_ptr<KTFastFindGrid> Compile();

private:
    std::unique_ptr<KTFastFindGrid> m_grid;
};

// The mission world as the shadow viewer sees it: a map picture surface of the draw manager,
// filled from a 5-6-5 picture in the draw manager's pixel format; no ground effects. Registers
// itself while it exists.
class ShadowMapWorld : public KTShadowWorld {
public:
    ShadowMapWorld(QFDrawManager& draw, const Picture565& picture);
    ~ShadowMapWorld() override;
    ShadowMapWorld(const ShadowMapWorld&) = delete;
    ShadowMapWorld& operator=(const ShadowMapWorld&) = delete;
    int32_t MapSurface() const override { return m_surface; }
    void RedrawGroundEffects(const QFGeoBoundingBox2D&) override {}

private:
    QFDrawManager& m_draw;
    int32_t m_surface = -1;
};

// A 5-6-5 pixel in the draw manager's format (15: 5-5-5), and back to 8-bit red, green, blue.
uint16_t ToScreenFormat(uint16_t rgb565, uint16_t bitDepth);
void ToRgb(uint16_t pixel, uint16_t bitDepth, uint8_t rgb[3]);
// A surface of the draw manager as a binary PPM ("P6"); empty when it cannot be locked.
std::string SurfacePpm(QFDrawManager& draw, int32_t surface);
bool WriteSurfacePpm(QFDrawManager& draw, int32_t surface, const std::filesystem::path& file,
                     std::string& error);

// A run as "3b 2b 2t 3t": point index and b for the base corner, t for the top.
std::string DumpRun(KTShadowRun& run);
// The whole computation: cone, targets, items with their flags and runs, and the edge table of
// the last target.
std::string DumpShadowViewer(KTShadowPolygon& viewer);

}  // namespace fixtures
