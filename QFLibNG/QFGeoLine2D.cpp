/*
 * Evaluates an infinite line at a given coordinate and cuts it with a segment. The cut works on
 * slope forms, y = c + m * x, with vertical figures handled apart because they have no such form.
 */
#include "QFLibNG/QFGeoLine2D.h"

#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFGeoSlopeForm.h"

float QFGeoLine2D::XAt(float y) const
{
    // A vertical line has one x; a horizontal one answers its start.
    const double dx = static_cast<double>(end.x) - start.x;
    if (dx == 0.0 || end.y == start.y) return start.x;
    // For a line from (0, 0) to (4, 2), y = 1 gives 0 + 4 * 1 / 2 = 2.
    return static_cast<float>(start.x + dx * (static_cast<double>(y) - start.y) /
                                            (static_cast<double>(end.y) - start.y));
}

float QFGeoLine2D::YAt(float x) const
{
    // A horizontal line has one y; a vertical one answers its start.
    const float dy = end.y - start.y;
    if (dy == 0.0f || end.x == start.x) return start.y;
    return start.y + dy * (x - start.x) / (end.x - start.x);
}

QFGeoIntersection QFGeoLine2D::IntersectSegment(const QFGeoSegment2D& segment) const
{
    const QFGeoSlopeForm l(*this), s(segment);
    QFGeoIntersection result;
    double x, y;
    if (l.vertical && s.vertical) {
        if (start.x == segment.start.x) result.SetSegment(segment);
        return result;
    }
    if (l.vertical) {
        x = start.x;
        y = s.YAtX(x);
        if (!s.WithinX(x)) return result;
    } else if (s.vertical) {
        x = segment.start.x;
        y = l.YAtX(x);
        if (!s.WithinY(y)) return result;
    } else if (l.ParallelTo(s)) {
        // Equal intercepts mean one shared line, so the whole segment is the answer; otherwise the
        // result stays empty.
        if (l.c == s.c) result.SetSegment(segment);
        return result;
    } else {
        // Lines y = x and y = 4 - x give x = (4 - 0) / (1 + 1) = 2 and y = 2. Only the segment's
        // range is tested, as the line has no ends.
        x = (s.c - l.c) / (l.m - s.m);
        y = l.c + l.m * x;
        if (!s.WithinX(x)) return result;
    }
    result.SetPoint(QFGeoPoint2D(static_cast<float>(x), static_cast<float>(y)));
    return result;
}
