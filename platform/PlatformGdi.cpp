#include "platform/PlatformGdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page equals its code point.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t CodePoint(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c;
}

struct Glyph {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    int32_t advance = 0;
    std::vector<uint8_t> bits;
};

}  // namespace

// A face at one pixel size with every glyph of the code page rendered once: after construction
// a font is only read, so any thread may draw with it.
class GdiFont {
public:
    int32_t ascent = 0;
    int32_t descent = 0;
    std::array<Glyph, 256> glyphs;

    int32_t Height() const { return ascent + descent; }
    int32_t Advance(std::string_view text) const
    {
        int32_t w = 0;
        for (unsigned char c : text) w += glyphs[c].advance;
        return w;
    }
};

namespace {

std::string FontDir()
{
    const char* dir = std::getenv("MARROWGATE_FONT_DIR");
    return dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
}

// The face at the largest size whose cell fits the given height; the cell is then exactly that
// high, so lines of text sit where the layout expects them.
std::unique_ptr<GdiFont> LoadFont(FT_Library library, const std::string& path, int32_t cellHeight)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
    auto font = std::make_unique<GdiFont>();
    for (int32_t size = cellHeight; size > 4; --size) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        font->ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
        font->descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
        if (font->Height() <= cellHeight) break;
    }
    font->descent = std::max(cellHeight - font->ascent, 0);
    for (int c = 0; c < 256; ++c) {
        Glyph& g = font->glyphs[c];
        if (c < 0x20) continue;  // control characters draw nothing and take no room
        if (FT_Load_Char(face, CodePoint(static_cast<unsigned char>(c)),
                         FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int32_t>(slot->bitmap.width);
        g.rows = static_cast<int32_t>(slot->bitmap.rows);
        g.pitch = std::abs(slot->bitmap.pitch);
        g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO || !slot->bitmap.buffer) {
            g.width = g.rows = 0;
            continue;
        }
        g.bits.assign(slot->bitmap.buffer, slot->bitmap.buffer + static_cast<size_t>(g.pitch) * g.rows);
    }
    FT_Done_Face(face);
    return font;
}

struct StockFonts {
    std::unique_ptr<GdiFont> fixed;
    std::unique_ptr<GdiFont> variable;

    StockFonts()
    {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return;
        // Cells of 12 and 13 pixels, the sizes of the stock fonts the console was laid out for.
        fixed = LoadFont(library, FontDir() + "/DejaVuSansMono.ttf", 12);
        variable = LoadFont(library, FontDir() + "/DejaVuSans.ttf", 13);
        FT_Done_FreeType(library);
    }
};

}  // namespace

const GdiFont* GetStockFont(StockFont which)
{
    static StockFonts fonts;
    return which == StockFont::OemFixed ? fonts.fixed.get() : fonts.variable.get();
}

GdiContext::GdiContext(uint16_t* pixels, int32_t pitch, uint16_t width, uint16_t height, PixelFormat16 format)
    : m_pixels(pixels), m_pitch(pitch), m_width(width), m_height(height), m_format(format)
{
}

const GdiFont* GdiContext::SelectFont(const GdiFont* font)
{
    if (!font) return nullptr;
    const GdiFont* before = m_font;
    m_font = font;
    return before ? before : font;
}

uint16_t GdiContext::Pixel(uint32_t colour) const
{
    return PackPixel(m_format, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

bool GdiContext::TextExtent(std::string_view text, int32_t& width, int32_t& height) const
{
    if (!m_font) return false;
    width = m_font->Advance(text);
    height = m_font->Height();
    return true;
}

bool GdiContext::TextOut(int32_t x, int32_t y, std::string_view text)
{
    if (!m_font || !m_pixels) return false;
    int32_t baseline = y;
    if (m_align == TextVerticalAlign::Top) baseline = y + m_font->ascent;
    if (m_align == TextVerticalAlign::Bottom) baseline = y - m_font->descent;
    auto row = [&](int32_t py) {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(m_pixels) + static_cast<intptr_t>(py) * m_pitch);
    };
    if (m_opaque) {
        const uint16_t bk = Pixel(m_backgroundColour);
        const int32_t x0 = std::max(x, 0), x1 = std::min<int32_t>(x + m_font->Advance(text), m_width);
        const int32_t y0 = std::max(baseline - m_font->ascent, 0);
        const int32_t y1 = std::min<int32_t>(baseline + m_font->descent, m_height);
        for (int32_t py = y0; py < y1 && x0 < x1; ++py) std::fill(row(py) + x0, row(py) + x1, bk);
    }
    const uint16_t ink = Pixel(m_textColour);
    int32_t pen = x;
    for (unsigned char c : text) {
        const Glyph& g = m_font->glyphs[c];
        for (int32_t gy = 0; gy < g.rows; ++gy) {
            const int32_t py = baseline - g.top + gy;
            if (py < 0 || py >= m_height) continue;
            uint16_t* out = row(py);
            const uint8_t* bits = g.bits.data() + static_cast<size_t>(gy) * g.pitch;
            for (int32_t gx = 0; gx < g.width; ++gx) {
                const int32_t px = pen + g.left + gx;
                if (px < 0 || px >= m_width) continue;
                if (bits[gx >> 3] & (0x80 >> (gx & 7))) out[px] = ink;
            }
        }
        pen += g.advance;
    }
    return true;
}

}  // namespace platform
