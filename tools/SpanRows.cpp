/*
 * Turns rows of 16-bit pixels into one byte stream, low byte first, with no row count or row
 * offsets.
 */
#include "tools/SpanRows.h"

namespace spanrows {

std::vector<uint8_t> Build(const std::vector<Row>& rows)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    for (const Row& row : rows) {
        if (row.pixels.empty()) {
            put(0xFFFF);
            put(0xFFFF);
            continue;
        }
        put(row.first);
        // The last column is inclusive: 4 pixels from column 3 end at 6.
        put(static_cast<uint16_t>(row.first + row.pixels.size() - 1));
        for (uint16_t p : row.pixels) put(p);
    }
    return out;
}

}  // namespace spanrows
