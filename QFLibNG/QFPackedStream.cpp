#include "QFLibNG/QFPackedStream.h"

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
