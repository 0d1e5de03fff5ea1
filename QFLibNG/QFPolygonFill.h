#pragma once
// Copies a polygon-shaped region of one surface onto another, tinted toward a colour and scaled
// by one half, one or two, by scan conversion over an edge table in 16.16 fixed point; the
// pixels go through the SpanTint routines. One polygon is drawn at a time: the edge table and
// the active list are kept from one call to the next.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QFLibNG/QFViewport.h"

struct QFPolygonEdge {
    uint8_t done = 0;
    int32_t topX = 0, topY = 0, bottomX = 0, bottomY = 0;  // integer pixels, top the smaller row
    int32_t currentX = 0;                                  // 16.16
    int32_t stepX = 0;                                     // 16.16 per row
};

struct QFPolygonCorner {
    float x = 0, y = 0;
};

class QFPolygonFill {
public:
    // Builds the edge table of the corners, each moved by the offset and truncated to whole
    // pixels; horizontal edges get no record. False with fewer than two corners, fewer than two
    // records, an odd number of edges at the top row, or corners beyond 16.16 fixed point.
    bool PrepareEdges(const QFPolygonCorner* corners, size_t count, float offsetX, float offsetY);

    // Fills the polygon of the last PrepareEdges: each span of the source's rows from the top row up to (not
    // including) the bottom row, both end columns included, goes to the destination at
    // ((x - originX) x f / 2, (y - originY) x f / 2) with f = scale for scale 1 (half size) and 2
    // (same size) and f = 4 for any other scale (double size), each pixel
    // source x (256 - opacity) / 256 + colour x opacity / 256 (colour 0x00RRGGBB, opacity 0 to
    // 256). Spans are clipped to both viewports. The fill uses the table up: false when no
    // usable table has been prepared since the last fill.
    bool Fill(const QFViewport& source, const QFViewport& destination, uint32_t scale, int32_t originX,
              int32_t originY, uint32_t colour, uint32_t opacity);

    uint32_t EdgeCount() const { return m_edgeCount; }
    const std::vector<QFPolygonEdge>& Edges() const { return m_edges; }
    uint32_t ActiveCount() const { return m_activeCount; }
    const std::vector<uint32_t>& Active() const { return m_active; }
    int32_t TopRow() const { return m_topRow; }
    int32_t BottomRow() const { return m_bottomRow; }

private:
    void SortActive();

    uint32_t m_edgeCount = 0;
    std::vector<QFPolygonEdge> m_edges;
    uint32_t m_activeCount = 0;
    std::vector<uint32_t> m_active;
    // Rows are compared signed, so a corner above the surface cannot send the scan through
    // four billion rows.
    int32_t m_topRow = INT32_MAX;
    int32_t m_bottomRow = 0;
    bool m_ready = false;
};
