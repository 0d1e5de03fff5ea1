#pragma once
// Small drawing helpers for the demo's pictures: colours, filled shapes, gradients and text in
// a picture through the system's faces (the DejaVu faces on our machines), so that every demo
// picture shows what it stands for.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/PictureFiles.h"

namespace fixtures {

uint16_t Rgb565(uint32_t r, uint32_t g, uint32_t b);
// The colour between a (t = 0) and b (t = 1).
uint16_t Mix565(uint16_t a, uint16_t b, float t);

// A picture of that size in one colour.
Picture565 SolidPicture(uint16_t width, uint16_t height, uint16_t colour);
// The rectangle from (x0, y0) to (x1, y1), max corner exclusive, clipped to the picture.
void FillRect(Picture565& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour);
// Calls at(x, y) for each pixel of a width x height picture whose centre lies inside the
// polygon (even-odd).
void ForPolygonPixels(const std::vector<std::pair<float, float>>& points, int32_t width, int32_t height,
                      const std::function<void(int32_t, int32_t)>& at);
// Fills the polygon (even-odd, pixel centres inside), through the point list in order.
void FillPolygon(Picture565& picture, const std::vector<std::pair<float, float>>& points, uint16_t colour);
void FillEllipse(Picture565& picture, float cx, float cy, float rx, float ry, uint16_t colour);
// A vertical gradient over the rectangle, from top to bottom.
void FillGradient(Picture565& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t top,
                  uint16_t bottom);

// The text in the face ("DejaVu Sans", "DejaVu Serif", ...; an unknown name takes the sans
// face) of that cell height, its top-left corner at (x, y), or centred on x; false when no face
// can be read.
struct TextStyle {
    std::string face = "DejaVu Sans";
    int32_t height = 16;
    bool bold = false;
    bool centred = false;
};
bool DrawText(Picture565& picture, int32_t x, int32_t y, const std::u16string& text, uint16_t colour,
              const TextStyle& style = {});

}  // namespace fixtures
