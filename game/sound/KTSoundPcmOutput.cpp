/*
 * Turns a video's sound into stereo at the mixer's rate and queues it on a single stream. QueuePcm
 * opens the stream when first needed and carries the resampler's position and last frame from one
 * call to the next, so that blocks join up. StopPcm empties the queue and forgets that place but
 * keeps the stream, while Close gives it up until the next QueuePcm.
 */
#include "game/sound/KTSoundPcmOutput.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFErrorReporter.h"

bool KTSoundPcmOutput::Open()
{
    if (m_stream) return true;
    m_stream = m_mixer.OpenPcmStream(m_rate, 2, kQueueSeconds);
    if (!m_stream) return false;
    m_channel = m_mixer.PlayStream(platform::audio::kFreeChannel, m_stream);
    if (m_channel == -1) {
        // Closing the stream here keeps the rule that a set m_stream has a channel, on which the
        // early return above relies.
        m_mixer.CloseStream(m_stream);
        m_stream = 0;
        return false;
    }
    m_mixer.SetPriority(m_channel, 255);
    return true;
}

void KTSoundPcmOutput::QueuePcm(const int16_t* samples, uint32_t frames, uint32_t rate, uint32_t channels)
{
    if (!samples || frames == 0 || rate == 0 || channels == 0 || !Open()) return;
    if (rate != m_lastRate) {
        // Another video: its sound starts afresh.
        m_position = 0.0;
        m_last[0] = m_last[1] = 0;
        m_lastRate = rate;
    }
    auto frame = [&](int64_t index, int side) -> int16_t {
        // Index -1 is the previous call's last frame; stereo and wider take their first two.
        if (index < 0) return m_last[side];
        const uint32_t c = channels == 1 ? 0 : uint32_t(side);
        return samples[size_t(index) * channels + c];
    };
    const double step = double(rate) / double(m_rate);
    m_buffer.clear();
    // Linear between neighbours; the position runs from -1 (the previous call's last frame).
    double position = m_position;
    // Stops before the last frame, because each step also reads the frame after its base.
    while (position < double(frames) - 1.0) {
        const int64_t base = int64_t(std::floor(position));
        const double t = position - double(base);
        for (int side = 0; side < 2; ++side) {
            const double a = frame(base, side), b = frame(base + 1, side);
            m_buffer.push_back(int16_t(std::lround(a + (b - a) * t)));
        }
        position += step;
    }
    // Going from 22050 to 44100 the step is 0.5. A block of 100 frames begun at 0 ends at 99,
    // which is kept as -1: the next call starts on this block's last frame.
    m_position = position - double(frames);
    m_last[0] = frame(int64_t(frames) - 1, 0);
    m_last[1] = frame(int64_t(frames) - 1, 1);
    const uint32_t count = uint32_t(m_buffer.size() / 2);
    const uint32_t taken = m_mixer.QueuePcm(m_stream, m_buffer.data(), count);
    if (taken < count) {
        // Only the first loss is reported; later ones just add to the count.
        if (m_dropped == 0)
            ReportError(false, "KTsound", __LINE__,
                        "A video's sound runs %u frames ahead of its playing: dropped", count - taken);
        m_dropped += count - taken;
    }
}

void KTSoundPcmOutput::StopPcm()
{
    if (m_stream) m_mixer.ClearPcm(m_stream);
    m_position = 0.0;
    m_last[0] = m_last[1] = 0;
    m_lastRate = 0;
}

void KTSoundPcmOutput::Close()
{
    if (m_stream) m_mixer.CloseStream(m_stream);
    m_stream = 0;
    m_channel = -1;
}
