/*
 * Checks how a sound's place relative to the listener becomes volume, pan, depth and priority, and
 * how those become channel values. Several tests build a listener, hand ComputeAttributes a
 * request kind with either a point or a source shape, and read the attributes it fills in; its
 * return value tells whether the sound can be heard. The geometry also keeps the nearest point and
 * distance of the source it measured last, which some tests read straight after the call. The
 * closing tests save and reload the listener and move it through KTSound.
 */
#include "game/sound/KTSoundGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "QFLibNG/QFFile.h"
#include "game/sound/KTSound.h"
#include "platform/PlatformAudioFake.h"
#include "support/TestSupport.h"

namespace {

// Sets just the position, so the band and the volume factors keep their defaults; the volumes
// expected below count on defaults that leave a point sound at 0.5 when it is close.
KTSoundGeometry ListenerAt(float x, float y)
{
    KTSoundGeometry g;
    g.position = QFGeoPoint2D{x, y};
    return g;
}

TEST(KTSoundGeometry, PointSoundsFollowTheirDistance)
{
    struct Case {
        KTSoundRequestKind kind;
        QFGeoPoint2D offset;
        bool heard;
        float volume, pan;
    };
    // Volume is 0.5 up to 240 units and then falls in a straight line to nothing at 800: at 520 it
    // is 0.5 * (1 - 280 / 560) = 0.25. Speech ends at 640 already, so 440 gives 0.5 * (1 - 200 /
    // 400) = 0.25. Exactly 800 and exactly 640 count as unheard. An offset along y is first
    // stretched by kSlant and leaves the pan at 0.
    const Case cases[] = {
        {KTSoundRequestKind::Effect, {0, 0}, true, 0.5f, 0.0f},
        {KTSoundRequestKind::Effect, {240, 0}, true, 0.5f, 0.0f},
        {KTSoundRequestKind::Effect, {520, 0}, true, 0.25f, 0.5f},
        {KTSoundRequestKind::Effect, {-520, 0}, true, 0.25f, -0.5f},
        {KTSoundRequestKind::Effect,
         {0, 300},
         true,
         0.5f * (1 - (300 * KTSoundGeometry::kSlant - 240) / 560),
         0},
        {KTSoundRequestKind::Material, {800, 0}, false, 0, 0},
        {KTSoundRequestKind::Speech, {640, 0}, false, 0, 0},
        {KTSoundRequestKind::Speech, {440, 0}, true, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        KTSoundGeometry g = ListenerAt(1000, 1000);
        KTSoundAttributes a;
        const KTSoundPlace place{c.kind, QFGeoPoint2D{1000 + c.offset.x, 1000 + c.offset.y}, nullptr};
        ASSERT_EQ(g.ComputeAttributes(place, false, a), c.heard) << c.offset.x << "," << c.offset.y;
        if (!c.heard) continue;
        EXPECT_NEAR(a.volume, c.volume, 1e-5f);
        EXPECT_NEAR(a.pan, c.pan, 1e-5f);
        EXPECT_EQ(a.depth, a.pan);  // point sounds carry the pan as their depth
        // Here the base is 128: volume 0.5 gives 63 + 128 = 191, and 0.25 gives 31.5 + 128, cut to
        // 159.
        EXPECT_EQ(a.priority, static_cast<uint16_t>(std::floor(a.volume * 126 + 128)));
        // With true as second argument the base is gone: 0.5 gives 31 and 0.25 gives 15, which
        // ranks below the sources and their base of 64.
        g.ComputeAttributes(place, true, a);
        EXPECT_EQ(a.priority, static_cast<uint16_t>(std::floor(a.volume * 63)));
    }
}

TEST(KTSoundGeometry, TheMapIsSeenAtASlant)
{
    KTSoundGeometry g = ListenerAt(0, 0);
    // 100 units along y count as 122.08, so a sound above or below seems farther than one equally
    // far to the side. With x at 0 the pan must still be exactly 0.
    const QFGeoPoint2D r = g.Relative(QFGeoPoint2D{0, 100});
    EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y), 122.08f, 0.005f);
    EXPECT_EQ(KTSoundGeometry::PanOf(r, {800, 0, 240, 1}), 0.0f);
}

TEST(KTSoundGeometry, FactorsScaleThePointSounds)
{
    KTSoundGeometry g = ListenerAt(0, 0);
    // The factors multiply the 0.5 a point sound has at the listener: 0.5 * 0.5 = 0.25 for the
    // effect, 0.5 * 0.2 = 0.1 for the speech.
    g.effectsFactor = 0.5f;
    g.speechFactor = 0.2f;
    KTSoundAttributes a;
    ASSERT_TRUE(g.ComputeAttributes({KTSoundRequestKind::Effect, {0, 0}, nullptr}, false, a));
    EXPECT_FLOAT_EQ(a.volume, 0.25f);
    ASSERT_TRUE(g.ComputeAttributes({KTSoundRequestKind::Speech, {0, 0}, nullptr}, false, a));
    EXPECT_FLOAT_EQ(a.volume, 0.1f);
    g.speechFactor = 0.01f;  // 0.005: below what can be heard
    EXPECT_FALSE(g.ComputeAttributes({KTSoundRequestKind::Speech, {0, 0}, nullptr}, false, a));
}

TEST(KTSoundGeometry, ChannelValues)
{
    struct Case {
        float volume, pan, depth;
        uint16_t v255, p255, d255;
    };
    // Volume is scaled by 255, and the range -1 to 1 of pan and depth is mapped to 0 to 255, with
    // the fraction cut: pan 0.5 gives 1.5 / 2 * 255 = 191.25, so 191. A real centre therefore
    // gives 127, while the row sent as silence gets 128.
    const Case cases[] = {
        {0.015f, 0.7f, -0.3f, 0, 128, 128},  // audible, but sent as silence at the centre
        {1.0f, -1.0f, 1.0f, 255, 0, 255},
        {0.5f, 0.0f, 0.0f, 127, 127, 127},
        {0.25f, 0.5f, -0.5f, 63, 191, 63},
    };
    for (const Case& c : cases) {
        KTSoundAttributes a;
        a.volume = c.volume;
        a.pan = c.pan;
        a.depth = c.depth;
        KTSoundGeometry::ToChannel3D(a);
        EXPECT_EQ(a.volume255, c.v255);
        EXPECT_EQ(a.pan255, c.p255);
        EXPECT_EQ(a.depth255, c.d255);
        if (c.volume < 0.02f) {
            EXPECT_EQ(a.y, 10000.0f);
            continue;
        }
        // x runs against the pan: a sound on the right has a positive pan and a negative x.
        EXPECT_FLOAT_EQ(a.x, -c.pan);
        EXPECT_FLOAT_EQ(a.z, c.depth);
    }
    // Every audible position lies inside the samples' minimum distance of 2.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        KTSoundAttributes a;
        a.volume = 0.5f;
        a.pan = unit(random);
        a.depth = unit(random);
        KTSoundGeometry::ToChannel3D(a);
        // With pan and depth both at 1, x and z alone give a length of 1.414, so the bound leaves
        // y less than 0.5 there.
        EXPECT_LT(std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), 1.5f);
    }
}

TEST(KTSoundGeometry, Curves)
{
    // Types 0 and 2 halve the value, 1 and 3 pass it on unchanged, and types outside that range,
    // here 4 and -1, give 0.
    const std::pair<int32_t, float> cases[] = {{0, 0.4f}, {1, 0.8f}, {2, 0.4f},
                                               {3, 0.8f}, {4, 0.0f}, {-1, 0.0f}};
    for (const auto& [type, value] : cases)
        EXPECT_FLOAT_EQ(KTSoundGeometry::Curve(0.8f, type), value) << type;
}

// Builds a source that has 204 / 255 = 0.8 within 100 units and is silent beyond 600. Curve 0
// halves the value, which is why the tests expect 0.4 close to it.
KTSoundSourceShape Line(std::vector<QFGeoPoint2D> points)
{
    KTSoundSourceShape s;
    s.points = std::move(points);
    s.nearDistance = 100;
    s.farDistance = 600;
    s.nearVolume = 204;  // 0.8
    s.farVolume = 0;
    s.curve = 0;
    return s;
}

TEST(KTSoundGeometry, SourcesAreHeardFromTheirNearestPlace)
{
    KTSoundGeometry g = ListenerAt(0, 0);
    KTSoundAttributes a;
    // Inside the near distance of a point: the near volume through the curve, centred.
    KTSoundSourceShape s = Line({{50, 0}, {400, 0}});
    ASSERT_TRUE(g.ComputeAttributes({KTSoundRequestKind::Source, {}, &s}, false, a));
    EXPECT_FLOAT_EQ(a.volume, 0.4f);
    EXPECT_EQ(a.pan, 0.0f);
    EXPECT_EQ(a.depth, 0.0f);
    // The base for sources is 64: 0.4 * 63 = 25.2, cut to 25, gives 89.
    EXPECT_EQ(a.priority, static_cast<uint16_t>(std::floor(0.4f * 63) + 64));
    // A line beside the listener: its ends are far, the foot of the perpendicular is 50 away.
    s = Line({{50, -1000}, {50, 1000}});
    // Both ends are about 1222 units away once y is stretched, beyond the far distance of 600, so
    // the source is heard only if the segment itself is searched.
    ASSERT_TRUE(g.ComputeAttributes({KTSoundRequestKind::Source, {}, &s}, false, a));
    EXPECT_FLOAT_EQ(g.nearestDistance, 50.0f);
    EXPECT_FLOAT_EQ(g.nearestPoint.x, 50.0f);
    EXPECT_NEAR(g.nearestPoint.y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a.volume, 0.4f);
    EXPECT_EQ(a.pan, 0.0f);
    // Off to the right beyond the near distance: heard there, panned right.
    s = Line({{300, -1000}, {300, 1000}});
    ASSERT_TRUE(g.ComputeAttributes({KTSoundRequestKind::Source, {}, &s}, false, a));
    EXPECT_FLOAT_EQ(g.nearestDistance, 300.0f);
    EXPECT_GT(a.pan, 0.0f);
    // Beyond the far distance the far volume, here silence.
    s = Line({{700, 0}});
    EXPECT_FALSE(g.ComputeAttributes({KTSoundRequestKind::Source, {}, &s}, false, a));
}

TEST(KTSoundGeometry, SourceBandsAndAmbience)
{
    KTSoundGeometry g = ListenerAt(0, 0);
    g.band = 1;
    g.effectsFactor = 0.5f;
    KTSoundAttributes a;
    KTSoundSourceShape s = Line({{0, 0}});
    s.band = 0;
    // The source lies right at the listener, so distance cannot be what silences it.
    EXPECT_FALSE(g.ComputeAttributes({KTSoundRequestKind::Source, {}, &s}, false, a));
    s.band = 1;
    EXPECT_TRUE(g.ComputeAttributes({KTSoundRequestKind::Source, {}, &s}, false, a));
    // An ambient source without points is heard on any band, at its curve's full value.
    KTSoundSourceShape ambient;
    ambient.ambient = true;
    ambient.curve = 3;
    ambient.band = 7;
    ASSERT_TRUE(g.ComputeAttributes({KTSoundRequestKind::Source, {}, &ambient}, false, a));
    EXPECT_FLOAT_EQ(a.volume, 0.5f);
    EXPECT_EQ(a.priority, 31 + 64);
}

TEST(KTSoundGeometry, NearestDistanceIsTheMinimumOverPointsAndFeet)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<float> coordinate(-800.0f, 800.0f);
    std::uniform_int_distribution<int> count(1, 6);
    KTSoundGeometry g = ListenerAt(30, -20);
    for (int round = 0; round < 500; ++round) {
        KTSoundSourceShape s;
        for (int i = count(random); i > 0; --i) s.points.push_back({coordinate(random), coordinate(random)});
        g.ComputePaths(s);
        // Brute force: the points, and a fine walk along each segment.
        double best = 1e9;
        for (size_t i = 0; i < s.points.size(); ++i) {
            // Relative has already stretched y, so the walk below runs in the same space in which
            // nearestDistance is measured.
            const QFGeoPoint2D a = g.Relative(s.points[i]);
            best = std::min(best, std::hypot(double(a.x), double(a.y)));
            if (i == 0) continue;
            const QFGeoPoint2D b = g.Relative(s.points[i - 1]);
            for (int k = 0; k <= 4000; ++k) {
                const double t = k / 4000.0;
                best = std::min(best, std::hypot(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
            }
        }
        // Coordinates stay within 800 of the origin, so a stretched segment is at most about 2525
        // long and 4000 steps are about 0.63 apart. The walk misses the true foot by no more than
        // half a step, some 0.32, which the tolerance covers.
        EXPECT_NEAR(g.nearestDistance, best, 0.6) << round;
        EXPECT_EQ(g.pointCount, s.points.size());
    }
}

TEST(KTSoundGeometry, SerializeKeepsPositionAndBand)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    KTSoundGeometry g = ListenerAt(12.5f, -3.0f);
    g.band = 4;
    {
        // The inner block destroys the writer before the same file is opened for reading.
        QFFile out;
        ASSERT_EQ(out.Open(dir / "g.bin", QFFile::ModeWrite), 0);
        ASSERT_TRUE(g.Serialize(out));
    }
    KTSoundGeometry back;
    QFFile in;
    ASSERT_EQ(in.Open(dir / "g.bin", QFFile::ModeRead), 0);
    ASSERT_TRUE(back.Serialize(in));
    EXPECT_EQ(back.position.x, 12.5f);
    EXPECT_EQ(back.position.y, -3.0f);
    EXPECT_EQ(back.band, 4);
    // Cut short: a warning and false.
    testsupport::WriteFile(dir.Path() / "short.bin",
                           testsupport::ReadFile(dir.Path() / "g.bin").substr(0, 20));
    testsupport::CollectWarnings warnings;
    QFFile cut;
    ASSERT_EQ(cut.Open(dir / "short.bin", QFFile::ModeRead), 0);
    EXPECT_FALSE(back.Serialize(cut));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

// SetListener decides by the point, not by the band: the call that repeats (10, 20) is ignored as
// a whole, and band 5 is taken once x moves to 11.
TEST(KTSound, SetListenerTakesTheBandOnlyWithANewPoint)
{
    platform::FakeAudioLibrary library;
    KTSound sound(library);
    sound.SetListener({10, 20}, 2);
    EXPECT_TRUE(sound.attributeRefresh);
    EXPECT_EQ(sound.geometry.band, 2);
    sound.attributeRefresh = false;
    sound.SetListener({10, 20}, 5);
    EXPECT_FALSE(sound.attributeRefresh);
    EXPECT_EQ(sound.geometry.band, 2);
    EXPECT_EQ(library.CountCalls("Set3DListener"), 0u);
    // With both flags off the first move sent nothing to the library; with both on the next move
    // sends the listener once.
    sound.levelActive = sound.threeD = true;
    sound.SetListener({11, 20}, 5);
    EXPECT_EQ(sound.geometry.band, 5);
    ASSERT_EQ(library.CountCalls("Set3DListener"), 1u);
}

}  // namespace
