// The level painter paints the demo level's own geometry: its areas stand out from the ground,
// its walls, door leaf and blocks show where the records put them, and its masks cover what the
// picture shows standing in front. Also the small pictures and the mask byte maps it writes.
#include <gtest/gtest.h>

#include <vector>

#include "game/level/CKTMask.h"
#include "tools/LevelPainter.h"
#include "tools/MissionFiles.h"
#include "tools/PictureFiles.h"

namespace {

using fixtures::Picture565;

uint16_t At(const Picture565& p, int32_t x, int32_t y) { return p.pixels[size_t(y) * p.width + size_t(x)]; }

// The covered pixels of a mask record's byte map, box row by row, as the game decodes them.
std::vector<uint8_t> Covered(const fixtures::MaskRecord& m)
{
    const std::vector<uint8_t> map(m.byteMap.begin(), m.byteMap.end());
    const uint32_t groups = (uint32_t(m.width) + 7) / 8;
    std::vector<uint8_t> out, row;
    size_t offset = 0;
    for (int32_t y = 0; y < m.height; ++y) {
        offset = CKTMask::DecodeRow(map, offset, groups, row);
        out.insert(out.end(), row.begin(), row.begin() + m.width);
    }
    return out;
}

class DemoPainting : public testing::Test {
protected:
    const fixtures::ProtoLevelRecord level = fixtures::DemoLevel();
    const fixtures::PaintedLevel painted = fixtures::PaintDemoLevel();
    const Picture565& map = painted.picture;
};

TEST_F(DemoPainting, EveryAreaOfEveryFloorStandsOutFromTheGround)
{
    ASSERT_EQ(map.width, 1024u);
    ASSERT_EQ(map.height, 768u);
    for (size_t f = 0; f < level.floors.size(); ++f)
        for (const fixtures::MotionGroupRecord& area : level.floors[f]) {
            // The middle of the area's box, and a point an eighth in from its top-left corner.
            const auto [x0, y0] = area.outline[0];
            const auto [x1, y1] = area.outline[2];
            for (const auto& [x, y] : {std::pair{(x0 + x1) / 2, (y0 + y1) / 2},
                                       std::pair{x0 + (x1 - x0) / 8, y0 + (y1 - y0) / 8}}) {
                EXPECT_NE(At(map, x, y), fixtures::paint::Ground) << "floor " << f << " at " << x << "," << y;
                EXPECT_NE(At(map, x, y), fixtures::PaintedGround(uint32_t(x), uint32_t(y)));
            }
        }
    // Outside every area: the ground.
    for (const auto& [x, y] : {std::pair{20, 20}, {480, 600}, {1000, 740}})
        EXPECT_EQ(At(map, x, y), fixtures::PaintedGround(uint32_t(x), uint32_t(y))) << x << "," << y;
}

TEST_F(DemoPainting, EveryWallShowsItsBandAndTheDoorItsLeaf)
{
    // A wall's band an eighth along it from its first end: a wall along x rises as a face above
    // its foot line, a wall along y shows as its top.
    for (size_t f = 0; f < level.floors.size(); ++f)
        for (const fixtures::MotionGroupRecord& area : level.floors[f])
            for (const auto& s : area.segments) {
                const int32_t x = s[0] + (s[2] - s[0]) / 8, y = s[1] + (s[3] - s[1]) / 8;
                const bool alongX = s[1] == s[3];
                const int32_t px = x, py = alongX ? y - fixtures::kWallFace / 2 : y;
                EXPECT_EQ(At(map, px, py), fixtures::paint::Wall)
                    << "floor " << f << " wall " << s[0] << "," << s[1] << " - " << s[2] << "," << s[3];
                // Its top edge is lit.
                if (alongX) {
                    EXPECT_EQ(At(map, px, y - fixtures::kWallFace), fixtures::paint::WallTop);
                }
            }
    // The walls open where the doors are: the door between rooms A and B shows no wall band.
    EXPECT_NE(At(map, 448, 256 - 20), fixtures::paint::Wall);
    // The real door's leaf fills the patch's closed footprint.
    const fixtures::PatchRecord door = fixtures::DemoPatches().front();
    ASSERT_TRUE(door.realDoor);
    const auto [lx0, ly0] = door.states[0].sectors[0][0];
    const auto [lx1, ly1] = door.states[0].sectors[0][2];
    for (int32_t y = ly0 + 1; y < ly1 - 1; y += 5)
        for (int32_t x = lx0 + 1; x < lx1 - 1; x += 5)
            ASSERT_EQ(At(map, x, y), fixtures::paint::DoorLeaf) << x << "," << y;
}

TEST_F(DemoPainting, ThePaintingIsTheSameEveryTime)
{
    const fixtures::PaintedLevel again = fixtures::PaintDemoLevel();
    EXPECT_EQ(again.picture.pixels, map.pixels);
    ASSERT_EQ(again.masks.size(), painted.masks.size());
    for (size_t i = 0; i < again.masks.size(); ++i)
        EXPECT_EQ(again.masks[i].byteMap, painted.masks[i].byteMap);
}

// The masks: one for each area's south wall, on its floor, and one for the pillar bound to its
// sight obstacle; each covers exactly what the picture paints there.
TEST_F(DemoPainting, TheMasksCoverTheSouthWallsAndThePillarAsPainted)
{
    size_t walls = 0;
    const fixtures::MaskRecord* pillar = nullptr;
    for (const fixtures::MaskRecord& m : painted.masks) {
        if (!m.obstacles.empty()) {
            pillar = &m;
            continue;
        }
        ++walls;
        ASSERT_EQ(m.outline1.size(), 2u);
        EXPECT_EQ(m.outline1[0].second, m.outline1[1].second) << "a wall along x";
        EXPECT_EQ(m.y + m.height, m.outline1[0].second + fixtures::kWallThickness / 2);
        const std::vector<uint8_t> covered = Covered(m);
        for (int32_t y = 0; y < m.height; ++y)
            for (int32_t x = 0; x < m.width; ++x) {
                if (!covered[size_t(y) * size_t(m.width) + size_t(x)]) continue;
                const uint16_t c = At(map, m.x + x, m.y + y);
                // Floor 1 lies under floor 0: its wall is where room A's is. A door's post
                // stands in the wall's line.
                ASSERT_TRUE(c == fixtures::paint::Wall || c == fixtures::paint::WallTop ||
                            c == fixtures::paint::Mortar || c == fixtures::paint::DoorFrame)
                    << m.x + x << "," << m.y + y;
            }
    }
    size_t south = 0;
    for (const auto& floor : level.floors) south += floor.size();
    EXPECT_EQ(walls, south);
    ASSERT_NE(pillar, nullptr);
    EXPECT_EQ(pillar->obstacles, (std::vector<uint16_t>{1}));
    EXPECT_TRUE(pillar->flags & 1) << "figures walking behind meet it";
    // The pillar's footprint (300, 300), (320, 300), (320, 320) and its top 80 above: its mask
    // reaches from the top's picture to its foot, and covers what is painted as the block.
    EXPECT_EQ(pillar->y, 300 - 80);
    EXPECT_EQ(pillar->y + pillar->height, 320);
    // The same level without its blocks: every covered pixel is one the blocks changed.
    fixtures::ProtoLevelRecord bare = level;
    bare.obstacles.clear();
    const Picture565 floor = fixtures::PaintLevel(bare, fixtures::DemoLevelZones(), 1024, 768).picture;
    const std::vector<uint8_t> covered = Covered(*pillar);
    size_t count = 0;
    for (int32_t y = 0; y < pillar->height; ++y)
        for (int32_t x = 0; x < pillar->width; ++x) {
            if (!covered[size_t(y) * size_t(pillar->width) + size_t(x)]) continue;
            ++count;
            const int32_t px = pillar->x + x, py = pillar->y + y;
            ASSERT_NE(At(map, px, py), At(floor, px, py)) << px << "," << py;
        }
    // The triangle's half of its box swept up 80 rows, and the top.
    EXPECT_GT(count, 20u * 80u);
}

TEST(LevelPainter, AMaskByteMapDecodesToThePixelsItWasMadeOf)
{
    struct Case {
        const char* what;
        uint16_t width, height;
        std::vector<uint8_t> pixels;
    };
    std::vector<Case> cases = {
        {"all covered", 40, 2, std::vector<uint8_t>(80, 1)},
        {"none covered", 17, 3, std::vector<uint8_t>(51, 0)},
        {"a ragged edge", 20, 1, {}},
        {"alternating groups", 64, 1, {}},
    };
    for (int x = 0; x < 20; ++x) cases[2].pixels.push_back(x < 13);
    for (int x = 0; x < 64; ++x) cases[3].pixels.push_back((x / 8) % 2 == 0 || x == 9);
    for (const Case& c : cases) {
        fixtures::MaskRecord m;
        m.width = int16_t(c.width), m.height = int16_t(c.height);
        m.byteMap = fixtures::MaskByteMap(c.pixels, c.width, c.height);
        EXPECT_EQ(Covered(m), c.pixels) << c.what;
    }
}

TEST(LevelPainter, TheSmallPicturesAreTheMapsBoxMeans)
{
    // Left half white, right half black, one box of four with one black pixel in four.
    Picture565 p{16, 8, std::vector<uint16_t>(128, 0xFFFF)};
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) p.pixels[size_t(y) * 16 + size_t(x)] = 0x0000;
    p.pixels[0] = 0x0000;
    const Picture565 small = fixtures::ShrinkPicture(p, 4, 2);
    ASSERT_EQ(small.pixels.size(), 8u);
    EXPECT_EQ(small.pixels[1], 0xFFFF);
    EXPECT_EQ(small.pixels[2], 0x0000);
    // 15 white of 16: each channel's mean, rounded.
    EXPECT_EQ(small.pixels[0], (uint16_t((31 * 15 + 8) / 16) << 11) | (uint16_t((63 * 15 + 8) / 16) << 5) |
                                   uint16_t((31 * 15 + 8) / 16));
}

}  // namespace
