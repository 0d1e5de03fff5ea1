/*
 * Bends an element's step near a sector edge. Set derives direction and normal from the end points
 * and SetRamp the band's linear ramp; InRange then yields the signed distance d that Deflect takes
 * to compute a new step of the same length. A zero normal marks a line without direction, and both
 * InRange and Deflect refuse it.
 */
#include "game/level/KTSectorLine.h"

#include <cmath>

#include "game/level/KTSector.h"

void KTSectorLine::Set(const QFGeoPoint2D& p1, const QFGeoPoint2D& p2, float a, float b, KTSector* sector_)
{
    // The bit is cleared first so that a second Set with another sector doesn't inherit the old
    // side.
    kind = (kind & ~KTLineKind::FlippedNormal);
    if (sector_ && (sector_->kind & KTLineKind::FlippedNormal)) kind |= KTLineKind::FlippedNormal;
    if (sector_) SetActive(sector_->active);
    sector = sector_;
    KTGridLine::Set(p1, p2, nullptr);
    SetRamp(a, b);

    const QFGeoVector2D along = p2 - p1;
    const float length = along.Length(1.0f);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        // End points that coincide give no direction: the line then acts on nothing.
        direction = QFGeoVector2D(0.0f, 0.0f);
        normal = QFGeoVector2D(0.0f, 0.0f);
        return;
    }
    direction = QFGeoVector2D(along.x / length, along.y / length);
    // For a line running along (1, 0) the normal is (0, -1), or (0, 1) when flipped.
    normal = (kind & KTLineKind::FlippedNormal) ? QFGeoVector2D(-direction.y, direction.x)
                                                : QFGeoVector2D(direction.y, -direction.x);
}

// The ramp value distance * slope + offset runs from 0 at a to 1 at a + b. With a = 2 and b = 4,
// slope is 0.25 and offset -0.5, so distance 4 gives 0.5.
void KTSectorLine::SetRamp(float a, float b)
{
    bandStart = a;
    bandEnd = a + b;
    // An empty ramp is never entered (the hard zone ends where the band does): no slope.
    const float width = bandEnd - bandStart;
    slope = width > 0.0f ? 1.0f / width : 0.0f;
    offset = -a * slope;
}

bool KTSectorLine::InRange(const QFGeoPoint2D& P, float& d) const
{
    if (normal.x == 0.0f && normal.y == 0.0f) return false;
    d = (P - P1()).Dot(normal);
    if (d < 0.0f && !(kind & KTLineKind::TwoSided)) return false;
    // The negated form also rejects a NaN distance.
    if (!(std::fabs(d) < bandEnd)) return false;
    const QFGeoVector2D along = P2() - P1();
    // P must lie between the perpendiculars through the two end points.
    return (P - P1()).Dot(along) >= 0.0f && (P - P2()).Dot(along) <= 0.0f;
}

bool KTSectorLine::Deflect(QFGeoVector2D& M, const QFGeoVector2D& L, const QFGeoPoint2D& C,
                           const QFGeoPoint2D&, float s, float d, float r) const
{
    if (!std::isfinite(s) || !std::isfinite(d) || !std::isfinite(r) || s < 0.0f) return false;
    if (normal.x == 0.0f && normal.y == 0.0f) return false;
    const double nx = normal.x, ny = normal.y;
    const double I = static_cast<double>(r) + bandStart;
    // e is the element's present distance from the line, dd the proposed one. The new step changes
    // the distance by -J, so it ends at e - J.
    const double e = (static_cast<double>(C.x) - P1().x) * nx + (static_cast<double>(C.y) - P1().y) * ny;
    const double dd = d, ss = s, band = static_cast<double>(r) + bandEnd;
    double J;
    if (dd > 0.0) {
        if (dd < I) {
            // From outside the hard zone the step ends exactly on its border I; from inside, the
            // element is pushed outwards by 95% of its step.
            J = e >= I ? e - I : -0.95 * ss;
        } else if (dd < band) {
            // The new distance blends e (k = 0, sliding parallel) with dd (k = 1, unhindered).
            // With a = 2, b = 4, r = 1, e = 6 and dd = 5, k is 0.5, the new distance 5.5 and J
            // 0.5.
            const double k = (dd - r) * slope + offset;
            J = e - (dd * k + (1.0 - k) * e);
        } else {
            return false;
        }
    } else {
        if (-I < dd) {
            J = e <= -I ? e + I : 0.95 * ss;
        } else if (-dd < band) {
            const double k = (-dd - r) * slope + offset;
            J = e - (dd * k + (1.0 - k) * e);
        } else {
            return false;
        }
    }
    if (!std::isfinite(J) || std::fabs(J) > ss) return false;
    // What the normal part leaves of the step goes along the line, keeping the length s: s = 1.3
    // and J = 0.5 give t = 1.2. The check above keeps the root real.
    const double t = std::sqrt(ss * ss - J * J);
    const double sign = L.Dot(direction) > 0.0f ? 1.0 : -1.0;
    const double mx = -J * nx + sign * t * direction.x;
    const double my = -J * ny + sign * t * direction.y;
    if (!std::isfinite(mx) || !std::isfinite(my)) return false;
    M.x = static_cast<float>(mx);
    M.y = static_cast<float>(my);
    return true;
}

void KTSectorLine::Draw(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t colour)
{
    KTGridLine::Draw(draw, view, colour);
    const QFGeoPoint2D middle((P1().x + P2().x) * 0.5f, (P1().y + P2().y) * 0.5f);
    // A short tick from the middle shows which way the normal points.
    DrawClipped(draw, view, QFGeoSegment2D(middle, middle + 4.0f * normal), colour);
}
