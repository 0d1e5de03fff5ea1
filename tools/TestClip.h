#pragma once
// Writes short video clips for the cinematic tests and the demo tree, encoded at run time with
// libavcodec (lossless FFV1 in Matroska, optional PCM sound), so no foreign video is needed.

#include <cstdint>
#include <string>
#include <vector>

namespace testclip {

struct Rgb {
    uint8_t r, g, b;
};

// Frame i is filled with colours[i % colours.size()]; a sound track of silence when withSound.
bool WriteClip(const std::string& path, uint32_t width, uint32_t height, uint32_t frames, uint32_t rate,
               const std::vector<Rgb>& colours, bool withSound, std::string& error);

}  // namespace testclip
