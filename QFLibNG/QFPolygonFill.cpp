/*
 * Scan-converts a closed outline into horizontal spans and hands each one, clipped, to a tinting
 * span routine. PrepareEdges turns the corners into edge records and selects those starting at the
 * top row; Fill then walks down the rows, pairing the active edges from left to right and moving
 * each by its step. Fill uses up the positions and done marks in the table, so each fill needs its
 * own successful PrepareEdges.
 */
#include "QFLibNG/QFPolygonFill.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFSpanBlit.h"

namespace {

// 16.16 holds columns of +-32767.
constexpr float kCornerLimit = 32767.0f;

// Halves rounding down, also below zero: -3 gives -2 and -1 gives -1, where plain division would
// give -1 and 0 and pull pixels from outside the surface onto its first column.
int64_t FloorDiv2(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

// Edges at the same column are ordered by step. Two edges leaving one corner at column 0 with
// steps 0 and 65536 thus come out as left and right for the rows below.
void QFPolygonFill::SortActive()
{
    std::stable_sort(m_active.begin(), m_active.begin() + m_activeCount, [this](uint32_t a, uint32_t b) {
        const QFPolygonEdge &ea = m_edges[a], &eb = m_edges[b];
        return ea.currentX != eb.currentX ? ea.currentX < eb.currentX : ea.stepX < eb.stepX;
    });
}

bool QFPolygonFill::PrepareEdges(const QFPolygonCorner* corners, size_t count, float offsetX, float offsetY)
{
    m_edges.clear();
    m_active.clear();
    m_edgeCount = m_activeCount = 0;
    m_topRow = INT32_MAX;
    m_bottomRow = 0;
    m_ready = false;
    if (count < 2) return false;
    // One record per corner is the upper limit; only the first m_edgeCount records are in use,
    // since horizontal edges are skipped.
    m_edges.resize(count);
    m_active.resize(count);
    auto corner = [&](size_t i, int32_t& x, int32_t& y) {
        const float fx = corners[i].x + offsetX, fy = corners[i].y + offsetY;
        // Written as a negated comparison so that a NaN coordinate is refused too.
        if (!(std::fabs(fx) <= kCornerLimit) || !(std::fabs(fy) <= kCornerLimit)) return false;
        x = static_cast<int32_t>(fx);
        y = static_cast<int32_t>(fy);
        return true;
    };
    int32_t px, py;
    // Starting from the last corner makes the first edge the one that closes the outline.
    if (!corner(count - 1, px, py)) return false;
    for (size_t i = 0; i < count; ++i) {
        int32_t x, y;
        if (!corner(i, x, y)) return false;
        if (y != py) {
            m_topRow = std::min(m_topRow, y);
            m_bottomRow = std::max(m_bottomRow, y);
            QFPolygonEdge& e = m_edges[m_edgeCount++];
            e.done = 0;
            if (py < y) {
                e.topX = px, e.topY = py, e.bottomX = x, e.bottomY = y;
            } else {
                e.topX = x, e.topY = y, e.bottomX = px, e.bottomY = py;
            }
            // Fits 32 bits because of the corner limit: 32767 x 65536 is 2147418112.
            e.currentX = e.topX * 65536;
            // Columns per row in 16.16: from (0, 0) to (5, 2) the step is 5 x 65536 / 2 = 163840,
            // or 2.5 columns. The divisor is not zero, as the two rows differ.
            e.stepX = static_cast<int32_t>(int64_t{e.bottomX - e.topX} * 65536 / (e.bottomY - e.topY));
        }
        px = x;
        py = y;
    }
    if (m_edgeCount < 2) return false;
    for (uint32_t i = 0; i < m_edgeCount; ++i)
        if (m_edges[i].topY == m_topRow) m_active[m_activeCount++] = i;
    // Fill takes active edges two at a time as the left and right ends of a span, so an odd one
    // would have no partner.
    if (m_activeCount % 2) return false;
    SortActive();
    m_ready = true;
    return true;
}

bool QFPolygonFill::Fill(const QFViewport& source, const QFViewport& destination, uint32_t scale,
                         int32_t originX, int32_t originY, uint32_t colour, uint32_t opacity)
{
    if (!m_ready) return false;
    m_ready = false;
    opacity = std::min<uint32_t>(opacity, 256);
    // The colour's share is worked out once per fill, channel by channel: 0xFF at opacity 128
    // gives 127. The routine gets it with level, the source's weight out of 256.
    const uint32_t premultiplied = (((colour >> 16) & 0xFF) * opacity / 256) << 16 |
                                   (((colour >> 8) & 0xFF) * opacity / 256) << 8 |
                                   ((colour & 0xFF) * opacity / 256);
    const uint32_t level = 256 - opacity;
    const QFSpanScale spanScale = scale == 2   ? QFSpanScale::Same
                                  : scale == 1 ? QFSpanScale::Half
                                               : QFSpanScale::Double;
    // Twice the real scale, so that half size stays a whole number; FloorDiv2 takes the doubling
    // out again.
    const int64_t factor = scale == 1 || scale == 2 ? scale : 4;
    const QFSpanTintRoutine routine =
        QFSpanTables::tint[destination.bitDepth == 15 ? 1 : 0][static_cast<int>(spanScale)];

    // One span of the source row y from xl to xr, clipped to both viewports.
    auto span = [&](int64_t y, int64_t xl, int64_t xr) {
        // Edges that cross between two sorts can give a right end left of the left one; such a
        // span draws nothing.
        if (xr < xl || y < 0 || y >= source.height) return;
        const int64_t row = FloorDiv2((y - originY) * factor), column = FloorDiv2((xl - originX) * factor);
        int64_t sx = xl, n = xr - xl + 1, dx = column;
        int32_t pitch = destination.pitch;
        int64_t dy = row;
        switch (spanScale) {
            case QFSpanScale::Same: {
                // The number of pixels to drop on the left until both columns are inside: source
                // -3 with destination 2 drops 3 and starts at 0 and 5.
                const int64_t lead = std::max({int64_t{0}, -sx, -dx});
                sx += lead, dx += lead, n -= lead;
                n = std::min({n, int64_t{source.width} - sx, int64_t{destination.width} - dx});
                break;
            }
            case QFSpanScale::Half: {  // destination pixel i reads source sx + 2i
                // Counted in destination pixels, so an odd last source pixel is dropped. Source
                // rows 4 and 5 below the origin both land on row 2, the later one over the
                // earlier.
                int64_t m = n / 2;
                const int64_t lead = std::max({int64_t{0}, -dx, -FloorDiv2(sx)});
                sx += 2 * lead, dx += lead, m -= lead;
                // The last term counts the source columns left at every second pixel: width 10
                // from column 1 gives 5, for columns 1, 3, 5, 7 and 9.
                m = std::min({m, int64_t{destination.width} - dx, FloorDiv2(source.width - sx - 1) + 1});
                n = 2 * m;
                break;
            }
            case QFSpanScale::Double: {  // source pixel i covers destination dx + 2i, dx + 2i + 1
                const int64_t lead = std::max({int64_t{0}, -sx, -FloorDiv2(dx)});
                sx += lead, dx += 2 * lead, n -= lead;
                // Only whole two-pixel blocks are kept: 5 columns left in the destination take 2
                // source pixels.
                n = std::min({n, int64_t{source.width} - sx, FloorDiv2(destination.width - dx)});
                // A block row outside the destination: write the one inside twice.
                if (dy == -1)
                    dy = 0, pitch = 0;
                else if (dy == destination.height - 1)
                    pitch = 0;
                break;
            }
        }
        // Must follow the scale cases, because double size may have moved row -1 to 0.
        if (n <= 0 || dy < 0 || dy >= destination.height) return;
        routine(source.Row(static_cast<int32_t>(y)) + sx, destination.Row(static_cast<int32_t>(dy)) + dx,
                pitch, static_cast<int32_t>(n), premultiplied, level);
    };

    int64_t y = m_topRow;
    while (y < m_bottomRow) {
        // The next row at which the set of active edges changes: the nearest bottom of an active
        // edge or top of a waiting one. Up to there the pairs stay the same.
        int64_t event = INT64_MAX;
        for (uint32_t k = 0; k < m_activeCount; ++k)
            event = std::min<int64_t>(event, m_edges[m_active[k]].bottomY);
        for (uint32_t i = 0; i < m_edgeCount; ++i) {
            const QFPolygonEdge& e = m_edges[i];
            if (!e.done && e.topY > y && e.topY < event) event = e.topY;
        }
        if (event == INT64_MAX) break;  // nothing left to fill: a self-crossing outline
        for (; y < event; ++y) {
            for (uint32_t k = 0; k + 1 < m_activeCount; k += 2)
                span(y, m_edges[m_active[k]].currentX >> 16, m_edges[m_active[k + 1]].currentX >> 16);
            for (uint32_t k = 0; k < m_activeCount; ++k)
                m_edges[m_active[k]].currentX += m_edges[m_active[k]].stepX;
        }
        // An edge does not cover its bottom row, so where one edge ends and the next begins only
        // the new one counts.
        for (uint32_t i = 0; i < m_edgeCount; ++i)
            if (m_edges[i].bottomY == y) m_edges[i].done = 1;
        // Rebuilt from the whole table and sorted again, since edges may have joined, ended or
        // crossed.
        m_activeCount = 0;
        for (uint32_t i = 0; i < m_edgeCount; ++i)
            if (!m_edges[i].done && m_edges[i].topY <= y) m_active[m_activeCount++] = i;
        SortActive();
    }
    return true;
}
