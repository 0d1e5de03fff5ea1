// The shadow viewer's raster: the span writers in both pixel formats, the layer buffer and the
// masks stamped into it, the column scan over a hand-made edge table, the colour cursor, and a
// whole scene painted and compared with its reviewed picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/navigation/KTShadowPolygon.h"
#include "game/navigation/KTShadowWorld.h"
#include "tools/ShadowScene.h"

namespace {

constexpr int32_t Opaque = 0x1000000;
constexpr uint16_t Side = 16;

// A headless draw manager in one pixel format, a map picture of one colour and a target
// surface, both Side x Side.
class Screen {
public:
    explicit Screen(uint16_t bitDepth, uint16_t mapColour565 = 0x1234, uint16_t side = Side)
    {
        QFDrawManager::SetPixelFormatSetting(bitDepth == 15 ? platform::PixelFormat16::Rgb555
                                                            : platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        EXPECT_TRUE(draw->Init(800, 600, 1));
        fixtures::Picture565 picture;
        picture.width = picture.height = side;
        picture.pixels.assign(static_cast<size_t>(side) * side, mapColour565);
        world = std::make_unique<fixtures::ShadowMapWorld>(*draw, picture);
        target = draw->CreateSurface(side, side, QFSURFACE_SYSTEMMEMORY);
        Fill(0);
    }
    ~Screen()
    {
        world.reset();
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
    }

    void Fill(uint16_t colour) { draw->Fill(target, nullptr, colour, 0); }
    uint16_t Pixel(int32_t x, int32_t y)
    {
        QFViewport v;
        EXPECT_TRUE(draw->LockViewport(target, v));
        const uint16_t p = v.Row(y)[x];
        draw->UnlockViewport(v);
        return p;
    }
    // The rows of the column that are not 0.
    std::vector<int32_t> Rows(int32_t x, int32_t height = Side)
    {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < height; ++y)
            if (Pixel(x, y) != 0) rows.push_back(y);
        return rows;
    }

    std::unique_ptr<QFDrawManager> draw;
    std::unique_ptr<fixtures::ShadowMapWorld> world;
    int32_t target = -1;
};

// A viewer set up for the screen: the writers of the mode, a buffer of the surface's size, the
// whole surface as the window.
std::unique_ptr<KTShadowPolygon> Viewer(Screen& screen, uint8_t mode, uint16_t side = Side)
{
    auto viewer = std::make_unique<KTShadowPolygon>();
    viewer->SetupRaster(mode, side, side);
    viewer->targetSurface = screen.target;
    viewer->window[0] = viewer->window[2] = 0;
    viewer->window[1] = viewer->window[3] = side - 1;
    return viewer;
}

// Writes one span through the full slot with both surfaces locked.
void Span(Screen& screen, KTShadowPolygon& viewer, uint8_t layer, int32_t x, int32_t y0, int32_t y1,
          int32_t a = Opaque, int32_t step = 0)
{
    ASSERT_TRUE(screen.draw->LockViewport(viewer.targetSurface, viewer.targetView));
    ASSERT_TRUE(screen.draw->LockViewport(viewer.mapSurface, viewer.mapView));
    (viewer.*viewer.spanWriterFull)(layer, x, y0, y1, a, step);
    screen.draw->UnlockViewport(viewer.mapView);
    screen.draw->UnlockViewport(viewer.targetView);
}

using Rows = std::vector<int32_t>;

TEST(KTShadowSpanWriters, RowsWrittenByModeAndPixelFormat)
{
    struct Case {
        uint16_t depth;
        uint8_t mode;
        uint16_t white;
    } cases[] = {{16, 0, 0xFFDF}, {16, 1, 0xFFDF}, {15, 0, 0x7FFF}, {15, 1, 0x7FFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, mode " << int(c.mode));
        Screen screen(c.depth);
        auto viewer = Viewer(screen, c.mode);
        // A one-row span draws nothing.
        Span(screen, *viewer, 1, 1, 4, 4);
        EXPECT_EQ(screen.Rows(1), Rows{});
        if (c.mode == 0) {
            Span(screen, *viewer, 1, 3, 10, 12);
            EXPECT_EQ(screen.Rows(3), (Rows{10, 11, 12}));
        } else {
            // Dithered: only the rows whose sum with the column is even.
            Span(screen, *viewer, 1, 2, 5, 11);
            Span(screen, *viewer, 1, 3, 5, 11);
            EXPECT_EQ(screen.Rows(2), (Rows{6, 8, 10}));
            EXPECT_EQ(screen.Rows(3), (Rows{5, 7, 9, 11}));
        }
        // Full opacity is the fill colour alone, green without its lowest bit.
        EXPECT_EQ(screen.Pixel(3, 11), c.white);
    }
}

TEST(KTShadowSpanWriters, TheOpacityBlendsTheMapPixel)
{
    // Half the fill colour over a map pixel of red 8, green 16, blue 4 (5-6-5), opacity steps
    // on per row.
    const uint16_t map = (8 << 11) | (16 << 5) | 4;
    Screen screen(16, map);
    auto viewer = Viewer(screen, 0);
    Span(screen, *viewer, 1, 0, 0, 2, Opaque / 2, Opaque / 4);
    auto expect = [](uint32_t a) {
        const uint32_t inv = Opaque - a;
        const uint32_t r = (((255 * a) >> 16) + ((8 * inv) >> 13)) & 0xF800;
        const uint32_t g = ((((255 * a) >> 16) + ((16 * inv) >> 14)) & 0xF800) >> 5;
        const uint32_t b = ((((255 * a) >> 16) + ((4 * inv) >> 13)) & 0xF800) >> 11;
        return static_cast<uint16_t>(r | g | b);
    };
    EXPECT_EQ(screen.Pixel(0, 0), expect(Opaque / 2));
    EXPECT_EQ(screen.Pixel(0, 1), expect(3 * Opaque / 4));
    EXPECT_EQ(screen.Pixel(0, 2), 0xFFDF);
    // No opacity: the map pixel with green's lowest bit dropped.
    Span(screen, *viewer, 1, 1, 0, 1, 0, 0);
    EXPECT_EQ(screen.Pixel(1, 0), map);
}

TEST(KTShadowSpanWriters, TheLayerBufferBlocksMasksOfTheTargetsLayerAndAbove)
{
    struct Case {
        uint8_t layer;
        Rows written;
    } cases[] = {{0, {10}}, {1, {10}}, {2, {10, 11}}, {3, {10, 11, 12}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layer));
        Screen screen(16);
        auto viewer = Viewer(screen, 0);
        // Row 10 has no mask, row 11 one of layer 1, row 12 one of layer 2.
        viewer->layerBuffer[11 * Side + 4] = 1;
        viewer->layerBuffer[12 * Side + 4] = 2;
        Span(screen, *viewer, c.layer, 4, 10, 12);
        EXPECT_EQ(screen.Rows(4), c.written);
    }
}

// The buffer's rows are bufferWidth apart, whatever the surface's width.
TEST(KTShadowSpanWriters, TheLayerBufferIsReadWithItsOwnRowLength)
{
    Screen screen(16);
    auto viewer = Viewer(screen, 0);
    viewer->AllocateBuffer(8, Side);
    viewer->layerBuffer[4 * 8 + 3] = 2;
    viewer->layerBuffer[6 * 8 + 3] = 2;
    Span(screen, *viewer, 1, 3, 4, 7);
    EXPECT_EQ(screen.Rows(3), (Rows{5, 7}));
}

// A span of a malformed table, or one reaching past the window, writes only inside.
TEST(KTShadowSpanWriters, SpansStayInsideTheWindowAndTheSurfaces)
{
    Screen screen(16);
    auto viewer = Viewer(screen, 0);
    viewer->window[2] = 2;
    viewer->window[3] = 9;
    Span(screen, *viewer, 1, 5, -40, 4000);
    EXPECT_EQ(screen.Rows(5), (Rows{2, 3, 4, 5, 6, 7, 8, 9}));
    Span(screen, *viewer, 1, Side, 0, 10);
    Span(screen, *viewer, 1, -1, 0, 10);
    viewer->window[1] = 100;
    viewer->window[3] = 100;
    Span(screen, *viewer, 1, 200, 0, 10);
    // A map picture smaller than the view: nothing is read beyond it.
    viewer->originY = 10;
    Span(screen, *viewer, 1, 6, 0, 15);
    EXPECT_EQ(screen.Rows(6), (Rows{2, 3, 4, 5}));
    // The other writers clip alike.
    ASSERT_TRUE(screen.draw->LockViewport(viewer->targetSurface, viewer->targetView));
    ASSERT_TRUE(screen.draw->LockViewport(viewer->mapSurface, viewer->mapView));
    viewer->originY = 0;
    (viewer.get()->*viewer->spanWriterBlock)(1, 7, 0, 100, Opaque, 0);
    (viewer.get()->*viewer->spanWriterHalf)(1, 31, 0, 100, Opaque, 0);
    viewer->WriteSpanEnds(1, 9, 3, 100, Opaque, 0);
    screen.draw->UnlockViewport(viewer->mapView);
    screen.draw->UnlockViewport(viewer->targetView);
    EXPECT_EQ(screen.Rows(14), (Rows{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(screen.Rows(15), screen.Rows(14));
    EXPECT_EQ(screen.Rows(9), Rows{3});
}

// The scan over a hand-made table: the border from row 2 to 13, a shadow of the floor's own
// counter from row 6 to 9. Inside the border and out of every shadow the fill colour; in the
// floor's shadow seen from the storey above, half of it.
TEST(KTShadowColumnScan, FullAndHalfSpans)
{
    Screen screen(16);
    auto viewer = Viewer(screen, 0);
    KTShadowTarget ground;
    viewer->windingCounts[0] = viewer->windingCounts[1] = 1;
    viewer->AddBorderEdge(QFGeoPoint2D(-1, 2), QFGeoPoint2D(20, 2));
    viewer->AddBorderEdge(QFGeoPoint2D(20, 13), QFGeoPoint2D(-1, 13));
    viewer->AddEdge(QFGeoPoint2D(-1, 6), QFGeoPoint2D(20, 6), 0);
    viewer->AddEdge(QFGeoPoint2D(20, 9), QFGeoPoint2D(-1, 9), 0);
    viewer->AddGradientEdge(QFGeoPoint2D(-1, 0), 256, QFGeoPoint2D(20, 0), 256);
    viewer->AddGradientEdge(QFGeoPoint2D(20, 15), 256, QFGeoPoint2D(-1, 15), 256);
    ASSERT_NE(viewer->gradientEdges[0], nullptr);
    ASSERT_NE(viewer->gradientEdges[1], nullptr);
    viewer->SortActiveEdges();
    viewer->ScanColumns(ground);
    const uint16_t full = 0xFFDF, half = 0x7BCF;  // 127 of each, green without its lowest bit
    for (int32_t x : {0, 7, 15}) {
        SCOPED_TRACE(x);
        for (int32_t y = 0; y < Side; ++y) {
            const uint16_t expected = y < 2 || y > 13 ? 0 : y >= 7 && y <= 9 ? half : full;
            EXPECT_EQ(screen.Pixel(x, y), expected) << "row " << y;
        }
    }
    // The fill colour is back to white.
    EXPECT_EQ(viewer->fillRed, 255);
    EXPECT_EQ(viewer->fillGreen, 255);
    EXPECT_EQ(viewer->fillBlue, 255);
}

// The opacity falls linearly from the first opacity edge's row to the second's; with both on
// one row every span starts with the first edge's value.
TEST(KTShadowColumnScan, TheOpacityRunsBetweenTheOpacityEdges)
{
    struct Case {
        int32_t top, bottom;
        uint16_t at5;
    } cases[] = {{0, 15, 0}, {2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom);
        Screen screen(16, 0);
        auto viewer = Viewer(screen, 0);
        KTShadowTarget ground;
        viewer->windingCounts[0] = viewer->windingCounts[1] = 1;
        viewer->AddBorderEdge(QFGeoPoint2D(-1, 0), QFGeoPoint2D(20, 0));
        viewer->AddBorderEdge(QFGeoPoint2D(20, 15), QFGeoPoint2D(-1, 15));
        // 256 at the top, 0 at the bottom.
        viewer->AddGradientEdge(QFGeoPoint2D(-1, static_cast<float>(c.top)), 256,
                                QFGeoPoint2D(20, static_cast<float>(c.top)), 256);
        viewer->AddGradientEdge(QFGeoPoint2D(20, static_cast<float>(c.bottom)), 0,
                                QFGeoPoint2D(-1, static_cast<float>(c.bottom)), 0);
        viewer->ScanColumns(ground);
        if (c.top == c.bottom) {
            // Step 0: the whole span at the first edge's opacity, the fill colour.
            EXPECT_EQ(screen.Pixel(4, 14), 0xFFDF);
        } else {
            // Rows 0 to 15 run from the fill colour to nearly the black map.
            EXPECT_EQ(screen.Pixel(4, 0), 0xFFDF);
            EXPECT_LT(screen.Pixel(4, 14) >> 11, screen.Pixel(4, 7) >> 11);
            EXPECT_LT(screen.Pixel(4, 7) >> 11, 31);
        }
    }
}

TEST(KTShadowColumnScan, ASpanWhoseClosingEdgeIsMissingIsNotWritten)
{
    Screen screen(16);
    auto viewer = Viewer(screen, 0);
    KTShadowTarget ground;
    viewer->windingCounts[0] = viewer->windingCounts[1] = 1;
    viewer->AddBorderEdge(QFGeoPoint2D(-1, 2), QFGeoPoint2D(20, 2));
    viewer->AddGradientEdge(QFGeoPoint2D(-1, 0), 256, QFGeoPoint2D(20, 0), 256);
    viewer->AddGradientEdge(QFGeoPoint2D(20, 15), 256, QFGeoPoint2D(-1, 15), 256);
    viewer->ScanColumns(ground);
    EXPECT_EQ(screen.Rows(4), Rows{});
    // Without opacity edges nothing is written either.
    viewer->ResetRaster();
    viewer->AddBorderEdge(QFGeoPoint2D(-1, 2), QFGeoPoint2D(20, 2));
    viewer->AddBorderEdge(QFGeoPoint2D(20, 13), QFGeoPoint2D(-1, 13));
    viewer->ScanColumns(ground);
    EXPECT_EQ(screen.Rows(4), Rows{});
}

TEST(KTShadowSpanWriters, TheSlotsByModeAndPixelFormat)
{
    using P = KTShadowPolygon;
    struct Case {
        uint16_t depth;
        uint8_t mode;
        P::SpanWriter full, block, half;
    } cases[] = {
        {16, 0, &P::WriteSpan565, &P::WriteSpanBlock565, &P::WriteSpanHalf565},
        {16, 1, &P::WriteSpanDithered565, &P::WriteSpanBlockDithered565, &P::WriteSpanHalf565},
        {16, 2, &P::WriteSpan565, &P::WriteSpanBlock565, &P::WriteSpanHalf565},
        {15, 0, &P::WriteSpan555, &P::WriteSpanBlock555, &P::WriteSpanHalf555},
        {15, 1, &P::WriteSpanDithered555, &P::WriteSpanBlockDithered555, &P::WriteSpanHalf555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, mode " << int(c.mode));
        Screen screen(c.depth);
        auto viewer = Viewer(screen, c.mode);
        EXPECT_TRUE(viewer->spanWriterFull == c.full);
        EXPECT_TRUE(viewer->spanWriterBlock == c.block);
        EXPECT_TRUE(viewer->spanWriterHalf == c.half);
    }
}

// A map picture that cannot be locked ends the target's scan with the target surface given
// back; the next lock of it works.
TEST(KTShadowColumnScan, AMapPictureThatCannotBeLockedEndsTheScan)
{
    Screen screen(16);
    auto viewer = Viewer(screen, 0);
    viewer->mapSurface = 999;
    KTShadowTarget ground;
    viewer->windingCounts[0] = viewer->windingCounts[1] = 1;
    viewer->AddBorderEdge(QFGeoPoint2D(-1, 2), QFGeoPoint2D(20, 2));
    viewer->AddBorderEdge(QFGeoPoint2D(20, 13), QFGeoPoint2D(-1, 13));
    viewer->AddGradientEdge(QFGeoPoint2D(-1, 0), 256, QFGeoPoint2D(20, 0), 256);
    viewer->AddGradientEdge(QFGeoPoint2D(20, 15), 256, QFGeoPoint2D(-1, 15), 256);
    viewer->ScanColumns(ground);
    EXPECT_EQ(screen.Rows(0), Rows{});
    EXPECT_EQ(screen.Rows(15), Rows{});
    QFViewport v;
    EXPECT_TRUE(screen.draw->LockViewport(screen.target, v));
    screen.draw->UnlockViewport(v);
}

// The ground has no sight area of its own: with the eye at or below it, only the floors' areas
// hide parts of it, on the upper counter.
TEST(KTShadowTargetEdges, AGroundTargetUnderTheEyeWalksOnlyTheFloorsAreas)
{
    fixtures::ShadowSceneBuilder scene(8, 8);
    scene.Floor(100, 100, 200, 160, 20, 1);
    auto grid = scene.Compile();
    KTShadowPolygon viewer;
    viewer.viewBox = QFGeoBoundingBox2D(0, 0, 511, 511);
    viewer.viewRange = 300;
    KTShadowTarget ground;
    ground.box = QFGeoBoundingBox2D(0, 0, 400, 400);
    ground.windowBox = ground.box;
    for (QFGeoPoint2D p :
         {QFGeoPoint2D(0, 0), QFGeoPoint2D(400, 0), QFGeoPoint2D(400, 400), QFGeoPoint2D(0, 400)})
        ground.clipped.Add(p);
    ground.outline = ground.clipped;
    ground.rawRadius = 300;
    viewer.window[0] = viewer.window[2] = 0;
    viewer.window[1] = viewer.window[3] = 400;
    viewer.currentTarget = &ground;
    viewer.eyeHeight = 0.0f;
    viewer.BuildTargetEdges(ground);
    int border = 0, areas = 0;
    for (const KTShadowEdge* e : viewer.edges) {
        if (e->border)
            ++border;
        else if (e->upper == 1 && e->y0 >= 80 && e->y0 <= 140)
            ++areas;
    }
    EXPECT_EQ(border, 2);
    // The floor's area, shown 20 up: its top and bottom sides.
    EXPECT_EQ(areas, 2);
    // The active edges are in row order.
    for (size_t i = 1; i < viewer.activeEdges.size(); ++i)
        EXPECT_LE(viewer.activeEdges[i - 1]->y, viewer.activeEdges[i]->y);
    viewer.currentTarget = nullptr;
}

TEST(KTShadowLayerBuffer, DrawBufferShowsTheStampedLayers)
{
    Screen screen(16);
    auto viewer = Viewer(screen, 0);
    viewer->layerBuffer[3 * Side + 2] = 0;
    viewer->layerBuffer[3 * Side + 3] = 2;
    viewer->DrawBuffer(QFGeoBoundingBox2D(QFGeoPoint2D(0, 0), QFGeoPoint2D(100, 100)));
    EXPECT_EQ(screen.Pixel(2, 3), 0xFFFF);
    EXPECT_EQ(screen.Pixel(3, 3), 0xFFFF - 20);
    EXPECT_EQ(screen.Pixel(4, 3), 0);
}

// The edge table drawn on the back buffer: closing edges green, the others blue, the counter
// steps as short white marks at the window's top.
TEST(KTShadowLayerBuffer, DrawEdgesShowsTheEdgeTable)
{
    Screen screen(16);
    auto viewer = Viewer(screen, 0);
    viewer->AddEdge(QFGeoPoint2D(2, 5), QFGeoPoint2D(10, 5), 0);
    viewer->AddEdge(QFGeoPoint2D(10, 8), QFGeoPoint2D(2, 8), 0);
    viewer->AddEdge(QFGeoPoint2D(4, -3), QFGeoPoint2D(9, -1), 0);
    screen.draw->Fill(0, nullptr, 0, 0);
    viewer->DrawEdges();
    QFViewport v;
    ASSERT_TRUE(screen.draw->LockViewport(0, v));
    EXPECT_EQ(v.Row(5)[6], 31);
    EXPECT_EQ(v.Row(8)[6], 2016);
    EXPECT_EQ(v.Row(2)[4], 0xFFFF);
    EXPECT_EQ(v.Row(2)[9], 0xFFFF);
    EXPECT_EQ(v.Row(2)[6], 0);
    screen.draw->UnlockViewport(v);
}

// The masks of each target's layer, stamped under the screen box once per layer; a mask of a
// layer no target has stays out.
TEST(KTShadowLayerBuffer, TheMasksOfTheTargetsLayersAreStamped)
{
    Screen screen(16, 0x1234, 256);
    fixtures::ShadowSceneBuilder scene(4, 4);
    scene.Mask(60, 60, 8, 4, std::vector<uint8_t>(32, 1), 0);
    scene.Mask(70, 60, 8, 4, std::vector<uint8_t>(32, 1), 1);
    auto grid = scene.Compile();
    auto viewer = Viewer(screen, 0, 256);
    KTShadowViewer eye;
    eye.halfAngle = 0.6f;
    eye.range = 150;
    viewer->Compute(QFGeoBoundingBox2D(0, 0, 256, 256), 0, QFVector3(40, 62, 30), eye, screen.target);
    ASSERT_EQ(viewer->targets.Count(), 1u);
    EXPECT_EQ(viewer->layerBuffer[61 * 256 + 62], 0);
    EXPECT_EQ(viewer->layerBuffer[61 * 256 + 72], 255);
    // The ground's paint stays off its own layer's mask.
    EXPECT_NE(screen.Pixel(58, 61), 0);
    EXPECT_EQ(screen.Pixel(62, 61), 0);
    EXPECT_NE(screen.Pixel(72, 61), 0);
}

TEST(KTShadowLayerBuffer, ClearRectCoversWholeGroupsOfFourInsideTheBuffer)
{
    KTShadowPolygon viewer;
    viewer.AllocateBuffer(16, 4);
    EXPECT_EQ(viewer.bufferWidth, 16);
    EXPECT_EQ(viewer.layerBuffer, std::vector<uint8_t>(64, 255));
    std::fill(viewer.layerBuffer.begin(), viewer.layerBuffer.end(), 0);
    EXPECT_EQ(viewer.ClearRect(QFGeoBoundingBox2D(QFGeoPoint2D(3, 1), QFGeoPoint2D(6, 2))), -1);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(viewer.layerBuffer[static_cast<size_t>(y * 16 + x)],
                      (y == 1 || y == 2) && x < 8 ? 255 : 0)
                << x << ", " << y;
    // Up to the buffer's last column and row, however far the box goes.
    viewer.ClearRect(QFGeoBoundingBox2D(QFGeoPoint2D(13, 3), QFGeoPoint2D(40, 9)));
    EXPECT_EQ(viewer.layerBuffer[3 * 16 + 12], 255);
    EXPECT_EQ(viewer.layerBuffer[3 * 16 + 15], 255);
    EXPECT_EQ(viewer.layerBuffer[3 * 16 + 11], 0);
}

// Covered pixels of a 32 x 6 mask: literal groups, a solid run of a pattern and an empty run.
bool Covered(int32_t x, int32_t y)
{
    if (x < 8) return (x * 7 + y * 3) % 5 < 2;
    if (x < 24) return (0xA5 >> (7 - x % 8)) & 1;
    return false;
}

std::vector<uint8_t> CoveredPixels(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixels.push_back(Covered(x, y) ? 1 : 0);
    return pixels;
}

TEST(KTShadowLayerBuffer, AMaskPartlyOutsideIsStampedFromItsFirstColumnAndRowInside)
{
    fixtures::ShadowSceneBuilder scene(4, 4);
    CKTMask* mask = scene.Mask(10, 20, 32, 6, CoveredPixels(32, 6), 0);
    auto grid = scene.Compile();
    KTShadowPolygon viewer;
    viewer.AllocateBuffer(40, 10);
    // The mask's columns 5 to 28 and rows 1 to 4 at (2, 1) of the buffer.
    viewer.StampMask(*mask, QFGeoBoundingBox2D(QFGeoPoint2D(2, 1), QFGeoPoint2D(26, 5)), 5, 1, 3);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const bool inside = x >= 2 && x < 26 && y >= 1 && y < 5;
            const uint8_t expected = inside && Covered(x - 2 + 5, y - 1 + 1) ? 3 : 255;
            EXPECT_EQ(viewer.layerBuffer[static_cast<size_t>(y * 40 + x)], expected) << x << ", " << y;
        }
    }
    // At half resolution: the even pixels of the even rows, at half their place.
    KTShadowPolygon half;
    half.AllocateBuffer(40, 10);
    half.StampMaskHalf(*mask, QFGeoBoundingBox2D(QFGeoPoint2D(2, 1), QFGeoPoint2D(26, 5)), 5, 1, 3);
    EXPECT_EQ(half.layerBuffer[1 * 20 + 5], Covered(10 - 2 + 5, 2 - 1 + 1) ? 3 : 255);
    EXPECT_EQ(half.layerBuffer[2 * 20 + 2], Covered(4 - 2 + 5, 4 - 1 + 1) ? 3 : 255);
}

TEST(KTShadowLayerBuffer, GatherMasksWithinKeepsOnlyMasksInsideTheBox)
{
    fixtures::ShadowSceneBuilder scene(8, 8);
    CKTMask* inside = scene.Mask(100, 100, 16, 8, CoveredPixels(16, 8), 0);
    scene.Mask(190, 100, 16, 8, CoveredPixels(16, 8), 0);  // across the box's edge
    scene.Mask(300, 300, 16, 8, CoveredPixels(16, 8), 0);  // outside
    scene.Mask(110, 110, 16, 8, CoveredPixels(16, 8), 1);  // another floor
    auto grid = scene.Compile();
    KTGridList<CKTMask> masks;
    grid->GatherMasksWithin(masks, 0, QFGeoBoundingBox2D(50, 50, 200, 200));
    ASSERT_EQ(masks.Count(), 1u);
    EXPECT_EQ(masks.At(0), inside);
}

// Rows of 64 entries: one byte sets one component, two bytes (00rrrrrG GGGGbbbb) all three;
// after whole rows the colour stands in the previous row's last two bytes.
TEST(KTShadowColourCursor, DecodesAHandMadeStream)
{
    std::vector<uint8_t> stream;
    auto row = [&stream](std::vector<uint8_t> head, uint8_t fill, std::vector<uint8_t> tail, int entries) {
        stream.insert(stream.end(), head.begin(), head.end());
        for (int i = 0; i < 64 - entries; ++i) stream.push_back(fill);
        stream.insert(stream.end(), tail.begin(), tail.end());
    };
    // Row 0: red 5, green 33, blue 7, then red 9 green 44 blue 10, ones, and a last two-byte
    // entry 0x07 0xA6. Row 1: blue 3, red 17, then twos.
    row({0x45, 0xA1, 0xC7, 0x13, 0x65}, 0x41, {0x07, 0xA6}, 5);
    row({0xC3, 0x51}, 0x42, {}, 2);
    KTShadowColourCursor cursor;
    cursor.position = stream.data();
    struct Step {
        uint16_t row, column;
        int16_t red, green, blue;
        ptrdiff_t position;
    } steps[] = {
        {0, 3, 5, 33, 7, 3},
        {0, 4, 9, 44, 10, 5},
        {0, 5, 1, 44, 10, 6},
        // Row 1 from its start: red 3 and blue 12 as in a two-byte entry; green from bit 0 of
        // the first byte and bits 7 to 5 of the second, then a 0 bit, shifted once.
        {1, 0, 3, 52, 12, 66},
        // Backward: unchanged.
        {0, 9, 3, 52, 12, 66},
        {1, 2, 17, 52, 3, 68},
        {1, 3, 2, 52, 3, 69},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.row << ", " << s.column);
        KTShadowPolygon::AdvanceColourCursor(cursor, s.row, s.column);
        EXPECT_EQ(cursor.red, s.red);
        EXPECT_EQ(cursor.green, s.green);
        EXPECT_EQ(cursor.blue, s.blue);
        EXPECT_EQ(cursor.position - stream.data(), s.position);
    }
}

// The reviewed picture: a lit cone over the ground from an eye at (40, 70), 30 up, looking
// east, with one wall's shadow and a raised floor; with MARROWGATE_WRITE_GOLDEN set the
// pictures are written anew.
TEST(KTShadowGolden, ALitConeWithAWallsShadowAndARaisedFloor)
{
    for (uint16_t depth : {16, 15}) {
        SCOPED_TRACE(depth);
        const uint16_t width = 200, height = 140;
        QFDrawManager::SetPixelFormatSetting(depth == 15 ? platform::PixelFormat16::Rgb555
                                                         : platform::PixelFormat16::Rgb565);
        auto draw = std::make_unique<QFDrawManager>();
        ASSERT_TRUE(draw->Init(800, 600, 1));
        {
            fixtures::ShadowSceneBuilder scene(4, 3);
            scene.Prism(90, 40, 100, 80, 0, 25);
            scene.Floor(120, 85, 180, 125, 15, 1);
            auto grid = scene.Compile();
            // A dark ground with a lighter line every 20 pixels.
            fixtures::Picture565 picture;
            picture.width = width;
            picture.height = height;
            for (uint16_t y = 0; y < height; ++y)
                for (uint16_t x = 0; x < width; ++x)
                    picture.pixels.push_back(x % 20 == 0 || y % 20 == 0 ? 0x4208 : 0x18E3);
            fixtures::ShadowMapWorld world(*draw, picture);
            const int32_t target = draw->CreateSurface(width, height, QFSURFACE_SYSTEMMEMORY);
            draw->Blit(world.MapSurface(), nullptr, target, nullptr, 0);
            KTShadowPolygon viewer;
            viewer.SetupRaster(0, width, height);
            KTShadowViewer eye;
            eye.halfAngle = 0.6f;
            eye.range = 170;
            viewer.Compute(QFGeoBoundingBox2D(0, 0, width, height), 0, QFVector3(40, 70, 30), eye, target);
            const std::string ppm = fixtures::SurfacePpm(*draw, target);
            const std::filesystem::path golden =
                std::filesystem::path(MARROWGATE_SOURCE_DIR) / "tests/game/navigation" /
                ("KTShadowGolden" + std::to_string(depth == 15 ? 555 : 565) + ".ppm");
            if (std::getenv("MARROWGATE_WRITE_GOLDEN")) {
                std::ofstream(golden, std::ios::binary) << ppm;
            }
            std::ifstream in(golden, std::ios::binary);
            ASSERT_TRUE(in) << golden;
            std::stringstream expected;
            expected << in.rdbuf();
            EXPECT_TRUE(expected.str() == ppm) << "the painted picture differs from " << golden;
            // The fill colour near the eye; half of it in the wall's shadow, where only what
            // stands a storey high is seen; none outside the cone.
            auto red = [&ppm, width](int x, int y) {
                return static_cast<uint8_t>(ppm[ppm.size() - 3u * width * height + 3u * (y * width + x)]);
            };
            const uint8_t ground = red(25, 25);
            EXPECT_EQ(ground, 24);
            EXPECT_GT(red(70, 70), red(130, 55));
            EXPECT_GT(red(130, 55), ground);
            // The raised floor is painted by its own target.
            EXPECT_GT(red(125, 105), ground);
        }
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
    }
}

}  // namespace
