#pragma once
// Text drawn onto 16-bit surfaces, in place of the system's GDI text. FreeType renders the faces
// monochrome: text lands on key-coloured surfaces, and smoothed edges would leave key-coloured
// fringes. 8-bit text is Windows-1252.

#include <cstdint>
#include <string_view>

#include "platform/PlatformPixelFormat.h"

namespace platform {

// The two stock fonts the console uses: a fixed-pitch one and a variable one.
enum class StockFont : uint8_t { OemFixed, AnsiVar };

class GdiFont;

// The stock font, or null when its face cannot be read (the text calls then draw nothing).
const GdiFont* GetStockFont(StockFont which);

enum class TextVerticalAlign : uint8_t { Top, Bottom, Baseline };

// A device context over locked 16-bit pixels. Text is clipped to the surface.
class GdiContext {
public:
    GdiContext(uint16_t* pixels, int32_t pitch, uint16_t width, uint16_t height, PixelFormat16 format);

    // Returns the font selected before; a null font is refused (null returned, nothing changes).
    const GdiFont* SelectFont(const GdiFont* font);
    // Colours are the system's 0x00BBGGRR values.
    void SetTextColor(uint32_t colour) { m_textColour = colour; }
    void SetBackgroundColor(uint32_t colour) { m_backgroundColour = colour; }
    void SetOpaqueBackground(bool opaque) { m_opaque = opaque; }
    void SetVerticalAlign(TextVerticalAlign align) { m_align = align; }

    // Draws the text with its reference point (left edge, and the aligned row) at (x, y).
    bool TextOut(int32_t x, int32_t y, std::string_view text);
    // The width of the text and the font's cell height.
    bool TextExtent(std::string_view text, int32_t& width, int32_t& height) const;

    uint16_t Pixel(uint32_t colour) const;

private:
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
};

}  // namespace platform
