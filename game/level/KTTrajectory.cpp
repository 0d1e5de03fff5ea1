/*
 * Simulates a flight in steps, each a straight segment tested against the grid by a ray cast.
 * ComputeTo derives a launch velocity from the wanted arc, runs Compute and accepts the result if
 * it ends near the target. Compute resets the earlier result, appends a record per step and hands
 * the resting point to PlaceEnd, which looks up the sector and layer. A layer still at NoLayer
 * afterwards means no floor was found. Velocities are per half step, so a step moves the point by
 * 2v and gravity takes 2g from v.z.
 */
#include "game/level/KTTrajectory.h"

#include <cmath>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTRayHit.h"
#include "game/level/KTSector.h"
#include "game/level/KTSightObstacle.h"

namespace {

// Map y distances count this much more on the ground; the bounces work in ground terms.
constexpr float kGroundY = 1.220774531364441f;
// The reciprocal of kGroundY, bringing a reflected y back to map scale.
constexpr float kMapY = 0.8191520571708679f;
constexpr float kRestingSpeed = 5.0f;

QFVector3 Step(const QFVector3& p, const QFVector3& v)
{
    return QFVector3(p.x + 2 * v.x, p.y + 2 * v.y, p.z + 2 * v.z);
}

// Share of the segment from p to q covered at the hit, between 0 and 1 for a hit on it. One root
// of the quotient of squares replaces two lengths.
float Fraction(const QFVector3& p, const QFVector3& hit, const QFVector3& q)
{
    QFVector3 done, whole;
    hit.Sub(p, done);
    q.Sub(p, whole);
    return std::sqrt(done.Dot(done) / whole.Dot(whole));
}

// The normal is taken by value because it is rescaled here. Ground hits ignore the obstacle's
// speed factors: v (3, 0, -4) with b 0.5 becomes (1.5, 0, 2).
void Bounce(QFVector3& v, int kind, QFVector3 n, const KTSightObstacle* o, float b)
{
    const float rh = o ? o->groundSpeedFactor : 1.0f, rv = o ? o->heightSpeedFactor : 1.0f;
    if (kind == KTRayHit::Ground) {
        v.Set(b * v.x, b * v.y, -b * v.z);
    } else if (kind == KTRayHit::Wall) {
        // Reflection in the map plane only; v.z is left as it was. With normal (1, 0), b 0.5 and
        // factor 1, v.x 10 becomes 0.5 * (10 - 20) = -5.
        n.x *= kGroundY;
        const float length = std::sqrt(n.x * n.x + n.y * n.y);
        if (length > 0) {
            n.x /= length;
            n.y /= length;
        }
        const float s = v.x * n.x + v.y * n.y;
        v.x = b * rh * (v.x - 2 * s * n.x);
        v.y = b * rh * (v.y - 2 * s * n.y) * kMapY;
    } else {
        n.x *= kGroundY;
        n.z *= kGroundY;
        const float length = n.Length();
        // A zero normal is left alone, which avoids a division by zero; the speed is then scaled
        // without being reflected.
        if (length > 0) n.Set(n.x / length, n.y / length, n.z / length);
        const float s = v.Dot(n);
        const float vx = b * rh * (v.x - 2 * s * n.x);
        const float vy = kMapY * rh * b * (v.y - 2 * s * n.y);
        const float vz = b * rv * (v.z - 2 * s * n.z);
        v.Set(vx, vy, vz);
    }
}

}  // namespace

QFVector3 KTTrajectory::ComputeLaunchVelocity(const QFVector3& d, float arc, float g, uint32_t n,
                                              const QFVector3* targetStep)
{
    if (n == 0) {
        // Adds 2g, 4g, 6g and so on until the arc is reached. With g 1 and arc 30 the sums are 2,
        // 6, 12, 20, 30, so n is 5.
        float sum = 0;
        // Without gravity the rise never adds up: no arc is counted then.
        while (sum < arc && g > 0) {
            ++n;
            sum += 2 * g * static_cast<float>(n);
        }
    }
    QFVector3 v;
    if (n == 1) {
        v.Set(d.x * 0.5f, d.y * 0.5f, d.z * 0.5f);
    } else {
        const float k = 0.5f / static_cast<float>(n + 1);
        // The g * n term cancels what gravity takes over n + 1 steps. For n 5, g 1 and a level
        // target v.z is 5, and the steps rise 10, 6, 2, -2, -6, -10, which add up to 0.
        v.Set(d.x * k, d.y * k, d.z * k + g * static_cast<float>(n));
    }
    if (targetStep) v.Set(v.x + 2 * targetStep->x, v.y + 2 * targetStep->y, v.z + 2 * targetStep->z);
    return v;
}

void KTTrajectory::Append(const QFVector3& p, int32_t ticks, uint8_t impact, int32_t result)
{
    KTTrajectoryRecord r;
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    r.ticks = ticks;
    r.impact = impact;
    r.result = result;
    records.push_back(r);
}

void KTTrajectory::Compute(const KTFastFindGrid& grid, const QFVector3& start, const QFVector3& velocity,
                           float g, float b)
{
    records.clear();
    layer = NoLayer;
    sector = nullptr;
    projectionArea = nullptr;
    placementFlags = 1;

    QFVector3 p = start, v = velocity;
    int kind = 0;
    KTSightObstacle* obstacle = nullptr;

    if (b != 0.0f) {
        for (uint32_t step = 0;; ++step) {
            // Running out of steps skips PlaceEnd, so the flight has records but no floor.
            if (step == MaxSteps) return;
            const float nz = v.z - 2 * g;
            // At rest on the ground once the next pull of gravity would leave no upward speed.
            if ((kind == KTRayHit::Ground || p.z < 0) && nz <= 0) break;
            // On an obstacle's top the flight ends when the velocity points into the plane or is
            // too slow to go on.
            if (kind == KTRayHit::Top && obstacle &&
                (v.Dot(obstacle->topPlane.GetNormal()) < 0 || v.Length() < kRestingSpeed)) {
                break;
            }
            const QFVector3 q = Step(p, v);
            QFVector3 hit, normal(0, 0, 1);
            int hitKind = 0;
            KTSightObstacle* met = nullptr;
            // True means the way is clear: the full step is recorded and gravity applied.
            if (grid.CastRayEx(p, q, hit, normal, hitKind, met, 1)) {
                Append(q, 4, 0, 0);
                v.z = nz;
                p = q;
                kind = 0;
                continue;
            }
            Append(hit, static_cast<int32_t>(4 * Fraction(p, hit, q) + 0.5f), 1, ImpactResult);
            // The rest of the interrupted step is dropped; the next one starts at the impact with
            // the bounced velocity.
            p = hit;
            kind = hitKind;
            obstacle = met;
            Bounce(v, kind, normal, obstacle, b);
        }
    } else {
        for (uint32_t step = 0;; ++step) {
            if (step == MaxSteps) return;
            const float nz = v.z - 2 * g;
            // Falling below height 0 without a hit ends the flight unplaced.
            if (p.z < 0 && nz <= 0) return;
            const QFVector3 q = Step(p, v);
            QFVector3 hit;
            KTSightObstacle* met = nullptr;
            if (grid.CastRay(p, q, hit, met, 1)) {
                Append(q, 4, 0, 0);
                v.z = nz;
                p = q;
                continue;
            }
            const int32_t ticks = static_cast<int32_t>(4 * Fraction(p, hit, q) + 0.5f);
            // An impact right at the start of a step still takes one tick here.
            Append(hit, ticks < 1 ? 1 : ticks, 1, ImpactResult);
            p = hit;
            obstacle = met;
            break;
        }
    }
    PlaceEnd(grid, p, obstacle);
}

void KTTrajectory::PlaceEnd(const KTFastFindGrid& grid, const QFVector3& p, KTSightObstacle* obstacle)
{
    uint16_t floor = 0;
    if (obstacle) {
        projectionArea = obstacle;
        placementFlags |= 1;
        // An obstacle that is no projection area has no floor of its own, so the layer stays
        // NoLayer.
        if (!(obstacle->flags & KTSightObstacle::ProjectionAreaFlag)) return;
        floor = static_cast<uint16_t>(obstacle->layer);
    }
    const QFGeoPoint2D m(p.x, p.y - p.z);
    const float cx = std::trunc(m.x), cy = std::trunc(m.y);
    // Negated so that NaN coordinates are turned away too, before the casts to unsigned below.
    if (!(cx >= 0.0f && cx < static_cast<float>(grid.Columns() * KTFastFindGrid::CellSize) && cy >= 0.0f &&
          cy < static_cast<float>(grid.Rows() * KTFastFindGrid::CellSize))) {
        return;
    }
    KTGridList<KTSector> list;
    grid.CollectInCell(list,
                       grid.CellIndex(floor, static_cast<uint32_t>(cy) / KTFastFindGrid::CellSize,
                                      static_cast<uint32_t>(cx) / KTFastFindGrid::CellSize),
                       KTSectorKind::ZoneFamily);
    // Among overlapping walkable sectors the last one wins, but a hole containing the point
    // overrides them wherever it stands in the list.
    for (KTSector* s : list) {
        if (!s->ContainsPoint(m)) continue;
        if (s->kind & KTSectorKind::Walkable) {
            sector = s;
        } else {
            // A hole in the floor: the object falls out of it.
            sector = nullptr;
            return;
        }
    }
    if (sector) layer = floor;
}

bool KTTrajectory::ComputeTo(const KTFastFindGrid& grid, const QFVector3& start, const QFVector3& target,
                             float arc, float g, float b)
{
    QFVector3 d;
    target.Sub(start, d);
    Compute(grid, start, ComputeLaunchVelocity(d, arc, g, 0, nullptr), g, b);
    if (layer == NoLayer || records.empty()) return false;
    const KTTrajectoryRecord& last = records.back();
    const QFVector3 miss(last.x - target.x, last.y - target.y, last.z - target.z);
    // Compared per axis, so a miss of (4, 4, 4) passes. A refused flight keeps its records and
    // placement.
    if (miss.MaxAbsComponent() > 5.0f) return false;
    // Taken out first, since Append may reallocate the records and leave last dangling.
    const int32_t result = last.result;
    Append(target, 1, 0, result);
    return true;
}
