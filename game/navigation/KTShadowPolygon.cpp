// The shadow viewer's set-up, the view cone, the floors it finds and the occluders it collects,
// its clearing and its debug drawings.
#include "game/navigation/KTShadowPolygon.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFTriangle.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowWorld.h"

namespace {

// The colours of the debug drawings, 16-bit for the screen.
constexpr uint16_t White = 0xFFFF;
constexpr uint16_t SphereEquatorColour = 64000;
constexpr uint16_t SphereSliceColour = 0;
constexpr uint16_t ConeBoxColour = 4080;
constexpr uint16_t TargetBoxColour = 61440;
constexpr uint16_t ColumnLineColour = 2720;
// 1 / 0.35^2: the view volume's vertical half axis is 0.35 R.
constexpr float SphereFlattening = 8.163265f;
constexpr float SphereHalfAxis = 0.35f;

// x' = x cos a - y sin a, y' = x sin a + y cos a.
QFGeoVector2D Turned(const QFGeoVector2D& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The result is no longer of unit length, so points at one distance along such directions lie on a
// flattened ellipse.
QFGeoVector2D Foreshortened(QFGeoVector2D v)
{
    v.y *= KTShadowPolygon::ViewYScale;
    return v;
}

// Both callers make sure first that the polygon has points.
QFGeoBoundingBox2D BoxOf(QFGeoPolygon2D& polygon)
{
    QFGeoBoundingBox2D box;
    const uint32_t n = polygon.PointCount();
    for (uint32_t i = 0; i < n; ++i) box.Extend(polygon.Point(i));
    return box;
}

// The ground has no obstacle and counts as layer 0.
uint16_t LayerOf(const KTShadowTarget* target)
{
    return target->obstacle ? static_cast<uint16_t>(target->obstacle->layer) : 0;
}

// Keeps the cast within range, where it would otherwise be undefined. The negated test also
// catches an undefined number: -3.5 gives 0 and 70000 gives 65535.
uint16_t TextCoordinate(float v)
{
    if (!(v > 0.0f)) return 0;
    return v >= 65535.0f ? 65535 : static_cast<uint16_t>(v);
}

}  // namespace

KTShadowPolygon::KTShadowPolygon()
    : grid(KTFastFindGrid::GetInstance()), drawManager(QFDrawManager::GetInstance())
{
}

KTShadowPolygon::~KTShadowPolygon() { ClearAll(); }

// Without a grid the level box stays invalid, and without a world the map surface is -1.
void KTShadowPolygon::SetupRaster(uint8_t ditherMode, uint16_t width, uint16_t height)
{
    levelBox.Invalidate();
    if (grid) levelBox = grid->Bounds();
    const KTShadowWorld* world = KTShadowWorld::Current();
    mapSurface = world ? world->MapSurface() : -1;
    SelectSpanWriters(ditherMode);
    AllocateBuffer(width, height);
    fillRed = fillGreen = fillBlue = 255;
    alphaMax = 192;
}

// The viewer comes first, as everything after it reads the cone and the view box. Occluders and
// their runs are built once and serve all targets, while edges and cast polygons are made anew for
// each target, hence the reset at the top of the loop. Targets are painted in the order
// BuildTargets leaves them, lower layers first.
void KTShadowPolygon::Compute(const QFGeoBoundingBox2D& view, int32_t testSight, const QFVector3& eyePosition,
                              const KTShadowViewer& viewer, int32_t surface)
{
    targetSurface = surface;
    InitViewer(view, testSight, eyePosition, viewer);
    ClearAll();
    BuildTargets();
    BuildObstacleItems();
    BuildRuns();
    DropRunsOutsideCone();
    StampMasks();
    // The map picture is what the paint is laid over: it gets the effects on the ground that
    // lie under the targets first.
    if (screenBox.IsValid())
        if (KTShadowWorld* world = KTShadowWorld::Current()) world->RedrawGroundEffects(screenBox);
    const uint32_t n = targets.Count();
    for (uint32_t i = 0; i < n; ++i) {
        ResetRaster();
        KTShadowTarget& target = *targets.At(static_cast<int32_t>(i));
        if (CastTarget(target)) {
            BuildTargetEdges(target);
            ScanColumns(target);
        }
    }
}

void KTShadowPolygon::InitViewer(const QFGeoBoundingBox2D& view, int32_t testSight,
                                 const QFVector3& eyePosition, const KTShadowViewer& viewer)
{
    // The view's far edge is exclusive and the box's is inclusive: a view from 100 to 740 becomes
    // 100 to 739.
    viewBox.Set(view.min, QFGeoPoint2D(view.max.x - 1.0f, view.max.y - 1.0f));
    originX = static_cast<int32_t>(viewBox.min.x);
    originY = static_cast<int32_t>(viewBox.min.y);

    testObjectSight = testSight;
    eye = eyePosition;
    eyePoint = QFGeoPoint2D(eyePosition.x, eyePosition.y);

    viewDirection = viewer.direction;
    // A zero vector has no length to normalise by, so it falls back to the x axis.
    if (viewDirection.x == 0.0f && viewDirection.y == 0.0f)
        viewDirection = QFGeoVector2D(1.0f, 0.0f);
    else
        viewDirection.Normalize(1.0f);

    coneMode = viewer.mode;
    viewRange = static_cast<float>(viewer.range);

    // Kept without foreshortening, because the directions between the edges are turned from it.
    // Each direction is turned first and flattened last; the other way round the angles would come
    // out wrong.
    const QFGeoVector2D left = Turned(viewDirection, -viewer.halfAngle);
    coneLeft = Foreshortened(left);
    coneRight = Foreshortened(Turned(viewDirection, viewer.halfAngle));

    coneFan.Clear();
    coneBox.Invalidate();

    // No piece of the arc at distance R is longer than 90 units.
    const float opening = 2.0f * viewer.halfAngle;
    // With ArcPiece at 90, a range of 600 and a half angle of 0.5, the opening is 1.0 and one
    // piece may span 0.15, which gives 6 directions between the edges. The 7 pieces of 1/7 are
    // then about 86 units long. A range of zero skips the division and leaves just the two edges.
    const double pieces =
        viewRange > 0.0f ? std::floor(static_cast<double>(opening / (ArcPiece / viewRange))) : 0.0;
    // A negative or undefined opening has no directions between its edges.
    const uint32_t between = pieces > 0.0 && pieces < 4294967295.0 ? static_cast<uint32_t>(pieces) : 0;
    const float step = opening / static_cast<float>(between + 1);

    // Point 0 is a position, the eye, while all later points are directions still to be scaled by
    // a radius. That is why loops over the fan start at 1.
    coneFan.Add(eyePoint);
    coneFan.Add(coneLeft);
    for (uint32_t i = 1; i <= between; ++i)
        coneFan.Add(Foreshortened(Turned(left, static_cast<float>(i) * step)));
    coneFan.Add(coneRight);

    coneBox.Extend(eyePoint);
    const uint32_t n = coneFan.PointCount();
    for (uint32_t i = 1; i < n; ++i) coneBox.Extend(eyePoint + viewRange * coneFan.Point(i));
}

// The ground must come before the floors: BuildGroundTarget assigns or invalidates the screen box,
// which would wipe out what the floors have added to it.
void KTShadowPolygon::BuildTargets()
{
    // Only this computation's targets make it up.
    screenBox.Invalidate();
    BuildGroundTarget();
    if (grid) {
        KTGridList<KTSightObstacle> floors;
        grid->GatherSightObstaclesInRect(floors, 0, coneBox, FloorMask);
        for (KTSightObstacle* obstacle : floors) BuildFloorTarget(obstacle);
    }
    // Ascending layers, the ground as layer 0; equal layers keep their order.
    const int32_t n = static_cast<int32_t>(targets.Count());
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = n - 1; i >= 1; --i) {
            // Swapping only on strictly smaller keeps equal layers in place: 0, 2, 1, 2 becomes 0,
            // 1, 2, 2.
            if (LayerOf(targets.At(i)) < LayerOf(targets.At(i - 1))) {
                targets.Swap(i - 1, i);
                swapped = true;
            }
        }
    }
}

// Adds at most one target and hands it to the list, which ClearAll empties; each early exit after
// the allocation deletes it. On the ground the height is zero, so map and screen positions are the
// same.
void KTShadowPolygon::BuildGroundTarget()
{
    if (!viewBox.Intersects(coneBox)) return;
    auto* target = new KTShadowTarget;
    target->outline.Add(eyePoint);
    const float r = ViewRadius(*target);
    if (r == 0.0f) {
        delete target;
        screenBox.Invalidate();
        return;
    }
    // The radius before blending is kept beside the one the outline is drawn with.
    target->rawRadius = r;
    target->radius = lightBlend ? BlendRadiusNearObjects(r, *target) : r;
    const uint32_t n = coneFan.PointCount();
    for (uint32_t i = 1; i < n; ++i) target->outline.Add(eyePoint + target->radius * coneFan.Point(i));
    viewBox.ClipPolygon(target->outline, target->clipped);
    if (target->clipped.PointCount() == 0) {
        delete target;
        screenBox.Invalidate();
        return;
    }
    target->mapBox = BoxOf(target->clipped);
    target->box = target->mapBox;
    target->windowBox = target->box.OffsetBack(viewBox.min);
    // The eye is added only after the box was copied, so box and windowBox keep to the visible
    // part while mapBox also reaches back to the viewer.
    target->mapBox.Extend(eyePoint);
    targets.Append(target);
    screenBox = target->box;
}

// Works in two spaces: mapBox lies on the map, while box, outline and clipped lie on the screen,
// where a point moves up by its height on the floor's plane. A floor failing any test is deleted
// and leaves the screen box untouched.
void KTShadowPolygon::BuildFloorTarget(KTSightObstacle* obstacle)
{
    auto* target = new KTShadowTarget;
    target->obstacle = obstacle;
    auto drop = [target] { delete target; };

    target->mapBox = obstacle->mapBox.Intersection(coneBox);
    if (!target->mapBox.IsValid() || !TargetInCone(target->mapBox)) return drop();
    // Added after the cone test, which has to judge the floor alone; a box that holds the eye
    // would always pass.
    target->mapBox.Extend(eyePoint);

    target->box = viewBox.Intersection(obstacle->screenBox);
    if (!target->box.IsValid()) return drop();

    const QFTriangle& plane = obstacle->topPlane;
    // With the eye at (200, 300) and the plane 40 high there, the foot is at (200, 260).
    const QFGeoPoint2D foot(eye.x, eye.y - plane.HeightAt(eye.x, eye.y));
    target->outline.Add(foot);
    // Gathers the extent of the raised outline, which can be compared with the floor's screen box
    // only once all points are known.
    QFGeoBoundingBox2D local(foot);

    const float r = ViewRadius(*target);
    if (r == 0.0f) return drop();
    target->rawRadius = r;
    target->radius = lightBlend ? BlendRadiusNearObjects(r, *target) : r;

    const uint32_t n = coneFan.PointCount();
    for (uint32_t i = 1; i < n; ++i) {
        const QFGeoPoint2D p = eyePoint + target->radius * coneFan.Point(i);
        // The plane is evaluated at each fan point, even one beyond the floor's edge; the clipping
        // below cuts such parts away.
        const QFGeoPoint2D shown(p.x, p.y - plane.HeightAt(p.x, p.y));
        target->outline.Add(shown);
        local.Extend(shown);
    }

    const QFGeoBoundingBox2D cut = local.Intersection(target->box);
    if (!cut.IsValid()) return drop();
    cut.ClipPolygon(target->outline, target->clipped);
    if (target->clipped.PointCount() == 0) return drop();

    target->box = BoxOf(target->clipped);
    target->windowBox = target->box.OffsetBack(viewBox.min);
    targets.Append(target);
    // Adding two opposite corners joins the whole box to the screen box, also when there is no
    // ground target and it is still invalid.
    screenBox.Extend(target->box.min);
    screenBox.Extend(target->box.max);
}

// Collects the prisms that may throw a shadow and settles what depends only on the eye, not on a
// target. The items belong to obstacleItems until ClearAll.
void KTShadowPolygon::BuildObstacleItems()
{
    if (!grid) return;
    KTGridList<KTSightObstacle> occluders;
    grid->GatherSightObstaclesInRect(occluders, 0, coneBox, OccluderMask);
    for (KTSightObstacle* o : occluders) {
        // A prism needs three corners: its faces are read from the last two and the first.
        const uint32_t n = o->points.Count();
        if (n < 3 || !TargetInCone(o->mapBox)) continue;
        auto* item = new KTShadowObstacleItem;
        item->obstacle = o;

        // True for a prism standing on the ground, or one whose base is below the eye, either at
        // its lowest point or where the base plane passes the eye's position. With the eye at 100,
        // a base no lower than 120 still counts if its plane is at 90 there.
        item->castsOnLevel =
            o->grounded || o->bounds3.zmin < eye.z || o->basePlane.HeightAt(eye.x, eye.y) < eye.z;
        // A top less than one StoreyHeight below the eye still counts.
        item->castsOnUpper = o->bounds3.zmax + StoreyHeight > eye.z ||
                             o->topPlane.HeightAt(eye.x, eye.y) + StoreyHeight > eye.z;

        const KTSightObstaclePoint& pa = o->points.At(n - 2);
        const KTSightObstaclePoint& pb = o->points.At(n - 1);
        const KTSightObstaclePoint& pc = o->points.At(0);
        QFVector3 toB, ca, cc, normal;

        // The eye above the plane of the top face.
        const QFVector3 topA(pa.x, pa.y, pa.top), topB(pb.x, pb.y, pb.top), topC(pc.x, pc.y, pc.top);
        topC.Sub(topB, cc);
        topA.Sub(topB, ca);
        cc.Cross(ca, normal);
        topB.Sub(eye, toB);
        // The corners may run either way round, so the normal can point up or down; flipping the
        // result for a downward one makes both agree. For a flat top at 50 and the eye at 80, toB
        // has z = -30: an upward normal gives a negative product, so the face is seen, and a
        // downward one gives a positive product that is flipped.
        bool seen = normal.Dot(toB) < 0.0f;
        if (normal.z < 0.0f) seen = !seen;
        item->topSeen = seen;

        // The eye below the plane of the base face; a prism on the ground shows none.
        item->baseSeen = 0;
        if (!o->grounded) {
            const QFVector3 baseA(pa.x, pa.y, pa.base), baseB(pb.x, pb.y, pb.base),
                baseC(pc.x, pc.y, pc.base);
            baseA.Sub(baseB, ca);
            baseC.Sub(baseB, cc);
            ca.Cross(cc, normal);
            baseB.Sub(eye, toB);
            seen = normal.Dot(toB) < 0.0f;
            // Mirrors the top face: the downward normal is now the reference. With the base at 120
            // and the eye at 80, toB has z = 40, the product with it is negative and the face is
            // seen.
            if (normal.z > 0.0f) seen = !seen;
            item->baseSeen = seen;
        }
        obstacleItems.Append(item);
    }
}

// A coarse test against the lines of the two edges, taken one by one. False means the box is
// certainly outside; true does not prove an overlap, and the range is not considered.
bool KTShadowPolygon::TargetInCone(const QFGeoBoundingBox2D& box) const
{
    // Per edge the corner lying furthest toward the inside of the cone: when even that one is
    // outside, the whole box is.
    auto innermost = [&box](const QFGeoVector2D& edge, bool left) {
        // A zero component counts as negative. Its term drops out of the cross product, so either
        // corner gives the same result.
        const bool px = edge.x > 0.0f, py = edge.y > 0.0f;
        if (left) {
            if (px) return py ? QFGeoPoint2D(box.min.x, box.max.y) : QFGeoPoint2D(box.max.x, box.max.y);
            return py ? QFGeoPoint2D(box.min.x, box.min.y) : QFGeoPoint2D(box.max.x, box.min.y);
        }
        if (px) return py ? QFGeoPoint2D(box.max.x, box.min.y) : QFGeoPoint2D(box.min.x, box.min.y);
        return py ? QFGeoPoint2D(box.max.x, box.max.y) : QFGeoPoint2D(box.min.x, box.max.y);
    };
    // With the eye at (0, 0), a left edge of (1, -0.5) and a box from (10, -30) to (20, -20), the
    // corner is (20, -20) and the product is -20 + 10 = -10, so the box is outside.
    if (coneLeft.Cross(innermost(coneLeft, true) - eyePoint, 1.0f) < 0.0f) return false;
    if (coneRight.Cross(innermost(coneRight, false) - eyePoint, 1.0f) > 0.0f) return false;
    return true;
}

// Frees all that one computation built, including what the items own: runs, cast polygons and the
// copy, which may be null. The viewer's settings stay, so Compute can call this after InitViewer.
void KTShadowPolygon::ClearAll()
{
    const uint32_t nt = targets.Count();
    for (uint32_t i = 0; i < nt; ++i) delete targets.At(static_cast<int32_t>(i));
    targets.Clear();
    // It would otherwise point at a target just deleted.
    currentTarget = nullptr;

    const uint32_t ni = obstacleItems.Count();
    for (uint32_t i = 0; i < ni; ++i) {
        KTShadowObstacleItem* item = obstacleItems.At(static_cast<int32_t>(i));
        const uint32_t nr = item->runs.Count();
        for (uint32_t r = 0; r < nr; ++r) delete item->runs.At(static_cast<int32_t>(r));
        item->runs.Clear();
        const uint32_t np = item->castPolygons.Count();
        for (uint32_t p = 0; p < np; ++p) delete item->castPolygons.At(static_cast<int32_t>(p));
        item->castPolygons.Clear();
        delete item->copy;
        delete item;
    }
    obstacleItems.Clear();
    ResetEdgeTable();
}

// The pools and the lists beside them are emptied together, so that no entry of the last target is
// carried into the next.
void KTShadowPolygon::ResetEdgeTable()
{
    edgePool.Reset();
    edges.clear();
    activeEdges.clear();
    eventPool.Reset();
    events.clear();
    // The opacity edges came from the pool just emptied.
    gradientEdges[0] = gradientEdges[1] = nullptr;
}

// Clears what was made for a single target. The items, their runs and their copies stay, because
// the next target uses them too.
void KTShadowPolygon::ResetRaster()
{
    ResetEdgeTable();
    const uint32_t ni = obstacleItems.Count();
    for (uint32_t i = 0; i < ni; ++i) {
        KTShadowObstacleItem* item = obstacleItems.At(static_cast<int32_t>(i));
        const uint32_t np = item->castPolygons.Count();
        for (uint32_t p = 0; p < np; ++p) delete item->castPolygons.At(static_cast<int32_t>(p));
        item->castPolygons.Clear();
    }
}

// Draws the view volume as level cuts, 10 units of height apart and up to 500 above and below the
// eye. A cut at height h has the radius sqrt(R² - 8.163265 h²): for R = 1000 and h = 100 that is
// 958. A height c is drawn c units further up the screen.
void KTShadowPolygon::DrawSphere() const
{
    KTLevelDebugDraw* debug = KTLevelDebugDraw::Current();
    if (!debug || !debug->LockTarget()) return;
    const float r = viewRange;
    auto slice = [r](float h) {
        // Near the volume's top and bottom, rounding can push the difference below zero, and the
        // root would then be undefined.
        return std::trunc(std::sqrt(std::max(0.0f, r * r - SphereFlattening * h * h)));
    };
    for (int32_t b = -50; b <= 50; ++b) {
        const float c = 10.0f * static_cast<float>(b);
        if (SphereHalfAxis * r > std::fabs(c))
            debug->DrawCircle(QFGeoPoint2D(eye.x, eye.y - eye.z - c), slice(c),
                              b == 0 ? SphereEquatorColour : SphereSliceColour);
    }
    // The cut with the ground, eye.z below the eye, drawn only if the volume reaches that deep.
    if (SphereHalfAxis * r > std::fabs(eye.z)) debug->DrawCircle(eyePoint, slice(eye.z), White);
    debug->UnlockTarget();
}

// All boxes and points are shifted by the view's corner into window coordinates. The number beside
// a box is the target's place in the painting order.
void KTShadowPolygon::DrawTargets()
{
    if (!drawManager) return;
    const QFGeoVector2D origin(viewBox.min.x, viewBox.min.y);
    const QFGeoBoundingBox2D coneView = coneBox.Intersection(viewBox);
    if (coneView.IsValid()) drawManager->DrawFrame(0, coneView.OffsetBack(origin), ConeBoxColour, 0);
    const uint32_t n = targets.Count();
    for (uint32_t i = 0; i < n; ++i) {
        KTShadowTarget* target = targets.At(static_cast<int32_t>(i));
        if (target->box.IsValid()) {
            const QFGeoBoundingBox2D shown = target->box.OffsetBack(origin);
            drawManager->DrawFrame(0, shown, TargetBoxColour, 0);
            drawManager->DrawTextFormatted(TextCoordinate(shown.min.x), TextCoordinate(shown.min.y), "%d",
                                           static_cast<int>(i));
        }
        const uint32_t m = target->clipped.PointCount();
        for (uint32_t k = 0; k < m; ++k) {
            // The remainder joins the last corner to the first. For an empty polygon the loop does
            // not run, so nothing is divided by zero.
            const QFGeoPoint2D a = target->clipped.Point(k), b = target->clipped.Point((k + 1) % m);
            drawManager->DrawLine(0, a.Minus(origin), b.Minus(origin), White);
        }
        const QFGeoBoundingBox2D mapShown = target->mapBox.Intersection(viewBox);
        if (mapShown.IsValid()) drawManager->DrawFrame(0, mapShown.OffsetBack(origin), White, 0);
    }
}

// A run stores only point indices and a choice of top or base, so each corner is looked up in the
// obstacle and raised by its height.
void KTShadowPolygon::DrawRuns()
{
    if (!drawManager) return;
    const QFGeoVector2D origin(viewBox.min.x, viewBox.min.y);
    const uint32_t ni = obstacleItems.Count();
    for (uint32_t i = 0; i < ni; ++i) {
        KTShadowObstacleItem* item = obstacleItems.At(static_cast<int32_t>(i));
        const uint32_t nr = item->runs.Count();
        for (uint32_t r = 0; r < nr; ++r) {
            KTShadowRun& run = *item->runs.At(static_cast<int32_t>(r));
            auto shown = [&](uint32_t k) {
                const KTShadowVertexRef ref = run.At(static_cast<int32_t>(k));
                const KTSightObstaclePoint& p = item->obstacle->points.At(ref.pointIndex);
                return QFGeoPoint2D(p.x, p.y - (ref.level ? p.top : p.base));
            };
            // A run is a ring: the last corner joins the first.
            const uint32_t m = run.Count();
            for (uint32_t k = 0; k < m; ++k) {
                // Clipped while still in map coordinates, because viewBox is; the shift to the
                // window follows. A side wholly outside the view yields no segment and is not
                // drawn.
                const QFGeoIntersection cut =
                    viewBox.ClipSegment(QFGeoSegment2D(shown(k), shown((k + 1) % m)));
                if (const QFGeoSegment2D* s = cut.GetSegment())
                    drawManager->DrawLine(0, s->start.Minus(origin), s->end.Minus(origin), White);
            }
        }
    }
}

void KTShadowPolygon::DrawCopies()
{
    if (!drawManager) return;
    const uint32_t ni = obstacleItems.Count();
    for (uint32_t i = 0; i < ni; ++i) {
        const KTShadowObstacleItem* item = obstacleItems.At(static_cast<int32_t>(i));
        // Not every item has a copy.
        if (item->copy) item->copy->Draw(*drawManager, 0, viewBox, White);
    }
}

// The coordinates are used as they come. Unlike the drawings above, nothing is subtracted for the
// view's corner, so the caller passes window coordinates.
void KTShadowPolygon::DrawColumnLine(int32_t x, int32_t y1, int32_t y2)
{
    if (!drawManager) return;
    drawManager->DrawLine(0, QFGeoPoint2D(static_cast<float>(x), static_cast<float>(y1)),
                          QFGeoPoint2D(static_cast<float>(x), static_cast<float>(y2)), ColumnLineColour);
}
