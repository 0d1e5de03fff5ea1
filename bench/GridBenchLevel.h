#pragma once
// The level of the grid benchmarks: 4000 x 3000 (63 x 47 cells, rounded up) with 5 floors of
// 1000 random walls each, from a fixed seed.

#include <cstdint>

#include "QFLibNG/QFRandom.h"
#include "tools/LevelGridBuilder.h"

namespace gridbench {

constexpr uint32_t kColumns = 63;
constexpr uint32_t kMapRows = 47;
constexpr uint16_t kFloors = 5;
constexpr uint32_t kWallsPerFloor = 1000;
constexpr float kWidth = 4000.0f;
constexpr float kHeight = 3000.0f;

// Seeds QFRandom and adds the walls, floor after floor: wall id / kWallsPerFloor is its floor.
inline void AddWalls(fixtures::LevelGridBuilder& builder)
{
    QFSeedRandom(2024);
    for (uint16_t f = 0; f < kFloors; ++f) builder.RandomWalls(f, kWallsPerFloor, 80.0f);
}

}  // namespace gridbench
