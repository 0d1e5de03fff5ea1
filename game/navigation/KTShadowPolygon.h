#pragma once
// The shadow viewer: what one observer sees of the level's floors inside a view cone, painted as
// a translucent white that fades from the eye over the level's map picture. For every floor in
// reach (the ground and every projection area marked for shadows) it works out the part of the
// view cone lying on it, cuts the sight obstacles in front of the eye into silhouette runs, and
// clips those against the floor's plane and the plane one storey above it, ready to be cast from
// the eye onto the floor.
//
// Each target is then rasterised column by column: its outline, the floors' sight areas that hide
// parts of it and the shadows cast from the eye become an edge table, and vertical spans blend
// the map picture with the fill colour wherever no mask of the level stands in front.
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
#include "QFLibNG/QFViewport.h"
#include "game/level/KTSightObstacle.h"

class CKTMask;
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

// One straight edge of the raster in pixels, x-major: the scan asks it for a row per column.
struct KTShadowEdge {
    uint8_t closing = 0;  // the scan's span starts (0) and ends (1)
    uint8_t border = 0;   // an edge of the target's own outline
    uint8_t upper = 0;    // the winding counter it moves: 1 for the storey above
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t y = 0;      // row at the current column, 16.16
    int32_t yStep = 0;  // 16.16 per column
    int32_t value = 0;  // opacity edges: the opacity at the current column, 16.16 of 1/256
    int32_t valueStep = 0;
};

// One change of the scan at a column.
struct KTShadowEvent {
    enum Kind : int32_t { EdgeList = 0, Counter = 1, Opacity = 2 };
    // Edge list: Begin inserts, End removes, Swap swaps with the next. Counter: Begin +1, End
    // -1. Opacity: Begin the first opacity edge, End the second.
    enum Type : int32_t { Begin = 3, End = 4, Swap = 5 };
    uint8_t counterIndex = 0;
    int32_t kind = EdgeList;
    int32_t type = Begin;
    KTShadowEdge* edge = nullptr;
    int32_t column = 0;
};

// Fixed-size records handed out from blocks of N, emptied wholesale: nothing is freed one
// record at a time, and a reset keeps the first block only. Records come back holding whatever
// they last held.
template <class Record>
class KTShadowRecordPool {
public:
    explicit KTShadowRecordPool(int32_t blockSize) : m_blockSize(blockSize > 0 ? blockSize : 1)
    {
        AddBlock();
    }
    virtual ~KTShadowRecordPool()
    {
        for (uint32_t i = 0; i < m_bases.Count(); ++i) delete[] m_bases.At(i);
    }
    KTShadowRecordPool(const KTShadowRecordPool&) = delete;
    KTShadowRecordPool& operator=(const KTShadowRecordPool&) = delete;

    Record* Allocate()
    {
        uint32_t b = 0;
        while (b < m_blocks.Count() && m_blocks.At(b).freeCount == 0) ++b;
        if (b == m_blocks.Count()) AddBlock();
        Block& block = m_blocks.At(b);
        --block.freeCount;
        Run& run = block.runs.At(0);
        Record* record = m_bases.At(b) + run.first;
        ++run.first;
        if (--run.count == 0) block.runs.RemoveAt(0);
        return record;
    }

    void Reset()
    {
        while (m_bases.Count() > 1) {
            delete[] m_bases.At(m_bases.Count() - 1);
            m_bases.RemoveAt(m_bases.Count() - 1);
        }
        m_blocks.Clear();
        Block first;
        first.freeCount = static_cast<uint32_t>(m_blockSize);
        first.runs.Append(Run{0, m_blockSize});
        m_blocks.Add(first);
    }

    uint32_t BlockCount() const { return m_bases.Count(); }
    Record* Base(uint32_t block) const { return block < m_bases.Count() ? m_bases.At(block) : nullptr; }

private:
    struct Run {
        int32_t first = 0;
        int32_t count = 0;
    };
    struct Block {
        uint32_t freeCount = 0;
        QFList<Run> runs;
    };

    void AddBlock()
    {
        m_bases.Add(new Record[static_cast<size_t>(m_blockSize)]);
        Block block;
        block.freeCount = static_cast<uint32_t>(m_blockSize);
        block.runs.Append(Run{0, m_blockSize});
        m_blocks.Add(block);
    }

    int32_t m_blockSize;
    QFVector<Block> m_blocks;
    QFVector<Record*> m_bases;
};

// The colour cursor of a colour stream (AdvanceColourCursor).
struct KTShadowColourCursor {
    uint16_t row = 0;
    uint16_t column = 0;
    int16_t red = 0, green = 0, blue = 0;
    const uint8_t* position = nullptr;  // the entry at (row, column)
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

    // The edge and event pools' block size.
    static constexpr int32_t PoolBlock = 500;

    // Once before Compute: the level's box from the grid, the map picture from the world, the
    // span writers of the dither mode (1 dithered), a layer buffer of the target surface's size,
    // the fill colour and the opacity at the eye.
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
    // The casting from the eye: every corner of the item's cast polygons thrown onto the plane
    // along the ray from the eye, as shadow edges in raster coordinates; a shadow that falls out
    // of reach is cut where it leaves the target's surroundings and closed along the window's
    // top side. plane is null on the flat ground. Always true.
    bool CastPolygons(KTShadowObstacleItem& item, const QFTriangle* plane, uint8_t upper);
    bool CastPolygonsFromBelow(KTShadowObstacleItem& item, const QFTriangle* plane);

    // Side codes of a direction on the map (y down), and the codes of ProjectPoint.
    enum Side : uint8_t { NoSide = 0, SideUp = 1, SideRight = 2, SideDown = 4, SideLeft = 8 };
    enum Projection : uint8_t { Projected = 0, ProjectedFar = 1, BeyondEye = 2, AtEyeLevel = 3 };
    // Heights within this of the eye's give no projection; shadows further than DistanceLimit
    // in x are out of reach.
    static constexpr float EyeBand = 0.5f;
    static constexpr float DistanceLimit = 10000.0f;
    // The corner's shadow on the plane (corner z: its height over the plane).
    uint8_t ProjectPoint(const QFVector3& corner, QFGeoPoint2D& out, bool project, bool fromAbove) const;
    // Where the ray leaves the current target's reach; answers the side it leaves by.
    uint8_t RayExitPoint(QFGeoPoint2D& out, const QFGeoPoint2D& from, const QFGeoVector2D& direction) const;
    // The border edges along the window's top side between an exit and an entry point.
    void CloseAlongWindow(const QFGeoPoint2D& from, uint8_t fromSide, const QFGeoPoint2D& to, uint8_t toSide,
                          uint8_t upper);
    void ToScreen(QFGeoPoint2D& out, const QFGeoPoint2D& point, const QFTriangle* plane) const;
    bool PolygonMeetsTarget(KTShadowCastPolygon& polygon) const;
    static uint8_t DirectionSide(const QFGeoVector2D& direction);
    static uint8_t DominantSide(const QFGeoVector2D& vector);

    // The edge table (raster coordinates). AddEdge: a shadow edge; AddBorderEdge: an edge of
    // the target's outline; AddGradientEdge: an edge carrying the paint's opacity.
    void AddEdge(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint8_t upper);
    void AddBorderEdge(const QFGeoPoint2D& from, const QFGeoPoint2D& to);
    void AddGradientEdge(const QFGeoPoint2D& from, int32_t fromValue, const QFGeoPoint2D& to,
                         int32_t toValue);
    // By column, ascending; before an equal one that the search meets.
    void InsertEvent(const KTShadowEvent& event);

    // Frees every target, item, run, cast polygon and copy of the previous computation, and
    // empties the edge table.
    void ClearAll();
    // Before each target: the edge table and the cast polygons of the previous one go.
    void ResetRaster();

    // The layer buffer: one byte per pixel of the target surface, 255 where no mask stands,
    // else the layer of the mask stamped there.
    void AllocateBuffer(uint16_t width, uint16_t height);
    // Sets the rows of the box to 255, from its first column rounded down to a multiple of 4 to
    // its last column plus one rounded up, clamped to the buffer. Answers -1.
    int32_t ClearRect(const QFGeoBoundingBox2D& box);
    void SelectSpanWriters(uint8_t mode);
    // The masks of every target's layer, once per distinct layer, into the buffer under the
    // screen box.
    void StampMasks();
    // The mask's pixels from its column dx and row dy on, over the pixel box.
    void StampMask(const CKTMask& mask, const QFGeoBoundingBox2D& box, int32_t dx, int32_t dy, uint8_t layer);
    // The same into a buffer laid out at half resolution.
    void StampMaskHalf(const CKTMask& mask, const QFGeoBoundingBox2D& box, int32_t dx, int32_t dy,
                       uint8_t layer);
    // The target's outline, the sight areas that hide parts of it and its opacity edges.
    void BuildTargetEdges(KTShadowTarget& target);
    // The scan over the target's columns through spanWriterFull; the block form writes through
    // spanWriterBlock, the half form every second column through spanWriterHalf.
    void ScanColumns(KTShadowTarget& target);
    void ScanColumnsBlock(KTShadowTarget& target);
    void ScanColumnsHalf(KTShadowTarget& target);
    // The active edges by row, the floor's own counter first, the less steep first.
    void SortActiveEdges();
    void InsertActiveEdge(KTShadowEdge* edge);
    void RemoveActiveEdge(KTShadowEdge* edge);
    void SwapActiveEdgeWithNext(KTShadowEdge* edge);

    // The span writers: layer, column, first and last row, opacity at the first row
    // (0x1000000: the fill colour alone) and its step per row. Spans are clipped to the window
    // and to both surfaces.
    using SpanWriter = void (KTShadowPolygon::*)(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a,
                                                 int32_t step);
    void WriteSpan565(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpan555(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpanDithered565(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpanDithered555(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpanBlock565(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpanBlock555(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpanBlockDithered565(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpanBlockDithered555(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpanHalf565(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    void WriteSpanHalf555(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    // Only the span's first and last row.
    void WriteSpanEnds(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);

    // Debug: the layer buffer over the box, on the target surface.
    void DrawBuffer(const QFGeoBoundingBox2D& box);
    // Moves the cursor on to (row, column) of a colour stream of rows of 64 entries.
    static void AdvanceColourCursor(KTShadowColourCursor& cursor, uint16_t row, uint16_t column);

    // Debug drawings on the back buffer; nothing calls them.
    void DrawSphere() const;
    void DrawTargets();
    void DrawEdges();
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
    QFViewport targetView;
    int32_t targetSurface = 0;
    QFViewport mapView;
    int32_t mapSurface = -1;
    std::vector<uint8_t> layerBuffer;  // empty until SetupRaster
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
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
    KTShadowRecordPool<KTShadowEdge> edgePool{PoolBlock};
    KTShadowRecordPool<KTShadowEvent> eventPool{PoolBlock};
    // Every edge of the target; the edges the scan carries, in row order; the events by column.
    std::vector<KTShadowEdge*> edges;
    std::vector<KTShadowEdge*> activeEdges;
    std::vector<KTShadowEvent*> events;
    KTShadowEdge* gradientEdges[2] = {nullptr, nullptr};
    SpanWriter spanWriterFull = nullptr;
    SpanWriter spanWriterBlock = nullptr;
    SpanWriter spanWriterHalf = nullptr;

private:
    void BuildGroundTarget();
    void BuildFloorTarget(KTSightObstacle* obstacle);
    void CastFrom(KTShadowObstacleItem& item, const QFTriangle* plane, uint8_t upper, bool fromAbove);
    void ScanWith(KTShadowTarget& target, SpanWriter writer, int32_t columnStep, bool half);
    void ResetEdgeTable();
    bool LockSurfaces();
    void UnlockSurfaces();
    template <bool Rgb555, int Rows, bool Block, bool Half>
    void WriteSpanOf(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step);
    bool surfacesLocked = false;
    bool spans555 = false;
};
