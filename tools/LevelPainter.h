#pragma once
// Paints a level's ".map" picture from the records its level file is written from, so that the
// demo shows the place its geometry describes: each floor's motion areas as floor (a tile
// texture per material zone), their walls as bands with a lit top edge, the doors' frames and
// the real doors' leaves, lift shafts, the sight obstacles as raised blocks with a shadow and
// the buildings' roofs, on a dark ground. Grey zones and script zones stay invisible. Also the
// masks that cut what stands in front of a figure (the tall blocks and the areas' south walls)
// from the same strokes, and the box-filtered small pictures. Everything is deterministic: the textures come
// from fixed seeds.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/LevelZoneFiles.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"
#include "tools/ProtoLevelFiles.h"

namespace fixtures {

// The painted level's plain colours (5-6-5), for the tests that look for them.
namespace paint {
inline constexpr uint16_t Ground = 0x18E3;     // the base of the ground outside every area
inline constexpr uint16_t Wall = 0x6269;       // a wall band's face
inline constexpr uint16_t WallTop = 0xC64F;    // its lit top edge
inline constexpr uint16_t Mortar = 0x3986;     // the courses of a wall's face
inline constexpr uint16_t DoorLeaf = 0x4142;   // a real door's closed leaf, darker than its patch's frames
inline constexpr uint16_t DoorFrame = 0x4A05;  // the posts of a door's frame
inline constexpr uint16_t Shaft = 0x2126;      // a lift's shaft
inline constexpr uint16_t Rail = 0x9CF3;       // the shaft's rails
inline constexpr uint16_t BlockTop = 0xAD0F;   // the top of a raised block
inline constexpr uint16_t BlockSide = 0x738A;  // its sides
inline constexpr uint16_t Roof = 0x8945;       // a building's roof tiles
inline constexpr uint16_t RoofRidge = 0xC2C8;  // the roof's ridge and lit edge
}  // namespace paint

// How tall a wall's face shows above its foot line, and how thick a wall is.
inline constexpr int32_t kWallFace = 28;
inline constexpr int32_t kWallThickness = 8;
// Blocks at least this tall hide a figure behind them and get a mask.
inline constexpr float kMaskedBlockHeight = 40.0f;

// The ground's pixel at (x, y): the base colour and its fixed grain.
uint16_t PaintedGround(uint32_t x, uint32_t y);

struct PaintedLevel {
    Picture565 picture;
    // The masks of the tall blocks and of the south walls, on the floor they stand on.
    std::vector<MaskRecord> masks;
};

// The level's picture of that size and its masks. Floors are painted from the last to the
// first, so that the ground floor's areas show where floors lie over one another.
PaintedLevel PaintLevel(const ProtoLevelRecord& level, const LevelZonesRecord& zones, uint16_t width,
                        uint16_t height);

// The picture scaled down to width x height: each pixel the mean of the box it stands for.
Picture565 ShrinkPicture(const Picture565& picture, uint16_t width, uint16_t height);

// A mask's byte map of a box of width x height (covered: one value per pixel, rows top first):
// per row a length byte and packets of 8-pixel groups, equal groups as runs.
std::string MaskByteMap(const std::vector<uint8_t>& covered, uint16_t width, uint16_t height);

}  // namespace fixtures
