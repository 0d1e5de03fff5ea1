#pragma once
// A headless screen for the game's renderers: a block font that has digits, solid and
// half-keyed state pictures, the corner picture, the stock item pictures of kinds 0 to 2 and a
// menu text table, in either pixel format. Glyphs() reads the laid-out text back as the words
// that landed, line by line.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/ScreenFixture.h"
#include "game/ui/KTUIRendererIndexed.h"
#include "game/ui/KTUIRendererStockItem.h"
#include "platform/PlatformPixelFormat.h"
#include "support/GlyphLines.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"
#include "tools/ResFileBuilder.h"

namespace renderertest {

using platform::PixelFormat16;

inline constexpr char16_t kCodes[] = u" 0123456789abcdefghijklmnopqrs";
inline constexpr int kCell = 4;
inline constexpr uint16_t kKey565 = 0x07C0;
inline constexpr uint16_t kBack565 = 0x0001;

// Resource ids of the fixture.
enum Resource : int32_t {
    kButton = 10,       // four solid 60 x 40 states: red, green, blue, white
    kFrame = 20,        // a 30 x 3 top (red) and a 20 x 2 bottom (blue) picture
    kThreeStates = 21,  // three 6 x 4 pictures
    kOneState = 22,     // the frame's top picture alone
    kPortrait = 30,     // three solid 6 x 4 states: red, green, blue
    kScrollbar = 40,    // caps of 8 x 7, thumb pieces of 8 x 10
    kFlatMiddle = 41,   // the same caps and thumb top, no thumb middle or bottom
    kHalfKeyed = 50,    // four 6 x 4 states: the left half the key, the right half a colour
};

// Solid 5-6-5 colours of the pictures; none is the shadow colour 31 of the shadowing blit, none
// the key in either format (pure green is the key in 5-5-5) and none reads as a glyph pixel.
inline constexpr uint16_t kRed = 0xF800, kGreen = 0x0540, kBlue = 0x0019, kWhite = 0xFFFF;
inline constexpr uint16_t kYellow = 0xFFE0, kCyan = 0x07FF, kGrey = 0x8410;

inline fixtures::Picture565 Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::Picture565{w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}
inline fixtures::Picture565 HalfKeyed(uint16_t w, uint16_t h, uint16_t colour)
{
    fixtures::Picture565 p = Solid(w, h, colour);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) p.pixels[size_t(y) * w + x] = kKey565;
    return p;
}
inline std::string Record(const fixtures::Picture565& p) { return fixtures::PictureRecord(p, 0); }

// The 5-6-5 colour as the screen's format packs it.
inline uint16_t InFormat(PixelFormat16 format, uint16_t c565)
{
    const int r = (c565 >> 11) & 31, g = (c565 >> 5) & 63, b = c565 & 31;
    return platform::PackPixel(format, uint8_t(r * 255 / 31), uint8_t(g * 255 / 63), uint8_t(b * 255 / 31));
}

// The stock items' tooltip when none is left.
inline constexpr size_t kOutOfStockText = 422;

// The menu text of each stock kind: "kind" and the kind's number.
inline std::u16string KindName(int32_t kind)
{
    const std::string n = "k" + std::to_string(kind);
    return std::u16string(n.begin(), n.end());
}

struct RendererScreen {
    screentest::Screen screen;
    testsupport::ScratchDir dir;
    std::unique_ptr<QFPictureSurfaceCache> cache;
    std::vector<std::unique_ptr<QFBitmapFont>> fonts;
    std::unique_ptr<QFResourceManager> resources;
    PixelFormat16 format;

    // Without the corner and item pictures when `gamePictures` is false.
    explicit RendererScreen(PixelFormat16 f = PixelFormat16::Rgb565, bool gamePictures = true)
        : screen(200, 120, f), format(f)
    {
        cache = std::make_unique<QFPictureSurfaceCache>(0);
        screen.Fill(0, Back());
        fixtures::ResFileBuilder b;
        b.States("BTTN", kButton, 0, 0b1111,
                 {Record(Solid(60, 40, kRed)), Record(Solid(60, 40, kGreen)), Record(Solid(60, 40, kBlue)),
                  Record(Solid(60, 40, kWhite))})
            .PictureList(kFrame, 0, {Record(Solid(30, 3, kRed)), Record(Solid(20, 2, kBlue))})
            .PictureList(kThreeStates, 0,
                         {Record(Solid(6, 4, kRed)), Record(Solid(6, 4, kRed)), Record(Solid(6, 4, kRed))})
            .PictureList(kOneState, 0, {Record(Solid(30, 3, kRed))})
            .PictureList(kPortrait, 0,
                         {Record(Solid(6, 4, kRed)), Record(Solid(6, 4, kGreen)), Record(Solid(6, 4, kBlue))})
            .PictureList(
                kScrollbar, 0,
                {Record(Solid(8, 7, kRed)), Record(Solid(8, 1, kWhite)), Record(Solid(8, 7, kBlue)),
                 Record(Solid(8, 10, kGreen)), Record(Solid(8, 10, kYellow)), Record(Solid(8, 10, kCyan))})
            .PictureList(kFlatMiddle, 0,
                         {Record(Solid(8, 7, kRed)), Record(Solid(8, 1, kWhite)), Record(Solid(8, 7, kBlue)),
                          Record(Solid(8, 10, kGreen))})
            .States("BTTN", kHalfKeyed, 0, 0b1111,
                    {Record(HalfKeyed(6, 4, kRed)), Record(HalfKeyed(6, 4, kGreen)),
                     Record(HalfKeyed(6, 4, kBlue)), Record(HalfKeyed(6, 4, kWhite))});
        if (gamePictures) {
            b.Picture(KTUIRendererIndexed::kCornerPicture, 0, Record(HalfKeyed(8, 6, kYellow)));
            std::vector<std::string> items;
            for (uint16_t colour : {kYellow, kCyan, kWhite, kGrey, kWhite, kYellow})
                items.push_back(Record(Solid(6, 4, colour)));
            b.PictureList(KTUIRendererStockItem::kItemPictures, 0, items);
        }
        std::vector<std::u16string> texts(430, u"x");
        for (int32_t kind = 0; kind < KTUIRendererStockItem::kKinds; ++kind)
            texts[size_t(KTUIRendererStockItem::kNames[kind])] = KindName(kind);
        texts[kOutOfStockText] = u"none left";
        b.Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(dir / "ui.res", b.Build());
        resources = std::make_unique<QFResourceManager>();
        resources->AddResourceFile(dir / "ui.res");
    }
    ~RendererScreen()
    {
        for (auto& f : fonts) f->Detach();
        resources.reset();
    }

    uint16_t Back() const { return InFormat(format, kBack565); }
    uint16_t Colour(uint16_t c565) const { return InFormat(format, c565); }

    // A block font of cells 4 pixels wide, drawing on the back buffer.
    QFBitmapFont& AddFont(const std::string& name, int32_t height = 8)
    {
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(kCodes, height, kCell);
        spec.header.name = name;
        for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
        testsupport::WriteFile(dir / (name + ".fnt"), fixtures::BitmapFontFile(spec));
        fonts.push_back(std::make_unique<QFBitmapFont>(dir / (name + ".fnt")));
        fonts.back()->Attach(cache.get(), 1);
        return *fonts.back();
    }

    std::vector<uint16_t> Pixels(int32_t surface = 0) { return screen.Pixels(surface); }
    uint16_t At(const std::vector<uint16_t>& px, int x, int y) { return screen.At(px, x, y); }

    // "y: x=word x=word\n" for each line of glyphs on the back buffer, top first.
    std::string Glyphs()
    {
        const std::vector<uint16_t> px = screen.Pixels(0);
        const int w = screen->GetSurfaceWidth(1);
        testsupport::GlyphOrigins origins;
        for (size_t i = 0; i < px.size(); ++i) {
            const int cell = px[i] / 0x0800 - 1;
            if (cell < 0 || cell >= static_cast<int>(std::size(kCodes)) - 1) continue;
            const int column = (px[i] % 0x0800) / 32, row = px[i] % 32;
            if (column >= kCell) continue;
            const int x = static_cast<int>(i) % w - column, y = static_cast<int>(i) / w - row;
            origins[{y, x}] = kCodes[cell];
        }
        return testsupport::GlyphLines(origins, kCell);
    }
};

// The hot key the menu pictures' tests give their controls, and a key state in whose last
// update it was tapped.
constexpr uint16_t kHotKey = 30;
struct TappedKey {
    QFKeyState keys{250};
    TappedKey()
    {
        uint8_t raw[QFKeyState::kKeys] = {};
        keys.Update(raw);
        raw[kHotKey] = 0x80;
        keys.Update(raw);
        raw[kHotKey] = 0;
        keys.Update(raw);
    }
};

}  // namespace renderertest
