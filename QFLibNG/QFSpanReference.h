#pragma once
// The span routines' arithmetic one pixel at a time, written for clarity rather than speed.
// The fast routines of QFSpanBlit.h must give the same bits; the tests hold them to it, and the
// fast routines fall back to these for arguments beyond the ranges their lanes hold.

#include <cstdint>

#include "QFLibNG/QFSpanBlit.h"

namespace QFSpanReference {

enum class Family : uint8_t { Shade, ShadeKeyed, AlphaMask, DarkenMask, BlendMask, BlendSelf };

// d x level / 256 per channel.
uint16_t ShadePixel(bool is565, uint16_t d, uint32_t level);
// (s x a + d x (64 - a)) / 64 per channel.
uint16_t BlendPixel(bool is565, uint16_t s, uint16_t d, uint32_t a);
// (c x level + 32 x k) / 256 per 5-bit channel, (g x level + 64 x k) / 256 for 6-bit green.
uint16_t TintPixel(bool is565, uint16_t s, uint32_t colour, uint32_t level);
// The alpha mask's weight out of 64.
uint32_t AlphaMaskWeight(bool is565, uint16_t m);

// One routine of a rectangle family. The last three counts are steps (same size) or pitches
// (x2, Half), in bytes; mask is read only by the mask families, level and marker only by shade.
void Rect(Family family, bool is565, QFSpanScale scale, const uint16_t* source, uint16_t* destination,
          const uint16_t* mask, int32_t width, int32_t height, int32_t sourceArg, int32_t destinationArg,
          int32_t maskArg, uint32_t level, uint16_t marker);

void Tint(bool is565, QFSpanScale scale, const uint16_t* source, uint16_t* destination,
          int32_t destinationPitch, int32_t count, uint32_t colour, uint32_t level);

}  // namespace QFSpanReference
