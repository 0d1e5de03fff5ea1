#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoSegment2D.h"

namespace {

using P = QFGeoPoint2D;
using S = QFGeoSegment2D;

const QFGeoBoundingBox2D kBox(0, 0, 10, 10);

}  // namespace

TEST(GeoBoxFigures, QuickRejections)
{
    EXPECT_TRUE(kBox.IsDisjointSegment(S(P(-5, -5), P(-1, 20))));
    EXPECT_FALSE(kBox.IsDisjointSegment(S(P(-5, 5), P(5, -5))));
    EXPECT_TRUE(kBox.IsDisjointSegment(S(P(-1, -1), P(11, -1))));

    EXPECT_TRUE(kBox.IsDisjointRay(QFGeoRay2D(P(-5, 5), P(-6, 5))));
    EXPECT_FALSE(kBox.IsDisjointRay(QFGeoRay2D(P(-5, 5), P(-4, 5))));
    EXPECT_TRUE(kBox.IsDisjointRay(QFGeoRay2D(P(-5, 5), P(-5, 6))));

    EXPECT_TRUE(kBox.IsDisjointLine(QFGeoLine2D(P(11, 0), P(11, 1))));
    EXPECT_TRUE(kBox.IsDisjointLine(QFGeoLine2D(P(0, -2), P(1, -2))));
    EXPECT_FALSE(kBox.IsDisjointLine(QFGeoLine2D(P(50, 50), P(51, 52))));

    const QFGeoBoundingBox2D invalid;
    EXPECT_TRUE(invalid.IsDisjointSegment(S(P(0, 0), P(0, 0))));
    EXPECT_TRUE(invalid.IsDisjointRay(QFGeoRay2D(P(0, 0), P(1, 0))));
    EXPECT_TRUE(invalid.IsDisjointLine(QFGeoLine2D(P(0, 0), P(1, 1))));
}

TEST(GeoBoxFigures, ExactTests)
{
    struct Case {
        P a, b;
        bool line, segment, ray;
    } cases[] = {
        {P(-1, 21), P(21, -1), true, true, true},
        {P(-5, 4), P(4, -5), false, false, false},  // passes beyond the min corner
        {P(0, 0), P(1, -1), true, true, true},      // touches the min corner
        {P(-5, 5), P(5, -5), true, true, true},
        {P(10, 10), P(20, 20), true, true, true},  // touching the max corner
        {P(-5, 5), P(-4, 5), true, false, true},   // only the ray and the line reach the box
        {P(-5, 5), P(-6, 5), true, false, false},  // the ray points away
        {P(3, 3), P(4, 4), true, true, true},      // inside
        {P(12, 0), P(12, 5), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y);
        EXPECT_EQ(kBox.IntersectsLine(QFGeoLine2D(c.a, c.b)), c.line);
        EXPECT_EQ(kBox.IntersectsSegment(S(c.a, c.b)), c.segment);
        EXPECT_EQ(kBox.IntersectsRay(QFGeoRay2D(c.a, c.b)), c.ray);
    }
    const QFGeoBoundingBox2D invalid;
    EXPECT_FALSE(invalid.IntersectsSegment(S(P(0, 0), P(0, 0))));
    EXPECT_FALSE(invalid.IntersectsLine(QFGeoLine2D(P(0, 0), P(1, 1))));
}

TEST(GeoBoxFigures, ClipSegmentCases)
{
    struct Case {
        P a, b;
        uint16_t kind;
        P wantA, wantB;
    } cases[] = {
        {P(-5, 5), P(15, 5), 4, P(0, 5), P(10, 5)},
        {P(15, 5), P(-5, 5), 4, P(10, 5), P(0, 5)},  // keeps the direction
        {P(5, 5), P(6, 6), 4, P(5, 5), P(6, 6)},
        {P(-5, -5), P(15, 15), 4, P(0, 0), P(10, 10)},
        {P(15, 15), P(-5, -5), 4, P(10, 10), P(0, 0)},
        {P(5, -5), P(5, 15), 4, P(5, 0), P(5, 10)},
        {P(5, 15), P(5, -5), 4, P(5, 10), P(5, 0)},
        {P(-5, -5), P(-1, -1), 0, P(), P()},
        {P(-1, 1), P(1, -1), 4, P(0, 0), P(0, 0)},  // touching a corner: zero length, not a point
        {P(-5, 4), P(4, -5), 0, P(), P()},
        {P(3, 3), P(3, 3), 4, P(3, 3), P(3, 3)},  // a single point inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y);
        const QFGeoIntersection r = kBox.ClipSegment(S(c.a, c.b));
        ASSERT_EQ(r.Kind(), c.kind);
        if (c.kind == 4) {
            EXPECT_EQ(r.GetSegment()->start, c.wantA);
            EXPECT_EQ(r.GetSegment()->end, c.wantB);
        }
    }
    EXPECT_EQ(QFGeoBoundingBox2D().ClipSegment(S(P(1, 1), P(2, 2))).Kind(), 0);
}

// On random segments the clipped piece lies inside the box and on the segment, and covers every
// point of the segment that a dense sampling finds inside the box.
TEST(GeoBoxFigures, ClipSegmentMatchesSampledReference)
{
    const QFGeoBoundingBox2D box(-3, 2, 7, 5);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-12, 16);
    std::uniform_int_distribution<int> grid(-6, 10);
    const double tol = 1e-4;
    for (int i = 0; i < 4000; ++i) {
        // Every fourth segment on integers, so that ends on the box's sides and axis-parallel
        // segments come up often.
        const bool onGrid = i % 4 == 0;
        auto pick = [&] { return onGrid ? float(grid(rng)) : coord(rng); };
        P a(pick(), pick()), b(pick(), pick());
        if (onGrid && i % 8 == 0) b.y = a.y;   // horizontal
        if (onGrid && i % 16 == 4) b.x = a.x;  // vertical
        const S seg(a, b);
        const QFGeoIntersection r = box.ClipSegment(seg);

        // Parameters of the segment's sampled points inside the box.
        const int n = 2000;
        double tFirst = 2, tLast = -1;
        for (int k = 0; k <= n; ++k) {
            const double t = double(k) / n;
            const double x = a.x + t * (double(b.x) - a.x), y = a.y + t * (double(b.y) - a.y);
            if (box.min.x <= x && x <= box.max.x && box.min.y <= y && y <= box.max.y) {
                tFirst = std::min(tFirst, t);
                tLast = std::max(tLast, t);
            }
        }
        SCOPED_TRACE(testing::Message() << "segment " << a.x << "," << a.y << " " << b.x << "," << b.y);
        if (r.Kind() == 0) {
            ASSERT_GT(tFirst, 1.0) << "a sampled point inside was clipped away";
            continue;
        }
        ASSERT_EQ(r.Kind(), 4);
        const S& c = *r.GetSegment();
        const double len2 =
            (double(b.x) - a.x) * (double(b.x) - a.x) + (double(b.y) - a.y) * (double(b.y) - a.y);
        auto param = [&](const P& p) {
            if (len2 == 0) return 0.0;
            return ((double(p.x) - a.x) * (double(b.x) - a.x) + (double(p.y) - a.y) * (double(b.y) - a.y)) /
                   len2;
        };
        for (const P& e : {c.start, c.end}) {
            EXPECT_GE(e.x, box.min.x - tol);
            EXPECT_LE(e.x, box.max.x + tol);
            EXPECT_GE(e.y, box.min.y - tol);
            EXPECT_LE(e.y, box.max.y + tol);
            // On the segment: within its parameter range and off its line by no more than rounding.
            const double t = param(e);
            EXPECT_GE(t, -tol);
            EXPECT_LE(t, 1 + tol);
            const double px = a.x + t * (double(b.x) - a.x), py = a.y + t * (double(b.y) - a.y);
            EXPECT_NEAR(std::hypot(px - e.x, py - e.y), 0.0, 1e-3);
        }
        // Same direction as the input, and covering what the sampling found inside.
        const double t0 = param(c.start), t1 = param(c.end);
        EXPECT_LE(t0, t1 + tol);
        // A segment of no length has one parameter for all its points: the sampling's range says
        // nothing of it.
        if (tFirst <= 1.0 && len2 > 0) {
            EXPECT_LE(t0, tFirst + tol);
            EXPECT_GE(t1, tLast - tol);
        }
    }
}
