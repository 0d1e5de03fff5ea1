#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPolygon2D.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"

namespace {

using P = QFGeoPoint2D;

QFGeoVectorPolygon2D Make(const std::vector<P>& points)
{
    QFGeoVectorPolygon2D poly;
    for (const P& p : points) poly.Add(p);
    return poly;
}

const std::vector<P> kSquare = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
// Arms x 0..3 and 7..10 from y 3 to 10, joined along y 0..3.
const std::vector<P> kU = {P(0, 0), P(10, 0), P(10, 10), P(7, 10), P(7, 3), P(3, 3), P(3, 10), P(0, 10)};

}  // namespace

TEST(GeoPolygon, ClassifiesConvexityAndOrientation)
{
    QFGeoVectorPolygon2D fresh;
    EXPECT_TRUE(fresh.IsConvexityValid());
    EXPECT_EQ(fresh.GetConvexity(), 3);
    EXPECT_EQ(fresh.StoredOrientation(), 7);

    struct Case {
        const char* name;
        std::vector<P> points;
        uint16_t convexity, orientation;
    } cases[] = {
        {"square", kSquare, 3, 5},
        {"square reversed", {P(0, 10), P(10, 10), P(10, 0), P(0, 0)}, 3, 6},
        {"points on one line", {P(0, 0), P(1, 1), P(2, 2)}, 3, 7},
        {"L-shaped hexagon", {P(0, 0), P(4, 0), P(4, 2), P(2, 2), P(2, 4), P(0, 4)}, 4, 0},
        {"U shape", kU, 4, 0},
        {"repeated points are ignored", {P(0, 0), P(10, 0), P(10, 0), P(10, 10), P(0, 10)}, 3, 5},
        // Turn signs only: a star drawn in one stroke counts as convex.
        {"five-pointed star", {P(0, -10), P(6, 8), P(-9, -3), P(9, -3), P(-6, 8)}, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFGeoVectorPolygon2D poly = Make(c.points);
        EXPECT_FALSE(poly.IsConvexityValid());
        EXPECT_FALSE(poly.IsOrientationValid());
        EXPECT_EQ(poly.GetConvexity(), c.convexity);
        EXPECT_EQ(poly.StoredOrientation(), c.orientation);
        EXPECT_TRUE(poly.IsConvexityValid());
        EXPECT_TRUE(poly.IsOrientationValid());
    }

    // Fewer than three points: convex, and the orientation is left as it was.
    QFGeoVectorPolygon2D two = Make({P(0, 0), P(1, 0)});
    EXPECT_EQ(two.GetConvexity(), 3);
    EXPECT_FALSE(two.IsOrientationValid());
    EXPECT_EQ(two.GetConvexity(), 3);

    // A change clears both flags and keeps the stored classes.
    QFGeoVectorPolygon2D l = Make(cases[3].points);
    l.GetConvexity();
    l.SetPoint(P(4, 4), 3);
    EXPECT_FALSE(l.IsConvexityValid());
    EXPECT_EQ(l.StoredConvexity(), 4);
    EXPECT_EQ(l.GetConvexity(), 3);
}

TEST(GeoPolygon, ContainsPointOnTheSquare)
{
    const QFGeoVectorPolygon2D square = Make(kSquare);
    struct Case {
        P p;
        bool want;
    } cases[] = {
        {P(5, 5), true},      {P(15, 5), false},    {P(10, 5), true},  // right edge
        {P(10, 10), true},                                             // a vertex
        {P(5, 10), true},                                              // bottom edge
        {P(5, 0), true},      {P(0, 0), true},      {P(-1, 5), false},
        {P(5, -0.5f), false}, {P(5, 10.5f), false}, {P(0, 5), true},
    };
    for (const Case& c : cases) EXPECT_EQ(square.ContainsPoint(c.p), c.want) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(QFGeoVectorPolygon2D().ContainsPoint(P(0, 0)));

    // Started at the other corner, the convex shortcut meets the right edge's crossing first
    // and ends before the left edge's on-edge test.
    const QFGeoVectorPolygon2D rotated = Make({P(10, 10), P(0, 10), P(0, 0), P(10, 0)});
    EXPECT_FALSE(rotated.ContainsPoint(P(0, 5)));
    EXPECT_TRUE(rotated.ContainsPoint(P(5, 5)));
}

// The convex shortcut must not be taken on a polygon that has never been classified: a point in
// the left arm of a U sees three crossings to its right.
TEST(GeoPolygon, ContainsPointOnAConcaveU)
{
    const P insideEachArm[] = {P(1.5f, 8), P(8.5f, 8), P(1.5f, 1.5f), P(5, 1.5f), P(0.5f, 9.5f)};
    const P outside[] = {P(5, 8), P(5, 3.5f), P(11, 8), P(-1, 1)};
    for (bool classifiedFirst : {false, true}) {
        const QFGeoVectorPolygon2D u = Make(kU);
        if (classifiedFirst) u.GetConvexity();
        for (const P& p : insideEachArm) EXPECT_TRUE(u.ContainsPoint(p)) << p.x << "," << p.y;
        for (const P& p : outside) EXPECT_FALSE(u.ContainsPoint(p)) << p.x << "," << p.y;
        EXPECT_TRUE(u.ContainsPoint(P(5, 3)));   // on the inner edge
        EXPECT_TRUE(u.ContainsPoint(P(7, 10)));  // an inner vertex
    }
}

// Random star-shaped outlines, concave and convex, against a plain even-odd count in double,
// away from the outline where both answers are certain.
TEST(GeoPolygon, ContainsPointMatchesEvenOddReference)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int shape = 0; shape < 200; ++shape) {
        const int n = 3 + shape % 12;
        const bool convex = shape % 3 == 0;
        std::vector<P> pts;
        for (int k = 0; k < n; ++k) {
            const double angle = (k + 0.8 * unit(rng)) * 2 * M_PI / n;
            const float r = convex ? 10.0f : 3 + 7 * unit(rng);
            pts.emplace_back(r * float(std::cos(angle)), r * float(std::sin(angle)));
        }
        if (shape % 2) std::reverse(pts.begin(), pts.end());
        const QFGeoVectorPolygon2D poly = Make(pts);
        for (int i = 0; i < 100; ++i) {
            const P q(24 * unit(rng) - 12, 24 * unit(rng) - 12);
            bool in = false;
            double nearest = 1e9;
            for (int k = 0, j = n - 1; k < n; j = k++) {
                const double ax = pts[j].x, ay = pts[j].y, bx = pts[k].x, by = pts[k].y;
                if ((ay > q.y) != (by > q.y) && q.x < ax + (q.y - ay) * (bx - ax) / (by - ay)) in = !in;
                const double dx = bx - ax, dy = by - ay;
                double t = ((q.x - ax) * dx + (q.y - ay) * dy) / (dx * dx + dy * dy);
                t = std::clamp(t, 0.0, 1.0);
                nearest = std::min(nearest, std::hypot(ax + t * dx - q.x, ay + t * dy - q.y));
            }
            if (nearest < 1e-3) continue;
            ASSERT_EQ(poly.ContainsPoint(q), in) << "shape " << shape << " point " << q.x << "," << q.y;
        }
    }
}

TEST(GeoPolygon, PointListHelpers)
{
    QFPointList2D list;
    list.Add(P(1, 1));
    list.Add(P(2, 2));
    const QFGeoSegment2D s = list.SegmentAt(0);
    EXPECT_EQ(s.start, P(1, 1));
    EXPECT_EQ(s.end, P(2, 2));

    // More points than a 16-bit counter can walk: every one of them moves.
    QFPointList2D many;
    for (uint32_t i = 0; i < 70000; ++i) many.Add(P(float(i), 0));
    many.Translate(QFGeoVector2D(1, -1));
    EXPECT_EQ(many.At(0), P(1, -1));
    EXPECT_EQ(many.At(69999), P(70000, -1));
    EXPECT_EQ(g_emptyPointList2D.Count(), 0u);
}

TEST(GeoPolygon, ListPolygonCopies)
{
    QFGeoVectorPolygon2D v = Make(kSquare);
    v.GetConvexity();
    QFGeoPolygon2D fromVector(v);
    ASSERT_EQ(fromVector.PointCount(), 4u);
    EXPECT_EQ(fromVector.Point(2), P(10, 10));
    EXPECT_EQ(fromVector.StoredOrientation(), 5);
    EXPECT_TRUE(fromVector.IsConvexityValid());

    QFGeoPolygon2D copy(fromVector);
    fromVector.RemoveAt(0);
    EXPECT_FALSE(fromVector.IsConvexityValid());
    EXPECT_EQ(copy.PointCount(), 4u);
    EXPECT_EQ(copy.Point(0), P(0, 0));
    EXPECT_TRUE(copy.IsOrientationValid());
}

TEST(GeoPolygon, BoxAgainstChainsAndPolygons)
{
    const QFGeoBoundingBox2D box(0, 0, 10, 10);
    auto chain = [](std::vector<P> points) {
        QFPointList2D list;
        for (const P& p : points) list.Add(p);
        return list;
    };
    EXPECT_FALSE(box.IntersectsPolyline(chain({})));
    EXPECT_TRUE(box.IntersectsPolyline(chain({P(5, 5)})));
    EXPECT_FALSE(box.IntersectsPolyline(chain({P(20, 20), P(-20, 20)})));
    EXPECT_TRUE(box.IntersectsPolyline(chain({P(20, 5), P(-20, 5)})));
    // The chain is open: the missing closing edge would cross the box.
    EXPECT_FALSE(box.IntersectsPolyline(chain({P(20, 5), P(20, 20), P(-20, 20), P(-20, 5)})));

    const QFGeoVectorPolygon2D around = Make({P(-50, -50), P(50, -50), P(50, 50), P(-50, 50)});
    EXPECT_TRUE(box.IntersectsPolygon(around));  // the box lies inside
    EXPECT_TRUE(around.IntersectsBox(box));
    const QFGeoVectorPolygon2D closing = Make({P(20, 5), P(20, 20), P(-20, 20), P(-20, 5)});
    EXPECT_TRUE(box.IntersectsPolygon(closing));  // only its closing edge crosses
    EXPECT_FALSE(box.IntersectsPolygon(Make({P(20, 20), P(30, 20), P(25, 30)})));
    EXPECT_FALSE(box.IntersectsPolygon(QFGeoVectorPolygon2D()));
    EXPECT_TRUE(box.IntersectsPolygon(Make({P(10, 10)})));
    // The box inside the notch of a U: the polygon's area does not reach it.
    const QFGeoBoundingBox2D inNotch(4, 5, 6, 8);
    EXPECT_FALSE(inNotch.IntersectsPolygon(Make(kU)));
    EXPECT_TRUE(QFGeoBoundingBox2D(0.5f, 5, 1, 8).IntersectsPolygon(Make(kU)));
    // An invalid box is empty even where its old corner lies inside the polygon.
    EXPECT_FALSE(QFGeoBoundingBox2D().IntersectsPolygon(around));
}

TEST(GeoPolygon, ClipToBoxKeepsTheOutputOrder)
{
    const QFGeoBoundingBox2D box(0, 0, 10, 10);
    struct Case {
        const char* name;
        std::vector<P> input, want;
    } cases[] = {
        {"inside", {P(2, 2), P(8, 2), P(8, 8), P(2, 8)}, {P(2, 2), P(8, 2), P(8, 8), P(2, 8)}},
        {"wholly outside", {P(20, 20), P(30, 20), P(25, 30)}, {}},
        {"around the box",
         {P(-5, -5), P(15, -5), P(15, 15), P(-5, 15)},
         {P(0, 0), P(10, 0), P(10, 10), P(0, 10)}},
        {"over the max corner",
         {P(5, 5), P(15, 5), P(15, 15), P(5, 15)},
         {P(5, 10), P(5, 5), P(10, 5), P(10, 10)}},
        {"one point", {P(5, 5)}, {}},
        {"two points inside", {P(5, 5), P(6, 6)}, {}},
        {"two points across", {P(5, 5), P(15, 5)}, {P(10, 5), P(5, 5), P(10, 5)}},
        {"nothing", {}, {}},
        {"triangle over the left side",
         {P(-5, 5), P(5, 2), P(5, 8)},
         {P(0, 6.5f), P(0, 3.5f), P(5, 2), P(5, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFGeoPolygon2D input, output;
        for (const P& p : c.input) input.Add(p);
        output.Add(P(99, 99));  // cleared first
        box.ClipPolygon(input, output);
        std::vector<P> got;
        for (uint32_t i = 0; i < output.PointCount(); ++i) got.push_back(output.Point(i));
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], c.want[i]) << i << ": " << got[i].x << "," << got[i].y;
        }
        EXPECT_FALSE(output.IsConvexityValid());
        EXPECT_FALSE(output.IsOrientationValid());
    }
}
