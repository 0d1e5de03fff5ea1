/*
 * Checks vector, box, triangle and segment arithmetic on values small enough to work out by hand.
 * Values that rounding may disturb are compared with a tolerance, the rest exactly. The triangle
 * test depends on the order of its calls: Update fills a cache of edges, normal and plane, and the
 * later moves and corner changes are checked against what that cache keeps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QFLibNG/QFBox3.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFSegment3.h"
#include "QFLibNG/QFTriangle.h"

namespace {

using V = QFVector3;

// Heights and normals come from what Update computes, so the triangle is handed out only after
// that call.
QFTriangle Updated(V a, V b, V c)
{
    QFTriangle t(a, b, c);
    t.Update();
    return t;
}

}  // namespace

TEST(Geo3D, VectorOperations)
{
    V v;
    v.SetFromPoint2D(QFGeoPoint2D(1, 2), 3);
    EXPECT_EQ(v, V(1, 2, 3));
    V d;
    // The first argument is subtracted from the second: (4-1, 5-1, 1-1) = (3, 4, 0), whose length
    // is 5 and whose unit vector is (0.6, 0.8, 0).
    d.SetDifference(V(1, 1, 1), V(4, 5, 1));
    EXPECT_EQ(d, V(3, 4, 0));
    EXPECT_EQ(d.Length(), 5.0f);
    V c;
    V(1, 0, 0).Cross(V(0, 1, 0), c);
    EXPECT_EQ(c, V(0, 0, 1));
    EXPECT_EQ(V(1, 2, 3).Dot(V(4, -5, 6)), 12.0f);
    EXPECT_EQ(V(1, -3, 2).MaxAbsComponent(), 3.0f);
    d.Normalize();
    EXPECT_FLOAT_EQ(d.x, 0.6f);
    EXPECT_FLOAT_EQ(d.y, 0.8f);

    V off;
    V(1, 1, 0).OffsetFromLine(V(0, 0, 0), V(2, 0, 0), off);
    EXPECT_EQ(off, V(0, 1, 0));
    // x 7 lies past the second point at x 2 and the offset is still zero, so the line is not cut
    // off at its two points.
    V(7, 0, 0).OffsetFromLine(V(0, 0, 0), V(2, 0, 0), off);
    EXPECT_EQ(off, V(0, 0, 0));
}

TEST(Geo3D, BoxExtendAndContains)
{
    QFBox3 box;
    // An empty box has its minimum above its maximum, so it contains nothing and the first Extend
    // sets both ends to the point given.
    EXPECT_EQ(box.xmin, 1e30f);
    EXPECT_EQ(box.zmax, -1e30f);
    EXPECT_FALSE(box.Contains(V(0, 0, 0)));
    box.Extend(1, 2, 3);
    EXPECT_EQ(box.xmin, 1.0f);
    EXPECT_EQ(box.xmax, 1.0f);
    EXPECT_EQ(box.ymin, 2.0f);
    EXPECT_EQ(box.ymax, 2.0f);
    EXPECT_EQ(box.zmin, 3.0f);
    EXPECT_EQ(box.zmax, 3.0f);
    box.Extend(-1, 5, 4);
    EXPECT_TRUE(box.Contains(V(-1, 2, 3.5f)));  // on a face
    EXPECT_TRUE(box.Contains(V(0, 5, 4)));
    EXPECT_FALSE(box.Contains(V(0, 5.5f, 4)));
    box.Reset();
    EXPECT_FALSE(box.Contains(V(1, 2, 3)));
}

TEST(Geo3D, TriangleHeights)
{
    const QFTriangle flat = Updated(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0));
    EXPECT_EQ(flat.GetNormal(), V(0, 0, 1));
    EXPECT_EQ(flat.d, 0.0f);
    EXPECT_EQ(flat.a, 0.0f);
    EXPECT_EQ(flat.HeightAt(5, 5), 0.0f);

    // These corners lie on z = x + 1, whatever y is, so the normal is (-1, 0, 1) scaled by
    // 1/sqrt(2).
    QFTriangle slope = Updated(V(0, 0, 1), V(1, 0, 2), V(0, 1, 1));
    const float r = 1 / std::sqrt(2.0f);
    EXPECT_FLOAT_EQ(slope.GetNormal().x, -r);
    EXPECT_EQ(slope.GetNormal().y, 0.0f);
    EXPECT_FLOAT_EQ(slope.GetNormal().z, r);
    for (float x : {-3.0f, 0.0f, 2.5f}) EXPECT_NEAR(slope.HeightAt(x, 7), x + 1, 1e-5);
    // At x 2 the plane is at 3, and the first corner is at 1.
    EXPECT_NEAR(slope.HeightAboveFirstCorner(2, 9), 2, 1e-5);

    const V e1 = slope.e1, n = slope.GetNormal();
    const float a = slope.a, b = slope.b;
    slope.Translate(V(0, 0, 2));
    EXPECT_EQ(slope.p1, V(1, 0, 4));
    for (float x : {-3.0f, 0.0f, 2.5f}) EXPECT_NEAR(slope.HeightAt(x, -4), x + 3, 1e-5);
    // A translation moves the plane only; the slope stays as it was computed.
    EXPECT_EQ(slope.e1, e1);
    EXPECT_EQ(slope.GetNormal(), n);
    EXPECT_EQ(slope.a, a);
    EXPECT_EQ(slope.b, b);

    QFTriangle moved = Updated(V(0, 0, 1), V(1, 0, 2), V(0, 1, 1));
    // Moving the plane z = x + 1 by one along x gives z = x.
    moved.TranslateXY(QFGeoPoint2D(1, 0));
    EXPECT_EQ(moved.p0, V(1, 0, 1));
    EXPECT_EQ(moved.p2, V(1, 1, 1));
    for (float x : {-3.0f, 0.0f, 2.5f}) EXPECT_NEAR(moved.HeightAt(x, 3), x, 1e-5);

    // Setting corners leaves the cache as it was until the next Update.
    moved.SetCorners(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0));
    // An Update here would make this 0, as for the flat triangle above.
    EXPECT_EQ(moved.a, a);
    moved.SetCornerAndEdges(V(2, 2, 2), V(1, 0, 0), V(0, 1, 0));
    EXPECT_EQ(moved.p1, V(1, 0, 0));
    EXPECT_EQ(moved.e1, V(1, 0, 0));
}

TEST(Geo3D, SegmentEqualityIgnoresDirection)
{
    const QFSegment3 s(V(0, 0, 0), V(1, 1, 1));
    EXPECT_TRUE(s == QFSegment3(V(1, 1, 1), V(0, 0, 0)));
    EXPECT_TRUE(s == QFSegment3(V(0, 0, 0), V(1, 1, 1)));
    EXPECT_TRUE(s != QFSegment3(V(0, 0, 0), V(1, 1, 2)));
    // Sharing one end with s is not enough; both ends must be matched.
    EXPECT_TRUE(s != QFSegment3(V(1, 1, 1), V(1, 1, 1)));
}
