/*
 * Draws and measures text with one-bit FreeType glyphs on a 16-bit pixel surface, following GDI's
 * conventions. A font request is turned into a file path, which FontCache loads at one size and
 * keeps together with its rendered glyphs. GdiContext holds only a pointer to such a font, so one
 * font can serve many contexts and callers must not free it. The cache lock covers lookup and
 * loading, while a lock in each font covers glyphs rendered later.
 */
#include "platform/PlatformGdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page equals its code point.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t CodePoint(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

// A copy of one rendered character: one bit per pixel, leftmost pixel in the highest bit, pitch
// bytes per row. left and top place it relative to the pen and the baseline, with top counted
// upwards. A default Glyph has no rows and no advance, so it draws nothing.
struct Glyph {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    int32_t advance = 0;
    std::vector<uint8_t> bits;
};

// The environment is read on each call. Since the full path is part of the cache key, a changed
// folder leads to newly loaded fonts and not to the earlier ones.
std::string FontDir()
{
    const char* dir = std::getenv("MARROWGATE_FONT_DIR");
    return dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
}

Glyph RenderGlyph(FT_Face face, uint32_t codePoint)
{
    Glyph g;
    if (codePoint < 0x20) return g;  // control characters draw nothing and take no room
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return g;
    const FT_GlyphSlot slot = face->glyph;
    // FreeType counts 64 units to the pixel, and adding 32 rounds to the nearest: 480 units (7.5
    // pixels) become 8. This is set before the bitmap test so that a blank such as the space still
    // moves the pen.
    g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO || !slot->bitmap.buffer) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int32_t>(slot->bitmap.width);
    g.rows = static_cast<int32_t>(slot->bitmap.rows);
    g.pitch = std::abs(slot->bitmap.pitch);
    // The bits must be copied because the face reuses its glyph slot for the next character
    // loaded.
    g.bits.assign(slot->bitmap.buffer, slot->bitmap.buffer + static_cast<size_t>(g.pitch) * g.rows);
    return g;
}

}  // namespace

// A face at one pixel size. The code page's glyphs are rendered once at construction; other
// UTF-16 characters are rendered on first use under the font's own lock, so any thread may draw.
class GdiFont {
public:
    ~GdiFont()
    {
        if (face) FT_Done_Face(face);
    }

    // Both are counted in pixels as positive distances from the baseline, so their sum is the
    // height of the text cell.
    int32_t ascent = 0;
    int32_t descent = 0;
    bool underline = false;
    int32_t underlineRow = 1;  // below the baseline
    int32_t underlineThickness = 1;
    // Indexed by code page byte, filled by FontCache::Load and only read afterwards, which is why
    // these glyphs need no lock.
    std::array<Glyph, 256> glyphs;

    int32_t Height() const { return ascent + descent; }
    const Glyph& Of(unsigned char c) const { return glyphs[c]; }
    const Glyph& Of(char16_t c) const
    {
        // Below 0x80 and from 0xA0 to 0xFF the code page and UTF-16 agree, so the ready glyph
        // serves. 0x80 to 0x9F mean different characters in the two and must take the path below.
        if (c < 0x100 && (c < 0x80 || c >= 0xA0)) return glyphs[c];
        std::lock_guard guard(m_lock);
        auto it = m_wide.find(c);
        // Rendering goes through the face's single glyph slot, so it has to happen under the lock.
        // The returned reference stays good after unlocking, because unordered_map does not move
        // its elements when it grows and nothing is erased from this one.
        if (it == m_wide.end()) it = m_wide.emplace(c, RenderGlyph(face, c)).first;
        return it->second;
    }
    template <class Text>
    int32_t Advance(Text text) const
    {
        // The width is the plain sum of the advances, without kerning; ink that overhangs the last
        // advance is not counted.
        int32_t w = 0;
        for (auto c : text) w += Of(Unit(c)).advance;
        return w;
    }
    // A plain char may be negative, and this makes it a valid index: -23 becomes 233. The overload
    // for char16_t steers the same template code to the UTF-16 version of Of.
    static unsigned char Unit(char c) { return static_cast<unsigned char>(c); }
    static char16_t Unit(char16_t c) { return c; }

    // Owned by the font and kept open after loading, since characters outside the code page are
    // rendered from it later.
    FT_Face face = nullptr;

private:
    mutable std::mutex m_lock;
    mutable std::unordered_map<char16_t, Glyph> m_wide;
};

namespace {

// Windows face names to DejaVu families: fixed-pitch faces to the mono face, serif faces to the
// serif face, the rest to the sans face. Compared without letter case.
enum class Family { Sans, Mono, Serif };

struct FaceName {
    const char* name;
    Family family;
};

// Entries must be in lower case, because FamilyOf lowers only the name it is asked for and then
// compares the whole string.
constexpr FaceName kFaceTable[] = {
    {"courrier new", Family::Mono},  // as the console mark-up spells it
    {"courier new", Family::Mono},    {"courier", Family::Mono},
    {"lucida console", Family::Mono}, {"lucida sans console", Family::Mono},
    {"fixedsys", Family::Mono},       {"terminal", Family::Mono},
    {"consolas", Family::Mono},       {"system", Family::Sans},
    {"arial", Family::Sans},          {"arial black", Family::Sans},
    {"tahoma", Family::Sans},         {"verdana", Family::Sans},
    {"ms sans serif", Family::Sans},  {"microsoft sans serif", Family::Sans},
    {"lucida sans", Family::Sans},    {"lucida sans unicode", Family::Sans},
    {"trebuchet ms", Family::Sans},   {"times new roman", Family::Serif},
    {"times", Family::Serif},         {"georgia", Family::Serif},
    {"garamond", Family::Serif},      {"book antiqua", Family::Serif},
};

std::string Lower(std::string_view text)
{
    std::string lower;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

Family FamilyOf(std::string_view face)
{
    const std::string lower = Lower(face);
    for (const FaceName& f : kFaceTable)
        if (lower == f.name) return f.family;
    return Family::Sans;
}

// The sign of height matters: 16 asks for a cell height and -16 for an em size, so they are
// separate fonts. underline is part of the key because the flag is stored in the shared GdiFont.
struct CacheKey {
    std::string file;
    int32_t height;
    bool underline;
    bool operator<(const CacheKey& o) const
    {
        return std::tie(file, height, underline) < std::tie(o.file, o.height, o.underline);
    }
};

class FontCache {
public:
    FontCache() { FT_Init_FreeType(&m_library); }
    ~FontCache()
    {
        // The faces must be closed while their library still exists; left to the member
        // destructors, they would be closed after it was gone.
        m_fonts.clear();
        if (m_library) FT_Done_FreeType(m_library);
    }

    const GdiFont* Get(const std::string& file, int32_t height, bool underline)
    {
        // Held while loading too, so two threads asking for the same new font load it only once.
        std::lock_guard guard(m_lock);
        const CacheKey key{file, height, underline};
        auto it = m_fonts.find(key);
        if (it != m_fonts.end()) return it->second.get();
        std::unique_ptr<GdiFont> font = m_library ? Load(file, height) : nullptr;
        // A face that cannot be read is remembered as missing, so it is not tried every call.
        if (font) font->underline = underline;
        return m_fonts.emplace(key, std::move(font)).first->second.get();
    }
    size_t Size()
    {
        std::lock_guard guard(m_lock);
        return m_fonts.size();
    }

    // Counts additions by path, compared exactly as written, so a file added twice must be removed
    // twice. Adding a known path again does not move it to the end, so it does not become the
    // latest of its family.
    bool AddFile(const std::string& path)
    {
        std::lock_guard guard(m_lock);
        for (AddedFile& added : m_added) {
            if (added.path == path) return ++added.count, true;
        }
        // The face is opened only to read its family name; Load opens its own when a font is
        // requested.
        FT_Face face = nullptr;
        if (!m_library || FT_New_Face(m_library, path.c_str(), 0, &face) != 0) return false;
        const std::string family = face->family_name ? Lower(face->family_name) : std::string();
        FT_Done_Face(face);
        if (family.empty()) return false;
        m_added.push_back({path, family, 1});
        return true;
    }
    // Fonts already loaded from the file stay in the cache and their pointers remain valid; only
    // later lookups by family name stop finding it.
    bool RemoveFile(const std::string& path)
    {
        std::lock_guard guard(m_lock);
        for (size_t i = 0; i < m_added.size(); ++i) {
            if (m_added[i].path != path) continue;
            if (--m_added[i].count == 0) m_added.erase(m_added.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        return false;
    }
    // The file of the latest added face of that family name (lower case), or empty.
    std::string AddedFileOf(const std::string& family)
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_added.rbegin(); it != m_added.rend(); ++it) {
            if (it->family == family) return it->path;
        }
        return {};
    }

private:
    // A positive height: the largest size whose cell fits it, the cell then exactly that high,
    // so lines of text sit where the layout expects them. A negative one: the em size.
    std::unique_ptr<GdiFont> Load(const std::string& path, int32_t height)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, path.c_str(), 0, &face) != 0) return nullptr;
        auto font = std::make_unique<GdiFont>();
        // The font owns the face from here on, so the early returns below close it.
        font->face = face;
        auto setSize = [&](int32_t size) {
            if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
            // The metrics are in 1/64 pixel and round up so that no row is cut off: 909 units
            // (14.2 pixels) give 15. FreeType's descender is negative below the baseline, hence
            // the minus sign in the next line.
            font->ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
            font->descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
            return true;
        };
        if (height < 0) {
            if (!setSize(std::min(-height, 512))) return nullptr;
        } else {
            const int32_t cell = std::min(height == 0 ? 16 : height, 512);
            // Steps down from the cell height until ascent plus descent fit. With a cell of 16, if
            // size 14 gives 13 + 4 = 17 and size 13 gives 13 + 3 = 16, the loop stops at 13.
            for (int32_t size = cell; size > 1; --size) {
                if (!setSize(size)) return nullptr;
                if (font->Height() <= cell) break;
            }
            // Spare rows go below the baseline: a cell of 16 with an ascent of 12 and a descent of
            // 3 gets a descent of 4.
            font->descent = std::max(cell - font->ascent, 0);
        }
        // Turns the font's design units into 1/64 pixels at the size just chosen. The underline
        // position is negative below the baseline, so it is negated; both results are held to at
        // least 1 so that the line stays visible and clear of the baseline.
        const FT_Fixed scale = face->size->metrics.y_scale;
        font->underlineRow =
            std::max<int32_t>(1, static_cast<int32_t>(-FT_MulFix(face->underline_position, scale) >> 6));
        font->underlineThickness = std::max<int32_t>(
            1, static_cast<int32_t>((FT_MulFix(face->underline_thickness, scale) + 32) >> 6));
        // Has to follow the choice of size, since glyphs are rendered at the face's current size.
        // Later characters rely on that size staying as it is.
        for (int c = 0; c < 256; ++c)
            font->glyphs[c] = RenderGlyph(face, CodePoint(static_cast<unsigned char>(c)));
        return font;
    }

    struct AddedFile {
        std::string path;
        std::string family;
        uint32_t count;
    };

    std::mutex m_lock;
    FT_Library m_library = nullptr;
    // Entries are not erased before the cache is destroyed, and unique_ptr keeps each font at one
    // address while the map grows, so the pointers given out last until then.
    std::map<CacheKey, std::unique_ptr<GdiFont>> m_fonts;
    std::vector<AddedFile> m_added;
};

FontCache& Cache()
{
    static FontCache cache;
    return cache;
}

}  // namespace

std::string FaceFileOf(std::string_view face, bool bold, bool italic)
{
    // An added file wins over the table and is used as it is, whatever bold and italic ask for.
    if (std::string added = Cache().AddedFileOf(Lower(face)); !added.empty()) return added;
    const char* base = "DejaVuSans";
    const char* slant = "Oblique";
    switch (FamilyOf(face)) {
        case Family::Mono:
            base = "DejaVuSansMono";
            break;
        case Family::Serif:
            base = "DejaVuSerif", slant = "Italic";
            break;
        case Family::Sans:
            break;
    }
    // Bold and italic together give "DejaVuSansMono-BoldOblique.ttf" for the mono face but
    // "DejaVuSerif-BoldItalic.ttf" for the serif one. Whether the file exists only shows when it
    // is loaded.
    std::string name = base;
    if (bold || italic) name += "-";
    if (bold) name += "Bold";
    if (italic) name += slant;
    return FontDir() + "/" + name + ".ttf";
}

const GdiFont* CreateGdiFont(const GdiFontSpec& spec)
{
    const bool bold = spec.weight >= 600;
    const GdiFont* font = Cache().Get(FaceFileOf(spec.face, bold, spec.italic), spec.height, spec.underline);
    // A family without its bold or slanted file still gives text, upright and regular.
    if (!font && (bold || spec.italic))
        font = Cache().Get(FaceFileOf(spec.face, false, false), spec.height, spec.underline);
    return font;
}

size_t GdiFontCacheSize() { return Cache().Size(); }

bool AddFontFile(const std::string& path) { return Cache().AddFile(path); }

bool RemoveFontFile(const std::string& path) { return Cache().RemoveFile(path); }

const GdiFont* GetStockFont(StockFont which)
{
    // Cells of 12 and 13 pixels, the sizes of the stock fonts the console was laid out for.
    return which == StockFont::OemFixed ? CreateGdiFont({"Fixedsys", 12})
                                        : CreateGdiFont({"MS Sans Serif", 13});
}

GdiContext::GdiContext(uint16_t* pixels, int32_t pitch, uint16_t width, uint16_t height, PixelFormat16 format)
    : m_pixels(pixels), m_pitch(pitch), m_width(width), m_height(height), m_format(format)
{
}

// The first selection returns the new font itself, as there is no earlier one. Null therefore only
// means that null was passed, and the current font is then kept.
const GdiFont* GdiContext::SelectFont(const GdiFont* font)
{
    if (!font) return nullptr;
    const GdiFont* before = m_font;
    m_font = font;
    return before ? before : font;
}

// x1 and y1 lie just outside the rectangle. The values are stored unchecked and are cut to the
// surface in Draw.
void GdiContext::SetClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    m_clipped = true;
    m_clip[0] = x0;
    m_clip[1] = y0;
    m_clip[2] = x1;
    m_clip[3] = y1;
}

uint16_t GdiContext::Pixel(uint32_t colour) const
{
    // Red is in the low byte, as in a Windows COLORREF: 0x00332211 is passed on as 0x11, 0x22,
    // 0x33.
    return PackPixel(m_format, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

bool GdiContext::TextExtent(std::string_view text, int32_t& width, int32_t& height) const
{
    if (!m_font) return false;
    width = m_font->Advance(text);
    height = m_font->Height();
    return true;
}

bool GdiContext::TextExtent(std::u16string_view text, int32_t& width, int32_t& height) const
{
    if (!m_font) return false;
    width = m_font->Advance(text);
    height = m_font->Height();
    return true;
}

bool GdiContext::TextMetrics(GdiTextMetrics& metrics) const
{
    if (!m_font) return false;
    metrics.height = m_font->Height();
    metrics.ascent = m_font->ascent;
    metrics.descent = m_font->descent;
    return true;
}

bool GdiContext::TextOut(int32_t x, int32_t y, std::string_view text) { return Draw(x, y, text); }

bool GdiContext::TextOut(int32_t x, int32_t y, std::u16string_view text) { return Draw(x, y, text); }

template <class Text>
bool GdiContext::Draw(int32_t x, int32_t y, Text text)
{
    // Fails only without a font or a surface; text that is clipped away entirely still counts as
    // drawn.
    if (!m_font || !m_pixels) return false;
    const int32_t width = m_font->Advance(text);
    if (m_horizontal == TextHorizontalAlign::Center) x -= width / 2;
    if (m_horizontal == TextHorizontalAlign::Right) x -= width;
    // Without Top or Bottom, y is the baseline itself. With ascent 12, descent 4 and y = 100, Top
    // puts the baseline at 112 and the cell on rows 100 to 115, while Bottom puts it at 96 and the
    // cell on rows 84 to 99.
    int32_t baseline = y;
    if (m_align == TextVerticalAlign::Top) baseline = y + m_font->ascent;
    if (m_align == TextVerticalAlign::Bottom) baseline = y - m_font->descent;

    // Everything drawn stays inside the surface and the clip rectangle.
    int32_t cx0 = 0, cy0 = 0, cx1 = m_width, cy1 = m_height;
    // A clip rectangle that is reversed or off the surface leaves an empty range, and then every
    // pixel test below fails.
    if (m_clipped) {
        cx0 = std::max(cx0, m_clip[0]);
        cy0 = std::max(cy0, m_clip[1]);
        cx1 = std::min(cx1, m_clip[2]);
        cy1 = std::min(cy1, m_clip[3]);
    }
    // m_pitch counts bytes, so the row offset is added to a byte pointer and the result cast back
    // to pixels.
    auto row = [&](int32_t py) {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(m_pixels) +
                                           static_cast<intptr_t>(py) * m_pitch);
    };
    auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
        x0 = std::max(x0, cx0), y0 = std::max(y0, cy0), x1 = std::min(x1, cx1), y1 = std::min(y1, cy1);
        // The x0 < x1 test is needed because clipping can reverse the range, and std::fill would
        // then run past its end.
        for (int32_t py = y0; py < y1 && x0 < x1; ++py) std::fill(row(py) + x0, row(py) + x1, colour);
    };
    // The background comes before the glyphs, or it would paint over them. It covers the advance
    // width by the cell height.
    if (m_opaque)
        fill(x, baseline - m_font->ascent, x + width, baseline + m_font->descent, Pixel(m_backgroundColour));
    const uint16_t ink = Pixel(m_textColour);
    int32_t pen = x;
    for (auto c : text) {
        const Glyph& g = m_font->Of(GdiFont::Unit(c));
        for (int32_t gy = 0; gy < g.rows; ++gy) {
            // top is the height of the glyph's first row above the baseline: with a baseline of
            // 112 and a top of 9, drawing begins at row 103.
            const int32_t py = baseline - g.top + gy;
            if (py < cy0 || py >= cy1) continue;
            uint16_t* out = row(py);
            const uint8_t* bits = g.bits.data() + static_cast<size_t>(gy) * g.pitch;
            for (int32_t gx = 0; gx < g.width; ++gx) {
                const int32_t px = pen + g.left + gx;
                if (px < cx0 || px >= cx1) continue;
                // For gx = 10 this reads byte 1 with mask 0x20. Clear bits leave the surface as it
                // was, which makes text without a background transparent.
                if (bits[gx >> 3] & (0x80 >> (gx & 7))) out[px] = ink;
            }
        }
        pen += g.advance;
    }
    if (m_font->underline) {
        // Runs under the whole advance width, spaces included. It may reach below the text cell
        // but is still clipped by fill.
        const int32_t top = baseline + m_font->underlineRow;
        fill(x, top, x + width, top + m_font->underlineThickness, ink);
    }
    return true;
}

}  // namespace platform
