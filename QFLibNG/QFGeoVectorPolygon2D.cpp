/*
 * Keeps the points of a closed polygon and answers questions about its outline. Changing the
 * points drops the cached classes, and GetConvexity fills them again on demand in one walk over
 * the turns, so even a const call can write the cache. ContainsPoint gets the convexity first,
 * then walks the edges and counts crossings to the right of the point.
 */
#include "QFLibNG/QFGeoVectorPolygon2D.h"

#include "QFLibNG/QFGeoBoundingBox2D.h"

void QFGeoVectorPolygon2D::CopyFrom(const QFGeoVectorPolygon2D& other)
{
    // Without this test Clear would empty the source before it is read.
    if (this == &other) return;
    Clear();
    for (uint32_t i = 0; i < other.PointCount(); ++i) Add(other.Point(i));
    // Copied last, because each Add above marks the classes as out of date.
    CopyClassesFrom(other);
}

void QFGeoVectorPolygon2D::Add(const QFGeoPoint2D& p)
{
    m_points.Add(p);
    InvalidateClasses();
}

void QFGeoVectorPolygon2D::Insert(const QFGeoPoint2D& p, uint32_t index)
{
    m_points.Insert(p, index);
    InvalidateClasses();
}

void QFGeoVectorPolygon2D::SetPoint(const QFGeoPoint2D& p, uint32_t index)
{
    m_points.SetAt(index, p);
    InvalidateClasses();
}

void QFGeoVectorPolygon2D::Clear()
{
    InvalidateClasses();
    m_points.Clear();
}

uint16_t QFGeoVectorPolygon2D::GetConvexity() const
{
    if (m_convexityValid) return m_convexity;
    const uint32_t n = m_points.Count();
    // Fewer than three points make no turn and count as convex; only the convexity is marked valid
    // here, not the orientation.
    if (n < 3) {
        m_convexity = Convex;
        m_convexityValid = true;
        return m_convexity;
    }
    // Turn signs only: repeated points give zero turns and are ignored.
    QFGeoPoint2D cur = m_points.At(n - 1);
    // Starting with the edge into the last point makes the first turn the one at that point, so n
    // steps cover each corner once.
    QFGeoVector2D previousEdge = m_points.At(n - 1) - m_points.At(n - 2);
    bool positive = false, negative = false;
    for (uint32_t i = 0; i < n; ++i) {
        const QFGeoVector2D edge = m_points.At(i) - cur;
        const float t = previousEdge.Cross(edge, 1.0f);
        if (t < 0)
            negative = true;
        else if (t > 0)
            positive = true;
        if (positive && negative) {
            m_convexity = Concave;
            m_orientation = Unclassified;
            m_convexityValid = m_orientationValid = true;
            return m_convexity;
        }
        cur = m_points.At(i);
        previousEdge = edge;
    }
    // With no turn of either sign, as for (0,0), (1,0), (2,0), the outline is Straight and still
    // Convex.
    m_orientation = positive ? Positive : (negative ? Negative : Straight);
    m_convexity = Convex;
    m_convexityValid = m_orientationValid = true;
    return m_convexity;
}

bool QFGeoVectorPolygon2D::ContainsPoint(const QFGeoPoint2D& p) const
{
    const uint32_t n = m_points.Count();
    if (n == 0) return false;
    // The convex shortcut stops at a second crossing, so it may only be taken on a class that
    // describes the current points: classify first.
    const bool convex = GetConvexity() == Convex;
    const float px = p.x, py = p.y;

    // Points level with P are treated as if below it, so only entering or leaving the part above
    // counts. To the right of P, a corner touched from below counts zero times, one touched from
    // above twice, one passed through once.
    enum Side { Below, Above, OnLine };
    auto sideOf = [py](float y) { return y < py ? Below : (y > py ? Above : OnLine); };
    const QFGeoPoint2D* prev = &m_points.At(n - 1);
    Side side = sideOf(prev->y);
    bool inside = false;
    bool finished = false;
    // Returns false when the count ends the test early.
    auto cross = [&] {
        if (convex && inside) {
            finished = true;
            return false;
        }
        inside = !inside;
        return true;
    };

    for (uint32_t i = 0; i < n; ++i) {
        const QFGeoPoint2D& cur = m_points.At(i);
        const float fx = cur.x, fy = cur.y, gx = prev->x, gy = prev->y;
        // An edge from one side of P's line to the other: count it when it passes to the right
        // of P, then report P when it lies on it.
        auto spanning = [&](bool upwards) {
            const bool r1 = gx >= px, r2 = fx >= px;
            // Compares the edge's x at P's height with px without dividing, so the comparison
            // turns round for downward edges. For P (1,1) and the edge (0,0) to (4,2), a is 2 and
            // b is 4: it crosses to the right, at x = 2.
            const float a = (px - gx) * (fy - gy), b = (py - gy) * (fx - gx);
            if ((r1 && r2) || (r1 != r2 && (upwards ? a <= b : a >= b))) {
                if (!cross()) return false;
            }
            // A vertical edge through P has both ends at px, which the test below, needing one end
            // on each side, would miss.
            if (gx == px && px == fx) return true;
            return r1 != r2 && b == a;
        };
        switch (side) {
            case Below:
                if (fy == py) {
                    side = OnLine;
                    if (fx == px) return true;
                } else if (fy > py) {
                    side = Above;
                    if (spanning(true)) return true;
                }
                break;
            case Above:
                if (fy == py) {
                    if (px <= fx && !cross()) return false;
                    side = OnLine;
                    if (fx == px) return true;
                } else if (fy < py) {
                    side = Below;
                    if (spanning(false)) return true;
                }
                break;
            case OnLine:
                if (fy > py) {
                    side = Above;
                    if (gx >= px && !cross()) return false;
                } else if (fy < py) {
                    side = Below;
                } else if ((gx <= px && px <= fx) || (fx <= px && px <= gx)) {
                    return true;
                }
                break;
        }
        if (finished) return false;
        prev = &cur;
    }
    return inside;
}

bool QFGeoVectorPolygon2D::IntersectsBox(const QFGeoBoundingBox2D& box) const
{
    return box.IntersectsPolygon(*this);
}
