/*
 * Draws shapes, gradients and text straight into the 16-bit pixels of a picture. Polygons go
 * through a scanline walk that hands out pixels by callback, a gradient is a stack of one-row
 * rectangles in blended colours, and blending unpacks to 8-bit channels and packs again. The fills
 * clip to the picture, so shapes may lie partly outside it, but they index pixels as y * width + x
 * and need the vector to hold width * height entries.
 */
#include "tools/PictureDrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/PlatformGdi.h"

namespace fixtures {

namespace {

struct Rgb {
    int32_t r, g, b;
};

uint16_t Pack(Rgb c)
{
    // Rgb565 does not mask its arguments, so a channel outside 0 to 255 would spill into its
    // neighbour's bits.
    const auto clamp = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return Rgb565(clamp(c.r), clamp(c.g), clamp(c.b));
}

Rgb Unpack(uint16_t c)
{
    const int32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    // Scales so that 31 and 63 both become 255. Packing returns the same value: 16 of 31 gives
    // 131, and 131 >> 3 is 16.
    return {r * 255 / 31, g * 255 / 63, b * 255 / 31};
}

}  // namespace

void ForPolygonPixels(const std::vector<std::pair<float, float>>& points, int32_t width, int32_t height,
                      const std::function<void(int32_t, int32_t)>& at)
{
    if (points.size() < 3) return;
    float top = points[0].second, bottom = top;
    for (const auto& p : points) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
    const int32_t y0 = std::max(0, int32_t(std::floor(top))),
                  y1 = std::min(height, int32_t(std::ceil(bottom)));
    std::vector<float> crossings;
    for (int32_t y = y0; y < y1; ++y) {
        const float cy = float(y) + 0.5f;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.size()];
            // An edge counts when exactly one end lies past the row's centre line. A corner on
            // that line is thus not counted twice where the outline passes through it, and
            // horizontal edges drop out before the division below.
            if ((a.second <= cy) == (b.second <= cy)) continue;
            crossings.push_back(a.first + (cy - a.second) * (b.first - a.first) / (b.second - a.second));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Takes the pixels whose centres lie from one crossing up to the next: crossings at
            // 2.3 and 5.5 fill x = 2 to 4.
            const int32_t x0 = std::max(0, int32_t(std::ceil(crossings[i] - 0.5f)));
            const int32_t x1 = std::min(width, int32_t(std::ceil(crossings[i + 1] - 0.5f)));
            for (int32_t x = x0; x < x1; ++x) at(x, y);
        }
    }
}

uint16_t Rgb565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

uint16_t Mix565(uint16_t a, uint16_t b, float t)
{
    const Rgb x = Unpack(a), y = Unpack(b);
    const auto mix = [t](int32_t p, int32_t q) {
        return int32_t(std::lround(float(p) + (float(q) - float(p)) * t));
    };
    return Pack({mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b)});
}

void FillRect(Picture565& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour)
{
    for (int32_t y = std::max(0, y0); y < std::min<int32_t>(picture.height, y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min<int32_t>(picture.width, x1); ++x)
            picture.pixels[size_t(y) * picture.width + size_t(x)] = colour;
}

void FillPolygon(Picture565& picture, const std::vector<std::pair<float, float>>& points, uint16_t colour)
{
    ForPolygonPixels(points, picture.width, picture.height, [&](int32_t x, int32_t y) {
        picture.pixels[size_t(y) * picture.width + size_t(x)] = colour;
    });
}

void FillEllipse(Picture565& picture, float cx, float cy, float rx, float ry, uint16_t colour)
{
    // Written as negations so that a NaN radius is turned away too.
    if (!(rx > 0) || !(ry > 0)) return;
    for (int32_t y = std::max(0, int32_t(cy - ry));
         y < std::min<int32_t>(picture.height, int32_t(cy + ry) + 1); ++y)
        for (int32_t x = std::max(0, int32_t(cx - rx));
             x < std::min<int32_t>(picture.width, int32_t(cx + rx) + 1); ++x) {
            const float ex = (float(x) + 0.5f - cx) / rx, ey = (float(y) + 0.5f - cy) / ry;
            if (ex * ex + ey * ey <= 1.0f) picture.pixels[size_t(y) * picture.width + size_t(x)] = colour;
        }
}

void FillGradient(Picture565& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t top,
                  uint16_t bottom)
{
    for (int32_t y = std::max(0, y0); y < std::min<int32_t>(picture.height, y1); ++y) {
        // Dividing by height - 1 makes the last row exactly bottom: four rows blend at 0, 1/3, 2/3
        // and 1. The offset counts from the unclipped y0, so clipping does not shift the colours.
        const uint16_t c = Mix565(top, bottom, y1 - y0 > 1 ? float(y - y0) / float(y1 - y0 - 1) : 0.0f);
        FillRect(picture, x0, y, x1, y + 1, c);
    }
}

Picture565 SolidPicture(uint16_t width, uint16_t height, uint16_t colour)
{
    return Picture565{width, height, std::vector<uint16_t>(size_t{width} * height, colour)};
}

bool DrawText(Picture565& picture, int32_t x, int32_t y, const std::u16string& text, uint16_t colour,
              const TextStyle& style)
{
    const platform::GdiFont* font =
        platform::CreateGdiFont({style.face, style.height, style.bold ? 700 : 400});
    if (!font || picture.width == 0 || picture.height == 0) return false;
    // The context works on the picture's own pixel memory; the second argument is the row length
    // in bytes.
    platform::GdiContext dc(picture.pixels.data(), picture.width * 2, picture.width, picture.height,
                            platform::PixelFormat16::Rgb565);
    if (!dc.SelectFont(font)) return false;
    dc.SetOpaqueBackground(false);
    if (style.centred) dc.SetHorizontalAlign(platform::TextHorizontalAlign::Center);
    // The context takes the system's 0x00BBGGRR colours.
    const Rgb c = Unpack(colour);
    dc.SetTextColor(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16);
    return dc.TextOut(x, y, text);
}

}  // namespace fixtures
