#include "tools/DemoAnnouncements.h"

#include <cmath>

#include "game/menus/KTMenuAnnouncement.h"
#include "tools/DemoPictures.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Rgb565;

constexpr uint16_t kEmblemW = 300, kEmblemH = 200;

// The board both the map's announcements and the dialogue page open on: a dark face in a wooden
// frame with a gold rule, light text reading well anywhere on it. An announcement's 600 x 400 page
// is centred on it, its emblem above its line; the dialogue's 496 x 463 page is centred too, its
// sentences on the left and the speaker's face on the right.
fixtures::Picture565 Notice()
{
    constexpr int W = 600, H = 463, kFrame = 14;
    auto p = fixtures::SolidPicture(W, H, Rgb565(70, 44, 24));
    FillRect(p, 3, 3, W - 3, H - 3, Rgb565(110, 72, 40));
    FillRect(p, kFrame - 3, kFrame - 3, W - kFrame + 3, H - kFrame + 3, Rgb565(50, 30, 16));
    fixtures::FillGradient(p, kFrame, kFrame, W - kFrame, H - kFrame, Rgb565(44, 50, 46), Rgb565(26, 30, 28));
    const uint16_t gold = Rgb565(170, 140, 70);
    FillRect(p, kFrame + 8, kFrame + 8, W - kFrame - 8, kFrame + 10, gold);
    FillRect(p, kFrame + 8, H - kFrame - 10, W - kFrame - 8, H - kFrame - 8, gold);
    FillRect(p, kFrame + 8, kFrame + 8, kFrame + 10, H - kFrame - 8, gold);
    FillRect(p, W - kFrame - 10, kFrame + 8, W - kFrame - 8, H - kFrame - 8, gold);
    return p;
}

// A card with rounded corners on the key, its place's name on a ribbon at the foot.
fixtures::Picture565 Card(uint16_t colour, const std::u16string& name)
{
    auto p = fixtures::SolidPicture(kEmblemW, kEmblemH, kKey);
    constexpr float r = 18;
    FillRect(p, int(r), 0, kEmblemW - int(r), kEmblemH, Rgb565(40, 30, 20));
    FillRect(p, 0, int(r), kEmblemW, kEmblemH - int(r), Rgb565(40, 30, 20));
    for (auto [x, y] : {std::pair{r, r},
                        {kEmblemW - r - 1, r},
                        {r, kEmblemH - r - 1},
                        {kEmblemW - r - 1, kEmblemH - r - 1}})
        FillEllipse(p, x, y, r, r, Rgb565(40, 30, 20));
    FillRect(p, 5, 5, kEmblemW - 5, kEmblemH - 5, colour);
    FillRect(p, 20, 150, kEmblemW - 20, 186, Rgb565(240, 226, 190));
    fixtures::TextStyle style;
    style.face = "DejaVu Serif";
    style.height = 22;
    style.bold = true;
    style.centred = true;
    fixtures::DrawText(p, kEmblemW / 2, 156, name, Rgb565(60, 30, 20), style);
    return p;
}

// The sportsclub: a dumbbell.
fixtures::Picture565 Sportsclub()
{
    auto p = Card(Rgb565(60, 110, 160), u"SPORTSCLUB");
    const uint16_t iron = Rgb565(40, 40, 48), shine = Rgb565(150, 150, 170);
    FillRect(p, 90, 72, 210, 84, shine);
    for (int x : {78, 200}) FillRect(p, x, 40, x + 22, 116, iron);
    for (int x : {60, 222}) FillRect(p, x, 52, x + 18, 104, iron);
    return p;
}

// The speakeasy: a bottle beside a full glass.
fixtures::Picture565 Speakeasy()
{
    auto p = Card(Rgb565(120, 50, 60), u"SPEAKEASY");
    const uint16_t glass = Rgb565(50, 110, 60);
    FillRect(p, 112, 30, 126, 62, glass);
    FillPolygon(p, {{112, 62}, {126, 62}, {146, 82}, {146, 136}, {92, 136}, {92, 82}}, glass);
    FillRect(p, 100, 92, 138, 118, Rgb565(236, 220, 170));
    FillPolygon(p, {{164, 70}, {206, 70}, {200, 136}, {170, 136}}, Rgb565(210, 230, 235));
    FillPolygon(p, {{167, 92}, {203, 92}, {200, 134}, {170, 134}}, Rgb565(200, 140, 40));
    return p;
}

// The weaponery: a revolver seen from the side.
fixtures::Picture565 Weaponery()
{
    auto p = Card(Rgb565(90, 90, 70), u"WEAPONERY");
    const uint16_t steel = Rgb565(30, 30, 36);
    FillRect(p, 70, 54, 210, 72, steel);
    FillRect(p, 200, 48, 206, 54, steel);
    FillEllipse(p, 120, 78, 20, 16, steel);
    FillPolygon(p, {{96, 72}, {124, 72}, {112, 136}, {80, 136}}, Rgb565(110, 60, 30));
    FillPolygon(p, {{118, 90}, {140, 90}, {136, 106}, {122, 106}}, steel);
    return p;
}

// The tribunal: a courthouse front with its pediment and columns.
fixtures::Picture565 Tribunal()
{
    auto p = Card(Rgb565(70, 70, 110), u"TRIBUNAL");
    const uint16_t stone = Rgb565(226, 222, 210);
    FillPolygon(p, {{150, 22}, {232, 56}, {68, 56}}, stone);
    FillRect(p, 72, 60, 228, 68, stone);
    for (int x = 82; x < 220; x += 30) FillRect(p, x, 70, x + 14, 126, stone);
    FillRect(p, 64, 128, 236, 138, stone);
    return p;
}

// The newspaper: a front page with its headline and columns.
fixtures::Picture565 Newspaper()
{
    auto p = Card(Rgb565(150, 120, 60), u"NEWSPAPER");
    FillPolygon(p, {{82, 24}, {222, 30}, {218, 140}, {78, 134}}, Rgb565(244, 240, 228));
    fixtures::TextStyle style;
    style.face = "DejaVu Serif";
    style.height = 18;
    style.bold = true;
    style.centred = true;
    fixtures::DrawText(p, 150, 34, u"EXTRA!", Rgb565(20, 20, 20), style);
    for (int y = 62; y < 128; y += 8) {
        FillRect(p, 90, y, 146, y + 3, Rgb565(120, 120, 120));
        FillRect(p, 154, y, 210, y + 3, Rgb565(120, 120, 120));
    }
    return p;
}

}  // namespace

void AddAnnouncementPictures(fixtures::ResFileBuilder& interface)
{
    interface.Picture(uint32_t(KTMenuAnnouncement::kBackground), 0, Record(Notice()));
    // By kind, as the page's table pairs them.
    const fixtures::Picture565 emblems[KTMenuAnnouncement::kKinds] = {Sportsclub(), Speakeasy(), Weaponery(),
                                                                      Tribunal(), Newspaper()};
    for (int32_t kind = 0; kind < KTMenuAnnouncement::kKinds; ++kind)
        interface.Picture(uint32_t(KTMenuAnnouncement::FindKind(kind)->picture), 0, Record(emblems[kind]));
}

void AddAnnouncementTexts(std::vector<std::u16string>& menu)
{
    const char16_t* const lines[KTMenuAnnouncement::kKinds] = {
        u"The sportsclub is ours: it trains our men.",   u"The speakeasy is ours: its back room is open.",
        u"The weaponery is ours: its stock is at hand.", u"The tribunal is ours: the judges listen now.",
        u"The newspaper is ours: the city reads us.",
    };
    for (int32_t kind = 0; kind < KTMenuAnnouncement::kKinds; ++kind) {
        fixtures::PlaceText(menu, size_t(KTMenuAnnouncement::FindKind(kind)->text), lines[kind]);
    }
}

}  // namespace demo
