#pragma once
// WAV files for the sound fixtures and the demo tree: PCM, 8 or 16 bits, mono or stereo,
// written field by field.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct WavFormat {
    uint32_t rate = 22050;
    uint16_t channels = 1;
    uint16_t bits = 16;  // 8 (stored unsigned, as WAV keeps it) or 16
};

// The whole file for interleaved 16-bit samples (8-bit files keep their high bytes); no
// samples give an empty data block.
std::string WavBytes(const WavFormat& format, const std::vector<int16_t>& samples);
// Writes it, creating folders as needed.
void WriteWav(const std::string& path, const WavFormat& format, const std::vector<int16_t>& samples);

// A sine of the given pitch and amplitude, the same on every channel, interleaved.
std::vector<int16_t> Tone(uint32_t frames, uint32_t rate, double hertz, int16_t amplitude,
                          uint16_t channels = 1);
// A tone file of a given length in frames and rate.
void WriteToneWav(const std::string& path, uint32_t frames, const WavFormat& format, double hertz = 441.0,
                  int16_t amplitude = 16384);

}  // namespace fixtures
