/*
 * Bends a step around a round obstacle so that it keeps its length but ends at a chosen distance
 * from the centre. The radii define a core and a ramp around it, and the slope and offset derived
 * from them let Deflect blend between the two. InRange tells whether a position is near enough
 * and, if a sector was set, on the right side.
 */
#include "game/level/KTRepulsivePoint.h"

#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTLevelCounters.h"

KTRepulsivePoint::KTRepulsivePoint() : id(KTLevelCounters::repulsivePointId++) { kind = Kind; }

void KTRepulsivePoint::Set(const QFGeoPoint2D& position, float inner, float ramp, const void* owner_)
{
    x = position.x;
    y = position.y;
    SetRadii(inner, ramp);
    owner = owner_;
}

// Chooses slope and offset so that distance * slope + offset runs from 0 at the inner radius to 1
// at the outer. Inner 10 and ramp 10 give 0.1 and -1, so distance 15 yields 0.5.
void KTRepulsivePoint::SetRadii(float inner, float ramp)
{
    innerRadius = inner;
    outerRadius = inner + ramp;
    // An empty ramp is never entered: no slope rather than an infinite one.
    const float width = outerRadius - innerRadius;
    slope = width > 0.0f ? 1.0f / width : 0.0f;
    offset = -inner * slope;
}

void KTRepulsivePoint::SetSector(const QFGeoVector2D& A, const QFGeoVector2D& B)
{
    kind &= ~AllDirections;
    directionA = A;
    directionB = B;
    // A negative cross product means the sector from A to B spans more than half a turn.
    reflex = A.Cross(B, 1.0f) < 0.0f ? 1 : 0;
}

bool KTRepulsivePoint::InRange(const QFGeoPoint2D& P, float& d) const
{
    const QFGeoVector2D v = P - *this;
    d = v.Length(1.0f);
    // Written as a negation so that a NaN distance is rejected too; d is set even then.
    if (!(d <= outerRadius)) return false;
    if (kind & AllDirections) return true;
    const bool afterA = directionA.Cross(v, 1.0f) >= 0.0f;
    const bool beforeB = directionB.Cross(v, 1.0f) < 0.0f;
    // A wide sector needs only one of the two tests to hold, a narrow one both. Edge A counts as
    // inside, edge B does not.
    return reflex ? (afterA || beforeB) : (afterA && beforeB);
}

// T is the distance from the point at which the step shall end. M is written only on success.
bool KTRepulsivePoint::Deflect(QFGeoVector2D& M, const QFGeoVector2D& L, const QFGeoPoint2D& C,
                               const QFGeoPoint2D&, float s, float d, float r) const
{
    if (!std::isfinite(s) || !std::isfinite(d) || !std::isfinite(r) || s < 0.0f) return false;
    double vx = static_cast<double>(x) - C.x, vy = static_cast<double>(y) - C.y;
    const double len = std::sqrt(vx * vx + vy * vy);
    const double dd = d, rr = r, ss = s;
    double T;
    if (dd - rr - innerRadius < 0.0) {
        // Already inside the core, the step leads outwards by nearly its full length; otherwise it
        // ends on the core's rim.
        T = len - rr - innerRadius < 0.0 ? (dd < len ? dd : len) + 0.99 * ss : rr + innerRadius;
    } else if (dd - rr - outerRadius < 0.0) {
        const double k = (dd - rr) * slope + offset;
        // At the inner edge the current distance len is kept, at the outer edge d applies.
        T = dd * k + (1.0 - k) * len;
    } else {
        return false;
    }
    // Standing on the point gives no direction to be pushed along.
    if (!(len >= 0.001)) return false;
    vx /= len;
    vy /= len;
    // The part of the step towards the point, from the triangle with sides s, len and T. For 3, 5
    // and 4 it is 1.8, and h becomes 2.4.
    const double a = ((ss * ss - T * T) / len + len) * 0.5;
    // No step of length s can end at distance T.
    if (!std::isfinite(a) || std::fabs(a) > ss) return false;
    const double h = std::sqrt(ss * ss - a * a);
    const double cross = static_cast<double>(L.x) * vy - static_cast<double>(L.y) * vx;
    // Of the two perpendiculars, takes the one on the side L points to.
    const double nx = cross > 0.0 ? vy : -vy;
    const double ny = cross > 0.0 ? -vx : vx;
    const double mx = a * vx + h * nx, my = a * vy + h * ny;
    if (!std::isfinite(mx) || !std::isfinite(my)) return false;
    M.x = static_cast<float>(mx);
    M.y = static_cast<float>(my);
    return true;
}

// The order of the calls is the record's layout.
bool KTRepulsivePoint::Serialize(QFFile& archive)
{
    auto failed = [&archive] {
        return ReportError(false, "KTRepulsivePoint", __LINE__, "Serialize failed reason is %s",
                           archive.ErrorText().c_str());
    };
    if (archive.ReadWriteValue(x) < 0 || archive.ReadWriteValue(y) < 0 ||
        archive.ReadWriteValue(reflex) < 0) {
        return failed();
    }
    // The directions report their own failure; a failed one still fails the record.
    if (!directionA.Serialize(archive) || !directionB.Serialize(archive)) return false;
    if (archive.ReadWriteValue(outerRadius) < 0 || archive.ReadWriteValue(slope) < 0 ||
        archive.ReadWriteValue(offset) < 0 || archive.ReadWriteValue(innerRadius) < 0 ||
        archive.ReadWriteValue(id) < 0 || archive.ReadWriteValue(actsOnPCs) < 0 ||
        archive.ReadWriteValue(actsOnSoldiers) < 0 || archive.ReadWriteValue(actsOnCivilians) < 0) {
        return failed();
    }
    return true;
}
