#pragma once
// One sample the game knows: its file below the sounds folder, and the library's sample while
// it is loaded. Size and duration are learnt at the first load and kept afterwards.

#include <cstdint>
#include <string>

#include "platform/PlatformAudio.h"

class KTSoundCacheEntry {
public:
    std::string fileName;
    platform::AudioSample sample = 0;
    uint32_t size = 0;      // bytes of sample data
    uint32_t duration = 0;  // milliseconds
    uint8_t loop = 0;
    uint16_t references = 0;
    uint16_t keepAlive = 0;
    // Never loaded: a name from a bank or a resource that would leave the sounds folder, or a
    // stereo sample (refused once, not read from disk and warned of again at every look-up).
    bool refused = false;

    bool IsLoaded() const { return sample != 0; }
    // False when no sample came back (a missing or stereo file, a refused name).
    bool Load(platform::AudioLibrary& library, bool threeD, uint16_t keepAliveValue);
    // Size and duration of the loaded sample; false for a stereo one, which is freed again.
    bool ReadSampleInfo(platform::AudioLibrary& library);
    void Free(platform::AudioLibrary& library);
};

// Whether a name read from a bank or a resource stays below the sounds folder: not absolute,
// no drive, no ".." component.
bool IsSoundNameBelowFolder(const std::string& name);
