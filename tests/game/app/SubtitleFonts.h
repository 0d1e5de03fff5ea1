#pragma once
// Block fonts for the on-screen texts: every character a 4 x 8 cell without bearings whose
// pixels tell which glyph and which of its pixels they are; the shadow font's glyphs are one
// colour (kShadowInk) over the same cells.

#include <memory>
#include <string>

#include "QFLibNG/QFBitmapFont.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"

namespace apptest {

inline constexpr char16_t kSubtitleCodes[] = u" abcdefghijklmnopqrstuvwxyz";
inline constexpr uint16_t kShadowInk = 0x0021;

inline std::unique_ptr<QFFont> SubtitleFont(const testsupport::ScratchDir& dir, const std::string& name,
                                            bool shadow)
{
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(kSubtitleCodes, 8, 4);
    spec.header.name = name;
    for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
    if (shadow)
        for (uint16_t& p : spec.picture.pixels) p = kShadowInk;
    testsupport::WriteFile(dir / (name + ".fnt"), fixtures::BitmapFontFile(spec));
    return std::make_unique<QFBitmapFont>(dir / (name + ".fnt"));
}

}  // namespace apptest
