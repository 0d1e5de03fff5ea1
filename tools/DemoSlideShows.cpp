/*
 * Paints the start picture and the three captioned entry slides and writes them as two picture
 * files. WriteDemoSlideShows is the entry point: it takes StartPicture's single picture and
 * EntrySlides' list and packs each into a file. Scenes are painted back to front with opaque
 * shapes, so the order of the calls decides what hides what. The small helpers draw a figure or an
 * object from one anchor point, and the town's backdrop comes from functions shared with other
 * code.
 */
#include "tools/DemoSlideShows.h"

#include "tools/DemoTown.h"
#include "tools/FileWriting.h"
#include "tools/PakFiles.h"
#include "tools/PictureDrawing.h"

namespace demo {

using fixtures::WriteFileBytes;

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Picture565;
using fixtures::Rgb565;

constexpr uint16_t kSlideWidth = 640, kSlideHeight = 480;
// The caption takes the lowest 40 rows, from 440 on, so what matters in a slide has to stay above
// that.
constexpr int32_t kCaptionTop = kSlideHeight - 40;

// The style is centred in each case, so callers pass the middle of the text as x, not its left
// edge.
fixtures::TextStyle Style(int32_t height, bool bold, const char* face = "DejaVu Sans")
{
    fixtures::TextStyle style;
    style.face = face;
    style.height = height;
    style.bold = bold;
    style.centred = true;
    return style;
}

// A dark band at the foot of a slide with one line of text on it.
void DrawCaption(Picture565& p, const std::u16string& text)
{
    // Painted over whatever is there, which is why a slide draws its caption last.
    FillRect(p, 0, kCaptionTop, p.width, p.height, Rgb565(12, 10, 16));
    fixtures::DrawText(p, p.width / 2, kCaptionTop + 10, text, Rgb565(240, 230, 200), Style(18, false));
}

// The caller must keep the cut inside the source, as the indices are used unchecked: x0 + width
// may not pass its width, nor y0 + height its height.
Picture565 Crop(const Picture565& from, int32_t x0, int32_t y0, uint16_t width, uint16_t height)
{
    Picture565 p = fixtures::SolidPicture(width, height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            p.pixels[size_t(y) * width + x] = from.pixels[size_t(y + y0) * from.width + size_t(x + x0)];
    return p;
}

// A 1930s saloon car seen from the side, its front to the right.
void DrawCar(Picture565& p, int32_t x, int32_t bottom, uint16_t body)
{
    // The anchor is the car's left edge and the line it stands on; the body is 90 wide and the
    // roof 40 above that line.
    FillRect(p, x, bottom - 24, x + 90, bottom - 8, body);
    FillPolygon(p,
                {{float(x + 18), float(bottom - 24)},
                 {float(x + 26), float(bottom - 40)},
                 {float(x + 62), float(bottom - 40)},
                 {float(x + 70), float(bottom - 24)}},
                body);
    FillRect(p, x + 30, bottom - 36, x + 44, bottom - 26, Rgb565(60, 70, 90));
    FillRect(p, x + 48, bottom - 36, x + 62, bottom - 26, Rgb565(60, 70, 90));
    FillEllipse(p, float(x + 88), float(bottom - 18), 3.0f, 3.0f, Rgb565(255, 240, 180));
    // The wheels come last so that they cover the lower edge of the body; with a radius of 8
    // around bottom - 7 they reach just past the ground line.
    for (int32_t wheel : {x + 18, x + 72}) {
        FillEllipse(p, float(wheel), float(bottom - 7), 8.0f, 8.0f, Rgb565(10, 10, 10));
        FillEllipse(p, float(wheel), float(bottom - 7), 3.0f, 3.0f, Rgb565(150, 150, 150));
    }
}

void DrawStreetLamp(Picture565& p, int32_t x, int32_t bottom)
{
    // The post rises 46 pixels from the ground line, and the globe drawn after it hides its upper
    // end.
    FillRect(p, x - 1, bottom - 46, x + 2, bottom, Rgb565(20, 20, 24));
    FillEllipse(p, float(x), float(bottom - 50), 6.0f, 7.0f, Rgb565(255, 220, 140));
}

// A man in a long coat and a hat, as a dark figure, his head's centre at (x, top).
void DrawGangster(Picture565& p, int32_t x, int32_t top, uint16_t colour)
{
    // All parts hang from the head's centre: the crown starts 36 above it and the shoes end 240
    // below, so a figure with top 175 stands on row 415.
    FillEllipse(p, float(x), float(top), 15.0f, 18.0f, colour);
    FillRect(p, x - 24, top - 20, x + 24, top - 14, colour);  // the hat's brim
    FillRect(p, x - 14, top - 36, x + 14, top - 16, colour);  // its crown
    FillPolygon(p,
                {{float(x - 28), float(top + 22)},
                 {float(x + 28), float(top + 22)},
                 {float(x + 36), float(top + 200)},
                 {float(x - 36), float(top + 200)}},
                colour);
    FillRect(p, x - 24, top + 200, x - 6, top + 240, colour);
    FillRect(p, x + 6, top + 200, x + 24, top + 240, colour);
}

}  // namespace

// Painted from the far distance to the front: sky and moon, towers, houses, harbour, then street
// and ship, with the title over all of them.
Picture565 StartPicture()
{
    Picture565 p = fixtures::SolidPicture(kTownWidth, kTownHeight, 0);
    FillGradient(p, 0, 0, kTownWidth, kTownHorizon, Rgb565(10, 12, 40), Rgb565(120, 60, 90));
    FillEllipse(p, 110.0f, 150.0f, 30.0f, 30.0f, Rgb565(245, 240, 210));
    // The new towers behind the old houses: stepped, with a spire.
    const uint16_t tower = Rgb565(32, 28, 52), towerLight = Rgb565(230, 190, 110);
    // Three blocks, each lower and 30 pixels wider than the one before, give the tower its steps.
    FillRect(p, 585, 150, 645, kTownHorizon, tower);
    FillRect(p, 570, 200, 660, kTownHorizon, tower);
    FillRect(p, 555, 250, 675, kTownHorizon, tower);
    FillPolygon(p, {{605.0f, 150.0f}, {615.0f, 80.0f}, {625.0f, 150.0f}}, tower);
    FillRect(p, 200, 210, 260, kTownHorizon, tower);
    FillRect(p, 212, 175, 248, 210, tower);
    // The remainder test leaves some windows dark in a pattern that is the same in each run: in
    // row 165, x 594 gives 3 and 612 gives 0, so both are lit, while 630 gives 4 and stays dark.
    // The houses painted next cover whatever lies behind them.
    for (int32_t y = 165; y < 400; y += 18)
        for (int32_t x : {594, 612, 630})
            if ((x + y) % 7 < 4) FillRect(p, x, y, x + 6, y + 9, towerLight);
    DrawHouses(p, Rgb565(38, 32, 42), Rgb565(22, 18, 28), Rgb565(48, 46, 62), Rgb565(255, 200, 90));
    DrawHarbour(p, Rgb565(40, 36, 38), Rgb565(40, 35, 70), Rgb565(5, 6, 20), Rgb565(200, 160, 70));
    // Lamps and car stand a few pixels below the horizon line, and the car is drawn after the
    // lamps, so it passes in front of them.
    for (int32_t x = 60; x < kTownWidth; x += 170) DrawStreetLamp(p, x, kTownHorizon + 6);
    DrawCar(p, 300, kTownHorizon + 8, Rgb565(120, 20, 25));
    // A steamer on the water, its portholes lit.
    const uint16_t hull = Rgb565(15, 14, 20);
    FillPolygon(p, {{420.0f, 500.0f}, {700.0f, 500.0f}, {675.0f, 535.0f}, {440.0f, 535.0f}}, hull);
    FillRect(p, 480, 478, 620, 500, Rgb565(60, 56, 60));
    FillRect(p, 535, 445, 557, 478, hull);
    FillRect(p, 535, 452, 557, 460, Rgb565(170, 30, 30));
    // Nine portholes, from x 455 to 647, which keeps them inside the hull even where it narrows
    // towards the keel.
    for (int32_t x = 455; x < 670; x += 24)
        FillEllipse(p, float(x), 515.0f, 4.0f, 4.0f, Rgb565(255, 210, 120));
    // The title over the sky, with a shadow so that it stands out of it.
    fixtures::DrawText(p, kTownWidth / 2 + 3, 33, u"Marrowgate", Rgb565(0, 0, 0),
                       Style(84, true, "DejaVu Serif"));
    // The bright copy lies 3 pixels up and to the left of the black one and must follow it, or the
    // shadow would cover the letters.
    fixtures::DrawText(p, kTownWidth / 2, 30, u"Marrowgate", Rgb565(255, 205, 100),
                       Style(84, true, "DejaVu Serif"));
    fixtures::DrawText(p, kTownWidth / 2, 560, u"Gangs and police in a harbour city, 1931",
                       Rgb565(230, 220, 200), Style(22, false));
    return p;
}

// Each slide is built in a block of its own and moved into the list, whose order is the order in
// the written file. All of them are 640 x 480.
std::vector<Picture565> EntrySlides()
{
    std::vector<Picture565> slides;

    // The harbour town by night, and in front of it the speakeasy with its lit sign.
    {
        Picture565 town = fixtures::SolidPicture(kTownWidth, kTownHeight, 0);
        DrawNightSky(town);
        DrawHouses(town, Rgb565(25, 22, 30), Rgb565(15, 12, 20), Rgb565(35, 35, 50), Rgb565(255, 200, 90));
        DrawHarbour(town, Rgb565(30, 28, 30), Rgb565(15, 20, 45), Rgb565(2, 4, 15), Rgb565(200, 160, 70));
        FillRect(town, 420, 250, 700, kTownHorizon, Rgb565(70, 30, 28));
        FillRect(town, 414, 244, 706, 252, Rgb565(40, 18, 16));
        for (int32_t x : {445, 655}) FillRect(town, x, 370, x + 30, 405, Rgb565(200, 140, 70));
        FillRect(town, 528, 358, 592, kTownHorizon, Rgb565(30, 14, 10));
        // The light fills the doorway first; the door's leaf then covers its left part, so the
        // door seems to stand open.
        FillRect(town, 534, 364, 586, kTownHorizon, Rgb565(255, 190, 100));  // the open door's light
        FillPolygon(town,
                    {{534.0f, 364.0f}, {556.0f, 370.0f}, {556.0f, 424.0f}, {534.0f, float(kTownHorizon)}},
                    Rgb565(60, 30, 18));
        // The glow is a rectangle 4 pixels larger on each side than the dark board painted on it,
        // so only a bright border remains.
        FillRect(town, 462, 290, 658, 346, Rgb565(255, 90, 170));  // the sign's glow
        FillRect(town, 466, 294, 654, 342, Rgb565(20, 8, 24));
        fixtures::DrawText(town, 560, 300, u"BLUE CAT", Rgb565(255, 120, 190), Style(30, true));
        // The scene is painted in the town's coordinates because the shared helpers use them, then
        // cut to a slide: the sign's centre moves from (560, 300) to (480, 240). The caption
        // follows the cut, since it is placed by the slide's own size.
        Picture565 p = Crop(town, 80, 60, kSlideWidth, kSlideHeight);
        DrawCaption(p, u"Marrowgate by night: down at the docks the Blue Cat pours.");
        slides.push_back(std::move(p));
    }

    // The gang's hideout: the lamp over the table and the map on it.
    {
        Picture565 p = fixtures::SolidPicture(kSlideWidth, kSlideHeight, 0);
        FillGradient(p, 0, 0, kSlideWidth, 300, Rgb565(55, 44, 38), Rgb565(32, 26, 22));
        // Wall and floor meet at row 300, and the floor ends where the caption begins.
        FillGradient(p, 0, 300, kSlideWidth, kCaptionTop, Rgb565(40, 28, 20), Rgb565(70, 48, 30));
        for (int32_t y = 312; y < kCaptionTop; y += 22)
            FillRect(p, 0, y, kSlideWidth, y + 2, Rgb565(28, 18, 12));
        FillRect(p, 50, 70, 170, 210, Rgb565(20, 16, 14));  // the window, barred
        FillRect(p, 56, 76, 164, 204, Rgb565(20, 30, 70));
        FillEllipse(p, 130.0f, 105.0f, 12.0f, 12.0f, Rgb565(235, 230, 200));
        // The bars come after the moon so that one of them crosses it.
        for (int32_t x : {92, 128}) FillRect(p, x, 76, x + 4, 204, Rgb565(20, 16, 14));
        FillRect(p, 56, 138, 164, 142, Rgb565(20, 16, 14));
        // The light starts at row 145 with the same width as the shade's lower edge, 270 to 370,
        // and goes on before shade and table, which then cover its two ends.
        FillPolygon(p, {{270.0f, 145.0f}, {370.0f, 145.0f}, {480.0f, 300.0f}, {160.0f, 300.0f}},
                    Rgb565(100, 84, 58));  // the lamp's light
        FillRect(p, 319, 0, 321, 112, Rgb565(15, 15, 15));
        FillPolygon(p, {{298.0f, 110.0f}, {342.0f, 110.0f}, {370.0f, 145.0f}, {270.0f, 145.0f}},
                    Rgb565(30, 80, 45));
        FillEllipse(p, 320.0f, 146.0f, 12.0f, 6.0f, Rgb565(255, 235, 160));
        FillPolygon(p, {{180.0f, 290.0f}, {460.0f, 290.0f}, {500.0f, 330.0f}, {140.0f, 330.0f}},
                    Rgb565(120, 78, 44));
        FillRect(p, 140, 330, 500, 342, Rgb565(80, 50, 28));
        for (int32_t x : {150, 476}) FillRect(p, x, 342, x + 14, 425, Rgb565(70, 44, 24));
        // The map: the river, the streets and the hotel marked in red.
        FillPolygon(p, {{236.0f, 294.0f}, {404.0f, 296.0f}, {424.0f, 326.0f}, {220.0f, 324.0f}},
                    Rgb565(225, 210, 170));
        FillPolygon(p, {{290.0f, 295.0f}, {302.0f, 295.0f}, {286.0f, 325.0f}, {272.0f, 325.0f}},
                    Rgb565(110, 150, 200));
        FillRect(p, 232, 304, 412, 306, Rgb565(140, 110, 80));
        FillRect(p, 226, 315, 418, 317, Rgb565(140, 110, 80));
        FillRect(p, 350, 296, 352, 325, Rgb565(140, 110, 80));
        FillEllipse(p, 372.0f, 310.0f, 8.0f, 5.0f, Rgb565(200, 20, 20));
        // The inner ellipse has the map's own paper colour, which leaves a red ring as the mark.
        FillEllipse(p, 372.0f, 310.0f, 4.0f, 2.0f, Rgb565(225, 210, 170));
        FillRect(p, 190, 300, 204, 306, Rgb565(240, 235, 225));  // a glass and a bottle
        FillRect(p, 430, 272, 442, 304, Rgb565(60, 90, 50));
        FillRect(p, 433, 262, 439, 272, Rgb565(60, 90, 50));
        DrawGangster(p, 560, 175, Rgb565(18, 16, 16));
        // This figure's shoes would end on row 455, so the caption hides them and the man seems to
        // stand nearer than the other.
        DrawGangster(p, 80, 215, Rgb565(22, 18, 18));
        DrawCaption(p, u"In the hideout the gang plans the hotel job over the map.");
        slides.push_back(std::move(p));
    }

    // The Grand Hotel's door, and the policeman who keeps watch at it.
    {
        Picture565 p = fixtures::SolidPicture(kSlideWidth, kSlideHeight, 0);
        FillGradient(p, 0, 0, kSlideWidth, 420, Rgb565(150, 120, 90), Rgb565(110, 86, 64));
        for (int32_t x : {20, 200, 420, 600}) FillRect(p, x, 0, x + 20, 420, Rgb565(170, 140, 105));
        FillRect(p, 160, 24, 480, 86, Rgb565(110, 20, 26));
        fixtures::DrawText(p, 320, 34, u"GRAND HOTEL", Rgb565(255, 210, 110),
                           Style(38, true, "DejaVu Serif"));
        for (int32_t x : {60, 120, 480, 540})
            for (int32_t y : {110, 230}) {
                // The frame is a block 3 pixels larger on each side than the lit pane painted on
                // it.
                FillRect(p, x - 3, y - 3, x + 33, y + 63, Rgb565(80, 60, 44));
                FillRect(p, x, y, x + 30, y + 60, Rgb565(250, 205, 120));
            }
        FillRect(p, 240, 170, 400, 400, Rgb565(80, 60, 44));
        FillRect(p, 250, 180, 390, 400, Rgb565(60, 35, 20));
        for (int32_t x : {262, 326}) FillRect(p, x, 192, x + 52, 330, Rgb565(240, 200, 120));
        FillRect(p, 318, 180, 322, 400, Rgb565(40, 22, 12));
        FillPolygon(p, {{226.0f, 145.0f}, {414.0f, 145.0f}, {430.0f, 172.0f}, {210.0f, 172.0f}},
                    Rgb565(120, 20, 25));
        for (int32_t x : {222, 418}) {
            FillRect(p, x - 2, 240, x + 2, 262, Rgb565(30, 25, 20));
            FillEllipse(p, float(x), 236.0f, 7.0f, 10.0f, Rgb565(255, 230, 150));
        }
        FillRect(p, 230, 400, 410, 410, Rgb565(150, 150, 150));
        FillRect(p, 220, 410, 420, 420, Rgb565(130, 130, 130));
        FillRect(p, 0, 420, kSlideWidth, kCaptionTop, Rgb565(80, 80, 86));
        // The policeman: a blue uniform, brass buttons, a peaked cap and a baton.
        const uint16_t blue = Rgb565(24, 34, 80), skin = Rgb565(225, 185, 150);
        FillRect(p, 466, 346, 480, 424, blue);
        FillRect(p, 486, 346, 500, 424, blue);
        FillRect(p, 462, 424, 482, 432, Rgb565(10, 10, 10));
        FillRect(p, 484, 424, 504, 432, Rgb565(10, 10, 10));
        FillPolygon(p, {{458.0f, 248.0f}, {508.0f, 248.0f}, {514.0f, 356.0f}, {452.0f, 356.0f}}, blue);
        FillRect(p, 446, 252, 458, 336, blue);
        FillRect(p, 508, 252, 520, 336, blue);
        FillEllipse(p, 452.0f, 340.0f, 6.0f, 6.0f, skin);
        FillEllipse(p, 514.0f, 340.0f, 6.0f, 6.0f, skin);
        // The belt goes over the coat, and the buttons leave a wider gap between 302 and 332 to
        // make room for it.
        FillRect(p, 454, 312, 512, 320, Rgb565(15, 12, 10));
        for (int32_t y : {262, 282, 302, 332}) FillRect(p, 481, y, 485, y + 4, Rgb565(230, 190, 70));
        FillRect(p, 520, 330, 525, 380, Rgb565(70, 40, 20));
        FillRect(p, 476, 236, 490, 250, skin);
        FillEllipse(p, 483.0f, 226.0f, 14.0f, 17.0f, skin);
        // The cap is painted after the head, whose top it covers down to row 214, and the dark
        // peak then overlaps its lower edge.
        FillRect(p, 467, 198, 499, 214, blue);
        FillRect(p, 464, 212, 504, 217, Rgb565(10, 10, 10));
        FillEllipse(p, 483.0f, 205.0f, 4.0f, 4.0f, Rgb565(230, 190, 70));
        DrawCaption(p, u"But at the Grand Hotel's door the police keep watch.");
        slides.push_back(std::move(p));
    }
    return slides;
}

namespace {

}  // namespace

// Both files are made by PakFile and so share one format despite their different extensions. If
// the start picture cannot be written, the slides are not tried.
bool WriteDemoSlideShows(const std::filesystem::path& root, std::string& error)
{
    const std::filesystem::path folder = root / "Data" / "Interface";
    if (!WriteFileBytes(folder / "Start.sxt", fixtures::PakFile({StartPicture()}), error)) return false;
    return WriteFileBytes(folder / "Slideshow_in.pak", fixtures::PakFile(EntrySlides()), error);
}

}  // namespace demo
