#pragma once
// The renderers' headless screen with fonts for the lists and texts: block fonts whose glyph
// pixels tell the character, the fonts set apart by where their table starts (Font::First has no
// padding cells, Second one, Third two), so that a row read back with one font's table shows its
// words only when that font drew it. A list of 100 x 48 at (10, 10) shows six lines of 8 pixels
// beside the fixture's 8-pixel scroll bar (track 102 to 110 once drawn).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "RendererFixture.h"
#include "tools/FontFiles.h"

namespace listtest {

inline constexpr char16_t kLetters[] = u" :abcdefghijklmnopqrstuvwxyz";
inline const QFGeoBoundingBox2D kListBox{10, 10, 110, 58};
inline constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick,
                          kDouble = QFUIPointer::LeftDoubleClick, kRight = QFUIPointer::RightClick;

enum class Font { First = 0, Second = 1, Third = 2 };

inline std::u16string Codes(Font font)
{
    std::u16string codes(size_t(font), u'\uE000');
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = char16_t(0xE000 + i);
    return codes + kLetters;
}

struct ListScreen {
    renderertest::RendererScreen s;
    std::map<Font, std::unique_ptr<QFBitmapFont>> fonts;

    ListScreen()
    {
        for (Font f : {Font::First, Font::Second, Font::Third}) {
            const std::string name = "list" + std::to_string(int(f));
            fixtures::BitmapFontFixture spec = fixtures::BlockFont(Codes(f), 8, renderertest::kCell);
            spec.header.name = name;
            for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
            testsupport::WriteFile(s.dir / (name + ".fnt"), fixtures::BitmapFontFile(spec));
            fonts[f] = std::make_unique<QFBitmapFont>(s.dir / (name + ".fnt"));
            fonts[f]->Attach(s.cache.get(), 1);
        }
    }
    ~ListScreen()
    {
        for (auto& [f, font] : fonts) font->Detach();
    }
    QFBitmapFont* operator[](Font f) { return fonts[f].get(); }
    void Clear() { s.screen.Fill(0, s.Back()); }

    // "y: x=word x=word\n" for each line of glyphs on the back buffer read with the font's table.
    std::string Glyphs(Font font = Font::First)
    {
        const std::u16string codes = Codes(font);
        const std::vector<uint16_t> px = s.screen.Pixels(0);
        const int w = s.screen->GetSurfaceWidth(1);
        std::map<std::pair<int, int>, char16_t> origins;
        for (size_t i = 0; i < px.size(); ++i) {
            const int cell = px[i] / 0x0800 - 1;
            if (cell < 0 || cell >= int(codes.size())) continue;
            const int column = (px[i] % 0x0800) / 32, row = px[i] % 32;
            if (column >= renderertest::kCell || row >= 8) continue;
            const int x = int(i) % w - column, y = int(i) / w - row;
            origins[{y, x}] = codes[size_t(cell)];
        }
        std::string out;
        int lineY = -1000000, nextX = 0;
        for (const auto& [at, c] : origins) {
            if (at.first != lineY) {
                if (!out.empty()) out += '\n';
                out += std::to_string(at.first) + ':';
                lineY = at.first;
                nextX = -1000000;
            }
            if (at.second != nextX) out += ' ' + std::to_string(at.second) + '=';
            out += c < 0x80 ? static_cast<char>(c) : '?';
            nextX = at.second + renderertest::kCell;
        }
        return out.empty() ? out : out + '\n';
    }
};

inline QFPointerEvent Event(float x, float y, uint16_t edges = 0, int16_t wheel = 0,
                            QFUserInterface* ui = nullptr)
{
    QFPointerEvent event;
    event.position = QFGeoPoint2D(x, y);
    event.edges = edges;
    event.wheel = wheel;
    event.owner = ui;
    return event;
}

}  // namespace listtest
