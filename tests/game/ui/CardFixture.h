#pragma once
// A headless screen for the character cards: a 240 x 140 screen in either pixel format, a menu
// page whose fonts "Version", "Attributs" and "AttributDisabled" are coded block fonts (the last
// draws every letter as the digit 0, so a closed row's name reads as zeros), the two card faces,
// the level slots, a portrait, the bonus marker and the menu texts the card shows, and a soldier
// whose record a card can show. Glyphs() reads the laid-out text back from the back buffer
// (5-6-5 only), line by line.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/ScreenFixture.h"
#include "RendererFixture.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuPage.h"
#include "game/ui/KTUIRendererAttributes.h"
#include "platform/PlatformPixelFormat.h"
#include "support/GlyphLines.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace cardtest {

using platform::PixelFormat16;

inline constexpr char16_t kCodes[] = u" 0123456789abcdefghijklmno+-/";
inline constexpr int kCell = 4;
inline constexpr int kFontHeight = 6;

enum Resource : int32_t {
    kFaceA = 60,     // four solid 120 x 44 states
    kFaceB = 61,     // four solid 110 x 50 states: the card's surface is 120 x 50
    kSlots = 62,     // 4 x 4: owned red, pending cyan, free blue
    kPortrait = 63,  // three 20 x 12 states, the left half the key
    kNoPicture = 64,
    kMarker = KTUIRendererAttributes::kBonusMarker,  // two 16 x 8 states
};
inline constexpr uint16_t kFaceColours[4] = {0xFC00, 0xF81F, 0xFFE0, 0xFFFF};
inline constexpr uint16_t kFaceBColour = 0xF01F;
inline constexpr uint16_t kSlotColours[3] = {0xF800, 0x07FF, 0x0019};
inline constexpr uint16_t kPortraitColours[3] = {0xFFFF, 0xF00F, 0xFFE0};
inline constexpr uint16_t kMarkerColours[2] = {0x0019, 0xF800};
inline constexpr int32_t kDescriptionText = 250;
// Where the test puts the card.
inline const QFGeoPoint2D kCardAt{20, 30};

// The renderers' fixture's pictures and colours.
using renderertest::InFormat;
using renderertest::kBack565;
using renderertest::kKey565;
using renderertest::Record;
using renderertest::Solid;

inline std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct CardScreen {
    screentest::Screen screen;
    testsupport::ScratchDir dir;
    std::unique_ptr<testsupport::CurrentDirIn> here;
    std::unique_ptr<QFResourceManager> resources;
    std::unique_ptr<KTMenuManager> manager;
    std::unique_ptr<KTMenuPage> page;
    PixelFormat16 format;
    KTSoldierProfile soldier;

    explicit CardScreen(PixelFormat16 f = PixelFormat16::Rgb565) : screen(240, 140, f), format(f)
    {
        screen.Fill(0, Colour(kBack565));
        fixtures::ResFileBuilder b;
        std::vector<std::string> faceA, faceB;
        for (uint16_t c : kFaceColours) faceA.push_back(Record(Solid(120, 44, c)));
        for (int i = 0; i < 4; ++i) faceB.push_back(Record(Solid(110, 50, kFaceBColour)));
        std::vector<std::string> slots, portraits, marker;
        for (uint16_t c : kSlotColours) slots.push_back(Record(Solid(4, 4, c)));
        for (uint16_t c : kPortraitColours) {
            fixtures::Picture565 p = Solid(20, 12, c);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 10; ++x) p.pixels[size_t(y) * 20 + x] = kKey565;
            portraits.push_back(Record(p));
        }
        for (uint16_t c : kMarkerColours) marker.push_back(Record(Solid(16, 8, c)));
        b.PictureList(kFaceA, 0, faceA)
            .PictureList(kFaceB, 0, faceB)
            .PictureList(kSlots, 0, slots)
            .PictureList(kPortrait, 0, portraits)
            .PictureList(kMarker, 0, marker);
        std::vector<std::u16string> texts(400, u"");
        for (int32_t id = 320; id <= 334; ++id)
            texts[size_t(id)] = U(std::string("b") + char('a' + id - 320));
        const char* skills[5] = {"aa", "bb", "cc", "dd", "ee"};
        for (int32_t row = 0; row < 5; ++row)
            texts[size_t(KTUIRendererAttributes::GetSkillTextId(row))] = U(skills[row]);
        texts[KTUIRendererAttributes::kExperienceText] = u"e %i/%i";
        texts[kDescriptionText] = u"hi ho";
        b.Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(dir / "cards.res", b.Build());
        resources = std::make_unique<QFResourceManager>();
        resources->AddResourceFile(dir / "cards.res");

        const std::filesystem::path fonts = dir.Path() / "data/interface/fonts";
        std::filesystem::create_directories(fonts);
        WriteFont(fonts / "version.fnt", false);
        WriteFont(fonts / "skill.fnt", false);
        WriteFont(fonts / "closed.fnt", true);
        testsupport::WriteFile((fonts / "cards.cfg").string(),
                               "Version : version.fnt ,\r\nAttributs : skill.fnt ,\r\n"
                               "AttributDisabled : closed.fnt ,\r\n");
        here = std::make_unique<testsupport::CurrentDirIn>(dir.Path());
        KTFontManager::Instance().LoadTable("data\\interface\\fonts\\cards.cfg");
        manager = std::make_unique<KTMenuManager>(0, 0, 0, 0, nullptr, nullptr);
        page = std::make_unique<KTMenuPage>(1, manager.get(), uint8_t(0));
        screen.Fill(0, Colour(kBack565));

        soldier.displayName = u"ada";
        soldier.displayTextId = kDescriptionText;
        soldier.characterType = KTCharacterType::Cop;
    }
    ~CardScreen()
    {
        page.reset();
        manager.reset();
        here.reset();
        resources.reset();
    }

    static void WriteFont(const std::filesystem::path& path, bool lettersAsZero)
    {
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(kCodes, kFontHeight, kCell);
        for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
        if (lettersAsZero)
            for (char16_t c = u'a'; c <= u'o'; ++c) spec.glyphs[c] = spec.glyphs[u'0'];
        testsupport::WriteFile(path.string(), fixtures::BitmapFontFile(spec));
    }

    uint16_t Colour(uint16_t c565) const { return InFormat(format, c565); }
    std::vector<uint16_t> Pixels(int32_t surface = 0) { return screen.Pixels(surface); }
    uint16_t At(int x, int y, int32_t surface = 0)
    {
        const std::vector<uint16_t> px = screen.Pixels(surface);
        return px[size_t(y) * screen->GetSurfaceWidth(surface == 0 ? 1 : surface) + size_t(x)];
    }

    // A record of the soldier at the levels.
    std::unique_ptr<KTStateHuman> Character(const std::array<uint32_t, 5>& levels)
    {
        auto state = std::make_unique<KTStateHuman>(&soldier);
        for (int32_t row = 0; row < 5; ++row) state->SetSkillLevel(KTSkill(row), levels[size_t(row)]);
        return state;
    }

    // The renderer of a card at kCardAt, built as the card pages build it.
    void Build(KTUIRendererAttributes& card, KTStateHuman* character, bool restricted = false,
               int32_t portrait = kPortrait)
    {
        card.SetDrawTarget(0);
        card.SetResource(kFaceA);
        card.SetBox(QFGeoBoundingBox2D(kCardAt.x, kCardAt.y, kCardAt.x, kCardAt.y));
        card.Build(page.get(), kFaceB, character, kSlots, portrait, restricted);
    }

    // "y: x=word" for each line of glyphs on the back buffer, top first.
    std::string Glyphs()
    {
        const std::vector<uint16_t> px = screen.Pixels(0);
        const int w = screen->GetSurfaceWidth(1);
        testsupport::GlyphOrigins origins;
        for (size_t i = 0; i < px.size(); ++i) {
            const int cell = px[i] / 0x0800 - 1;
            if (cell < 0 || cell >= static_cast<int>(std::size(kCodes)) - 1) continue;
            const int column = (px[i] % 0x0800) / 32, row = px[i] % 32;
            if (column != 0 || row >= kFontHeight) continue;
            // The font repeats a glyph's first column: its origin is where the column starts.
            if (i % size_t(w) != 0 && px[i - 1] == px[i]) continue;
            const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w - row;
            origins[{y, x}] = kCodes[cell];
        }
        return testsupport::GlyphLines(origins, kCell);
    }
};

}  // namespace cardtest
