// The debug drawing kit on the headless screen: colour conversion, the dotted and travelling
// markers with their carried phase, the circles written into a locked viewport (extent,
// symmetry, closeness to the exact ellipse, the viewport's edges, arcs), the polygon outline
// over the map picture at its screen place, and the kit installed by the console services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "ConsoleFixture.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "game/app/KTMessenger.h"
#include "game/console/KTCheatConsoleServices.h"
#include "game/console/KTDebugDraw.h"
#include "game/level/KTSectorZone.h"
#include "game/world/KTEngine.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"

namespace {

using Pixel = std::pair<int, int>;  // column, row
using Pixels = std::set<Pixel>;

constexpr uint16_t Colour = 0xF81F;

// A viewport over memory of its own, with a guard band right of and below the visible part.
struct MemoryViewport {
    static constexpr int Guard = 4;
    MemoryViewport(uint16_t w, uint16_t h) : memory(size_t(w + Guard) * size_t(h + Guard), 0)
    {
        view.width = w;
        view.height = h;
        view.pitch = (w + Guard) * 2;
        view.pixels = memory.data();
        view.locked = 1;
    }
    Pixels Written(uint16_t colour = Colour) const
    {
        Pixels out;
        const int rowLength = view.width + Guard;
        for (int y = 0; y < view.height + Guard; ++y)
            for (int x = 0; x < rowLength; ++x)
                if (memory[size_t(y * rowLength + x)] == colour) out.insert({x, y});
        return out;
    }
    std::vector<uint16_t> memory;
    QFViewport view;
};

// The distance from an offset to the ellipse of half axes a and b, by dense sampling.
float DistanceToEllipse(float x, float y, float a, float b)
{
    float best = 1e9f;
    for (int i = 0; i < 2880; ++i) {
        const float t = float(i) * 6.2831853f / 2880.0f;
        best = std::min(best, std::hypot(x - a * std::cos(t), y - b * std::sin(t)));
    }
    return best;
}

class KTDebugDrawTest : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        kit = std::make_unique<KTDebugDraw>(*draw);
        kit->SetTarget(0, QFGeoBoundingBox2D(0, 0, 800, 600));
        Clear();
    }
    void TearDown() override
    {
        kit.reset();
        HeadlessScreenTest::TearDown();
    }
    void Clear()
    {
        const QFGeoBoundingBox2D screen(0, 0, 800, 600);
        draw->Fill(0, &screen, 0, 0);
    }
    // The runs of the colour along a row of the back buffer: their first columns.
    std::vector<int> RunsOnRow(int y, int x0, int x1)
    {
        const std::vector<uint16_t> row = testsupport::ReadSurfacePixels(
            *draw, 0, QFGeoBoundingBox2D(float(x0), float(y), float(x1), float(y + 1)));
        std::vector<int> starts;
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i] == Colour && (i == 0 || row[i - 1] != Colour)) starts.push_back(x0 + int(i));
        return starts;
    }
    Pixels BackBuffer(const QFGeoBoundingBox2D& box, uint16_t colour = Colour)
    {
        const std::vector<uint16_t> pixels = testsupport::ReadSurfacePixels(*draw, 0, box);
        const int w = int(box.max.x - box.min.x);
        Pixels out;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] == colour) out.insert({int(box.min.x) + int(i) % w, int(box.min.y) + int(i) / w});
        return out;
    }

    std::unique_ptr<KTDebugDraw> kit;
};

}  // namespace

TEST(KTDebugDrawColour, TwentyFourBitsGoToTheDepthsTopBits)
{
    const struct {
        uint32_t rgb;
        uint16_t depth;
        uint16_t pixel;
    } rows[] = {
        {0x123456, 15, 0x08CA}, {0x123456, 16, 0x11AA}, {0xFF0000, 15, 0x7C00}, {0xFF0000, 16, 0xF800},
        {0x00FF00, 15, 0x03E0}, {0x00FF00, 16, 0x07E0}, {0x0000FF, 16, 0x001F}, {0xFFFFFF, 15, 0x7FFF},
        {0x123456, 8, 0},       {0x123456, 24, 0},      {0xFFFFFF, 0, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(KTDebugDraw::ConvertColour(row.rgb, row.depth), row.pixel)
            << std::hex << row.rgb << " " << row.depth;
}

TEST_F(KTDebugDrawTest, TheKitConvertsByTheDrawManagersDepth)
{
    ASSERT_EQ(draw->GetBitDepth(), 16);
    EXPECT_EQ(kit->ConvertColour(0x123456), 0x11AA);
}

TEST_F(KTDebugDrawTest, ADottedLineCarriesItsPhaseFromCallToCall)
{
    // Length 100 along row 100: squares of half size 2 at 0, 7, ..., 98, five short of the end.
    const QFGeoPoint2D from(100, 100), to(200, 100);
    float phase = 0.0f;
    kit->DrawDottedLine(from, to, phase, 7.0f, 2.0f, Colour);
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i) expected.push_back(98 + 7 * i);
    EXPECT_EQ(RunsOnRow(100, 90, 210), expected);
    EXPECT_FLOAT_EQ(phase, 5.0f);
    // The next frame starts 5 in and leaves 3.
    Clear();
    kit->DrawDottedLine(from, to, phase, 7.0f, 2.0f, Colour);
    expected.clear();
    for (int i = 0; i < 14; ++i) expected.push_back(103 + 7 * i);
    EXPECT_EQ(RunsOnRow(100, 90, 210), expected);
    EXPECT_FLOAT_EQ(phase, 3.0f);

    // Shorter than the phase: nothing, and the phase comes down by the length.
    Clear();
    phase = 10.0f;
    kit->DrawDottedLine(from, QFGeoPoint2D(104, 100), phase, 7.0f, 2.0f, Colour);
    EXPECT_TRUE(RunsOnRow(100, 90, 210).empty());
    EXPECT_FLOAT_EQ(phase, 6.0f);
    // Both ends at one point: nothing, the phase kept.
    kit->DrawDottedLine(from, from, phase, 7.0f, 2.0f, Colour);
    EXPECT_TRUE(RunsOnRow(100, 90, 210).empty());
    EXPECT_FLOAT_EQ(phase, 6.0f);
}

TEST_F(KTDebugDrawTest, ATravellingDotPastTheEndIsDrawnAtTheStart)
{
    const QFGeoPoint2D from(100, 100), to(200, 100);
    float distance = 30.0f;
    kit->DrawTravellingDot(from, to, distance, 2.0f, Colour);
    EXPECT_EQ(RunsOnRow(100, 90, 210), std::vector<int>{128});
    EXPECT_FLOAT_EQ(distance, 30.0f);  // the caller advances it
    Clear();
    distance = 150.0f;
    kit->DrawTravellingDot(from, to, distance, 2.0f, Colour);
    EXPECT_EQ(RunsOnRow(100, 90, 210), std::vector<int>{98});
    EXPECT_EQ(distance, 0.0f);
}

TEST_F(KTDebugDrawTest, MarkersAreCutToTheViewAndLandAtItsCorner)
{
    // The view's corner at (50, 60): a square at (52, 100) is cut at the view's left edge.
    kit->SetTarget(0, QFGeoBoundingBox2D(50, 60, 450, 360));
    kit->FillRect(QFGeoBoundingBox2D(48, 98, 56, 102), Colour);
    EXPECT_EQ(BackBuffer(QFGeoBoundingBox2D(0, 30, 20, 50)).size(), 6u * 4u);
    EXPECT_EQ(RunsOnRow(40, 0, 20), std::vector<int>{0});
    // Wholly outside the view: nothing.
    Clear();
    kit->FillRect(QFGeoBoundingBox2D(460, 98, 470, 102), Colour);
    EXPECT_TRUE(BackBuffer(QFGeoBoundingBox2D(0, 0, 800, 600)).empty());
}

// The view's corner and the screen offset are the origin here: a centre at (k + 0.5, k + 0.5)
// lies in the middle of pixel (k, k).
TEST_F(KTDebugDrawTest, RadiusTenReachesTenAcrossAndEightPointOneNineUpAndDown)
{
    MemoryViewport memory(100, 100);
    kit->DrawCircle(memory.view, QFGeoPoint2D(50.5f, 50.5f), 10.0f, Colour);
    const Pixels drawn = memory.Written();
    ASSERT_FALSE(drawn.empty());
    auto [left, right] = std::minmax_element(drawn.begin(), drawn.end());
    EXPECT_EQ(left->first, 40);
    EXPECT_EQ(right->first, 60);
    const auto [top, bottom] = std::minmax_element(
        drawn.begin(), drawn.end(), [](const Pixel& a, const Pixel& b) { return a.second < b.second; });
    EXPECT_EQ(top->second, 42);     // 50.5 - 8.19
    EXPECT_EQ(bottom->second, 58);  // 50.5 + 8.19
    // The round circle reaches ten every way.
    MemoryViewport round(100, 100);
    kit->DrawRoundCircle(round.view, QFGeoPoint2D(50.5f, 50.5f), 10.0f, Colour);
    const Pixels roundDrawn = round.Written();
    const auto [roundTop, roundBottom] =
        std::minmax_element(roundDrawn.begin(), roundDrawn.end(),
                            [](const Pixel& a, const Pixel& b) { return a.second < b.second; });
    EXPECT_EQ(roundTop->second, 40);
    EXPECT_EQ(roundBottom->second, 60);
}

TEST_F(KTDebugDrawTest, CirclesAreSymmetricAndLieOnTheirEllipse)
{
    std::mt19937 random(128);
    std::uniform_int_distribution<int> centres(70, 185);
    std::uniform_real_distribution<float> radii(1.0f, 60.0f);
    for (int round = 0; round < 40; ++round) {
        const int k = centres(random);
        const float radius = radii(random);
        const bool flattened = round % 2 == 0;
        MemoryViewport memory(256, 256);
        const QFGeoPoint2D centre(float(k) + 0.5f, float(k) + 0.5f);
        if (flattened)
            kit->DrawCircle(memory.view, centre, radius, Colour);
        else
            kit->DrawRoundCircle(memory.view, centre, radius, Colour);
        const float a = radius, b = flattened ? radius * KTDebugDraw::Flattening : radius;
        const Pixels drawn = memory.Written();
        ASSERT_GE(drawn.size(), 4u);
        for (const auto& [x, y] : drawn) {
            EXPECT_TRUE(drawn.count({2 * k - x, y}) && drawn.count({x, 2 * k - y}))
                << "radius " << radius << " centre " << k << " pixel " << x << "," << y;
            EXPECT_LE(DistanceToEllipse(float(x - k), float(y - k), a, b), 1.5f)
                << "radius " << radius << " pixel " << x - k << "," << y - k;
        }
    }
}

TEST_F(KTDebugDrawTest, TheViewportsLastColumnAndRowAreWrittenItsWidthAndHeightNever)
{
    MemoryViewport memory(40, 30);
    // Every image of (19.5, 14.5) about (20, 15) is inside, the far one in the last pixel.
    KTDebugDraw::PlotSymmetric(memory.view, QFGeoPoint2D(20, 15), QFGeoPoint2D(19.5f, 14.5f), Colour);
    EXPECT_EQ(memory.Written(), (Pixels{{0, 0}, {39, 29}, {39, 0}, {0, 29}}));
    // One further lands on the width and the height: only the image at (0, 0) is inside.
    MemoryViewport edge(40, 30);
    KTDebugDraw::PlotSymmetric(edge.view, QFGeoPoint2D(20, 15), QFGeoPoint2D(20, 15), Colour);
    EXPECT_EQ(edge.Written(), (Pixels{{0, 0}}));
    // A whole circle over the corner writes nothing past the viewport.
    MemoryViewport corner(40, 30);
    kit->DrawRoundCircle(corner.view, QFGeoPoint2D(38, 28), 12.0f, Colour);
    for (const auto& [x, y] : corner.Written()) EXPECT_TRUE(x < 40 && y < 30) << x << "," << y;
    EXPECT_FALSE(corner.Written().empty());

    const struct {
        float x, y;
        bool inside;
    } rows[] = {{0, 0, true},   {39.9f, 29.9f, true}, {40, 0, false},
                {0, 30, false}, {-0.01f, 5, false},   {5, -0.5f, false}};
    for (const auto& row : rows)
        EXPECT_EQ(KTDebugDraw::IsInside(QFGeoPoint2D(row.x, row.y), 40, 30), row.inside)
            << row.x << "," << row.y;
}

TEST_F(KTDebugDrawTest, AnArcPlotsOnlyItsPartOfTheRoundCircle)
{
    const QFGeoPoint2D centre(100.5f, 100.5f);
    const QFGeoBoundingBox2D around(80, 80, 121, 121);
    auto arc = [&](QFGeoVector2D from, QFGeoVector2D to) {
        Clear();
        EXPECT_TRUE(kit->LockTarget());
        kit->DrawArc(centre, 10.0f, from, to, Colour);
        kit->UnlockTarget();
        return BackBuffer(around);
    };
    const Pixels whole = arc(QFGeoVector2D(1, 0), QFGeoVector2D(1, 0));
    EXPECT_EQ(whole.size(), 56u);
    const Pixels quarter = arc(QFGeoVector2D(1, 0), QFGeoVector2D(0, 1));
    Pixels expected;
    for (const Pixel& p : whole)
        if (p.first >= 100 && p.second >= 100) expected.insert(p);
    EXPECT_EQ(quarter, expected);
    // From (0, 1) round to (1, 0): the other three quarters.
    const Pixels rest = arc(QFGeoVector2D(0, 1), QFGeoVector2D(1, 0));
    for (const Pixel& p : whole)
        EXPECT_TRUE(rest.count(p) || expected.count(p)) << p.first << "," << p.second;
    EXPECT_FALSE(rest.count({105, 108}));
    // Without the target locked nothing is written.
    Clear();
    kit->DrawArc(centre, 10.0f, QFGeoVector2D(1, 0), QFGeoVector2D(1, 0), Colour);
    kit->DrawCircle(centre, 10.0f, Colour);
    EXPECT_TRUE(BackBuffer(around).empty());
}

TEST_F(KTDebugDrawTest, APolygonOutsideTheViewOrOfTwoPointsDrawsNothing)
{
    KTEngine world(host.get(), 320, 240);
    world.mapSurface = draw->CreateSurface(1024, 1024, 0);
    kit->SetTarget(0, QFGeoBoundingBox2D(100, 200, 420, 440));
    QFGeoVectorPolygon2D outside, two;
    for (const QFGeoPoint2D& p : {QFGeoPoint2D(600, 600), QFGeoPoint2D(650, 600), QFGeoPoint2D(650, 650)})
        outside.Add(p);
    two.Add(QFGeoPoint2D(150, 250));
    two.Add(QFGeoPoint2D(180, 280));
    kit->DrawPolygon(outside, 0xFF00FF, 256);
    kit->DrawPolygon(two, 0xFF00FF, 256);
    EXPECT_TRUE(BackBuffer(QFGeoBoundingBox2D(0, 0, 800, 600)).empty());
}

// The scene's screen offset moves everything the kit draws: a sector outline, over a play
// ground 40 pixels down the screen.
class KTDebugDrawSceneTest : public KTDebugDrawTest {
protected:
    void SetUp() override
    {
        KTDebugDrawTest::SetUp();
        world = std::make_unique<KTEngine>(host.get(), 320, 240);
        world->levelSize = QFGeoVector2D(1024, 1024);
        world->SetViewPosition(QFGeoPoint2D(100, 200));
        world->Grid().SetSize(16, 16);
        world->Grid().SetFloorCount(1);
        world->mapSurface = draw->CreateSurface(1024, 1024, 0);
        const QFGeoBoundingBox2D map(0, 0, 1024, 1024);
        draw->Fill(world->mapSurface, &map, 0x0841, 0);
        KTLevelDebugDraw::SetCurrent(kit.get());
    }
    void TearDown() override
    {
        // The next tests' scenes start from no offset.
        world->View().SetScreenOffset(QFGeoPoint2D(0, 0));
        world->DrawScene(0);
        KTLevelDebugDraw::SetCurrent(nullptr);
        world.reset();
        KTMessenger::DeleteInstance();
        KTDebugDrawTest::TearDown();
    }
    void Scene(const QFGeoPoint2D& offset)
    {
        world->View().SetScreenOffset(offset);
        world->DrawScene(0);
        Clear();
    }
    std::unique_ptr<KTEngine> world;
};

TEST_F(KTDebugDrawSceneTest, ASectorOutlineLandsAtItsScreenPlace)
{
    KTSectorZone zone;
    for (const QFGeoPoint2D& p :
         {QFGeoPoint2D(150, 250), QFGeoPoint2D(180, 250), QFGeoPoint2D(180, 280), QFGeoPoint2D(150, 280)})
        zone.AddPoint(p);
    Scene(QFGeoPoint2D(0, 40));
    EXPECT_EQ(kit->Target(), 0);
    EXPECT_EQ(kit->View(), QFGeoBoundingBox2D(100, 200, 420, 440));
    zone.DrawOutline(0xA5FF50, 256);
    // At (50, 50) - (80, 80) of the view, 40 lower on the screen: all of it the colour.
    const uint16_t colour = kit->ConvertColour(0xA5FF50);
    const Pixels filled = BackBuffer(QFGeoBoundingBox2D(0, 0, 320, 300), colour);
    ASSERT_FALSE(filled.empty());
    const auto [left, right] = std::minmax_element(filled.begin(), filled.end());
    const auto [top, bottom] = std::minmax_element(
        filled.begin(), filled.end(), [](const Pixel& a, const Pixel& b) { return a.second < b.second; });
    EXPECT_EQ(left->first, 50);
    EXPECT_GE(right->first, 79);
    EXPECT_LE(right->first, 80);
    EXPECT_EQ(top->second, 90);
    EXPECT_GE(bottom->second, 119);
    EXPECT_LE(bottom->second, 120);
    EXPECT_GE(filled.size(), 29u * 29u);
    // At half strength the map picture shows through: another colour, at the same place.
    Clear();
    zone.DrawOutline(0xA5FF50, 128);
    EXPECT_TRUE(BackBuffer(QFGeoBoundingBox2D(0, 0, 320, 300), colour).empty());
    const std::vector<uint16_t> inside =
        testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(60, 100, 61, 101));
    EXPECT_NE(inside[0], 0);
    EXPECT_NE(inside[0], colour);
    // A sector partly out of the view is cut at the view's edge.
    Clear();
    KTSectorZone edge;
    for (const QFGeoPoint2D& p : {QFGeoPoint2D(80, 250), QFGeoPoint2D(120, 250), QFGeoPoint2D(120, 270)})
        edge.AddPoint(p);
    edge.DrawOutline(0xA5FF50, 256);
    const Pixels cut = BackBuffer(QFGeoBoundingBox2D(0, 0, 320, 300), colour);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(std::min_element(cut.begin(), cut.end())->first, 0);
}

TEST_F(KTDebugDrawSceneTest, MarkersAndCirclesMoveWithTheScreenOffset)
{
    Scene(QFGeoPoint2D(0, 40));
    kit->FillRect(QFGeoBoundingBox2D(150, 250, 154, 254), Colour);
    EXPECT_EQ(BackBuffer(QFGeoBoundingBox2D(0, 0, 320, 300)), (Pixels{{50, 90},
                                                                      {51, 90},
                                                                      {52, 90},
                                                                      {53, 90},
                                                                      {50, 91},
                                                                      {51, 91},
                                                                      {52, 91},
                                                                      {53, 91},
                                                                      {50, 92},
                                                                      {51, 92},
                                                                      {52, 92},
                                                                      {53, 92},
                                                                      {50, 93},
                                                                      {51, 93},
                                                                      {52, 93},
                                                                      {53, 93}}));
    Clear();
    ASSERT_TRUE(kit->LockTarget());
    kit->DrawCircle(QFGeoPoint2D(200.5f, 300.5f), 10.0f, Colour);
    kit->UnlockTarget();
    const Pixels circle = BackBuffer(QFGeoBoundingBox2D(0, 0, 320, 300));
    ASSERT_FALSE(circle.empty());
    EXPECT_EQ(std::min_element(circle.begin(), circle.end())->first, 90);
    EXPECT_TRUE(circle.count({110, 140}));  // the right end, on the centre's row
}

TEST(KTDebugDrawServices, TheConsoleMakesTheKitWithTheWorldAndDeletesItWithItself)
{
    consoletest::ScratchSettings settings;
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    auto screen = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(screen->Init(800, 600, 1));
    {
        KTCheatConsoleServices services;
        EXPECT_EQ(KTLevelDebugDraw::Current(), nullptr);
        services.GiveConsoleWorld();
        ASSERT_NE(services.DebugDraw(), nullptr);
        EXPECT_EQ(KTLevelDebugDraw::Current(), services.DebugDraw());
        services.DeleteConsole();
        EXPECT_EQ(services.DebugDraw(), nullptr);
        EXPECT_EQ(KTLevelDebugDraw::Current(), nullptr);
        // A mission left without its console's end takes the kit with the services.
        services.GiveConsoleWorld();
        EXPECT_NE(KTLevelDebugDraw::Current(), nullptr);
    }
    EXPECT_EQ(KTLevelDebugDraw::Current(), nullptr);
    KTCheatConsole::DeleteInstance();
    screen.reset();
    QFDrawManager::ClearPixelFormatSetting();
}
