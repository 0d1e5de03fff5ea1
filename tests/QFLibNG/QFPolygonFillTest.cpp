/*
 * Tests the two steps of a polygon fill: PrepareEdges turns corners into a table of sloping edges,
 * and Fill walks the rows between the top and bottom row, writing source pixels or a blend with a
 * colour between the active pair. A Fill uses the table up, so each one needs a PrepareEdges
 * before it. The tests check the table itself, then the shape covered, the blend, the scales and
 * the clipping, mostly by seeing which destination pixels no longer hold the fill value.
 */
#include <gtest/gtest.h>

#include "PixelPicture.h"
#include "QFLibNG/QFPolygonFill.h"
#include "QFLibNG/QFSpanReference.h"

using pixeltest::Picture;

namespace {

// A pixel counts as written when it differs from this value, so a source picture used with such a
// check must not contain it.
constexpr uint16_t kFill = 0x0841;

// Which destination pixels a fill changed, as rows of '#' and '.'.
std::vector<std::string> Mask(Picture& p)
{
    std::vector<std::string> rows;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        for (int x = 0; x < p.width; ++x) row += p.At(x, y) != kFill ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(PolygonFill, EdgeTableOfATriangleWithAFlatTop)
{
    QFPolygonFill fill;
    const QFPolygonCorner triangle[] = {{2, 2}, {10, 2}, {6.9f, 8.5f}};
    // Corners are cut down to whole pixels, so (6.9, 8.5) becomes (6, 8). The flat top from (2, 2)
    // to (10, 2) crosses no row and gives no edge, which leaves two.
    ASSERT_TRUE(fill.PrepareEdges(triangle, 3, 0, 0));
    EXPECT_EQ(fill.EdgeCount(), 2u);
    EXPECT_EQ(fill.TopRow(), 2);
    EXPECT_EQ(fill.BottomRow(), 8);
    ASSERT_EQ(fill.ActiveCount(), 2u);
    // Active holds indexes into Edges, the left edge first. Positions are 16.16 fixed point: the
    // left edge moves 4 columns in 6 rows, 262144 / 6 = 43690 per row.
    const QFPolygonEdge& left = fill.Edges()[fill.Active()[0]];
    const QFPolygonEdge& right = fill.Edges()[fill.Active()[1]];
    EXPECT_EQ(left.currentX, 2 * 65536);
    EXPECT_EQ(left.stepX, 4 * 65536 / 6);
    EXPECT_EQ(right.currentX, 10 * 65536);
    EXPECT_EQ(right.stepX, -4 * 65536 / 6);

    // The corner at 1.5 is cut down to row 1 like the others, so this polygon has no height.
    const QFPolygonCorner one[] = {{1, 1}}, flat[] = {{1, 1}, {5, 1}, {9, 1.5f}};
    EXPECT_FALSE(fill.PrepareEdges(one, 1, 0, 0));
    EXPECT_FALSE(fill.PrepareEdges(flat, 3, 0, 0)) << "no edge leaves the row";
    EXPECT_FALSE(fill.PrepareEdges(triangle, 3, 40000, 0)) << "beyond 16.16";
    // The offset moves the corners: 2 + 1.75 = 3.75 gives row 3, cut down and not rounded to 4.
    ASSERT_TRUE(fill.PrepareEdges(triangle, 3, 0.5f, 1.75f));
    EXPECT_EQ(fill.TopRow(), 3);
}

// Spans cover both end columns and the rows from the top row up to, not including, the bottom
// row; corners on a scan line hand over from one pair of edges to the next.
TEST(PolygonFill, RowsAndColumnsCovered)
{
    struct Case {
        const char* what;
        std::vector<QFPolygonCorner> corners;
        std::vector<std::string> mask;
    } cases[] = {
        {"triangle with a flat top",
         {{1, 1}, {9, 1}, {5, 5}},
         {"...........", ".#########.", "..#######..", "...#####...", "....###....", "...........",
          "..........."}},
        {"diamond with side corners on a scan line",
         {{5, 0}, {9, 4}, {5, 8}, {1, 4}},
         {".....#.....", "....###....", "...#####...", "..#######..", ".#########.", "..#######..",
          "...#####...", "....###....", "..........."}},
        {"an edge whose right side lies left of its left side writes nothing",
         {{8, 1}, {8, 3}, {2, 3}, {2, 1}},
         {"...........", "..#######..", "..#######..", "...........", "..........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int h = static_cast<int>(c.mask.size());
        Picture src(11, h, 0xFFFF), dst(11, h, kFill);
        QFPolygonFill fill;
        ASSERT_TRUE(fill.PrepareEdges(c.corners.data(), c.corners.size(), 0, 0));
        // Scale 2 keeps the size and opacity 0 copies the white source, so the mask shows the
        // spans alone. In the first triangle the sides close in by one column per row: row 1
        // covers columns 1 to 9, row 4 covers 4 to 6, and row 5 is the bottom row and stays empty.
        EXPECT_TRUE(fill.Fill(src.View(), dst.View(true, 3), 2, 0, 0, 0, 0));
        EXPECT_EQ(Mask(dst), c.mask);
    }
}

TEST(PolygonFill, OpacityBlendsTowardTheColour)
{
    std::mt19937 rng(2);
    // With both end columns included and the bottom row left out, this covers columns 0 to 7 and
    // rows 0 to 3, the whole picture.
    const QFPolygonCorner square[] = {{0, 0}, {7, 0}, {7, 4}, {0, 4}};
    for (bool is565 : {true, false}) {
        Picture src(8, 4), copy(8, 4, kFill), solid(8, 4, kFill), half(8, 4, kFill);
        pixeltest::Scatter(src, rng);
        // Bit 15 is not part of a 555 pixel, so it is cleared before results are compared.
        for (auto& p : src.pixels) p &= is565 ? 0xFFFF : 0x7FFF;
        QFPolygonFill fill;
        ASSERT_TRUE(fill.PrepareEdges(square, 4, 0, 0));
        EXPECT_TRUE(fill.Fill(src.View(is565), copy.View(is565, 3), 2, 0, 0, 0x123456, 0));
        EXPECT_FALSE(fill.Fill(src.View(is565), copy.View(is565, 3), 2, 0, 0, 0x123456, 0))
            << "the table is used up";
        ASSERT_TRUE(fill.PrepareEdges(square, 4, 0, 0));
        EXPECT_TRUE(fill.Fill(src.View(is565), solid.View(is565, 3), 2, 0, 0, 0xFF8040, 256));
        ASSERT_TRUE(fill.PrepareEdges(square, 4, 0, 0));
        EXPECT_TRUE(fill.Fill(src.View(is565), half.View(is565, 3), 2, 0, 0, 0xFF8040, 128));
        // 0xFF8040 cut to 565 is red 255 / 8 = 31, green 128 / 4 = 32 and blue 64 / 8 = 8; 555 has
        // one green bit less, so green is 16.
        const uint16_t colour =
            is565 ? uint16_t((31 << 11) | (32 << 5) | 8) : uint16_t((31 << 10) | (16 << 5) | 8);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(copy.At(x, y), src.At(x, y));
                EXPECT_EQ(solid.At(x, y), colour);
                // The reference is given the colour already weighted by the opacity: 0xFF, 0x80
                // and 0x40 times 128 / 256 are 0x7F, 0x40 and 0x20.
                EXPECT_EQ(half.At(x, y), QFSpanReference::TintPixel(is565, src.At(x, y), 0x7F4020, 128));
            }
    }
}

// Scale 1 halves, 2 keeps, any other doubles, each about the origin.
TEST(PolygonFill, ScalesAboutTheOrigin)
{
    const QFPolygonCorner square[] = {{4, 2}, {8, 2}, {8, 6}, {4, 6}};  // rows 2-5, columns 4-8
    Picture src(12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) src.At(x, y) = static_cast<uint16_t>(0x100 * y + x + 1);
    // The origin is (2, 1). Kept, column 4 lands on 4 - 2 = 2. Doubled, it lands on 4 and the five
    // columns become ten, 4 to 13. Halved, it lands on 1 and five columns become two, 1 and 2.
    struct Case {
        uint32_t scale;
        int x0, y0, x1, y1;  // destination rectangle written (inclusive)
    } cases[] = {{2, 2, 1, 6, 4}, {1, 1, 0, 2, 2}, {4, 4, 2, 13, 9}, {3, 4, 2, 13, 9}, {0, 4, 2, 13, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Picture dst(16, 12, kFill);
        QFPolygonFill fill;
        ASSERT_TRUE(fill.PrepareEdges(square, 4, 0, 0));
        EXPECT_TRUE(fill.Fill(src.View(), dst.View(true, 3), c.scale, 2, 1, 0, 0));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                if (!inside) {
                    ASSERT_EQ(dst.At(x, y), kFill) << x << "," << y;
                    continue;
                }
                // The source pixel each destination pixel shows.
                const int sx = c.scale == 2 ? x + 2 : c.scale == 1 ? 2 * x + 2 : x / 2 + 2;
                // Halved, source rows 2 to 5 land on rows (y - 1) / 2 rounded down: 0, 1, 1, 2; the
                // later of two stays.
                const int halfRows[] = {2, 4, 5};
                const int sy = c.scale == 2 ? y + 1 : c.scale == 1 ? halfRows[y] : y / 2 + 1;
                EXPECT_EQ(dst.At(x, y), src.At(sx, sy)) << x << "," << y;
            }
    }
}

TEST(PolygonFill, SpansStayInsideBothSurfaces)
{
    Picture src(10, 10, 0xFFFF);
    // The corners lie beyond the source and the destination on all four sides, so the spans have
    // to be clipped against both, and the origins shift which side is cut.
    const QFPolygonCorner big[] = {{-20, -6}, {30, -4}, {25, 40}, {-8, 22}};
    for (uint32_t scale : {1u, 2u, 4u})
        for (int origin : {-7, 0, 5}) {
            Picture dst(12, 9, kFill);
            QFPolygonFill fill;
            ASSERT_TRUE(fill.PrepareEdges(big, 4, 0, 0));
            EXPECT_TRUE(fill.Fill(src.View(), dst.View(true, 3), scale, origin, origin, 0, 0));
            // The first pass counts changed words in all of dst.pixels, the second takes off those
            // found at columns 0 to 11 and rows 0 to 8. A remainder would be a write outside the
            // visible picture.
            size_t changed = 0;
            for (uint16_t p : dst.pixels) changed += p != kFill;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 12; ++x) changed -= dst.At(x, y) != kFill;
            EXPECT_EQ(changed, 0u) << "scale " << scale << " origin " << origin;
        }
}
