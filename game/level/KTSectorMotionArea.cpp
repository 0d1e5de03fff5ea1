/*
 * Answers questions about a walkable area: who may enter, which areas its gates lead to, which
 * projection surface lies under a point, and how to walk along its edge. Links are stored as gate
 * and side, and the searches over them return the first match in list order. Paths follow the
 * first corner polyline when the area has loose corner lines, and otherwise the sector's outline.
 */
#include "game/level/KTSectorMotionArea.h"

#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "game/level/KTDoor.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacle.h"

KTSectorMotionArea* AsMotionArea(KTSector* sector) { return dynamic_cast<KTSectorMotionArea*>(sector); }

KTSectorMotionArea::~KTSectorMotionArea()
{
    // Only the corner polylines are owned; gates in the links and the projection areas are left
    // alone.
    for (uint32_t i = 0; i < cornerPolylines.Count(); ++i) delete cornerPolylines.At(i);
}

void KTSectorMotionArea::Draw(QFDrawManager& draw, int32_t surface, const QFGeoBoundingBox2D& view,
                              uint16_t colour)
{
    // Lines are clipped in map coordinates, then shifted so that the view's minimum corner becomes
    // the surface's origin.
    const QFGeoVector2D shift(view.min.x, view.min.y);
    for (uint32_t p = 0; p < cornerPolylines.Count(); ++p) {
        const QFPointList2D& line = *cornerPolylines.At(p);
        for (uint32_t i = 1; i < line.Count(); ++i) {
            const QFGeoIntersection clip = view.ClipSegment(line.SegmentAt(i - 1));
            if (const QFGeoSegment2D* piece = clip.GetSegment()) {
                draw.DrawLine(surface, piece->start.Minus(shift), piece->end.Minus(shift), colour);
            }
        }
    }
}

void KTSectorMotionArea::DrawLinks(QFDrawManager&, int32_t, const QFGeoBoundingBox2D&, uint16_t)
{
    for (uint32_t i = 0; i < links.Count(); ++i) {
        const auto* door = dynamic_cast<const KTDoor*>(links.At(i).gate);
        // Only restricted doors with a floor area are outlined; the cast skips gates that are no
        // doors.
        if (door && door->restricted && door->doorSector) door->doorSector->DrawOutline(24784, 96);
    }
}

void KTSectorMotionArea::BuildRepulsivePoints(QFVector<KTRepulsivePoint*>& points)
{
    BuildCornerPoints(points, -1);
}

void KTSectorMotionArea::SetPointerCursor(int32_t, const QFVector<KTLevelElement*>&)
{
    if (KTLevelWorld* world = KTLevelWorld::Current()) world->ShowAreaCursor(1);
}

bool KTSectorMotionArea::CanEnter(const KTLevelActor*, uint8_t, uint8_t restrictedEntry)
{
    // Refuses only when both hold: a restricted entry and an area with loose corner lines.
    return !(restrictedEntry && hasLooseCornerLines);
}

bool KTSectorMotionArea::CanProceed(const KTLevelActor*, const KTGateBase*) { return true; }

// The grey zones that hide areas count player characters in and out here once they exist.

void KTSectorMotionArea::AddLink(KTGateBase* gate, bool side)
{
    links.Add(KTAreaLink{gate, static_cast<uint8_t>(side ? 1 : 0)});
}

bool KTSectorMotionArea::IsLinkedTo(const KTSector* other) const
{
    for (uint32_t i = 0; i < links.Count(); ++i) {
        const KTGateBase* gate = links.At(i).gate;
        // The far end is whichever end isn't in this area, so the stored side isn't needed. A gate
        // with both ends here makes the area count as linked to itself.
        const KTSector* far = gate->endA.sector != this ? gate->endA.sector : gate->endB.sector;
        if (far == other) return true;
    }
    return false;
}

bool KTSectorMotionArea::HasDoorLink() const
{
    for (uint32_t i = 0; i < links.Count(); ++i) {
        if (links.At(i).gate->kind == KTGateKind::Door) return true;
    }
    return false;
}

// Returns the first link far enough away, not the farthest. Distance is the larger of the two axis
// offsets, measured to end B whatever the link's side: offsets 30 and 40 count as 40, not 50.
KTGateBase* KTSectorMotionArea::FindDistantLink(const QFGeoPoint2D& point, float distance) const
{
    for (uint32_t i = 0; i < links.Count(); ++i) {
        KTGateBase* gate = links.At(i).gate;
        const float dx = std::fabs(gate->endB.x - point.x), dy = std::fabs(gate->endB.y - point.y);
        if ((dx > dy ? dx : dy) >= distance) return gate;
    }
    return nullptr;
}

namespace {

// The sight area holds the surface as seen on the map, corners lifted by their heights; its box
// is the box of those corners.
bool HoldsPoint(const KTSightObstacle* area, const QFGeoPoint2D& point)
{
    // An obstacle without a sight area holds no point.
    return area->sightArea && area->sightArea->ContainsPoint(point);
}

// The surface's height: its highest corner.
float HeightOf(const KTSightObstacle* area)
{
    float top = 0.0f;
    for (uint32_t i = 0; i < area->points.Count(); ++i) {
        if (area->points.At(i).top > top) top = area->points.At(i).top;
    }
    return top;
}

}  // namespace

// Where surfaces overlap, the highest one holding the point wins, and the earlier one on a tie:
// heights 40, 60 and 60 give the second. A single surface needs no height comparison.
KTSightObstacle* KTSectorMotionArea::FindProjectionAreaAt(const QFGeoPoint2D& point) const
{
    const uint32_t n = projectionAreas.Count();
    if (n == 1) {
        KTSightObstacle* only = projectionAreas.At(0);
        return HoldsPoint(only, point) ? only : nullptr;
    }
    // The running maximum starts at 0: with no candidate above it, the first one found is taken.
    KTSightObstacle* first = nullptr;
    KTSightObstacle* best = nullptr;
    float bestHeight = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        KTSightObstacle* candidate = projectionAreas.At(i);
        if (!HoldsPoint(candidate, point)) continue;
        if (!first) first = candidate;
        const float candidateHeight = HeightOf(candidate);
        if (candidateHeight > bestHeight) {
            best = candidate;
            bestHeight = candidateHeight;
        }
    }
    return best ? best : first;
}

namespace {

QFGeoPoint2D ProjectOntoLine(const QFGeoSegment2D& s, const QFGeoPoint2D& p)
{
    const QFGeoVector2D d = s.end - s.start;
    const float len2 = d.x * d.x + d.y * d.y;
    // A segment of no length would divide by zero below; its start stands for the whole.
    if (len2 == 0.0f) return s.start;
    // t isn't clamped, so the result may lie beyond the segment: from (0, 0) to (10, 0), the point
    // (12, 5) gives t = 1.2 and lands on (12, 0).
    const float t = ((p.x - s.start.x) * d.x + (p.y - s.start.y) * d.y) / len2;
    return QFGeoPoint2D(s.start.x + t * d.x, s.start.y + t * d.y);
}

// Segments are numbered from 1, number i joining points i - 1 and i; a tie keeps the earlier one.
// A line with fewer than two points also returns 1, so the caller must check the count first.
uint32_t NearestSegment(const QFPointList2D& line, const QFGeoPoint2D& p)
{
    uint32_t best = 1;
    float bestDistance = 0.0f;
    for (uint32_t i = 1; i < line.Count(); ++i) {
        const float d = line.SegmentAt(i - 1).DistanceTo(p);
        if (i == 1 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

// Builds the way from a to b: a's projection, the polyline points between the two nearest
// segments, then b's projection. Points are appended to whatever path already holds, and only the
// first polyline is used.
bool KTSectorMotionArea::PathAlongCornerLine(QFPointList2D& path, bool& forward, const QFGeoPoint2D& a,
                                             const QFGeoPoint2D& b) const
{
    if (cornerPolylines.Count() == 0 || cornerPolylines.At(0)->Count() < 2) return false;
    const QFPointList2D& line = *cornerPolylines.At(0);
    const uint32_t ia = NearestSegment(line, a), ib = NearestSegment(line, b);
    const QFGeoSegment2D sa = line.SegmentAt(ia - 1), sb = line.SegmentAt(ib - 1);
    const QFGeoPoint2D pa = ProjectOntoLine(sa, a), pb = ProjectOntoLine(sb, b);
    path.Add(pa);
    if (ia < ib) {
        forward = true;
        // From segment 1 to segment 3 this adds points 1 and 2, the corners passed on the way.
        for (uint32_t i = ia; i < ib; ++i) path.Add(line.At(i));
    } else if (ib < ia) {
        forward = false;
        // From segment 3 back to segment 1 this adds points 2 and 1. As ib is at least 1, the
        // unsigned i stops at 0 at the lowest and never wraps.
        for (uint32_t i = ia - 1; i + 1 > ib; --i) path.Add(line.At(i));
    } else {
        const QFGeoVector2D d = sa.end - sa.start;
        // On a shared segment no corner lies between, so the sign along the segment gives the
        // sense; coinciding projections count as backward.
        forward = d.x * (pb.x - pa.x) + d.y * (pb.y - pa.y) > 0.0f;
    }
    path.Add(pb);
    return true;
}

bool KTSectorMotionArea::NearestOutlinePoint(const QFGeoPoint2D& a, const QFGeoPoint2D& b,
                                             QFPointList2D& path, bool& forward) const
{
    // The corner line fails before touching path or forward, so the outline search below starts
    // from the caller's values.
    if (hasLooseCornerLines && PathAlongCornerLine(path, forward, a, b)) return true;
    return KTSector::NearestOutlinePoint(a, b, path, forward);
}
