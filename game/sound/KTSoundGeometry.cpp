/*
 * Works out how loud a sound on the map is for the listener and from which side it comes.
 * ComputeAttributes measures places relative to the position set by MoveListener. A source that is
 * not ambient goes through ComputePaths, which leaves distances and the nearest point in members;
 * the averages read these, so they hold only for the source computed last. ToChannel2D and
 * ToChannel3D then turn the resulting fractions into the library's values.
 */
#include "game/sound/KTSoundGeometry.h"

#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"

namespace {

float Norm(const QFGeoPoint2D& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// PanOf looks at x alone, so swapping the axes lets the same function yield the depth from y.
QFGeoPoint2D Swapped(const QFGeoPoint2D& p) { return QFGeoPoint2D{p.y, p.x}; }

// The value must lie within 0 to 65535 once floored, as converting a float outside the target's
// range is undefined.
uint16_t Floor16(float v) { return static_cast<uint16_t>(std::floor(v)); }

}  // namespace

bool KTSoundGeometry::MoveListener(const QFGeoPoint2D& point, int32_t newBand)
{
    if (point.x == position.x && point.y == position.y) return false;
    position = point;
    band = newBand;
    return true;
}

QFGeoPoint2D KTSoundGeometry::Relative(const QFGeoPoint2D& point) const
{
    return QFGeoPoint2D{point.x - position.x, (point.y - position.y) * kSlant};
}

float KTSoundGeometry::Attenuate(float distance, const KTSoundRange& range)
{
    // These two returns also guard the division: with equal near and far distances one of them
    // takes every distance. For a range of 240 to 800 with values 1 to 0, a distance of 520 is
    // halfway and gives 0.5.
    if (distance > range.farDistance) return range.farValue;
    if (distance <= range.nearDistance) return range.nearValue;
    return range.nearValue + (distance - range.nearDistance) / (range.farDistance - range.nearDistance) *
                                 (range.farValue - range.nearValue);
}

float KTSoundGeometry::PanOf(const QFGeoPoint2D& relative, const KTSoundRange& range)
{
    const float a = std::fabs(relative.x);
    // Sounds less than the near distance to either side stay centred. With a range of 240 to 800,
    // an x of -520 gives -0.5, and from 800 on the pan is full.
    if (a < range.nearDistance) return 0.0f;
    if (a >= range.farDistance) return relative.x >= 0.0f ? 1.0f : -1.0f;
    const float pan = (a - range.nearDistance) / (range.farDistance - range.nearDistance);
    return relative.x >= 0.0f ? pan : -pan;
}

float KTSoundGeometry::Curve(float value, int32_t type)
{
    switch (type) {
        case 0:
        case 2:
            return value * 0.5f;
        case 1:
        case 3:
            return value;
        default:
            return 0.0f;
    }
}

void KTSoundGeometry::ComputePaths(const KTSoundSourceShape& source)
{
    const size_t n = source.points.size();
    pointCount = static_cast<uint16_t>(n);
    relativePoints.clear();
    distances.clear();
    footDistances.clear();
    footPoints.clear();
    nearestPoint = QFGeoPoint2D{};
    // Without points this distance stays, so Attenuate gives the far value for any far distance
    // below it.
    nearestDistance = kFarthest;
    for (const QFGeoPoint2D& p : source.points) {
        const QFGeoPoint2D r = Relative(p);
        const float d = Norm(r);
        relativePoints.push_back(r);
        distances.push_back(d);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearestPoint = r;
        }
    }
    for (size_t i = 1; i < n; ++i) {
        const QFGeoPoint2D a = relativePoints[i - 1];
        const QFGeoPoint2D b = relativePoints[i];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float lengthSquared = dx * dx + dy * dy;
        // The foot of the perpendicular from the listener (the origin) onto the segment; a
        // segment of no length has none.
        const float t = lengthSquared > 0.0f ? -(a.x * dx + a.y * dy) / lengthSquared : -1.0f;
        // With a = (-100, 50) and b = (300, 50), t is 0.25 and the foot is (0, 50). Its distance
        // of 50 is shorter than that to either end, so it becomes the nearest point.
        if (t < 0.0f || t > 1.0f) {
            // The placeholder keeps both foot lists at one element per segment, so that they can
            // be read by the same index. A real distance is never negative, which makes -1 a clear
            // mark.
            footPoints.push_back(QFGeoPoint2D{});
            footDistances.push_back(-1.0f);
            continue;
        }
        const QFGeoPoint2D f{a.x + t * dx, a.y + t * dy};
        const float d = Norm(f);
        footPoints.push_back(f);
        footDistances.push_back(d);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearestPoint = f;
        }
    }
}

float KTSoundGeometry::Average(const KTSoundRange& range, bool depth) const
{
    const auto pan = [&](const QFGeoPoint2D& r) { return PanOf(depth ? Swapped(r) : r, range); };
    if (pointCount == 1) return pan(nearestPoint);
    float sum = 0.0f;
    uint32_t count = 0;
    const auto add = [&](float d, const QFGeoPoint2D& r) {
        if (d >= range.farDistance) return true;
        if (d < range.nearDistance) return false;  // the listener stands inside the source
        // The weights are not divided out again, so faint points draw the result towards the
        // centre: two points with value 0.5 and pan 1 average to 0.5, not 1.
        sum += Attenuate(d, range) * pan(r);
        ++count;
        return true;
    };
    for (size_t i = 0; i < relativePoints.size(); ++i)
        if (!add(distances[i], relativePoints[i])) return 0.0f;
    for (size_t i = 0; i < footPoints.size(); ++i)
        if (footDistances[i] != -1.0f && !add(footDistances[i], footPoints[i])) return 0.0f;
    return count ? sum / static_cast<float>(count) : 0.0f;
}

float KTSoundGeometry::AveragePan(const KTSoundRange& range) const { return Average(range, false); }

float KTSoundGeometry::AverageDepth(const KTSoundRange& range) const { return Average(range, true); }

// On false the output may already hold a new volume, so the caller must not use it then.
bool KTSoundGeometry::ComputeAttributes(const KTSoundPlace& place, bool lowPriority, KTSoundAttributes& out)
{
    if (place.kind == KTSoundRequestKind::Source) {
        if (!place.source) return false;
        const KTSoundSourceShape& s = *place.source;
        // A source without points has no band of its own; it is heard on every band.
        if (!s.points.empty() && s.band != band) return false;
        if (s.ambient) {
            // An ambient source skips the distance and the audibility test, so it succeeds even
            // when the effects factor is 0.
            out.volume = Curve(1.0f, s.curve) * effectsFactor;
            out.pan = out.depth = 0.0f;
        } else {
            const KTSoundRange range{s.farDistance, s.farVolume / 255.0f, s.nearDistance,
                                     s.nearVolume / 255.0f};
            ComputePaths(s);
            out.volume = Curve(Attenuate(nearestDistance, range), s.curve) * effectsFactor;
            if (out.volume < kAudible) return false;
            out.pan = AveragePan(range);
            out.depth = AverageDepth(range);
        }
        out.priority = static_cast<uint16_t>(Floor16(out.volume * 63.0f) + 64);
        return true;
    }
    const bool speech = place.kind == KTSoundRequestKind::Speech;
    const KTSoundRange range{speech ? 640.0f : 800.0f, 0.0f, 240.0f, 1.0f};
    const QFGeoPoint2D r = Relative(place.point);
    out.volume = 0.5f * Attenuate(Norm(r), range) * (speech ? speechFactor : effectsFactor);
    if (out.volume < kAudible) return false;
    out.pan = PanOf(r, range);
    out.depth = out.pan;
    // With factors up to 1 the priorities fall into separate bands: low-priority points reach 31,
    // sources lie between 64 and 127, and other points between 128 and 191.
    out.priority = lowPriority ? Floor16(out.volume * 63.0f) : Floor16(out.volume * 126.0f + 128.0f);
    return true;
}

void KTSoundGeometry::ToChannel2D(KTSoundAttributes& a)
{
    // This limit is above the one in ComputeAttributes, so a volume of 0.015 still counts as heard
    // there but is sent as 0. Above it, a pan of -1, 0 or 1 becomes 0, 127 or 255.
    if (a.volume < kSentAudible) {
        a.volume255 = 0;
        a.pan255 = a.depth255 = 128;
        return;
    }
    a.volume255 = Floor16(a.volume * 255.0f);
    a.pan255 = Floor16((a.pan + 1.0f) * 127.5f);
    a.depth255 = Floor16((a.depth + 1.0f) * 127.5f);
}

void KTSoundGeometry::ToChannel3D(KTSoundAttributes& a)
{
    ToChannel2D(a);
    if (a.volume < kSentAudible) {
        // A silent sound is also moved far away from the listener.
        a.x = 0.0f;
        a.y = 10000.0f;
        a.z = 0.0f;
        return;
    }
    a.x = -a.pan;
    // A centred sound lands at (0, 1, 0). Full pan to the right without depth gives (-1, 0, 0), as
    // x carries the opposite sign of the pan.
    a.y = 1.0f - std::sqrt(a.pan * a.pan + a.depth * a.depth);
    a.z = a.depth;
}

bool KTSoundGeometry::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSoundGeometry");
    // The order of these values is the file's layout. The volume factors and the working storage
    // are not part of it.
    if (file.ReadWriteValue(position.x) < 0 || file.ReadWriteValue(position.y) < 0 ||
        file.ReadWriteValue(band) < 0)
        return ReportError(false, "KTsoundgeometry", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return true;
}
