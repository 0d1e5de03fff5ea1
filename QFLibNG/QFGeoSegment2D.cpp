#include "QFLibNG/QFGeoSegment2D.h"

#include <cmath>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoSlopeForm.h"

namespace {

// Two segments on one line, compared along x (or y when they are vertical). Each segment's ends
// are taken in the order of the axis; ends of equal coordinate take the end point first. Every
// way out builds its own result in place, so a hit is one figure written into the caller's.
QFGeoIntersection Overlap(const QFGeoSegment2D& a, const QFGeoSegment2D& b, bool alongY)
{
    auto u = [alongY](const QFGeoPoint2D& p) { return alongY ? p.y : p.x; };
    const bool aForward = u(a.start) < u(a.end);
    const bool bForward = u(b.start) < u(b.end);
    const QFGeoPoint2D& a0 = aForward ? a.start : a.end;
    const QFGeoPoint2D& a1 = aForward ? a.end : a.start;
    const QFGeoPoint2D& b0 = bForward ? b.start : b.end;
    const QFGeoPoint2D& b1 = bForward ? b.end : b.start;

    if (u(b1) < u(a0) || u(b0) > u(a1)) return QFGeoIntersection();
    if (u(b1) == u(a0)) return QFGeoIntersection(a0);
    if (u(a1) == u(b0)) return QFGeoIntersection(a1);
    if (u(b0) <= u(a0) && u(a1) <= u(b1)) return QFGeoIntersection(a);
    if (u(a0) <= u(b0) && u(b1) <= u(a1)) return QFGeoIntersection(b);
    if (u(b0) < u(a0)) return QFGeoIntersection(QFGeoSegment2D(a0, b1));
    return QFGeoIntersection(QFGeoSegment2D(b0, a1));
}

}  // namespace

QFGeoIntersection QFGeoSegment2D::Intersect(const QFGeoSegment2D& other) const
{
    const QFGeoSlopeForm a(*this), b(other);
    double x, y;
    if (!a.vertical && !b.vertical) {
        if (a.ParallelTo(b)) {
            if (a.c != b.c) return QFGeoIntersection();
            return Overlap(*this, other, false);
        }
        x = (b.c - a.c) / (a.m - b.m);
        y = x * a.m + a.c;
        if (!a.WithinX(x) || !b.WithinX(x)) return QFGeoIntersection();
    } else if (!a.vertical) {
        x = other.start.x;
        y = a.YAtX(x);
        if (!a.WithinX(x) || !b.WithinY(y)) return QFGeoIntersection();
    } else if (!b.vertical) {
        x = start.x;
        y = b.YAtX(x);
        if (!a.WithinY(y) || !b.WithinX(x)) return QFGeoIntersection();
    } else {
        if (start.x != other.start.x) return QFGeoIntersection();
        return Overlap(*this, other, true);
    }
    return QFGeoIntersection(QFGeoPoint2D(static_cast<float>(x), static_cast<float>(y)));
}

bool QFGeoSegment2D::Crosses(const QFGeoSegment2D& other) const
{
    QFGeoBoundingBox2D mine, theirs;
    mine.Extend(start);
    mine.Extend(end);
    theirs.Extend(other.start);
    theirs.Extend(other.end);
    if (!mine.Intersects(theirs)) return false;

    // A side value of exactly zero never rejects: touching and collinear overlaps cross.
    auto apart = [](float p, float q) { return (p > 0 && q > 0) || (p < 0 && q < 0); };
    const QFGeoVector2D da = end - start;
    if (apart(da.Cross(other.start - start, 1.0f), da.Cross(other.end - start, 1.0f))) return false;
    const QFGeoVector2D db = other.end - other.start;
    return !apart(db.Cross(start - other.start, 1.0f), db.Cross(end - other.start, 1.0f));
}

bool QFGeoSegment2D::IntersectsBox(const QFGeoBoundingBox2D& box) const
{
    return box.IntersectsSegment(*this);
}

bool QFGeoSegment2D::ContainsPoint(const QFGeoPoint2D& p) const
{
    QFGeoBoundingBox2D box;
    box.Extend(start);
    box.Extend(end);
    return box.Contains(p) && (end - start).Cross(p - start, 1.0f) == 0.0f;
}

bool QFGeoSegment2D::ProjectsInside(const QFGeoPoint2D& p) const
{
    const QFGeoVector2D d = end - start;
    return (p - start).Dot(d) >= 0 && (p - end).Dot(d) <= 0;
}

float QFGeoSegment2D::DistanceTo(const QFGeoPoint2D& p) const
{
    // A segment of zero length has no normal: its distance is the distance to its point.
    if (start == end) return (p - start).Length(1.0f);
    if (ProjectsInside(p)) {
        const QFGeoVector2D n = (end - start).RotatedQuarter(true, 1.0f).Normalized(1.0f);
        return std::fabs((p - start).Dot(n));
    }
    const float toStart = (p - start).LengthSquared(1.0f);
    const float toEnd = (p - end).LengthSquared(1.0f);
    return std::sqrt(toStart < toEnd ? toStart : toEnd);
}

void QFGeoSegment2D::ClosestPoint(const QFGeoPoint2D& p, QFGeoPoint2D& out) const
{
    const QFGeoVector2D d = end - start;
    if ((p - end).Dot(d) >= 0) {
        out = end;
    } else if ((p - start).Dot(d) <= 0) {
        out = start;
    } else {
        out = start + d * ((p - start).Dot(d) / d.LengthSquared(1.0f));
    }
}
