/*
 * Writes sound sources in the chunk's byte order and makes the demo level's two sources with a
 * tone for each. SoundChunk appends to a builder the caller owns, and SoundChunkBytes runs it on a
 * fresh one. The samples are named from the same records, so ids and files agree.
 */
#include "tools/SoundSourceFiles.h"

#include <cstdio>

#include "tools/ChunkFileBuilder.h"
#include "tools/WavFiles.h"

namespace fixtures {

void SoundChunk(ChunkFileBuilder& builder, const std::vector<SoundSourceRecord>& sources,
                int64_t countOverride)
{
    builder.Begin("SND ", 1);
    // Any override from 0 up replaces the real size, so 0 declares an empty list while the sources
    // still follow. The count is cut to 16 bits.
    builder.U16(static_cast<uint16_t>(countOverride >= 0 ? countOverride : int64_t(sources.size())));
    for (const SoundSourceRecord& s : sources) {
        builder.U32(s.sampleId).U8(s.enabled).U8(s.kind);
        // Records vary in length: the pauses exist for kind 2 alone, and an ambient source skips
        // distances, points and volumes.
        if (s.kind == 2) builder.U16(s.minPause).U16(s.maxPause).U16(s.storedSteps);
        builder.U8(s.ambient);
        if (!s.ambient) {
            builder.U16(s.nearDistance).U16(s.farDistance).U16(static_cast<uint16_t>(s.points.size()));
            for (const auto& [x, y] : s.points) builder.U16(x).U16(y);
            builder.U16(s.nearPercent).U16(s.farPercent).U16(s.reach);
        }
        builder.U8(s.curve).U32(s.unused);
    }
    builder.End();
}

std::string SoundChunkBytes(const std::vector<SoundSourceRecord>& sources, int64_t countOverride)
{
    ChunkFileBuilder builder;
    SoundChunk(builder, sources, countOverride);
    return builder.Str();
}

std::vector<SoundSourceRecord> DemoSoundSources()
{
    SoundSourceRecord ambient;
    ambient.sampleId = 1;
    ambient.kind = 1;
    ambient.ambient = 1;
    SoundSourceRecord door;
    door.sampleId = 2;
    door.kind = 2;
    door.enabled = 0;  // the lever's script switches it on with the door
    door.minPause = 25;
    door.maxPause = 75;
    door.storedSteps = 4;
    door.nearDistance = 120;
    door.farDistance = 600;
    door.points = {{480, 256}};
    door.nearPercent = 100;
    door.farPercent = 0;
    door.reach = 100;
    return {ambient, door};
}

bool WriteDemoLevelSamples(const std::filesystem::path& root, std::string& error)
{
    const WavFormat mono;
    try {
        for (const SoundSourceRecord& s : DemoSoundSources()) {
            char name[32];
            // Sample 1 becomes snd_001.wav at 220 Hz, sample 2 snd_002.wav at 440 Hz.
            std::snprintf(name, sizeof name, "snd_%03u.wav", s.sampleId);
            // Half a second each.
            WriteToneWav((root / "Data/Sounds" / name).string(), mono.rate / 2, mono, 220.0 * s.sampleId);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace fixtures
