#pragma once
// The level's sound chunk "SND " (version 1) as the level loader reads it, source by source,
// and the demo level's two sources with their samples.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

class ChunkFileBuilder;

// One source as the chunk stores it: volumes in percent, the pauses' step count minus one.
struct SoundSourceRecord {
    uint32_t sampleId = 0;
    uint8_t enabled = 1;
    uint8_t kind = 1;  // 0 once, 1 continuous, 2 repeated after a pause, 3 once and removed
    uint16_t minPause = 0, maxPause = 0, storedSteps = 0;  // kind 2 only
    uint8_t ambient = 0;
    // Not ambient only.
    uint16_t nearDistance = 0, farDistance = 0;
    std::vector<std::pair<uint16_t, uint16_t>> points;
    uint16_t nearPercent = 100, farPercent = 0;
    uint16_t reach = 0;
    uint8_t curve = 1;
    uint32_t unused = 0;
};

// The whole chunk; countOverride replaces the stored count, to build a chunk that lies.
void SoundChunk(ChunkFileBuilder& builder, const std::vector<SoundSourceRecord>& sources,
                int64_t countOverride = -1);
std::string SoundChunkBytes(const std::vector<SoundSourceRecord>& sources, int64_t countOverride = -1);

// The demo level: a looping ambient source (sample 1) and a source by the door between rooms A
// and B that calls again after 25 to 75 frames (sample 2).
std::vector<SoundSourceRecord> DemoSoundSources();
// Their samples, "snd_001.wav" and "snd_002.wav", in the demo tree's sounds folder.
bool WriteDemoLevelSamples(const std::filesystem::path& root, std::string& error);

}  // namespace fixtures
