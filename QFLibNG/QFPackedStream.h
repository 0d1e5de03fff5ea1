#pragma once
// The packed pixel streams of sprite frames and the four writers that unpack them into a
// rectangle of 16-bit pixels. A stream holds, per row, a u16 first, a u16 last and the
// last - first + 1 pixels between them; the pair 0xFFFF, 0xFFFF is an empty row. Every writer
// fills the columns outside the run, and whole empty rows, with the fill value, and advances the
// target by skip bytes past each row's end.
//
// The writers are bounded by the stream's size: a row that runs past the data or breaks the
// format, and every row after it, is written in the fill value, as the span decoders of
// QFSpanFill.h do; these read whole aligned values, so that a frame's runs are copied or
// recoloured in straight loops. CheckPackedStream tells ahead whether a stream fits its frame.

#include <cstddef>
#include <cstdint>
#include <string>

// The shadow marker of frame data.
inline constexpr uint16_t kQFShadowMarker = 0x001F;

// Run pixels copied.
void UnpackStream16(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                    uint16_t height, uint16_t fill);
// A run pixel equal to x is written as 0.
void UnpackStreamNoShadow16(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip,
                            uint16_t width, uint16_t height, uint16_t fill, uint16_t x);
// A run pixel equal to x or to the fill is copied, every other one written as c.
void UnpackStreamSilhouette16(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip,
                              uint16_t width, uint16_t height, uint16_t fill, uint16_t x, uint16_t c);
// A run pixel of value 31 is written as s, one equal to s as s + 1.
void UnpackStreamShadow16(const uint16_t* stream, size_t bytes, uint16_t* target, int32_t skip,
                          uint16_t width, uint16_t height, uint16_t fill, uint16_t s);

// Whether the first bytes of the stream hold exactly height well-formed rows of a frame of that
// width (first <= last < width, or the empty pair). False with the reason otherwise.
bool CheckPackedStream(const uint16_t* stream, size_t bytes, uint16_t width, uint16_t height,
                       std::string& reason);
