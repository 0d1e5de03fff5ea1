#include "QFLibNG/QFGeoRay2D.h"

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFGeoSlopeForm.h"

namespace {

// Whether a place at u lies ahead of an origin at r, for a ray heading to larger u when
// `increasing`; the origin's own neighbourhood counts within the tolerance.
bool Ahead(double u, double r, bool increasing)
{
    return increasing ? u >= r - QFGeoSlopeForm::kTolerance : u <= r + QFGeoSlopeForm::kTolerance;
}

// Ray and segment on one line, compared along one axis: r the origin's coordinate, s0 and s1
// the segment's start and end.
QFGeoIntersection Collinear(const QFGeoRay2D& ray, const QFGeoSegment2D& seg, float r, float s0, float s1,
                            bool increasing)
{
    QFGeoIntersection result;
    if (increasing) {
        if (s0 < r && s1 < r) return result;
        if (s0 >= r && s1 >= r)
            result.SetSegment(seg);
        else if (s0 <= r && r < s1)
            result.SetSegment(QFGeoSegment2D(ray.start, seg.end));
        else if (s1 <= r && r < s0)
            result.SetSegment(QFGeoSegment2D(ray.start, seg.start));
        else if ((s0 == r && s1 < r) || (s0 < r && s1 == r))
            result.SetPoint(ray.start);
    } else {
        if (s0 > r && s1 > r) return result;
        if (s0 <= r && s1 <= r)
            result.SetSegment(seg);
        else if (s1 < r && r <= s0)
            result.SetSegment(QFGeoSegment2D(ray.start, seg.end));
        else if (s0 < r && r <= s1)
            result.SetSegment(QFGeoSegment2D(ray.start, seg.start));
        else if ((s0 == r && s1 > r) || (s0 > r && s1 == r))
            result.SetPoint(ray.start);
    }
    return result;
}

}  // namespace

QFGeoIntersection QFGeoRay2D::IntersectSegment(const QFGeoSegment2D& segment) const
{
    const QFGeoSlopeForm r(*this), s(segment);
    const bool increasingX = start.x < end.x;
    const bool increasingY = start.y < end.y;
    QFGeoIntersection result;
    double x, y;
    if (r.vertical && s.vertical) {
        if (start.x != segment.start.x) return result;
        return Collinear(*this, segment, start.y, segment.start.y, segment.end.y, increasingY);
    }
    if (r.vertical) {
        x = start.x;
        y = s.YAtX(x);
        if (!Ahead(y, start.y, increasingY) || !s.WithinX(x)) return result;
    } else if (s.vertical) {
        x = segment.start.x;
        y = r.YAtX(x);
        if (!Ahead(x, start.x, increasingX) || !s.WithinY(y)) return result;
    } else if (r.ParallelTo(s)) {
        if (r.c != s.c) return result;
        return Collinear(*this, segment, start.x, segment.start.x, segment.end.x, increasingX);
    } else {
        x = (s.c - r.c) / (r.m - s.m);
        y = r.c + r.m * x;
        if (!Ahead(x, start.x, increasingX) || !s.WithinX(x)) return result;
    }
    result.SetPoint(QFGeoPoint2D(static_cast<float>(x), static_cast<float>(y)));
    return result;
}

bool QFGeoRay2D::CrossesSegment(const QFGeoSegment2D& segment) const
{
    QFGeoBoundingBox2D box;
    box.Extend(segment.start);
    box.Extend(segment.end);
    if (!box.IntersectsRay(*this)) return false;
    const QFGeoVector2D d = end - start;
    const QFGeoVector2D p = segment.start - start;
    const QFGeoVector2D q = segment.end - start;
    const float f = d.Cross(p, 1.0f);
    const float g = d.Cross(q, 1.0f);
    // The segment lies strictly on one side of the ray's line.
    if (!(f >= 0 && g <= 0) && !(f <= 0 && g >= 0)) return false;
    const float k = p.Cross(d, 1.0f);
    const float h = p.Cross(q, 1.0f);
    return k > 0 ? h >= 0 : h <= 0;
}
