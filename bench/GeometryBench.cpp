// Segment-segment intersection and point-in-polygon against Boost.Geometry on the same random
// inputs. Ratio times each pair on the same inputs in one benchmark, interleaved, and reports
// the throughput ours / Boost: higher is better, 1.0 is as fast.

// Boost.Geometry still includes a header that Boost itself marks deprecated.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<float>;
using BSegment = bg::model::segment<BPoint>;
using BPolygon = bg::model::polygon<BPoint, false, false>;  // our winding, open outline

namespace {

// Both the number of inputs built and the bound of every pass; the passes index the vectors
// unchecked, so the constructor must fill each of them to this size.
constexpr int kCount = 4096;

// The same shapes held twice, in our types and in Boost's: index i names the same segment pair or
// point on both sides, which is what makes the counts and times comparable.
struct Inputs {
    std::vector<QFGeoSegment2D> a, b;
    std::vector<BSegment> ba, bb;
    std::vector<QFGeoPoint2D> points;
    std::vector<BPoint> bpoints;
    QFGeoVectorPolygon2D polygon;
    BPolygon bpolygon;

    Inputs()
    {
        // A fixed seed repeats the same inputs from run to run, so figures taken before and after
        // a change can be compared.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> coord(0, 100);
        for (int i = 0; i < kCount; ++i) {
            QFGeoPoint2D p[4];
            for (auto& q : p) q = QFGeoPoint2D(coord(rng), coord(rng));
            a.emplace_back(p[0], p[1]);
            b.emplace_back(p[2], p[3]);
            ba.emplace_back(BPoint(p[0].x, p[0].y), BPoint(p[1].x, p[1].y));
            bb.emplace_back(BPoint(p[2].x, p[2].y), BPoint(p[3].x, p[3].y));
            points.emplace_back(coord(rng), coord(rng));
            // Copied from the stored point, not drawn again: another draw would give Boost a
            // different point and shift everything generated after it.
            bpoints.emplace_back(points.back().x, points.back().y);
        }
        // A concave star of 32 vertices around the middle of the field.
        std::uniform_real_distribution<float> radius(20, 48);
        // The angle grows by 11.25 degrees a step, so k = 8 lies at 90 degrees, at (50, 50 + r).
        // Rising angles keep the outline from crossing itself and make it counter-clockwise, as
        // BPolygon declares. Radii of 20 to 48 keep it between 2 and 98, inside the field of the
        // random points, so some fall inside and some outside.
        for (int k = 0; k < 32; ++k) {
            const double angle = k * 2 * M_PI / 32;
            const float r = radius(rng);
            const QFGeoPoint2D v(50 + r * float(std::cos(angle)), 50 + r * float(std::sin(angle)));
            polygon.Add(v);
            bpolygon.outer().emplace_back(v.x, v.y);
        }
        // Called during setup, so whatever work it does stays out of the timed loops.
        polygon.GetConvexity();
        // Boost's algorithms expect a ring to have the winding and closure its type declares;
        // correct brings it to that form if it differs.
        bg::correct(bpolygon);
    }
};

// Built on the first call and shared by all the benchmarks. Each fetches it before its timed loop,
// so the construction is never measured.
const Inputs& Data()
{
    static const Inputs inputs;
    return inputs;
}

void SegmentIntersectOurs(benchmark::State& state)
{
    const Inputs& d = Data();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kCount; ++i) found += d.a[i].Intersect(d.b[i]).Kind() != 0;
        benchmark::DoNotOptimize(found);
    }
    // One iteration handles kCount pairs, so the reported rate is in pairs per second, not passes.
    state.SetItemsProcessed(state.iterations() * kCount);
}

void SegmentIntersectBoost(benchmark::State& state)
{
    const Inputs& d = Data();
    std::vector<BPoint> out;
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kCount; ++i) {
            // intersection appends to out, so without the clear every pair after the first hit
            // would count as found. Clearing keeps the capacity, which spares repeated
            // allocations.
            out.clear();
            bg::intersection(d.ba[i], d.bb[i], out);
            found += !out.empty();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Asks only whether the segments meet, so its counterpart is bg::intersects, which builds no
// output points.
void SegmentCrossesOurs(benchmark::State& state)
{
    const Inputs& d = Data();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kCount; ++i) found += d.a[i].Crosses(d.b[i]);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void SegmentCrossesBoost(benchmark::State& state)
{
    const Inputs& d = Data();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kCount; ++i) found += bg::intersects(d.ba[i], d.bb[i]);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PointInPolygonOurs(benchmark::State& state)
{
    const Inputs& d = Data();
    for (auto _ : state) {
        int inside = 0;
        for (int i = 0; i < kCount; ++i) inside += d.polygon.ContainsPoint(d.points[i]);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// covered_by: points on the outline count as inside, as in ours.
void PointInPolygonBoost(benchmark::State& state)
{
    const Inputs& d = Data();
    for (auto _ : state) {
        int inside = 0;
        for (int i = 0; i < kCount; ++i) inside += bg::covered_by(d.bpoints[i], d.bpolygon);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// One pass of each contender over all inputs; the counts keep the work from being dropped.
int IntersectOurs(const Inputs& d)
{
    int found = 0;
    for (int i = 0; i < kCount; ++i) found += d.a[i].Intersect(d.b[i]).Kind() != 0;
    return found;
}
// The caller owns out, so its storage lasts from one pass to the next.
int IntersectBoost(const Inputs& d, std::vector<BPoint>& out)
{
    int found = 0;
    for (int i = 0; i < kCount; ++i) {
        out.clear();
        bg::intersection(d.ba[i], d.bb[i], out);
        found += !out.empty();
    }
    return found;
}
int CrossesOurs(const Inputs& d)
{
    int found = 0;
    for (int i = 0; i < kCount; ++i) found += d.a[i].Crosses(d.b[i]);
    return found;
}
int CrossesBoost(const Inputs& d)
{
    int found = 0;
    for (int i = 0; i < kCount; ++i) found += bg::intersects(d.ba[i], d.bb[i]);
    return found;
}
int InsideOurs(const Inputs& d)
{
    int inside = 0;
    for (int i = 0; i < kCount; ++i) inside += d.polygon.ContainsPoint(d.points[i]);
    return inside;
}
int InsideBoost(const Inputs& d)
{
    int inside = 0;
    for (int i = 0; i < kCount; ++i) inside += bg::covered_by(d.bpoints[i], d.bpolygon);
    return inside;
}

// Even slots of t hold our times and odd slots Boost's. Taking turns within each iteration spreads
// a change in machine load over all six.
void Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Inputs& d = Data();
    std::vector<BPoint> out;
    double t[6] = {};
    auto time = [](double& total, auto&& work) {
        const auto t0 = Clock::now();
        // The work runs between the two clock readings, and its count is consumed there so that
        // the compiler must produce it.
        benchmark::DoNotOptimize(work());
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        time(t[0], [&] { return IntersectOurs(d); });
        time(t[1], [&] { return IntersectBoost(d, out); });
        time(t[2], [&] { return CrossesOurs(d); });
        time(t[3], [&] { return CrossesBoost(d); });
        time(t[4], [&] { return InsideOurs(d); });
        time(t[5], [&] { return InsideBoost(d); });
    }
    // Both sides do equal work, so Boost's time over ours is the throughput ratio: 6 ms against
    // our 2 ms gives 3.0. The times are totals over all iterations, so the iteration count cancels
    // out.
    state.counters["intersect_ratio"] = t[1] / t[0];
    state.counters["crosses_ratio"] = t[3] / t[2];
    state.counters["point_in_polygon_ratio"] = t[5] / t[4];
}

}  // namespace

BENCHMARK(SegmentIntersectOurs);
BENCHMARK(SegmentIntersectBoost);
BENCHMARK(SegmentCrossesOurs);
BENCHMARK(SegmentCrossesBoost);
BENCHMARK(PointInPolygonOurs);
BENCHMARK(PointInPolygonBoost);
// Its own reported time covers all six passes together; the results to read are the three
// counters.
BENCHMARK(Ratio);
