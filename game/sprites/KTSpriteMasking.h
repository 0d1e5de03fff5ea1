#pragma once
// Hiding the parts of a drawn frame that lie behind a foreground mask of the level: a
// checkerboard dither fixed on the screen, or an outline that keeps only the figure's left and
// right edges. The frame lies at the viewport's top-left corner; origin is where that corner is
// on the screen, in the mask's coordinates.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"

class CKTMask;
struct QFViewport;

namespace KTSpriteMasking {

// The colour key of a viewport: 0x07C0 at depth 16, 0x03E0 otherwise.
uint16_t ColourKey(const QFViewport& viewport);

// The part of the mask over a frame of width x height at origin: mask columns from skipColumns
// (frame columns from firstColumn) for columns pixels, and the same for rows.
struct Overlap {
    uint32_t skipColumns = 0, firstColumn = 0, columns = 0;
    uint32_t skipRows = 0, firstRow = 0, rows = 0;
    bool Empty() const { return columns == 0 || rows == 0; }
};
Overlap Intersect(const CKTMask& mask, const QFGeoPoint2D& origin, uint32_t width, uint32_t height);

// Calls covered(frame x, frame y) for every covered pixel of the overlap, row by row from the
// top, left to right; whole rows and runs before the overlap are skipped unread. The overlap
// is cut to the viewport first.
template <class Covered>
void ForEachCovered(const CKTMask& mask, const Overlap& overlap, Covered&& covered);

// Every covered pixel in the odd squares of the screen's checkerboard becomes the key.
void Dither(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin, uint32_t width,
            uint32_t height);
// Covered pixels become the key, except those next to the figure's edge in their row, which
// take the colour; the shadow colour counts as the key. Viewports of depth 15 or 16 only.
void Outline(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin, uint32_t width,
             uint32_t height, uint16_t colour, uint16_t shadow);

}  // namespace KTSpriteMasking

#include "game/level/CKTMask.h"

template <class Covered>
void KTSpriteMasking::ForEachCovered(const CKTMask& mask, const Overlap& overlap, Covered&& covered)
{
    if (overlap.Empty()) return;
    const uint32_t maskWidth = static_cast<uint32_t>(mask.bounds.max.x - mask.bounds.min.x);
    const uint32_t end = overlap.skipColumns + overlap.columns;  // mask columns, exclusive
    uint32_t row = 0;
    size_t offset = 0;
    const size_t size = mask.byteMap.size();
    for (; row < overlap.skipRows && offset < size; ++row)
        offset += static_cast<size_t>(mask.ByteAt(offset)) + 1;
    for (uint32_t r = 0; r < overlap.rows && offset < size; ++r) {
        const size_t rowEnd = offset + 1 + mask.ByteAt(offset);
        size_t p = offset + 1;
        uint32_t column = 0;  // mask column of the run's first pixel
        const uint32_t y = overlap.firstRow + r;
        while (p < rowEnd && column < end && column < maskWidth) {
            const uint8_t header = mask.ByteAt(p++);
            const uint32_t run = 8u * (header & 0x7Fu);
            const bool solid = (header & 0x80u) != 0;
            const size_t data = p;
            p += solid ? 1 : (header & 0x7Fu);
            if (column + run <= overlap.skipColumns) {
                column += run;
                continue;
            }
            const uint32_t from = column > overlap.skipColumns ? column : overlap.skipColumns;
            uint32_t to = column + run < end ? column + run : end;
            if (to > maskWidth) to = maskWidth;
            const uint8_t pattern = solid ? mask.ByteAt(data) : 0;
            for (uint32_t c = from; c < to; ++c) {
                const uint8_t bits = solid ? pattern : mask.ByteAt(data + (c - column) / 8);
                if (bits & (0x80u >> (c & 7u))) covered(overlap.firstColumn + (c - overlap.skipColumns), y);
            }
            column += run;
        }
        offset = rowEnd;
    }
}
