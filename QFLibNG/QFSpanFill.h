#pragma once
// Frames stored as row spans, expanded into a rectangle of 16-bit pixels on a locked surface, and
// the 257-step shade tables of one colour.
//
// The span rows (u16 little-endian each, one record per row from the top): first x, last x, then
// last - first + 1 pixels; an empty row is first = last = 0xFFFF and no pixels. Everything of the
// rectangle outside the spans gets the background colour, written in runs.
//
// The source comes from frame files, so its size is given and every record is checked against
// what is left: a row that runs past the data or breaks the format (first > last, last outside
// the width, only one field 0xFFFF) ends the decoding; that row and every row after it get the
// background, and the decoder returns false. Nothing is ever written outside the rectangle.

#include <cstddef>
#include <cstdint>

// Stored pixel p written as p.
bool DecodeSpans16(const uint8_t* source, size_t sourceBytes, uint16_t* destination, int32_t rowSkip,
                   uint16_t width, uint16_t height, uint16_t background);
// 0 where p = key, else p.
bool DecodeSpans16KeyToBlack(const uint8_t* source, size_t sourceBytes, uint16_t* destination,
                             int32_t rowSkip, uint16_t width, uint16_t height, uint16_t background,
                             uint16_t key);
// p where p = key or p = background, else paint.
bool DecodeSpans16Silhouette(const uint8_t* source, size_t sourceBytes, uint16_t* destination,
                             int32_t rowSkip, uint16_t width, uint16_t height, uint16_t background,
                             uint16_t key, uint16_t paint);
// substitute where p = 0x001F; substitute + 1 where p = substitute (so the two stay distinct); else p.
bool DecodeSpans16Recolour(const uint8_t* source, size_t sourceBytes, uint16_t* destination, int32_t rowSkip,
                           uint16_t width, uint16_t height, uint16_t background, uint16_t substitute);

// table[i] = the colour (8-bit r, g, b) at intensity i / 256, each component (c x i) >> 11.
void BuildShadeTable555(uint32_t table[257], uint32_t r, uint32_t g, uint32_t b);
// As 5-5-5, the 5-bit green in the top five bits of the 6-bit green field.
void BuildShadeTable565(uint32_t table[257], uint32_t r, uint32_t g, uint32_t b);
