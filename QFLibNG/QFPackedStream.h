#pragma once
// The packed pixel streams of sprite frames and the writers that unpack them into a rectangle of
// 16-bit pixels. A stream holds, per row, a u16 first, a u16 last and the last - first + 1
// pixels between them (little-endian, at any alignment); the pair 0xFFFF, 0xFFFF is an empty row.
// Every writer fills the columns outside the run, and whole empty rows, with the fill value, and
// advances the target by skip bytes past each row's end.
//
// The writers are bounded by the stream's size: a row that runs past the data or breaks the
// format (first > last, last outside the width, only one field 0xFFFF), and every row after it,
// is written in the fill value, and the writer returns false. Nothing is written outside the
// rectangle. CheckPackedStream tells ahead whether a stream fits its frame. The span decoders of
// QFSpanFill.h are these writers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// The shadow marker of frame data.
inline constexpr uint16_t kQFShadowMarker = 0x001F;

// Run pixels copied.
bool UnpackStream16(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                    uint16_t height, uint16_t fill);
// A run pixel equal to x is written as 0.
bool UnpackStreamNoShadow16(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                            uint16_t height, uint16_t fill, uint16_t x);
// A run pixel equal to x or to the fill is copied, every other one written as c.
bool UnpackStreamSilhouette16(const void* stream, size_t bytes, uint16_t* target, int32_t skip,
                              uint16_t width, uint16_t height, uint16_t fill, uint16_t x, uint16_t c);
// A run pixel of value 31 is written as s, one equal to s as s + 1.
bool UnpackStreamShadow16(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                          uint16_t height, uint16_t fill, uint16_t s);

// UnpackStream16 and UnpackStreamShadow16 followed, in the same pass, by the 5-6-5 to 5-5-5
// conversion ((v & 0xFFC0) >> 1) | (v & 0x1F) of every written pixel (the fill included) that is
// not equal to leave (to s).
bool UnpackStream16To555(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                         uint16_t height, uint16_t fill, uint16_t leave);
bool UnpackStreamShadow16To555(const void* stream, size_t bytes, uint16_t* target, int32_t skip,
                               uint16_t width, uint16_t height, uint16_t fill, uint16_t s);

// Coded frames: per row (width + 3) / 4 codes, each naming the entry of four pixels at
// table + 4 x code; a row writes all four pixels of every code, so up to three columns past the
// width, and skip bytes follow each row's 4 x codes pixels.
void WriteFrameCodes(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                     const uint16_t* table);
// The same, every pixel equal to shadow written as replacement.
void WriteFrameCodesNoShadow(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width,
                             uint16_t height, const uint16_t* table, uint16_t shadow, uint16_t replacement);

// The writers' ways for one instruction set; the functions above take the widest this processor
// runs, chosen once. Tests hold every way to the one-pixel rules.
enum class QFStreamRule : uint8_t { Copy, NoShadow, Silhouette, Shadow, CopyTo555, ShadowTo555 };
struct QFStreamRuleValues {
    uint16_t fill = 0, x = 0, c = 0, s = 0;  // s: the shadow colour, or the value left by CopyTo555
};
struct QFPackedStreamSet {
    const char* name;
    bool (*unpack)(QFStreamRule rule, const QFStreamRuleValues& values, const void* stream, size_t bytes,
                   uint16_t* target, int32_t skip, uint16_t width, uint16_t height);
    void (*codes)(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                  const uint16_t* table, bool noShadow, uint16_t shadow, uint16_t replacement);
};
// The baseline first, the widest last.
const QFPackedStreamSet* const* QFPackedStreamSets(size_t& count);

// Calls change(v) on every run pixel of a stream held in place, row by row, as long as the rows'
// headers and runs fit its values; an empty or malformed row's header is skipped and a run cut
// off by the end is changed up to the end.
template <class Change>
void QFChangeStreamPixels(uint16_t* stream, size_t values, Change change)
{
    size_t at = 0;
    while (at + 2 <= values) {
        const uint16_t first = stream[at], last = stream[at + 1];
        at += 2;
        if (last == 0xFFFF || first > last) continue;
        const size_t end = at + std::min<size_t>(size_t(last - first) + 1, values - at);
        for (; at < end; ++at) change(stream[at]);
    }
}

// Whether the first bytes of the stream hold exactly height well-formed rows of a frame of that
// width (first <= last < width, or the empty pair). False with the reason otherwise.
bool CheckPackedStream(const void* stream, size_t bytes, uint16_t width, uint16_t height,
                       std::string& reason);
