/*
 * Turns one frame's measurements into positioned texts and coloured boxes, without drawing any of
 * them. Compose appends to the two lists it is given and places everything relative to the width
 * and height in the inputs. The largest cache count is the one value kept between frames; Hidden
 * clears it.
 */
#include "game/app/KTDebugOverlay.h"

#include <cstdio>
#include <cstring>

namespace {

template <class... Args>
std::string Format(const char* format, Args... args)
{
    // Longer results are cut to 127 characters, since snprintf stays within the buffer and ends it
    // with a zero.
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

uint16_t KTDebugOverlay::ConvertColour(uint8_t red, uint8_t green, uint8_t blue, uint16_t bitDepth)
{
    // Green keeps six bits here and five below. For (0, 127, 255) this gives 31 << 5 | 31 = 0x3FF,
    // while the 5-5-5 form gives 15 << 5 | 31 = 0x1FF.
    if (bitDepth == 16) return uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
    return uint16_t(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

std::string KTDebugOverlay::FrameRateLine(const uint32_t frameTimes[10])
{
    uint64_t sum = 0;
    for (int i = 0; i < 10; ++i) sum += frameTimes[i];
    uint32_t average = uint32_t(sum / 10);
    // An average of 0 would divide by zero below. Ten times of 40 give "Time 040 -> FPS 25".
    if (average == 0) average = 1;
    return Format("Time %03u -> FPS %02u", average, 1000u / average);
}

void KTDebugOverlay::Compose(const KTOverlayInputs& in, uint32_t frameTimes[10],
                             std::vector<KTOverlayText>& texts, std::vector<KTOverlayBox>& boxes)
{
    const int32_t W = in.width, H = in.height;
    const uint32_t seconds = in.playMs / 1000;
    texts.push_back(
        {W - 300, H - 22, Format("v%d.%d.%03d (%s)", in.major, in.minor, in.build, in.suffix.c_str())});
    // Minutes are not folded into hours: 3725 seconds show as 62:05.
    texts.push_back({W - 260, 8, Format("%02u:%02u", seconds / 60, seconds % 60)});
    std::memmove(frameTimes, frameTimes + 1, 9 * sizeof frameTimes[0]);
    frameTimes[9] = in.passMs;
    texts.push_back({W - 260, 18, FrameRateLine(frameTimes)});
    texts.push_back({W - 260, 28, Format("Hourglass %03u", in.tickTime)});
    texts.push_back({W - 260, 38, Format("Draw      %03u", in.viewDrawTime)});
    texts.push_back({W - 260, 48, Format("Interface %03u", in.interfaceDrawTime)});

    int32_t X = W - 160, Y = H - 200;
    const bool wide = in.bitDepth == 16;
    const uint16_t bars[3] = {uint16_t(wide ? 0x97CC : 0x4BEC), uint16_t(wide ? 0xFE40 : 0x7F20),
                              uint16_t(wide ? 0xFA80 : 0x7540)};
    texts.push_back({X, Y - 12, "Music mode"});
    boxes.push_back({X, Y, X + 129, Y + 33, 0xFFFF, true});
    for (int k = 0; k < 3; ++k) {
        // Scales 0..256 to 0..128 pixels, so a full bar just fits inside the 129-wide frame; level
        // 128 gives 64.
        const int32_t length = int32_t(float(in.musicLevels[k]) / 256.0f * 128.0f);
        boxes.push_back({X + 1, Y + 3 + 10 * k, X + length + 1, Y + 11 + 10 * k, bars[k], false});
    }
    // From here the anchor is W - 64, H - 212, and the remaining boxes and texts count from it.
    X += 96;
    Y -= 12;
    texts.push_back({X, Y, Format("%d%%", in.musicPosition)});
    uint16_t mode = bars[2];
    if (in.musicOverride)
        mode = ConvertColour(0, 127, 255, in.bitDepth);
    else if (in.musicMode == 1)
        mode = ConvertColour(0, 255, 127, in.bitDepth);
    else if (in.musicMode == 2)
        mode = ConvertColour(255, 127, 0, in.bitDepth);
    else if (in.musicMode == 3)
        mode = ConvertColour(255, 0, 127, in.bitDepth);
    boxes.push_back({X - 12, Y + 4, X, Y + 8, mode, false});

    boxes.push_back({X - 120, Y + 100, X + 60, Y + 142, ConvertColour(127, 127, 160, in.bitDepth), false});
    const char* const groups[4] = {"FX", "SR", "SP", "GL"};
    for (int g = 0; g < 4; ++g) {
        // Three counters belong to each group, so group 2 starts at index 6.
        const uint32_t* c = in.cacheCounters + 3 * g;
        texts.push_back({X - 120, Y + 100 + 10 * g,
                         Format("H %06u M %06u S: %05u Kb %s", c[0], c[1], c[2] / 1024, groups[g])});
    }
    if (in.cacheCount > m_largestCount) m_largestCount = in.cacheCount;
    boxes.push_back({X - 120, Y + 60, X + 60, Y + 72, ConvertColour(32, 128, 64, in.bitDepth), false});
    texts.push_back({X - 120, Y + 60, Format("PS: %4d MAX: %4d", in.cacheCount, m_largestCount)});
}
