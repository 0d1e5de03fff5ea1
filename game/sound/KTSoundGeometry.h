#pragma once
// What the listener hears of a sound on the map: volume, pan (left to right), depth (front to
// back) and the library's priority. The listener is the centre of the view; the map is seen at
// a slant, so a map y difference is stretched before distances are measured. Placed sources
// may be a line of points and are heard from their nearest point or segment foot.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"

class QFFile;

// Far distance and the value there, near distance and the value there.
struct KTSoundRange {
    float farDistance = 0.0f;
    float farValue = 0.0f;
    float nearDistance = 0.0f;
    float nearValue = 0.0f;
};

struct KTSoundAttributes {
    float volume = 0.0f;  // 0 .. 1
    float pan = 0.0f;     // -1 left .. +1 right
    float depth = 0.0f;   // -1 .. +1
    uint16_t priority = 0;
    // The library's 2-D values.
    uint16_t volume255 = 0, pan255 = 0, depth255 = 0;
    // The library's 3-D position, relative to a listener that never moves.
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The kinds of play request that the geometry evaluates.
enum class KTSoundRequestKind : int32_t {
    Source = 1,    // a placed level source
    Effect = 2,    // an effect at a point
    Material = 3,  // a material-set sound at a point
    Speech = 5,    // an exclamation at a point
};

// What the geometry reads of a placed source. Its owner fills the band of its first point by
// the mission world's band rule; an ambient source (one without points) is heard everywhere.
struct KTSoundSourceShape {
    std::vector<QFGeoPoint2D> points;
    bool ambient = false;
    int32_t band = 0;
    int32_t curve = 1;  // see KTSoundGeometry::Curve
    float nearDistance = 0.0f, farDistance = 0.0f;
    uint8_t nearVolume = 255, farVolume = 0;
};

// One sound to evaluate: a point sound's place, or a source.
struct KTSoundPlace {
    KTSoundRequestKind kind = KTSoundRequestKind::Effect;
    QFGeoPoint2D point;
    const KTSoundSourceShape* source = nullptr;  // kind Source only
};

class KTSoundGeometry {
public:
    static constexpr float kSlant = 1.2207745f;  // 1 / cos 35 degrees
    static constexpr float kFarthest = 1000000.0f;
    static constexpr float kAudible = 0.01f;
    static constexpr float kSentAudible = 0.02f;

    QFGeoPoint2D position;
    int32_t band = 0;
    float speechFactor = 1.0f, effectsFactor = 1.0f, musicFactor = 1.0f;
    float jingleFactor = 1.0f;
    float dialogueFactor = 1.0f;

    // Working storage of the last source evaluated.
    uint16_t pointCount = 0;
    std::vector<QFGeoPoint2D> relativePoints;
    std::vector<float> distances;
    std::vector<float> footDistances;  // -1 where the foot is off its segment
    std::vector<QFGeoPoint2D> footPoints;
    QFGeoPoint2D nearestPoint;
    float nearestDistance = kFarthest;

    // True when the point is new: then the band is taken with it.
    bool MoveListener(const QFGeoPoint2D& point, int32_t newBand);

    // False when the sound cannot be heard.
    bool ComputeAttributes(const KTSoundPlace& place, bool lowPriority, KTSoundAttributes& out);
    static void ToChannel2D(KTSoundAttributes& a);
    static void ToChannel3D(KTSoundAttributes& a);

    static float Attenuate(float distance, const KTSoundRange& range);
    static float PanOf(const QFGeoPoint2D& relative, const KTSoundRange& range);
    // Types 0 and 2 halve the value, 1 and 3 keep it, any other silences it.
    static float Curve(float value, int32_t type);
    void ComputePaths(const KTSoundSourceShape& source);
    float AveragePan(const KTSoundRange& range) const;
    float AverageDepth(const KTSoundRange& range) const;

    // The class signature, x, y and band.
    bool Serialize(QFFile& file);

    QFGeoPoint2D Relative(const QFGeoPoint2D& point) const;

private:
    float Average(const KTSoundRange& range, bool depth) const;
};
