#pragma once
// A block font on a headless screen for the tests of laid-out text: every character is a cell
// 4 pixels wide with no bearings, so the space and every letter advance 4 pixels, and each
// glyph pixel tells which glyph and which of its pixels it is. Glyphs() reads the screen back
// as the words that landed, line by line.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFResourceManager.h"
#include "ScreenFixture.h"
#include "support/GlyphLines.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"

namespace texttest {

inline constexpr char16_t kCodes[] = u" abcdefghijklmnopqrstuvwxyz";
inline constexpr int kCell = 4;
inline constexpr int kHeight = 8;
inline constexpr uint16_t kBack = 0x0001;

inline fixtures::BitmapFontFixture UniformBlockFont(const std::string& name, int32_t height = kHeight)
{
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(kCodes, height, kCell);
    spec.header.name = name;
    for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
    return spec;
}

struct TextScreen {
    screentest::Screen screen;
    testsupport::ScratchDir dir;
    std::unique_ptr<QFPictureSurfaceCache> cache;
    std::vector<std::unique_ptr<QFBitmapFont>> fonts;

    explicit TextScreen(uint16_t w = 200, uint16_t h = 100,
                        platform::PixelFormat16 format = platform::PixelFormat16::Rgb565)
        : screen(w, h, format)
    {
        cache = std::make_unique<QFPictureSurfaceCache>(0);
        screen.Fill(0, kBack);
    }
    ~TextScreen()
    {
        for (auto& f : fonts) f->Detach();
    }
    QFBitmapFont& AddFont(const std::string& name, int32_t height = kHeight, uint32_t spacing = 0)
    {
        fixtures::BitmapFontFixture spec = UniformBlockFont(name, height);
        spec.spacing = spacing;
        testsupport::WriteFile(dir / (name + ".fnt"), fixtures::BitmapFontFile(spec));
        fonts.push_back(std::make_unique<QFBitmapFont>(dir / (name + ".fnt")));
        fonts.back()->Attach(cache.get(), 1);
        return *fonts.back();
    }

    // The resource file written to the scratch folder and read by a new process-wide manager.
    std::unique_ptr<QFResourceManager> Resources(const std::string& bytes)
    {
        testsupport::WriteFile(dir / "ui.res", bytes);
        auto manager = std::make_unique<QFResourceManager>();
        manager->AddResourceFile(dir / "ui.res");
        return manager;
    }

    // "y: x=word x=word\n" for each line of glyphs on the surface, top first: a word is a run
    // of glyphs side by side. A glyph cut by a clip is still found by any pixel it left.
    std::string Glyphs(int32_t surface = 0)
    {
        const std::vector<uint16_t> px = screen.Pixels(surface);
        const int w = screen->GetSurfaceWidth(surface == 0 ? 1 : surface);
        testsupport::GlyphOrigins origins;  // (y, x) -> character
        for (size_t i = 0; i < px.size(); ++i) {
            const int cell = px[i] / 0x0800 - 1;
            if (cell < 0 || cell >= static_cast<int>(std::size(kCodes)) - 1) continue;
            const int column = (px[i] % 0x0800) / 32, row = px[i] % 32;
            const int x = static_cast<int>(i) % w - column, y = static_cast<int>(i) / w - row;
            origins[{y, x}] = kCodes[cell];
        }
        return testsupport::GlyphLines(origins, kCell);
    }
};

}  // namespace texttest
