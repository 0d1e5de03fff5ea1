/*
 * Runs tables of segments, lines and rays against a segment and compares the result's kind and
 * exact coordinates with the expected ones. A result is empty, a point or a segment, and the typed
 * getters return null for the kind it does not hold. Lines and rays are also intersected from the
 * segment's side, which must give the same answer. Later tests cover the result object itself,
 * which stores its figure within its own bytes through copies and moves, and the coordinate
 * helpers of a line.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoSegment2D.h"

namespace {

using P = QFGeoPoint2D;

// The kinds are 0 for no intersection, 1 for a point and 4 for a segment. Points that a kind does
// not use stay at their default and are not compared.
struct Expected {
    uint16_t kind;
    P a;  // the point, or the segment's start
    P b;  // the segment's end
};

Expected None() { return {0, P(), P()}; }
Expected Pt(float x, float y) { return {1, P(x, y), P()}; }
Expected Seg(P a, P b) { return {4, a, b}; }

// One row serves all three tables. For a line or ray, a0 and a1 are two points that fix its
// course, not its ends; a ray starts at a0 and passes through a1.
struct Case {
    const char* name;
    P a0, a1;  // first figure: segment, line or ray by the table
    P b0, b1;  // the segment
    Expected want;
};

// The kind is asserted first, because the getters dereferenced below return null for any other
// kind. A failed ASSERT leaves only this helper, so the remaining rows of the table still run.
void ExpectResult(const QFGeoIntersection& r, const Expected& want, const std::string& name)
{
    SCOPED_TRACE(name);
    ASSERT_EQ(r.Kind(), want.kind);
    EXPECT_EQ(r.Value1(), 0);
    EXPECT_EQ(r.Value2(), 0);
    if (want.kind == 1) {
        ASSERT_NE(r.GetPoint(), nullptr);
        EXPECT_EQ(r.GetPoint()->x, want.a.x);
        EXPECT_EQ(r.GetPoint()->y, want.a.y);
        // Asking for the other kind of figure must give null, not a reinterpretation of the stored
        // one.
        EXPECT_EQ(r.GetSegment(), nullptr);
    } else if (want.kind == 4) {
        const QFGeoSegment2D* s = r.GetSegment();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->start, want.a) << s->start.x << "," << s->start.y;
        EXPECT_EQ(s->end, want.b) << s->end.x << "," << s->end.y;
        EXPECT_EQ(r.GetPoint(), nullptr);
    } else {
        EXPECT_EQ(r.GetPoint(), nullptr);
        EXPECT_EQ(r.GetSegment(), nullptr);
    }
}

}  // namespace

TEST(GeoIntersection, SegmentWithSegment)
{
    // An overlap that shrinks to one shared end is a point, not a segment of zero length. When the
    // first segment is wholly covered, the result keeps its direction: (2, 0) to (1, 0) inside (0,
    // 0) to (3, 0) comes back as it was. In "crossing outside the first" the carrying lines meet
    // at (1.5, 1.5), past the end (1, 1), so nothing is found. In "vertical misses slanted" the
    // slanted one has y 0.5 at x 5, while the vertical starts at y 2.
    const std::vector<Case> cases = {
        {"crossing", P(0, 0), P(2, 2), P(0, 2), P(2, 0), Pt(1, 1)},
        {"crossing outside the first", P(0, 0), P(1, 1), P(3, 0), P(2, 1), None()},
        {"touching at an end", P(0, 0), P(2, 2), P(2, 2), P(4, 0), Pt(2, 2)},
        {"parallel", P(0, 0), P(1, 1), P(2, 0), P(3, 1), None()},
        {"collinear apart", P(0, 0), P(1, 0), P(2, 0), P(3, 0), None()},
        {"collinear overlapping", P(0, 0), P(2, 0), P(1, 0), P(3, 0), Seg(P(1, 0), P(2, 0))},
        {"collinear overlapping, second first", P(1, 0), P(3, 0), P(0, 0), P(2, 0), Seg(P(1, 0), P(2, 0))},
        {"collinear, first covers second", P(0, 0), P(3, 0), P(1, 0), P(2, 0), Seg(P(1, 0), P(2, 0))},
        {"collinear, covered keeps its own direction", P(2, 0), P(1, 0), P(0, 0), P(3, 0),
         Seg(P(2, 0), P(1, 0))},
        {"collinear touching ends", P(0, 0), P(1, 0), P(1, 0), P(2, 0), Pt(1, 0)},
        {"collinear touching ends, reversed", P(1, 0), P(0, 0), P(2, 0), P(1, 0), Pt(1, 0)},
        {"collinear sharing a start", P(0, 0), P(2, 0), P(0, 0), P(1, 0), Seg(P(0, 0), P(1, 0))},
        {"equal segments give the first", P(0, 0), P(2, 1), P(0, 0), P(2, 1), Seg(P(0, 0), P(2, 1))},
        {"equal reversed give the first", P(0, 0), P(2, 1), P(2, 1), P(0, 0), Seg(P(0, 0), P(2, 1))},
        {"horizontal misses vertical", P(0, 0), P(1, 0), P(5, -1), P(5, 1), None()},
        {"horizontal crosses vertical", P(0, 0), P(10, 0), P(5, -1), P(5, 1), Pt(5, 0)},
        {"vertical crosses horizontal", P(5, -1), P(5, 1), P(0, 0), P(10, 0), Pt(5, 0)},
        {"vertical misses slanted", P(5, 2), P(5, 4), P(0, 0), P(10, 1), None()},
        {"verticals on different x", P(1, 0), P(1, 5), P(2, 0), P(2, 5), None()},
        {"verticals overlapping", P(1, 0), P(1, 5), P(1, 3), P(1, 8), Seg(P(1, 3), P(1, 5))},
        {"verticals touching", P(1, 0), P(1, 5), P(1, 5), P(1, 8), Pt(1, 5)},
        {"zero length on the other", P(1, 1), P(1, 1), P(0, 0), P(2, 2), Pt(1, 1)},
        {"zero length beside the other", P(1, 2), P(1, 2), P(0, 0), P(2, 2), None()},
        {"two equal points", P(3, 3), P(3, 3), P(3, 3), P(3, 3), Pt(3, 3)},
    };
    for (const Case& c : cases) {
        ExpectResult(QFGeoSegment2D(c.a0, c.a1).Intersect(QFGeoSegment2D(c.b0, c.b1)), c.want, c.name);
    }
}

TEST(GeoIntersection, LineWithSegment)
{
    // The line has no ends, so only the segment limits the answer. At x 5 the line y = x reaches y
    // 5, which is on a vertical up to 10 but beyond one that stops at 4. The segment from (7, -1)
    // to (9, 1) is hit at (8, 0), far outside the line's two defining points.
    const std::vector<Case> cases = {
        {"crossing a vertical", P(0, 0), P(1, 1), P(5, 0), P(5, 10), Pt(5, 5)},
        {"passing a vertical's end", P(0, 0), P(1, 1), P(5, 0), P(5, 4), None()},
        {"crossing far beyond its points", P(0, 0), P(1, 0), P(7, -1), P(9, 1), Pt(8, 0)},
        {"touching an end", P(0, 0), P(1, 1), P(2, 2), P(3, 0), Pt(2, 2)},
        {"missing a slanted segment", P(0, 0), P(1, 0), P(0, 1), P(2, 3), None()},
        {"on one line", P(0, 0), P(1, 0), P(3, 0), P(4, 0), Seg(P(3, 0), P(4, 0))},
        {"parallel", P(0, 0), P(1, 1), P(0, 1), P(1, 2), None()},
        {"vertical line, vertical segment", P(2, 0), P(2, 1), P(2, 5), P(2, 9), Seg(P(2, 5), P(2, 9))},
        {"vertical lines apart", P(2, 0), P(2, 1), P(3, 5), P(3, 9), None()},
        {"vertical line crossing", P(1, 0), P(1, 1), P(0, 0), P(2, 4), Pt(1, 2)},
        {"vertical line missing", P(3, 0), P(3, 1), P(0, 0), P(2, 4), None()},
        {"zero-length segment on the line", P(0, 0), P(2, 2), P(5, 5), P(5, 5), Pt(5, 5)},
    };
    for (const Case& c : cases) {
        const QFGeoLine2D line(c.a0, c.a1);
        const QFGeoSegment2D seg(c.b0, c.b1);
        ExpectResult(line.IntersectSegment(seg), c.want, c.name);
        // Both entry points must agree in full, including the direction of an overlapping segment.
        ExpectResult(seg.IntersectLine(line), c.want, std::string(c.name) + " (from the segment)");
    }
}

TEST(GeoIntersection, RayWithSegment)
{
    // A ray is cut off only at its origin. The segment from (-4, 0) to (0, -4) meets the line y =
    // x at (-2, -2), behind the origin, so there is no hit. With the origin inside a collinear
    // segment, the result runs from the origin outwards whichever way the segment was given; if
    // only the origin is shared, it is a point. Since y grows downwards on screen, the ray from
    // (1, 0) through (1, 1) points down.
    const std::vector<Case> cases = {
        {"behind the origin", P(0, 0), P(1, 0), P(-2, -1), P(-2, 1), None()},
        {"ahead", P(0, 0), P(1, 0), P(2, -1), P(2, 1), Pt(2, 0)},
        {"ahead of a ray to -x", P(0, 0), P(-1, 0), P(-2, -1), P(-2, 1), Pt(-2, 0)},
        {"crossing at the origin", P(0, 0), P(1, 1), P(-1, 1), P(1, -1), Pt(0, 0)},
        {"slanted crossing", P(0, 0), P(1, 1), P(4, 0), P(0, 4), Pt(2, 2)},
        {"slanted, behind", P(0, 0), P(1, 1), P(-4, 0), P(0, -4), None()},
        {"collinear, origin inside", P(0, 0), P(1, 0), P(-1, 0), P(2, 0), Seg(P(0, 0), P(2, 0))},
        {"collinear, origin inside, reversed", P(0, 0), P(1, 0), P(2, 0), P(-1, 0), Seg(P(0, 0), P(2, 0))},
        {"collinear, ending at the origin", P(0, 0), P(1, 0), P(-1, 0), P(0, 0), Pt(0, 0)},
        {"collinear, wholly behind", P(0, 0), P(1, 0), P(-3, 0), P(-1, 0), None()},
        {"collinear, wholly ahead", P(0, 0), P(1, 0), P(3, 0), P(5, 0), Seg(P(3, 0), P(5, 0))},
        {"collinear to -x, origin inside", P(0, 0), P(-1, 0), P(1, 0), P(-2, 0), Seg(P(0, 0), P(-2, 0))},
        {"collinear to -x, behind", P(0, 0), P(-1, 0), P(1, 0), P(2, 0), None()},
        {"collinear to -x, touching", P(0, 0), P(-1, 0), P(0, 0), P(2, 0), Pt(0, 0)},
        {"parallel", P(0, 0), P(1, 0), P(0, 1), P(5, 1), None()},
        {"vertical ray down the screen", P(1, 0), P(1, 1), P(0, 5), P(2, 5), Pt(1, 5)},
        {"vertical ray, segment above", P(1, 0), P(1, 1), P(0, -5), P(2, -5), None()},
        {"vertical ray up the screen", P(1, 0), P(1, -1), P(0, -5), P(2, -5), Pt(1, -5)},
        {"vertical ray on a vertical", P(1, 0), P(1, 1), P(1, -2), P(1, 3), Seg(P(1, 0), P(1, 3))},
        {"vertical ray beside a vertical", P(1, 0), P(1, 1), P(2, -2), P(2, 3), None()},
        {"ray meets a vertical ahead", P(0, 0), P(1, 1), P(3, 0), P(3, 5), Pt(3, 3)},
        {"ray passes a vertical's end", P(0, 0), P(1, 1), P(3, 0), P(3, 2), None()},
        {"ray meets a vertical behind", P(0, 0), P(1, 1), P(-3, -5), P(-3, 0), None()},
    };
    for (const Case& c : cases) {
        const QFGeoRay2D ray(c.a0, c.a1);
        const QFGeoSegment2D seg(c.b0, c.b1);
        ExpectResult(ray.IntersectSegment(seg), c.want, c.name);
        ExpectResult(seg.IntersectRay(ray), c.want, std::string(c.name) + " (from the segment)");
    }
}

// The widened extents keep a crossing that rounding puts a hair beyond a shared end: here the
// computed x lies 2e-15 past 7.4f.
TEST(GeoIntersection, CrossingAtASharedEndSurvivesRounding)
{
    // The shared point (7.4, 6.6) is the end of one segment and the start of the other. Both
    // orders are tried, because a check of the extents may treat its two operands differently. The
    // coordinates are compared with a float tolerance since the crossing is computed, not copied
    // from an end.
    const QFGeoSegment2D a(P(-5.5f, -8.9f), P(7.4f, 6.6f));
    const QFGeoSegment2D b(P(7.4f, 6.6f), P(-5.8f, -2.7f));
    for (const QFGeoIntersection& r : {a.Intersect(b), b.Intersect(a)}) {
        ASSERT_EQ(r.Kind(), 1);
        EXPECT_FLOAT_EQ(r.GetPoint()->x, 7.4f);
        EXPECT_FLOAT_EQ(r.GetPoint()->y, 6.6f);
    }
}

TEST(GeoIntersection, OwnsItsFigure)
{
    QFGeoIntersection original(QFGeoSegment2D(P(1, 2), P(3, 4)));
    ASSERT_EQ(original.Kind(), 4);

    QFGeoIntersection copy(original);
    // The target holds a point beforehand, so the assignment has to replace a figure of another
    // kind.
    QFGeoIntersection assigned;
    assigned.SetPoint(P(9, 9));
    assigned = original;
    // Clearing the source before looking at the copies would expose any storage they shared with
    // it.
    original.Clear();
    EXPECT_EQ(original.Kind(), 0);
    EXPECT_EQ(original.Figure(), nullptr);
    for (const QFGeoIntersection* r : {&copy, &assigned}) {
        ASSERT_EQ(r->Kind(), 4);
        EXPECT_EQ(r->GetSegment()->start, P(1, 2));
        EXPECT_EQ(r->GetSegment()->end, P(3, 4));
    }

    // Replacing a figure with a copy of itself, and self-assignment, keep it intact.
    copy.SetSegment(*copy.GetSegment());
    // Writing *& has no effect on the value, but avoids the warning some compilers give for a
    // plain self-assignment.
    copy = *&copy;
    EXPECT_EQ(copy.GetSegment()->end, P(3, 4));
    // Setting a point over a segment changes the kind as well, so GetSegment returns null
    // afterwards.
    copy.SetPoint(P(5, 6));
    copy.SetPoint(*copy.GetPoint());
    EXPECT_EQ(*copy.GetPoint(), P(5, 6));
    EXPECT_EQ(copy.GetSegment(), nullptr);
}

// A hit writes its figure into the result itself, and a move hands it on without a copy left
// behind: intersection tests run thousands of times a frame.
TEST(GeoIntersection, PointsAndSegmentsAreHeldInsideAndMoveOn)
{
    // True when the figure's address lies within the bytes of the result object itself, that is,
    // when no separate allocation holds it.
    auto inside = [](const QFGeoIntersection& r) {
        const auto* f = static_cast<const unsigned char*>(r.Figure());
        const auto* self = reinterpret_cast<const unsigned char*>(&r);
        return f >= self && f < self + sizeof r;
    };
    // The diagonals cross at (1, 1), and the collinear pair shares (1, 0) to (2, 0); these values
    // are followed through the moves below.
    QFGeoIntersection hit = QFGeoSegment2D(P(0, 0), P(2, 2)).Intersect(QFGeoSegment2D(P(0, 2), P(2, 0)));
    QFGeoIntersection overlap = QFGeoSegment2D(P(0, 0), P(2, 0)).Intersect(QFGeoSegment2D(P(1, 0), P(3, 0)));
    ASSERT_EQ(hit.Kind(), QFGeoIntersection::Point);
    ASSERT_EQ(overlap.Kind(), QFGeoIntersection::Segment);
    EXPECT_TRUE(inside(hit));
    EXPECT_TRUE(inside(overlap));

    QFGeoIntersection moved(std::move(overlap));
    // The source is read after the move on purpose: it must be left empty, with no figure pointer.
    EXPECT_EQ(overlap.Kind(), QFGeoIntersection::None);
    EXPECT_EQ(overlap.Figure(), nullptr);
    ASSERT_EQ(moved.Kind(), QFGeoIntersection::Segment);
    // The figure has to lie in the new object. A pointer carried over unchanged would still point
    // into the old one.
    EXPECT_TRUE(inside(moved));
    EXPECT_EQ(moved.GetSegment()->start, P(1, 0));
    EXPECT_EQ(moved.GetSegment()->end, P(2, 0));

    moved = std::move(hit);  // the segment held before is dropped
    EXPECT_EQ(hit.Kind(), QFGeoIntersection::None);
    ASSERT_EQ(moved.Kind(), QFGeoIntersection::Point);
    EXPECT_TRUE(inside(moved));
    EXPECT_EQ(*moved.GetPoint(), P(1, 1));
    EXPECT_EQ(moved.GetSegment(), nullptr);
    // Moving through a second name for the same object makes a self-move that compilers are less
    // likely to warn about. An ordinary move empties its source, so this case must not lose the
    // point.
    QFGeoIntersection& same = moved;
    moved = std::move(same);
    EXPECT_EQ(*moved.GetPoint(), P(1, 1));
}

TEST(GeoLine, FigureHelpers)
{
    QFGeoLine2D line(P(1, 1), P(3, 5));
    EXPECT_EQ(line.Direction(), P(2, 4));
    // The vector is added to the start, not to the old end: (1, 1) + (-1, 2) = (0, 3).
    line.SetEndFromVector(QFGeoVector2D(-1, 2));
    EXPECT_EQ(line.end, P(0, 3));

    const QFGeoLine2D slanted(P(0, 1), P(4, 3));
    // XAt takes a y and YAt takes an x. This line is y = 1 + x / 2, so both calls find the same
    // point, (2, 2).
    EXPECT_EQ(slanted.XAt(2), 2.0f);
    EXPECT_EQ(slanted.YAt(2), 2.0f);
    EXPECT_EQ(QFGeoLine2D(P(7, 0), P(7, 9)).XAt(4), 7.0f);  // vertical
    EXPECT_EQ(QFGeoLine2D(P(0, 6), P(9, 6)).YAt(4), 6.0f);  // horizontal
    // The other way round there is no answer to find: the start's coordinate stands for it.
    EXPECT_EQ(QFGeoLine2D(P(2, 6), P(9, 6)).XAt(4), 2.0f);
    EXPECT_EQ(QFGeoLine2D(P(7, 3), P(7, 9)).YAt(4), 3.0f);

    // A segment made from a line and back keeps both points.
    const QFGeoSegment2D seg(slanted);
    const QFGeoLine2D back(seg);
    EXPECT_EQ(back.start, slanted.start);
    EXPECT_EQ(back.end, slanted.end);
}
