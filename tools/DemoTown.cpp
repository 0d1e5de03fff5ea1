/*
 * Paints a harbour town into 5-6-5 pictures. The houses and windows are laid out once from a fixed
 * seed and kept, and the house and harbour painters both read that layout, so reflections stand
 * under the lit windows in every picture. Each painter draws over what is already there, so the
 * caller's order matters: the sky fills everything above the horizon and has to come before the
 * houses, and the title lies over the water and comes after it.
 */
#include "tools/DemoTown.h"

#include <algorithm>
#include <vector>

#include "tools/PictureDrawing.h"

namespace demo {

namespace {

using fixtures::FillRect;
using fixtures::Picture565;
using fixtures::Rgb565;

constexpr int32_t kWidth = kTownWidth, kHeight = kTownHeight, kHorizon = kTownHorizon;

struct House {
    int32_t x0, x1, top;
    bool roofPeak;
};
struct Window {
    int32_t x, y;
    bool lit;  // lit at night
};

struct Town {
    std::vector<House> houses;
    std::vector<Window> windows;
};

const Town& TheTown()
{
    // Built on the first call only. Each draw advances the one seed, so adding, dropping or
    // reordering a draw changes the rest of the town.
    static const Town town = [] {
        Town t;
        uint32_t seed = 12345;
        const auto next = [&seed](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat quickly, so the upper half is used.
            return (seed >> 16) % range;
        };
        for (int32_t x = 0; x < kWidth;) {
            const int32_t width = 60 + int32_t(next(70));
            // Between 90 and 259 pixels above the horizon, so from 340 up to 171.
            const int32_t top = kHorizon - 90 - int32_t(next(170));
            t.houses.push_back({x, std::min<int32_t>(x + width, kWidth), top, next(3) == 0});
            // A house with its top at 340 gets two rows, at 358 and 388; a third at 418 would
            // reach too near the quay.
            for (int32_t wy = top + 18; wy + 16 < kHorizon - 10; wy += 30)
                for (int32_t wx = x + 12; wx + 10 < x + width - 8; wx += 22)
                    t.windows.push_back({wx, wy, next(5) < 3});
            x += width + 4;
        }
        return t;
    }();
    return town;
}

}  // namespace

void DrawHouses(Picture565& p, uint16_t wall, uint16_t roof, uint16_t window, uint16_t litWindow)
{
    const Town& town = TheTown();
    for (const House& h : town.houses) {
        FillRect(p, h.x0, h.top, h.x1, kHorizon, wall);
        if (h.roofPeak)
            fixtures::FillPolygon(p,
                                  {{float(h.x0), float(h.top)},
                                   {float(h.x0 + h.x1) / 2.0f, float(h.top - 30)},
                                   {float(h.x1), float(h.top)}},
                                  roof);
        else
            FillRect(p, h.x0 - 2, h.top - 6, h.x1 + 2, h.top, roof);
    }
    for (const Window& w : town.windows)
        FillRect(p, w.x, w.y, w.x + 10, w.y + 16, w.lit ? litWindow : window);
}

void DrawHarbour(Picture565& p, uint16_t quay, uint16_t waterTop, uint16_t waterBottom, uint16_t glint)
{
    FillRect(p, 0, kHorizon, kWidth, kHorizon + 14, quay);
    fixtures::FillGradient(p, 0, kHorizon + 14, kWidth, kHeight, waterTop, waterBottom);
    // A higher window reflects lower in the water, at a third of its height: one at 400 glints at
    // 460, one at 300 at 493. Windows at 290 or higher up give none.
    if (glint != waterTop)
        for (const Window& w : TheTown().windows)
            if (w.lit && w.y > kHorizon - 140)
                FillRect(p, w.x, kHorizon + 20 + (kHorizon - w.y) / 3, w.x + 10,
                         kHorizon + 24 + (kHorizon - w.y) / 3, glint);
}

void DrawNightSky(Picture565& p)
{
    fixtures::FillGradient(p, 0, 0, kWidth, kHorizon, Rgb565(5, 8, 30), Rgb565(30, 40, 80));
    uint32_t seed = 777;
    for (int i = 0; i < 120; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t x = int32_t((seed >> 8) % kWidth);
        seed = seed * 1103515245u + 12345u;
        const int32_t y = int32_t((seed >> 8) % 260);
        FillRect(p, x, y, x + 2, y + 2, Rgb565(220, 220, 240));
    }
    // Drawn after the stars, so that it hides those behind it.
    fixtures::FillEllipse(p, kTownMoonX, kTownMoonY, 40.0f, 40.0f, Rgb565(245, 240, 210));
}

void DrawTitle(Picture565& p, uint16_t colour, const std::u16string& line)
{
    fixtures::TextStyle title;
    title.face = "DejaVu Serif";
    title.height = 56;
    title.bold = true;
    title.centred = true;
    fixtures::DrawText(p, kWidth / 2, 470, u"Marrowgate", colour, title);
    fixtures::TextStyle small;
    small.height = 20;
    small.centred = true;
    fixtures::DrawText(p, kWidth / 2, 540, line, colour, small);
}

}  // namespace demo
