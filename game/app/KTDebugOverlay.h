#pragma once
// The debug overlay of a running mission: version, play time, frame rate and the time of the
// world's tick, view and interface, the music levels and the sound caches. Composed here as
// texts at their places and filled boxes; the frame drawing puts them on the back buffer.

#include <cstdint>
#include <string>
#include <vector>

struct KTOverlayText {
    int32_t x = 0, y = 0;
    std::string text;
};

struct KTOverlayBox {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint16_t colour = 0;
    bool frameOnly = false;
};

// What the overlay shows of the rest of the game in one frame.
struct KTOverlayInputs {
    uint16_t width = 800, height = 600;  // of surface 0
    uint16_t bitDepth = 16;              // 16: 5-6-5, else 5-5-5
    uint16_t major = 0, minor = 0, build = 0;
    std::string suffix;
    uint32_t playMs = 0;
    uint32_t passMs = 0;  // tick count minus the pass's start
    uint32_t tickTime = 0, viewDrawTime = 0, interfaceDrawTime = 0;
    uint32_t musicLevels[3] = {};  // 0..256
    int32_t musicPosition = 0;     // hundredths of the stream's length
    int32_t musicMode = 0;
    bool musicOverride = false;
    uint32_t cacheCounters[12] = {};
    int32_t cacheCount = 0;
};

class KTDebugOverlay {
public:
    // One frame with the overlay shown: shifts the frame times and lays out every text and box.
    void Compose(const KTOverlayInputs& in, uint32_t frameTimes[10], std::vector<KTOverlayText>& texts,
                 std::vector<KTOverlayBox>& boxes);
    // A frame without it: the largest cache count starts again.
    void Hidden() { m_largestCount = 0; }

    // The frame-rate line of ten frame times: "Time %03d -> FPS %02d".
    static std::string FrameRateLine(const uint32_t frameTimes[10]);
    // 8-bit channels to the screen's 16 bits: the top bits of each.
    static uint16_t ConvertColour(uint8_t red, uint8_t green, uint8_t blue, uint16_t bitDepth);

private:
    int32_t m_largestCount = 0;
};
