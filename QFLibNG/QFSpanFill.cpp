/*
 * Expands packed frame streams into 16-bit pixel rectangles and builds 257-entry shade tables. The
 * four decoders hold no logic of their own: each hands its arguments to one stream writer and
 * returns that writer's result. The two table builders share one loop and differ only in where red
 * and green land.
 */
#include "QFLibNG/QFSpanFill.h"

#include "QFLibNG/QFPackedStream.h"

namespace {

void BuildShadeTable(uint32_t table[257], uint32_t r, uint32_t g, uint32_t b, int redShift, int greenShift)
{
    // The loop includes 256, so the last entry is the full colour: 255 x 256 >> 11 = 31 fills five
    // bits. A component above 255 would spill into its neighbour's field.
    for (uint32_t i = 0; i <= 256; ++i)
        table[i] = ((r * i) >> 11) << redShift | ((g * i) >> 11) << greenShift | ((b * i) >> 11);
}

}  // namespace

// Span rows are the frames' packed streams: the stream writers decode them.
bool DecodeSpans16(const uint8_t* source, size_t sourceBytes, uint16_t* destination, int32_t rowSkip,
                   uint16_t width, uint16_t height, uint16_t background)
{
    return UnpackStream16(source, sourceBytes, destination, rowSkip, width, height, background);
}

bool DecodeSpans16KeyToBlack(const uint8_t* source, size_t sourceBytes, uint16_t* destination,
                             int32_t rowSkip, uint16_t width, uint16_t height, uint16_t background,
                             uint16_t key)
{
    return UnpackStreamNoShadow16(source, sourceBytes, destination, rowSkip, width, height, background, key);
}

bool DecodeSpans16Silhouette(const uint8_t* source, size_t sourceBytes, uint16_t* destination,
                             int32_t rowSkip, uint16_t width, uint16_t height, uint16_t background,
                             uint16_t key, uint16_t paint)
{
    return UnpackStreamSilhouette16(source, sourceBytes, destination, rowSkip, width, height, background, key,
                                    paint);
}

bool DecodeSpans16Recolour(const uint8_t* source, size_t sourceBytes, uint16_t* destination, int32_t rowSkip,
                           uint16_t width, uint16_t height, uint16_t background, uint16_t substitute)
{
    return UnpackStreamShadow16(source, sourceBytes, destination, rowSkip, width, height, background,
                                substitute);
}

void BuildShadeTable555(uint32_t table[257], uint32_t r, uint32_t g, uint32_t b)
{
    BuildShadeTable(table, r, g, b, 10, 5);
}

void BuildShadeTable565(uint32_t table[257], uint32_t r, uint32_t g, uint32_t b)
{
    // Green shifts by 6 so that bit 5 stays clear: 255 at full intensity gives 31 << 6 = 0x07C0.
    BuildShadeTable(table, r, g, b, 11, 6);
}
