#include "tools/DemoResources.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTCodes.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementObject.h"
#include "game/ui/KTMovieEffect.h"
#include "game/ui/KTUIRendererIndexed.h"
#include "game/ui/KTUIRendererStockItem.h"
#include "game/ui/KTWidgetEditField.h"
#include "tools/DemoAnnouncements.h"
#include "tools/DemoCardPages.h"
#include "tools/DemoCards.h"
#include "tools/DemoDebriefing.h"
#include "tools/DemoDialogue.h"
#include "tools/DemoDiary.h"
#include "tools/DemoKeysAndSound.h"
#include "tools/DemoMap.h"
#include "tools/DemoMenuPages.h"
#include "tools/DemoMissionPrep.h"
#include "tools/DemoMissionTexts.h"
#include "tools/DemoOptions.h"
#include "tools/DemoPictures.h"
#include "tools/DemoResultPages.h"
#include "tools/DemoStock.h"
#include "tools/DemoTitleMenu.h"
#include "tools/DemoTraining.h"
#include "tools/FileWriting.h"
#include "tools/FontFiles.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace demo {

using fixtures::WriteFileBytes;

namespace {

uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

fixtures::Picture565 Blank(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(static_cast<size_t>(w) * h, colour)};
}

// A 16 x 16 arrow pointing up-left, black outline, filled with the given grey.
fixtures::Picture565 Arrow(uint32_t grey)
{
    auto p = Blank(16, 16, kKey);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y && x < 11; ++x) {
            const bool edge = x == 0 || x == y || y == 15 || (x == 10);
            p.pixels[y * 16 + x] = edge ? Rgb(0, 0, 0) : Rgb(grey, grey, grey);
        }
    return p;
}

// A 20 x 20 pointer for the software cursor: key-green outside, a pure-blue shadow (drawn as
// the tinted background), a white arrow with a black edge; the second frame is lit yellow.
fixtures::Picture565 Pointer(bool lit)
{
    auto p = Blank(20, 20, kKey);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x <= y / 2 + 2 && x < 12; ++x) {
            if (x + 2 < 20 && y + 2 < 20) p.pixels[(y + 2) * 20 + x + 2] = 31;
        }
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x <= y / 2 + 2 && x < 12; ++x) {
            const bool edge = x == 0 || x == y / 2 + 2 || y == 17 || x == 11;
            p.pixels[y * 20 + x] = edge ? Rgb(0, 0, 0) : (lit ? Rgb(255, 230, 90) : Rgb(255, 255, 255));
        }
    return p;
}

// The world's cursors, 24 x 24 about their centre: a ring (aiming), a disc (an object in hand or
// a hand-over), a cross (refused) or two steps (walking, off the level), in a colour of their
// own, edged in black.
enum class Mark { Ring, Disc, Cross, Steps };
fixtures::Picture565 WorldCursor(Mark mark, uint16_t colour)
{
    constexpr int N = 24;
    auto p = Blank(N, N, kKey);
    auto inside = [mark](int x, int y) {
        const float dx = static_cast<float>(x) - 11.5f, dy = static_cast<float>(y) - 11.5f;
        const float r = dx * dx + dy * dy;
        switch (mark) {
            case Mark::Ring:
                return r <= 110.0f && r >= 50.0f;
            case Mark::Disc:
                return r <= 60.0f;
            case Mark::Cross:
                return (std::abs(dx - dy) < 2.5f || std::abs(dx + dy) < 2.5f) && r <= 120.0f;
            case Mark::Steps: {
                const float ax = (dx + 5.0f) / 3.5f, ay = (dy + 3.0f) / 6.0f;
                const float bx = (dx - 5.0f) / 3.5f, by = (dy - 3.0f) / 6.0f;
                return ax * ax + ay * ay <= 1.0f || bx * bx + by * by <= 1.0f;
            }
        }
        return false;
    };
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = x == 0 || y == 0 || x == N - 1 || y == N - 1 || !inside(x - 1, y) ||
                              !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            p.pixels[y * N + x] = edge ? Rgb(0, 0, 0) : colour;
        }
    return p;
}

// A bevelled button face; the state picks the colour.
fixtures::Picture565 Button(uint32_t r, uint32_t g, uint32_t b, bool pressed)
{
    auto p = Blank(120, 32, Rgb(r, g, b));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool light = y < 2 || x<2, dark = y> 29 || x > 117;
            if (light) p.pixels[y * 120 + x] = pressed ? Rgb(r / 3, g / 3, b / 3) : Rgb(255, 255, 255);
            if (dark) p.pixels[y * 120 + x] = pressed ? Rgb(255, 255, 255) : Rgb(r / 3, g / 3, b / 3);
        }
    return p;
}

// The message box's panel: a dark slate face inside a bright rim and a bevel (lit along the top
// and the left), so that the box stands out over whatever screen lies behind it.
fixtures::Picture565 FramedPanel(uint16_t w, uint16_t h)
{
    auto p = Blank(w, h, Rgb(28, 34, 52));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            if (edge < 2)
                p.pixels[size_t(y) * w + x] = Rgb(210, 180, 110);
            else if (edge < 5)
                p.pixels[size_t(y) * w + x] =
                    std::min(x, y) < std::min(w - 1 - x, h - 1 - y) ? Rgb(90, 90, 110) : Rgb(12, 14, 22);
            else if (edge == 5)
                p.pixels[size_t(y) * w + x] = Rgb(150, 125, 80);
        }
    return p;
}

// The start picture: a dusk gradient over a city skyline.
fixtures::Picture565 StartPicture()
{
    auto p = Blank(800, 600, 0);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint16_t c = Rgb(40 + y * 180 / 600, 20 + y * 60 / 600, 90 - y * 80 / 600);
            const int block = x / 40;
            const int top = 380 + ((block * 7919) % 13) * 12;
            if (y > top)
                c = ((x % 40 > 8 && x % 40 < 14 && y % 24 < 10 && (block + y / 24) % 3 == 0))
                        ? Rgb(250, 210, 90)
                        : Rgb(15, 12, 25);
            p.pixels[y * 800 + x] = c;
        }
    return p;
}

// A flat ring on the ground, w x h, its thickness and colour by the state.
fixtures::Picture565 Ring(uint16_t w, uint16_t h, float inner, uint16_t colour)
{
    auto p = Blank(w, h, kKey);
    const float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x - cx) / cx, dy = (y - cy) / cy, r = dx * dx + dy * dy;
            if (r <= 1.0f && r >= inner) p.pixels[y * w + x] = colour;
        }
    return p;
}

// The edit field: a sunken panel of 413 x 30 in its five looks (hidden, normal, under the
// pointer, editing, pressed) and the caret, a thin upright bar, as picture 5.
std::vector<std::string> EditFieldStates()
{
    const uint16_t fills[5] = {Rgb(70, 70, 70), Rgb(25, 30, 45), Rgb(35, 45, 70), Rgb(20, 20, 30),
                               Rgb(45, 55, 85)};
    const uint16_t rims[5] = {Rgb(110, 110, 110), Rgb(90, 110, 170), Rgb(150, 170, 230), Rgb(230, 200, 90),
                              Rgb(200, 210, 250)};
    std::vector<std::string> states;
    for (int look = 0; look < 5; ++look) {
        auto p = Blank(413, 30, fills[look]);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 413; ++x)
                if (y < 2 || y > 27 || x < 2 || x > 410) p.pixels[size_t(y) * 413 + x] = rims[look];
        states.push_back(Record(p));
    }
    states.push_back(Record(Blank(2, 18, Rgb(250, 240, 200))));
    return states;
}

// The markers' states: the blinking marker's ring brightening (9), the ground mark's ring
// shrinking (6) and the world marker's arrow turning (21).
std::vector<std::string> BlinkStates()
{
    std::vector<std::string> states;
    for (uint32_t i = 0; i < 9; ++i)
        states.push_back(Record(Ring(32, 16, 0.55f, Rgb(120 + 15 * i, 200, 80))));
    return states;
}

std::vector<std::string> GroundMarkStates()
{
    std::vector<std::string> states;
    for (uint32_t i = 0; i < 6; ++i) {
        const auto w = static_cast<uint16_t>(30 - 4 * i), h = static_cast<uint16_t>(w / 2);
        states.push_back(Record(Ring(w, h, 0.4f, Rgb(240, 220, 60))));
    }
    return states;
}

// The old film's edge: a dark strip with a row of rounded sprocket holes and a thin frame line
// between them, taller than any view so that its scroll never shows a seam.
fixtures::Picture565 FilmStrip()
{
    constexpr uint16_t w = 24, h = 1024, pitch = 32;
    auto p = Blank(w, h, Rgb(28, 22, 16));
    for (int y = 0; y < h; ++y) {
        p.pixels[y * w + 1] = p.pixels[y * w + w - 2] = Rgb(70, 58, 40);
        const int inHole = y % pitch;
        if (inHole == pitch - 1) {
            for (int x = 3; x < w - 3; ++x) p.pixels[y * w + x] = Rgb(60, 50, 36);
            continue;
        }
        if (inHole < 8 || inHole > 22) continue;
        const bool corner = inHole == 8 || inHole == 22;
        for (int x = corner ? 8 : 7; x < (corner ? 16 : 17); ++x) p.pixels[y * w + x] = Rgb(236, 228, 206);
    }
    return p;
}

std::vector<std::string> WorldMarkerStates()
{
    std::vector<std::string> states;
    for (uint32_t i = 0; i < 21; ++i) {
        auto p = Blank(16, 24, kKey);
        // A downward arrow whose width follows the turn.
        const int half = 1 + static_cast<int>(7 * (i <= 10 ? 10 - i : i - 10) / 10);
        for (int y = 0; y < 24; ++y) {
            const int reach = y < 14 ? std::max(1, half / 2) : half * (23 - y) / 9;
            for (int x = 8 - reach; x < 8 + reach; ++x)
                if (x >= 0 && x < 16) p.pixels[y * 16 + x] = Rgb(230, 60, 50);
        }
        states.push_back(Record(p));
    }
    return states;
}

// The pictures shown over the characters' and the objects' heads: small marks edged in black
// on the key colour, each in a shape and colour of its own.
enum class Badge { Bubble, Disc, Paper, Diamond };
fixtures::Picture565 OverheadBadge(Badge badge, uint16_t colour, uint16_t w = 14, uint16_t h = 14)
{
    auto p = Blank(w, h, kKey);
    const float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f;
    auto inside = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const float dx = (x - cx) / cx, dy = (y - cy) / cy;
        switch (badge) {
            case Badge::Bubble:  // a round bubble with a tail at the bottom left
                return dx * dx + (dy + 0.2f) * (dy + 0.2f) <= 0.64f ||
                       (dy > 0.4f && dx > -0.5f && dx < -0.5f + (1.0f - dy));
            case Badge::Disc:
                return dx * dx + dy * dy <= 1.0f;
            case Badge::Paper:
                return std::abs(dx) <= 0.7f && std::abs(dy) <= 0.95f;
            case Badge::Diamond:
                return std::abs(dx) + std::abs(dy) <= 1.0f;
        }
        return false;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inside(x, y)) continue;
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            p.pixels[y * w + x] = edge ? Rgb(0, 0, 0) : colour;
        }
    return p;
}

// The stun stars: three yellow stars circling on a flat ellipse, one turn over the frames;
// the five pictures (9 to 13) go from many stars to few as the meter falls.
std::vector<std::string> StunStarStates(uint32_t stars)
{
    std::vector<std::string> states;
    constexpr uint16_t W = 24, H = 10;
    const uint32_t frames = KTElementActorHuman::StunStarsFrames;
    for (uint32_t f = 0; f < frames; ++f) {
        auto p = Blank(W, H, kKey);
        for (uint32_t s = 0; s < stars; ++s) {
            const double a = 6.2831853 * (static_cast<double>(f) / frames + static_cast<double>(s) / stars);
            const int sx = static_cast<int>(std::lround(11.5 + 9.0 * std::cos(a)));
            const int sy = static_cast<int>(std::lround(4.5 + 3.0 * std::sin(a)));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = sx + dx, y = sy + dy;
                    if (x >= 0 && y >= 0 && x < W && y < H && (dx == 0 || dy == 0))
                        p.pixels[y * W + x] = Rgb(255, 230, 60);
                }
        }
        states.push_back(Record(p));
    }
    return states;
}

// A soldier's attention filling up (seven steps), then its attitude once full (six colours).
std::vector<std::string> AttentionStates()
{
    std::vector<std::string> states;
    constexpr uint16_t W = 18, H = 6;
    for (uint32_t step = 0; step < 7; ++step) {
        auto p = Blank(W, H, Rgb(0, 0, 0));
        const uint32_t filled = 2 * (step + 1);
        for (uint32_t y = 1; y + 1 < H; ++y)
            for (uint32_t x = 1; x + 1 < W; ++x)
                p.pixels[y * W + x] = x <= filled ? Rgb(250, 200 - 25 * step, 40) : Rgb(60, 60, 60);
        states.push_back(Record(p));
    }
    return states;
}

std::vector<std::string> AttitudeStates()
{
    const uint16_t colours[] = {Rgb(250, 250, 250), Rgb(250, 60, 40),  Rgb(250, 160, 40),
                                Rgb(240, 230, 60),  Rgb(90, 160, 250), Rgb(160, 90, 230)};
    std::vector<std::string> states;
    for (uint16_t c : colours) states.push_back(Record(OverheadBadge(Badge::Diamond, c)));
    return states;
}

void AddOverheadIcons(fixtures::ResFileBuilder& interface)
{
    for (uint32_t i = 0; i < 5; ++i)
        interface.PictureList(KTElementActorHuman::StunStarsIcon + i, 0, StunStarStates(5 - i));
    interface
        .PictureList(KTElementObject::BubbleIcon, 0,
                     {Record(OverheadBadge(Badge::Bubble, Rgb(255, 255, 255))),
                      Record(OverheadBadge(Badge::Paper, Rgb(240, 230, 190)))})
        .PictureList(KTElementObject::EvidenceIcon, 0, {Record(OverheadBadge(Badge::Bubble, Rgb(250, 220, 80)))})
        .PictureList(KTElementActorNPC::TalkIconOtherSide, 0,
                     {Record(OverheadBadge(Badge::Bubble, Rgb(120, 190, 250)))})
        .PictureList(KTElementActorNPC::WantedIcon, 0, {Record(OverheadBadge(Badge::Disc, Rgb(230, 40, 40)))})
        .PictureList(KTElementActorNPC::ProtectedIcon, 0, {Record(OverheadBadge(Badge::Disc, Rgb(250, 150, 30)))})
        .PictureList(KTElementActorCivilian::EscortPicture, 0,
                     {Record(OverheadBadge(Badge::Diamond, Rgb(90, 220, 90)))})
        .PictureList(KTElementActorSoldier::FillingPicture, 0, AttentionStates())
        .PictureList(KTElementActorSoldier::FullPicture, 0, AttitudeStates());
}

// The stock items by kind: the object's four-letter code and the demo's name.
struct StockItem {
    const char* code;
    const char* name;
};
const StockItem kStockItems[KTUIRendererStockItem::kKinds] = {
    {"MEDI", "Medikit"},
    {"BATT", "Battery"},
    {"MATT", "Matches"},
    {"CHLF", "Chloroform"},
    {"COLT", "Colt"},
    {"MONY", "Money"},
    {"SBKN", "Switchblade"},
    {"GREN", "Grenade"},
    {"HDCF", "Handcuffs"},
    {"KNUC", "Knuckleduster"},
    {"GLAS", "Glass"},
    {"AMCO", "Colt ammo"},
    {"AMPG", "Pump gun ammo"},
    {"AMMG", "Machine gun ammo"},
    {"AMWI", "Winchester ammo"},
    {"PUMP", "Pump gun"},
    {"ROPE", "Rope"},
    {"THKN", "Throwing knife"},
    {"MAGU", "Machine gun"},
    {"WINC", "Winchester"},
};

// The indexed buttons' corner badge: a gold disc edged in dark brown on the key.
fixtures::Picture565 CornerBadge()
{
    auto p = Blank(18, 18, kKey);
    fixtures::FillEllipse(p, 8.5f, 8.5f, 8.5f, 8.5f, Rgb(60, 40, 20));
    fixtures::FillEllipse(p, 8.5f, 8.5f, 7.0f, 7.0f, Rgb(230, 190, 80));
    return p;
}

// The printable ASCII characters of the sans face, 14 pixels high, in a warm white (or in
// black for the subtitles' shadow).
std::string DemoFont(const std::string& name = "Demo", uint16_t ink = Rgb(250, 240, 210))
{
    std::u16string codes;
    for (char16_t c = 32; c < 127; ++c) codes += c;
    return fixtures::BitmapFontFile(fixtures::RenderedFont(name, "Arial", 14, ink, codes));
}

// The system font: the sans face at a 14-pixel cell, in the bitmap font's colour.
std::string DemoTextFont(const std::string& name = "DemoText", uint32_t colour = 0x00D2F0FA)
{
    return fixtures::GdiFontFile({"QFTTFT", 256, name, 0, 14}, "Arial", colour);
}

// The table as the game's tools write it: CRLF line ends, the columns lined up with blanks.
std::string DemoFontTable()
{
    return "Default  : Demo.fnt , DemoText.fnt\r\n"
           "MenuText : Demo.fnt , DemoText.fnt\r\n"
           "Tooltips : Demo.fnt , DemoText.fnt\r\n"
           "SubTitle : Demo.fnt , DemoText.fnt\r\n"
           "SubtitleBlack : DemoBlack.fnt , DemoTextBlack.fnt\r\n"
           "Titbits  : Demo.fnt ,\r\n"
           "Version  : Demo.fnt , DemoText.fnt\r\n"
           "MenuButtonEnabled  : Demo.fnt , DemoText.fnt\r\n"
           "MenuButtonDisabled : DemoGrey.fnt , DemoTextGrey.fnt\r\n"
           "Loading : Demo.fnt , DemoText.fnt\r\n"
           "MenuOptionsEnabled  : Demo.fnt , DemoText.fnt\r\n"
           "MenuOptionsDisabled : DemoGrey.fnt , DemoTextGrey.fnt\r\n"
           "FloorTitle : Demo.fnt , DemoText.fnt\r\n"
           "FloorTitleBlack : DemoBlack.fnt , DemoTextBlack.fnt\r\n"
           "PortraitName : Demo.fnt , DemoText.fnt\r\n"
           "Ammunition : Demo.fnt , DemoText.fnt\r\n"
           "AmmunitionBlack : DemoBlack.fnt , DemoTextBlack.fnt\r\n" +
           ResultPageFontLines() + MenuPageFontLines() + DiaryFontLines() + DebriefingFontLines();
}

}  // namespace

bool WriteDemoResources(const std::filesystem::path& root, std::string& error)
{
    using fixtures::Utf16;
    fixtures::ResFileBuilder interface;
    interface.Cursor(kDemoArrowCursor, 0, 0, 0, 4, {Record(Arrow(255)), Record(Arrow(200))})
        .Cursor(kDemoPointerCursor, 2, 0, 0, 8, {Record(Pointer(false)), Record(Pointer(true))});
    const struct {
        uint16_t id;
        Mark mark;
        uint16_t colour;
    } worldCursors[] = {
        {CursorId::OffLevel, Mark::Steps, Rgb(230, 230, 230)},
        {CursorId::GiveTo, Mark::Disc, Rgb(90, 220, 90)},
        {CursorId::GiveRefused, Mark::Cross, Rgb(220, 60, 50)},
        {CursorId::Throw, Mark::Ring, Rgb(90, 200, 240)},
        {CursorId::ThrowRefused, Mark::Cross, Rgb(240, 140, 40)},
        {CursorId::AimInCone, Mark::Ring, Rgb(240, 40, 40)},
        {CursorId::AimOutOfCone, Mark::Ring, Rgb(140, 140, 140)},
        {CursorId::GrenadeAtPoint, Mark::Ring, Rgb(250, 220, 60)},
        {CursorId::GrenadeClamped, Mark::Cross, Rgb(250, 220, 60)},
        {CursorId::HeldBribe, Mark::Disc, Rgb(240, 200, 40)},
        {CursorId::HeldPlaster, Mark::Disc, Rgb(250, 250, 250)},
        {CursorId::HeldClub, Mark::Disc, Rgb(150, 90, 40)},
        {CursorId::HeldChloroform, Mark::Disc, Rgb(170, 120, 230)},
        {CursorId::HeldGun, Mark::Ring, Rgb(200, 200, 60)},
        {CursorId::HeldKnife, Mark::Cross, Rgb(200, 220, 240)},
        {CursorId::HeldKnuckle, Mark::Disc, Rgb(120, 120, 150)},
        {CursorId::HeldRope, Mark::Steps, Rgb(200, 160, 90)},
        // A free place of an inventory strip (also a body to take up, an NPC to disarm).
        {CursorId::StripPlace, Mark::Disc, Rgb(230, 230, 150)},
        // Ammunition over a gun of the strip, by calibre: the reload ring, or its cross.
        {CursorId::ReloadRevolver, Mark::Ring, Rgb(200, 200, 200)},
        {CursorId::ReloadRevolverRefused, Mark::Cross, Rgb(200, 200, 200)},
        {CursorId::ReloadShotgun, Mark::Ring, Rgb(220, 150, 60)},
        {CursorId::ReloadShotgunRefused, Mark::Cross, Rgb(220, 150, 60)},
        {CursorId::ReloadMachineGun, Mark::Ring, Rgb(120, 160, 230)},
        {CursorId::ReloadMachineGunRefused, Mark::Cross, Rgb(120, 160, 230)},
        {CursorId::ReloadRifle, Mark::Ring, Rgb(150, 210, 110)},
        {CursorId::ReloadRifleRefused, Mark::Cross, Rgb(150, 210, 110)},
    };
    for (const auto& c : worldCursors)
        interface.Cursor(c.id, 2, 12, 12, 8, {Record(WorldCursor(c.mark, c.colour))});
    interface
        .States("BTTN", kDemoButton, 0, 0b1111,
                {Record(Button(60, 70, 110, false)), Record(Button(90, 110, 170, false)),
                 Record(Button(90, 110, 170, true)), Record(Button(80, 80, 80, false))})
        .States("BTTN", kDemoBoxButton, 0, 0b1111,
                {Record(Button(80, 80, 80, false)), Record(Button(60, 70, 110, false)),
                 Record(Button(90, 110, 170, false)), Record(Button(90, 110, 170, true))})
        .Picture(kDemoBoxPanel, 0, Record(FramedPanel(440, 220)))
        .PictureList(kDemoBlinkMarker, 0, BlinkStates())
        .PictureList(KTWidgetEditField::kResource, 0, EditFieldStates())
        .PictureList(kDemoGroundMark, 0, GroundMarkStates())
        .PictureList(kDemoWorldMarker, 0, WorldMarkerStates())
        .Picture(KTMovieEffect::kFilmPicture, 0, Record(FilmStrip()))
        .Picture(KTUIRendererIndexed::kCornerPicture, 0, Record(CornerBadge()));
    AddStockPictures(interface);
    AddCardPictures(interface);
    AddOverheadIcons(interface);
    AddAnnouncementPictures(interface);
    AddDialoguePictures(interface);
    AddSoundStepPictures(interface);
    AddOptionsPictures(interface);
    AddResultPagePictures(interface);
    AddCardPagePictures(interface);
    AddTrainingPictures(interface);
    AddMissionPictures(interface);
    AddMenuPagePictures(interface);
    AddTitleMenuPictures(interface);
    AddMapPictures(interface);

    fixtures::ResFileBuilder text;
    std::vector<std::u16string> menu;
    for (const char* s :
         {"New game", "Load game", "Options", "Credits", "Quit", "Continue", "Back", "Caf\xC3\xA9 Paradiso"})
        menu.push_back(Utf16(s));
    // The texts the game itself shows by number: the demo's own wording, so that a save, a load or
    // a lost character shows words and not the missing-text marker.
    static const struct {
        uint32_t id;
        const char* wording;
    } gameTexts[] = {
        {36, "Delete this savegame?"},
        {37, "Overwrite this savegame?"},
        {38, "Easy"},
        {39, "Normal"},
        {40, "Hard"},
        {161, "Continue"},
        {162, "Restart"},
        {163, "Quick save"},
        {164, "Previous quick save"},
        {168, "Game saved"},
        {169, "Game loaded"},
        {171, "Load the quick save of another mission?"},
        {209, "Yes"},
        {210, "No"},
        {355, "All your characters are out of action"},
        {356, "%s is lost"},
        {414, "A character has fallen"},
        {416, "The key is used up"},
        {419, "The mission is over"},
        {420, "The mission is over"},
        // The in-game interface's tooltips and the demo missions' floors.
        {191, "Crouch"},
        {192, "Stand up"},
        {366, "Rating %d/%d"},
        // The demo characters' display names: 2 * row + 231 of the soldiers' table.
        {233, "Vinnie"},
        {235, "Lou"},
        {237, "Sal"},
        {239, "Frankie"},
        {241, "Eliot"},
        {243, "Jim"},
        {245, "Ness"},
        {247, "Oscar"},
        // The floor titles of the missions MA, ML, PB and PA.
        {381, "Grand Hotel - upper floor"},
        {382, "Grand Hotel - ground floor"},
        {367, "Factory - upper floor"},
        {368, "Factory - ground floor"},
        {393, "Port - upper floor"},
        {394, "Port - quay"},
        {387, "Brothel - upper floor"},
        {388, "Brothel - ground floor"},
        {477, "Slow down time"},
        {478, "Speech bubbles"},
        {479, "Surrender"},
        {480, "Change floor"},
        // The stock items of mission preparation.
        {422, "Out of stock"},
    };
    for (const auto& t : gameTexts) fixtures::PlaceText(menu, t.id, Utf16(t.wording));
    AddCardTexts(menu);
    AddMissionPrepTexts(menu);
    // The key page's words: the sixteen actions of a key set from 73, the keys' names from 101,
    // then the names of no key and of a key that cannot be bound.
    static const char* const actionNames[] = {"Scroll up",   "Scroll down", "Scroll left",  "Scroll right",
                                              "Character 1", "Character 2", "Character 3",  "Character 4",
                                              "Character 5", "Select all",  "Deselect all", "Crouch",
                                              "Stand up",    "Hold",        "Quick save",   "Quick load"};
    static const char* const keyNames[] = {
        "Up",        "Down",       "Left",         "Right",       "Left Shift", "Right Shift", "Caps Lock",
        "Left Ctrl", "Right Ctrl", "Space",        "Backspace",   "Escape",     "F1",          "F2",
        "F3",        "F4",         "F5",           "F6",          "F7",         "F8",          "F9",
        "F10",       "F11",        "F12",          "Return",      "Num Lock",   "Keypad /",    "Keypad *",
        "Keypad -",  "Keypad +",   "Keypad Enter", "Keypad 7",    "Keypad 8",   "Keypad 9",    "Keypad 4",
        "Keypad 5",  "Keypad 6",   "Keypad 1",     "Keypad 2",    "Keypad 3",   "Keypad 0",    "Keypad .",
        "Insert",    "Delete",     "Left Alt",     "Right Alt",   "Tab",        "Page Up",     "Page Down",
        "Home",      "End",        "Print Screen", "Scroll Lock", "Pause",      "None",        "Reserved"};
    const auto place = [&menu](size_t id, const char* wording) {
        fixtures::PlaceText(menu, id, Utf16(wording));
    };
    for (size_t i = 0; i < std::size(actionNames); ++i) place(73 + i, actionNames[i]);
    for (size_t i = 0; i < std::size(keyNames); ++i) place(101 + i, keyNames[i]);
    for (int32_t kind = 0; kind < KTUIRendererStockItem::kKinds; ++kind) {
        fixtures::PlaceText(menu, size_t(KTUIRendererStockItem::kNames[kind]), Utf16(kStockItems[kind].name));
    }
    AddAnnouncementTexts(menu);
    AddDialogueMenuTexts(menu);
    AddKeysAndSoundTexts(menu);
    AddOptionsTexts(menu);
    AddResultPageTexts(menu);
    AddCardPageTexts(menu);
    AddTrainingTexts(menu);
    AddMenuPageTexts(menu);
    AddTitleMenuTexts(menu);
    AddMapTexts(menu);
    AddDiaryResources(interface, menu);
    AddDebriefingResources(interface, menu);
    // The running mission's lines: a goal given, a goal reached, a speaker's diary line.
    place(407, "New goal:");
    place(408, "Goal reached");
    place(418, "%s : %s");
    // Every text the game may ask for by number has an entry: the others are numbered.
    if (menu.size() < kDemoMenuTexts) menu.resize(kDemoMenuTexts);
    for (size_t id = 0; id < menu.size(); ++id)
        if (menu[id].empty()) menu[id] = Utf16(("Text " + std::to_string(id)).c_str());
    text.Text(QFResourceManager::kMenuTexts, menu);
    // Each demo mission's own texts, named by its description in the text folder.
    for (size_t i = 0; i < DemoMissions().size(); ++i) {
        const DemoMissionTexts& mission = DemoMissions()[i];
        text.Text(MissionTextResource(i, 0), mission.texts)
            .Text(MissionTextResource(i, 1), mission.results)
            .Text(MissionTextResource(i, 2), {mission.failure})
            .Text(MissionTextResource(i, 3), mission.popups)
            .Text(MissionTextResource(i, 4), mission.briefings);
    }
    AddDialogueResources(text);

    fixtures::ResFileBuilder actors;
    actors.Wave(kDemoExclamationSounds, {"hey.wav", "stop.wav"})
        .Text(kDemoExclamationTexts, {Utf16("Hey!"), Utf16("Stop right there!")});

    return WriteFileBytes(root / "Data/Interface/Default.res", interface.Build(), error) &&
           WriteFileBytes(root / "Data/Text/Level.res", text.Build(), error) &&
           WriteFileBytes(root / "Data/Sounds/Exclamations/actors.res", actors.Build(), error) &&
           WriteFileBytes(root / "Data/Interface/Start.sxt", Record(StartPicture()), error) &&
           WriteFileBytes(root / kDemoBitmapFont, DemoFont(), error) &&
           WriteFileBytes(root / kDemoSystemFont, DemoTextFont(), error) &&
           WriteFileBytes(root / kDemoShadowFont, DemoFont("DemoBlack", 0), error) &&
           WriteFileBytes(root / kDemoShadowSystemFont, DemoTextFont("DemoTextBlack", 0), error) &&
           WriteFileBytes(root / kDemoGreyFont, DemoFont("DemoGrey", Rgb(140, 140, 140)), error) &&
           WriteFileBytes(root / kDemoGreySystemFont, DemoTextFont("DemoTextGrey", 0x008C8C8C), error) &&
           WriteFileBytes(root / kDemoFontTable, DemoFontTable() + CardFontLines(), error) &&
           WriteResultPageFonts(root, error) && WriteMenuPageFonts(root, error) &&
           WriteDebriefingFont(root, error);
}

}  // namespace demo
