#pragma once
// One sound emitter of a level: running water along a line, a machine, birds that call now and
// then. Read from the level's "SND " chunk or made at run time by moving elements; played
// through a pending request of the sound system.

#include <cstdint>

#include "game/sound/KTSoundGeometry.h"

class QFFile;

class KTSoundSource {
public:
    enum Kind : uint32_t {
        Once = 0,           // plays once, then is disabled
        Continuous = 1,     // loops for as long as it is enabled
        Repeat = 2,         // plays again after a random pause
        OnceAndRemove = 3,  // plays once, then is removed
    };

    virtual ~KTSoundSource() = default;
    // The class signature and every field; false (with a warning) when a field fails.
    virtual bool Serialize(QFFile& file);

    // One record of the level's sound chunk, checked against the bytes the chunk has left.
    void ReadChunk(QFFile& file);

    bool IsContinuous() const { return kind == Continuous; }
    // New points for a source that moves; the shape the geometry reads follows.
    void SetPoints(const std::vector<QFGeoPoint2D>& points);
    // Brings the shape the geometry evaluates up to date with the fields below.
    void UpdateShape();

    uint32_t kind = Continuous;
    int32_t sampleId = -1;
    uint8_t ambient = 0;  // 1: not positional
    uint16_t nearDistance = 0, farDistance = 0;
    uint16_t reach = 0;
    uint16_t nearVolume = 0, farVolume = 0;  // 0 .. 255
    uint32_t curve = 0;
    uint16_t minPause = 0, maxPause = 0;  // frames
    uint16_t steps = 1;
    uint16_t countdown = 0;  // frames left before a repeating source starts again
    uint8_t enabled = 0;

    // The points and what the geometry reads of the fields; the band is set by the sound
    // system from the first point before each evaluation.
    KTSoundSourceShape shape;
};
