#include "tools/DemoMenuPages.h"

#include <algorithm>
#include <cmath>

#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMenuProfiles.h"
#include "tools/DemoPictures.h"
#include "tools/DemoResultPages.h"
#include "tools/FileWriting.h"
#include "tools/FontFiles.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Mix565;
using fixtures::Picture565;
using fixtures::Rgb565;

constexpr int kPageW = 800, kPageH = 600;

// A rectangle's rim of the given thickness.
void Rim(Picture565& p, int x0, int y0, int x1, int y1, int thickness, uint16_t colour)
{
    FillRect(p, x0, y0, x1, y0 + thickness, colour);
    FillRect(p, x0, y1 - thickness, x1, y1, colour);
    FillRect(p, x0, y0, x0 + thickness, y1, colour);
    FillRect(p, x1 - thickness, y0, x1, y1, colour);
}

// A sunken panel for text to stand on: a dark face inside a bevel (dark along the top and the
// left, lit along the bottom and the right) and a thin brass rim around it.
void SunkenPanel(Picture565& p, int x0, int y0, int x1, int y1)
{
    Rim(p, x0 - 4, y0 - 4, x1 + 4, y1 + 4, 2, Rgb565(180, 148, 86));
    FillRect(p, x0 - 2, y0 - 2, x1 + 2, y1 + 2, Rgb565(96, 92, 108));
    FillRect(p, x0 - 2, y0 - 2, x1 + 2, y0, Rgb565(8, 8, 14));
    FillRect(p, x0 - 2, y0 - 2, x0, y1 + 2, Rgb565(8, 8, 14));
    // One flat colour: the lists and fields drawn over it restore their own boxes of it.
    FillRect(p, x0, y0, x1, y1, Rgb565(18, 20, 32));
}

// The backdrop every between-missions page shares: a night-blue wall with a faint art-deco
// sunburst from the top right corner, a city skyline along the foot and a double gold frame.
Picture565 PageBackdrop(uint16_t glow)
{
    auto p = fixtures::SolidPicture(kPageW, kPageH, 0);
    fixtures::FillGradient(p, 0, 0, kPageW, kPageH, Rgb565(30, 30, 52), Rgb565(54, 38, 44));
    // Rays from the top right corner, every other one a shade lighter.
    for (int ray = 0; ray < 12; ray += 2) {
        const float a0 = 1.5708f + ray * 0.1309f, a1 = a0 + 0.1309f;
        FillPolygon(p,
                    {{float(kPageW), 0.0f},
                     {kPageW + 900 * std::cos(a0), 900 * std::sin(a0)},
                     {kPageW + 900 * std::cos(a1), 900 * std::sin(a1)}},
                    glow);
    }
    // The skyline: blocks of varying height with a few lit windows.
    for (int block = 0; block < 20; ++block) {
        const int x0 = block * 40, top = 500 + ((block * 7919) % 11) * 7;
        FillRect(p, x0, top, x0 + 38, kPageH, Rgb565(18, 14, 24));
        for (int y = top + 8; y < kPageH - 6; y += 16)
            for (int x = x0 + 6; x < x0 + 32; x += 10)
                if ((x / 10 + y / 16 + block) % 5 == 0) FillRect(p, x, y, x + 4, y + 7, Rgb565(200, 170, 80));
    }
    Rim(p, 6, 6, kPageW - 6, kPageH - 6, 3, Rgb565(190, 156, 84));
    Rim(p, 13, 13, kPageW - 13, kPageH - 13, 1, Rgb565(140, 112, 60));
    return p;
}

// The savegame list's page (also the key configuration's): the list's frame on the left, long
// enough for the load mode's list and for the save mode's list and description field below it,
// and the thumbnail's frame at the top right.
Picture565 ListPage()
{
    auto p = PageBackdrop(Rgb565(44, 38, 62));
    SunkenPanel(p, 104, 64, 536, 536);
    // The thumbnail, 160 x 120 at (562, 75).
    SunkenPanel(p, 558, 71, 726, 199);
    return p;
}

// The profiles' page (also the movies' and the options'): one frame around the ten profile
// lines, with a brass plate at its head.
Picture565 ProfilesPage()
{
    auto p = PageBackdrop(Rgb565(40, 44, 64));
    SunkenPanel(p, 100, 96, 540, 462);
    // The plate holds the options' two lines of system information.
    FillRect(p, 104, 100, 536, 130, Rgb565(70, 56, 36));
    FillRect(p, 104, 128, 536, 130, Rgb565(150, 122, 70));
    return p;
}

// The list's scroll bar, six pieces 14 pixels wide: the track's top, middle and bottom (a groove
// with an arrow head at either end), then the thumb's top, middle and bottom in brass.
std::vector<std::string> ScrollBarStates()
{
    const uint16_t groove = Rgb565(12, 12, 20), edge = Rgb565(90, 80, 70), brass = Rgb565(190, 150, 80);
    auto top = fixtures::SolidPicture(14, 16, groove);
    Rim(top, 0, 0, 14, 16, 1, edge);
    FillPolygon(top, {{7, 3}, {12, 12}, {2, 12}}, edge);
    auto middle = fixtures::SolidPicture(14, 8, groove);
    FillRect(middle, 0, 0, 1, 8, edge);
    FillRect(middle, 13, 0, 14, 8, edge);
    auto bottom = fixtures::SolidPicture(14, 16, groove);
    Rim(bottom, 0, 0, 14, 16, 1, edge);
    FillPolygon(bottom, {{2, 4}, {12, 4}, {7, 13}}, edge);
    auto thumbTop = fixtures::SolidPicture(14, 4, kKey);
    FillRect(thumbTop, 2, 1, 12, 4, brass);
    FillRect(thumbTop, 3, 0, 11, 1, Rgb565(240, 210, 130));
    auto thumbMiddle = fixtures::SolidPicture(14, 4, kKey);
    FillRect(thumbMiddle, 2, 0, 12, 4, brass);
    FillRect(thumbMiddle, 5, 1, 9, 2, Rgb565(120, 90, 40));
    auto thumbBottom = fixtures::SolidPicture(14, 4, kKey);
    FillRect(thumbBottom, 2, 0, 12, 3, brass);
    FillRect(thumbBottom, 3, 3, 11, 4, Rgb565(110, 80, 36));
    return {Record(top),      Record(middle),      Record(bottom),
            Record(thumbTop), Record(thumbMiddle), Record(thumbBottom)};
}

// The thumbnail's stand-in, 160 x 120: a slot with no picture of its own shows a dim camera.
Picture565 NoThumbnail()
{
    auto p = fixtures::SolidPicture(160, 120, Rgb565(24, 24, 34));
    const uint16_t ink = Rgb565(70, 70, 90);
    FillRect(p, 50, 44, 110, 84, ink);
    FillRect(p, 60, 38, 76, 44, ink);
    FillEllipse(p, 80, 64, 15, 15, Rgb565(24, 24, 34));
    FillEllipse(p, 80, 64, 10, 10, ink);
    return p;
}

// A difficulty choice, 100 x 64, in its five looks (hidden, off, off lit, on, on lit): a plate
// with one, two or three skulls; the chosen one gold, the others bronze.
std::vector<std::string> DifficultyChoice(int skulls)
{
    std::vector<std::string> looks;
    for (int look = 0; look < 5; ++look) {
        auto p = fixtures::SolidPicture(100, 64, Rgb565(30, 22, 14));
        const bool on = look >= 3, lit = look == 2 || look == 4;
        const uint16_t plate = look == 0 ? Rgb565(80, 80, 80)
                               : on      ? Rgb565(220, 180, 80)
                                         : Rgb565(120, 84, 50);
        FillRect(p, 3, 3, 97, 61, lit ? Mix565(plate, Rgb565(255, 255, 255), 0.25f) : plate);
        if (lit) Rim(p, 0, 0, 100, 64, 2, Rgb565(250, 235, 170));
        const uint16_t bone = look == 0 ? Rgb565(140, 140, 140) : Rgb565(245, 240, 225);
        const uint16_t hollow = look == 0 ? Rgb565(80, 80, 80) : Rgb565(40, 28, 20);
        for (int i = 0; i < skulls; ++i) {
            const float cx = 50.0f + (float(i) - float(skulls - 1) / 2.0f) * 28.0f;
            FillEllipse(p, cx, 28, 11, 10, bone);
            FillRect(p, int(cx) - 6, 34, int(cx) + 7, 44, bone);
            FillEllipse(p, cx - 4.5f, 27, 3, 3, hollow);
            FillEllipse(p, cx + 4.5f, 27, 3, 3, hollow);
            for (int t = -4; t <= 4; t += 4) FillRect(p, int(cx) + t, 40, int(cx) + t + 1, 44, hollow);
        }
        looks.push_back(Record(p));
    }
    return looks;
}

std::string BitmapFont(const std::string& name, const char* face, int32_t height, uint16_t ink)
{
    std::u16string codes;
    for (char16_t c = 32; c < 127; ++c) codes += c;
    return fixtures::BitmapFontFile(fixtures::RenderedFont(name, face, height, ink, codes));
}

constexpr const char* kFocusedFont = "Data/Interface/Fonts/DemoListFocused.fnt";
constexpr const char* kSelectedFont = "Data/Interface/Fonts/DemoListSelected.fnt";

}  // namespace

void AddMenuPagePictures(fixtures::ResFileBuilder& interface)
{
    interface.Picture(KTMenuProfiles::kBackground, 0, Record(ProfilesPage()))
        .Picture(KTMenuList::kBackground, 0, Record(ListPage()))
        .States("NPTF", KTMenuList::kListPicture, 0, 0b111111, ScrollBarStates())
        .Picture(KTMenuList::kThumbnailPicture, 0, Record(NoThumbnail()))
        .States("BTTN", KTMenuPopup::kCancelPicture, 0, 0b1111,
                IconButtonStates(IconMark::Cross, Rgb565(150, 50, 40)));
    for (int i = 0; i < KTMenuPopup::kChoices; ++i)
        interface.States("TOGL", uint32_t(KTMenuPopup::kFirstChoicePicture + i), 0, 0b11111,
                         DifficultyChoice(i + 1));
}

void AddMenuPageTexts(std::vector<std::u16string>& menu)
{
    static const struct {
        size_t id;
        const char* wording;
    } texts[] = {
        // Load (10), Back (16) and the confirm's tip (211) are the options' and result pages'.
        {5, "Choose"},      {6, "New"},
        {7, "Rename"},      {8, "Delete"},
        {11, "Save"},       {34, "A new player"},
        {63, "Your name:"}, {64, "Player"},
        {67, "Difficulty"}, {166, "Delete this player and all the player's savegames?"},
        {212, "Cancel"},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, fixtures::Utf16(t.wording));
}

std::string MenuPageFontLines()
{
    return "ListDefault  : Demo.fnt , DemoText.fnt\r\n"
           "ListFocused  : DemoListFocused.fnt , DemoText.fnt\r\n"
           "ListSelected : DemoListSelected.fnt , DemoText.fnt\r\n"
           "EditField    : Demo.fnt , DemoText.fnt\r\n";
}

bool WriteMenuPageFonts(const std::filesystem::path& root, std::string& error)
{
    const struct {
        const char* path;
        std::string bytes;
    } files[] = {
        {kFocusedFont, BitmapFont("DemoListFocused", "Arial", 14, Rgb565(150, 200, 255))},
        {kSelectedFont, BitmapFont("DemoListSelected", "Arial", 14, Rgb565(250, 200, 80))},
    };
    for (const auto& f : files)
        if (!fixtures::WriteFileBytes(root / f.path, f.bytes, error)) return false;
    return true;
}

}  // namespace demo
