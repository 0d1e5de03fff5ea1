// The edge table of the column scan: straight edges in pixels as 16.16 fixed-point records, the
// events by column that make an edge active or not, step a winding counter or hand over an
// opacity edge, and the two counters that stand for the edges lying wholly above the window.
#include <cstdint>

#include "QFLibNG/QFGeoLine2D.h"
#include "game/navigation/KTShadowPolygon.h"

namespace {

// Steeper edges are cut at rows 0 and SplitFloor, so that dy x 65536 fits 32 bits.
constexpr int32_t SteepRows = 32768;
constexpr float SplitFloor = 1000.0f;

// Truncation toward zero, saturated: a shadow thrown almost to infinity is still a number of
// rows (a float beyond int32 has no defined conversion).
int32_t Truncate(float v)
{
    constexpr float limit = 1073741824.0f;
    if (!(v == v)) return 0;
    if (v >= limit) return static_cast<int32_t>(limit);
    if (v <= -limit) return -static_cast<int32_t>(limit);
    return static_cast<int32_t>(v);
}

int32_t Fixed(int64_t v)
{
    // Rows live well inside 16 bits; saturate what a malformed edge would carry past 32.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

struct Ends {
    int32_t x0, y0, x1, y1;
    bool swapped;
};

Ends Order(const QFGeoPoint2D& p, const QFGeoPoint2D& q)
{
    const bool swapped = p.x > q.x;
    const QFGeoPoint2D& a = swapped ? q : p;
    const QFGeoPoint2D& b = swapped ? p : q;
    return Ends{Truncate(a.x), Truncate(a.y), Truncate(b.x), Truncate(b.y), swapped};
}

}  // namespace

void KTShadowPolygon::AddEdge(const QFGeoPoint2D& p, const QFGeoPoint2D& q, uint8_t upper)
{
    const int32_t xmin = window[0], xmax = window[1], ymin = window[2], ymax = window[3];
    const Ends e = Order(p, q);
    if (e.x0 > xmax || e.x1 < xmin || e.x0 == e.x1 || (e.y0 > ymax && e.y1 > ymax)) return;
    const uint8_t counter = upper ? 1 : 0;

    if (ymin < e.y0 || ymin < e.y1) {
        const int64_t dy = static_cast<int64_t>(e.y1) - e.y0;
        if (dy >= SteepRows || dy <= -SteepRows) {
            // A part above row 0 becomes a piece along row 0; a part below SplitFloor goes.
            const QFGeoLine2D line(p, q);
            if (p.y < 0.0f) {
                const float x = line.XAt(0.0f);
                AddEdge(QFGeoPoint2D(p.x, 0.0f), QFGeoPoint2D(x, 0.0f), upper);
                AddEdge(QFGeoPoint2D(x, 0.0f), q, upper);
            } else if (p.y > SplitFloor) {
                AddEdge(QFGeoPoint2D(line.XAt(SplitFloor), SplitFloor), q, upper);
            } else if (q.y < 0.0f) {
                const float x = line.XAt(0.0f);
                AddEdge(p, QFGeoPoint2D(x, 0.0f), upper);
                AddEdge(QFGeoPoint2D(x, 0.0f), QFGeoPoint2D(q.x, 0.0f), upper);
            } else if (q.y > SplitFloor) {
                AddEdge(p, QFGeoPoint2D(line.XAt(SplitFloor), SplitFloor), upper);
            }
            return;
        }
        KTShadowEdge* edge = edgePool.Allocate();
        edges.push_back(edge);
        edge->closing = e.swapped ? 1 : 0;
        edge->border = 0;
        edge->upper = upper;
        edge->x0 = e.x0;
        edge->y0 = e.y0;
        edge->x1 = e.x1;
        edge->y1 = e.y1;
        edge->yStep = static_cast<int32_t>(dy * 65536 / (static_cast<int64_t>(e.x1) - e.x0));
        if (xmin < e.x0) {
            edge->y = Fixed(static_cast<int64_t>(e.y0) * 65536);
            InsertEvent(KTShadowEvent{counter, KTShadowEvent::EdgeList, KTShadowEvent::Begin, edge, e.x0});
        } else {
            edge->y =
                Fixed((static_cast<int64_t>(xmin) - e.x0) * edge->yStep + static_cast<int64_t>(e.y0) * 65536);
            activeEdges.push_back(edge);
        }
        if (e.x1 < xmax)
            InsertEvent(KTShadowEvent{counter, KTShadowEvent::EdgeList, KTShadowEvent::End, edge, e.x1});
        return;
    }

    // Wholly at or above the top row: the edge only steps its counter where it begins and ends.
    if (xmin < e.x0)
        InsertEvent(KTShadowEvent{counter, KTShadowEvent::Counter,
                                  e.swapped ? KTShadowEvent::End : KTShadowEvent::Begin, nullptr, e.x0});
    else
        windingCounts[counter] = static_cast<int16_t>(windingCounts[counter] + (e.swapped ? -1 : 1));
    if (e.x1 <= xmax)
        InsertEvent(KTShadowEvent{counter, KTShadowEvent::Counter,
                                  e.swapped ? KTShadowEvent::Begin : KTShadowEvent::End, nullptr, e.x1});
}

void KTShadowPolygon::AddBorderEdge(const QFGeoPoint2D& p, const QFGeoPoint2D& q)
{
    const int32_t xmin = window[0], xmax = window[1];
    const Ends e = Order(p, q);
    if (e.x0 == e.x1) return;
    KTShadowEdge* edge = edgePool.Allocate();
    edges.push_back(edge);
    edge->closing = e.swapped ? 0 : 1;
    edge->border = 1;
    edge->upper = 1;
    edge->x0 = e.x0;
    edge->y0 = e.y0;
    edge->x1 = e.x1;
    edge->y1 = e.y1;
    const int64_t dy = static_cast<int64_t>(e.y1) - e.y0;
    edge->yStep = Fixed(dy * 65536 / (static_cast<int64_t>(e.x1) - e.x0));
    if (xmin < e.x0) {
        edge->y = Fixed(static_cast<int64_t>(e.y0) * 65536);
        InsertEvent(KTShadowEvent{0, KTShadowEvent::EdgeList, KTShadowEvent::Begin, edge, e.x0});
    } else {
        edge->y =
            Fixed((static_cast<int64_t>(xmin) - e.x0) * edge->yStep + static_cast<int64_t>(e.y0) * 65536);
        activeEdges.push_back(edge);
    }
    if (e.x1 <= xmax) InsertEvent(KTShadowEvent{0, KTShadowEvent::EdgeList, KTShadowEvent::End, edge, e.x1});
}

void KTShadowPolygon::AddGradientEdge(const QFGeoPoint2D& p, int32_t a, const QFGeoPoint2D& q, int32_t b)
{
    const int32_t xmin = window[0], xmax = window[1];
    const Ends e = Order(p, q);
    if (e.x0 == e.x1 || e.x0 > xmax || e.x1 <= xmin) return;
    const int64_t start = e.swapped ? b : a, end = e.swapped ? a : b;
    KTShadowEdge* edge = edgePool.Allocate();
    edges.push_back(edge);
    edge->closing = e.swapped ? 0 : 1;
    edge->border = 0;
    edge->x0 = e.x0;
    edge->y0 = e.y0;
    edge->x1 = e.x1;
    edge->y1 = e.y1;
    const int64_t dx = static_cast<int64_t>(e.x1) - e.x0;
    edge->yStep = Fixed((static_cast<int64_t>(e.y1) - e.y0) * 65536 / dx);
    edge->valueStep = Fixed((end - start) * 65536 / dx);
    if (xmin < e.x0) {
        edge->y = Fixed(static_cast<int64_t>(e.y0) * 65536);
        edge->value = Fixed(start * 65536);
        InsertEvent(KTShadowEvent{0, KTShadowEvent::Opacity,
                                  edge->closing ? KTShadowEvent::Begin : KTShadowEvent::End, edge, e.x0});
    } else {
        const int64_t skipped = static_cast<int64_t>(xmin) - e.x0;
        edge->y = Fixed(skipped * edge->yStep + static_cast<int64_t>(e.y0) * 65536);
        edge->value = Fixed(start * 65536 + static_cast<int64_t>(edge->valueStep) * skipped);
        gradientEdges[edge->closing ? 0 : 1] = edge;
    }
}

void KTShadowPolygon::InsertEvent(const KTShadowEvent& event)
{
    KTShadowEvent* record = eventPool.Allocate();
    *record = event;
    // A binary search that stops at the first equal column it probes.
    size_t low = 0, count = events.size(), at = events.size();
    while (count > 0) {
        const size_t half = count / 2, probe = low + half;
        const int32_t column = events[probe]->column;
        if (column == event.column) {
            at = probe;
            break;
        }
        if (column < event.column) {
            low = probe + 1;
            count -= half + 1;
            at = low;
        } else {
            count = half;
            at = probe;
        }
    }
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), record);
}
