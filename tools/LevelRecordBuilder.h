#pragma once
// Writes the level's geometry records as the level readers take them: sector outlines, line
// segments, bonds, map points and repulsive points. The level file builder grows from these.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/ByteWriter.h"

namespace fixtures {

struct RepulsivePointRecord {
    float x = 0, y = 0;
    uint8_t reflex = 0;
    float ax = 0, ay = 0, bx = 0, by = 0;
    float outer = 0, slope = 0, offset = 0, inner = 0;
    uint32_t id = 0;
    uint8_t pcs = 1, soldiers = 1, civilians = 1;
};

class LevelRecordBuilder {
public:
    // u16 count, then (i16 x, i16 y) per point.
    LevelRecordBuilder& Outline(const std::vector<std::pair<int16_t, int16_t>>& points);
    // Four signed 16-bit coordinates.
    LevelRecordBuilder& Segment(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    // A segment and the two sight obstacle indexes (0xFFFF for none).
    LevelRecordBuilder& Bond(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t areaA, uint16_t areaB);
    // x, y as signed 16-bit.
    LevelRecordBuilder& MapPoint(int16_t x, int16_t y);
    // x, y, sector index, layer.
    LevelRecordBuilder& MapPointRef(int16_t x, int16_t y, uint16_t sector, uint16_t layer);
    // The 48-byte saved form.
    LevelRecordBuilder& RepulsivePoint(const RepulsivePointRecord& r);
    LevelRecordBuilder& U16(uint16_t v);
    LevelRecordBuilder& U32(uint32_t v);
    LevelRecordBuilder& Bytes(const std::string& bytes);

    const std::string& Str() const { return m_out.Str(); }

private:
    LevelRecordBuilder& F32(float v);
    ByteWriter m_out;
};

}  // namespace fixtures
