// The box against lines, rays, segments, chains and polygons, and the segment clip. Every test
// treats an invalid box as empty; the quick rejections are one-sided (true means certainly apart).

#include "QFLibNG/QFGeoBoundingBox2D.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "QFLibNG/QFGeoPolygon2D.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "QFLibNG/QFPointList2D.h"

bool QFGeoBoundingBox2D::IsDisjointSegment(const QFGeoLine2D& f) const
{
    if (!IsValid()) return true;
    const QFGeoPoint2D &s = f.start, &e = f.end;
    // Strict comparisons keep a segment that touches a side. With a box from 0 to 10 on both axes,
    // (-5, 8) to (8, 20) is not rejected although it passes outside the corner (0, 10); the exact
    // tests settle such cases.
    return (s.x < min.x && e.x < min.x) || (s.x > max.x && e.x > max.x) || (s.y < min.y && e.y < min.y) ||
           (s.y > max.y && e.y > max.y);
}

bool QFGeoBoundingBox2D::IsDisjointRay(const QFGeoRay2D& ray) const
{
    if (!IsValid()) return true;
    const QFGeoPoint2D &s = ray.start, &e = ray.end;
    // A ray runs on past its end point, so being beyond a side is not enough: it must also not be
    // heading back. With min.x 0, a ray from x = -3 through x = -1 is kept.
    return (s.x < min.x && e.x <= s.x) || (s.x > max.x && e.x >= s.x) || (s.y < min.y && e.y <= s.y) ||
           (s.y > max.y && e.y >= s.y);
}

bool QFGeoBoundingBox2D::IsDisjointLine(const QFGeoLine2D& line) const
{
    if (!IsValid()) return true;
    const QFGeoPoint2D &s = line.start, &e = line.end;
    // Only a line parallel to an axis can be rejected this way; a slanted one reaches every x and
    // every y somewhere.
    return (s.x == e.x && (s.x < min.x || s.x > max.x)) || (s.y == e.y && (s.y < min.y || s.y > max.y));
}

bool QFGeoBoundingBox2D::IntersectsLine(const QFGeoLine2D& line) const
{
    if (!IsValid() || IsDisjointLine(line)) return false;
    // The sign of the cross product tells on which side of the line a corner lies. The line misses
    // the box only when all four corners lie strictly on the same side.
    const QFGeoVector2D v = line.end - line.start;
    auto side = [&](float x, float y) { return v.Cross(QFGeoPoint2D(x, y) - line.start, 1.0f); };
    const float first = side(min.x, min.y);
    // A corner on the line counts as meeting. A line whose two points coincide also gives 0 here,
    // and the rejection above has already shown that point to be in the box.
    if (first == 0) return true;
    const float others[] = {side(max.x, min.y), side(max.x, max.y), side(min.x, max.y)};
    for (float o : others) {
        if (first > 0 ? o <= 0 : o >= 0) return true;
    }
    return false;
}

bool QFGeoBoundingBox2D::IntersectsSegment(const QFGeoSegment2D& segment) const
{
    if (!IsValid() || IsDisjointSegment(segment)) return false;
    if (Contains(segment.start) || Contains(segment.end)) return true;
    // Past the rejection, a segment with both ends outside meets the box exactly when its line does.
    return IntersectsLine(segment);
}

bool QFGeoBoundingBox2D::IntersectsRay(const QFGeoRay2D& ray) const
{
    if (!IsValid() || IsDisjointRay(ray)) return false;
    if (Contains(ray.start)) return true;
    // Were the box behind the start, the start would lie beyond some side and head away from it,
    // which the rejection has excluded; so the whole line can stand for the ray.
    return IntersectsLine(ray);
}

QFGeoIntersection QFGeoBoundingBox2D::ClipSegment(const QFGeoSegment2D& segment) const
{
    QFGeoIntersection result;
    if (IsDisjointSegment(segment)) return result;
    const QFGeoPoint2D &s = segment.start, &e = segment.end;
    const float dx = e.x - s.x;
    const float dy = e.y - s.y;
    auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    // Axis-parallel segments beyond the box were removed by the rejection: only clamp.
    if (dx == 0) {
        result.SetSegment(QFGeoSegment2D(QFGeoPoint2D(s.x, clamp(s.y, min.y, max.y)),
                                         QFGeoPoint2D(e.x, clamp(e.y, min.y, max.y))));
        return result;
    }
    if (dy == 0) {
        result.SetSegment(QFGeoSegment2D(QFGeoPoint2D(clamp(s.x, min.x, max.x), s.y),
                                         QFGeoPoint2D(clamp(e.x, min.x, max.x), e.y)));
        return result;
    }
    // The part inside runs from tlo to thi, as fractions of the segment. In a box from 0 to 10 on
    // both axes, (-5, 5) to (15, 9) gets tlo = 5 / 20 = 0.25 and thi = 15 / 20 = 0.75 from x and
    // no change from y, giving (0, 6) to (10, 8).
    double tlo = 0.0, thi = 1.0;
    // One axis of the parametric clip: lo and hi are the box's bounds on it.
    auto clipAxis = [&](float sv, float ev, float d, float lo, float hi) {
        if (tlo > thi) return;
        const double dd = d;
        if (d > 0) {
            // A bound is computed only for an end beyond it, so a start inside the box keeps tlo
            // at exactly 0 and comes back unchanged.
            if (sv < lo) tlo = std::max(tlo, (static_cast<double>(lo) - sv) / dd);
            if (tlo <= thi && ev > hi) thi = std::min(thi, (static_cast<double>(hi) - sv) / dd);
        } else {
            if (sv > hi) tlo = std::max(tlo, (static_cast<double>(hi) - sv) / dd);
            if (tlo <= thi && ev < lo) thi = std::min(thi, (static_cast<double>(lo) - sv) / dd);
        }
    };
    clipAxis(s.x, e.x, dx, min.x, max.x);
    clipAxis(s.y, e.y, dy, min.y, max.y);
    // The segment leaves one axis's range before it enters the other's, so it passes a corner.
    // Equal values are kept and give a segment of zero length.
    if (tlo > thi) return result;
    result.SetSegment(
        QFGeoSegment2D(QFGeoPoint2D(static_cast<float>(s.x + tlo * dx), static_cast<float>(s.y + tlo * dy)),
                       QFGeoPoint2D(static_cast<float>(s.x + thi * dx), static_cast<float>(s.y + thi * dy))));
    return result;
}

bool QFGeoBoundingBox2D::IntersectsPolyline(const QFPointList2D& points) const
{
    const uint32_t n = points.Count();
    if (n == 0) return false;
    if (n == 1) return Contains(points.At(0));
    for (uint32_t i = 0; i < n; ++i) {
        if (Contains(points.At(i))) return true;
    }
    // With every point outside, the chain can still cross the box between two of them.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        if (IntersectsSegment(points.SegmentAt(i))) return true;
    }
    return false;
}

bool QFGeoBoundingBox2D::IntersectsPolygon(const QFGeoVectorPolygon2D& polygon) const
{
    // An invalid box is empty; its stale min corner must not be found inside the polygon.
    const uint32_t n = polygon.PointCount();
    if (!IsValid() || n == 0) return false;
    if (n == 1) return Contains(polygon.Point(0));
    if (IntersectsPolyline(polygon.Points())) return true;
    // The chain test leaves out the closing edge from the last point back to the first.
    if (IntersectsSegment(QFGeoSegment2D(polygon.Point(0), polygon.Point(n - 1)))) return true;
    // Neither a vertex nor an edge meets the box: it lies wholly inside or wholly outside.
    return polygon.ContainsPoint(min);
}

namespace {

// Where an output point lies on the box's sides.
QFGeoPoint2D Point(double x, double y) { return QFGeoPoint2D(static_cast<float>(x), static_cast<float>(y)); }

// A corner carries the bits of its two sides plus kCorner, so the minimum corner is 0x08 + 0x01 +
// 0x10 = 0x19. kEdgeBits masks kCorner off, so that neighbours are compared by shared sides alone.
enum : uint8_t {
    kOnMinY = 0x01,
    kOnMaxX = 0x02,
    kOnMaxY = 0x04,
    kOnMinX = 0x08,
    kEdgeBits = 0x0F,
    kCorner = 0x10
};

}  // namespace

void QFGeoBoundingBox2D::ClipPolygon(QFGeoPolygon2D& input, QFGeoPolygon2D& output) const
{
    // Cleared before the input is read, so input and output must be different objects.
    output.Clear();
    const uint32_t n = input.PointCount();
    if (n == 0) return;
    const double inf = FLT_MAX;
    const double xmin = min.x, xmax = max.x, ymin = min.y, ymax = max.y;

    // Liang-Barsky over each edge P-Q, adding the turning vertices at the box's corners.
    QFGeoPoint2D p = input.Point(n - 1);
    for (uint32_t i = 0; i < n; ++i) {
        const QFGeoPoint2D q = input.Point(i);
        const double dx = q.x - p.x, dy = q.y - p.y;
        double xin, xout, yin, yout;
        // xin is the side the edge enters by and xout the one it leaves by. When dx is 0 the
        // choice matters only for an edge outside the range: xout must then be the side it lies
        // beyond, for the corner added later.
        if (dx > 0 || (dx == 0 && p.x > xmax)) {
            xin = xmin;
            xout = xmax;
        } else {
            xin = xmax;
            xout = xmin;
        }
        if (dy > 0 || (dy == 0 && p.y > ymax)) {
            yin = ymin;
            yout = ymax;
        } else {
            yin = ymax;
            yout = ymin;
        }
        // An edge parallel to this axis's sides either stays within the range and does not leave
        // it, or lies outside throughout and counts as having left before it began.
        const double toutx = dx != 0 ? (xout - p.x) / dx : (xmin <= p.x && p.x <= xmax ? inf : -inf);
        const double touty = dy != 0 ? (yout - p.y) / dy : (ymin <= p.y && p.y <= ymax ? inf : -inf);
        const double tout1 = toutx < touty ? toutx : touty;
        const double tout2 = toutx < touty ? touty : toutx;
        if (tout2 > 0) {
            const double tinx = dx != 0 ? (xin - p.x) / dx : -inf;
            const double tiny = dy != 0 ? (yin - p.y) / dy : -inf;
            const double tin2 = tinx < tiny ? tiny : tinx;
            if (tout1 < tin2) {
                // The edge passes beside the box: only a turning vertex.
                if (0 < tout1 && tout1 <= 1) {
                    // In a box from 0 to 10 on both axes, the edge (-5, 8) to (8, 20) leaves y at
                    // 0.17 before it enters x at 0.38, so the corner (0, 10) is added to lead the
                    // outline round the box.
                    output.Add(tinx < tiny ? Point(xout, yin) : Point(xin, yout));
                }
            } else if (0 < tout1 && tin2 <= 1) {
                // A positive entry means that P is outside, so the crossing is added. A P inside
                // needs nothing here: it was added as the Q of the edge before.
                if (0 < tin2) {
                    output.Add(tinx > tiny ? Point(xin, p.y + tinx * dy) : Point(p.x + tiny * dx, yin));
                }
                if (tout1 < 1) {
                    output.Add(toutx < touty ? Point(xout, p.y + toutx * dy) : Point(p.x + touty * dx, yout));
                } else {
                    output.Add(q);
                }
            }
            // Both ranges have been left by the time Q is reached, so the outline has to turn at
            // this corner.
            if (0 < tout2 && tout2 <= 1) output.Add(Point(xout, yout));
        }
        p = q;
    }
    if (output.PointCount() < 3) {
        output.Clear();
        return;
    }

    // Clean-up: drop the corner vertices the clipping leaves in excess.
    uint32_t count = output.PointCount();
    std::vector<uint8_t> codes(count);
    for (uint32_t i = 0; i < count; ++i) {
        const QFGeoPoint2D pt = output.Point(i);
        uint8_t c = 0;
        // Exact comparison works because crossing points take the side's own coordinate instead of
        // a computed one.
        if (pt.x == xmin)
            c |= kOnMinX;
        else if (pt.x == xmax)
            c |= kOnMaxX;
        if (pt.y == ymin)
            c |= kOnMinY;
        else if (pt.y == ymax)
            c |= kOnMaxY;
        if ((c & (kOnMinX | kOnMaxX)) && (c & (kOnMinY | kOnMaxY))) c |= kCorner;
        codes[i] = c;
    }
    uint32_t prev = count - 1, next = 1;
    for (uint32_t i = 0; i < count;) {
        for (;;) {
            if (count <= 2) {
                output.Clear();
                return;
            }
            const uint8_t ci = codes[i], cn = codes[next], cp = codes[prev];
            // A corner is in excess when the next point is the same corner, or when both
            // neighbours share a side with it and with each other. With codes 0x08, 0x1C, 0x08,
            // the outline runs along the minimum x side to a corner and straight back.
            const bool excess =
                (ci & kCorner) &&
                (cn == ci || ((cp & ci & kEdgeBits) && (ci & cn & kEdgeBits) && (cp & cn & kEdgeBits)));
            if (!excess) break;
            // Points and codes must lose the same index to stay paired. The scan then restarts at
            // 0, because the removal gives earlier points new neighbours.
            output.RemoveAt(i);
            codes.erase(codes.begin() + i);
            --count;
            prev = count - 1;
            i = 0;
            next = 1;
        }
        prev = i;
        if (++next == count) next = 0;
        ++i;
    }
}
