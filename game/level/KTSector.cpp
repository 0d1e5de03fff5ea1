/*
 * Implements the closed polygon that the level's sector kinds build on: reading and drawing its
 * outline, testing points against it and deriving grid lines and repulsive points from its
 * corners. Points enter through AddPoint, which keeps the bounds in step with the outline, and the
 * containment test relies on that. Edges are walked with the last corner as the first predecessor,
 * so the outline closes without a repeated point. Many operations are empty here and exist for
 * derived kinds to override.
 */
#include "game/level/KTSector.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFPointList2D.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTLevelElement.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"

KTSector::KTSector() : id(KTLevelCounters::sectorId++) {}

KTSector::KTSector(uint32_t kind_) : kind(kind_), id(KTLevelCounters::sectorId++) {}

// The area, levelValue, directStop and height are not carried over; the copy starts with their
// defaults.
KTSector::KTSector(const KTSector& other)
    : outline(other.outline),
      kind(other.kind),
      id(KTLevelCounters::sectorId++),
      active(other.active),
      bounds(other.bounds),
      layer(other.layer)
{
}

void KTSector::AddPoint(const QFGeoPoint2D& point)
{
    outline.Add(point);
    bounds.Extend(point);
}

bool KTSector::Load(QFFile& file, KTFastFindGrid& grid, bool clamp)
{
    uint16_t n = 0;
    bool ok = file.ReadWriteValue(n) >= 0;
    const int32_t maxX = static_cast<int32_t>(grid.Columns() * 64u);
    const int32_t maxY = static_cast<int32_t>(grid.Rows() * 64u);
    for (uint32_t i = 0; ok && i < n; ++i) {
        int16_t rx = 0, ry = 0;
        if (file.ReadWriteValue(rx) < 0 || file.ReadWriteValue(ry) < 0) {
            ok = false;
            break;
        }
        int32_t px = rx, py = ry;
        if (clamp) {
            // With 100 columns maxX is 6400, so an x of -5 becomes 0 and 7000 becomes 6400. The
            // far border itself is allowed. Working in 32 bits keeps limits above the 16-bit range
            // intact.
            px = px < 0 ? 0 : (px > maxX ? maxX : px);
            py = py < 0 ? 0 : (py > maxY ? maxY : py);
        }
        AddPoint(QFGeoPoint2D(static_cast<float>(px), static_cast<float>(py)));
    }
    outline.GetConvexity();
    if (!ok) {
        return ReportError(false, "KTSector", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    return true;
}

void KTSector::Draw(QFDrawManager& draw, int32_t surface, const QFGeoBoundingBox2D& view, uint16_t colour)
{
    const uint32_t n = outline.PointCount();
    if (n == 0) return;
    // Subtracting the view's corner turns map positions into positions relative to the view.
    const QFGeoVector2D shift(view.min.x, view.min.y);
    QFGeoPoint2D previous = outline.Point(n - 1);
    for (uint32_t i = 0; i < n; ++i) {
        const QFGeoPoint2D& point = outline.Point(i);
        const QFGeoIntersection clip = view.ClipSegment(QFGeoSegment2D(previous, point));
        // An edge with no stretch inside the view yields no segment and is not drawn.
        if (const QFGeoSegment2D* piece = clip.GetSegment()) {
            draw.DrawLine(surface, piece->start.Minus(shift), piece->end.Minus(shift), colour);
        }
        previous = point;
    }
}

void KTSector::DrawLinks(QFDrawManager&, int32_t, const QFGeoBoundingBox2D&, uint16_t) {}
bool KTSector::Serialize(QFFile&) { return true; }
void KTSector::BuildLines(QFVector<KTGridLine*>&) {}

void KTSector::BuildOutlineLines(QFVector<KTGridLine*>& lines, uint32_t lineKind)
{
    const uint32_t n = outline.PointCount();
    if (n == 0) return;
    QFGeoPoint2D previous = outline.Point(n - 1);
    for (uint32_t i = 0; i < n; ++i) {
        // Lines are allocated here and passed on only through the list; the sector keeps no
        // pointer to them, while each line points back to the sector.
        auto* line = new KTGridLine;
        line->kind = lineKind;
        line->Set(previous, outline.Point(i), this);
        lines.Add(line);
        previous = outline.Point(i);
    }
}

void KTSector::BuildRepulsivePoints(QFVector<KTRepulsivePoint*>&) {}
void KTSector::OnElementCrossed(KTLevelElement*) {}

void KTSector::OnElementInside(KTLevelElement*) {}
void KTSector::Tick() {}
void KTSector::SetPointerCursor(int32_t, const QFVector<KTLevelElement*>&) {}
bool KTSector::IsBuildingPart() const { return false; }

KTGateBase* KTSector::FindLinkNear(const QFGeoPoint2D& point, float distance) const
{
    const auto* walkable = dynamic_cast<const KTSectorMotionArea*>(this);
    if (!walkable) return nullptr;
    for (uint32_t i = 0; i < walkable->links.Count(); ++i) {
        auto* link = dynamic_cast<KTSectorLink*>(walkable->links.At(i).gate);
        // Squared lengths are compared, which avoids a root: a distance of 10 accepts up to 100.
        // The first link in list order that fits wins, even if a later one is nearer.
        if (link && (link->MiddlePoint() - point).LengthSquared(1.0f) <= distance * distance) return link;
    }
    return nullptr;
}

bool KTSector::ContainsPoint(const QFGeoPoint2D& point) const
{
    // The bounds test comes first as a cheap rejection before the outline is examined.
    return bounds.Contains(point) && outline.ContainsPoint(point);
}

bool KTSector::Contains(const KTLevelElement* element) const
{
    return element && ContainsPoint(element->MapPosition());
}

void KTSector::DrawOutline(uint32_t colour, uint32_t opacity) const
{
    KTLevelDebugDraw* overlay = KTLevelDebugDraw::Current();
    if (!overlay || outline.PointCount() <= 2 || !active) return;
    const QFGeoVectorPolygon2D copy(outline);
    overlay->DrawPolygon(copy, colour, opacity);
}

void KTSector::BuildCornerPoints(QFVector<KTRepulsivePoint*>& points, int32_t sign)
{
    const uint32_t n = outline.PointCount();
    if (n < 3) return;
    // Corners 1, 2, ..., n - 1, then corner 0.
    for (uint32_t step = 1; step <= n; ++step) {
        const uint32_t i = step % n;
        const QFGeoPoint2D& v = outline.Point(i);
        const QFGeoVector2D a = v - outline.Point((i + n - 1) % n);
        const QFGeoVector2D b = outline.Point((i + 1) % n) - v;
        // The cross product of the incoming and outgoing edges gives the direction of the turn.
        // For corners (0,0), (10,0), (10,10), (0,10), corner 1 has a = (10,0) and b = (0,10), so c
        // = 100 and a positive sign keeps it. A straight corner gives 0 and gets no point for
        // either sign.
        const float c = a.x * b.y - a.y * b.x;
        if (!(sign > 0 ? c > 0.0f : c < 0.0f)) continue;
        auto* point = new KTRepulsivePoint;
        point->Set(v, 0.0f, 5.0f, this);
        // Each edge is turned by a quarter, (x,y) to (y,-x), so the sector spans the two edge
        // normals. In the square above, corner 1 gets (0,-10) and (10,0), which both point away
        // from the square.
        point->SetSector(QFGeoVector2D(a.y, -a.x), QFGeoVector2D(b.y, -b.x));
        points.Add(point);
    }
}

bool KTSector::NearestOutlinePoint(const QFGeoPoint2D& a, const QFGeoPoint2D& b, QFPointList2D& path,
                                   bool& forward) const
{
    const uint32_t n = outline.PointCount();
    if (n < 2) return false;
    // Edge i runs from corner i - 1 to corner i (edge 0 closes the outline from the last corner).
    const auto edge = [&](uint32_t i) {
        return QFGeoSegment2D(outline.Point((i + n - 1) % n), outline.Point(i));
    };
    const auto nearest = [&](const QFGeoPoint2D& p, QFGeoPoint2D& on) {
        uint32_t best = 0;
        float bestDistance = 0.0f;
        for (uint32_t i = 0; i < n; ++i) {
            const float d = edge(i).DistanceTo(p);
            // The strict comparison gives a tie to the lower edge index, for example when the
            // nearest place is a corner shared by two edges.
            if (i == 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        edge(best).ClosestPoint(p, on);
        return best;
    };
    QFGeoPoint2D pa, pb;
    const uint32_t ea = nearest(a, pa), eb = nearest(b, pb);
    path.Add(pa);
    if (ea == eb) {
        const QFGeoSegment2D s = edge(ea);
        const QFGeoVector2D d = s.end - s.start;
        // Both points lie on one edge, so no corner is passed; the dot product with the edge
        // direction tells whether pb lies ahead. Coinciding points count as forward.
        forward = d.x * (pb.x - pa.x) + d.y * (pb.y - pa.y) >= 0.0f;
        path.Add(pb);
        return true;
    }
    // The corners passed going forward: ea, ea + 1, ..., eb - 1; going back: ea - 1, ..., eb.
    const auto length = [&](bool ahead) {
        float total = 0.0f;
        QFGeoPoint2D at = pa;
        for (uint32_t k = 0, i = ahead ? ea : (ea + n - 1) % n;; ++k) {
            total += (outline.Point(i) - at).Length(1.0f);
            at = outline.Point(i);
            if (i == (ahead ? (eb + n - 1) % n : eb) || k > n) break;
            i = ahead ? (i + 1) % n : (i + n - 1) % n;
        }
        return total + (pb - at).Length(1.0f);
    };
    // Equal lengths go forward.
    forward = length(true) <= length(false);
    // Must visit the same corners as the length measurement, or the path would differ from the one
    // that was compared. The test on k bounds the loop.
    for (uint32_t k = 0, i = forward ? ea : (ea + n - 1) % n;; ++k) {
        path.Add(outline.Point(i));
        if (i == (forward ? (eb + n - 1) % n : eb) || k > n) break;
        i = forward ? (i + 1) % n : (i + n - 1) % n;
    }
    path.Add(pb);
    return true;
}
