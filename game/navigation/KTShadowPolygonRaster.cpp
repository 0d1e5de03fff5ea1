// The shadow viewer's raster: the layer buffer filled from the level's masks, the edge table of
// each target (its outline, the sight areas that hide parts of it, its opacity edges) and the
// column scan that turns it into vertical spans.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/level/KTSectorSightArea.h"
#include "game/navigation/KTShadowPolygon.h"

namespace {

// Marks a pixel that no mask covers. Layers are stored in the same byte, so 255 cannot serve as a
// layer number.
constexpr uint8_t NoMask = 255;
// The opacity on the arc, in 1/256, and the least the eye's foot gets.
constexpr int32_t ArcOpacity = 4;
constexpr uint16_t ClosingEdgeColour = 2016;
constexpr uint16_t OpeningEdgeColour = 31;
constexpr uint16_t MarkColour = 0xFFFF;

uint16_t LayerOf(const KTShadowTarget& target)
{
    // The ground has no obstacle and shares layer 0 with any floor whose obstacle has that number.
    return target.obstacle ? static_cast<uint16_t>(target.obstacle->layer) : 0;
}

// An edge goes before its predecessor when it lies higher, or as high and on the floor's own
// counter while the predecessor is on the upper one, or as high on the same counter and less
// steep: a strict order on (y, upper, yStep).
bool Before(const KTShadowEdge* a, const KTShadowEdge* b)
{
    // Compares the full 16.16 value, not the row: 10.25 goes before 10.5 although both are in row
    // 10.
    if (a->y != b->y) return a->y < b->y;
    const bool ua = a->upper != 0, ub = b->upper != 0;
    if (ua != ub) return ub;
    return a->yStep < b->yStep;
}

// The shift rounds down, also below zero: 10.75 is stored as 704512 and gives 10, while -0.5 gives
// -1.
int32_t Row(const KTShadowEdge* edge) { return edge->y >> 16; }

// Moves a 16.16 value on by some steps; an edge carried past its end (one reaching the last
// column has no end event) saturates instead of wrapping.
void Advance(int32_t& value, int32_t step, int32_t steps)
{
    // The product is formed in 64 bits, since a steep step times the column count can leave 32
    // bits before the clamp sees it.
    const int64_t v = static_cast<int64_t>(value) + static_cast<int64_t>(step) * steps;
    value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One row of a mask's byte map: a length byte and that many bytes of runs.
class MaskRow {
public:
    MaskRow(const CKTMask& mask, uint32_t start) : m_mask(mask), m_start(start) {}
    // Rows differ in length, so a row is found by walking from the one before it. A length byte of
    // 5 at offset 20 puts the next row at 26.
    uint32_t Next() const { return m_start + 1u + m_mask.ByteAt(m_start); }

    // Calls set(first, count) for every run of covered pixels among the pixels from..from+count.
    template <class Set>
    void Covered(int32_t from, int32_t count, Set set) const
    {
        const uint32_t end = Next();
        const int32_t until = from + count;
        int32_t pixel = 0;
        for (uint32_t at = m_start + 1; at < end && pixel < until;) {
            const uint8_t header = m_mask.ByteAt(at);
            // The low seven bits count groups of 8 pixels. With the high bit set, one pattern byte
            // is repeated for all the groups; otherwise that many literal bytes follow. Header
            // 0x83 covers 24 pixels in two bytes, header 0x02 covers 16 pixels in three.
            const int32_t length = 8 * (header & 0x7F);
            const int32_t lo = std::max(pixel, from), hi = std::min(pixel + length, until);
            if (header & 0x80) {
                const uint8_t pattern = m_mask.ByteAt(at + 1);
                // A full pattern is handed over as one run, which lets the caller fill it with a
                // single memset.
                if (lo < hi && pattern == 0xFF) {
                    set(lo, hi - lo);
                } else if (lo < hi && pattern != 0) {
                    // The leftmost pixel is the highest bit. The column modulo 8 is enough to find
                    // it because runs are multiples of 8 long and the first starts at column 0.
                    for (int32_t p = lo; p < hi; ++p)
                        if (pattern & (0x80 >> (p % 8))) set(p, 1);
                }
                at += 2;
            } else {
                for (int32_t p = lo; p < hi; ++p)
                    if (m_mask.ByteAt(at + 1 + static_cast<uint32_t>((p - pixel) / 8)) & (0x80 >> (p % 8)))
                        set(p, 1);
                at += 1 + static_cast<uint32_t>(header & 0x7F);
            }
            // Moves on by the unclipped length, also for runs left of the wanted range or without
            // covered pixels, so that later runs keep their column.
            pixel += length;
        }
    }

private:
    const CKTMask& m_mask;
    uint32_t m_start;
};

}  // namespace

void KTShadowPolygon::AllocateBuffer(uint16_t width, uint16_t height)
{
    // The zeros are not the final content: 0 is a layer number. ClearRect replaces them with
    // NoMask, and it reads bufferWidth and bufferHeight, so both must be set first. A buffer with
    // a zero side stays empty, because width - 1 would give no usable box.
    layerBuffer.assign(static_cast<size_t>(width) * height, 0);
    bufferWidth = width;
    bufferHeight = height;
    if (width && height)
        ClearRect(QFGeoBoundingBox2D(
            QFGeoPoint2D(0, 0), QFGeoPoint2D(static_cast<float>(width - 1), static_cast<float>(height - 1))));
}

int32_t KTShadowPolygon::ClearRect(const QFGeoBoundingBox2D& box)
{
    if (!box.IsValid() || bufferWidth <= 0) return -1;
    // Whole 4-byte groups: the first column down to a multiple of 4, the last one included and
    // up to the next multiple, kept inside the buffer's rows.
    const int32_t x0 = std::max(0, (static_cast<int32_t>(box.min.x) / 4) * 4);
    // The box's last column is included. For columns 6 to 9 the start goes down to 4 and the end
    // is (9 + 4) / 4 * 4 = 12, so columns 4 to 11 are cleared.
    const int32_t x1 = std::min(bufferWidth, ((static_cast<int32_t>(box.max.x) + 1 + 3) / 4) * 4);
    const int32_t y0 = std::max(0, static_cast<int32_t>(box.min.y));
    const int32_t y1 = std::min(bufferHeight - 1, static_cast<int32_t>(box.max.y));
    if (x0 >= x1) return -1;
    for (int32_t y = y0; y <= y1; ++y)
        std::memset(
            &layerBuffer[static_cast<size_t>(y) * static_cast<size_t>(bufferWidth) + static_cast<size_t>(x0)],
            NoMask, static_cast<size_t>(x1 - x0));
    return -1;
}

// Must run before a scan, as ScanWith does nothing with a null writer. Without a draw manager, or
// at a depth other than 15, the 565 writers are taken. Mode 1 dithers the full and the block
// writer; the half writer is the same in both modes.
void KTShadowPolygon::SelectSpanWriters(uint8_t mode)
{
    spans555 = drawManager && drawManager->GetBitDepth() == 15;
    if (mode == 1) {
        spanWriterFull =
            spans555 ? &KTShadowPolygon::WriteSpanDithered555 : &KTShadowPolygon::WriteSpanDithered565;
        spanWriterBlock = spans555 ? &KTShadowPolygon::WriteSpanBlockDithered555
                                   : &KTShadowPolygon::WriteSpanBlockDithered565;
    } else {
        spanWriterFull = spans555 ? &KTShadowPolygon::WriteSpan555 : &KTShadowPolygon::WriteSpan565;
        spanWriterBlock =
            spans555 ? &KTShadowPolygon::WriteSpanBlock555 : &KTShadowPolygon::WriteSpanBlock565;
    }
    spanWriterHalf = spans555 ? &KTShadowPolygon::WriteSpanHalf555 : &KTShadowPolygon::WriteSpanHalf565;
}

void KTShadowPolygon::StampMasks()
{
    if (!screenBox.IsValid() || !screenBox.Intersects(viewBox)) return;
    // StampMask takes a width as max minus min, so the box needs one more column and row for its
    // last pixels to be included: 10 to 20 becomes 10 to 21, which gives 11 columns.
    screenBox.Extend(QFGeoPoint2D(screenBox.max.x + 1.0f, screenBox.max.y + 1.0f));
    const QFGeoBoundingBox2D area = screenBox.Intersection(viewBox);
    if (!area.IsValid()) return;
    // The buffer's origin is the corner of the view, so screen coordinates are shifted by
    // viewBox.min before use. Clearing comes before the stamping, or old masks would remain
    // between the new ones.
    ClearRect(area.OffsetBack(viewBox.min));
    if (!grid) return;
    int32_t previous = -1;
    const uint32_t n = targets.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t layer = LayerOf(*targets.At(static_cast<int32_t>(i)));
        // Neighbouring targets on one layer share a single stamping; the starting value -1 equals
        // no layer. Later stamps overwrite earlier ones, so a pixel covered on several layers ends
        // with the layer that came last in the target list.
        if (layer == previous) continue;
        KTGridList<CKTMask> masks;
        grid->GatherMasksWithin(masks, layer, area);
        for (uint32_t m = 0; m < masks.Count(); ++m) {
            const CKTMask& mask = *masks.At(m);
            if (!mask.bounds.Intersects(area)) continue;
            const QFGeoBoundingBox2D inside = mask.bounds.Intersection(area);
            // The columns and rows of the mask that lie outside the area. A mask starting at
            // column 100 in an area starting at 130 gives dx = 30, and StampMask skips those
            // pixels in the mask's map.
            const int32_t dx = static_cast<int32_t>(inside.min.x) - static_cast<int32_t>(mask.bounds.min.x);
            const int32_t dy = static_cast<int32_t>(inside.min.y) - static_cast<int32_t>(mask.bounds.min.y);
            StampMask(mask, inside.OffsetBack(viewBox.min), dx, dy, static_cast<uint8_t>(layer));
        }
        previous = layer;
    }
}

void KTShadowPolygon::StampMask(const CKTMask& mask, const QFGeoBoundingBox2D& box, int32_t dx, int32_t dy,
                                uint8_t layer)
{
    const int32_t w = static_cast<uint16_t>(static_cast<int32_t>(box.max.x - box.min.x));
    const int32_t h = static_cast<uint16_t>(static_cast<int32_t>(box.max.y - box.min.y));
    const int32_t bx = static_cast<int32_t>(box.min.x), by = static_cast<int32_t>(box.min.y);
    uint32_t row = 0;
    // The skipped rows have to be walked through, since their offsets are known only from their
    // length bytes.
    for (int32_t r = 0; r < dy; ++r) row = MaskRow(mask, row).Next();
    for (int32_t r = 0; r < h; ++r) {
        const MaskRow line(mask, row);
        // Moves to the next row before the range check, so that a row outside the buffer is passed
        // over without losing the place in the map.
        row = line.Next();
        const int32_t y = by + r;
        // The buffer is the target surface's size; a box beyond it stamps only what it holds.
        if (y < 0 || y >= bufferHeight) continue;
        uint8_t* out = &layerBuffer[static_cast<size_t>(y) * static_cast<size_t>(bufferWidth)];
        line.Covered(dx, w, [&](int32_t first, int32_t count) {
            // The run's columns count from the mask's own left edge. With bx = 40, dx = 30 and a
            // run of 8 from column 35, the pixels 45 to 52 are filled.
            const int32_t x0 = std::max(0, bx + first - dx),
                          x1 = std::min(bufferWidth, bx + first - dx + count);
            if (x0 < x1) std::memset(out + x0, layer, static_cast<size_t>(x1 - x0));
        });
    }
}

// Uses the same layerBuffer with rows of half the width, rounded up, so its content cannot be read
// with the full-size row length. Of a mask pixel at (6, 4) the entry (3, 2) is set; pixels in odd
// rows or columns leave no trace.
void KTShadowPolygon::StampMaskHalf(const CKTMask& mask, const QFGeoBoundingBox2D& box, int32_t dx,
                                    int32_t dy, uint8_t layer)
{
    const int32_t w = static_cast<uint16_t>(static_cast<int32_t>(box.max.x - box.min.x));
    const int32_t h = static_cast<uint16_t>(static_cast<int32_t>(box.max.y - box.min.y));
    const int32_t bx = static_cast<int32_t>(box.min.x), by = static_cast<int32_t>(box.min.y);
    const int32_t halfWidth = (bufferWidth + 1) / 2, halfHeight = (bufferHeight + 1) / 2;
    uint32_t row = 0;
    for (int32_t r = 0; r < dy; ++r) row = MaskRow(mask, row).Next();
    for (int32_t r = 0; r < h; ++r) {
        const MaskRow line(mask, row);
        row = line.Next();
        const int32_t y = by + r;
        // Only the even rows and columns of the full picture, at half their position.
        if (y & 1) continue;
        const int32_t hy = (y + 1) / 2;
        // A negative row needs its own test: for y = -2 the division gives hy = 0, which would
        // pass for the first row.
        if (y < 0 || hy >= halfHeight) continue;
        uint8_t* out = &layerBuffer[static_cast<size_t>(hy) * static_cast<size_t>(halfWidth)];
        line.Covered(dx, w, [&](int32_t first, int32_t count) {
            for (int32_t p = first; p < first + count; ++p) {
                const int32_t x = bx + p - dx;
                if (x < 0 || (x & 1)) continue;
                const int32_t hx = (x + 1) / 2;
                if (hx < halfWidth) out[hx] = layer;
            }
        });
    }
}

// Fills the edge table for one target after CastTarget has set window, counters and eyeHeight.
// Points are shifted to the view's corner, the coordinates the scan works in. Edges that begin
// left of the window go straight into activeEdges, unsorted, and the rest become events.
void KTShadowPolygon::BuildTargetEdges(KTShadowTarget& target)
{
    const QFGeoVector2D origin(viewBox.min.x, viewBox.min.y);
    // The target's own outline.
    const uint32_t nc = target.clipped.PointCount();
    if (nc > 0) {
        QFGeoPoint2D p = target.clipped.Point(nc - 1);
        for (uint32_t i = 0; i < nc; ++i) {
            const QFGeoPoint2D q = target.clipped.Point(i);
            AddBorderEdge(p.Minus(origin), q.Minus(origin));
            p = q;
        }
    }

    // The sight areas of the floors that hide parts of it.
    KTGridList<KTSector> areas;
    if (grid) grid->CollectInRect(areas, 0, target.box, KTSectorSightArea::Kind);
    // Runs through the outline against its order, so the edges count with the opposite sign to
    // forward's. For three points the pairs are 0-2, 2-1 and 1-0. With both set, the floor's own
    // counter gets the same edges as the upper one.
    auto backward = [&](const KTSector& area, bool both) {
        const uint32_t n = area.outline.PointCount();
        if (n == 0) return;
        QFGeoPoint2D p = area.outline.Point(0);
        for (uint32_t k = n; k-- > 0;) {
            const QFGeoPoint2D q = area.outline.Point(k);
            AddEdge(p.Minus(origin), q.Minus(origin), 1);
            if (both) AddEdge(p.Minus(origin), q.Minus(origin), 0);
            p = q;
        }
    };
    // Touches just the upper counter, so an area entered here can take away half-colour spans but
    // leaves the full-colour ones as they are.
    auto forward = [&](const KTSector& area) {
        const uint32_t n = area.outline.PointCount();
        if (n == 0) return;
        QFGeoPoint2D p = area.outline.Point(n - 1);
        for (uint32_t k = 0; k < n; ++k) {
            const QFGeoPoint2D q = area.outline.Point(k);
            AddEdge(p.Minus(origin), q.Minus(origin), 1);
            p = q;
        }
    };
    // The own area: a floor's; the ground has none, also with the eye at or below it.
    const KTSector* own = target.obstacle ? target.obstacle->sightArea : nullptr;
    const uint16_t layer = LayerOf(target);
    auto others = [&] {
        const uint16_t layers = grid ? grid->FloorCount() : 0;
        for (uint32_t i = 0; i < areas.Count(); ++i) {
            const KTSector* area = areas.At(i);
            const auto* sight = dynamic_cast<const KTSectorSightArea*>(area);
            if (area == own || !sight || !sight->obstacle) continue;
            const uint16_t ownerLayer = static_cast<uint16_t>(sight->obstacle->layer);
            // Sight areas of lower layers are passed over, and so are those of the topmost layer,
            // where the number plus one equals the floor count. With 4 floors and a target on
            // layer 1, the owners on layers 1 and 2 remain.
            if (ownerLayer >= layer && ownerLayer + 1 != layers) forward(*area);
        }
    };
    // CastTarget has left eyeHeight at or below 0 for an eye not above the floor. The own area
    // then enters the upper counter alone, so these edges cannot bring a floor's own count from 2
    // to 0.
    if (!(eyeHeight > 0.0f)) {
        if (own) backward(*own, false);
        others();
    } else if (target.obstacle) {
        if (own) backward(*own, true);
        others();
    } else {
        for (uint32_t i = 0; i < areas.Count(); ++i) forward(*areas.At(i));
    }

    // The opacity: the most at the eye's foot, falling to the arc's.
    int32_t h = alphaMax;
    // Shrinks the peak in proportion to the radius. With alphaMax 64, a radius of half the range
    // gives 32; a radius of a thirty-second gives 2, which is raised to ArcOpacity.
    if (target.rawRadius < viewRange)
        h = std::max(ArcOpacity,
                     static_cast<int32_t>(target.rawRadius * static_cast<float>(alphaMax) / viewRange));
    const uint32_t no = target.outline.PointCount();
    if (no > 1) {
        QFGeoPoint2D p = target.outline.Point(no - 1);
        for (uint32_t i = 0; i < no; ++i) {
            const QFGeoPoint2D q = target.outline.Point(i);
            // Outline point 0 is the eye's foot. The first edge, from the last point to point 0,
            // rises to h, the second falls from h, and the others lie on the arc with the same
            // value at both ends.
            const int32_t a = i == 0 ? ArcOpacity : i == 1 ? h : ArcOpacity;
            const int32_t b = i == 0 ? h : ArcOpacity;
            AddGradientEdge(p.Minus(origin), a, q.Minus(origin), b);
            p = q;
        }
    }
    // The scan reads activeEdges from top to bottom, and the edges added above were merely
    // appended.
    SortActiveEdges();
}

// The strict order in Before is what stops equal edges from passing each other.
void KTShadowPolygon::SortActiveEdges()
{
    // Nearly sorted after each column: an insertion sort moves what moved past its neighbours,
    // and keeps equal edges in their order as the bubble passes would.
    for (size_t i = 1; i < activeEdges.size(); ++i) {
        KTShadowEdge* edge = activeEdges[i];
        size_t j = i;
        while (j > 0 && Before(edge, activeEdges[j - 1])) {
            activeEdges[j] = activeEdges[j - 1];
            --j;
        }
        activeEdges[j] = edge;
    }
}

// The new edge goes behind those of the same height and slope. The counter it belongs to is not
// compared here; SortActiveEdges settles that at the end of the column.
void KTShadowPolygon::InsertActiveEdge(KTShadowEdge* edge)
{
    auto at = std::find_if(activeEdges.begin(), activeEdges.end(), [edge](const KTShadowEdge* e) {
        return e->y > edge->y || (e->y == edge->y && e->yStep > edge->yStep);
    });
    activeEdges.insert(at, edge);
}

// An edge that is not in the list is ignored, so an end event without an active edge does no harm
// to the others.
void KTShadowPolygon::RemoveActiveEdge(KTShadowEdge* edge)
{
    auto at = std::find(activeEdges.begin(), activeEdges.end(), edge);
    if (at != activeEdges.end()) activeEdges.erase(at);
}

void KTShadowPolygon::SwapActiveEdgeWithNext(KTShadowEdge* edge)
{
    auto at = std::find(activeEdges.begin(), activeEdges.end(), edge);
    if (at != activeEdges.end() && at + 1 != activeEdges.end()) std::iter_swap(at, at + 1);
}

// Takes both surfaces or neither: if the map cannot be locked, the target is released again.
// surfacesLocked is set only when both are held, and UnlockSurfaces relies on it.
bool KTShadowPolygon::LockSurfaces()
{
    if (!drawManager || !drawManager->LockViewport(targetSurface, targetView)) return false;
    if (!drawManager->LockViewport(mapSurface, mapView)) {
        drawManager->UnlockViewport(targetView);
        return false;
    }
    surfacesLocked = true;
    return true;
}

void KTShadowPolygon::UnlockSurfaces()
{
    // Makes the call harmless when nothing is held, so the scan can make it after every column,
    // drawn or not.
    if (!surfacesLocked) return;
    drawManager->UnlockViewport(mapView);
    drawManager->UnlockViewport(targetView);
    surfacesLocked = false;
}

void KTShadowPolygon::ScanColumns(KTShadowTarget& target) { ScanWith(target, spanWriterFull, 1, false); }

void KTShadowPolygon::ScanColumnsBlock(KTShadowTarget& target)
{
    ScanWith(target, spanWriterBlock, 1, false);
}

// Steps two columns at a time, and passes true so that rows advance in twos as well.
void KTShadowPolygon::ScanColumnsHalf(KTShadowTarget& target) { ScanWith(target, spanWriterHalf, 2, true); }

// For each column the events come first, then the walk down the active edges that writes the
// spans, then the step to the next column. An edge's y is stored for the column where it begins,
// so it has to be used before it is advanced. A failed lock ends the scan.
void KTShadowPolygon::ScanWith(KTShadowTarget& target, SpanWriter writer, int32_t columnStep, bool half)
{
    if (!writer) return;
    const uint8_t layer = static_cast<uint8_t>(LayerOf(target));
    size_t nextEvent = 0;
    bool failed = false;
    for (int32_t k = window[0]; k <= window[1] && !failed; k += columnStep) {
        // Relies on events being sorted by column. With a step of 2, an event at an odd column is
        // taken up at the even one after it.
        for (; nextEvent < events.size() && events[nextEvent]->column <= k; ++nextEvent) {
            const KTShadowEvent& e = *events[nextEvent];
            if (e.kind == KTShadowEvent::EdgeList) {
                if (e.type == KTShadowEvent::Begin)
                    InsertActiveEdge(e.edge);
                else if (e.type == KTShadowEvent::End)
                    RemoveActiveEdge(e.edge);
                else if (e.type == KTShadowEvent::Swap)
                    SwapActiveEdgeWithNext(e.edge);
            } else if (e.kind == KTShadowEvent::Counter) {
                int16_t& counter = windingCounts[e.counterIndex ? 1 : 0];
                counter = static_cast<int16_t>(counter + (e.type == KTShadowEvent::Begin ? 1 : -1));
            } else if (e.kind == KTShadowEvent::Opacity) {
                gradientEdges[e.type == KTShadowEvent::Begin ? 0 : 1] = e.edge;
            }
        }

        // Copies for this column: the members hold the count from edges above the window, and the
        // walk adds the edges it passes without changing them.
        int32_t c0 = windingCounts[0], c1 = windingCounts[1];
        bool inside = false, carry = true;
        int32_t lastEnd = window[2] - 1;
        size_t next = 0;
        const KTShadowEdge* current = nullptr;
        // Moves past the next edge and updates the state for the rows below it. A border edge
        // flips inside and counts on both counters, the others on one. False means that the column
        // has no more edges.
        auto take = [&]() -> bool {
            if (next >= activeEdges.size()) return false;
            current = activeEdges[next++];
            const int32_t d = current->closing ? -1 : 1;
            if (current->border) {
                inside = !inside;
                c0 += d;
                c1 += d;
            } else if (current->upper) {
                c1 += d;
            } else {
                c0 += d;
            }
            return true;
        };
        bool opacityReady = false;
        int32_t r0 = 0, value0 = 0, opacityStep = 0;
        // A span is written only when the edge that ends it is there: a malformed table leaves
        // its open span unwritten.
        auto write = [&](int32_t first, int32_t last, bool halfColour) {
            if (last < first) return;
            if (!opacityReady) {
                if (!gradientEdges[0] || !gradientEdges[1]) return;
                // The surfaces are locked at the first span of a column, so a column without spans
                // takes no lock.
                if (!surfacesLocked && !LockSurfaces()) {
                    failed = true;
                    return;
                }
                r0 = Row(gradientEdges[0]);
                const int32_t r1 = Row(gradientEdges[1]);
                value0 = gradientEdges[0]->value;
                // The opacity runs linearly between the two gradient edges. From 64 at row 100 to
                // 4 at row 160 the step is -1 per row, in 16.16, so a span starting at row 110
                // begins with 54. Edges in the same row give step 0 instead of a division by zero.
                opacityStep = r1 == r0 ? 0 : (gradientEdges[1]->value - value0) / (r1 - r0);
                opacityReady = true;
            }
            const int32_t a =
                first <= r0 ? value0
                            : static_cast<int32_t>(value0 + static_cast<int64_t>(opacityStep) * (first - r0));
            // The writer takes no colour argument, so the fill colour members are halved for the
            // call and put back afterwards.
            const uint16_t red = fillRed, green = fillGreen, blue = fillBlue;
            if (halfColour) {
                fillRed = static_cast<uint16_t>(red / 2);
                fillGreen = static_cast<uint16_t>(green / 2);
                fillBlue = static_cast<uint16_t>(blue / 2);
            }
            (this->*writer)(layer, k, first, last, a, opacityStep);
            fillRed = red;
            fillGreen = green;
            fillBlue = blue;
        };
        // Without carry the span joins directly onto the one before. Otherwise it starts at the
        // current edge, and one row further, or two at half size, if that row has just been
        // written, so that no row is drawn twice.
        auto firstRow = [&] {
            if (!carry) return lastEnd + 1;
            const int32_t row = Row(current);
            return row == lastEnd ? row + (half ? 2 : 1) : row;
        };
        auto lastRow = [&] {
            const int32_t row = Row(current);
            // Rows at half size are even: an end at row 13 becomes 12.
            return half ? row - (row & 1) : row;
        };

        while (next < activeEdges.size() && !failed) {
            const size_t before = next;
            // carry asks for a fresh edge. When it is false, the edge that closed the last span
            // also opens the next region, so taking another would skip that region.
            if ((carry || !inside) && !take()) break;
            // Full colour where the floor's own count is 0. It is tested before the upper count,
            // so it wins where both are 0, and edges that change only the upper count are passed
            // over without ending the span.
            if (inside && c0 == 0) {
                const int32_t first = firstRow();
                bool closed = take();
                while (closed && c0 == 0 && inside) closed = take();
                if (!closed) break;
                const int32_t last = lastRow();
                write(first, last, false);
                // If the upper count is 0 below this edge, the half-colour span follows at once,
                // from lastEnd + 1, in the same round.
                carry = c1 != 0;
                lastEnd = last;
            }
            // Half colour where just the upper count is 0. This span also ends when the own count
            // reaches 0; carry is then false and the next round goes on in full colour without a
            // gap.
            if (inside && c1 == 0 && !failed) {
                const int32_t first = firstRow();
                bool closed = take();
                while (closed && c1 == 0 && c0 != 0 && inside) closed = take();
                if (!closed) break;
                const int32_t last = lastRow();
                write(first, last, true);
                carry = c0 != 0;
                lastEnd = last;
            }
            // Every round moves on by one edge at least.
            if (next == before) carry = true;
        }
        UnlockSurfaces();

        // Moves the edges to the next column by their slope. Two of them may have crossed on the
        // way, hence the sort before the next walk. The gradient edges are kept apart from
        // activeEdges and advance both row and opacity.
        for (KTShadowEdge* edge : activeEdges) Advance(edge->y, edge->yStep, columnStep);
        SortActiveEdges();
        for (KTShadowEdge* edge : gradientEdges) {
            if (!edge) continue;
            Advance(edge->y, edge->yStep, columnStep);
            Advance(edge->value, edge->valueStep, columnStep);
        }
    }
    // Drops the pointers of the applied events; the records themselves belong to eventPool.
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(nextEvent));
}

// Paints the buffer's content onto the target surface: layer 0 gives 0xFFFF, layer 3 gives 0xFFFF
// - 30, and pixels without a mask keep their picture. The box's max is exclusive here, and the
// range is cut to both the buffer and the viewport.
void KTShadowPolygon::DrawBuffer(const QFGeoBoundingBox2D& box)
{
    if (!drawManager || !box.IsValid() || layerBuffer.empty()) return;
    QFViewport view;
    if (!drawManager->LockViewport(targetSurface, view)) return;
    const int32_t x0 = std::max(0, static_cast<int32_t>(box.min.x)),
                  y0 = std::max(0, static_cast<int32_t>(box.min.y));
    const int32_t x1 =
        std::min({static_cast<int32_t>(box.max.x), bufferWidth, static_cast<int32_t>(view.width)});
    const int32_t y1 =
        std::min({static_cast<int32_t>(box.max.y), bufferHeight, static_cast<int32_t>(view.height)});
    for (int32_t y = y0; y < y1; ++y) {
        uint16_t* out = view.Row(y);
        const uint8_t* in = &layerBuffer[static_cast<size_t>(y) * static_cast<size_t>(bufferWidth)];
        for (int32_t x = x0; x < x1; ++x)
            if (in[x] != NoMask) out[x] = static_cast<uint16_t>(0xFFFF - 10 * in[x]);
    }
    drawManager->UnlockViewport(view);
}

// Draws the edges from their stored whole-pixel ends, so it shows what the table holds and not the
// outlines it came from. Counter events appear as short ticks at the top of the window; after a
// scan, those already applied are gone from the list.
void KTShadowPolygon::DrawEdges()
{
    if (!drawManager) return;
    const QFGeoBoundingBox2D shown(
        QFGeoPoint2D(static_cast<float>(window[0]), static_cast<float>(window[2])),
        QFGeoPoint2D(static_cast<float>(window[1]), static_cast<float>(window[3])));
    for (const KTShadowEdge* edge : edges) {
        const QFGeoSegment2D segment(
            QFGeoPoint2D(static_cast<float>(edge->x0), static_cast<float>(edge->y0)),
            QFGeoPoint2D(static_cast<float>(edge->x1), static_cast<float>(edge->y1)));
        const QFGeoIntersection cut = shown.ClipSegment(segment);
        if (const QFGeoSegment2D* s = cut.GetSegment())
            drawManager->DrawLine(0, s->start, s->end, edge->closing ? ClosingEdgeColour : OpeningEdgeColour);
    }
    for (const KTShadowEvent* e : events) {
        if (e->kind != KTShadowEvent::Counter) continue;
        const float x = static_cast<float>(e->column), y = static_cast<float>(window[2]);
        drawManager->DrawLine(0, QFGeoPoint2D(x, y), QFGeoPoint2D(x, y + 4.0f), MarkColour);
    }
}

// Moves the cursor forward through a stream of colour changes, 64 entries to a row. A request for
// an earlier place, or a cursor without a position, leaves everything unchanged. Afterwards the
// position points at the entry for column, which has not been applied yet.
void KTShadowPolygon::AdvanceColourCursor(KTShadowColourCursor& cursor, uint16_t row, uint16_t column)
{
    constexpr uint16_t RowEntries = 64;
    if (!cursor.position || row < cursor.row || (row == cursor.row && column < cursor.column)) return;
    const uint8_t* at = cursor.position;
    // An entry with either of its top two bits set is one byte and changes one component; without
    // them it is two bytes and sets all three.
    auto entryLength = [](const uint8_t* p) { return (p[0] & 0xC0) ? 1 : 2; };
    uint16_t from = cursor.column;
    if (row != cursor.row) {
        // Whole rows by counting entries; the colour then stands in the two bytes that end the
        // previous row.
        uint32_t entries = static_cast<uint32_t>(RowEntries - cursor.column) +
                           static_cast<uint32_t>(row - cursor.row - 1) * RowEntries;
        for (; entries > 0; --entries) at += entryLength(at);
        // Relies on a row's last entry being a two-byte one, which makes it unnecessary to decode
        // the entries that were skipped.
        const uint8_t b1 = at[-2], b2 = at[-1];
        cursor.red = static_cast<int16_t>((b1 >> 1) & 31);
        cursor.green = static_cast<int16_t>((((b1 & 1) << 4) | (((b2 >> 5) & 7) << 1)) << 1);
        cursor.blue = static_cast<int16_t>((b2 & 15) << 1);
        from = 0;
    }
    for (uint16_t c = from; c < column; ++c) {
        const uint8_t b = at[0];
        switch (b & 0xC0) {
            case 0x40:
                cursor.red = static_cast<int16_t>(b & 31);
                break;
            case 0x80:
                cursor.green = static_cast<int16_t>(b & 63);
                break;
            case 0xC0:
                cursor.blue = static_cast<int16_t>(b & 31);
                break;
            default:
                // The bytes 0x15 0x83 give red 10, green (16 + 8) * 2 = 48 and blue 3 * 2 = 6.
                // Green and blue have one bit less here than in the one-byte entries, so they are
                // doubled to the same scale.
                cursor.red = static_cast<int16_t>((b >> 1) & 31);
                cursor.green = static_cast<int16_t>((((b & 1) << 4) | (at[1] >> 4)) << 1);
                cursor.blue = static_cast<int16_t>((at[1] & 15) << 1);
                break;
        }
        at += entryLength(at);
    }
    cursor.position = at;
    cursor.row = row;
    cursor.column = column;
}
