#include "QFLibNG/QFSpanFill.h"

#include <algorithm>

namespace {

constexpr uint16_t kEmpty = 0xFFFF;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint16_t* Advance(uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

template <class Rule>
bool Decode(const uint8_t* source, size_t sourceBytes, uint16_t* destination, int32_t rowSkip, uint16_t width,
            uint16_t height, uint16_t background, Rule rule)
{
    const uint8_t* end = source + sourceBytes;
    bool intact = true;
    for (uint16_t y = 0; y < height; ++y) {
        uint16_t* d = destination;
        if (intact && end - source >= 4) {
            const uint16_t first = ReadU16(source), last = ReadU16(source + 2);
            const size_t stored = first <= last ? size_t(last - first) + 1 : 0;
            if (first == kEmpty && last == kEmpty) {
                source += 4;
                std::fill_n(d, width, background);
            } else if (first <= last && last < width && size_t(end - source - 4) >= 2 * stored) {
                const uint8_t* p = source + 4;
                std::fill_n(d, first, background);
                for (size_t i = 0; i < stored; ++i, p += 2) d[first + i] = rule(ReadU16(p));
                std::fill_n(d + last + 1, width - (last + 1), background);
                source = p;
            } else {
                intact = false;
            }
        } else {
            intact = false;
        }
        if (!intact) std::fill_n(d, width, background);
        destination = Advance(destination, 2 * int64_t{width} + rowSkip);
    }
    return intact;
}

void BuildShadeTable(uint32_t table[257], uint32_t r, uint32_t g, uint32_t b, int redShift, int greenShift)
{
    for (uint32_t i = 0; i <= 256; ++i)
        table[i] = ((r * i) >> 11) << redShift | ((g * i) >> 11) << greenShift | ((b * i) >> 11);
}

}  // namespace

bool DecodeSpans16(const uint8_t* source, size_t sourceBytes, uint16_t* destination, int32_t rowSkip,
                   uint16_t width, uint16_t height, uint16_t background)
{
    return Decode(source, sourceBytes, destination, rowSkip, width, height, background,
                  [](uint16_t p) { return p; });
}

bool DecodeSpans16KeyToBlack(const uint8_t* source, size_t sourceBytes, uint16_t* destination,
                             int32_t rowSkip, uint16_t width, uint16_t height, uint16_t background,
                             uint16_t key)
{
    return Decode(source, sourceBytes, destination, rowSkip, width, height, background,
                  [key](uint16_t p) { return p == key ? uint16_t(0) : p; });
}

bool DecodeSpans16Silhouette(const uint8_t* source, size_t sourceBytes, uint16_t* destination,
                             int32_t rowSkip, uint16_t width, uint16_t height, uint16_t background,
                             uint16_t key, uint16_t paint)
{
    return Decode(source, sourceBytes, destination, rowSkip, width, height, background,
                  [=](uint16_t p) { return p == key || p == background ? p : paint; });
}

bool DecodeSpans16Recolour(const uint8_t* source, size_t sourceBytes, uint16_t* destination, int32_t rowSkip,
                           uint16_t width, uint16_t height, uint16_t background, uint16_t substitute)
{
    return Decode(
        source, sourceBytes, destination, rowSkip, width, height, background, [substitute](uint16_t p) {
            return p == 0x001F ? substitute : p == substitute ? static_cast<uint16_t>(substitute + 1) : p;
        });
}

void BuildShadeTable555(uint32_t table[257], uint32_t r, uint32_t g, uint32_t b)
{
    BuildShadeTable(table, r, g, b, 10, 5);
}

void BuildShadeTable565(uint32_t table[257], uint32_t r, uint32_t g, uint32_t b)
{
    BuildShadeTable(table, r, g, b, 11, 6);
}
