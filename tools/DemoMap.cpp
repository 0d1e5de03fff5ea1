#include "tools/DemoMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/menus/KTMenuMap.h"
#include "tools/DemoPictures.h"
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

constexpr int32_t kPlaces = KTMenuMap::kPlaces;
constexpr uint16_t kPageW = 800, kPageH = 600;

// Each district's region on the 800 x 600 page: it starts at the map's district point, and a
// street runs between neighbours.
struct Region {
    int32_t x0, y0, x1, y1;
};
const Region kRegions[kPlaces] = {
    {6, 147, 248, 362}, {2, 47, 248, 145},    {251, 125, 582, 318}, {260, 9, 514, 123},
    {516, 5, 794, 164}, {584, 166, 794, 318}, {28, 364, 417, 552},  {419, 320, 794, 552},
};
// Where each place's button shows its pin, on the page.
const std::pair<int32_t, int32_t> kPins[kPlaces] = {{60, 290},  {60, 95},   {540, 272}, {475, 80},
                                                    {730, 110}, {630, 290}, {110, 430}, {722, 482}};
constexpr int32_t kPinRadius = 18;

// The owners' colours: the Family's red, the Law's blue, the rival gang's olive.
constexpr uint32_t kOwnerColours[3][3] = {{190, 40, 40}, {50, 100, 210}, {120, 130, 60}};

uint32_t Next(uint32_t& seed)
{
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
}

// The night city under the districts: dark ground, the streets with their lamps, and the
// harbour's water along the foot of the page where the buttons stand.
Picture565 City()
{
    auto p = fixtures::SolidPicture(kPageW, kPageH, Rgb565(22, 24, 32));
    const uint16_t street = Rgb565(58, 58, 64), lamp = Rgb565(250, 210, 110);
    for (int32_t x = 0; x < kPageW; x += 38) FillRect(p, x, 0, x + 3, kPageH, street);
    for (int32_t y = 0; y < kPageH; y += 34) FillRect(p, 0, y, kPageW, y + 3, street);
    for (int32_t x = 0; x < kPageW; x += 38)
        for (int32_t y = 0; y < kPageH; y += 34) FillRect(p, x, y, x + 3, y + 3, lamp);
    fixtures::FillGradient(p, 0, 556, kPageW, kPageH, Rgb565(20, 40, 70), Rgb565(8, 16, 34));
    for (int32_t x = 10; x < kPageW; x += 57)
        FillRect(p, x, 570 + (x % 3) * 7, x + 14, 572 + (x % 3) * 7, Rgb565(70, 100, 140));
    return p;
}

// District k in the owner's colour, on the key: a block of the city with a cut corner, its
// roofs, their lit windows and a bright edge, so that each district reads as a region of its own.
Picture565 District(int32_t k, int32_t owner)
{
    const Region& r = kRegions[k];
    const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
    auto p = fixtures::SolidPicture(uint16_t(w), uint16_t(h), kKey);
    const auto& c = kOwnerColours[owner];
    const uint16_t base = Rgb565(c[0] / 3, c[1] / 3, c[2] / 3), edge = Rgb565(c[0], c[1], c[2]);
    const uint16_t roof = Rgb565(c[0] / 2, c[1] / 2, c[2] / 2);
    // The cut corner differs from district to district: top left, top right, bottom right,
    // bottom left in turn.
    const float cut = float(std::min(w, h)) / 4, W = float(w), H = float(h);
    const std::vector<std::pair<float, float>> outlines[4] = {
        {{cut, 0}, {W, 0}, {W, H}, {0, H}, {0, cut}},
        {{0, 0}, {W - cut, 0}, {W, cut}, {W, H}, {0, H}},
        {{0, 0}, {W, 0}, {W, H - cut}, {W - cut, H}, {0, H}},
        {{0, 0}, {W, 0}, {W, H}, {cut, H}, {0, H - cut}},
    };
    const std::vector<std::pair<float, float>>& outline = outlines[k % 4];
    FillPolygon(p, outline, edge);
    std::vector<std::pair<float, float>> inner;
    const float cx = float(w) / 2, cy = float(h) / 2;
    const auto towards = [](float v, float centre) { return v < centre ? v + 3 : v > centre ? v - 3 : v; };
    for (const auto& [x, y] : outline) inner.push_back({towards(x, cx), towards(y, cy)});
    FillPolygon(p, inner, base);
    uint32_t seed = uint32_t(97 + 31 * k);
    const uint16_t lit = Rgb565(250, 220, 120), dark = Rgb565(30, 30, 36);
    for (int32_t y = 10; y + 22 < h; y += 28)
        for (int32_t x = 10; x + 26 < w; x += 32) {
            const int32_t bw = 18 + int32_t(Next(seed) % 9), bh = 14 + int32_t(Next(seed) % 8);
            bool inside = true;
            for (int32_t dy : {0, bh})
                for (int32_t dx : {0, bw}) {
                    const int32_t px = x + dx, py = y + dy;
                    inside =
                        inside && px < w && py < h && p.pixels[size_t(py) * size_t(w) + size_t(px)] == base;
                }
            if (!inside) continue;
            FillRect(p, x, y, x + bw, y + bh, roof);
            FillRect(p, x + 1, y + bh - 2, x + bw, y + bh, dark);
            for (int32_t wy = y + 3; wy + 2 < y + bh - 2; wy += 4)
                for (int32_t wx = x + 3; wx + 2 < x + bw; wx += 4)
                    if (Next(seed) % 3 == 0) FillRect(p, wx, wy, wx + 2, wy + 2, lit);
        }
    return p;
}

// A place's button: on the key from the district point to the pin, a round badge with a pointer
// at the place; looks 0 (locked) to 3 (pressed).
Picture565 PlaceButton(int32_t place, int32_t look)
{
    const Region& r = kRegions[place];
    const auto [pinX, pinY] = kPins[place];
    const int32_t cx = pinX - r.x0, cy = pinY - r.y0;
    auto p = fixtures::SolidPicture(uint16_t(cx + kPinRadius + 4), uint16_t(cy + kPinRadius + 4), kKey);
    const uint16_t rims[4] = {Rgb565(90, 90, 90), Rgb565(200, 150, 40), Rgb565(255, 240, 150),
                              Rgb565(255, 170, 40)};
    const uint16_t faces[4] = {Rgb565(50, 50, 50), Rgb565(110, 20, 20), Rgb565(230, 60, 40),
                               Rgb565(150, 30, 20)};
    const float shift = look == 3 ? 1.5f : 0;
    const float fx = float(cx) + shift, fy = float(cy) + shift;
    FillEllipse(p, fx, fy, kPinRadius + 2, kPinRadius + 2, Rgb565(10, 10, 10));
    FillEllipse(p, fx, fy, kPinRadius, kPinRadius, rims[look]);
    FillEllipse(p, fx, fy, kPinRadius - 4, kPinRadius - 4, faces[look]);
    // A five-pointed star on the face.
    std::vector<std::pair<float, float>> star;
    for (int32_t i = 0; i < 10; ++i) {
        const float a = -1.5708f + float(i) * 0.6283f, rad = i % 2 ? 4.5f : 11.0f;
        star.push_back({fx + rad * std::cos(a), fy + rad * std::sin(a)});
    }
    FillPolygon(p, star, look == 0 ? Rgb565(120, 120, 120) : rims[look]);
    return p;
}

// A 48 x 48 plaque in a colour; its emblem drawn by the caller.
Picture565 Plaque(uint16_t colour)
{
    auto p = fixtures::SolidPicture(48, 48, kKey);
    FillRect(p, 2, 2, 46, 46, Rgb565(16, 16, 16));
    FillRect(p, 4, 4, 44, 44, colour);
    FillRect(p, 7, 7, 41, 41, Mix565(colour, Rgb565(20, 20, 24), 0.6f));
    return p;
}

uint16_t OwnerColour(int32_t owner)
{
    if (owner > 2) return Rgb565(120, 120, 120);
    const auto& c = kOwnerColours[owner];
    return Rgb565(c[0], c[1], c[2]);
}

// The speakeasy: a bottle beside a glass.
Picture565 Speakeasy(uint16_t colour)
{
    auto p = Plaque(colour);
    const uint16_t glass = Rgb565(80, 170, 90), drink = Rgb565(230, 170, 60);
    FillRect(p, 14, 12, 19, 20, glass);
    FillPolygon(p, {{14, 20}, {19, 20}, {23, 25}, {23, 38}, {10, 38}, {10, 25}}, glass);
    FillPolygon(p, {{27, 24}, {38, 24}, {35, 36}, {30, 36}}, Rgb565(220, 230, 240));
    FillPolygon(p, {{28, 28}, {37, 28}, {35, 36}, {30, 36}}, drink);
    return p;
}

// The sportsclub: a dumbbell.
Picture565 Sportsclub(uint16_t colour)
{
    auto p = Plaque(colour);
    const uint16_t iron = Rgb565(200, 200, 210);
    FillRect(p, 14, 22, 34, 26, iron);
    FillRect(p, 10, 14, 15, 34, iron);
    FillRect(p, 33, 14, 38, 34, iron);
    return p;
}

// The headquarters: a hat for the Family (state 0), a badge for the Law (1).
std::vector<std::string> Headquarters()
{
    auto family = Plaque(OwnerColour(0));
    FillRect(family, 12, 26, 36, 29, Rgb565(20, 20, 20));
    FillRect(family, 16, 16, 32, 27, Rgb565(20, 20, 20));
    FillRect(family, 16, 23, 32, 25, Rgb565(200, 40, 40));
    auto law = Plaque(OwnerColour(1));
    std::vector<std::pair<float, float>> star;
    for (int32_t i = 0; i < 12; ++i) {
        const float a = float(i) * 0.5236f, rad = i % 2 ? 8.0f : 14.0f;
        star.push_back({24 + rad * std::cos(a), 24 + rad * std::sin(a)});
    }
    FillPolygon(law, star, Rgb565(240, 200, 60));
    return {Record(family), Record(law)};
}

// A fixed icon in the four side states (0 the Family's, 1 the Law's, 2 the rival's, 3 nobody's).
template <class Emblem>
std::vector<std::string> SideStates(const Emblem& emblem)
{
    std::vector<std::string> states;
    for (int32_t owner = 0; owner < 4; ++owner) {
        auto p = Plaque(OwnerColour(owner));
        emblem(p);
        states.push_back(Record(p));
    }
    return states;
}

void Weaponry(Picture565& p)
{
    const uint16_t steel = Rgb565(210, 210, 220);
    FillRect(p, 10, 18, 36, 24, steel);
    FillRect(p, 12, 24, 19, 36, steel);
    FillRect(p, 34, 16, 38, 20, steel);
}

void Tribunal(Picture565& p)
{
    const uint16_t stone = Rgb565(230, 225, 200);
    FillPolygon(p, {{24, 9}, {40, 18}, {8, 18}}, stone);
    for (int32_t x : {11, 19, 27, 35}) FillRect(p, x, 20, x + 3, 34, stone);
    FillRect(p, 8, 35, 40, 39, stone);
}

void Newspaper(Picture565& p)
{
    FillRect(p, 10, 11, 38, 37, Rgb565(235, 235, 225));
    FillRect(p, 12, 13, 36, 18, Rgb565(30, 30, 30));
    for (int32_t y = 21; y < 35; y += 3) FillRect(p, 12, y, 36, y + 1, Rgb565(90, 90, 90));
}

// The row's button: a brass plate; looks 0 (locked) to 3 (pressed).
Picture565 RowButton(int32_t look)
{
    constexpr uint16_t W = 150, H = 36;
    const uint16_t faces[4] = {Rgb565(60, 60, 60), Rgb565(90, 60, 30), Rgb565(150, 100, 40),
                               Rgb565(70, 45, 20)};
    auto p = fixtures::SolidPicture(W, H, Rgb565(20, 14, 8));
    FillRect(p, 2, 2, W - 2, H - 2, faces[look]);
    const uint16_t light = look == 3 ? Rgb565(30, 20, 10) : Rgb565(220, 180, 100);
    FillRect(p, 2, 2, W - 2, 4, light);
    FillRect(p, 2, 2, 4, H - 2, light);
    return p;
}

// The label's frame: a gold rule above and below its black box.
std::vector<std::string> LabelFrame()
{
    auto rule = fixtures::SolidPicture(40, 3, Rgb565(200, 160, 70));
    return {Record(rule), Record(rule)};
}

}  // namespace

void AddMapPictures(fixtures::ResFileBuilder& interface)
{
    interface.Picture(uint32_t(KTMenuMap::kBackground), 0, Record(City()));
    for (int32_t owner = 0; owner < 3; ++owner) {
        std::vector<std::string> districts;
        for (int32_t k = 0; k < kPlaces; ++k) districts.push_back(Record(District(k, owner)));
        interface.PictureList(uint32_t(KTMenuMap::kDistrictPictures[owner]), 0, districts);
    }
    for (int32_t place = 0; place < kPlaces; ++place) {
        std::vector<std::string> looks;
        for (int32_t look = 0; look < 4; ++look) looks.push_back(Record(PlaceButton(place, look)));
        interface.PictureList(uint32_t(KTMenuMap::kPlacePictures[place]), 0, looks);
    }
    std::vector<std::string> row;
    for (int32_t look = 0; look < 4; ++look) row.push_back(Record(RowButton(look)));
    interface.States("BTTN", uint32_t(KTMenuMap::kButtonPicture), 0, 0b1111, row);
    interface.PictureList(uint32_t(KTMenuMap::kLabelPicture), 0, LabelFrame());
    // The establishments, won by side 0 (261, 264) or side 1 (262, 265), else nobody's.
    interface.Picture(261, 0, Record(Speakeasy(OwnerColour(0))))
        .Picture(262, 0, Record(Speakeasy(OwnerColour(1))))
        .Picture(360, 0, Record(Speakeasy(OwnerColour(3))))
        .Picture(264, 0, Record(Sportsclub(OwnerColour(0))))
        .Picture(265, 0, Record(Sportsclub(OwnerColour(1))))
        .Picture(362, 0, Record(Sportsclub(OwnerColour(3))));
    interface.PictureList(256, 0, Headquarters())
        .PictureList(257, 0, SideStates(Tribunal))
        .PictureList(259, 0, SideStates(Newspaper))
        .PictureList(260, 0, SideStates(Weaponry));
}

void AddMapTexts(std::vector<std::u16string>& menu)
{
    static const struct {
        size_t id;
        const char* wording;
    } texts[] = {
        {225, "Speakeasy"},
        {226, "Weaponry"},
        {229, "Sportsclub"},
        {230, "Tribunal"},
        {231, "Newspaper"},
        {232, "Speakeasy"},
        {340, "A speakeasy: men to hire once the place is ours"},
        {341, "A weaponry: better guns for the missions"},
        {342, "The Family's headquarters"},
        {343, "Police headquarters"},
        {344, "The sportsclub: training for the men"},
        {345, "The tribunal"},
        {346, "The newspaper: the city reads what we do"},
        {409, "Campaign total: %i"},
        {412, "Sportsclub"},
        {413, "Training points wait at the sportsclub. Go there now?"},
        {476, "Train the men with the points won"},
        {496, "The motel is open: the Hallick mob's last stronghold. Take it and the city is the Family's."},
        {497, "The brothel is open: the Hallick mob's last den. Close it and the city is clean."},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, fixtures::Utf16(t.wording));
}

}  // namespace demo
