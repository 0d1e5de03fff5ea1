/*
 * Draws the whole control band of the demo mission's interface in code and writes it out as two
 * resource files and two XML files. The drawing functions each return pictures, Record turns a
 * picture into the bytes a resource holds, and the builders file those bytes under the kDemo ids.
 * The layout nodes name the same ids, so a picture and its control are tied together only by the
 * id and by the order of the looks inside a list. Pixel positions are shared in the same silent
 * way: the portrait places painted into the panel have to agree with the positions given to the
 * character controls. WriteDemoInterface runs it all and is the one function visible outside.
 */
#include "tools/DemoInterface.h"

#include <cmath>
#include <vector>

#include "tools/DemoPictures.h"
#include "tools/FileWriting.h"
#include "tools/InterfaceLayoutFiles.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace demo {

using fixtures::WriteFileBytes;

namespace {

using fixtures::Picture565;
using fixtures::Rgb565;

// Used three times over: as the height of the panel picture, as the top edge of the band's frame
// and as the bottom edge of the playground. The portrait places end at row 110, so a smaller value
// would cut into them.
constexpr int kBand = 120;  // the band's height below the map

// The looks of a control's face: 0 hidden or locked (grey), 1 normal, 2 under the pointer
// (lit), 3 pressed or on; a toggle's looks 3 and 4 are on and on lit.
struct Look {
    uint16_t back, edge, ink;
};
// The states run in the order in which States stores the pictures, so swapping two cases changes
// what a control shows. The default case serves state 4, which only the five-look toggles reach.
Look LookOf(int state)
{
    switch (state) {
        case 0:
            return {Rgb565(70, 70, 70), Rgb565(40, 40, 40), Rgb565(130, 130, 130)};
        case 1:
            return {Rgb565(60, 52, 40), Rgb565(150, 120, 70), Rgb565(235, 225, 200)};
        case 2:
            return {Rgb565(95, 82, 55), Rgb565(230, 190, 90), Rgb565(255, 250, 230)};
        case 3:
            return {Rgb565(120, 60, 30), Rgb565(250, 170, 60), Rgb565(255, 240, 200)};
        default:
            return {Rgb565(150, 80, 40), Rgb565(255, 210, 110), Rgb565(255, 255, 240)};
    }
}

// A rounded face with an edge; the symbol is drawn over it in the look's ink.
Picture565 Face(int w, int h, const Look& look)
{
    // The two edge rectangles each leave out the outermost columns or rows, so the four corner
    // pixels keep the key colour and the face looks rounded. The back then starts 2 pixels in,
    // leaving an edge of that width.
    Picture565 p = fixtures::SolidPicture(uint16_t(w), uint16_t(h), kKey);
    fixtures::FillRect(p, 1, 0, w - 1, h, look.edge);
    fixtures::FillRect(p, 0, 1, w, h - 1, look.edge);
    fixtures::FillRect(p, 2, 2, w - 2, h - 2, look.back);
    return p;
}

using Symbol = void (*)(Picture565&, uint16_t ink, int state);

// The coordinates are fixed for a 40 by 40 face and do not scale. The unnamed last parameter is
// there only to fit the Symbol type, since the figure is the same in every look.
void StandingFigure(Picture565& p, uint16_t ink, int)
{
    fixtures::FillEllipse(p, 20, 8, 4, 4, ink);
    fixtures::FillRect(p, 17, 13, 24, 26, ink);
    fixtures::FillRect(p, 17, 26, 20, 36, ink);
    fixtures::FillRect(p, 21, 26, 24, 36, ink);
    fixtures::FillRect(p, 13, 14, 16, 24, ink);
    fixtures::FillRect(p, 25, 14, 28, 24, ink);
}

// Drawn for the same 40 by 40 face, with the head 7 pixels lower than the standing figure's, so
// that the two buttons can be told apart at a glance.
void CrouchingFigure(Picture565& p, uint16_t ink, int)
{
    fixtures::FillEllipse(p, 16, 15, 4, 4, ink);
    fixtures::FillPolygon(p, {{14, 20}, {24, 20}, {28, 28}, {24, 30}, {14, 27}}, ink);
    fixtures::FillPolygon(p, {{22, 28}, {30, 28}, {30, 36}, {26, 36}, {26, 31}}, ink);
    fixtures::FillRect(p, 12, 30, 22, 34, ink);
}

// A white flag: furled on its pole while off, flying while on.
void Flag(Picture565& p, uint16_t ink, int state)
{
    fixtures::FillRect(p, 11, 6, 13, 36, ink);
    // While locked the cloth takes the grey ink like the pole; in the other looks it is white
    // whatever the ink is.
    const uint16_t cloth = state == 0 ? ink : Rgb565(250, 250, 250);
    // Looks 3 and 4 are both "on", so the test is for 3 and above rather than for 3 alone.
    if (state >= 3)
        fixtures::FillPolygon(p, {{13, 7}, {32, 9}, {28, 14}, {32, 20}, {13, 19}}, cloth);
    else
        fixtures::FillPolygon(p, {{13, 7}, {18, 8}, {17, 26}, {13, 24}}, cloth);
}

// A speech bubble with three dots; crossed out while off (the bubbles stay hidden).
void Bubble(Picture565& p, uint16_t ink, int state)
{
    fixtures::FillEllipse(p, 20, 17, 14, 10, ink);
    fixtures::FillPolygon(p, {{10, 24}, {16, 25}, {8, 33}}, ink);
    // The dots take the colour of the face behind the bubble, so they look like holes in it. That
    // needs the same state's look as the one States used for the face.
    const Look look = LookOf(state);
    for (int i = 0; i < 3; ++i) fixtures::FillEllipse(p, 13.0f + 7.0f * float(i), 17, 2, 2, look.back);
    // Only looks 1 and 2 are struck through: 3 and 4 mean on, and the locked look 0 is already
    // grey.
    if (state < 3 && state > 0)
        fixtures::ForPolygonPixels({{6, 6}, {9, 4}, {35, 32}, {32, 35}}, 40, 40, [&](int32_t x, int32_t y) {
            // The row length is written as 40, the width of the face this symbol is drawn on. On a
            // picture of another width the pixels would land in the wrong rows.
            p.pixels[size_t(y) * 40 + x] = Rgb565(220, 60, 50);
        });
}

// Stairs with an arrow: down while on (the upper floor is in view), up while off.
void Stairs(Picture565& p, uint16_t ink, int state)
{
    // Each step begins 6 pixels further right and 6 higher than the last, and all end at x 34: the
    // first covers rows 30 to 33 from x 6, the fourth rows 12 to 15 from x 24. The stairs so rise
    // to the right and leave the upper left free for the arrow.
    for (int i = 0; i < 4; ++i) fixtures::FillRect(p, 6 + i * 6, 30 - i * 6, 34, 34 - i * 6, ink);
    const uint16_t arrow = Rgb565(250, 210, 90);
    if (state >= 3)
        fixtures::FillPolygon(p, {{8, 6}, {14, 6}, {14, 12}, {18, 12}, {11, 20}, {4, 12}, {8, 12}}, arrow);
    else
        fixtures::FillPolygon(p, {{11, 4}, {18, 12}, {14, 12}, {14, 20}, {8, 20}, {8, 12}, {4, 12}}, arrow);
}

// An open door marked EXIT.
void Door(Picture565& p, uint16_t ink, int)
{
    fixtures::FillRect(p, 12, 8, 28, 36, ink);
    // The leaf is drawn over the frame and is shorter on its left side, which makes it look swung
    // open.
    fixtures::FillPolygon(p, {{20, 9}, {28, 8}, {28, 36}, {20, 33}}, Rgb565(90, 50, 30));
    fixtures::DrawText(p, 20, 0, u"EXIT", Rgb565(250, 90, 60), {"DejaVu Sans", 9, true, true});
}

// An hourglass: the world slowed down.
void Hourglass(Picture565& p, uint16_t ink, int)
{
    fixtures::FillRect(p, 10, 6, 30, 9, ink);
    fixtures::FillRect(p, 10, 31, 30, 34, ink);
    // A single outline makes both bulbs: its sides run in to x 19 and 21 at row 20 and out again,
    // leaving a narrow neck.
    fixtures::FillPolygon(p, {{12, 9}, {28, 9}, {21, 20}, {28, 31}, {12, 31}, {19, 20}}, ink);
    fixtures::FillPolygon(p, {{15, 27}, {25, 27}, {27, 30}, {13, 30}}, Rgb565(230, 190, 90));
}

// Gives one picture per look, with the look's number as its index. The count has to match the bits
// of the mask the caller hands to the builder: 4 with 0b1111 for a button, 5 with 0b11111 for a
// toggle.
std::vector<std::string> States(int count, int w, int h, Symbol symbol)
{
    std::vector<std::string> out;
    for (int state = 0; state < count; ++state) {
        const Look look = LookOf(state);
        Picture565 p = Face(w, h, look);
        symbol(p, look.ink, state);
        out.push_back(Record(p));
    }
    return out;
}

// The clock: a dial whose used part of the slowed-world reserve shows as a red sector, step 0
// (full reserve) to 29 (none left).
std::vector<std::string> ClockFaces()
{
    std::vector<std::string> out;
    constexpr int N = 48;
    for (int step = 0; step < 30; ++step) {
        Picture565 p = fixtures::SolidPicture(N, N, kKey);
        fixtures::FillEllipse(p, 23.5f, 23.5f, 23, 23, Rgb565(150, 120, 70));
        fixtures::FillEllipse(p, 23.5f, 23.5f, 20, 20, Rgb565(235, 225, 200));
        // Dividing by 29 and not 30 makes the last step a full turn. Step 0 gives 0, which no
        // angle is below, so no red shows; step 15 gives about 3.25 radians, just past the half.
        const float used = float(step) / 29.0f * 6.2831853f;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const float dx = float(x) - 23.5f, dy = float(y) - 23.5f;
                // The sector stops at radius 19, one pixel inside the pale dial of radius 20, so a
                // thin light ring stays around it.
                if (dx * dx + dy * dy > 19.0f * 19.0f) continue;
                // With the arguments in this order the angle is 0 at the top and grows clockwise,
                // as y runs downwards: a pixel straight to the right of the centre gets about
                // 1.57, a quarter turn.
                float angle = std::atan2(dx, -dy);
                // The left half of the dial comes out negative; adding a full turn makes the range
                // run from 0 to one turn, so that it can be compared with the used part. Nine
                // o'clock goes from -1.57 to about 4.71.
                if (angle < 0) angle += 6.2831853f;
                if (angle < used) p.pixels[size_t(y) * N + x] = Rgb565(200, 60, 40);
            }
        for (int i = 0; i < 12; ++i) {
            // A twelfth of a turn per mark. The marks and the hand are drawn after the sector,
            // otherwise the red would cover them.
            const float a = float(i) * 0.5235988f;
            fixtures::FillEllipse(p, 23.5f + 17.0f * std::sin(a), 23.5f - 17.0f * std::cos(a), 1.2f, 1.2f,
                                  Rgb565(40, 30, 20));
        }
        // The hand lies on the sector's leading edge. It points straight up at step 0 and again at
        // step 29, where only the full red dial tells the two apart.
        const float hand = used;
        // The hand is a row of overlapping dots, one per pixel of its length from the centre
        // outwards.
        for (int r = 0; r < 16; ++r)
            fixtures::FillEllipse(p, 23.5f + float(r) * std::sin(hand), 23.5f - float(r) * std::cos(hand), 1,
                                  1, Rgb565(30, 20, 10));
        out.push_back(Record(p));
    }
    return out;
}

// The band's background: dark wood with four portrait places (each slot draws its own look).
Picture565 Panel(int width)
{
    // The places lie at x 10, 78, 146 and 214, each 60 by 100, the size of a slot. Band puts its
    // characters at the same positions, so a change to the offset or the step of 68 belongs in
    // both. The last place ends at 274, left of the buttons that begin at 290.
    Picture565 p = fixtures::SolidPicture(uint16_t(width), kBand, 0);
    fixtures::FillGradient(p, 0, 0, width, kBand, Rgb565(70, 50, 32), Rgb565(35, 25, 16));
    fixtures::FillRect(p, 0, 0, width, 2, Rgb565(170, 130, 70));
    for (int i = 0; i < 4; ++i) {
        const int x = 10 + i * 68;
        fixtures::FillRect(p, x, 10, x + 60, 110, Rgb565(20, 16, 12));
        fixtures::FillRect(p, x + 2, 12, x + 58, 108, Rgb565(45, 40, 34));
    }
    return p;
}

// A character's portrait: head and shoulders over the side's colour, the name below; the
// inactive look is the same face dimmed.
Picture565 Portrait(const std::u16string& name, bool fed, int size, bool dim = false)
{
    Picture565 p =
        fixtures::SolidPicture(uint16_t(size), uint16_t(size), fed ? Rgb565(40, 60, 90) : Rgb565(90, 40, 40));
    // Apart from the name, everything is measured in halves of the size, so the same drawing
    // serves the 60 pixel slot face and the 36 pixel menu photo.
    const float c = float(size) / 2;
    fixtures::FillEllipse(p, c, float(size) * 0.95f, c * 0.8f, c * 0.45f, Rgb565(30, 30, 35));
    fixtures::FillEllipse(p, c, c * 0.8f, c * 0.38f, c * 0.45f, Rgb565(225, 185, 150));
    fixtures::FillRect(p, int(c * 0.55f), int(c * 0.25f), int(c * 1.45f), int(c * 0.45f), Rgb565(40, 30, 25));
    fixtures::DrawText(p, int(c), size - 14, name, Rgb565(250, 240, 210), {"DejaVu Sans", 11, true, true});
    if (dim)
        for (uint16_t& px : p.pixels) {
            // Each channel is taken out and halved by itself, because shifting the packed value as
            // a whole would push the lowest bit of red into green and that of green into blue.
            const int r = (px >> 11) & 31, g = (px >> 5) & 63, b = px & 31;
            px = uint16_t(((r / 2) << 11) | ((g / 2) << 5) | (b / 2));
        }
    return p;
}

// The photo on a character card, beside the name: each character's own hair (a fed wears his
// hat), greyed while the card is locked, then its normal and lit looks.
std::vector<std::string> MenuPortrait(bool fed, int place)
{
    constexpr int kPhoto = 36;
    static const uint16_t hair[] = {Rgb565(40, 30, 25),    Rgb565(120, 70, 30), Rgb565(200, 170, 90),
                                    Rgb565(90, 90, 95),    Rgb565(25, 25, 30),  Rgb565(110, 60, 40),
                                    Rgb565(170, 150, 120), Rgb565(60, 45, 35),  Rgb565(150, 150, 150)};
    // The remainder keeps the index inside the table when there are more places than colours. The
    // eight characters and the default use places 0 to 8, one colour each.
    const uint16_t own = hair[size_t(place) % std::size(hair)];
    auto photo = [&](bool dim, float light) {
        Picture565 p = Portrait(u"", fed, kPhoto);
        const float c = kPhoto / 2.0f;
        // This repaints the hair Portrait has just drawn, so the four factors have to stay equal
        // to the ones there. The hat's brim is the wider strip over it, from x 6 to 29 where the
        // hair runs from 9 to 26.
        fixtures::FillRect(p, int(c * 0.55f), int(c * 0.25f), int(c * 1.45f), int(c * 0.45f), own);
        if (fed) fixtures::FillRect(p, int(c * 0.35f), int(c * 0.2f), int(c * 1.65f), int(c * 0.3f), own);
        // The light value counts only when the photo is not dimmed; the locked look is pulled
        // towards grey instead.
        for (uint16_t& px : p.pixels)
            px = dim ? fixtures::Mix565(px, Rgb565(70, 70, 70), 0.7f) : fixtures::Mix565(px, 0xFFFF, light);
        return Record(p);
    };
    return {photo(true, 0), photo(false, 0), photo(false, 0.25f)};
}

// The face fills the top 60 rows of the slot and leaves 40 below it for what Character places
// there, such as the life gauge and the name.
constexpr int kSlotWidth = 60, kSlotHeight = 100, kFace = 60;

// The empty place a portrait shows without a character, lit under the pointer.
Picture565 SlotFrame(bool lit)
{
    // The unlit frame repeats the colours and the 2 pixel border of the places painted by Panel,
    // so an empty slot blends into the band until it is lit.
    Picture565 p = fixtures::SolidPicture(kSlotWidth, kSlotHeight, Rgb565(20, 16, 12));
    fixtures::FillRect(p, 2, 2, kSlotWidth - 2, kSlotHeight - 2,
                       lit ? Rgb565(70, 62, 50) : Rgb565(45, 40, 34));
    fixtures::FillEllipse(p, 30, 35, 11, 13, Rgb565(60, 55, 48));
    fixtures::FillEllipse(p, 30, 80, 22, 16, Rgb565(60, 55, 48));
    fixtures::DrawText(p, 30, 82, u"empty", Rgb565(120, 110, 95), {"DejaVu Sans", 10, false, true});
    return p;
}

// Row n is the colour of n per cent of life: red through yellow to green.
Picture565 LifeGauge()
{
    // There are 101 rows because 0 and 100 per cent both need one.
    Picture565 p = fixtures::SolidPicture(kSlotWidth, 101, 0);
    for (int row = 0; row <= 100; ++row) {
        // Green climbs by 4 a row up to the middle, then red falls by 4 a row: row 0 is (230, 40),
        // row 50 is (230, 230) and row 100 is (30, 230). Both stay within a byte, with green
        // highest at 236 in row 49.
        const int red = row < 50 ? 230 : 230 - (row - 50) * 4;
        const int green = row < 50 ? 40 + row * 4 : 230;
        fixtures::FillRect(p, 0, row, kSlotWidth, row + 1, Rgb565(uint8_t(red), uint8_t(green), 40));
    }
    return p;
}

// A frame around the band, open (the key) inside.
Picture565 LifeFrame(uint16_t edge)
{
    // The picture is filled with the edge colour and then opened up with the key, which leaves a
    // border one pixel wide.
    Picture565 p = fixtures::SolidPicture(kSlotWidth, 10, edge);
    fixtures::FillRect(p, 1, 1, kSlotWidth - 1, 9, kKey);
    return p;
}

// One shape for all the star looks; only the colour differs between the entries of the list.
Picture565 Star(uint16_t colour)
{
    Picture565 p = fixtures::SolidPicture(9, 9, kKey);
    fixtures::FillPolygon(p,
                          {{4.5f, 0},
                           {6, 3.5f},
                           {9, 3.5f},
                           {6.5f, 5.5f},
                           {7.5f, 9},
                           {4.5f, 7},
                           {1.5f, 9},
                           {2.5f, 5.5f},
                           {0, 3.5f},
                           {3, 3.5f}},
                          colour);
    return p;
}

// A little car: leave the car.
void Car(Picture565& p, uint16_t ink, int)
{
    // Laid out for the 30 by 16 face this button is built with, not for the 40 by 40 of the other
    // symbols. The wheels come last so that they cover the body's lower edge.
    fixtures::FillRect(p, 5, 7, 25, 12, ink);
    fixtures::FillRect(p, 9, 3, 20, 7, ink);
    fixtures::FillEllipse(p, 9, 12, 2.5f, 2.5f, Rgb565(20, 20, 20));
    fixtures::FillEllipse(p, 21, 12, 2.5f, 2.5f, Rgb565(20, 20, 20));
}

// The rating icon: a badge of the side (a sheriff's star, a gangster's hat).
Picture565 RatingIcon(bool police)
{
    // The false icon is stored under the id for side zero and the true one under the id for the
    // other side.
    Picture565 p = fixtures::SolidPicture(16, 16, kKey);
    if (police) {
        fixtures::FillPolygon(
            p, {{8, 0}, {10, 6}, {16, 6}, {11, 10}, {13, 16}, {8, 12}, {3, 16}, {5, 10}, {0, 6}, {6, 6}},
            Rgb565(240, 200, 60));
    } else {
        fixtures::FillRect(p, 0, 11, 16, 13, Rgb565(30, 30, 30));
        fixtures::FillRect(p, 3, 3, 13, 11, Rgb565(30, 30, 30));
        fixtures::FillRect(p, 3, 9, 13, 10, Rgb565(200, 40, 40));
    }
    return p;
}

// The inventory strip's cells: 3 x 2 of them under the name, where the car button shows while
// the character drives.
constexpr int kCellWidth = 20, kCellHeight = 12, kItemPictures = 33;

// One carried object in a cell: the revolver, its bullets and the grenade drawn as themselves,
// any other index as a plain token; hovered lit, selected framed, disabled dim.
Picture565 Item(int index, int state)
{
    // States 0 to 3 are hovered, selected, disabled and plain. The plain one has no branch of its
    // own: it gets the normal ink and no background.
    const uint16_t ink = state == 2 ? Rgb565(90, 85, 80) : Rgb565(215, 205, 185);
    Picture565 p = fixtures::SolidPicture(kCellWidth, kCellHeight, kKey);
    if (state == 0) fixtures::FillRect(p, 0, 0, kCellWidth, kCellHeight, Rgb565(90, 75, 50));
    // The frame is made by filling the cell and clearing its inside to the key. That has to happen
    // before the object is drawn, or the object would be wiped out with it.
    if (state == 1) {
        fixtures::FillRect(p, 0, 0, kCellWidth, kCellHeight, Rgb565(230, 190, 90));
        fixtures::FillRect(p, 1, 1, kCellWidth - 1, kCellHeight - 1, kKey);
    }
    if (index == 3) {  // revolver: barrel, cylinder, grip
        fixtures::FillRect(p, 3, 3, 17, 6, ink);
        fixtures::FillRect(p, 8, 6, 12, 8, ink);
        fixtures::FillRect(p, 4, 6, 8, 11, ink);
    } else if (index == 11) {  // bullets: three cartridges
        // The cartridges stand 5 pixels apart and are 3 wide, at x 4, 9 and 14; the round tip is
        // centred over each case.
        for (int i = 0; i < 3; ++i) {
            fixtures::FillRect(p, 4 + i * 5, 5, 7 + i * 5, 11, Rgb565(200, 160, 60));
            fixtures::FillEllipse(p, 5.5f + i * 5, 4.5f, 1.5f, 2, ink);
        }
    } else if (index == 7) {  // grenade: body and lever
        fixtures::FillEllipse(p, 10, 7, 4.5f, 4.5f, state == 2 ? ink : Rgb565(80, 110, 60));
        fixtures::FillRect(p, 9, 0, 13, 3, ink);
    } else {
        fixtures::FillEllipse(p, 10, 7, 4, 4, ink);
    }
    return p;
}

// A small red cross in the picture's corner.
Picture565 ForbiddenMark()
{
    // The mark is as large as an item's cell, with everything but the cross left in the key
    // colour, so it can be laid over an item without shifting it.
    Picture565 p = fixtures::SolidPicture(kCellWidth, kCellHeight, kKey);
    // Each turn sets one pixel of both diagonals: at i = 0 they are at x 1 and 5, at i = 2 they
    // meet at x 3, and at i = 4 they have changed sides, which gives a cross of 5 by 5.
    for (int i = 0; i < 5; ++i) {
        fixtures::FillRect(p, 1 + i, 1 + i, 2 + i, 2 + i, Rgb565(220, 40, 30));
        fixtures::FillRect(p, 5 - i, 1 + i, 6 - i, 2 + i, Rgb565(220, 40, 30));
    }
    return p;
}

// The spacing comes from the constants that also size the item pictures, so neighbouring cells
// touch without overlapping.
fixtures::LayoutNode Strip()
{
    fixtures::LayoutNode strip =
        fixtures::LayoutControl("Inventory", "+0", "+86", "", std::to_string(kDemoItems));
    strip.attributes.emplace_back("xspace", std::to_string(kCellWidth));
    strip.attributes.emplace_back("yspace", std::to_string(kCellHeight));
    return strip;
}

// The x is the place within the band, while the children's positions are offsets within the
// character. The index counts from 1 and becomes part of the name, "Slot1" to "Slot4".
fixtures::LayoutNode Character(int x, int index)
{
    using fixtures::LayoutControl;
    auto res = [](int32_t id) { return std::to_string(id); };
    // The gauge begins 2 pixels below the face, at 62. It needs two pictures: the colours as its
    // main resource and the border through the extra attribute. With the frame 10 high it ends at
    // 72, just above the name at 74.
    fixtures::LayoutNode life =
        LayoutControl("Life", "+0", "+" + std::to_string(kFace + 2), "", res(kDemoLifeGauge));
    life.attributes.emplace_back("frameres", res(kDemoLifeFrame));
    // The name shows no picture that could give it a size, so its node is built by hand with all
    // four edges.
    fixtures::LayoutNode name{
        "Name", {{"xmin", "+0"}, {"ymin", "+74"}, {"xmax", "+60"}, {"ymax", "+88"}}, {}};
    fixtures::LayoutNode node = LayoutControl("Character", "+" + std::to_string(x), "+10",
                                              "Slot" + std::to_string(index), res(kDemoSlotFrame));
    node.children = {life, name, LayoutControl("Stars", "+50", "+2", "", res(kDemoStars)),
                     LayoutControl("Car", "+15", "+88", "", res(kDemoCarButton)), Strip()};
    return node;
}

// One variant of the band for a screen width: the controls spread with the spare width.
fixtures::LayoutNode Band(int width)
{
    using fixtures::LayoutControl;
    // The multiplication has to come before the division, as whole numbers would otherwise lose
    // the spare width: 640 gives 50, 800 gives 50 + 8000 / 384 = 70, and 1024 gives 100. The quit
    // button then begins at 500, 580 and 700.
    const int gap = 50 + (width - 640) * 50 / 384;
    auto at = [](int v) { return "+" + std::to_string(v); };
    auto res = [](int32_t id) { return std::to_string(id); };
    const int x0 = 290;
    // The panel's id offset repeats the order of the widths in WriteDemoInterface: 0 for 1024, 1
    // for 800, and 2 for any other width, which here is 640.
    std::vector<fixtures::LayoutNode> controls{
        LayoutControl("Separator", "+0", "+0", "Panel",
                      res(kDemoPanel + (width == 1024  ? 0
                                        : width == 800 ? 1
                                                       : 2))),
    };
    // The same offset and step as the places painted into the panel.
    for (int i = 0; i < 4; ++i) controls.push_back(Character(10 + i * 68, i + 1));
    controls.push_back(LayoutControl("Standing", at(x0), "+14", "Standing", res(kDemoStandButton)));
    controls.push_back(LayoutControl("Crouching", at(x0), "+64", "Crouching", res(kDemoCrouchButton)));
    controls.push_back(LayoutControl("Surrender", at(x0 + gap), "+14", "", res(kDemoSurrenderToggle)));
    controls.push_back(LayoutControl("Bubble", at(x0 + gap), "+64", "Bubble", res(kDemoBubbleToggle)));
    controls.push_back(LayoutControl("FloorChange", at(x0 + 2 * gap), "+14", "", res(kDemoFloorToggle)));
    // The dial and the button below it are two controls under one node. The dial is 48 wide and
    // the button 40, so 4 pixels to the right centres the button.
    controls.push_back(fixtures::LayoutNode{
        "Clock",
        {},
        {LayoutControl("Decorative", at(x0 + 3 * gap), "+10", "Clock", res(kDemoClockFace)),
         LayoutControl("Sensitive", at(x0 + 3 * gap + 4), "+64", "SlowMotion", res(kDemoSlowButton))}});
    controls.push_back(
        LayoutControl("QuitMission", at(x0 + 4 * gap + 10), "+14", "QuitMission", res(kDemoQuitButton)));
    controls.push_back(
        fixtures::LayoutNode{"RadioGroup", {}, {LayoutControl("Formation", at(x0), "+0", "Line")}});
    controls.push_back(LayoutControl("FloorTitle", "+12", "+12"));
    // The frame spans the full width and is measured from the bottom edge, so it stays at the foot
    // of the screen whatever the height.
    return fixtures::LayoutFrame("0", "-" + std::to_string(kBand), "-0", "-0", controls);
}

}  // namespace

// Everything is drawn and put together in memory before the first file is written.
bool WriteDemoInterface(const std::filesystem::path& root, std::string& error)
{
    fixtures::ResFileBuilder pictures;
    // Each mask has one bit for every picture that States returns, so the count and the mask have
    // to change together.
    pictures.States("BTTN", kDemoStandButton, 0, 0b1111, States(4, 40, 40, StandingFigure))
        .States("BTTN", kDemoCrouchButton, 0, 0b1111, States(4, 40, 40, CrouchingFigure))
        .States("TOGL", kDemoSurrenderToggle, 0, 0b11111, States(5, 40, 40, Flag))
        .States("TOGL", kDemoBubbleToggle, 0, 0b11111, States(5, 40, 40, Bubble))
        .States("TOGL", kDemoFloorToggle, 0, 0b11111, States(5, 40, 40, Stairs))
        .States("BTTN", kDemoQuitButton, 0, 0b1111, States(4, 40, 40, Door))
        .States("BTTN", kDemoSlowButton, 0, 0b1111, States(4, 40, 40, Hourglass))
        .PictureList(kDemoClockFace, 0, ClockFaces());
    // The position in this array is added to the panel's id, and Band picks the id by the same
    // order. A reordered or added width has to be carried over there.
    const int widths[3] = {1024, 800, 640};
    for (int i = 0; i < 3; ++i) pictures.Picture(uint32_t(kDemoPanel + i), 0, Record(Panel(widths[i])));
    // The order inside each list carries the meaning: the slot frame is stored unlit, then lit.
    // The two gauge entries are the same picture, and the frames differ only in how bright they
    // are.
    pictures.PictureList(kDemoSlotFrame, 0, {Record(SlotFrame(false)), Record(SlotFrame(true))})
        .PictureList(kDemoLifeGauge, 0, {Record(LifeGauge()), Record(LifeGauge())})
        .PictureList(kDemoLifeFrame, 0,
                     {Record(LifeFrame(Rgb565(230, 190, 90))), Record(LifeFrame(Rgb565(110, 95, 70)))})
        .PictureList(kDemoStars, 0,
                     {Record(Star(Rgb565(250, 210, 60))), Record(Star(Rgb565(120, 220, 120))),
                      Record(Star(Rgb565(200, 60, 50)))})
        .States("BTTN", kDemoCarButton, 0, 0b1111, States(4, 30, 16, Car))
        .Picture(kDemoForbiddenMark, 0, Record(ForbiddenMark()))
        .Picture(kDemoRatingSideZero, 0, Record(RatingIcon(false)))
        .Picture(kDemoRatingOtherSide, 0, Record(RatingIcon(true)));

    // The list is flat, four states per object, so a picture's index is object * 4 + state. The
    // selected grenade is 7 * 4 + 1 = 29, and the list holds 33 * 4 = 132 pictures.
    std::vector<std::string> items;
    for (int index = 0; index < kItemPictures; ++index)
        for (int state = 0; state < 4; ++state) items.push_back(Record(Item(index, state)));
    pictures.PictureList(kDemoItems, 0, items);

    // Every demo character, then the default.
    const struct {
        const char* code;
        const char16_t* name;
    } characters[] = {
        {"GAN1", u"Vinnie"}, {"GAN2", u"Lou"}, {"GAN3", u"Sal"},  {"GAN4", u"Frankie"},
        {"FED1", u"Eliot"},  {"FED2", u"Jim"}, {"FED3", u"Ness"}, {"FED4", u"Oscar"},
    };
    fixtures::ResFileBuilder faces;
    std::vector<fixtures::PortraitEntry> binding;
    // The place numbers the ids: the slot portraits start at kDemoPortraits and the menu photos
    // 100 above it. The two runs would collide from the hundred and first entry on.
    int place = 0;
    for (const auto& c : characters) {
        // The side comes from the code's first letter alone, so a new character's code has to
        // start with F to be drawn as a fed.
        const bool fed = c.code[0] == 'F';
        faces
            .PictureList(uint32_t(kDemoPortraits + place), 0,
                         {Record(Portrait(c.name, fed, kFace)), Record(Portrait(c.name, fed, kFace, true))})
            .PictureList(uint32_t(kDemoPortraits + 100 + place), 0, MenuPortrait(fed, place));
        // The binding repeats the two ids used just above, which is what leads from a character's
        // code to its pictures.
        binding.push_back({c.code, kDemoPortraits + place, kDemoPortraits + 100 + place});
        ++place;
    }
    // After the loop the place is 8, the first free one, so the default portrait takes the ids
    // right behind the last character's.
    faces
        .PictureList(uint32_t(kDemoPortraits + place), 0,
                     {Record(Portrait(u"?", false, kFace)), Record(Portrait(u"?", false, kFace, true))})
        .PictureList(uint32_t(kDemoPortraits + 100 + place), 0, MenuPortrait(false, place));
    binding.push_back({"DEF", kDemoPortraits + place, kDemoPortraits + 100 + place});

    // The three bands go in as alternatives of one layout. The playground stops kBand pixels above
    // the bottom, exactly where the band's frame begins.
    const std::string layout = fixtures::InterfaceLayout(
        kDemoInterfaceResources, {fixtures::LayoutMultiple({Band(1024), Band(800), Band(640)}),
                                  fixtures::LayoutPlayGround("0", "0", "-0", "-" + std::to_string(kBand))});
    const std::string portraits =
        fixtures::InterfaceLayout(kDemoPortraitResources, {fixtures::LayoutPortraitBinding(binding)});
    // The chain stops at the first write that fails and returns false; files written before that
    // stay on disk.
    return WriteFileBytes(root / "Data/Interface" / kDemoInterfaceResources, pictures.Build(), error) &&
           WriteFileBytes(root / "Data/Interface" / kDemoPortraitResources, faces.Build(), error) &&
           WriteFileBytes(root / "Data/Configuration/interface_configuration.xml", layout, error) &&
           WriteFileBytes(root / "Data/Configuration/interface_portrait_binding.xml", portraits, error);
}

}  // namespace demo
