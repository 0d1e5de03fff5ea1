#pragma once
// Writes frames in the span-row form the span decoders read: per row first x, last x (u16
// little-endian) and the stored pixels; an empty row is 0xFFFF, 0xFFFF.

#include <cstdint>
#include <vector>

namespace spanrows {

struct Row {
    uint16_t first = 0xFFFF;  // 0xFFFF with an empty pixel list: an empty row
    std::vector<uint16_t> pixels;
};

std::vector<uint8_t> Build(const std::vector<Row>& rows);

}  // namespace spanrows
