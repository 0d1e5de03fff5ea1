#pragma once
// A writer of AVI files with one stream of uncompressed 16-bit (5-5-5) frames, stored bottom row
// first as device-independent bitmaps are. Our own RIFF writer stands where a video library
// would: the capture needs no compressor.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class AviFileWriter {
public:
    AviFileWriter() = default;
    ~AviFileWriter();
    AviFileWriter(const AviFileWriter&) = delete;
    AviFileWriter& operator=(const AviFileWriter&) = delete;

    // Creates (or replaces) the file; frames are width x height pixels, shown at rate per second.
    bool Open(const std::string& path, uint32_t width, uint32_t height, uint32_t rate);
    // Appends one frame of width * height pixels, bottom row first.
    bool WriteFrame(const uint16_t* pixels);
    // Completes the headers and the index; the file is a valid AVI afterwards.
    bool Close();

    bool IsOpen() const { return m_file != nullptr; }
    uint32_t FrameCount() const { return m_frames; }

private:
    bool WriteHeaders();

    std::FILE* m_file = nullptr;
    uint32_t m_width = 0, m_height = 0, m_rate = 0;
    uint32_t m_frames = 0;
    long m_moviStart = 0;             // offset of the "movi" list's size field
    std::vector<uint32_t> m_offsets;  // frame chunk offsets, relative to "movi"
    bool m_failed = false;
};

}  // namespace platform
