#pragma once
// Hiding the parts of a drawn frame that lie behind a foreground mask of the level: a
// checkerboard dither fixed on the screen, or an outline that keeps only the figure's left and
// right edges. The frame lies at the viewport's top-left corner; origin is where that corner is
// on the screen, in the mask's coordinates.

#include <cstddef>
#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/level/CKTMask.h"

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
// Dither and Outline for several masks in turn, giving what the one-mask calls in that order
// give, in one pass over the frame's rows: each row's covered pixels are gathered as bit words
// from every mask and written once.
void DitherAll(const CKTMask* const* masks, size_t count, const QFViewport& viewport,
               const QFGeoPoint2D& origin, uint32_t width, uint32_t height);
void OutlineAll(const CKTMask* const* masks, size_t count, const QFViewport& viewport,
                const QFGeoPoint2D& origin, uint32_t width, uint32_t height, uint16_t colour,
                uint16_t shadow);

}  // namespace KTSpriteMasking

#include <vector>

// The covered flags (1 covered, 0 not) of the overlap's columns in the mask row that starts at
// offset; the offset of the next row. Runs wholly before the overlap are skipped unread.
size_t KTSpriteMaskingCoveredRow(const CKTMask& mask, size_t offset, const KTSpriteMasking::Overlap& overlap,
                                 uint8_t* flags);
// Whether the row writes may use AVX-512 where the processor has it (the default); false keeps
// them to SSE2, so that tests can hold both ways to the same pixels. Answers the former setting.
bool KTSpriteMaskingWideWrites(bool enable);
// The offset of the overlap's first row.
size_t KTSpriteMaskingFirstRow(const CKTMask& mask, const KTSpriteMasking::Overlap& overlap);

template <class Covered>
void KTSpriteMasking::ForEachCovered(const CKTMask& mask, const Overlap& overlap, Covered&& covered)
{
    if (overlap.Empty()) return;
    std::vector<uint8_t> flags(overlap.columns);
    size_t offset = KTSpriteMaskingFirstRow(mask, overlap);
    for (uint32_t r = 0; r < overlap.rows && offset < mask.byteMap.size(); ++r) {
        offset = KTSpriteMaskingCoveredRow(mask, offset, overlap, flags.data());
        for (uint32_t c = 0; c < overlap.columns; ++c)
            if (flags[c]) covered(overlap.firstColumn + c, overlap.firstRow + r);
    }
}
