#pragma once
// Builders of font files: system-font files ("QFTTFT") and bitmap-font files ("QFFONT"), with
// their fields as given, so that tests can also write files that are wrong on purpose.

#include <cstdint>
#include <map>
#include <string>

#include "QFLibNG/QFBitmapFont.h"
#include "tools/PictureFiles.h"

namespace fixtures {

struct FontHeader {
    std::string tag = "QFFONT";
    uint32_t kind = 512;
    std::string name = "Fixture";
    uint32_t flags = 0;
    int32_t height = 8;
};

struct BitmapFontFixture {
    FontHeader header;
    uint32_t reserved = 0;
    uint32_t ascent = 6;
    uint32_t spacing = 0;
    std::map<uint16_t, QFGlyph> glyphs;
    Picture565 picture;
    Picture565 mask;
};

// A font of the given characters, each a cell of its own width side by side. Every glyph pixel
// is ink (nonzero in the mask) and tells where it lies: its value is 0x0800 x (cell index + 1)
// plus its column inside the cell x 32 plus its row, so a test can read which part of which
// glyph landed where. Bearings of glyph i: leading i % 2, trailing 1.
BitmapFontFixture BlockFont(const std::u16string& codes, int32_t height, int32_t cellWidth);

// A bitmap font rendered from a system face: one cell per character, as wide as its advance,
// the ink in the colour (a 5-6-5 pixel), the mask 0xFFFF under the ink and 0 elsewhere. Empty
// glyphs when the face cannot be read.
BitmapFontFixture RenderedFont(const std::string& name, const std::string& face, int32_t height, uint16_t ink,
                               const std::u16string& codes);

// Pixel of a BlockFont glyph: cell index, column, row.
uint16_t BlockFontPixel(int32_t cell, int32_t column, int32_t row);

std::string FontHeaderBytes(const FontHeader& header);
// The spacing field is written only for kind 512, as a reader expects it.
std::string BitmapFontFile(const BitmapFontFixture& font);
std::string GdiFontFile(const FontHeader& header, const std::string& face, uint32_t colour);

}  // namespace fixtures
