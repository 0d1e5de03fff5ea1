#pragma once
// The shadow viewer: what one observer sees of the level's floors inside a view cone, painted as
// a translucent white that fades from the eye over the level's map picture. For every floor in
// reach (the ground and every projection area marked for shadows) it works out the part of the
// view cone lying on it, cuts the sight obstacles in front of the eye into silhouette runs, and
// clips those against the floor's plane and the plane one storey above it, ready to be cast from
// the eye onto the floor.
//
// Nothing in the game calls the viewer: it is a facility of its own, built and kept idle.
//
// Coordinates: map coordinates as everywhere. A map point (x, y) at height h is shown at
// (x, y - h); the view box is the window of the map that the target surface shows.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFGeoPolygon2D.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFVector.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTSightObstacle.h"

class KTFastFindGrid;
class QFDrawManager;
class QFTriangle;

// The observer handed to Compute.
struct KTShadowViewer {
    uint8_t mode = 0;         // 0: a flattened sphere of sight; otherwise a cone opening downward
    float halfAngle = 0.0f;   // half the opening of the view cone, in radians
    QFGeoVector2D direction;  // in the map plane; the zero vector looks along +x
    uint16_t range = 0;       // the view range R
};

// One corner of an obstacle's prism: the outline point and whether its top (1) or its base (0).
struct KTShadowVertexRef {
    uint16_t pointIndex = 0;
    uint8_t level = 0;
    bool operator==(const KTShadowVertexRef& o) const
    {
        return pointIndex == o.pointIndex && level == o.level;
    }
};

// A closed ring of corners of one prism: a piece that throws a shadow as seen from the eye.
using KTShadowRun = QFList<KTShadowVertexRef>;
// A run clipped against a plane: map x and y, z the height above (or below) that plane.
using KTShadowCastPolygon = QFList<QFVector3>;

// One floor surface seen by the viewer.
struct KTShadowTarget {
    KTSightObstacle* obstacle = nullptr;  // the projection area; null for the ground
    QFGeoBoundingBox2D mapBox;            // the part of the surface inside the cone, grown to hold the eye
    QFGeoBoundingBox2D box;               // shown box of the clipped outline
    QFGeoBoundingBox2D windowBox;         // box minus the view box's minimum corner (pixels)
    QFGeoPolygon2D outline;               // the cone on the surface, shown: the eye's foot, then the arc
    QFGeoPolygon2D clipped;               // outline clipped to the view box (ground) or the surface's box
    float radius = 0.0f;                  // the arc's radius on this surface, after blending
    float rawRadius = 0.0f;               // before blending
};

// One occluder of the current computation.
struct KTShadowObstacleItem {
    KTSightObstacle* obstacle = nullptr;
    KTSightObstacle* copy = nullptr;  // a clipped copy (ClipObstaclesToPlane), owned; else null
    uint8_t topSeen = 0;              // the eye lies above the plane of the top face
    uint8_t baseSeen = 0;             // the eye lies below the plane of the base face
    uint8_t castsOnLevel = 0;
    uint8_t castsOnUpper = 0;
    QFList<KTShadowRun*> runs;                  // owned through the viewer's clearing
    QFList<KTShadowCastPolygon*> castPolygons;  // owned through the viewer's clearing
};

// What one call of the casting step was handed: the polygons of one item for one target. The
// casting from the eye into the raster's edge table is not built yet; until it is, each call is
// kept here, so that the clipping can be seen from outside.
struct KTShadowCastRecord {
    int32_t target = -1;  // index in targets; -1 for a target outside the list
    int32_t item = -1;    // index in obstacleItems; -1 for an item outside the list
    uint8_t upper = 0;    // 0 shadows on the target's floor, 1 from the storey above
    uint8_t fromBelow = 0;
    float eyeHeight = 0.0f;  // the eye's height above the clip plane at the call
    std::vector<std::vector<QFVector3>> polygons;
};

class KTShadowPolygon {
public:
    // The height of one storey: from a floor to the floor above it.
    static constexpr float StoreyHeight = 40.0f;
    // The view's foreshortening of y.
    static constexpr float ViewYScale = 0.81915206f;
    // The longest piece of the cone's arc at distance R.
    static constexpr float ArcPiece = 90.0f;
    // The flags a gather asks for: projection areas that take shadows, and obstacles that stop
    // the second kind of sight test.
    static constexpr uint32_t FloorMask = KTSightObstacle::ProjectionAreaFlag | KTSightObstacle::ShadowFlag;
    static constexpr uint32_t OccluderMask = KTSightObstacle::BlockTest2Flag;

    // Takes the current grid and draw manager.
    KTShadowPolygon();
    ~KTShadowPolygon();
    KTShadowPolygon(const KTShadowPolygon&) = delete;
    KTShadowPolygon& operator=(const KTShadowPolygon&) = delete;

    // Once before Compute: the level's box from the grid, the map picture from the world, the
    // fill colour and the opacity at the eye. The dither mode and the raster's size are for the
    // raster, which is not built yet.
    void SetupRaster(uint8_t ditherMode, uint16_t width, uint16_t height);
    // The whole computation for one observer, onto the target surface.
    void Compute(const QFGeoBoundingBox2D& view, int32_t testSight, const QFVector3& eyePosition,
                 const KTShadowViewer& viewer, int32_t surface);

    // The steps of Compute.
    void InitViewer(const QFGeoBoundingBox2D& view, int32_t testSight, const QFVector3& eyePosition,
                    const KTShadowViewer& viewer);
    void BuildTargets();
    void BuildObstacleItems();
    // False only when the whole box lies outside one edge of the cone.
    bool TargetInCone(const QFGeoBoundingBox2D& box) const;

    // Silhouette runs.
    void BuildRuns();
    void DropRunsOutsideCone();
    bool RunMeetsCone(const QFVector<KTSightObstaclePoint>& points, KTShadowRun& run) const;

    // The radius of the slice that the target's floor cuts out of the view volume; 0 when the
    // floor lies outside it. The blend widens or narrows it toward a fixed reach near lights.
    float ViewRadius(const KTShadowTarget& target) const;
    float BlendRadiusNearObjects(float radius, const KTShadowTarget& target) const;

    // Per target: the runs clipped against the floor's planes and handed to the casting. False
    // when a cast fails.
    bool CastTarget(KTShadowTarget& target);
    // Whether one outline point of the obstacle meets the condition (first point first).
    static bool AnyTopAboveGround(const KTSightObstacle& obstacle);
    static bool AnyTopAboveUpperFlat(const KTSightObstacle& obstacle);
    static bool AnyBaseBelowUpperFlat(const KTSightObstacle& obstacle);
    static bool AnyTopAbovePlane(const KTSightObstacle& obstacle, const QFTriangle& plane);
    static bool AnyTopAboveUpperPlane(const KTSightObstacle& obstacle, const QFTriangle& plane);
    static bool AnyBaseBelowUpperPlane(const KTSightObstacle& obstacle, const QFTriangle& plane);
    // One cast polygon per run of the item, appended to its castPolygons even when empty.
    static void CopyRunsFlat(KTShadowObstacleItem& item);
    static void ClipRunsAbovePlane(KTShadowObstacleItem& item, const QFTriangle& plane);
    static void ClipRunsAboveUpperPlane(KTShadowObstacleItem& item, const QFTriangle& plane);
    static void ClipRunsBelowUpperPlane(KTShadowObstacleItem& item, const QFTriangle& plane);
    static void ClipRunsAboveUpperFlat(KTShadowObstacleItem& item);
    static void ClipRunsBelowUpperFlat(KTShadowObstacleItem& item);
    // The older form: a copy of every item's obstacle cut by the plane. Nothing calls it.
    void ClipObstaclesToPlane(const QFTriangle& plane);
    // The casting from the eye: until it is built, the polygons are recorded and the answer is
    // true. plane is null on the flat ground.
    bool CastPolygons(KTShadowObstacleItem& item, const QFTriangle* plane, uint8_t upper);
    bool CastPolygonsFromBelow(KTShadowObstacleItem& item, const QFTriangle* plane);

    // Frees every target, item, run, cast polygon and copy of the previous computation.
    void ClearAll();
    // Before each target: the cast polygons of the previous one go.
    void ResetRaster();

    // Debug drawings on the back buffer; nothing calls them.
    void DrawSphere() const;
    void DrawTargets();
    void DrawRuns();
    void DrawCopies();
    void DrawColumnLine(int32_t x, int32_t y1, int32_t y2);
    // Kept empty: the viewer's interface has them and nothing gives them a body.
    void Reserved(int32_t, int32_t) {}
    void Reserved(int32_t, int32_t, int32_t, int32_t, int32_t) {}

    // Not set by the viewer itself: when non-zero, target radii go through the blend.
    void SetLightBlend(uint8_t on) { lightBlend = on; }

    KTFastFindGrid* grid = nullptr;
    QFDrawManager* drawManager = nullptr;
    int32_t targetSurface = 0;
    int32_t mapSurface = -1;
    uint8_t lightBlend = 0;
    uint8_t coneMode = 0;
    QFGeoBoundingBox2D levelBox;
    QFGeoBoundingBox2D viewBox;
    int32_t originX = 0, originY = 0;
    QFGeoVector2D viewDirection;
    float viewRange = 0.0f;
    QFVector3 eye{0, 0, 0};
    QFGeoPoint2D eyePoint;
    float eyeHeight = 0.0f;  // above the current target's surface
    int32_t testObjectSight = 0;
    uint16_t alphaMax = 192;
    uint16_t fillRed = 255, fillGreen = 255, fillBlue = 255;
    QFGeoVector2D coneLeft, coneRight;
    // The eye, then unit directions from the left edge over the arc to the right edge.
    QFGeoPolygon2D coneFan;
    QFGeoBoundingBox2D coneBox;
    // Union of the targets' shown boxes.
    QFGeoBoundingBox2D screenBox;
    KTShadowTarget* currentTarget = nullptr;
    QFList<KTShadowTarget*> targets;
    QFList<KTShadowObstacleItem*> obstacleItems;
    // The current target's pixel window: xmin, xmax, ymin, ymax.
    int32_t window[4] = {0, 0, 0, 0};
    int16_t windingCounts[2] = {0, 0};
    std::vector<KTShadowCastRecord> castRecords;

private:
    void BuildGroundTarget();
    void BuildFloorTarget(KTSightObstacle* obstacle);
    void RecordCast(KTShadowObstacleItem& item, uint8_t upper, uint8_t fromBelow);
};
