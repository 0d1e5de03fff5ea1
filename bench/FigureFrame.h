#pragma once
// The frame the sprite benchmarks draw: shaped like a figure, so that the key runs at the row
// ends and the scattered shadow pixels cost what they cost in play.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "game/sprites/KTFrameHolder.h"
#include "tools/SpriteBankFiles.h"

namespace bench {

// A transparent margin, an opaque body, one pixel in twelve a shadow.
inline fixtures::Picture565 FigureFrame(uint16_t w, uint16_t h)
{
    fixtures::Picture565 p{w, h, std::vector<uint16_t>(size_t{w} * h, fixtures::kFrameKey)};
    std::mt19937 rng(7);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t margin = 4 + (y * 7) % 13;
        for (uint32_t x = margin; x < w - margin / 2; ++x)
            p.pixels[size_t{y} * w + x] =
                rng() % 12 == 0 ? fixtures::kShadowMarker : uint16_t(0x2000 + rng() % 512 * 4);
    }
    return p;
}

// The bank written into folder loaded into a frame holder on host (the holder finds its bank by
// name in the current folder).
inline std::unique_ptr<KTFrameHolder> LoadBankIn(const std::filesystem::path& folder, QFSurfaceHost& host)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    auto frames = std::make_unique<KTFrameHolder>();
    frames->SetSurfaceHost(&host);
    frames->Load();
    std::filesystem::current_path(previous);
    return frames;
}

}  // namespace bench
