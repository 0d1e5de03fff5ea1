// The old-film look of the slowed world over a headless screen: its fade, its pixel blends in
// both formats, its scratches' counts, motion and replacement, the film strips at the play
// ground's edges, a seeded run of frames, and its savegame record alone and in a world's save.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/ScreenFixture.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTMessenger.h"
#include "game/ui/KTMovieEffect.h"
#include "game/world/KTEngine.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoSaveGames.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"
#include "tools/SilentInterface.h"

namespace {

using platform::PixelFormat16;

// Every row of the film picture a colour of its own, so that a strip's rows tell where in the
// picture they came from.
fixtures::Picture565 FilmPicture(uint16_t w, uint16_t h)
{
    // The top bit is set in each film pixel and clear in each Background() pixel, so the two
    // cannot be mistaken for each other. Pixel 2 of row 1 is 0x8000 | (97 + 6) = 0x8067.
    fixtures::Picture565 p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels.push_back(static_cast<uint16_t>(0x8000 | (y * 97 + x * 3)));
    return p;
}

// Varies with both x and y, so a pixel moved or overdrawn shows up. The mask keeps the top bit
// clear, which sets it apart from the film picture.
uint16_t Background(int x, int y) { return static_cast<uint16_t>(((x * 7 + y * 131) ^ (y << 5)) & 0x7FFF); }

// A screen of the size in the format, patterned, with picture 348 of the given size (none when
// its width is 0).
struct FilmScreen {
    // The order matters: the screen comes first, the resource file is written before the manager
    // opens it, and an effect made afterwards finds its picture there.
    FilmScreen(uint16_t w, uint16_t h, PixelFormat16 format = PixelFormat16::Rgb565, uint16_t filmW = 10,
               uint16_t filmH = 40)
        : screen(w, h, format)
    {
        fixtures::ResFileBuilder b;
        if (filmW)
            b.Picture(KTMovieEffect::kFilmPicture, 0, fixtures::PictureRecord(FilmPicture(filmW, filmH), 0));
        // A file of no picture at all is still a file.
        b.Picture(1, 0, fixtures::PictureRecord(FilmPicture(1, 1), 0));
        testsupport::WriteFile(dir / "film.res", b.Build());
        resources = std::make_unique<QFResourceManager>();
        resources->AddResourceFile(dir / "film.res");
        Pattern();
    }
    ~FilmScreen() { resources.reset(); }

    // Repaints surface 0 and can be called again in mid-test to wipe what the effect drew. If the
    // lock fails it paints nothing, and the pixel checks then fail instead.
    void Pattern()
    {
        QFViewport v;
        if (!screen->LockViewport(0, v)) return;
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) v.Row(y)[x] = Background(x, y);
        screen->UnlockViewport(v);
    }
    std::vector<uint16_t> Pixels(int32_t surface = 0) { return screen.Pixels(surface); }

    // Members are destroyed in reverse order, so the manager goes before the directory with its
    // file and before the screen.
    screentest::Screen screen;
    testsupport::ScratchDir dir;
    std::unique_ptr<QFResourceManager> resources;
};

// Xors in one byte at a time, low byte first, and multiplies after each, wrapping at 64 bits. The
// recorded values in the seeded test hold only for this start value, multiplier and byte order, so
// a change to any of them means recording both again.
uint64_t Hash(const std::vector<uint16_t>& pixels)
{
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : pixels) {
        h = (h ^ (p & 0xFF)) * 1099511628211ull;
        h = (h ^ (p >> 8)) * 1099511628211ull;
    }
    return h;
}

// The one record of a fade the effect reads back.
void WriteRecord(const std::filesystem::path& path, uint8_t fade)
{
    // Signature first, then the one fade byte, the order in which Serialize reads them. A failed
    // assertion leaves only this helper, not the calling test.
    QFFile out;
    ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
    SerializeClassSignature(out, KTMovieEffect::ClassName);
    out.ReadWriteValue(fade);
}

const QFGeoBoundingBox2D kWholeView(0, 0, 800, 600);

// Each Draw moves the fade by 25 and stops at the ends: 250 goes to 255, not 275, and 5 goes to 0.
// Since the way down starts from 255, it runs through 230 and 205 rather than back over the values
// of the way up.
TEST(MovieEffect, FadesInAndOutByTwentyFiveAndDropsTheScratchesOnTheLastFrame)
{
    FilmScreen s(800, 600);
    KTMovieEffect effect;
    std::vector<int> in, out;
    for (uint32_t tick = 1; tick <= 11; ++tick) {
        effect.Draw(kWholeView, true, tick);
        in.push_back(effect.Fade());
    }
    EXPECT_EQ(in, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255}));
    for (uint32_t tick = 12; tick <= 21; ++tick) {
        effect.Draw(kWholeView, false, tick);
        out.push_back(effect.Fade());
    }
    EXPECT_EQ(out, (std::vector<int>{230, 205, 180, 155, 130, 105, 80, 55, 30, 5}));
    EXPECT_FALSE(effect.DarkScratches().empty());
    EXPECT_FALSE(effect.LightScratches().empty());

    // Taken just before the frame that brings the fade from 5 to 0. That frame must drop the
    // scratches and leave the screen untouched, so reaching 0 ends the drawing within the same
    // call.
    const std::vector<uint16_t> before = s.Pixels();
    effect.Draw(kWholeView, false, 22);
    EXPECT_EQ(effect.Fade(), 0);
    EXPECT_TRUE(effect.DarkScratches().empty());
    EXPECT_TRUE(effect.LightScratches().empty());
    EXPECT_EQ(s.Pixels(), before);
}

TEST(MovieEffect, ALoadedFadeGoesOnFromItselfWithFreshScratches)
{
    FilmScreen s(800, 600);
    WriteRecord(s.dir / "fade", 128);
    for (const bool slowed : {true, false}) {
        KTMovieEffect effect;
        // Four frames give the effect scratches and a scroll offset of its own, so that the checks
        // after Serialize prove they were reset and not merely never set.
        for (uint32_t tick = 1; tick <= 4; ++tick) effect.Draw(kWholeView, true, tick);
        ASSERT_NE(effect.ScrollOffset(), 0);
        QFFile in;
        ASSERT_EQ(in.Open(s.dir / "fade", QFFile::ModeRead), 0);
        ASSERT_TRUE(effect.Serialize(in));
        EXPECT_EQ(effect.Fade(), 128);
        EXPECT_TRUE(effect.DarkScratches().empty());
        EXPECT_TRUE(effect.LightScratches().empty());
        EXPECT_EQ(effect.ScrollOffset(), 0);

        // One step from the loaded 128: 128 + 25 = 153 when slowed, 128 - 25 = 103 when not. The
        // scratches are not in the record, so even a fading effect has to make a full set again
        // here.
        effect.Draw(kWholeView, slowed, 7);
        EXPECT_EQ(effect.Fade(), slowed ? 153 : 103);
        ASSERT_EQ(effect.DarkScratches().size(), 4u);
        ASSERT_EQ(effect.LightScratches().size(), 4u);
        // Made at tick 7, so the earliest turn is 7 + 30 = 37.
        for (const KTMovieScratch& scratch : effect.DarkScratches())
            EXPECT_GE(scratch.nextTurn, 37u)
                << "a scratch made on the first frame turns 30 ticks on at the earliest";
    }
}

// Darken gives channel * factor / 256 rounded down: 31 * 255 / 256 is 30, so even 255 takes a
// little off. Brighten gives channel * factor / 16, held at the channel's maximum: 10 * 26 / 16 is
// 16, and green 40 * 26 / 16 = 65 stops at 63. A depth of 15 gives green five bits and a limit of
// 31, a depth of 16 six bits and 63.
TEST(MovieEffect, BlendsEachChannelByTheDepthsFormat)
{
    // The packers do not mask their channels, so a value above the channel's range would spill
    // into its neighbour.
    auto p555 = [](uint32_t r, uint32_t g, uint32_t b) { return uint16_t((r << 10) | (g << 5) | b); };
    auto p565 = [](uint32_t r, uint32_t g, uint32_t b) { return uint16_t((r << 11) | (g << 5) | b); };
    const struct {
        const char* name;
        KTMovieEffect::Blend blend;
        uint16_t depth, pixel;
        uint32_t factor;
        uint16_t expected;
    } cases[] = {
        {"darken 5-5-5 by 255", KTMovieEffect::Blend::Darken, 15, p555(31, 31, 31), 255, p555(30, 30, 30)},
        {"darken 5-5-5 by 128", KTMovieEffect::Blend::Darken, 15, p555(31, 10, 1), 128, p555(15, 5, 0)},
        {"darken 5-6-5 keeps six green bits", KTMovieEffect::Blend::Darken, 16, p565(31, 63, 31), 255,
         p565(30, 62, 30)},
        {"brighten 5-5-5 by 26", KTMovieEffect::Blend::Brighten, 15, p555(10, 31, 10), 26, p555(16, 31, 16)},
        {"brighten 5-6-5 by 26", KTMovieEffect::Blend::Brighten, 16, p565(10, 10, 31), 26, p565(16, 16, 31)},
        {"brighten 5-6-5 green up to 63", KTMovieEffect::Blend::Brighten, 16, p565(20, 40, 0), 26,
         p565(31, 63, 0)},
        {"brighten 5-5-5 green stops at 31", KTMovieEffect::Blend::Brighten, 15, p555(0, 20, 0), 26,
         p555(0, 31, 0)},
        {"brighten by 17 at no flicker", KTMovieEffect::Blend::Brighten, 16, p565(10, 20, 30), 17,
         p565(10, 21, 31)},
    };
    for (const auto& c : cases) {
        const uint16_t got = c.blend == KTMovieEffect::Blend::Darken
                                 ? KTMovieEffect::Darken(c.pixel, c.factor, c.depth)
                                 : KTMovieEffect::Brighten(c.pixel, c.factor, c.depth);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(MovieEffect, TheViewsWidthGivesTheScratchCountsAndANarrowAreaNone)
{
    // Dark and light scratches are counted by different steps of width: 399 gives one dark but two
    // light. The strips take their width from both sides, so a 200 wide view with strips of 100
    // has 200 - 2 * 100 = 0 left, and 260 with strips of 140 has less than nothing.
    const struct {
        float width;
        uint16_t filmWidth;
        size_t dark, light;
    } cases[] = {
        {800, 10, 4, 4},
        {399, 10, 1, 2},
        {169, 10, 0, 0},
        // Two strips 100 wide leave no room between them.
        {200, 100, 0, 0},
        {260, 140, 0, 0},
    };
    for (const auto& c : cases) {
        // The picture is loaded with the screen, so each film width needs a screen of its own.
        FilmScreen s(800, 600, PixelFormat16::Rgb565, c.filmWidth);
        KTMovieEffect effect;
        // Ticks 9 to 11: the periodic removal comes at 10.
        for (uint32_t tick = 9; tick <= 11; ++tick)
            effect.Draw(QFGeoBoundingBox2D(0, 0, c.width, 600), true, tick);
        EXPECT_EQ(effect.DarkScratches().size(), c.dark) << c.width;
        EXPECT_EQ(effect.LightScratches().size(), c.light) << c.width;
    }
}

// Each update adds the drift to the speed. Where the sum would pass the limit, the speed stays and
// the drift changes sign: 1.3 + 0.05 = 1.35 is taken, 1.0 + 0.4 = 1.4 is refused, and the same
// holds for negative speeds. In the last case the tick equals nextTurn, so the next turn is set to
// 7 + 50 = 57.
TEST(MovieEffect, AScratchTurnsItsDriftAtTheSpeedLimitAndTurnsRoundOnItsTick)
{
    const struct {
        float speed, drift;
        uint32_t nextTurn;
        float speedAfter, driftAfter;
        uint32_t nextTurnAfter;
    } cases[] = {
        {1.3f, 0.05f, 1000, 1.35f, 0.05f, 1000},   {1.0f, 0.4f, 1000, 1.0f, -0.4f, 1000},
        {1.38f, 0.03f, 1000, 1.38f, -0.03f, 1000}, {-1.38f, -0.03f, 1000, -1.38f, 0.03f, 1000},
        {0.5f, 0.0f, 7, 0.5f, 0.0f, 57},
    };
    FilmScreen s(800, 600);
    for (const auto& c : cases) {
        KTMovieEffect effect;
        // Update takes no tick itself, so the count a turn is compared with has to be set first.
        effect.SetTickCount(7);
        std::vector<KTMovieScratch> scratches(1);
        scratches[0].position = QFGeoPoint2D(400, 0);
        scratches[0].speed = c.speed;
        scratches[0].drift = c.drift;
        scratches[0].nextTurn = c.nextTurn;
        // The area reaches 300 to either side of x = 400, so no case here comes near an edge and
        // gets replaced.
        effect.Update(scratches, 1, QFGeoBoundingBox2D(100, 0, 700, 600));
        ASSERT_EQ(scratches.size(), 1u);
        const KTMovieScratch& after = scratches[0];
        EXPECT_EQ(after.nextTurn, c.nextTurnAfter) << c.speed;
        EXPECT_EQ(after.drift, c.driftAfter) << c.speed;
        // On its turning tick a scratch may reverse.
        if (c.nextTurn == 7)
            EXPECT_EQ(std::abs(after.speed), c.speedAfter);
        else
            EXPECT_FLOAT_EQ(after.speed, c.speedAfter) << c.speed;
        // The move is made with the speed before any reversal: the last case ends at 400.5 even
        // when its speed comes out as -0.5.
        EXPECT_FLOAT_EQ(after.position.x, 400 + c.speedAfter) << c.speed;
    }
}

TEST(MovieEffect, AScratchAtTheAreasEdgeIsReplacedByAFreshOne)
{
    // The limits are tested after the move. On the right a scratch may reach 297, three short of
    // the area's edge at 300: 296.5 + 0.5 stays, 296.5 + 0.6 = 297.1 does not. On the left it may
    // reach the edge itself: 100.5 - 0.5 = 100 stays, 100.2 - 0.3 = 99.9 does not.
    const struct {
        float x, speed;
        bool replaced;
    } cases[] = {
        {296.5f, 0.5f, false},  {297.0f, 0.0f, false}, {296.5f, 0.6f, true},
        {100.5f, -0.5f, false}, {100.2f, -0.3f, true},
    };
    FilmScreen s(800, 600);
    const QFGeoBoundingBox2D area(100, 20, 300, 600);
    for (const auto& c : cases) {
        KTMovieEffect effect;
        effect.SetTickCount(3);
        std::vector<KTMovieScratch> scratches(1);
        scratches[0].position = QFGeoPoint2D(c.x, 20);
        scratches[0].speed = c.speed;
        // A mark as well as a far-off turn: a scratch that survives keeps 100000, while a fresh
        // one turns within 52.
        scratches[0].nextTurn = 100000;
        effect.Update(scratches, 1, area);
        ASSERT_EQ(scratches.size(), 1u);
        const KTMovieScratch& after = scratches[0];
        if (!c.replaced) {
            EXPECT_EQ(after.nextTurn, 100000u) << c.x;
            EXPECT_FLOAT_EQ(after.position.x, c.x + c.speed) << c.x;
            continue;
        }
        // A fresh scratch turns 30 to 49 ticks after the current one, which is 3 here: 33 to 52.
        EXPECT_GE(after.nextTurn, 33u) << c.x;
        EXPECT_LE(after.nextTurn, 52u) << c.x;
        EXPECT_GE(after.position.x, 100.0f) << c.x;
        EXPECT_LT(after.position.x, 300.0f) << c.x;
        EXPECT_EQ(after.position.y, 20.0f) << c.x;
        EXPECT_GE(after.speed, -KTMovieEffect::kSpeedLimit) << c.x;
        EXPECT_LE(after.speed, KTMovieEffect::kSpeedLimit) << c.x;
        EXPECT_GE(after.drift, -0.03f) << c.x;
        EXPECT_LE(after.drift, 0.03f) << c.x;
        // A drift may be exactly 0, but otherwise it is at least 0.002 in size, so no scratch has
        // a drift too small to matter.
        EXPECT_FALSE(after.drift > 0.0f && after.drift < 0.002f) << c.x;
        EXPECT_FALSE(after.drift < 0.0f && after.drift > -0.002f) << c.x;
    }
}

// The film picture's pixels as the screen holds them, row by row.
std::vector<std::vector<uint16_t>> FilmRows(FilmScreen& s, const KTMovieEffect& effect)
{
    // Read from the loaded surface and not from FilmPicture(), so the strips are compared with the
    // pixels they are copied from. Row y starts at y * w in the copy, so w has to be the surface's
    // full width.
    const std::vector<uint16_t> px = s.Pixels(effect.FilmPicture());
    const int w = int(effect.PictureBox().max.x), h = int(effect.PictureBox().max.y);
    std::vector<std::vector<uint16_t>> rows;
    for (int y = 0; y < h; ++y) rows.emplace_back(px.begin() + y * w, px.begin() + (y + 1) * w);
    return rows;
}

// The w pixels from (x, y) of a screen copy screenW wide. The caller keeps x + w within the row,
// or the result would run on into the next one.
std::vector<uint16_t> ScreenRow(const std::vector<uint16_t>& px, int screenW, int x, int y, int w)
{
    return std::vector<uint16_t>(px.begin() + y * screenW + x, px.begin() + y * screenW + x + w);
}

TEST(MovieEffect, TheStripsScrollDownBothEdgesOfTheBoxWhileTheModeIsOn)
{
    FilmScreen s(400, 300);
    KTMovieEffect effect;
    ASSERT_GT(effect.FilmPicture(), 0);
    const auto film = FilmRows(s, effect);
    // A box lower and further right than the screen's corner, taller than the picture of 40 rows.
    const QFGeoBoundingBox2D box(40, 30, 360, 270);
    std::vector<int32_t> offsets;
    for (uint32_t tick = 1; tick <= 14; ++tick) {
        effect.Draw(box, true, tick);
        offsets.push_back(effect.ScrollOffset());
    }
    // Three rows up per drawn frame, wrapped by the picture's height: after -39 comes -42 + 40 =
    // -2.
    EXPECT_EQ(offsets,
              (std::vector<int32_t>{-3, -6, -9, -12, -15, -18, -21, -24, -27, -30, -33, -36, -39, -2}));
    const std::vector<uint16_t> px = s.Pixels();
    for (int y = 30; y < 270; ++y) {
        // At offset -2 the box's top row, y = 30, shows picture row 2, and the picture repeats
        // each 40 rows down the 240 of the box. Exact equality also shows that no scratch is drawn
        // over a strip.
        const auto& row = film[size_t((y - 30 + 2) % 40)];
        ASSERT_EQ(ScreenRow(px, 400, 40, y, 10), row) << "left strip, row " << y;
        // The right strip ends at the box's exclusive edge: 360 - 10 = 350.
        ASSERT_EQ(ScreenRow(px, 400, 350, y, 10), row) << "right strip, row " << y;
    }
    // Columns 39 and 360 are the first outside the box, and rows 29 and 270 below do the same for
    // its top and bottom, so the last repeat of the picture must be clipped.
    for (int y : {29, 30, 150, 269, 270}) {
        EXPECT_EQ(px[size_t(y * 400 + 39)], Background(39, y)) << y;
        EXPECT_EQ(px[size_t(y * 400 + 360)], Background(360, y)) << y;
    }
    EXPECT_EQ(px[size_t(29 * 400 + 45)], Background(45, 29));
    EXPECT_EQ(px[size_t(270 * 400 + 45)], Background(45, 270));

    // Fading out neither scrolls nor draws the strips.
    s.Pattern();
    // The fade is still 230 after this frame, so the strips are missing because the mode is off
    // and not because the effect has ended.
    effect.Draw(box, false, 15);
    EXPECT_EQ(effect.ScrollOffset(), -2);
    const std::vector<uint16_t> fading = s.Pixels();
    for (int y = 30; y < 270; y += 17) EXPECT_EQ(fading[size_t(y * 400 + 42)], Background(42, y)) << y;
}

TEST(MovieEffect, WithoutTheFilmPictureNoStripIsDrawnAndTheScratchesStillAre)
{
    FilmScreen s(800, 600, PixelFormat16::Rgb565, 0);
    // Collecting starts before the effect is made, so that warnings from its constructor are
    // caught as well as those from drawing.
    testsupport::CollectWarnings warnings;
    KTMovieEffect effect;
    EXPECT_EQ(effect.FilmPicture(), -1);
    for (uint32_t tick = 1; tick <= 5; ++tick) effect.Draw(kWholeView, true, tick);
    // The offset stays at 0 after five slowed frames, since there is no picture height to wrap it
    // by.
    EXPECT_EQ(effect.ScrollOffset(), 0);
    EXPECT_EQ(effect.DarkScratches().size(), 4u);
    EXPECT_EQ(effect.LightScratches().size(), 4u);
    EXPECT_FALSE(warnings.Saw("Invalid surface")) << "no blit of a missing picture";
    const std::vector<uint16_t> px = s.Pixels();
    for (int y = 0; y < 600; y += 37) EXPECT_EQ(px[size_t(y * 800)], Background(0, y)) << y;
}

// Ten frames from a fixed seed: six slowed, then fading out, with the periodic removal at
// tick 10, over a patterned screen whose play ground is inset.
TEST(MovieEffect, SeededFramesGiveTheRecordedPixelsInBothFormats)
{
    const struct {
        PixelFormat16 format;
        uint64_t hash;
    } cases[] = {
        {PixelFormat16::Rgb565, 9275190640126937311ull},
        {PixelFormat16::Rgb555, 3379380469527089778ull},
    };
    for (const auto& c : cases) {
        FilmScreen s(440, 260, c.format);
        // Seeded anew for each format and before the effect exists, so both runs use the same
        // random numbers. One random call more or fewer, or in another order, changes the recorded
        // hashes.
        QFSeedRandom(20261218);
        KTMovieEffect effect;
        const QFGeoBoundingBox2D box(20, 10, 420, 250);
        // The ticks run 4, 7, 10 up to 31, so the removal falls on the third frame. The fade
        // climbs six times to 150 and falls four times to 50.
        for (uint32_t tick = 1; tick <= 10; ++tick) effect.Draw(box, tick <= 6, tick * 3 + 1);
        const std::vector<uint16_t> px = s.Pixels();
        EXPECT_EQ(effect.Fade(), 50);
        EXPECT_EQ(Hash(px), c.hash) << int(c.format);
        size_t changed = 0;
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 440; ++x) changed += px[size_t(y * 440 + x)] != Background(x, y);
        // The hash alone would also accept a recording of an untouched screen; this shows that the
        // frames did draw.
        EXPECT_GT(changed, 0u);
    }
}

TEST(MovieEffect, TheRecordIsTheSignatureAndTheFadeAndAShortOneFails)
{
    FilmScreen s(200, 100);
    KTMovieEffect written;
    for (uint32_t tick = 1; tick <= 2; ++tick) written.Draw(QFGeoBoundingBox2D(0, 0, 200, 100), true, tick);
    KTMovieEffect read;
    ASSERT_TRUE(testsupport::RoundTrip(
        s.dir / "effect", [&](QFFile& f) { return written.Serialize(f); },
        [&](QFFile& f) { return read.Serialize(f); }));
    // 16 bytes of signature and one of fade.
    EXPECT_EQ(testsupport::ReadFile(s.dir / "effect").size(), 17u);
    EXPECT_EQ(read.Fade(), 50);

    // Cut to 16 bytes, the record keeps its whole signature and lacks just the fade, so it is the
    // value's read that has to fail and be reported.
    testsupport::WriteFile(s.dir / "short", testsupport::ReadFile(s.dir / "effect").substr(0, 16));
    testsupport::CollectWarnings warnings;
    QFFile in;
    ASSERT_EQ(in.Open(s.dir / "short", QFFile::ModeRead), 0);
    EXPECT_FALSE(read.Serialize(in));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

// The game's interface as far as the world's save goes: the effect is the real one.
class EffectInterface : public fixtures::SilentInterface {
public:
    std::unique_ptr<KTWorldMovieEffect> CreateMovieEffect() override
    {
        return std::make_unique<KTMovieEffect>();
    }
};

TEST(MovieEffectInWorld, AWorldSavedWithTheEffectAtTwoHundredReadsItBack)
{
    EffectInterface ui;
    // The interface is set globally before a world is made, since the world gets its effect from
    // CreateMovieEffect.
    KTInterfaceServices::Set(&ui);
    // Undoes the global setting even when an assertion leaves the test early. Declared after ui
    // and before the worlds, it runs once the worlds are gone and while ui still exists.
    struct Uninstall {
        ~Uninstall()
        {
            KTInterfaceServices::Set(nullptr);
            KTMessenger::DeleteInstance();
        }
    } uninstall;
    testsupport::FatalThrows fatal;
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path() / "tree", error)) << error;
    demo::DemoSaveWorlds worlds(dir.Path() / "tree", true);
    ASSERT_TRUE(worlds.Ready(error)) << error;
    const std::string path = (dir.Path() / "save").string();
    {
        std::unique_ptr<KTEngine> world = worlds.NewWorld(error);
        ASSERT_TRUE(world) << error;
        auto* effect = dynamic_cast<KTMovieEffect*>(world->MovieEffect());
        ASSERT_NE(effect, nullptr);
        // Eight frames of 25 give 200, a value short of the 255 limit, so that a capped or default
        // fade could not pass for it.
        for (uint32_t frame = 0; frame < 8; ++frame)
            effect->Draw(QFGeoBoundingBox2D(0, 0, 640, 480), true, frame);
        ASSERT_EQ(effect->Fade(), 200);
        ASSERT_TRUE(demo::WriteWorldSaveGame(*world, path, KTArchiveVersion::Written, error)) << error;
        // The first world is ended before the second is made, so the fade can reach the second
        // only through the file.
        worlds.EndWorld(world);
    }
    std::unique_ptr<KTEngine> world = worlds.NewWorld(error);
    ASSERT_TRUE(world) << error;
    ASSERT_TRUE(demo::ReadWorldSaveGame(*world, path, error)) << error;
    // Looked up again from the new world: its effect is another object, and a fresh one would
    // start from 0.
    auto* effect = dynamic_cast<KTMovieEffect*>(world->MovieEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Fade(), 200);
    worlds.EndWorld(world);
}

}  // namespace
