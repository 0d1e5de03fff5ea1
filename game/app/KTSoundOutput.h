#pragma once
// The sound system's output as the cinematics use it: their sound plays through the same
// device as the game's, so a video needs no device of its own.

#include <cstdint>

class KTSoundOutput {
public:
    virtual ~KTSoundOutput() = default;
    // Interleaved signed 16-bit samples, queued behind what is already playing.
    virtual void QueuePcm(const int16_t* samples, uint32_t frames, uint32_t rate, uint32_t channels) = 0;
    // Drops what is queued (the video ended or was stopped).
    virtual void StopPcm() = 0;
};
