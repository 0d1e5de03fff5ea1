// The anticollision step of a walking element: the straight step, bent by the obstacles near
// the proposed position, nearest first; checked against the walls and the way to the target;
// and a forced straight move when the element makes no progress.

#include <cmath>
#include <vector>

#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelMobile.h"
#include "game/level/KTMapPoint.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPlacementWorld.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/level/KTSectorLine.h"

namespace {

// One candidate in the step's lists. The shape is not owned, and the clearance is worked out again
// on each distance pass.
template <class T>
struct Obstacle {
    T* shape;
    float clearance;
};

// The working lists of one step. Steps run one at a time on the main thread; the lists keep
// their storage from step to step so that a step allocates nothing once they have grown.
struct StepLists {
    KTGridList<KTLevelMobile> owners;
    KTGridList<KTRepulsivePoint> shapePoints;
    KTGridList<KTSectorLine> shapeLines;
    KTGridList<KTMapPoint> gridPoints;
    KTGridList<KTGridLine> gridLines;
    std::vector<KTPlacementElement*> nearby;
    std::vector<Obstacle<KTRepulsivePoint>> points;
    std::vector<Obstacle<KTSectorLine>> lines;

    void Clear()
    {
        owners.Clear();
        shapePoints.Clear();
        shapeLines.Clear();
        gridPoints.Clear();
        gridLines.Clear();
        nearby.clear();
        points.clear();
        lines.clear();
    }
};

StepLists& Lists()
{
    // The helpers of a step fetch the same lists through this call instead of having them passed
    // in.
    static thread_local StepLists lists;
    return lists;
}

QFGeoBoundingBox2D SquareAround(const QFGeoPoint2D& q, float h)
{
    // The second argument is half the side: a mover of radius 10 gathers with 60 + 10 = 70, so
    // around (100, 50) the square spans 30 to 170 and -20 to 120.
    return QFGeoBoundingBox2D(q.x - h, q.y - h, q.x + h, q.y + h);
}

// Ascending by clearance; equal clearances keep their order.
template <class T>
void SortByClearance(std::vector<Obstacle<T>>& list)
{
    // An insertion sort works in place, which keeps the step free of allocations, and is quick on
    // lists still nearly sorted from the last pass.
    for (size_t i = 1; i < list.size(); ++i) {
        const Obstacle<T> item = list[i];
        size_t j = i;
        while (j > 0 && item.clearance < list[j - 1].clearance) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = item;
    }
}

// Clears the lists however the step returns.
struct ClearOnExit {
    StepLists& lists;
    ~ClearOnExit() { lists.Clear(); }
};

}  // namespace

// Forgets the area already covered and gives back the full radius, so that blocking is counted
// afresh.
void KTPositionInterface::ResetBlocked()
{
    progressBox.Invalidate();
    blockedSteps = 0;
    currentRadius = nominalRadius;
}

void KTPositionInterface::ShrinkRadius()
{
    // The counter stops at its top rather than wrapping back to "not blocked".
    if (blockedSteps < 0xFFFF) ++blockedSteps;
    // A thinner mover fits through narrower gaps. From 10 it takes about 45 blocked steps to come
    // down to 1, shortly before BlockedLimit is passed.
    if (currentRadius > RadiusFloor) currentRadius -= RadiusShrink;
}

bool KTPositionInterface::RecordProgress(const QFGeoPoint2D& p)
{
    // The box covers the places reached since the last reset, so pacing about inside it counts as
    // being blocked even though the mover moves. A box around (10, 10) alone spans 9.51 to 10.49:
    // a step to (10.3, 10) is no progress, one to (11, 10) is and widens the box.
    if (progressBox.Contains(p)) {
        ShrinkRadius();
        return false;
    }
    progressBox.Extend(QFGeoPoint2D(p.x + ProgressTolerance, p.y + ProgressTolerance));
    progressBox.Extend(QFGeoPoint2D(p.x - ProgressTolerance, p.y - ProgressTolerance));
    blockedSteps = 0;
    currentRadius = nominalRadius;
    return true;
}

// Tells whether the move runs into one of the gathered compound obstacles and records its element
// id. Without a grid only the outlines decide; without a world only the sweep does, and the id
// recorded is -1.
bool KTPositionInterface::FindEnteredCompound(const QFGeoPoint2D& from, const QFGeoPoint2D& to,
                                              const KTGridList<KTLevelMobile>& owners)
{
    if (owners.IsEmpty()) return false;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    KTPlacementWorld* world = KTPlacementWorld::Current();
    const QFGeoBoundingBox2D footprint = footprintBox.Offset(QFGeoVector2D(to.x, to.y));
    for (KTLevelMobile* owner : owners) {
        bool enteredOwner = grid && !grid->SweepAreaEx(from, to, layer, GetHalfExtents());
        if (!enteredOwner && world) {
            const QFGeoVectorPolygon2D* outline = world->CompoundOutline(*owner);
            enteredOwner = outline && outline->IntersectsBox(footprint);
        }
        if (enteredOwner) {
            enteredCompound = world ? world->MobileElementId(*owner) : -1;
            return true;
        }
    }
    return false;
}

void KTPositionInterface::GetMotionState(QFGeoPoint2D& position, QFGeoVector2D& motion, uint8_t& detour_,
                                         QFGeoBoundingBox2D& progress, uint16_t& counter, float& radius) const
{
    position = mapPosition;
    motion = mapMotionVector;
    detour_ = detour;
    progress = progressBox;
    counter = blockedSteps;
    radius = currentRadius;
}

void KTPositionInterface::SetMotionState(const QFGeoPoint2D& position, const QFGeoVector2D& motion,
                                         uint8_t detour_, const QFGeoBoundingBox2D& progress,
                                         uint16_t counter, float radius)
{
    mapPosition = position;
    // The point is written directly, past SetMapPoint, so the tracker has to be told here. The map
    // box and the placement flags are not touched.
    TellTracker();
    mapMotionVector = motion;
    detour = detour_;
    progressBox = progress;
    blockedSteps = counter;
    currentRadius = radius;
}

void KTPositionInterface::ComputeObstacleDistances(const QFGeoPoint2D& P, bool dropPoint, bool dropLine)
{
    StepLists& lists = Lists();
    QFGeoVector2D dir = P - mapPosition;
    // A step that came back to the foot point has no direction of its own: the heading stands in.
    if (dir.x == 0.0f && dir.y == 0.0f) dir = mapMotionVector;
    dir.Normalize(1.0f);
    // The direction turned by a quarter: (1, 0) gives (0, 1).
    const QFGeoVector2D side(-dir.y, dir.x);

    size_t w = 0;
    // Starting at 1 leaves out the front entry, the obstacle just dealt with. Kept entries move
    // down to w, which never passes r, so the list is compacted in place.
    for (size_t r = dropPoint ? 1 : 0; r < lists.points.size(); ++r) {
        Obstacle<KTRepulsivePoint> o = lists.points[r];
        // Measures how far the point lies to the side of the line of travel, less both radii.
        // Travelling along (1, 0) from the origin, a point at (5, -20) lies 20 to the side; radius
        // 10 and inner radius 4 leave 6, and it stays if its outer radius is at least 6.
        o.clearance = (mapPosition - *o.shape).Dot(side) - currentRadius - o.shape->innerRadius;
        if (o.clearance <= o.shape->outerRadius) lists.points[w++] = o;
    }
    lists.points.resize(w);
    w = 0;
    for (size_t r = dropLine ? 1 : 0; r < lists.lines.size(); ++r) {
        Obstacle<KTSectorLine> o = lists.lines[r];
        const KTSectorLine& l = *o.shape;
        const float c1 = (mapPosition - l.P1()).Dot(l.normal) - currentRadius - l.bandStart;
        const float c2 = (P - l.P1()).Dot(l.normal) - currentRadius - l.bandStart;
        // The nearer end of the step counts, so a line the mover is walking towards is judged by
        // where it would arrive. Distances of 30 and 24 with radius 10 and a band start of 2 give
        // 18 and 12, and 12 is kept.
        o.clearance = c1 < c2 ? c1 : c2;
        if (o.clearance <= l.bandEnd) lists.lines[w++] = o;
    }
    lists.lines.resize(w);
    // The resolution loop looks only at the front of each list, so both must be sorted after every
    // pass.
    SortByClearance(lists.points);
    SortByClearance(lists.lines);
}

bool KTPositionInterface::SweepToTargetFree(const QFGeoPoint2D& P)
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // Without a grid the way counts as not free.
    return grid && grid->SweepArea(P, targetPoint, layer, GetHalfExtents());
}

// Ends a detour once the way to the target is open. A compound obstacle is checked first, and if
// one is entered the mover stays where it is, still on its detour.
bool KTPositionInterface::DetourExit(const QFGeoPoint2D& P, bool compound, bool& entered)
{
    if (compound && FindEnteredCompound(mapPosition, P, Lists().owners)) {
        entered = true;
        return true;
    }
    detour = 0;
    SetMapPoint(P);
    // With no motion form marked valid, UpdateHeading aims at the target point again. It measures
    // from the map point, so the move has to come first.
    motionFlags = 0;
    UpdateHeading(true);
    return false;
}

// The map motion vector is used as it stands, so the caller must have made it current. Whenever
// entered comes back true, this call has not moved the map point.
bool KTPositionInterface::ComputeAnticollisionStep(KTPlacementElement& mover, float speed, bool& entered,
                                                   int32_t)
{
    entered = false;
    bool adjusted = false;
    const QFGeoPoint2D map = mapPosition;
    QFGeoPoint2D P = map + speed * mapMotionVector;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) {
        // Without a level there is nothing to avoid.
        SetMapPoint(P);
        return false;
    }
    StepLists& lists = Lists();
    const ClearOnExit clear{lists};
    QFGeoBoundingBox2D U = SquareAround(P, GatherMargin + currentRadius);

    // Characters and objects on the same floor and sector.
    if (KTPlacementWorld* world = KTPlacementWorld::Current()) {
        world->ElementsNear(U, lists.nearby);
        for (KTPlacementElement* e : lists.nearby) {
            // The target element is left out, or the mover would be pushed away from the very
            // thing it walks to.
            if (!e || e == &mover || e->AnticollisionByte() == 0 || e->ElementId() == targetElement) continue;
            const KTPositionInterface& other = e->Placement();
            if (other.layer != layer || other.sector != sector) continue;
            const uint32_t kind = e->KindWord();
            if ((kind & 3) == 0) {
                if (e->IsExcludedFromAnticollision() || other.mapPosition == map) continue;
                if ((kind & 7) == 4 && e->LinkedHumanId() == mover.ElementId()) continue;
                if (!U.Contains(other.mapPosition)) continue;
                // Elements behind or beside the mover are ignored: with heading (1, 0) one that is
                // 4 ahead is skipped and one 6 ahead counts.
                if (mapMotionVector.Dot(other.mapPosition - map) < AheadDistance) continue;
                e->CollectShape(lists.shapePoints, lists.shapeLines, mover);
            } else if ((kind & 3) == 3) {
                // This kind is not tested for lying ahead, so it counts on every side; a radius of
                // 0 takes it out.
                if (other.currentRadius == 0.0f || !U.Contains(other.mapPosition)) continue;
                e->CollectShape(lists.shapePoints, lists.shapeLines, mover);
            }
        }
    }

    // Compound obstacle elements, then the level's static points for this kind of element.
    const bool compound =
        grid->GatherCompoundObjectsInRect(lists.owners, lists.gridPoints, lists.gridLines, layer, U);
    for (KTMapPoint* p : lists.gridPoints) {
        // The grid lists hold base types; entries that are not repulsive points are dropped here,
        // as are lines that are not sector lines below.
        if (auto* rp = dynamic_cast<KTRepulsivePoint*>(p)) lists.shapePoints.Append(rp);
    }
    for (KTGridLine* l : lists.gridLines) {
        if (KTSectorLine* sl = l->AsSectorLine()) lists.shapeLines.Append(sl);
    }
    // Both lists are filled again by the broad filter further down; compound shapes left in them
    // could be taken up twice.
    lists.gridPoints.Clear();
    lists.gridLines.Clear();
    grid->GatherRepulsivePoints(lists.shapePoints, layer, U, ownerKind);

    // The clearance is a placeholder; the first distance pass fills it in before anything is
    // compared.
    for (KTRepulsivePoint* p : lists.shapePoints) lists.points.push_back({p, 0.0f});
    for (KTSectorLine* l : lists.shapeLines) lists.lines.push_back({l, 0.0f});

    // Nothing is near. Off a detour the straight step is taken as it is; on one, the detour ends
    // if the way to the target is free, and otherwise the step goes on to the evaluation with both
    // lists empty.
    if (lists.points.empty() && lists.lines.empty()) {
        if (!detour) {
            SetMapPoint(P);
            return false;
        }
        if (SweepToTargetFree(P)) return DetourExit(P, compound, entered);
    } else {
        // Broad filter of the level's own lines and points.
        grid->GatherLinesInRect(lists.gridLines, layer, U, KTLineKind::SectorLine);
        grid->GatherPointsInRect(lists.gridPoints, lists.gridLines, layer, U, 2);
        for (KTMapPoint* p : lists.gridPoints) {
            auto* rp = dynamic_cast<KTRepulsivePoint*>(p);
            // Keeps points whose reach covers the current place, not the proposed one: radii of 12
            // and 4 reach 16, so a distance of 15 stays and 17 goes.
            if (rp && rp->outerRadius + rp->innerRadius >= (map - *rp).Length(1.0f))
                lists.points.push_back({rp, 0.0f});
        }
        for (KTGridLine* l : lists.gridLines) {
            KTSectorLine* sl = l->AsSectorLine();
            if (sl && sl->bandEnd + sl->bandStart >= (map - sl->P1()).Dot(sl->normal))
                lists.lines.push_back({sl, 0.0f});
        }
    }

    QFGeoVector2D L = P - map;
    // With no speed or no heading there is no step to bend, and the position and the detour stay
    // as they are.
    if (L.x == 0.0f && L.y == 0.0f) return true;

    // Resolution, nearest obstacle first; ties go to the point. The obstacle met leaves its list
    // in the next distance pass, which compacts the list anyway.
    ComputeObstacleDistances(P, false, false);
    // Each turn removes at least the obstacle just met, so the loop ends and no entry is tried
    // twice.
    while (!lists.points.empty() || !lists.lines.empty()) {
        const bool point =
            lists.lines.empty() ||
            (!lists.points.empty() && !(lists.points.front().clearance > lists.lines.front().clearance));
        float d = 0.0f;
        QFGeoVector2D M;
        const bool deflected =
            point ? lists.points.front().shape->InRange(P, d) &&
                        lists.points.front().shape->Deflect(M, L, map, P, speed, d, currentRadius)
                  : lists.lines.front().shape->InRange(P, d) &&
                        lists.lines.front().shape->Deflect(M, L, map, P, speed, d, currentRadius);
        if (deflected) {
            // Deflections add up: the next obstacle is tried against the step as already bent.
            L = M;
            P = map + L;
            U = SquareAround(P, GatherMargin + currentRadius);
            adjusted = true;
        }
        // The rest are measured again from the new position, and those now out of reach leave for
        // good.
        ComputeObstacleDistances(P, point, !point);
    }

    if (!adjusted) {
        if (!detour) {
            SetMapPoint(P);
            return false;
        }
        if (SweepToTargetFree(P)) return DetourExit(P, compound, entered);
    }

    // Evaluation of the adjusted position.
    if (grid->IsAreaFreeAt(map, P, layer, footprintBox) && SweepToTargetFree(P)) {
        if (compound && FindEnteredCompound(map, P, lists.owners)) {
            entered = true;
            return true;
        }
        if (RecordProgress(P)) {
            const QFGeoVector2D moved = P - map;
            // The sprite faces the way it really moved. The heading is then aimed at the target
            // again, with false passed so that this facing is not overwritten.
            if (moved.x != 0.0f || moved.y != 0.0f) targetDirection = DirectionOf(moved);
            SetMapPoint(P);
            motionFlags = 0;
            UpdateHeading(false);
        }
    } else {
        ShrinkRadius();
    }

    // Forced move.
    if (blockedSteps > 0) {
        if (compound && FindEnteredCompound(mapPosition, P, lists.owners)) {
            entered = true;
            return true;
        }
        // The bent step is given up for a straight one at the target.
        L = (targetPoint - mapPosition).Normalized(1.0f) * speed;
        targetDirection = DirectionOf(L);
        P = mapPosition + L;
        QFGeoBoundingBox2D F = footprintBox;
        // Testing a slightly smaller footprint lets the mover squeeze past edges it merely
        // touches: a width of 20 is tested as 18.
        F.min = QFGeoPoint2D(F.min.x + ForcedInset, F.min.y + ForcedInset);
        F.max = QFGeoPoint2D(F.max.x - ForcedInset, F.max.y - ForcedInset);
        bool moved = false;
        if (grid->IsAreaFree(F.Offset(QFGeoVector2D(P.x, P.y)), layer)) {
            MoveBy(L);
            moved = true;
        } else {
            float s = speed;
            // Shorter and shorter steps are tried in the same direction. From speed 1 the lengths
            // run 1, 0.8, 0.64 and so on to about 0.107, eleven tries in all.
            while (s > ForcedFloor) {
                if (grid->IsAreaFree(F.Offset(QFGeoVector2D(P.x, P.y)), layer)) {
                    MoveBy(L);
                    moved = true;
                    break;
                }
                s = s * ForcedScale;
                L = L * ForcedScale;
                P = mapPosition + L;
            }
        }
        if (!moved) {
            QFGeoBoundingBox2D G = footprintBox.Offset(QFGeoVector2D(P.x, P.y));
            G.min = QFGeoPoint2D(G.min.x - ClampMargin, G.min.y - ClampMargin);
            G.max = QFGeoPoint2D(G.max.x + ClampMargin, G.max.y + ClampMargin);
            // As a last resort the grid shifts the box, grown by a small margin, to where it fits.
            // Its centre can serve as the map point as long as the footprint is centred on the
            // origin, which GetHalfExtents relies on too. If that fails, the mover stays put.
            if (grid->ClampAreaIntoLevel(G, layer)) SetMapPoint(G.Center());
        }
    }
    // From here on the mover turns with hysteresis and arrival is judged by the detour rules,
    // until DetourExit finds the way to the target free.
    detour = 1;
    return true;
}
