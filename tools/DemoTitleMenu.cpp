#include "tools/DemoTitleMenu.h"

#include <algorithm>
#include <cmath>

#include "game/menus/KTMenuMovies.h"
#include "game/menus/KTMenuNewGame.h"
#include "game/menus/KTMenuTitle.h"
#include "tools/DemoPictures.h"
#include "tools/DemoTown.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"
#include "tools/TestClip.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Mix565;
using fixtures::Picture565;
using fixtures::Rgb565;

fixtures::TextStyle Style(int32_t height, bool bold, bool centred, const char* face = "DejaVu Serif")
{
    fixtures::TextStyle style;
    style.face = face;
    style.height = height;
    style.bold = bold;
    style.centred = centred;
    return style;
}

void Rim(Picture565& p, int x0, int y0, int x1, int y1, int thickness, uint16_t colour)
{
    FillRect(p, x0, y0, x1, y0 + thickness, colour);
    FillRect(p, x0, y1 - thickness, x1, y1, colour);
    FillRect(p, x0, y0, x0 + thickness, y1, colour);
    FillRect(p, x1 - thickness, y0, x1, y1, colour);
}

// The title menu's background (the new game page's too): the harbour town at night under the
// game's title, with a dark pane at the top left where the profile's name and statistics stand.
Picture565 TitlePage()
{
    auto p = fixtures::SolidPicture(kTownWidth, kTownHeight, 0);
    DrawNightSky(p);
    DrawHouses(p, Rgb565(40, 36, 48), Rgb565(28, 22, 30), Rgb565(20, 20, 28), Rgb565(230, 190, 90));
    DrawHarbour(p, Rgb565(34, 30, 34), Rgb565(20, 30, 56), Rgb565(8, 12, 26), Rgb565(200, 170, 90));
    DrawTitle(p, Rgb565(236, 200, 110), u"");
    return p;
}

// The credits' background: a theatre's curtain, dark red folds lit from above.
Picture565 CreditsBackground()
{
    auto p = fixtures::SolidPicture(800, 600, 0);
    for (int x = 0; x < 800; ++x) {
        const float fold = 0.5f + 0.5f * std::sin(float(x) / 19.0f);
        for (int y = 0; y < 600; ++y) {
            const float light = 1.0f - float(y) / 900.0f;
            const auto level = uint32_t(40 + 110 * fold * light);
            p.pixels[size_t(y) * 800 + x] = Rgb565(level, level / 6, level / 8);
        }
    }
    FillRect(p, 0, 0, 800, 26, Rgb565(120, 90, 40));
    for (int x = 0; x < 800; x += 40) FillEllipse(p, float(x + 20), 26, 20, 10, Rgb565(120, 90, 40));
    return p;
}

// The credits themselves, 480 pixels wide and taller than any screen: headings in gold, lines
// in a warm white, on the key so that the curtain shows between them.
Picture565 Credits()
{
    static const struct {
        const char16_t* text;
        bool heading;
    } lines[] = {
        {u"MARROWGATE", true},
        {u"", false},
        {u"A tactics game of the city's night", false},
        {u"", false},
        {u"Engine", true},
        {u"The draw manager, the resources and the input", false},
        {u"The mission world and its elements", false},
        {u"", false},
        {u"Characters", true},
        {u"The soldiers' and the civilians' minds", false},
        {u"The pathfinder and its thread", false},
        {u"", false},
        {u"Scripts", true},
        {u"The virtual machine and its natives", false},
        {u"", false},
        {u"Sound", true},
        {u"The mixer, the music and the voices", false},
        {u"", false},
        {u"Menus", true},
        {u"The title, the profiles and the savegames", false},
        {u"The in-game interface", false},
        {u"", false},
        {u"Demo", true},
        {u"The harbour town, its people and its pictures", false},
        {u"", false},
        {u"", false},
        {u"Thank you for playing", true},
    };
    constexpr uint16_t W = 480;
    constexpr int kLine = 34;
    const auto H = uint16_t(std::size(lines) * kLine + 40);
    auto p = fixtures::SolidPicture(W, std::max<uint16_t>(H, 1400), kKey);
    int y = 20;
    for (const auto& line : lines) {
        if (line.text[0])
            fixtures::DrawText(p, W / 2, y, line.text,
                               line.heading ? Rgb565(240, 200, 90) : Rgb565(244, 236, 214),
                               Style(line.heading ? 24 : 18, line.heading, true,
                                     line.heading ? "DejaVu Serif" : "DejaVu Sans"));
        y += line.heading ? kLine + 10 : kLine;
    }
    return p;
}

// A side's button, 160 x 36, in its four looks (disabled, normal, lit, pressed): a brass plate
// in the side's colour.
std::vector<std::string> SideButton()
{
    std::vector<std::string> looks;
    // The fifth look is a chosen toggle under the pointer (the preparation page's buttons).
    for (int look = 0; look < 5; ++look) {
        auto p = fixtures::SolidPicture(160, 36, Rgb565(40, 30, 20));
        const uint16_t face = look == 0   ? Rgb565(80, 80, 80)
                              : look == 1 ? Rgb565(120, 90, 50)
                              : look == 2 ? Rgb565(180, 140, 70)
                              : look == 3 ? Rgb565(90, 66, 36)
                                          : Rgb565(130, 96, 50);
        FillRect(p, 2, 2, 158, 34, face);
        Rim(p, 4, 4, 156, 32, 1, look == 2 || look == 4 ? Rgb565(250, 230, 160) : Rgb565(200, 170, 100));
        looks.push_back(Record(p));
    }
    return looks;
}

// A side's picture, 180 x 270, dim (value 0) or lit (1): the family's man in a fedora and a
// pinstriped coat, or the law's officer in his peaked cap with the badge on his chest.
std::vector<std::string> SidePicture(int side)
{
    std::vector<std::string> looks;
    for (int lit = 0; lit < 2; ++lit) {
        auto p = fixtures::SolidPicture(180, 270, Rgb565(20, 18, 24));
        const uint16_t sky = side == 0 ? Rgb565(40, 70, 50) : Rgb565(40, 50, 90);
        fixtures::FillGradient(p, 4, 4, 176, 266, lit ? Mix565(sky, Rgb565(255, 255, 255), 0.25f) : sky,
                               Rgb565(14, 12, 18));
        Rim(p, 0, 0, 180, 270, 4, lit ? Rgb565(250, 220, 120) : Rgb565(150, 120, 70));
        const uint16_t cloth = side == 0 ? Rgb565(30, 30, 34) : Rgb565(24, 34, 80);
        const uint16_t skin = Rgb565(220, 180, 150);
        // Shoulders and coat.
        FillPolygon(p, {{30, 266}, {40, 170}, {90, 150}, {140, 170}, {150, 266}}, cloth);
        FillEllipse(p, 90, 120, 26, 32, skin);
        if (side == 0) {
            // Fedora: brim and crown with a band.
            FillEllipse(p, 90, 96, 48, 9, Rgb565(40, 36, 30));
            FillRect(p, 62, 66, 118, 96, Rgb565(40, 36, 30));
            FillRect(p, 62, 86, 118, 92, Rgb565(140, 20, 20));
            for (int x = 48; x < 140; x += 12) FillRect(p, x, 180, x + 1, 266, Rgb565(90, 90, 100));
            FillPolygon(p, {{84, 150}, {96, 150}, {92, 200}, {88, 200}}, Rgb565(160, 20, 20));
        } else {
            // Peaked cap and badge.
            FillRect(p, 60, 74, 120, 96, cloth);
            FillEllipse(p, 90, 98, 36, 6, Rgb565(10, 10, 14));
            FillEllipse(p, 90, 84, 6, 6, Rgb565(230, 200, 90));
            FillPolygon(p, {{110, 190}, {122, 184}, {134, 190}, {130, 206}, {122, 212}, {114, 206}},
                        Rgb565(230, 200, 90));
        }
        looks.push_back(Record(p));
    }
    return looks;
}

// A movie's label, 240 x 40, in its four looks: a film frame with sprocket holes along the top
// and the bottom and the movie's name.
std::vector<std::string> MovieLabel(const std::u16string& name)
{
    std::vector<std::string> looks;
    for (int look = 0; look < 4; ++look) {
        auto p = fixtures::SolidPicture(240, 40, Rgb565(24, 20, 16));
        for (int x = 6; x < 240; x += 14) {
            FillRect(p, x, 2, x + 7, 6, Rgb565(200, 190, 170));
            FillRect(p, x, 34, x + 7, 38, Rgb565(200, 190, 170));
        }
        const uint16_t face = look == 0   ? Rgb565(60, 60, 60)
                              : look == 1 ? Rgb565(70, 50, 30)
                              : look == 2 ? Rgb565(130, 96, 50)
                                          : Rgb565(50, 36, 20);
        FillRect(p, 4, 9, 236, 31, face);
        fixtures::DrawText(p, 120, 11, name, look == 0 ? Rgb565(130, 130, 130) : Rgb565(246, 230, 190),
                           Style(16, true, true, "DejaVu Sans"));
        looks.push_back(Record(p));
    }
    return looks;
}

}  // namespace

void AddTitleMenuPictures(fixtures::ResFileBuilder& interface)
{
    interface.Picture(KTMenuTitle::kBackground, 0, Record(TitlePage()))
        .Picture(KTMenuTitle::kCreditsBackground, 0, Record(CreditsBackground()))
        .Picture(KTMenuTitle::kCreditsPicture, 0, Record(Credits()))
        .States("TOGL", KTMenuNewGame::kButtonPicture, 0, 0b11111, SideButton());
    for (int side = 0; side < 2; ++side)
        interface.PictureList(uint32_t(KTMenuNewGame::kSidePictures[side]), 0, SidePicture(side));
    const char16_t* names[KTMenuMovies::kMovies] = {u"Intro", u"Outro", u"Second short", u"First short"};
    for (int movie = 0; movie < KTMenuMovies::kMovies; ++movie)
        interface.States("BTTN", uint32_t(KTMenuMovies::kMoviePictures[movie]), 0, 0b1111,
                         MovieLabel(names[movie]));
}

void AddTitleMenuTexts(std::vector<std::u16string>& menu)
{
    static const struct {
        size_t id;
        const char* wording;
    } texts[] = {
        // The movies' back button (15) says the options pages' "OK".
        {0, "New game"},
        {1, "Profiles"},
        {2, "Movies"},
        {3, "Credits"},
        {4, "Quit"},
        {12, "Options"},
        {65, "Campaign total"},
        {66, "Completed"},
        {222, "The Family"},
        {223, "The Law"},
        {224, "Choose your side"},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, fixtures::Utf16(t.wording));
}

bool WriteTitleMenuClips(const std::filesystem::path& root, std::string& error)
{
    // Each a second at 25 frames: the night's colours passing as a fade, from dusk to dark or
    // from dark to dawn.
    const struct {
        const char* name;
        std::vector<testclip::Rgb> colours;
    } clips[] = {
        {"Intro.vid", {{10, 10, 30}, {30, 24, 60}, {70, 40, 70}, {140, 70, 50}, {220, 150, 60}}},
        {"Outro.vid", {{220, 150, 60}, {140, 70, 50}, {70, 40, 70}, {30, 24, 60}, {10, 10, 30}}},
        {"Shortro1.vid", {{20, 50, 30}, {40, 90, 50}, {20, 50, 30}, {10, 20, 14}, {0, 0, 0}}},
        {"Shortro2.vid", {{20, 30, 70}, {40, 60, 130}, {20, 30, 70}, {10, 14, 30}, {0, 0, 0}}},
    };
    std::filesystem::create_directories(root / "Data/Cinematics");
    for (const auto& clip : clips) {
        std::vector<testclip::Rgb> frames;
        for (const testclip::Rgb& colour : clip.colours)
            for (int i = 0; i < 5; ++i) frames.push_back(colour);
        if (!testclip::WriteClip((root / "Data/Cinematics" / clip.name).string(), 320, 240, 25, 25, frames,
                                 true, error))
            return false;
    }
    return true;
}

}  // namespace demo
