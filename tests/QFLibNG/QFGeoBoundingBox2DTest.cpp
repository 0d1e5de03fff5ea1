/*
 * Checks how a box keeps its two corners apart from its validity flag, and which operations read,
 * keep or reset each of them. Equality compares corners only, so the tests check IsValid
 * separately wherever the flag matters. The cases run from growing a box out of points, through
 * containment and intersection, to assignment, moves and the 17-byte file form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "support/TestSupport.h"

namespace {

using Box = QFGeoBoundingBox2D;

// The box is built valid and then invalidated, so stale corners stay behind the cleared flag.
// Tests use them to tell whether an operation ignores, keeps or overwrites old corners.
Box Invalid(float x0, float y0, float x1, float y1)
{
    Box b(x0, y0, x1, y1);
    b.Invalidate();
    return b;
}

// A local type with just start and end is enough for the box's figure constructor; no library
// figure class is needed.
struct TwoPoints {
    QFGeoPoint2D start, end;
};

}  // namespace

TEST(GeoBoundingBox2D, ExtendGrowsFromNothing)
{
    Box b;
    // The default corners are both zero, yet the origin is not contained: validity is decided
    // before the corners count.
    EXPECT_FALSE(b.IsValid());
    EXPECT_FALSE(b.Contains({0, 0}));
    b.Extend({3, 4});
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.min, QFGeoPoint2D(3, 4));
    EXPECT_EQ(b.max, QFGeoPoint2D(3, 4));

    Box c;
    // Each axis grows on its own: (1, 5) and (4, 2) give min (1, 2) and max (4, 5), neither of
    // which was a given point.
    c.Extend({1, 5});
    c.Extend({4, 2});
    EXPECT_EQ(c, Box(1, 2, 4, 5));

    // An invalid box becomes the point itself, whatever its old corners held.
    Box stale = Invalid(-10, -10, 10, 10);
    stale.Extend({2, 3});
    EXPECT_EQ(stale, Box(2, 3, 2, 3));

    const Box fromFigure(TwoPoints{{4, 1}, {2, 5}});
    EXPECT_TRUE(fromFigure.IsValid());
    EXPECT_EQ(fromFigure, Box(2, 1, 4, 5));

    QFList<QFGeoPoint2D> points;
    for (QFGeoPoint2D p : {QFGeoPoint2D(0, 3), QFGeoPoint2D(-2, 1), QFGeoPoint2D(5, -1)}) points.Append(p);
    // The old corners lie beyond the points, so if they leaked into the result, max would be (8,
    // 8) and not (5, 3).
    Box fromList = Invalid(7, 7, 8, 8);
    fromList.ExtendByList(points);
    EXPECT_EQ(fromList, Box(-2, -1, 5, 3));
}

TEST(GeoBoundingBox2D, PointContainmentOnEdges)
{
    // The half-open test leaves out the max sides: (2, 1) is inside the closed box but not the
    // half-open one, while (0, 0) is in both.
    const Box b(0, 0, 2, 2);
    struct Case {
        QFGeoPoint2D p;
        bool closed;
        bool halfOpen;
    };
    const Case cases[] = {
        {{0, 0}, true, true},  {{1, 1}, true, true},       {{2, 1}, true, false},     {{1, 2}, true, false},
        {{2, 2}, true, false}, {{-0.1f, 1}, false, false}, {{1, 2.1f}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.Contains(c.p), c.closed) << c.p.x << "," << c.p.y;
        EXPECT_EQ(b.ContainsHalfOpen(c.p), c.halfOpen) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(Invalid(0, 0, 2, 2).Contains({1, 1}));
    EXPECT_FALSE(Invalid(0, 0, 2, 2).ContainsHalfOpen({1, 1}));
}

// Pairs of boxes: touching, overlapping, contained, apart, and with an invalid one.
TEST(GeoBoundingBox2D, BoxTable)
{
    // The two containment columns differ only for an invalid b: ContainsBox accepts it,
    // ContainsValidBox does not.
    struct Case {
        const char* name;
        Box a, b;
        bool disjoint, aContainsB, aContainsValidB;
        bool intersectionValid;
        Box intersection;
    };
    const Case cases[] = {
        {"edge touch", {0, 0, 1, 1}, {1, 0, 2, 1}, false, false, false, true, {1, 0, 1, 1}},
        {"corner touch", {0, 0, 1, 1}, {1, 1, 2, 2}, false, false, false, true, {1, 1, 1, 1}},
        {"overlap", {0, 0, 2, 2}, {1, -1, 3, 1}, false, false, false, true, {1, 0, 2, 1}},
        {"contained", {0, 0, 4, 4}, {1, 1, 2, 3}, false, true, true, true, {1, 1, 2, 3}},
        {"container", {1, 1, 2, 3}, {0, 0, 4, 4}, false, false, false, true, {1, 1, 2, 3}},
        {"equal", {0, 0, 1, 1}, {0, 0, 1, 1}, false, true, true, true, {0, 0, 1, 1}},
        {"apart", {0, 0, 1, 1}, {2, 2, 3, 3}, true, false, false, false, {2, 2, 3, 3}},
        {"apart in y only", {0, 0, 1, 1}, {0, 1.5f, 1, 2}, true, false, false, false, {0, 1.5f, 1, 2}},
        // The overlap starts as a copy of the other box, and a copy of an invalid box has no corners.
        {"other invalid", {0, 0, 4, 4}, Invalid(1, 1, 2, 2), true, true, false, false, {0, 0, 0, 0}},
        {"this invalid", Invalid(0, 0, 4, 4), {1, 1, 2, 2}, true, false, false, false, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.IsDisjoint(c.b), c.disjoint);
        EXPECT_EQ(c.a.Intersects(c.b), !c.disjoint);
        EXPECT_EQ(c.a.ContainsBox(c.b), c.aContainsB);
        EXPECT_EQ(c.a.ContainsValidBox(c.b), c.aContainsValidB);
        // The overlap takes the larger min and the smaller max: (0, 0, 2, 2) with (1, -1, 3, 1)
        // gives (1, 0, 2, 1). Boxes that are apart give an invalid result still holding the other
        // box's corners.
        const Box i = c.a.Intersection(c.b);
        EXPECT_EQ(i.IsValid(), c.intersectionValid);
        EXPECT_EQ(i, c.intersection);
    }
}

TEST(GeoBoundingBox2D, AssignmentOrderingAndMoves)
{
    // An invalid source leaves the old corners; equality looks at corners only.
    Box a(0, 0, 5, 5);
    a = Invalid(1, 1, 2, 2);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.max, QFGeoPoint2D(5, 5));
    EXPECT_TRUE(a == Box(0, 0, 5, 5));
    const Box invalid = Invalid(1, 1, 2, 2);
    // A new copy has no earlier corners to keep, so they are zero here, where the assignment above
    // kept (5, 5).
    const Box copy(invalid);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy, Box(0, 0, 0, 0));

    Box s;
    // Set stores the corners and makes the box valid even when it returns false, here because min
    // x 2 exceeds max x 1. An invalid box counts as ordered whatever its corners.
    EXPECT_FALSE(s.Set({2, 0}, {1, 1}));
    EXPECT_TRUE(s.IsValid());
    EXPECT_FALSE(s.IsOrdered());
    EXPECT_TRUE(Invalid(2, 0, 1, 1).IsOrdered());
    EXPECT_EQ(Box(0, 0, 4, 2).Center(), QFGeoPoint2D(2, 1));

    // Offset returns a valid box even from an invalid one. Translate, below, shifts the corners in
    // place and leaves the flag alone.
    const Box moved = Box().Offset({1, 1});
    EXPECT_TRUE(moved.IsValid());
    EXPECT_EQ(moved, Box(1, 1, 1, 1));
    EXPECT_EQ(Box(1, 1, 2, 2).OffsetBack({1, 2}), Box(0, -1, 1, 0));
    Box t = Invalid(0, 0, 1, 1);
    t.Translate({2, 3});
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(t, Box(2, 3, 3, 4));
    t.TranslateBack({2, 3});
    EXPECT_EQ(t, Box(0, 0, 1, 1));
}

TEST(GeoBoundingBox2D, SerializesSeventeenBytes)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "box.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        Box b(1, 2, 3, 4);
        EXPECT_TRUE(b.Serialize(out));
        Box invalid = Invalid(-1, -2, -3, -4);
        EXPECT_TRUE(invalid.Serialize(out));
    }
    const std::string bytes = testsupport::ReadFile(path);
    ASSERT_EQ(bytes.size(), 34u);
    // Four floats, min before max, take sixteen bytes and the validity flag one. The explicit
    // length is needed because the literal contains zero bytes. The second record's flag is
    // therefore at 17 + 16 = 33.
    EXPECT_EQ(bytes.substr(0, 17),
              std::string("\x00\x00\x80\x3F\x00\x00\x00\x40\x00\x00\x40\x40\x00\x00\x80\x40\x01", 17));
    EXPECT_EQ(bytes[33], '\0');

    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    Box b, c(9, 9, 9, 9);
    EXPECT_TRUE(b.Serialize(in));
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b, Box(1, 2, 3, 4));
    // Unlike assignment, reading an invalid box does restore its corners, replacing the nines.
    EXPECT_TRUE(c.Serialize(in));
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(c, Box(-1, -2, -3, -4));

    testsupport::CollectWarnings warnings;
    // Both records are used up, so a third read meets the end of the file and gives a single
    // warning.
    Box past;
    EXPECT_FALSE(past.Serialize(in));
    EXPECT_EQ(warnings.texts, std::vector<std::string>{"Serialize failed reason is read error"});
}
