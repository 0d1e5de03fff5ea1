/*
 * Draws the scroll bar, stock slots and items from flat shapes in code, so no image files are
 * read. Each drawing function starts from a picture filled with the key colour or paints onto one
 * handed to it, and later shapes cover earlier ones, so the order of the fills matters. Finished
 * pictures go through Record into string lists, which AddStockPictures hands to the resource
 * builder. A picture's place in its list is its state number, so reordering a list changes what is
 * shown.
 */
#include "tools/DemoStock.h"

#include <functional>
#include <string>
#include <vector>

#include "game/ui/KTUIRendererStockItem.h"
#include "tools/DemoPictures.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Picture565;
using fixtures::Rgb565;

constexpr int32_t kScrollbar = 247;
constexpr int32_t kSlots = 248;  // 248 size class 1 or less, 249 class 2, 250 larger
// Shared by the caps, the track and the thumb, so that the pieces line up in one column.
constexpr int kBarWidth = 16;
// The item shapes use literal coordinates inside 64 x 40, so changing these resizes the canvas and
// glow but not the drawings.
constexpr int kItemW = 64, kItemH = 40;

// Pixels that no later fill touches keep the key colour and stay see-through. The sizes are
// narrowed to 16 bits.
Picture565 Keyed(int w, int h) { return fixtures::SolidPicture(uint16_t(w), uint16_t(h), kKey); }

// ---- The card list's scroll bar: dark brass caps with arrows, a lighter thumb. ----

Picture565 Cap(bool up)
{
    auto p = Keyed(kBarWidth, 16);
    FillRect(p, 0, 0, kBarWidth, 16, Rgb565(60, 44, 24));
    FillRect(p, 1, 1, kBarWidth - 1, 15, Rgb565(150, 112, 56));
    FillRect(p, 2, 2, kBarWidth - 2, 14, Rgb565(118, 86, 42));
    // The arrow is mirrored about row 8: the up tip at 4 becomes 12, and the base at 11 becomes 5.
    const float tip = up ? 4 : 12, base = up ? 11 : 5;
    FillPolygon(p, {{8, tip}, {13, base}, {3, base}}, Rgb565(240, 214, 140));
    return p;
}

// The thumb's pieces: rounded top, a ribbed middle, rounded bottom.
Picture565 ThumbPiece(int part)
{
    // The middle is 4 rows high, the two ends 6.
    const int h = part == 1 ? 4 : 6;
    auto p = Keyed(kBarWidth, h);
    const uint16_t edge = Rgb565(70, 50, 26), face = Rgb565(214, 176, 96), shine = Rgb565(244, 220, 150);
    if (part == 0) {
        // The first row is inset by 3 pixels and the rest by 1, which rounds the corners; the
        // bottom piece does the same on its last row.
        FillRect(p, 3, 0, kBarWidth - 3, 1, edge);
        FillRect(p, 1, 1, kBarWidth - 1, h, edge);
        FillRect(p, 2, 2, kBarWidth - 2, h, face);
        FillRect(p, 4, 2, kBarWidth - 4, 3, shine);
    } else if (part == 1) {
        // Edge and face run the full height with no border above or below, so the middle joins its
        // neighbours without a seam.
        FillRect(p, 1, 0, kBarWidth - 1, h, edge);
        FillRect(p, 2, 0, kBarWidth - 2, h, face);
        FillRect(p, 4, 1, kBarWidth - 4, 2, Rgb565(150, 116, 60));
    } else {
        FillRect(p, 1, 0, kBarWidth - 1, h - 1, edge);
        FillRect(p, 3, h - 1, kBarWidth - 3, h, edge);
        FillRect(p, 2, 0, kBarWidth - 2, h - 2, face);
    }
    return p;
}

// The order is the state number: 0 upper cap, 1 track, 2 lower cap, 3 to 5 the thumb from top to
// bottom. The track must keep its place, or the pieces after it would shift down by one.
std::vector<std::string> ScrollbarPieces()
{
    // State 1, the track, is never drawn: a sliver of it.
    auto track = Keyed(kBarWidth, 1);
    FillRect(track, 6, 0, 10, 1, Rgb565(60, 44, 24));
    return {Record(Cap(true)),     Record(track),         Record(Cap(false)),
            Record(ThumbPiece(0)), Record(ThumbPiece(1)), Record(ThumbPiece(2))};
}

// ---- The stock slots: a felt-lined drawer of the equipment cabinet, cells of 85 x 94. ----

// Looks: 0 disabled (greyed), 1 normal, 2 lit, 3 pressed.
Picture565 Slot(int w, int h, int look)
{
    // Frame, rim and frame are nested fills, each covering the middle of the one before: borders
    // of 2, 2 and 1 pixels remain, and the felt starts at 5. Normal and lit differ in the rim
    // alone; pressed changes the felt instead.
    auto p = Keyed(w, h);
    const uint16_t frame = look == 0 ? Rgb565(70, 66, 60) : Rgb565(88, 58, 30);
    const uint16_t rim = look == 2   ? Rgb565(236, 196, 100)
                         : look == 0 ? Rgb565(110, 104, 96)
                                     : Rgb565(150, 106, 54);
    const uint16_t felt = look == 0   ? Rgb565(60, 64, 60)
                          : look == 3 ? Rgb565(26, 60, 34)
                                      : Rgb565(36, 82, 46);
    FillRect(p, 0, 0, w, h, frame);
    FillRect(p, 2, 2, w - 2, h - 2, rim);
    FillRect(p, 4, 4, w - 4, h - 4, frame);
    fixtures::FillGradient(p, 5, 5, w - 5, h - 5, felt, fixtures::Mix565(felt, 0, 0.35f));
    // A pressed drawer sits lower: its top edge in shadow.
    if (look == 3) FillRect(p, 5, 5, w - 5, 8, Rgb565(16, 36, 20));
    // The brass label plate the name is written on.
    FillRect(p, 8, 3, w - 8, 17, rim);
    // One pixel of rim colour stays round the plate, so it lights up with the rim. In a slot 82
    // wide the inside runs from 9 to 73, leaving 64 pixels for the name.
    FillRect(p, 9, 4, w - 9, 16, look == 0 ? Rgb565(90, 86, 80) : Rgb565(60, 40, 20));
    return p;
}

// Pushed in look order, so the index in the list equals the look number.
std::vector<std::string> SlotLooks(int w, int h)
{
    std::vector<std::string> looks;
    for (int look = 0; look < 4; ++look) looks.push_back(Record(Slot(w, h, look)));
    return looks;
}

// ---- The items, each drawn as itself on the key; lit, a warm glow behind it. ----

struct Ink {
    uint16_t metal = Rgb565(150, 156, 164);
    uint16_t dark = Rgb565(46, 48, 54);
    uint16_t wood = Rgb565(120, 74, 36);
    uint16_t brass = Rgb565(214, 170, 70);
};

// The grip is painted after the cylinder and overlaps its lower left corner.
void Pistol(Picture565& p, const Ink& k)
{
    FillRect(p, 12, 12, 50, 18, k.metal);  // barrel
    FillRect(p, 20, 10, 34, 22, k.dark);   // cylinder
    FillPolygon(p, {{14, 18}, {26, 18}, {22, 34}, {10, 34}}, k.wood);
    FillRect(p, 24, 20, 30, 26, k.dark);  // guard
}

// Stock, receiver and barrel are common to the long guns; kind is DrawItem's number and adds the
// part that tells them apart. Any other kind gives the bare gun.
void LongGun(Picture565& p, const Ink& k, int kind)
{
    FillPolygon(p, {{2, 20}, {18, 16}, {20, 26}, {4, 30}}, k.wood);  // stock
    FillRect(p, 18, 16, 34, 24, k.dark);                             // receiver
    FillRect(p, 34, 17, 62, 20, k.metal);                            // barrel
    if (kind == 15) FillRect(p, 38, 21, 54, 25, k.wood);             // pump grip
    if (kind == 18) {                                                // drum magazine
        FillEllipse(p, 30, 29, 7, 7, k.dark);
        FillEllipse(p, 30, 29, 3, 3, k.metal);
        FillRect(p, 40, 20, 48, 26, k.wood);
    }
    if (kind == 19) FillRect(p, 20, 24, 30, 27, k.metal);  // lever
}

void Cartridges(Picture565& p, uint16_t box, uint16_t shell, int count)
{
    FillRect(p, 8, 20, 56, 36, box);
    FillRect(p, 8, 20, 56, 23, fixtures::Mix565(box, 0xFFFF, 0.3f));
    for (int i = 0; i < count; ++i) {
        // Whole-number spacing over 40 pixels: 6 shells stand 6 apart and just touch, 4 stand 10
        // apart, and 8 stand 5 apart, each overlapping the last by a pixel. The last of 8 covers
        // 48 to 54, still within the box's right edge at 56.
        const int x = 13 + i * (40 / count);
        FillRect(p, x, 8, x + 6, 20, shell);
        FillEllipse(p, float(x) + 2.5f, 8, 3, 3, Rgb565(170, 110, 60));
    }
}

void Blade(Picture565& p, const Ink& k, bool throwing)
{
    FillPolygon(p, {{30, 18}, {60, 14}, {30, 24}}, k.metal);
    // Both handles end at 30, where the blade begins; the throwing knife's is 12 pixels long, the
    // other 22 with a brass guard over the joint.
    FillRect(p, throwing ? 18 : 8, 17, 30, 25, throwing ? k.dark : k.wood);
    if (!throwing) FillRect(p, 28, 15, 31, 27, k.brass);
}

// Paints over what is already in the picture and doesn't clear it, so the caller's glow survives
// around the item. Holes are filled with the key colour, which cuts through the glow too.
void DrawItem(Picture565& p, int kind)
{
    const Ink k;
    switch (kind) {
        case 0:  // medikit: a white case with a red cross
            FillRect(p, 10, 8, 54, 36, Rgb565(236, 236, 230));
            FillRect(p, 26, 4, 38, 9, Rgb565(150, 150, 150));
            FillRect(p, 28, 12, 36, 32, Rgb565(200, 30, 30));
            FillRect(p, 20, 18, 44, 26, Rgb565(200, 30, 30));
            break;
        case 1:  // battery: a cell with its terminals
            FillRect(p, 14, 12, 50, 32, Rgb565(40, 40, 44));
            FillRect(p, 14, 12, 24, 32, Rgb565(200, 150, 40));
            FillRect(p, 50, 18, 54, 26, k.metal);
            FillRect(p, 34, 20, 42, 23, Rgb565(230, 230, 230));
            FillRect(p, 37, 17, 39, 26, Rgb565(230, 230, 230));
            break;
        case 2:  // matches: a box with three sticks
            FillRect(p, 10, 18, 46, 34, Rgb565(200, 60, 40));
            FillRect(p, 12, 20, 44, 32, Rgb565(230, 200, 120));
            for (int i = 0; i < 3; ++i) {
                // Each stick stands 5 pixels further right and starts 3 lower: tops at 6, 9 and
                // 12. The heads below use the same steps and must change with them.
                FillRect(p, 40 + i * 5, 6 + i * 3, 42 + i * 5, 22, Rgb565(220, 190, 140));
                FillEllipse(p, 41.0f + float(i) * 5, 6.0f + float(i) * 3, 2, 2.5f, Rgb565(170, 30, 30));
            }
            break;
        case 3:  // chloroform: a brown bottle and a cloth
            FillRect(p, 20, 12, 36, 36, Rgb565(110, 60, 20));
            FillRect(p, 24, 6, 32, 12, Rgb565(90, 50, 20));
            FillRect(p, 22, 4, 34, 7, Rgb565(220, 220, 220));
            FillRect(p, 22, 20, 34, 28, Rgb565(236, 230, 200));
            FillPolygon(p, {{38, 28}, {58, 24}, {56, 36}, {40, 36}}, Rgb565(230, 230, 236));
            break;
        case 4:  // Colt
            Pistol(p, k);
            break;
        case 5:  // money: a banded bundle of notes
            FillRect(p, 8, 12, 56, 32, Rgb565(90, 140, 80));
            FillRect(p, 10, 14, 54, 30, Rgb565(130, 180, 110));
            FillEllipse(p, 32, 22, 6, 6, Rgb565(90, 140, 80));
            FillRect(p, 22, 10, 28, 34, Rgb565(220, 210, 170));
            break;
        case 6:   // switchblade
        case 17:  // throwing knife
            Blade(p, k, kind == 17);
            break;
        case 7:  // grenade: the ribbed body, the lever and the ring
            FillEllipse(p, 32, 24, 11, 13, Rgb565(80, 110, 60));
            // Ribs at rows 16, 21, 26 and 31.
            for (int y = 16; y <= 32; y += 5) FillRect(p, 22, y, 43, y + 1, Rgb565(50, 70, 40));
            FillRect(p, 28, 6, 36, 12, k.metal);
            FillRect(p, 36, 6, 40, 20, k.metal);
            FillEllipse(p, 24, 8, 4, 4, k.metal);
            FillEllipse(p, 24, 8, 2, 2, kKey);
            break;
        case 8:  // handcuffs: two rings and the chain
            for (float cx : {20.0f, 44.0f}) {
                FillEllipse(p, cx, 22, 10, 10, k.metal);
                FillEllipse(p, cx, 22, 6, 6, kKey);
            }
            // The rings end at 30 and begin again at 34, so the chain from 29 to 35 bridges the
            // gap and overlaps each by a pixel.
            FillRect(p, 29, 21, 35, 24, k.dark);
            break;
        case 9:  // knuckleduster: four rings on a bar
            FillRect(p, 10, 24, 54, 32, k.brass);
            for (int i = 0; i < 4; ++i) {
                // The spacing of 11 is twice the radius of 5.5, so the rings touch and together
                // span 10 to 54, the width of the bar.
                FillEllipse(p, 15.5f + float(i) * 11, 16, 5.5f, 6, k.brass);
                FillEllipse(p, 15.5f + float(i) * 11, 16, 3, 3.5f, kKey);
            }
            break;
        case 10:  // glass: a tumbler with its drink
            FillPolygon(p, {{20, 6}, {44, 6}, {40, 36}, {24, 36}}, Rgb565(200, 220, 230));
            FillPolygon(p, {{22, 18}, {42, 18}, {40, 34}, {24, 34}}, Rgb565(190, 120, 40));
            break;
        case 11:  // Colt ammunition
            Cartridges(p, Rgb565(150, 40, 30), Rgb565(214, 170, 70), 6);
            break;
        case 12:  // pump gun shells
            Cartridges(p, Rgb565(40, 90, 150), Rgb565(200, 40, 40), 4);
            break;
        case 13:  // machine gun ammunition
            Cartridges(p, Rgb565(80, 90, 50), Rgb565(214, 170, 70), 8);
            break;
        case 14:  // Winchester ammunition
            Cartridges(p, Rgb565(130, 100, 50), Rgb565(220, 190, 90), 5);
            break;
        case 15:  // pump gun
        case 18:  // machine gun
        case 19:  // Winchester
            LongGun(p, k, kind);
            break;
        case 16:  // rope: a coil
            // Largest first, since each smaller coil is painted over the middle of the one before.
            // Across the centre line this leaves light and dark bands of 2 pixels: light from
            // radius 16 to 14, dark from 14 to 12, then light again.
            for (float r : {14.0f, 10.0f, 6.0f}) {
                FillEllipse(p, 32, 22, r + 2, r * 0.8f + 2, Rgb565(170, 130, 70));
                FillEllipse(p, 32, 22, r, r * 0.8f, Rgb565(120, 86, 40));
            }
            FillEllipse(p, 32, 22, 3, 2.5f, kKey);
            FillRect(p, 44, 22, 58, 25, Rgb565(170, 130, 70));
            break;
        default:
            // An unlisted kind leaves its picture without an item, but ItemStates still records
            // it, so later indices hold.
            break;
    }
}

std::vector<std::string> ItemStates()
{
    std::vector<std::string> states;
    // Two pictures per kind, idle then lit, so the index is kind * 2 + lit: the lit Colt, kind 4,
    // is at 9.
    for (int kind = 0; kind < KTUIRendererStockItem::kKinds; ++kind)
        for (bool lit : {false, true}) {
            auto p = Keyed(kItemW, kItemH);
            // Must come before DrawItem, or the glow would cover the item.
            if (lit) FillEllipse(p, kItemW / 2.0f, kItemH / 2.0f, 30, 18, Rgb565(120, 100, 40));
            DrawItem(p, kind);
            states.push_back(Record(p));
        }
    return states;
}

}  // namespace

void AddStockPictures(fixtures::ResFileBuilder& interface)
{
    // Slot sizes are whole cells less 3 pixels: 85 - 3 = 82 and 94 - 3 = 91 for one cell, 2 * 85 -
    // 3 = 167 for two across, 2 * 94 - 3 = 185 for two down. The mask has four bits set, matching
    // the four looks from SlotLooks.
    interface.PictureList(kScrollbar, 0, ScrollbarPieces())
        .States("BTTN", kSlots, 0, 0b1111, SlotLooks(82, 91))
        .States("BTTN", kSlots + 1, 0, 0b1111, SlotLooks(167, 91))
        .States("BTTN", kSlots + 2, 0, 0b1111, SlotLooks(167, 185))
        .PictureList(KTUIRendererStockItem::kItemPictures, 0, ItemStates());
}

}  // namespace demo
