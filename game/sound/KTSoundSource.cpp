/*
 * Fills a sound source from a level's chunk or a savegame and keeps the shape that the geometry
 * evaluates in step with the source's own fields. ReadChunk and Serialize both end in UpdateShape,
 * which copies and narrows the fields; the points live in the shape itself. The chunk holds 16-bit
 * points and volumes in percent, while the savegame holds float points and volumes already
 * converted. Point counts are checked against the bytes left before memory is taken for them. Code
 * that changes a field directly must call UpdateShape afterwards, or the geometry goes on with the
 * old value.
 */
#include "game/sound/KTSoundSource.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"

namespace {

constexpr const char* kSource = "KTsoundsource";

// Every read of a chunk record is checked against what the chunk has left: a record cut short
// is a damaged chunk.
template <class T>
T ChunkField(QFFile& file)
{
    // Starts at zero, so a failed read doesn't hand back an undefined value.
    T value{};
    if (ChunkBytesLeft(file) < sizeof value || file.ReadWriteValue(value) < 0)
        ReportError(true, kSource, __LINE__, "Error in chunk SND  : a sound source record is cut short");
    return value;
}

// A level's volume in percent, above 100 taken as 100, in the library's 0 .. 255 (100 gives
// 254: the factor is the single-precision 2.55).
uint16_t VolumeFromPercent(uint16_t percent)
{
    const double factor = 2.55f;
    return static_cast<uint16_t>(static_cast<double>(std::min<uint16_t>(percent, 100)) * factor);
}

template <class T>
bool Field(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 ||
           ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

// The record's length varies: the pauses and steps are there only for a repeating source, and
// distances, points, volumes and reach only for one that isn't ambient. The reads must keep this
// exact order.
void KTSoundSource::ReadChunk(QFFile& file)
{
    sampleId = static_cast<int32_t>(ChunkField<uint32_t>(file));
    enabled = ChunkField<uint8_t>(file);
    kind = ChunkField<uint8_t>(file);
    if (kind == Repeat) {
        minPause = ChunkField<uint16_t>(file);
        maxPause = ChunkField<uint16_t>(file);
        // Stored one below the count of steps; the count divides, so it never wraps to 0.
        steps = static_cast<uint16_t>(std::min<uint32_t>(uint32_t(ChunkField<uint16_t>(file)) + 1, 0xFFFF));
    }
    ambient = ChunkField<uint8_t>(file);
    shape.points.clear();
    if (!ambient) {
        nearDistance = ChunkField<uint16_t>(file);
        farDistance = ChunkField<uint16_t>(file);
        const uint16_t count = ChunkField<uint16_t>(file);
        // A chunk point takes two 16-bit values, 4 bytes. The check comes before reserve, so a
        // damaged count is caught ahead of the reading.
        if (uint64_t(count) * 4 > ChunkBytesLeft(file))
            ReportError(true, kSource, __LINE__,
                        "Error in chunk SND  : %u points of a sound source do not fit in the %u bytes left",
                        static_cast<uint32_t>(count), ChunkBytesLeft(file));
        shape.points.reserve(count);
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t x = ChunkField<uint16_t>(file);
            const uint16_t y = ChunkField<uint16_t>(file);
            shape.points.push_back(QFGeoPoint2D{static_cast<float>(x), static_cast<float>(y)});
        }
        nearVolume = VolumeFromPercent(ChunkField<uint16_t>(file));
        farVolume = VolumeFromPercent(ChunkField<uint16_t>(file));
        reach = ChunkField<uint16_t>(file);
    }
    curve = ChunkField<uint8_t>(file);
    // This word is read and dropped; skipping the read would shift every record after it.
    ChunkField<uint32_t>(file);
    UpdateShape();
}

void KTSoundSource::SetPoints(const std::vector<QFGeoPoint2D>& points)
{
    shape.points = points;
    UpdateShape();
}

void KTSoundSource::UpdateShape()
{
    shape.ambient = ambient != 0;
    shape.curve = static_cast<int32_t>(curve);
    shape.nearDistance = nearDistance;
    shape.farDistance = farDistance;
    // The shape holds volumes in 8 bits. Without the limit, 256 would be cut to 0 and a loud
    // source would fall silent.
    shape.nearVolume = static_cast<uint8_t>(std::min<uint16_t>(nearVolume, 255));
    shape.farVolume = static_cast<uint8_t>(std::min<uint16_t>(farVolume, 255));
}

// One sequence of fields serves reading and writing, so its order and widths are the file format.
bool KTSoundSource::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSoundSource");
    const bool reading = file.IsReading();
    // Both fields are 32 bits wide in memory but one byte in the file, so they pass through copies
    // that are stored back only when reading.
    uint8_t kind8 = static_cast<uint8_t>(kind), curve8 = static_cast<uint8_t>(curve);
    // The enabled flag stands in the file twice; when reading, the first one counts and the second
    // is dropped.
    uint8_t enabledAgain = enabled, reserved = 0;
    uint16_t count = static_cast<uint16_t>(shape.points.size());
    if (!Field(file, kind8) || !Field(file, curve8) || !Field(file, sampleId) || !Field(file, ambient) ||
        !Field(file, nearDistance) || !Field(file, farDistance) || !Field(file, reach) ||
        !Field(file, nearVolume) || !Field(file, farVolume) || !Field(file, minPause) ||
        !Field(file, maxPause) || !Field(file, steps) || !Field(file, countdown) || !Field(file, enabled) ||
        !Field(file, enabledAgain) || !Field(file, reserved) || !Field(file, count))
        return false;
    if (reading) {
        kind = kind8;
        curve = curve8;
        const uint32_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
        // Saved points are two floats, 8 bytes each, against 4 in the chunk.
        if (uint64_t(count) * 8 > left)
            return ReportError(false, kSource, __LINE__,
                               "Serialize failed reason is %u points past the end of the file",
                               static_cast<uint32_t>(count));
        // Sized here so that the loop below can fill the points when reading, just as it writes
        // them when saving.
        shape.points.assign(count, QFGeoPoint2D{});
    }
    for (QFGeoPoint2D& p : shape.points)
        if (!Field(file, p.x) || !Field(file, p.y)) return false;
    UpdateShape();
    return true;
}
