#pragma once
// The sound system's part of a savegame as each archive version lays it out, for the tests of
// its reader and writer: the sound-on byte, the class signature, the mode (versions 5 and 7
// on), three ignored flags, the listener, the music state, an empty source manager and, from
// version 13, an empty list of pending requests.

#include <cstdint>
#include <string>

namespace fixtures {

struct SoundStateFields {
    bool soundOn = true;
    int32_t mode = 3;
    float listenerX = 0.0f, listenerY = 0.0f;
    int32_t band = 0;
    uint8_t musicMode = 1;
    uint32_t fades[3] = {0, 0, 0};
    bool intro = false;
    uint16_t loopIndex = 0;
    uint32_t musicMs = 0;
};

std::string SoundStateBytes(const SoundStateFields& fields, uint32_t archiveVersion);

}  // namespace fixtures
