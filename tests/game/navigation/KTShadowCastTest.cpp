// The shadow viewer's casting from the eye and its edge table: the projection of a corner onto
// the plane, the exits out of reach and their closing along the window, the edges, counters and
// events that the scan reads, and the pools they come from.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QFLibNG/QFTriangle.h"
#include "game/navigation/KTShadowPolygon.h"

namespace {

// A viewer with a current target of that map box and pixel window, the view box at the origin
// given, the eye at its height over the plane.
struct CastFixture {
    KTShadowPolygon viewer;
    KTShadowTarget target;

    CastFixture(const QFVector3& eye, float height, const QFGeoBoundingBox2D& mapBox,
                const QFGeoBoundingBox2D& windowBox, QFGeoPoint2D origin = QFGeoPoint2D(0, 0))
    {
        viewer.eye = eye;
        viewer.eyePoint = QFGeoPoint2D(eye.x, eye.y);
        viewer.eyeHeight = height;
        viewer.viewBox = QFGeoBoundingBox2D(origin, QFGeoPoint2D(origin.x + 1000, origin.y + 1000));
        target.mapBox = mapBox;
        target.windowBox = windowBox;
        viewer.currentTarget = &target;
        viewer.window[0] = static_cast<int32_t>(windowBox.min.x);
        viewer.window[1] = static_cast<int32_t>(windowBox.max.x);
        viewer.window[2] = static_cast<int32_t>(windowBox.min.y);
        viewer.window[3] = static_cast<int32_t>(windowBox.max.y);
        viewer.windingCounts[0] = viewer.windingCounts[1] = 1;
    }
    ~CastFixture() { viewer.currentTarget = nullptr; }
};

// What the edge table holds: each edge's ends, closing and counter; each event; the counters.
std::string Table(const KTShadowPolygon& viewer)
{
    std::string text;
    for (const KTShadowEdge* e : viewer.edges)
        text += "edge " + std::to_string(e->x0) + "," + std::to_string(e->y0) + " " + std::to_string(e->x1) +
                "," + std::to_string(e->y1) + (e->closing ? " closing" : "") + (e->upper ? " upper" : "") +
                "\n";
    for (const KTShadowEvent* e : viewer.events)
        text += "event " + std::to_string(e->kind) + "/" + std::to_string(e->type) + " at " +
                std::to_string(e->column) + " counter " + std::to_string(e->counterIndex) + "\n";
    text +=
        "counts " + std::to_string(viewer.windingCounts[0]) + " " + std::to_string(viewer.windingCounts[1]);
    return text;
}

KTShadowCastPolygon* Polygon(std::initializer_list<QFVector3> points)
{
    auto* polygon = new KTShadowCastPolygon;
    for (const QFVector3& p : points) polygon->Append(p);
    return polygon;
}

struct Item {
    KTShadowObstacleItem item;
    ~Item()
    {
        for (uint32_t i = 0; i < item.castPolygons.Count(); ++i)
            delete item.castPolygons.At(static_cast<int32_t>(i));
    }
};

const QFGeoBoundingBox2D MapBox(0, 0, 400, 300);
const QFGeoBoundingBox2D Window(0, 0, 500, 300);

TEST(KTShadowProjectPoint, EveryCaseOfTheTable)
{
    // The eye at (100, 100), 50 over the plane from above, 20 under it from below.
    struct Case {
        const char* what;
        bool fromAbove;
        QFVector3 corner;
        bool project;
        uint8_t code;
        QFGeoPoint2D out;  // (-1, -1): left as it was
    } cases[] = {
        {"on the plane", true, {120, 110, 0}, true, 0, {120, 110}},
        {"on the plane, from below", false, {120, 110, 0}, true, 0, {120, 110}},
        {"within 0.5 of the eye", true, {120, 110, 50.4f}, true, 3, {-1, -1}},
        {"within 0.5 below the eye", true, {120, 110, 49.6f}, true, 3, {-1, -1}},
        {"under the plane", true, {120, 110, -5}, true, 0, {120, 110}},
        {"above the eye, mirrored", true, {120, 100, 60}, true, 2, {0, 100}},
        {"above the eye, not asked", true, {120, 100, 60}, false, 2, {-1, -1}},
        {"between", true, {120, 110, 25}, true, 0, {140, 120}},
        {"10000 in x is reached", true, {5100, 100, 25}, true, 0, {10100, 100}},
        {"beyond 10000 in x", true, {5101, 100, 25}, true, 1, {10102, 100}},
        {"beyond 10000 to the left", true, {-4901, 100, 25}, true, 1, {-9902, 100}},
        {"from below, over the plane", false, {120, 110, 5}, true, 0, {120, 110}},
        {"from below, under the eye", false, {120, 100, -30}, true, 2, {60, 100}},
        {"from below, between", false, {120, 110, -10}, true, 0, {140, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CastFixture f(QFVector3(100, 100, 0), c.fromAbove ? 50.0f : -20.0f, MapBox, Window);
        QFGeoPoint2D out(-1, -1);
        EXPECT_EQ(f.viewer.ProjectPoint(c.corner, out, c.project, c.fromAbove), c.code);
        EXPECT_NEAR(out.x, c.out.x, 1e-2);
        EXPECT_NEAR(out.y, c.out.y, 1e-2);
    }
}

TEST(KTShadowSides, DirectionAndDominantSide)
{
    using P = KTShadowPolygon;
    struct Case {
        QFGeoVector2D v;
        uint8_t direction, dominant;
    } cases[] = {
        {{0, 1}, P::SideDown, P::SideDown},    {{0, -1}, P::SideUp, P::SideUp},
        {{0, 0}, P::SideUp, P::SideUp},        {{3, 1}, P::SideRight, P::SideRight},
        {{1, 3}, P::SideRight, P::SideDown},   {{1, -3}, P::SideRight, P::SideUp},
        {{3, -1}, P::SideRight, P::SideRight}, {{-3, 1}, P::SideLeft, P::SideLeft},
        {{-1, 3}, P::SideLeft, P::SideDown},   {{-3, -1}, P::SideLeft, P::SideLeft},
        {{-1, -3}, P::SideLeft, P::SideUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y);
        EXPECT_EQ(P::DirectionSide(c.v), c.direction);
        EXPECT_EQ(P::DominantSide(c.v), c.dominant);
    }
}

// Horizontal rays leave 10000 from the eye in x at their own row; vertical ones 100 beyond the
// target's map box at their own column.
TEST(KTShadowRayExitPoint, HorizontalAndVerticalRays)
{
    CastFixture f(QFVector3(200, 150, 0), 50.0f, MapBox, Window);
    struct Case {
        QFGeoVector2D direction;
        uint8_t side;
        QFGeoPoint2D out;
    } cases[] = {{{1, 0}, KTShadowPolygon::SideRight, {10200, 50}},
                 {{-2, 0}, KTShadowPolygon::SideLeft, {-9800, 50}},
                 {{0, -1}, KTShadowPolygon::SideUp, {100, -100}},
                 {{0, 5}, KTShadowPolygon::SideDown, {100, 400}},
                 {{1, 1}, KTShadowPolygon::SideRight, {10200, 10150}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y);
        QFGeoPoint2D out;
        EXPECT_EQ(f.viewer.RayExitPoint(out, QFGeoPoint2D(100, 50), c.direction), c.side);
        EXPECT_FLOAT_EQ(out.x, c.out.x);
        EXPECT_FLOAT_EQ(out.y, c.out.y);
    }
}

// Each row of the closing table, told by the edges it adds: the table of a viewer given those
// edges directly must be the same. TL and TR are the window's top corners.
TEST(KTShadowCloseAlongWindow, EveryRowOfTheTable)
{
    const QFGeoBoundingBox2D window(10, 20, 200, 150);
    const QFGeoPoint2D tl(10, 20), tr(200, 20);
    const QFGeoPoint2D a(60, 40), b(120, 90);  // an exit and an entry; b lies right of and under a
    using P = KTShadowPolygon;
    using Segments = std::vector<std::pair<QFGeoPoint2D, QFGeoPoint2D>>;
    struct Case {
        uint8_t fromSide;
        QFGeoPoint2D from;
        uint8_t toSide;
        QFGeoPoint2D to;
        Segments edges;
    } cases[] = {
        // An entry through the top side further right is joined directly; further left, the
        // exit runs to the top right corner and the entry comes from the top left one.
        {P::SideUp, a, P::SideUp, b, {{a, b}}},
        {P::SideUp, b, P::SideUp, a, {{b, tr}, {tl, a}}},
        {P::SideUp, a, P::SideRight, b, {{a, tr}}},
        {P::SideUp, a, P::SideDown, b, {{a, tr}}},
        {P::SideUp, a, P::SideLeft, b, {{a, tr}}},
        {P::SideRight, a, P::SideUp, b, {{tl, b}}},
        {P::SideRight, b, P::SideRight, a, {{tl, tr}}},
        {P::SideRight, a, P::SideRight, b, {}},
        {P::SideRight, a, P::SideDown, b, {}},
        {P::SideRight, a, P::SideLeft, b, {}},
        {P::SideDown, a, P::SideUp, b, {{tl, b}}},
        {P::SideDown, a, P::SideRight, b, {{tl, tr}}},
        {P::SideDown, a, P::SideDown, b, {{tl, tr}}},
        {P::SideDown, b, P::SideDown, a, {}},
        {P::SideDown, a, P::SideLeft, b, {}},
        {P::SideLeft, a, P::SideUp, b, {{tl, b}}},
        {P::SideLeft, a, P::SideRight, b, {{tl, tr}}},
        {P::SideLeft, a, P::SideDown, b, {{tl, tr}}},
        {P::SideLeft, a, P::SideLeft, b, {{tl, tr}}},
        {P::SideLeft, b, P::SideLeft, a, {}},
        {P::NoSide, a, P::SideUp, b, {}},
        {P::SideUp, a, P::NoSide, b, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.fromSide) << " to " << int(c.toSide) << ", from " << c.from.x);
        CastFixture closed(QFVector3(0, 0, 0), 50.0f, MapBox, window);
        closed.viewer.CloseAlongWindow(c.from, c.fromSide, c.to, c.toSide, 1);
        CastFixture given(QFVector3(0, 0, 0), 50.0f, MapBox, window);
        for (const auto& [p, q] : c.edges) given.viewer.AddEdge(p, q, 1);
        EXPECT_EQ(Table(closed.viewer), Table(given.viewer));
    }
    // Points within the tolerance count as equal: an entry 0.0005 left of the exit is joined.
    CastFixture nearly(QFVector3(0, 0, 0), 50.0f, MapBox, window);
    nearly.viewer.CloseAlongWindow(a, P::SideUp, QFGeoPoint2D(a.x - 0.0005f, 100), P::SideUp, 0);
    ASSERT_EQ(nearly.viewer.edges.size(), 1u);
    EXPECT_EQ(nearly.viewer.edges[0]->y0, 100);
}

TEST(KTShadowCasting, APolygonOnThePlaneGivesItsEdgesInRasterCoordinates)
{
    // The view box starts at (20, 30); a plane 20 high lifts the shadow by 20 rows.
    QFTriangle raised(QFVector3(0, 0, 20), QFVector3(100, 0, 20), QFVector3(0, 100, 20));
    raised.Update();
    struct Case {
        const QFTriangle* plane;
        int32_t top, bottom;
    } cases[] = {{nullptr, 70, 120}, {&raised, 50, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        CastFixture f(QFVector3(50, 125, 0), 50.0f, MapBox, Window, QFGeoPoint2D(20, 30));
        Item item;
        item.item.castPolygons.Append(Polygon({{100, 100, 0}, {150, 100, 0}, {150, 150, 0}, {100, 150, 0}}));
        EXPECT_TRUE(f.viewer.CastPolygons(item.item, c.plane, 0));
        // The upright sides are upright on the raster too and add nothing.
        const std::string t = std::to_string(c.top), b = std::to_string(c.bottom);
        EXPECT_EQ(Table(f.viewer), "edge 80," + t + " 130," + t + "\nedge 80," + b + " 130," + b +
                                       " closing\nevent 0/3 at 80 counter 0\nevent 0/3 at 80 counter 0\n"
                                       "event 0/4 at 130 counter 0\nevent 0/4 at 130 counter 0\ncounts 1 1");
    }
}

TEST(KTShadowCasting, APolygonWhollyOutOfReachAddsNothing)
{
    CastFixture f(QFVector3(100, 100, 0), 50.0f, MapBox, Window);
    Item item;
    // Above the eye, at its level, and far beyond in x.
    item.item.castPolygons.Append(
        Polygon({{150, 80, 60}, {170, 80, 50.2f}, {6000, 120, 25}, {150, 120, 70}}));
    EXPECT_TRUE(f.viewer.CastPolygons(item.item, nullptr, 0));
    EXPECT_EQ(Table(f.viewer), "counts 1 1");
    // A polygon whose box misses the target's map box is not looked at.
    Item away;
    away.item.castPolygons.Append(Polygon({{500, 400, 0}, {600, 400, 0}, {600, 500, 0}}));
    EXPECT_FALSE(f.viewer.PolygonMeetsTarget(*away.item.castPolygons.At(0)));
    f.viewer.CastPolygons(away.item, nullptr, 0);
    EXPECT_EQ(Table(f.viewer), "counts 1 1");
}

// A corner at the eye's height throws its shadow to infinity: the outline leaves through the
// border in the direction from the eye through the corner, here along its rows, and comes
// back the same way.
TEST(KTShadowCasting, ACornerAtTheEyesHeightLeavesThroughTheBorder)
{
    CastFixture f(QFVector3(100, 100, 0), 50.0f, MapBox, Window);
    Item item;
    item.item.castPolygons.Append(Polygon({{150, 80, 0}, {200, 100, 50}, {150, 120, 0}}));
    EXPECT_TRUE(f.viewer.CastPolygons(item.item, nullptr, 1));
    EXPECT_EQ(Table(f.viewer),
              "edge 150,80 10100,80 upper\nedge 150,120 10100,120 closing upper\n"
              "event 0/3 at 150 counter 1\nevent 0/3 at 150 counter 1\ncounts 1 1");
}

// From below the walk runs backward and every edge is on the upper counter.
TEST(KTShadowCasting, FromBelowTheWalkRunsBackward)
{
    CastFixture f(QFVector3(50, 125, 0), -20.0f, MapBox, Window);
    Item item;
    item.item.castPolygons.Append(Polygon({{100, 100, 0}, {150, 100, 0}, {150, 150, 0}, {100, 150, 0}}));
    EXPECT_TRUE(f.viewer.CastPolygonsFromBelow(item.item, nullptr));
    EXPECT_EQ(Table(f.viewer),
              "edge 100,150 150,150 upper\nedge 100,100 150,100 closing upper\n"
              "event 0/3 at 100 counter 1\nevent 0/3 at 100 counter 1\n"
              "event 0/4 at 150 counter 1\nevent 0/4 at 150 counter 1\ncounts 1 1");
}

TEST(KTShadowEdges, WhatAnEdgeAddsByWhereItLies)
{
    // The window: columns 10 to 100, rows 20 to 80.
    const QFGeoBoundingBox2D window(10, 20, 100, 80);
    struct Case {
        const char* what;
        QFGeoPoint2D p, q;
        uint8_t upper;
        std::string table;
    } cases[] = {
        {"upright", {50, 30}, {50, 70}, 0, "counts 1 1"},
        {"left of the window", {0, 30}, {9.5f, 40}, 0, "counts 1 1"},
        {"right of the window", {101, 30}, {150, 40}, 0, "counts 1 1"},
        {"under the window", {20, 81}, {60, 90}, 0, "counts 1 1"},
        {"inside",
         {30, 30},
         {60, 60},
         0,
         "edge 30,30 60,60\nevent 0/3 at 30 counter 0\nevent 0/4 at 60 counter 0\ncounts 1 1"},
        // Starting left of the window it starts active, its row moved on to the first column.
        {"from the left",
         {0, 30},
         {50, 80},
         1,
         "edge 0,30 50,80 upper\nevent 0/4 at 50 counter 1\ncounts 1 1"},
        // Ending at the last column: no end event.
        {"to the last column",
         {50, 30},
         {100, 30},
         0,
         "edge 50,30 100,30\nevent 0/3 at 50 counter 0\ncounts 1 1"},
        // Wholly at or above the top row: counter steps only.
        {"above, left to right", {5, 10}, {50, 20}, 0, "event 1/4 at 50 counter 0\ncounts 2 1"},
        {"above, right to left", {50, 20}, {5, 10}, 0, "event 1/3 at 50 counter 0\ncounts 0 1"},
        {"above, inside",
         {30, 10},
         {60, 15},
         1,
         "event 1/3 at 30 counter 1\nevent 1/4 at 60 counter 1\ncounts 1 1"},
        {"above, to the last column",
         {30, 10},
         {100, 15},
         1,
         "event 1/3 at 30 counter 1\nevent 1/4 at 100 counter 1\ncounts 1 1"},
        {"above, past the window", {30, 10}, {200, 15}, 1, "event 1/3 at 30 counter 1\ncounts 1 1"},
        // Steep edges are cut: the part above row 0 runs along row 0, the part below 1000 goes.
        {"steep from above row 0",
         {20, -40000},
         {60, 500},
         0,
         "edge 59,0 60,500\nevent 1/3 at 20 counter 0\nevent 0/3 at 59 counter 0\nevent 1/4 at 59 counter 0\n"
         "event 0/4 at 60 counter 0\ncounts 1 1"},
        {"steep below 1000",
         {20, 30},
         {90, 40000},
         0,
         "edge 20,30 21,1000\nevent 0/3 at 20 counter 0\nevent 0/4 at 21 counter 0\ncounts 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CastFixture f(QFVector3(0, 0, 0), 50.0f, MapBox, window);
        f.viewer.AddEdge(c.p, c.q, c.upper);
        EXPECT_EQ(Table(f.viewer), c.table);
    }
}

TEST(KTShadowEdges, AnEdgeStartingLeftOfTheWindowIsActiveWithItsRowMovedOn)
{
    CastFixture f(QFVector3(0, 0, 0), 50.0f, MapBox, QFGeoBoundingBox2D(10, 20, 100, 80));
    f.viewer.AddEdge(QFGeoPoint2D(0, 30), QFGeoPoint2D(50, 80), 0);
    ASSERT_EQ(f.viewer.activeEdges.size(), 1u);
    EXPECT_EQ(f.viewer.activeEdges[0]->yStep, 65536);
    EXPECT_EQ(f.viewer.activeEdges[0]->y, 40 * 65536);
    // Given right to left it closes.
    f.viewer.AddEdge(QFGeoPoint2D(50, 80), QFGeoPoint2D(0, 30), 0);
    EXPECT_EQ(f.viewer.activeEdges[1]->closing, 1);
}

// Border and opacity edges: the opposite closing convention, an end event also at the last
// column for the border, values carried along x with the ends.
TEST(KTShadowEdges, BorderAndOpacityEdges)
{
    CastFixture f(QFVector3(0, 0, 0), 50.0f, MapBox, QFGeoBoundingBox2D(10, 20, 100, 80));
    f.viewer.AddBorderEdge(QFGeoPoint2D(50, 30), QFGeoPoint2D(100, 30));
    f.viewer.AddBorderEdge(QFGeoPoint2D(60, 10), QFGeoPoint2D(60, 50));
    EXPECT_EQ(Table(f.viewer),
              "edge 50,30 100,30 closing upper\nevent 0/3 at 50 counter 0\nevent 0/4 at 100 counter 0\n"
              "counts 1 1");
    // Right to left from before the window: straight into the second slot, its values swapped.
    f.viewer.AddGradientEdge(QFGeoPoint2D(60, 40), 192, QFGeoPoint2D(0, 40), 4);
    ASSERT_NE(f.viewer.gradientEdges[1], nullptr);
    const KTShadowEdge& g = *f.viewer.gradientEdges[1];
    EXPECT_EQ(g.closing, 0);
    EXPECT_EQ(g.valueStep, (192 - 4) * 65536 / 60);
    EXPECT_EQ(g.value, 4 * 65536 + g.valueStep * 10);
    // Left to right inside the window: an event for the first slot.
    f.viewer.AddGradientEdge(QFGeoPoint2D(20, 40), 4, QFGeoPoint2D(90, 60), 4);
    ASSERT_EQ(f.viewer.events.front()->kind, KTShadowEvent::Opacity);
    EXPECT_EQ(f.viewer.events.front()->type, KTShadowEvent::Begin);
    EXPECT_EQ(f.viewer.events.front()->column, 20);
    // Ending at the first column adds nothing.
    const size_t n = f.viewer.edges.size();
    f.viewer.AddGradientEdge(QFGeoPoint2D(0, 40), 4, QFGeoPoint2D(10, 60), 4);
    EXPECT_EQ(f.viewer.edges.size(), n);
}

TEST(KTShadowRecordPool, BlocksOf500AndAResetBackToTheFirst)
{
    KTShadowRecordPool<KTShadowEdge> pool(500);
    std::vector<KTShadowEdge*> records;
    for (int i = 0; i < 500; ++i) records.push_back(pool.Allocate());
    for (int i = 0; i < 500; ++i) ASSERT_EQ(records[static_cast<size_t>(i)], pool.Base(0) + i);
    EXPECT_EQ(pool.BlockCount(), 1u);
    // The 501st record is the first of a second block of 500.
    KTShadowEdge* next = pool.Allocate();
    EXPECT_EQ(pool.BlockCount(), 2u);
    EXPECT_EQ(next, pool.Base(1));
    pool.Reset();
    EXPECT_EQ(pool.BlockCount(), 1u);
    EXPECT_EQ(pool.Allocate(), pool.Base(0));
    EXPECT_EQ(pool.Allocate(), pool.Base(0) + 1);
}

TEST(KTShadowEvents, AscendingByColumnTheNewerBeforeAnEqualOne)
{
    CastFixture f(QFVector3(0, 0, 0), 50.0f, MapBox, Window);
    const int32_t columns[] = {5, 3, 8, 5, 1, 9, 0, 3};
    uint8_t tag = 0;
    for (int32_t column : columns) {
        KTShadowEvent e;
        e.kind = KTShadowEvent::Counter;
        e.counterIndex = tag++;
        e.column = column;
        f.viewer.InsertEvent(e);
    }
    std::vector<std::pair<int32_t, int>> order;
    for (const KTShadowEvent* e : f.viewer.events) order.emplace_back(e->column, e->counterIndex);
    const std::vector<std::pair<int32_t, int>> expected{{0, 6}, {1, 4}, {3, 7}, {3, 1},
                                                        {5, 3}, {5, 0}, {8, 2}, {9, 5}};
    EXPECT_EQ(order, expected);
    // The raster's reset empties the table and the pools.
    f.viewer.ResetRaster();
    EXPECT_TRUE(f.viewer.events.empty());
    EXPECT_EQ(f.viewer.eventPool.BlockCount(), 1u);
}

}  // namespace
