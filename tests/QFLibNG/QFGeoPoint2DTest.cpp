/*
 * Checks point and vector arithmetic on a map whose y axis is compressed by a factor. Lengths,
 * turns and directions are worked out on the true vector, with y divided by the factor, and
 * vectors handed back are compressed again. Directions are sixteen sectors counted clockwise from
 * straight up, and the tests go from a direction number to a vector and back. The last test writes
 * a point to a file and reads it, then reads past the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "support/TestSupport.h"

namespace {

// The factor f is true y to map y: a true length of 1 along y is drawn as f. The direction tests
// also use 1, which means no compression.
constexpr float kMapFactor = 0.81915206f;

// A vector of the given true angle (degrees clockwise from -y), compressed by f.
QFGeoVector2D AtAngle(double degrees, float f)
{
    const double r = degrees * std::numbers::pi / 180.0;
    // Screen y grows downwards, hence the minus: 0 degrees gives (0, -f) and 90 degrees gives (1,
    // 0).
    return {static_cast<float>(std::sin(r)), static_cast<float>(f * -std::cos(r))};
}

}  // namespace

TEST(GeoPoint2D, ExactEqualityAndArithmetic)
{
    EXPECT_TRUE(QFGeoPoint2D(1, 2) == QFGeoPoint2D(1, 2));
    // Equality has no tolerance, so even a difference in the sixth decimal place counts.
    EXPECT_FALSE(QFGeoPoint2D(1, 2) == QFGeoPoint2D(1, 2.000001f));
    EXPECT_TRUE(QFGeoPoint2D(1, 2) != QFGeoPoint2D(1, 2.000001f));

    const QFGeoPoint2D a(5, 7), b(2, 3);
    EXPECT_EQ(a - b, QFGeoPoint2D(3, 4));
    // Built from two points, a vector runs from the first to the second, so (b, a) equals a - b.
    EXPECT_EQ(QFGeoVector2D(b, a), QFGeoPoint2D(3, 4));
    EXPECT_EQ(a + QFGeoVector2D(1, -1), QFGeoPoint2D(6, 6));
    EXPECT_EQ(a.Minus(QFGeoVector2D(1, -1)), QFGeoPoint2D(4, 8));
    EXPECT_EQ(a.Negated(), QFGeoPoint2D(-5, -7));
    EXPECT_EQ(2.0f * b, QFGeoPoint2D(4, 6));
    EXPECT_EQ(b * 2.0f, QFGeoPoint2D(4, 6));
    EXPECT_EQ(a.Dot(b), 31.0f);
    // The cross product is divided by the factor: (1 * 1 - 0 * 0) / 2 = 0.5.
    EXPECT_EQ(QFGeoPoint2D(1, 0).Cross(QFGeoPoint2D(0, 1), 2.0f), 0.5f);

    QFGeoPoint2D p(-0.5f, 2.5f);
    // Floor rounds towards minus infinity, so -0.5 becomes -1; a cast to int would give 0.
    p.Floor();
    EXPECT_EQ(p, QFGeoPoint2D(-1, 2));
    p += QFGeoVector2D(3, 3);
    p -= QFGeoVector2D(1, 0);
    EXPECT_EQ(p, QFGeoPoint2D(1, 5));
    p.Scale(2).Divide(4);
    EXPECT_EQ(p, QFGeoPoint2D(0.5f, 2.5f));
}

TEST(GeoPoint2D, LengthsWorkOnTheTrueVector)
{
    EXPECT_EQ(QFGeoPoint2D(3, 4).Length(1.0f), 5.0f);
    // With factor 0.5 the y of 2 stands for 4, so the true vector is (3, 4) and its length 5.
    // Likewise MaxAbs of (1, -3) compares 1 with 6.
    EXPECT_EQ(QFGeoPoint2D(3, 2).Length(0.5f), 5.0f);
    EXPECT_EQ(QFGeoPoint2D(3, 2).LengthSquared(0.5f), 25.0f);
    EXPECT_EQ(QFGeoPoint2D(1, -3).MaxAbs(0.5f), 6.0f);
    EXPECT_EQ(QFGeoPoint2D(-7, 3).MaxAbs(1.0f), 7.0f);

    QFGeoVector2D n = QFGeoPoint2D(3, 2).Normalized(0.5f);
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.4f);  // (0.6, 0.8) on the true vector, compressed back by 0.5
    QFGeoVector2D zero;
    zero.Normalize(1.0f);
    EXPECT_EQ(zero, QFGeoPoint2D(0, 0));  // no direction to give, and no NaNs either
}

TEST(GeoPoint2D, RotationsTurnClockwiseOnScreen)
{
    struct Case {
        QFGeoPoint2D in;
        bool sense;
        float f;
        QFGeoPoint2D out;
    };
    // In the third row (1, 1) is truly (1, 2); a clockwise quarter turn makes it (-2, 1), and
    // compressing y gives (-2, 0.5).
    const Case cases[] = {
        {{1, 0}, true, 1.0f, {0, 1}},
        {{1, 0}, false, 1.0f, {0, -1}},
        {{1, 1}, true, 0.5f, {-2, 0.5f}},
        {{1, 1}, false, 0.5f, {2, -0.5f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.in.RotatedQuarter(c.sense, c.f), c.out)
            << c.in.x << "," << c.in.y << " sense " << c.sense;
        QFGeoPoint2D inPlace = c.in;
        inPlace.RotateQuarter(c.sense, c.f);
        EXPECT_EQ(inPlace, c.out);
    }

    // The sine and cosine of a float half pi are not exact, so this turn is compared with a
    // tolerance, unlike the quarter turns above.
    const QFGeoVector2D r = QFGeoPoint2D(1, 0).RotatedScaled(std::numbers::pi_v<float> / 2, 1.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    // A quarter turn by angle on the compressed map agrees with the exact quarter turn.
    const QFGeoVector2D s = QFGeoPoint2D(1, 1).RotatedScaled(std::numbers::pi_v<float> / 2, 0.5f);
    EXPECT_NEAR(s.x, -2.0f, 1e-6f);
    EXPECT_NEAR(s.y, 0.5f, 1e-6f);
}

TEST(GeoPoint2D, SixteenDirectionsRoundTripAndFillTheirSectors)
{
    for (float f : {1.0f, 0.819f, kMapFactor}) {
        for (uint32_t k = 0; k < 16; ++k) {
            QFGeoVector2D v;
            v.FromDirection16(k, f);
            EXPECT_EQ(v.Sector16(f), k) << "f " << f << " k " << k;
            // Each sector is 22.5 degrees wide and centred on its direction.
            for (double offset : {-11.0, -5.0, 5.0, 11.0}) {
                // A sector reaches 11.25 degrees to each side, so offsets of 11 stay just inside.
                // For k 0 the negative offsets lie left of straight up and must still give 0, not
                // 15.
                EXPECT_EQ(AtAngle(k * 22.5 + offset, f).Sector16(f), k)
                    << "f " << f << " k " << k << " off " << offset;
            }
        }
    }
    QFGeoVector2D d0, d4, d8, d12, d20;
    EXPECT_EQ(d0.FromDirection16(0, 0.5f), QFGeoPoint2D(0, -0.5f));
    EXPECT_EQ(d4.FromDirection16(4, 0.5f), QFGeoPoint2D(1, 0));
    EXPECT_EQ(d8.FromDirection16(8, 0.5f), QFGeoPoint2D(0, 0.5f));
    EXPECT_EQ(d12.FromDirection16(12, 0.5f), QFGeoPoint2D(-1, 0));
    // Direction numbers wrap at sixteen, so 20 is the same as 4.
    EXPECT_EQ(d20.FromDirection16(20, 1.0f), d4.FromDirection16(4, 1.0f));

    // A zero vector has no direction and is reported as sector 0.
    EXPECT_EQ(QFGeoPoint2D(0, 0).Sector16(1.0f), 0u);
    EXPECT_EQ(QFGeoPoint2D(1, -1).Sector16(1.0f), 2u);
    // On the compressed map (1, -f) is the true diagonal too, while (1, -1) is steeper.
    EXPECT_EQ(QFGeoPoint2D(1, -kMapFactor).Sector16(kMapFactor), 2u);
    // The true vector is (1, -3), about 18.4 degrees from straight up, inside sector 1, which
    // spans 11.25 to 33.75.
    EXPECT_EQ(QFGeoPoint2D(1, -1.5f).Sector16(0.5f), 1u);
}

TEST(GeoPoint2D, DirectionDistanceIsTheShorterWayRound)
{
    struct Case {
        uint32_t vectorDirection;
        int32_t k;
        int32_t steps;
    };
    // From 12 to 0 is 12 steps one way and 16 - 12 = 4 the other, so 4 is expected; 8 is the
    // largest possible answer.
    const Case cases[] = {{12, 0, 4}, {9, 0, 7}, {8, 0, 8}, {0, 0, 0}, {15, 1, 2}, {1, 15, 2}, {3, 11, 8}};
    for (const Case& c : cases) {
        QFGeoVector2D v;
        v.FromDirection16(c.vectorDirection, kMapFactor);
        EXPECT_EQ(v.DirectionDistance(c.k, kMapFactor), c.steps) << c.vectorDirection << " to " << c.k;
    }
}

TEST(GeoPoint2D, SerializesEightBytesAndReportsAFailedArchive)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "point.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        QFGeoVector2D v(1.5f, -2.0f);
        // Serializing through the base reference writes only x and y, four bytes each, with
        // nothing added by the vector type.
        QFGeoPoint2D& asPoint = v;
        EXPECT_TRUE(asPoint.Serialize(out));
    }
    EXPECT_EQ(testsupport::ReadFile(path), std::string("\x00\x00\xC0\x3F\x00\x00\x00\xC0", 8));
    {
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        QFGeoPoint2D p;
        EXPECT_TRUE(p.Serialize(in));
        EXPECT_EQ(p, QFGeoPoint2D(1.5f, -2.0f));
        // Past the end: x fails, y is not attempted, one warning.
        testsupport::CollectWarnings warnings;
        // The nines would show if a failed read had changed or zeroed the point.
        QFGeoPoint2D q(9, 9);
        EXPECT_FALSE(q.Serialize(in));
        EXPECT_EQ(warnings.texts, std::vector<std::string>{"Serialize failed reason is read error"});
        EXPECT_EQ(q, QFGeoPoint2D(9, 9));
    }
}
