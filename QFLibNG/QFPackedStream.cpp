#include "QFLibNG/QFPackedStream.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t* Advance(uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

// run(source, target, count) writes one row's run.
template <class Run>
void Unpack(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
            uint16_t height, uint16_t fill, Run run)
{
    const uint16_t* end = stream + bytes / 2;
    bool intact = true;
    for (uint32_t y = 0; y < height; ++y) {
        if (intact && end - stream >= 2) {
            const uint16_t first = stream[0], last = stream[1];
            if (first == 0xFFFF && last == 0xFFFF) {
                stream += 2;
                std::fill_n(target, width, fill);
            } else if (first <= last && last < width &&
                       size_t(end - stream - 2) >= size_t(last - first) + 1) {
                const size_t count = size_t(last - first) + 1;
                std::fill_n(target, first, fill);
                run(stream + 2, target + first, count);
                std::fill_n(target + last + 1, width - (last + 1), fill);
                stream += 2 + count;
            } else {
                intact = false;
            }
        } else {
            intact = false;
        }
        if (!intact) std::fill_n(target, width, fill);
        target = Advance(target, 2 * int64_t{width} + skip);
    }
}

}  // namespace

void UnpackStream16(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                    uint16_t height, uint16_t fill)
{
    Unpack(stream, bytes, target, skip, width, height, fill,
           [](const uint16_t* s, uint16_t* t, size_t n) { std::memcpy(t, s, 2 * n); });
}

void UnpackStreamNoShadow16(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip,
                            uint16_t width, uint16_t height, uint16_t fill, uint16_t x)
{
    Unpack(stream, bytes, target, skip, width, height, fill, [x](const uint16_t* s, uint16_t* t, size_t n) {
        for (size_t i = 0; i < n; ++i) t[i] = s[i] == x ? uint16_t(0) : s[i];
    });
}

void UnpackStreamSilhouette16(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip,
                              uint16_t width, uint16_t height, uint16_t fill, uint16_t x, uint16_t c)
{
    Unpack(stream, bytes, target, skip, width, height, fill, [=](const uint16_t* s, uint16_t* t, size_t n) {
        for (size_t i = 0; i < n; ++i) t[i] = s[i] == x || s[i] == fill ? s[i] : c;
    });
}

void UnpackStreamShadow16(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip,
                          uint16_t width, uint16_t height, uint16_t fill, uint16_t s)
{
    const uint16_t raised = static_cast<uint16_t>(s + 1);
    Unpack(stream, bytes, target, skip, width, height, fill, [=](const uint16_t* src, uint16_t* t, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const uint16_t v = src[i];
            t[i] = v == kQFShadowMarker ? s : v == s ? raised : v;
        }
    });
}

bool CheckPackedStream(const uint16_t* stream, size_t bytes, uint16_t width, uint16_t height,
                       std::string& reason)
{
    const size_t values = bytes / 2;
    size_t at = 0;
    for (uint32_t y = 0; y < height; ++y) {
        if (values - at < 2) {
            reason = "row " + std::to_string(y) + " starts past the end of the data";
            return false;
        }
        const uint16_t first = stream[at], last = stream[at + 1];
        at += 2;
        if (first == 0xFFFF && last == 0xFFFF) continue;
        if (first > last || last >= width) {
            reason = "row " + std::to_string(y) + " runs from column " + std::to_string(first) + " to " +
                     std::to_string(last) + " in a frame " + std::to_string(width) + " wide";
            return false;
        }
        const size_t run = size_t(last - first) + 1;
        if (values - at < run) {
            reason = "row " + std::to_string(y) + " runs past the end of the data";
            return false;
        }
        at += run;
    }
    return true;
}
