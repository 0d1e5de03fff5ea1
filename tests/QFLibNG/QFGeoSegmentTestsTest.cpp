/*
 * Checks crossing, ray, projection, distance and closest-point queries on 2D segments in two ways:
 * hand-picked cases with exact expected values, and random input compared with slower references.
 * The crossing reference works in 64-bit integers and has no rounding, so its answers must match
 * exactly. The closest-point reference searches numerically in double, so those results are
 * compared within 1e-3. Both random tests seed their generator with a constant, so the index
 * printed on a failure finds the same input when the same build runs again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoSegment2D.h"

namespace {

using P = QFGeoPoint2D;
using S = QFGeoSegment2D;

// Exact reference on small integer coordinates: the classic orientation test in 64-bit integers.
int64_t Orient(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy)
{
    // Cross product of b - a and c - a. For a (0,0), b (4,0), c (2,1) it is 4 * 1 - 0 * 2 = 4, so
    // c lies on the positive side.
    const int64_t v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // Only the sign is returned, because the caller compares sides with !=. Raw products would
    // differ even for two points on the same side.
    return (v > 0) - (v < 0);
}

bool OnSegment(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py)
{
    // A box test alone, so it means "on the segment" only for a point already known to be on the
    // line. ReferenceCrosses ensures that by asking only after a zero orientation.
    return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
           py <= std::max(ay, by);
}

bool ReferenceCrosses(const int64_t a[4], const int64_t b[4])
{
    const int64_t o1 = Orient(a[0], a[1], a[2], a[3], b[0], b[1]);
    const int64_t o2 = Orient(a[0], a[1], a[2], a[3], b[2], b[3]);
    const int64_t o3 = Orient(b[0], b[1], b[2], b[3], a[0], a[1]);
    const int64_t o4 = Orient(b[0], b[1], b[2], b[3], a[2], a[3]);
    // Zero counts as different from either side, so an end resting on the other segment is caught
    // here. (0,0)-(4,0) with (2,0)-(2,3) gives o1 = 0, o2 = 1, o3 = 1, o4 = -1.
    if (o1 != o2 && o3 != o4) return true;
    // What is left needs an end of one segment within the other: collinear pairs, where all four
    // signs are 0, and segments of zero length. (0,0)-(1,0) and (2,0)-(3,0) fail all four range
    // tests and so do not cross.
    if (o1 == 0 && OnSegment(a[0], a[1], a[2], a[3], b[0], b[1])) return true;
    if (o2 == 0 && OnSegment(a[0], a[1], a[2], a[3], b[2], b[3])) return true;
    if (o3 == 0 && OnSegment(b[0], b[1], b[2], b[3], a[0], a[1])) return true;
    if (o4 == 0 && OnSegment(b[0], b[1], b[2], b[3], a[2], a[3])) return true;
    return false;
}

// Nearest point by a ternary search on the squared distance, which is convex along the segment.
P ReferenceClosest(const S& s, const P& p)
{
    auto at = [&](double t) {
        return std::pair<double, double>(s.start.x + t * (double(s.end.x) - s.start.x),
                                         s.start.y + t * (double(s.end.y) - s.start.y));
    };
    auto d2 = [&](double t) {
        auto [x, y] = at(t);
        return (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
    };
    double lo = 0, hi = 1;
    // Each round keeps two thirds of the range, so 200 rounds shrink it far below what a double
    // can resolve.
    for (int i = 0; i < 200; ++i) {
        // A smaller value at m1 means the minimum cannot lie beyond m2, so hi moves there.
        // Otherwise lo moves up to m1.
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        (d2(m1) < d2(m2) ? hi : lo) = d2(m1) < d2(m2) ? m2 : m1;
    }
    auto [x, y] = at((lo + hi) / 2);
    return P(float(x), float(y));
}

}  // namespace

TEST(GeoSegmentTests, CrossesCases)
{
    // In the fifth row the second segment follows x + y = 1 but stops at (0.4, 0.6), short of
    // (0.5, 0.5) where it would meet the first.
    struct Case {
        S a, b;
        bool want;
    } cases[] = {
        {S(P(0, 0), P(2, 2)), S(P(0, 2), P(2, 0)), true},
        {S(P(0, 0), P(1, 0)), S(P(1, 0), P(2, 0)), true},   // touching ends
        {S(P(0, 0), P(1, 0)), S(P(2, 0), P(3, 0)), false},  // collinear apart
        {S(P(0, 0), P(2, 0)), S(P(1, 0), P(3, 0)), true},   // collinear overlap
        {S(P(0, 0), P(1, 1)), S(P(0, 1), P(0.4f, 0.6f)), false},
        {S(P(0, 0), P(4, 0)), S(P(2, 0), P(2, 3)), true},   // an end on the other
        {S(P(0, 0), P(4, 0)), S(P(2, 1), P(5, 3)), false},  // boxes meet, lines don't
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Crosses(c.b), c.want) << c.a.start.x << "," << c.a.start.y << " " << c.b.start.x;
        EXPECT_EQ(c.b.Crosses(c.a), c.want);
    }
}

// On small integers the cross products are exact in float, so Crosses must agree with an exact
// integer reference, and it must not depend on the order of the two segments.
TEST(GeoSegmentTests, CrossesIsSymmetricAndMatchesExactReference)
{
    std::mt19937 rng(11);
    // The small grid makes touching, collinear and zero-length segments frequent. Differences
    // reach at most 8 and their products 64, which float holds exactly.
    std::uniform_int_distribution<int> coord(-4, 4);
    for (int i = 0; i < 20000; ++i) {
        int64_t a[4], b[4];
        for (auto& v : a) v = coord(rng);
        for (auto& v : b) v = coord(rng);
        const S sa{P(float(a[0]), float(a[1])), P(float(a[2]), float(a[3]))};
        const S sb{P(float(b[0]), float(b[1])), P(float(b[2]), float(b[3]))};
        const bool ab = sa.Crosses(sb);
        ASSERT_EQ(ab, sb.Crosses(sa)) << i;
        ASSERT_EQ(ab, ReferenceCrosses(a, b)) << a[0] << "," << a[1] << "-" << a[2] << "," << a[3] << " with "
                                              << b[0] << "," << b[1] << "-" << b[2] << "," << b[3];
    }
}

TEST(GeoSegmentTests, RayCrossesSegment)
{
    const QFGeoRay2D ray(P(0, 0), P(1, 0));
    struct Case {
        S seg;
        bool want;
    } cases[] = {
        {S(P(2, -1), P(2, 1)), true},  {S(P(-2, -1), P(-2, 1)), false},  // behind
        {S(P(2, 1), P(3, 4)), false},                                    // above the line
        {S(P(5, 0), P(9, 0)), true},                                     // on the line ahead
        {S(P(-3, -2), P(0, 0)), true},                                   // ends at the origin
        {S(P(-3, 2), P(9, 4)), false},                                   // box met, line not
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ray.CrossesSegment(c.seg), c.want) << c.seg.start.x << "," << c.seg.start.y;
        // The same question asked from the segment's side must give the same answer.
        EXPECT_EQ(c.seg.IsCrossedByRay(ray), c.want);
    }
}

TEST(GeoSegmentTests, PointOnSegmentAndProjection)
{
    const S diag(P(0, 0), P(2, 2));
    EXPECT_TRUE(diag.ContainsPoint(P(1, 1)));
    EXPECT_TRUE(diag.ContainsPoint(P(2, 2)));
    EXPECT_FALSE(diag.ContainsPoint(P(3, 3)));  // on the line, outside the box
    // This point is only 0.0001 off the line, so a tolerance wide enough to accept it would fail
    // here.
    EXPECT_FALSE(diag.ContainsPoint(P(1, 1.0001f)));

    const S flat(P(0, 0), P(2, 0));
    // Only the position along the segment counts, with both ends included: (1, -7) projects to x =
    // 1 and is inside, while x = -1 and x = 2.5 fall beyond the ends.
    EXPECT_TRUE(flat.ProjectsInside(flat.start));
    EXPECT_TRUE(flat.ProjectsInside(flat.end));
    EXPECT_TRUE(flat.ProjectsInside(P(1, -7)));
    EXPECT_FALSE(flat.ProjectsInside(P(-1, 5)));
    EXPECT_FALSE(flat.ProjectsInside(P(2.5f, 0)));

    EXPECT_TRUE(flat.IntersectsBox(QFGeoBoundingBox2D(1, -1, 3, 1)));
    EXPECT_FALSE(flat.IntersectsBox(QFGeoBoundingBox2D(1, 1, 3, 2)));
}

TEST(GeoSegmentTests, DistanceAndClosestPointCases)
{
    const S flat(P(0, 0), P(2, 0));
    EXPECT_EQ(flat.DistanceTo(P(1, 3)), 3.0f);
    // The nearest point is the end (2, 0), giving offsets 3 and 4 and so a distance of exactly 5.
    // The foot of the perpendicular would wrongly give 4.
    EXPECT_EQ(flat.DistanceTo(P(5, 4)), 5.0f);
    EXPECT_EQ(flat.DistanceTo(P(-3, -4)), 5.0f);

    struct Case {
        P p, want;
    } cases[] = {{P(1, 3), P(1, 0)}, {P(-4, 1), P(0, 0)}, {P(9, 9), P(2, 0)}, {P(2, 5), P(2, 0)}};
    for (const Case& c : cases) {
        P got;
        flat.ClosestPoint(c.p, got);
        EXPECT_EQ(got, c.want) << c.p.x << "," << c.p.y;
    }

    // A segment of zero length has no direction to project on. Its single point must be the
    // answer, with no division by the zero length.
    const S dot(P(3, 4), P(3, 4));
    P got;
    dot.ClosestPoint(P(0, 0), got);
    EXPECT_EQ(got, P(3, 4));
    EXPECT_EQ(dot.DistanceTo(P(0, 0)), 5.0f);
}

TEST(GeoSegmentTests, DistanceAndClosestPointMatchBruteForce)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50, 50);
    for (int i = 0; i < 3000; ++i) {
        const S s(P(coord(rng), coord(rng)), P(coord(rng), coord(rng)));
        const P p(coord(rng), coord(rng));
        const P ref = ReferenceClosest(s, p);
        P got;
        s.ClosestPoint(p, got);
        ASSERT_NEAR(got.x, ref.x, 1e-3) << i;
        ASSERT_NEAR(got.y, ref.y, 1e-3) << i;
        // The distance is taken from the reference point, not from got, so an error in
        // ClosestPoint cannot hide one in DistanceTo.
        const double refDist = std::hypot(double(ref.x) - p.x, double(ref.y) - p.y);
        ASSERT_NEAR(s.DistanceTo(p), refDist, 1e-3) << i;
    }
}
