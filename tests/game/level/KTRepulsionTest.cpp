/*
 * Checks the two shapes that push moving elements away: a line with a band beside it and a point
 * with an inner and an outer radius. InRange tells whether a shape acts on a position and hands
 * back the distance, and Deflect then replaces a step by one of equal length that keeps more
 * distance. Case tables work through the hard zone, the ramp outside it and the refusals, which
 * leave the caller's step alone. The last tests feed in degenerate shapes and non-finite numbers,
 * and pin the 48 byte record of a point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LevelTestSetup.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSectorZone.h"
#include "tools/LevelRecordBuilder.h"

namespace {

// Comparisons with NaN are false, so a check written as "too large, then refuse" lets it through.
// Infinity passes other checks, which is why both are tried.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Along +x from (0, 0) to (100, 0); the normal (0, -1) repels towards -y. Band 0 to 5.
struct Wall {
    // The extra kind bits are added after Set, which gives the line its own kind, 130 here.
    Wall(uint32_t extraKind = 0)
    {
        line.Set(QFGeoPoint2D(0, 0), QFGeoPoint2D(100, 0), 0.0f, 5.0f, nullptr);
        line.kind |= extraKind;
    }
    KTSectorLine line;
};

}  // namespace

// The distance is measured along the normal (0, -1), so y = -3 gives +3 and the far side gives
// negative values. The band includes 0 but not its end at 5, while both end points of the line
// belong to it. A two-sided line judges the size of the distance and still returns its sign.
TEST(SectorLineRange, BandSidesAndEnds)
{
    Wall wall;
    EXPECT_EQ(wall.line.kind, 130u);
    EXPECT_EQ(wall.line.normal, QFGeoVector2D(0, -1));
    struct Case {
        const char* name;
        float x, y;
        bool twoSided, inRange;
        float d;
    };
    const Case cases[] = {
        {"inside the band", 50, -3, false, true, 3},
        {"at the band end", 50, -5, false, false, 5},
        {"just inside the band end", 50, -4.99f, false, true, 4.99f},
        {"beyond the first end", -1, -3, false, false, 3},
        {"beyond the second end", 100.5f, -3, false, false, 3},
        {"on an end point", 100, -3, false, true, 3},
        {"behind a one-sided line", 50, 3, false, false, -3},
        {"behind a two-sided line", 50, 3, true, true, -3},
        {"on the line", 50, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wall w(c.twoSided ? KTLineKind::TwoSided : 0);
        // The odd start value shows that the distance is written even when the answer is false.
        float d = 99;
        EXPECT_EQ(w.line.InRange(QFGeoPoint2D(c.x, c.y), d), c.inRange);
        EXPECT_FLOAT_EQ(d, c.d);
    }

    // A zone that flips its lines' normals (kind bit 1) gives them kind 131 and the other side.
    KTSectorZone walkable;
    // The bit has to be set before the zone is passed to Set, because Set works out the normal and
    // the kind from it.
    walkable.kind |= 1;
    KTSectorLine flipped;
    flipped.Set(QFGeoPoint2D(0, 0), QFGeoPoint2D(100, 0), 0.0f, 5.0f, &walkable);
    EXPECT_EQ(flipped.kind, 131u);
    EXPECT_EQ(flipped.normal, QFGeoVector2D(0, 1));
}

// C is the start, L the step, s its length and d the distance of the step's end, which selects the
// zone. J is how far the new step may go towards the line; the sideways part is what keeps the
// length, as with J = 6 - 2 = 4 and s = 5, where it is 3. On the ramp, k rises from 0 at distance
// 2 to 1 at distance 7, where the step would pass unchanged, so there is no jump at the ramp's
// end.
TEST(SectorLineDeflect, CaseTable)
{
    Wall wall;
    const float r = 2;  // I = r + a = 2; the ramp ends at r + 5 = 7
    struct Case {
        const char* name;
        QFGeoPoint2D C;
        QFGeoVector2D L;
        float d;
        bool deflects;
        QFGeoVector2D M;
    };
    const Case cases[] = {
        // e = 6 >= I: stop exactly at distance I; no sideways part, so towards p1.
        {"hard zone from outside", {50, -6}, {0, 5}, 1, true, {-3, 4}},
        // e = 1.5 < I: pushed away by 0.95 s, sliding the way the step went.
        {"hard zone from inside", {50, -1.5f}, {0.6f, 0.8f}, 0.7f, true, {0.3122499f, -0.95f}},
        // k = (6 - 2) / 5 = 0.8: the new distance is 0.8 x 6 + 0.2 x 10 = 6.8, so J = 3.2.
        {"ramp", {50, -10}, {0, 4}, 6, true, {-2.4f, 3.2f}},
        {"beyond the ramp", {50, -10}, {0, 4}, 7, false, {}},
        // J = e - I = 8 is longer than the step.
        {"step too short", {50, -10}, {0, 2}, 1, false, {}},
        // Behind a two-sided line the mirror image: e = -6, so J = e + I = -4.
        {"mirror hard zone", {50, 6}, {0, -5}, -1, true, {-3, -4}},
        {"zero step", {50, -1.5f}, {0, 0}, 0.7f, true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wall w(KTLineKind::TwoSided);
        const float s = c.L.Length(1.0f);
        // A value that no case produces, so a refusal that still writes to M is noticed.
        QFGeoVector2D M(123, 456);
        EXPECT_EQ(w.line.Deflect(M, c.L, c.C, c.C + c.L, s, c.d, r), c.deflects);
        if (c.deflects) {
            EXPECT_NEAR(M.x, c.M.x, 1e-4);
            EXPECT_NEAR(M.y, c.M.y, 1e-4);
            EXPECT_NEAR(M.Length(1.0f), s, 1e-4);  // the step keeps its length
        } else {
            EXPECT_EQ(M, QFGeoVector2D(123, 456));
        }
    }
}

// Inner radius 10 plus width 5 gives the outer radius 15. Slope 1 / 5 and offset -10 / 5 make
// distance x slope + offset run from 0 at the inner radius to 1 at the outer one. Unlike the end
// of a line's band, the outer radius itself is still in range.
TEST(RepulsivePointRange, RadiusAndAngularSectors)
{
    KTRepulsivePoint point;
    point.Set(QFGeoPoint2D(0, 0), 10, 5, nullptr);
    EXPECT_EQ(point.kind, 7u);
    EXPECT_EQ(point.outerRadius, 15.0f);
    EXPECT_FLOAT_EQ(point.slope, 0.2f);
    EXPECT_FLOAT_EQ(point.offset, -2.0f);
    struct Case {
        const char* name;
        QFGeoVector2D A, B;  // (0, 0) twice: all directions
        float x, y;
        bool inRange;
    };
    // A sector runs from A to B, with A's boundary included and B's not, so neighbouring sectors
    // do not both claim a shared direction. From (1, 0) to (0, 1) it covers a quarter; with the
    // two swapped it covers the other three quarters.
    const Case cases[] = {
        {"on the outer radius", {}, {}, 15, 0, true},
        {"just beyond it", {}, {}, 15.001f, 0, false},
        {"on direction A's boundary", {1, 0}, {0, 1}, 5, 0, true},
        {"on direction B's boundary", {1, 0}, {0, 1}, 0, 5, false},
        {"between A and B", {1, 0}, {0, 1}, 3, 3, true},
        {"outside a narrow sector", {1, 0}, {0, 1}, -3, -3, false},
        {"inside a reflex sector", {0, 1}, {1, 0}, -3, -3, true},
        {"outside a reflex sector", {0, 1}, {1, 0}, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTRepulsivePoint p;
        p.Set(QFGeoPoint2D(0, 0), 10, 5, nullptr);
        // Without a call to SetSector the point acts in all directions, so a pair of zero vectors
        // skips it.
        if (c.A != QFGeoVector2D() || c.B != QFGeoVector2D()) p.SetSector(c.A, c.B);
        float d = 0;
        EXPECT_EQ(p.InRange(QFGeoPoint2D(c.x, c.y), d), c.inRange);
        EXPECT_FLOAT_EQ(d, std::sqrt(c.x * c.x + c.y * c.y));
    }
    KTRepulsivePoint reflex;
    reflex.SetSector(QFGeoVector2D(0, 1), QFGeoVector2D(1, 0));
    EXPECT_EQ(reflex.reflex, 1);
    EXPECT_EQ(reflex.kind, 3u);
}

// The new step ends where the circle of radius s around C meets the circle of radius T around the
// point. For the ramp, M.x = (17² - 20² - 5²) / 40 = -3.4, and y follows from the length 5. Two
// such ends exist; the side L leans to decides, and a step straight at the point takes the
// negative y here.
TEST(RepulsivePointDeflect, CaseTable)
{
    const float r = 2;  // inner 10, outer 15 around (0, 0)
    struct Case {
        const char* name;
        QFGeoPoint2D C;
        QFGeoVector2D L;
        float d;
        bool deflects;
        float T;  // the distance from the point that C + M must keep
        QFGeoVector2D M;
    };
    // From outside, the hard zone ends at 10 + 2 = 12. From inside, T = 4.99 lies just 0.01 below
    // the start's own distance of 5, so the step runs almost sideways. Circles fail to meet when
    // the step is too short: from 20 a step of 1 reaches 19 at best, not 12.
    const Case cases[] = {
        // k = 13 x 0.2 - 2 = 0.6: T = 0.6 x 15 + 0.4 x 20 = 17.
        {"ramp", {20, 0}, {-5, 0}, 15, true, 17, {-3.4f, -3.6660607f}},
        {"inner zone from outside", {20, 0}, {-9, 0}, 11, true, 12, {-8.425f, -3.1653395f}},
        {"inner zone from inside", {5, 0}, {-1, 0}, 4, true, 4.99f, {-0.10999f, -0.993931f}},
        {"turning the other way", {20, 0}, {-5, 0.5f}, 15, true, 17, {}},
        {"beyond the ramp", {20, 0}, {-5, 0}, 17, false, 0, {}},
        {"circles that do not meet", {20, 0}, {-1, 0}, 11, false, 0, {}},
        {"standing on the point", {0.0005f, 0}, {-1, 0}, 0.5f, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTRepulsivePoint p;
        p.Set(QFGeoPoint2D(0, 0), 10, 5, nullptr);
        const float s = c.L.Length(1.0f);
        QFGeoVector2D M(123, 456);
        EXPECT_EQ(p.Deflect(M, c.L, c.C, c.C + c.L, s, c.d, r), c.deflects);
        if (!c.deflects) {
            EXPECT_EQ(M, QFGeoVector2D(123, 456));
            continue;
        }
        EXPECT_NEAR(M.Length(1.0f), s, 1e-3);
        EXPECT_NEAR((c.C + M).Length(1.0f), c.T, 1e-3);
        // An empty M in the table means that only the side is checked, not the exact step.
        if (c.M != QFGeoVector2D()) {
            EXPECT_NEAR(M.x, c.M.x, 1e-4);
            EXPECT_NEAR(M.y, c.M.y, 1e-4);
        } else {
            EXPECT_GT(M.y, 0.0f);  // L turned towards +y, and so does the new step
        }
    }
}

// A single NaN in a step would spread into the element's position, so degenerate shapes and bad
// arguments have to end in a refusal with the step untouched.
TEST(Repulsion, NoNonFiniteValueLeavesTheDeflection)
{
    // A line whose end points coincide has no direction: it acts on nothing.
    KTSectorLine dot;
    dot.Set(QFGeoPoint2D(5, 5), QFGeoPoint2D(5, 5), 0.0f, 5.0f, nullptr);
    float d = 0;
    EXPECT_FALSE(dot.InRange(QFGeoPoint2D(5, 5), d));
    QFGeoVector2D M(1, 1);
    EXPECT_FALSE(dot.Deflect(M, QFGeoVector2D(1, 0), QFGeoPoint2D(5, 5), QFGeoPoint2D(6, 5), 1, 0, 2));
    EXPECT_TRUE(std::isfinite(dot.normal.x) && std::isfinite(dot.direction.x));

    // Empty ramps have no infinite slope.
    KTSectorLine thin;
    // A band or ramp of width 0 would make the slope 1 / 0, so Set has to handle that width
    // separately.
    thin.Set(QFGeoPoint2D(0, 0), QFGeoPoint2D(10, 0), 0.0f, 0.0f, nullptr);
    KTRepulsivePoint hard;
    hard.Set(QFGeoPoint2D(0, 0), 0, 0, nullptr);
    for (float v : {thin.slope, thin.offset, hard.slope, hard.offset}) EXPECT_TRUE(std::isfinite(v));

    Wall wall;
    KTRepulsivePoint point;
    point.Set(QFGeoPoint2D(0, 0), 10, 5, nullptr);
    struct Case {
        float s, d, r;
    };
    // One argument is bad in each case, the last being a negative length. The line's start and
    // distance lie in its hard zone, where sound numbers would deflect, so the refusal comes from
    // the bad argument.
    for (const Case& c :
         {Case{kNaN, 1, 2}, Case{1, kNaN, 2}, Case{1, 1, kInf}, Case{kInf, 1, 2}, Case{-1, 1, 2}}) {
        QFGeoVector2D m(7, 7);
        EXPECT_FALSE(wall.line.Deflect(m, QFGeoVector2D(0, 1), QFGeoPoint2D(50, -1.5f), QFGeoPoint2D(), c.s,
                                       c.d, c.r));
        EXPECT_FALSE(
            point.Deflect(m, QFGeoVector2D(-1, 0), QFGeoPoint2D(12, 0), QFGeoPoint2D(), c.s, c.d, c.r));
        EXPECT_EQ(m, QFGeoVector2D(7, 7));
    }
}

// The expected bytes come from the record builder and not from Serialize itself, so a mistake made
// alike in writing and reading cannot cancel out.
TEST(RepulsivePointRecord, RoundTripsIn48Bytes)
{
    // A new point takes its id from this counter, so it has to be set before the point is
    // constructed.
    KTLevelCounters::repulsivePointId = 41;
    KTRepulsivePoint point;
    point.Set(QFGeoPoint2D(12.5f, -7.25f), 8, 11, nullptr);
    point.SetSector(QFGeoVector2D(0, 1), QFGeoVector2D(1, 0));
    point.actsOnSoldiers = 0;
    EXPECT_EQ(point.id, 41u);

    testsupport::ScratchDir dir;
    const std::string path = dir / "point.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(point.Serialize(out));
    }
    fixtures::RepulsivePointRecord r;
    r.x = 12.5f;
    r.y = -7.25f;
    r.reflex = 1;
    r.ax = 0, r.ay = 1, r.bx = 1, r.by = 0;
    // The outer radius is 8 + 11 = 19. Slope and offset are copied from the point, so the
    // comparison covers their place in the record, not their calculation.
    r.outer = 19, r.slope = point.slope, r.offset = point.offset, r.inner = 8;
    r.id = 41;
    r.soldiers = 0;
    const std::string expected = fixtures::LevelRecordBuilder().RepulsivePoint(r).Str();
    ASSERT_EQ(expected.size(), 48u);
    EXPECT_EQ(testsupport::ReadFile(path), expected);

    // The 20 extra bytes let a reader that takes too much succeed, so that the position check of
    // 48 catches it.
    leveltest::RecordFile in(expected + std::string(20, '\0'));
    KTRepulsivePoint back;
    ASSERT_TRUE(back.Serialize(in.File()));
    EXPECT_EQ(in.File().Position(), 48u);
    EXPECT_EQ(back.x, 12.5f);
    EXPECT_EQ(back.directionA, QFGeoVector2D(0, 1));
    EXPECT_EQ(back.outerRadius, 19.0f);
    EXPECT_EQ(back.slope, point.slope);
    EXPECT_EQ(back.id, 41u);
    EXPECT_EQ(back.reflex, 1);
    EXPECT_EQ(back.actsOnPCs, 1);
    EXPECT_EQ(back.actsOnSoldiers, 0);

    // A record cut inside a direction fails as a whole.
    leveltest::RecordFile cut(expected.substr(0, 12));
    testsupport::CollectWarnings warnings;
    KTRepulsivePoint partial;
    EXPECT_FALSE(partial.Serialize(cut.File()));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is read error"));
}
