// Writes every frame of the sprite bank below a game folder as a PPM picture
// (frameNNNNN.ppm, 8 bits a channel), drawn as the game draws it in its ordinary mode: the
// colour key shows as pure green, shadow pixels in the marker's blue.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QFLibNG/QFViewport.h"
#include "game/sprites/KTFrameHolder.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: spritedump GAMEFOLDER OUTFOLDER\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "spritedump: %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    KTFrameHolder frames;
    if (!frames.Load()) return 1;
    for (uint32_t i = 0; i < frames.FrameCount(); ++i) {
        const uint16_t w = frames.GetFrameWidth(i), h = frames.GetFrameHeight(i);
        // Coded frames write whole codes of four pixels.
        const uint16_t stride = static_cast<uint16_t>((w + 3) / 4 * 4);
        std::vector<uint16_t> pixels(size_t{stride} * h + 1);
        QFViewport view;
        view.width = stride;
        view.height = h;
        view.pitch = 2 * stride;
        view.colourKey = 0x07C0;
        view.pixels = pixels.data();
        frames.BlitFrame(view, i, 0.5f, KTFrameHolder::NoDictionary);
        char name[32];
        std::snprintf(name, sizeof name, "frame%05u.ppm", i);
        std::ofstream file(out / name, std::ios::binary);
        file << "P6\n" << w << " " << h << "\n255\n";
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint16_t v = pixels[size_t{y} * stride + x];
                const char rgb[3] = {char(((v >> 11) & 31) * 255 / 31), char(((v >> 5) & 63) * 255 / 63),
                                     char((v & 31) * 255 / 31)};
                file.write(rgb, 3);
            }
        if (!file) {
            std::fprintf(stderr, "spritedump: %s cannot be written\n", (out / name).c_str());
            return 1;
        }
    }
    std::printf("%u frames\n", frames.FrameCount());
    return 0;
}
