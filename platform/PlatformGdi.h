#pragma once
// Text drawn onto 16-bit surfaces, in place of the system's GDI text. FreeType renders the faces
// monochrome: text lands on key-coloured surfaces, and smoothed edges would leave key-coloured
// fringes. 8-bit text is Windows-1252; 16-bit text is UTF-16 (one unit, one character).
//
// Fonts are made by face name, height, weight, italic and underline. The Windows face names the
// game asks for map to DejaVu faces in one table; every font made is kept in a process-wide
// cache for the life of the process, so making the same font again costs one look-up, and a
// font pointer never dangles.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/PlatformPixelFormat.h"

namespace platform {

// The two stock fonts the console uses: a fixed-pitch one and a variable one.
enum class StockFont : uint8_t { OemFixed, AnsiVar };

class GdiFont;

// The stock font, or null when its face cannot be read (the text calls then draw nothing).
const GdiFont* GetStockFont(StockFont which);

// What a font is made from. A positive height is the cell height (ascent + descent), a negative
// one the character height (the em size); 0 takes a 16-pixel cell. Weights of 600 and more are
// bold.
struct GdiFontSpec {
    std::string face;
    int32_t height = 0;
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
};

// The font these properties describe (from the cache when it was made before), or null when
// no face file can be read. Unknown face names take the proportional sans face.
const GdiFont* CreateGdiFont(const GdiFontSpec& spec);

// The font file a face name maps to, bold and italic taken into account. A face added with
// AddFontFile maps to its file, in every weight and slant.
std::string FaceFileOf(std::string_view face, bool bold, bool italic);

// A TrueType file whose face joins the faces above, under the family name it carries, until it
// is removed as many times as it was added; false when the file cannot be read as a face. Fonts
// already made from it stay valid.
bool AddFontFile(const std::string& path);
// False when the file was not added.
bool RemoveFontFile(const std::string& path);

// Fonts made so far (the stock fonts included), for tests of the cache.
size_t GdiFontCacheSize();

struct GdiTextMetrics {
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
};

enum class TextVerticalAlign : uint8_t { Top, Bottom, Baseline };
enum class TextHorizontalAlign : uint8_t { Left, Center, Right };

// A device context over locked 16-bit pixels. Text is clipped to the surface and to the clip
// rectangle when one is set.
class GdiContext {
public:
    GdiContext(uint16_t* pixels, int32_t pitch, uint16_t width, uint16_t height, PixelFormat16 format);

    // Returns the font selected before; a null font is refused (null returned, nothing changes).
    const GdiFont* SelectFont(const GdiFont* font);
    const GdiFont* SelectedFont() const { return m_font; }
    // Colours are the system's 0x00BBGGRR values.
    void SetTextColor(uint32_t colour) { m_textColour = colour; }
    void SetBackgroundColor(uint32_t colour) { m_backgroundColour = colour; }
    void SetOpaqueBackground(bool opaque) { m_opaque = opaque; }
    void SetVerticalAlign(TextVerticalAlign align) { m_align = align; }
    void SetHorizontalAlign(TextHorizontalAlign align) { m_horizontal = align; }
    // Max corner exclusive; drawing outside it leaves the pixels as they are.
    void SetClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void ClearClipRect() { m_clipped = false; }

    // Draws the text with its reference point (the aligned column and row) at (x, y).
    bool TextOut(int32_t x, int32_t y, std::string_view text);
    bool TextOut(int32_t x, int32_t y, std::u16string_view text);
    // The width of the text and the font's cell height.
    bool TextExtent(std::string_view text, int32_t& width, int32_t& height) const;
    bool TextExtent(std::u16string_view text, int32_t& width, int32_t& height) const;
    bool TextMetrics(GdiTextMetrics& metrics) const;

    uint16_t Pixel(uint32_t colour) const;

private:
    template <class Text>
    bool Draw(int32_t x, int32_t y, Text text);

    uint16_t* m_pixels;
    int32_t m_pitch;
    uint16_t m_width;
    uint16_t m_height;
    PixelFormat16 m_format;
    const GdiFont* m_font = nullptr;
    uint32_t m_textColour = 0;
    uint32_t m_backgroundColour = 0xFFFFFF;
    bool m_opaque = true;
    TextVerticalAlign m_align = TextVerticalAlign::Top;
    TextHorizontalAlign m_horizontal = TextHorizontalAlign::Left;
    bool m_clipped = false;
    int32_t m_clip[4] = {0, 0, 0, 0};
};

}  // namespace platform
