#pragma once
// The sound system's output for the cinematics: their sound, at whatever rate and channel
// count the video has, is resampled to the mixer's rate in stereo and queued on one stream of
// the mixer, so a video needs no device of its own.

#include <cstdint>
#include <vector>

#include "game/app/KTSoundOutput.h"
#include "platform/PlatformAudio.h"

class KTSoundPcmOutput final : public KTSoundOutput {
public:
    static constexpr uint32_t kQueueSeconds = 8;

    KTSoundPcmOutput(platform::MixerAudioLibrary& mixer, uint32_t mixerRate)
        : m_mixer(mixer), m_rate(mixerRate)
    {
    }
    ~KTSoundPcmOutput() override { Close(); }
    KTSoundPcmOutput(const KTSoundPcmOutput&) = delete;
    KTSoundPcmOutput& operator=(const KTSoundPcmOutput&) = delete;

    void QueuePcm(const int16_t* samples, uint32_t frames, uint32_t rate, uint32_t channels) override;
    void StopPcm() override;
    // Before the library closes.
    void Close();

    // Frames dropped because the queue was full.
    uint64_t Dropped() const { return m_dropped; }

private:
    bool Open();

    platform::MixerAudioLibrary& m_mixer;
    uint32_t m_rate;
    platform::AudioStream m_stream = 0;
    int32_t m_channel = -1;
    // The resampler's place between calls: the source position of the next output frame, in
    // source frames, and the last source frame of the previous call.
    double m_position = 0.0;
    int16_t m_last[2] = {0, 0};
    uint32_t m_lastRate = 0;
    uint64_t m_dropped = 0;
    std::vector<int16_t> m_buffer;
};
