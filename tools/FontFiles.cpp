/*
 * Builds bitmap fonts in memory, either as a test pattern or rendered from a system face, and
 * turns them and system-font descriptions into file bytes. A font keeps its characters side by
 * side in two pictures of equal size, the ink and the mask, and each glyph records where its cell
 * starts and how wide it is. Both file kinds open with the same header bytes.
 */
#include "tools/FontFiles.h"

#include <algorithm>

#include "platform/PlatformGdi.h"
#include "tools/ByteWriter.h"

namespace fixtures {

namespace {

// Cuts or zero-pads the text to exactly size bytes. Text that fills the field, such as the
// six-letter tag, has no terminator.
std::string Field(const std::string& text, size_t size)
{
    std::string f = text.substr(0, size);
    f.resize(size, '\0');
    return f;
}

}  // namespace

// Cell 1, column 2, row 3 gives 0x1000 + 64 + 3 = 0x1043. The parts stay apart for rows below 32,
// columns below 64 and cells up to 30; the + 1 keeps the first cell's corner from being 0.
uint16_t BlockFontPixel(int32_t cell, int32_t column, int32_t row)
{
    return static_cast<uint16_t>(0x0800 * (cell + 1) + column * 32 + row);
}

BitmapFontFixture BlockFont(const std::u16string& codes, int32_t height, int32_t cellWidth)
{
    BitmapFontFixture f;
    f.header.height = height;
    // The height has to be at least 2, or this wraps to a huge value.
    f.ascent = static_cast<uint32_t>(height - 2);
    const auto width = static_cast<uint16_t>(cellWidth * codes.size());
    f.picture = {width, static_cast<uint16_t>(height),
                 std::vector<uint16_t>(static_cast<size_t>(width) * height, 0)};
    f.mask = f.picture;
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto cell = static_cast<int32_t>(i);
        // A character given twice keeps its later cell.
        f.glyphs[codes[i]] = QFGlyph{cell * cellWidth, cellWidth, cell % 2, 1};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < cellWidth; ++x) {
                const size_t at = static_cast<size_t>(y) * width + cell * cellWidth + x;
                f.picture.pixels[at] = BlockFontPixel(cell, x, y);
                f.mask.pixels[at] = 0xFFFF;
            }
    }
    return f;
}

BitmapFontFixture RenderedFont(const std::string& name, const std::string& face, int32_t height, uint16_t ink,
                               const std::u16string& codes)
{
    BitmapFontFixture f;
    f.header.name = name;
    f.header.height = height;
    const platform::GdiFont* font = platform::CreateGdiFont({face, height});
    // Has no pixels and serves only for measuring, since the picture's width is known only after
    // every character has been measured.
    platform::GdiContext measure(nullptr, 0, 0, 0, platform::PixelFormat16::Rgb565);
    platform::GdiTextMetrics metrics;
    // The font returned here has its name and height but no glyphs.
    if (!font || !measure.SelectFont(font) || !measure.TextMetrics(metrics)) return f;
    f.ascent = static_cast<uint32_t>(metrics.ascent);
    int32_t total = 0;
    for (char16_t c : codes) {
        int32_t w = 0, h = 0;
        measure.TextExtent(std::u16string_view(&c, 1), w, h);
        f.glyphs[c] = QFGlyph{total, w, 0, 0};
        total += w;
    }
    // With no characters the picture is still one pixel wide.
    const auto width = static_cast<uint16_t>(std::max(total, 1));
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, 0);
    platform::GdiContext dc(pixels.data(), width * 2, width, static_cast<uint16_t>(height),
                            platform::PixelFormat16::Rgb565);
    dc.SelectFont(font);
    dc.SetOpaqueBackground(false);
    dc.SetTextColor(0xFFFFFF);
    for (char16_t c : codes) dc.TextOut(f.glyphs[c].x, 0, std::u16string_view(&c, 1));
    f.picture = {width, static_cast<uint16_t>(height), pixels};
    f.mask = f.picture;
    // The mask keeps the text as drawn in white, so it still tells glyph from background when the
    // ink itself is 0.
    for (size_t i = 0; i < pixels.size(); ++i) f.picture.pixels[i] = pixels[i] ? ink : 0;
    return f;
}

std::string FontHeaderBytes(const FontHeader& header)
{
    ByteWriter w;
    // The fixed widths make 54 bytes, whatever the length of the tag and the name.
    w.Bytes(Field(header.tag, 6)).U32(header.kind).Bytes(Field(header.name, 36)).U32(header.flags);
    w.U32(static_cast<uint32_t>(header.height));
    return w.Str();
}

std::string BitmapFontFile(const BitmapFontFixture& font)
{
    ByteWriter w;
    w.Bytes(FontHeaderBytes(font.header)).U32(font.reserved).U32(font.ascent);
    w.U32(static_cast<uint32_t>(font.glyphs.size()));
    if (font.header.kind == 512) w.U32(font.spacing);
    // The map hands out the glyphs in ascending character order, 18 bytes each.
    for (const auto& [code, g] : font.glyphs) {
        w.U16(code).U32(static_cast<uint32_t>(g.x)).U32(static_cast<uint32_t>(g.width));
        w.U32(static_cast<uint32_t>(g.leading)).U32(static_cast<uint32_t>(g.trailing));
    }
    w.Bytes(PictureRecord(font.picture, 0)).Bytes(PictureRecord(font.mask, 0));
    return w.Str();
}

std::string GdiFontFile(const FontHeader& header, const std::string& face, uint32_t colour)
{
    ByteWriter w;
    w.Bytes(FontHeaderBytes(header)).Bytes(Field(face, 32)).U32(colour);
    return w.Str();
}

}  // namespace fixtures
