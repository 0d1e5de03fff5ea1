/*
 * Generates sine tones and writes 16-bit samples out as PCM WAV files of 8 or 16 bits. Tone makes
 * interleaved samples, WavBytes wraps them in the RIFF chunks, and WriteWav creates missing
 * folders and throws if the file cannot be written.
 */
#include "tools/WavFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "tools/ByteWriter.h"

namespace fixtures {

std::string WavBytes(const WavFormat& format, const std::vector<int16_t>& samples)
{
    const uint32_t bytesPerSample = format.bits / 8;
    const uint32_t dataSize = uint32_t(samples.size()) * bytesPerSample;
    ByteWriter data;
    for (const int16_t s : samples) {
        // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
        // 32767 becomes 255.
        if (format.bits == 8)
            data.U8(uint8_t((s >> 8) + 128));
        else
            data.U16(uint16_t(s));
    }
    ByteWriter out;
    // The RIFF size leaves out its own tag and size field but counts the pad byte: three 8-bit
    // samples give 36 + 3 + 1 = 40, while the data chunk still says 3.
    out.Tag("RIFF").U32(4 + 8 + 16 + 8 + dataSize + (dataSize & 1)).Tag("WAVE");
    out.Tag("fmt ").U32(16).U16(1).U16(format.channels).U32(format.rate);
    out.U32(format.rate * format.channels * bytesPerSample).U16(uint16_t(format.channels * bytesPerSample));
    out.U16(format.bits);
    out.Tag("data").U32(dataSize).Bytes(data.Str());
    if (dataSize & 1) out.U8(0);  // chunks are padded to an even size
    return out.Str();
}

void WriteWav(const std::string& path, const WavFormat& format, const std::vector<int16_t>& samples)
{
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream file(p, std::ios::binary);
    const std::string bytes = WavBytes(format, samples);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open is caught here too, as it leaves the stream in a failed state.
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::vector<int16_t> Tone(uint32_t frames, uint32_t rate, double hertz, int16_t amplitude, uint16_t channels)
{
    std::vector<int16_t> samples;
    // Widened first so that the product cannot wrap at 32 bits.
    samples.reserve(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate)));
        for (uint16_t c = 0; c < channels; ++c) samples.push_back(v);
    }
    return samples;
}

void WriteToneWav(const std::string& path, uint32_t frames, const WavFormat& format, double hertz,
                  int16_t amplitude)
{
    WriteWav(path, format, Tone(frames, format.rate, hertz, amplitude, format.channels));
}

}  // namespace fixtures
