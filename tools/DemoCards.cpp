#include "tools/DemoCards.h"

#include <vector>

#include "game/ui/KTUIRendererAttributes.h"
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

constexpr int32_t kFaceA = 199, kFaceB = 200, kNewBadge = 367, kSlot = 8222;
// A card: the portrait at (24, 0), the name from (62, 7), the skill rows on the right in the
// upper half, the description in the lower half of the back.
constexpr int kCardW = 280, kCardH = 164;
constexpr int kSlotW = 12, kSlotH = 10;

Picture565 Keyed(int w, int h) { return fixtures::SolidPicture(uint16_t(w), uint16_t(h), kKey); }

// Looks: 0 greyed (a character that cannot be chosen), 1 normal, 2 lit, 3 pressed.
uint16_t Looked(uint16_t colour, int look)
{
    switch (look) {
        case 0:
            return Mix565(colour, Rgb565(70, 70, 70), 0.7f);
        case 2:
            return Mix565(colour, Rgb565(255, 230, 160), 0.25f);
        case 3:
            return Mix565(colour, 0, 0.3f);
        default:
            return colour;
    }
}

// A dossier card of dark leather with a brass rim, the photo's corner mounts and a ruled line
// under each skill row; the back has the sheet the description is written on.
Picture565 Face(int look, bool back)
{
    const uint16_t rim = Looked(Rgb565(176, 136, 62), look);
    const uint16_t leather = Looked(back ? Rgb565(46, 36, 30) : Rgb565(58, 40, 28), look);
    const uint16_t rule = Looked(Rgb565(96, 72, 44), look);
    Picture565 p = fixtures::SolidPicture(kCardW, kCardH, rim);
    FillRect(p, 2, 2, kCardW - 2, kCardH - 2, Mix565(leather, 0, 0.35f));
    FillRect(p, 3, 3, kCardW - 3, kCardH - 3, leather);
    // The photo's place and its four mounts.
    FillRect(p, 22, 2, 62, 40, Mix565(leather, 0, 0.45f));
    for (const auto& [x, y] : {std::pair{22, 2}, {56, 2}, {22, 34}, {56, 34}})
        FillPolygon(p, {{float(x), float(y)}, {float(x + 6), float(y)}, {float(x), float(y + 6)}}, rim);
    if (look == 3) FillRect(p, 2, 2, kCardW - 2, 4, Mix565(leather, 0, 0.6f));
    for (int row = 0; row < 5; ++row) FillRect(p, 150, 22 + 14 * row, kCardW - 8, 23 + 14 * row, rule);
    // The back: a sheet of ruled carbon paper pinned over the lower half, the notes on the character.
    if (back) {
        const uint16_t paper = Looked(Rgb565(38, 44, 60), look), line = Looked(Rgb565(70, 82, 110), look);
        FillRect(p, 20, kCardH / 2 - 4, kCardW - 4, kCardH - 4, Mix565(paper, 0, 0.5f));
        FillRect(p, 22, kCardH / 2 - 4, kCardW - 4, kCardH - 6, paper);
        for (int y = kCardH / 2 + 12; y < kCardH - 6; y += 14) FillRect(p, 22, y, kCardW - 4, y + 1, line);
        FillEllipse(p, 30, float(kCardH / 2), 3, 3, rim);
        FillEllipse(p, float(kCardW - 12), float(kCardH / 2), 3, 3, rim);
    }
    return p;
}

// A level slot: a brass pip owned, a green one pending, an empty socket free, a red one
// promoted.
Picture565 SlotPip(int value)
{
    Picture565 p = Keyed(kSlotW, kSlotH);
    const float cx = (kSlotW - 1) / 2.0f, cy = (kSlotH - 1) / 2.0f;
    FillEllipse(p, cx, cy, 4.5f, 4.5f, Rgb565(30, 22, 14));
    const uint16_t colours[4] = {Rgb565(236, 196, 90), Rgb565(120, 220, 120), Rgb565(72, 56, 38),
                                 Rgb565(230, 70, 50)};
    FillEllipse(p, cx, cy, 3.5f, 3.5f, colours[value]);
    if (value != 2) FillEllipse(p, cx - 1, cy - 1, 1.2f, 1.2f, Mix565(colours[value], 0xFFFF, 0.6f));
    return p;
}

// The stamp over a card whose character sits out: a gangster lies low, anyone else is
// suspended.
Picture565 Stamp(int value)
{
    Picture565 p = Keyed(140, 36);
    const uint16_t ink = value == 0 ? Rgb565(200, 40, 36) : Rgb565(60, 110, 210);
    FillRect(p, 0, 0, 140, 36, ink);
    FillRect(p, 3, 3, 137, 33, kKey);
    fixtures::DrawText(p, 70, 8, value == 0 ? u"LYING LOW" : u"SUSPENDED", ink,
                       {"DejaVu Sans", 16, true, true});
    return p;
}

// The ribbon on the photo of a character who has just arrived.
Picture565 NewBadge()
{
    Picture565 p = Keyed(36, 14);
    FillPolygon(p, {{0, 0}, {36, 0}, {32, 7}, {36, 14}, {0, 14}}, Rgb565(200, 40, 36));
    fixtures::DrawText(p, 16, 1, u"NEW", Rgb565(250, 240, 210), {"DejaVu Sans", 10, true, true});
    return p;
}

}  // namespace

void AddCardPictures(fixtures::ResFileBuilder& interface)
{
    std::vector<std::string> front, back, slots;
    for (int look = 0; look < 4; ++look) {
        front.push_back(Record(Face(look, false)));
        back.push_back(Record(Face(look, true)));
        slots.push_back(Record(SlotPip(look)));
    }
    interface.PictureList(kFaceA, 0, front)
        .PictureList(kFaceB, 0, back)
        .PictureList(kSlot, 0, slots)
        .PictureList(KTUIRendererAttributes::kBonusMarker, 0, {Record(Stamp(0)), Record(Stamp(1))})
        .Picture(kNewBadge, 0, Record(NewBadge()));
}

void AddCardTexts(std::vector<std::u16string>& menu)
{
    static const struct {
        uint32_t id;
        const char* wording;
    } texts[] = {
        {320, "Bat"},
        {321, "Machine gun"},
        {322, "Grenade"},
        {323, "Sling"},
        {324, "Crossbow"},
        {325, "Knuckles"},
        {326, "Blackjack"},
        {327, "Knife"},
        {328, "Throwing knife"},
        {329, "Chloroform"},
        {330, "Revolver"},
        {331, "Shotgun"},
        {332, "Rifle"},
        {333, "Glass"},
        {334, "Plaster"},
        {335, "Close combat"},
        {336, "Shooting"},
        {337, "Throwing"},
        {338, "Charisma"},
        {339, "Medicine"},
        {234, "Runs numbers for the Vantorre family and never forgets a face."},
        {236, "Drove a bread van until the bread turned into crates of rye."},
        {238, "Quiet, patient, and the best shot on the east side."},
        {240, "Talks his way in where others would need a crowbar."},
        {242, "An accountant with a badge and a long memory for ledgers."},
        {244, "Walked the beat for ten years before the bureau found him."},
        {246, "Keeps a list of every still in the county."},
        {248, "Patches up the squad and asks no questions."},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, fixtures::Utf16(t.wording));
}

std::string CardFontLines()
{
    return "Attributs : Demo.fnt , DemoText.fnt\r\n"
           "AttributDisabled : DemoGrey.fnt , DemoTextGrey.fnt\r\n"
           "Dialogue : Demo.fnt , DemoText.fnt\r\n";
}

}  // namespace demo
