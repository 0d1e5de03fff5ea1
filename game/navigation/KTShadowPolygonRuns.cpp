// The silhouette runs: every occluder's prism cut, as the eye sees it, into the rings of corners
// that throw a shadow, and the rings that lie wholly outside the view cone dropped.
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowPolygon.h"

namespace {

KTShadowVertexRef Ref(uint32_t point, uint8_t level)
{
    return KTShadowVertexRef{static_cast<uint16_t>(point), level};
}

constexpr uint8_t Base = 0;
constexpr uint8_t Top = 1;

// The side of the eye on the edge that ends at point m (the closing edge for m = 0): positive
// where the edge faces the eye.
float Facing(const QFVector<KTSightObstaclePoint>& points, uint16_t n, uint16_t m, const QFGeoPoint2D& eye)
{
    const KTSightObstaclePoint& end = points.At(m);
    const KTSightObstaclePoint& start = points.At(m == 0 ? n - 1u : m - 1u);
    const QFGeoPoint2D p(end.x, end.y), q(start.x, start.y);
    return (p - q).Cross(p - eye, 1.0f);
}

// The strip that began at edge 1 continues the strip of the closing edge: both become one ring,
// the corners of one level from the held strip's far end back, then those of the other onward.
// When every edge is in one strip the held run is the current one, and the ring has no outside
// from which it would throw a shadow: the eye stands inside the prism's outline, and there is
// no run.
void Merge(KTShadowRun* held, KTShadowRun* current)
{
    if (held != current) {
        const int32_t h = static_cast<int32_t>(held->Count()), k = h / 2;
        for (int32_t i = k - 1; i >= 0; --i) current->PushFront(held->At(i));
        for (int32_t i = k; i < h; ++i) current->Append(held->At(i));
    }
    delete held;
}

// Strips of the edges that face away from the eye, each a ring of their base and top corners.
void StripsFacingAway(KTShadowObstacleItem& item, const QFGeoPoint2D& eye)
{
    const QFVector<KTSightObstaclePoint>& points = item.obstacle->points;
    const uint16_t n = static_cast<uint16_t>(points.Count());
    const bool closingFront = Facing(points, n, 0, eye) > 0.0f;
    bool previousFront = closingFront;
    KTShadowRun* current = nullptr;
    KTShadowRun* held = nullptr;
    for (uint16_t m = 1; m < n; ++m) {
        const bool away = Facing(points, n, m, eye) < 0.0f;
        if (away && previousFront) {
            current = new KTShadowRun;
            item.runs.Append(current);
            current->Append(Ref(m, Base));
            current->Append(Ref(m - 1u, Base));
            current->Append(Ref(m - 1u, Top));
            current->Append(Ref(m, Top));
        } else if (away) {
            if (m == 1) current = held = new KTShadowRun;
            current->Append(Ref(m, Top));
            current->PushFront(Ref(m, Base));
        }
        previousFront = !away;
    }
    if (closingFront) return;
    if (previousFront) {
        current = new KTShadowRun;
        item.runs.Append(current);
        current->Append(Ref(0, Base));
        current->Append(Ref(n - 1u, Base));
        current->Append(Ref(n - 1u, Top));
        current->Append(Ref(0, Top));
    } else {
        current->Append(Ref(0, Top));
        current->PushFront(Ref(0, Base));
    }
    if (held) Merge(held, current);
}

// Strips of the edges that face the eye, with the levels exchanged.
void StripsFacingEye(KTShadowObstacleItem& item, const QFGeoPoint2D& eye)
{
    const QFVector<KTSightObstaclePoint>& points = item.obstacle->points;
    const uint16_t n = static_cast<uint16_t>(points.Count());
    const bool closingCounts = Facing(points, n, 0, eye) > 0.0f;
    bool previousCounts = closingCounts;
    KTShadowRun* current = nullptr;
    KTShadowRun* held = nullptr;
    for (uint16_t m = 1; m < n; ++m) {
        const bool counts = Facing(points, n, m, eye) > 0.0f;
        if (counts && !previousCounts) {
            current = new KTShadowRun;
            item.runs.Append(current);
            current->Append(Ref(m, Top));
            current->Append(Ref(m - 1u, Top));
            current->Append(Ref(m - 1u, Base));
            current->Append(Ref(m, Base));
        } else if (counts) {
            if (m == 1) current = held = new KTShadowRun;
            current->PushFront(Ref(m, Top));
            current->Append(Ref(m, Base));
        }
        previousCounts = counts;
    }
    if (!closingCounts) return;
    if (!previousCounts) {
        current = new KTShadowRun;
        item.runs.Append(current);
        current->Append(Ref(0, Top));
        current->Append(Ref(n - 1u, Top));
        current->Append(Ref(n - 1u, Base));
        current->Append(Ref(0, Base));
    } else {
        current->PushFront(Ref(0, Top));
        current->Append(Ref(0, Base));
    }
    if (held) Merge(held, current);
}

// One outline of the whole prism: the edges facing the eye give their corners of level
// frontLevel, the others those of the other level; where the facing changes the shared point is
// there at both levels. atFront pushes every corner before the first.
void WholeOutline(KTShadowObstacleItem& item, const QFGeoPoint2D& eye, uint8_t frontLevel, bool atFront)
{
    const QFVector<KTSightObstaclePoint>& points = item.obstacle->points;
    const uint16_t n = static_cast<uint16_t>(points.Count());
    const uint8_t backLevel = frontLevel == Base ? Top : Base;
    auto* run = new KTShadowRun;
    item.runs.Append(run);
    auto push = [run, atFront](const KTShadowVertexRef& ref) {
        if (atFront)
            run->PushFront(ref);
        else
            run->Append(ref);
    };
    const bool closingFront = Facing(points, n, 0, eye) > 0.0f;
    bool previousFront = closingFront;
    auto edge = [&](uint32_t m, uint32_t start, bool front) {
        if (!front) {
            if (previousFront) push(Ref(start, backLevel));
            push(Ref(m, backLevel));
        } else {
            if (!previousFront) push(Ref(start, frontLevel));
            push(Ref(m, frontLevel));
        }
        previousFront = front;
    };
    for (uint16_t m = 1; m < n; ++m) edge(m, m - 1u, Facing(points, n, m, eye) > 0.0f);
    edge(0, n - 1u, closingFront);
}

}  // namespace

void KTShadowPolygon::BuildRuns()
{
    const uint32_t count = obstacleItems.Count();
    for (uint32_t i = 0; i < count; ++i) {
        KTShadowObstacleItem& item = *obstacleItems.At(static_cast<int32_t>(i));
        if (item.obstacle->points.Count() < 3) continue;
        if (item.topSeen && item.baseSeen)
            StripsFacingAway(item, eyePoint);
        else if (!item.topSeen && !item.baseSeen)
            StripsFacingEye(item, eyePoint);
        else if (item.topSeen)
            WholeOutline(item, eyePoint, Base, false);
        else
            WholeOutline(item, eyePoint, Top, true);
    }
}

void KTShadowPolygon::DropRunsOutsideCone()
{
    const uint32_t count = obstacleItems.Count();
    for (uint32_t i = 0; i < count; ++i) {
        KTShadowObstacleItem& item = *obstacleItems.At(static_cast<int32_t>(i));
        for (int32_t r = 0; r < static_cast<int32_t>(item.runs.Count());) {
            KTShadowRun* run = item.runs.At(r);
            if (RunMeetsCone(item.obstacle->points, *run)) {
                ++r;
                continue;
            }
            delete run;
            item.runs.RemoveAt(r);
        }
    }
}

bool KTShadowPolygon::RunMeetsCone(const QFVector<KTSightObstaclePoint>& points, KTShadowRun& run) const
{
    bool outsideLeft = true, outsideRight = true;
    const uint32_t n = run.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const KTSightObstaclePoint& p = points.At(run.At(static_cast<int32_t>(i)).pointIndex);
        const QFGeoVector2D d = QFGeoPoint2D(p.x, p.y) - eyePoint;
        if (outsideLeft && coneLeft.Cross(d, 1.0f) > 0.0f) {
            if (!outsideRight) return true;
            outsideLeft = false;
        }
        if (outsideRight && coneRight.Cross(d, 1.0f) < 0.0f) {
            if (!outsideLeft) return true;
            outsideRight = false;
        }
    }
    return !outsideLeft && !outsideRight;
}
