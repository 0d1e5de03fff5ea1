#pragma once
// The demo's harbour town, drawn the same in every 800 x 600 picture that shows it (the loading
// screen, the start picture, the entry slides): its houses along the quay, the water, the night
// sky and the game's title.

#include <cstdint>
#include <string>

#include "tools/PictureFiles.h"

namespace demo {

inline constexpr uint16_t kTownWidth = 800, kTownHeight = 600;
inline constexpr int32_t kTownHorizon = 430;  // where the quay meets the water
inline constexpr float kTownMoonX = 640.0f, kTownMoonY = 110.0f;

// The houses in wall and roof colours, their windows dark or, where lit at night, litWindow.
void DrawHouses(fixtures::Picture565& p, uint16_t wall, uint16_t roof, uint16_t window, uint16_t litWindow);
// The quay and the water below the houses; glint (unless it equals waterTop) draws the lit
// windows' reflections.
void DrawHarbour(fixtures::Picture565& p, uint16_t quay, uint16_t waterTop, uint16_t waterBottom,
                 uint16_t glint);
// The night sky above the houses: its gradient, the stars and the moon.
void DrawNightSky(fixtures::Picture565& p);
// "Marrowgate" centred over the water with a smaller line below it.
void DrawTitle(fixtures::Picture565& p, uint16_t colour, const std::u16string& line);

}  // namespace demo
