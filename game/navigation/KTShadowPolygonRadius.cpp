// How far the viewer sees across a floor: the slice that the floor cuts out of the view volume,
// and that radius blended toward a fixed reach near the level's lights.
#include <algorithm>
#include <cmath>

#include "QFLibNG/QFTriangle.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTSector.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowPolygon.h"

namespace {

constexpr float SphereFlattening = 8.163265f;  // 1 / 0.35^2
constexpr float SphereHalfAxis = 0.35f;
constexpr float ConeSlope = 0.8f;
constexpr float BlendReach = 400.0f;
constexpr float NearDistance = 10.0f;
constexpr float FarDistance = 110.0f;
constexpr uint32_t SegmentTestFlags = 2;

float SphereSlice(float range, float h)
{
    // At the very rim of the volume the rounding may leave the root's argument a hair below 0.
    return std::sqrt(std::max(0.0f, range * range - SphereFlattening * h * h));
}

}  // namespace

float KTShadowPolygon::ViewRadius(const KTShadowTarget& target) const
{
    const float r = viewRange;
    if (!target.obstacle) {
        const float h = eye.z;
        if (coneMode == 0)
            return -SphereHalfAxis * r < h && h <= SphereHalfAxis * r ? SphereSlice(r, h) : 0.0f;
        return 0.0f < h && h <= r ? ConeSlope * h : 0.0f;
    }
    const QFTriangle& plane = target.obstacle->topPlane;
    QFVector3 fromCorner;
    eye.Sub(plane.p0, fromCorner);
    const float h = fromCorner.Dot(plane.GetNormal());
    if (coneMode == 0) return -SphereHalfAxis * r < h && h < SphereHalfAxis * r ? SphereSlice(r, h) : 0.0f;
    return 0.0f < h && h < r ? ConeSlope * h : 0.0f;
}

float KTShadowPolygon::BlendRadiusNearObjects(float radius, const KTShadowTarget& target) const
{
    // The middle of the viewed area and the middles of the cone's two sides.
    const float half = 0.5f * radius;
    QFGeoPoint2D probes[3] = {eyePoint + viewDirection * half, eyePoint + coneLeft * half,
                              eyePoint + coneRight * half};
    if (target.obstacle)
        for (QFGeoPoint2D& p : probes) p.y -= target.obstacle->topPlane.HeightAt(p.x, p.y);

    float t = 0.5f;
    const QFGeoBoundingBox2D query(probes[0].x - BlendReach, probes[0].y - BlendReach,
                                   probes[0].x + BlendReach, probes[0].y + BlendReach);
    const QFGeoBoundingBox2D cut = query.Intersection(levelBox);
    if (cut.IsValid() && grid) {
        const uint16_t layer = target.obstacle ? static_cast<uint16_t>(target.obstacle->layer) : 0;
        KTGridList<KTSector> lights;
        grid->CollectInRect(lights, layer, cut, KTSectorKind::LightZone);
        for (KTSector* sector : lights) {
            const auto* light = dynamic_cast<const KTLightZone*>(sector);
            if (!light) continue;
            if (testObjectSight && !grid->TestSegment(eye, light->centre, SegmentTestFlags)) continue;
            for (const QFGeoPoint2D& p : probes) {
                const float d = (p - light->centre2D).Length(1.0f);
                const float b = d < NearDistance ? 1.0f : d > FarDistance ? 0.5f : 1.05f - 0.005f * d;
                t = std::max(t, b);
            }
        }
    }
    t = std::clamp(t, 0.5f, 1.0f);
    const float v = 2.0f * t - 1.0f;
    return radius * (1.0f - v) + BlendReach * v;
}
