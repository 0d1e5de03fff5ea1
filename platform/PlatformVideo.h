#pragma once
// Video files decoded frame by frame into 16-bit pixels: the cinematics' decoder. Any file the
// libav libraries read plays, Bink files among them. Sound is handed out as 16-bit PCM.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/PlatformPixelFormat.h"

namespace platform {

// Interleaved signed 16-bit samples at the file's own rate and channel count.
using VideoAudioSink =
    std::function<void(const int16_t* samples, uint32_t frames, uint32_t rate, uint32_t channels)>;

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False with a reason when the file cannot be read as a video.
    bool Open(const std::string& path, PixelFormat16 format, std::string& error);
    void Close();
    bool IsOpen() const;

    uint32_t Width() const;
    uint32_t Height() const;
    // The number of frames the file announces (estimated from its duration when it does not).
    uint32_t FrameCount() const;

    // Decodes the next frame; false at the end of the video or on a decoding failure.
    bool NextFrame();
    uint32_t FrameNumber() const;    // of the frame last decoded, from 0
    double FrameTime() const;        // its display time in seconds from the start
    double FrameDuration() const;    // seconds one frame stays on the screen
    const uint16_t* Pixels() const;  // Width() x Height(), rows packed
    // Copies the last frame to (x, y) of a 16-bit surface, clipped to it.
    void CopyTo(uint16_t* surface, int32_t pitchBytes, uint32_t surfaceWidth, uint32_t surfaceHeight,
                int32_t x, int32_t y) const;

    void SetAudioSink(VideoAudioSink sink);

private:
    struct State;
    std::unique_ptr<State> m;
};

}  // namespace platform
