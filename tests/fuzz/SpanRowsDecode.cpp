// Frame span rows from outside files: decoding must stay inside the rectangle whatever the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QFLibNG/QFSpanFill.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint16_t width = data[0] % 40 + 1, height = data[1] % 20 + 1;
    std::vector<uint16_t> picture(size_t(width) * height);
    DecodeSpans16Recolour(data + 2, size - 2, picture.data(), 0, width, height, 0x07C0, 0x1234);
    return 0;
}
