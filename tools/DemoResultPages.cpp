/*
 * Paints the newspaper, its photos, the result panel and the button faces as 565 pictures, and
 * makes the fonts, words and voices that go with them. Drawing functions return a Picture565
 * painted back to front, so a later shape hides an earlier one; Record turns it into resource
 * bytes, which AddResultPagePictures gives to the builder under fixed ids. The photos share one
 * backdrop. Texts, font lines, font files and sounds come from separate functions that share no
 * state and can run in any order.
 */
#include "tools/DemoResultPages.h"

#include <algorithm>
#include <cmath>

#include "tools/DemoMissionTexts.h"
#include "tools/FileWriting.h"
#include "tools/FontFiles.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"
#include "tools/WavFiles.h"

namespace demo {

using fixtures::WriteFileBytes;

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Picture565;
using fixtures::Rgb565;

// In 565 form this is green 62 of 63 without red or blue, so a shape painted in exactly this value
// would turn transparent too.
constexpr uint16_t kKey = 0x07C0;  // pure green: transparent on every created surface
// The pixels of the paper's picture that darken what lies below: its drop shadow.
constexpr uint16_t kShadowMarker = 31;

constexpr int32_t kPaperWidth = 700, kPaperHeight = 500, kShadow = 10;
// The photo's area on the paper is also the size of the photos themselves, but their scenes are
// drawn at fixed coordinates and do not scale with it.
constexpr int32_t kPhotoX = 408, kPhotoY = 229, kPhotoWidth = 250, kPhotoHeight = 180;
constexpr int32_t kButtonWidth = 48, kButtonHeight = 40;

std::string Record(const Picture565& p) { return fixtures::PictureRecord(p, 0); }

// Grey strokes standing for a column of small print.
void PrintLines(Picture565& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t ink)
{
    int32_t line = 0;
    // Strokes are 3 pixels high and 8 apart, and one that would not fit whole above y1 is left
    // out: from 238 to 478 there are 30, the last at 470.
    for (int32_t y = y0; y + 3 <= y1; y += 8, ++line) {
        // Each paragraph's last line stops short.
        const int32_t end = line % 7 == 6 ? x0 + (x1 - x0) * 3 / 5 : x1 - (line * 13 % 17);
        // Ordinary strokes stop 0 to 16 pixels short of x1 in a repeatable pattern: stroke 1 loses
        // 13, stroke 2 loses 9 (26 % 17).
        FillRect(p, x0, y, end, y + 3, ink);
    }
}

// The front page: a masthead over a rule, the headline's band left free for the page's font,
// columns of print and the photo's frame, lying on a soft shadow.
Picture565 Paper()
{
    Picture565 p = fixtures::SolidPicture(kPaperWidth + kShadow, kPaperHeight + kShadow, kKey);
    // The shadow lies under the sheet, shifted by kShadow both ways; the sheet painted next leaves
    // only a strip of it at the right and bottom. The corners that neither covers keep the key
    // colour.
    FillRect(p, kShadow, kShadow, kPaperWidth + kShadow, kPaperHeight + kShadow, kShadowMarker);
    const uint16_t paper = Rgb565(236, 228, 206), ink = Rgb565(30, 26, 22), print = Rgb565(150, 142, 126);
    FillRect(p, 0, 0, kPaperWidth, kPaperHeight, paper);
    // The paper yellows towards its edges.
    for (int32_t i = 0; i < 6; ++i) {
        // Ring i lies i pixels in and is mixed i / 6 of the way to the paper: ring 0 is the pure
        // edge tone, ring 5 is nearly paper.
        const uint16_t edge = fixtures::Mix565(Rgb565(205, 192, 160), paper, float(i) / 6.0f);
        FillRect(p, i, i, kPaperWidth - i, i + 1, edge);
        FillRect(p, i, kPaperHeight - 1 - i, kPaperWidth - i, kPaperHeight - i, edge);
        FillRect(p, i, i, i + 1, kPaperHeight - i, edge);
        FillRect(p, kPaperWidth - 1 - i, i, kPaperWidth - i, kPaperHeight - i, edge);
    }
    fixtures::TextStyle masthead{"DejaVu Serif", 46, true, true};
    fixtures::DrawText(p, kPaperWidth / 2, 18, u"THE MARROWGATE HERALD", ink, masthead);
    FillRect(p, 30, 74, kPaperWidth - 30, 77, ink);
    fixtures::TextStyle small{"DejaVu Serif", 12, false, false};
    fixtures::DrawText(p, 34, 78, u"LATE CITY EDITION", ink, small);
    fixtures::DrawText(p, kPaperWidth - 150, 78, u"PRICE TWO CENTS", ink, small);
    FillRect(p, 30, 92, kPaperWidth - 30, 93, ink);
    FillRect(p, 30, 226, kPaperWidth - 30, 227, ink);
    // Two columns beside the photo, one under it.
    PrintLines(p, 40, 238, 210, 478, print);
    FillRect(p, 218, 236, 219, 480, print);
    PrintLines(p, 228, 238, 396, 478, print);
    // The frame is a solid block 3 pixels larger on each side, and the fill painted over it leaves
    // only its border, so the two must stay in this order.
    FillRect(p, kPhotoX - 3, kPhotoY - 3, kPhotoX + kPhotoWidth + 3, kPhotoY + kPhotoHeight + 3, ink);
    FillRect(p, kPhotoX, kPhotoY, kPhotoX + kPhotoWidth, kPhotoY + kPhotoHeight, Rgb565(120, 110, 95));
    PrintLines(p, kPhotoX, kPhotoY + kPhotoHeight + 12, kPhotoX + kPhotoWidth, 478, print);
    return p;
}

// Sepia tones from dark (0) to light (1).
uint16_t Sepia(float t) { return fixtures::Mix565(Rgb565(48, 34, 22), Rgb565(226, 206, 168), t); }

// The sky darkens down to the horizon at row 120 and flat ground fills the rest; each scene is
// then painted over both.
Picture565 PhotoBase()
{
    Picture565 p = fixtures::SolidPicture(kPhotoWidth, kPhotoHeight, Sepia(0.5f));
    FillGradient(p, 0, 0, kPhotoWidth, 120, Sepia(0.85f), Sepia(0.6f));
    FillRect(p, 0, 120, kPhotoWidth, kPhotoHeight, Sepia(0.35f));
    return p;
}

// Squares of step / 2 pixels repeat every step pixels both ways, with (x0, y0) as the first one's
// corner; a count of 0 draws nothing.
void Windows(Picture565& p, int32_t x0, int32_t y0, int32_t columns, int32_t rows, int32_t step,
             uint16_t colour)
{
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            FillRect(p, x0 + c * step, y0 + r * step, x0 + c * step + step / 2, y0 + r * step + step / 2,
                     colour);
}

// The photo of no particular mission: the city's roofs.
Picture565 CityPhoto()
{
    Picture565 p = PhotoBase();
    const int32_t heights[] = {60, 90, 50, 110, 70, 95, 55, 80};
    for (int32_t i = 0; i < 8; ++i)
        FillRect(p, i * 32, 125 - heights[i], i * 32 + 28, 125, Sepia(0.2f + 0.03f * float(i % 3)));
    // The number of rows follows the height: a house of 110 gets 110 / 12 = 9 rows, starting at
    // row 23 and ending at 91, well above the ground at 125.
    for (int32_t i = 0; i < 8; ++i)
        Windows(p, i * 32 + 4, 125 - heights[i] + 8, 3, heights[i] / 12, 8, Sepia(0.7f));
    return p;
}

// The Grand Hotel: a tall front of lit windows under its sign, a car at the door.
Picture565 HotelPhoto()
{
    Picture565 p = PhotoBase();
    FillRect(p, 60, 22, 190, 130, Sepia(0.22f));
    FillRect(p, 52, 16, 198, 24, Sepia(0.15f));
    Windows(p, 70, 34, 7, 10, 16, Sepia(0.8f));
    FillRect(p, 110, 104, 140, 130, Sepia(0.1f));
    FillRect(p, 84, 4, 166, 16, Sepia(0.1f));
    fixtures::DrawText(p, 125, 4, u"HOTEL", Sepia(0.9f), {"DejaVu Sans", 11, true, true});
    FillRect(p, 150, 140, 220, 158, Sepia(0.12f));
    FillRect(p, 162, 128, 204, 142, Sepia(0.12f));
    FillEllipse(p, 164, 160, 8, 8, Sepia(0.05f));
    FillEllipse(p, 208, 160, 8, 8, Sepia(0.05f));
    return p;
}

// The factory: saw-tooth roofs, two chimneys and their smoke, the forced gate.
Picture565 FactoryPhoto()
{
    Picture565 p = PhotoBase();
    for (int32_t i = 0; i < 5; ++i)
        FillPolygon(p, {{20.0f + 40 * i, 80.0f}, {60.0f + 40 * i, 60.0f}, {60.0f + 40 * i, 80.0f}},
                    Sepia(0.18f));
    FillRect(p, 20, 80, 220, 130, Sepia(0.25f));
    FillRect(p, 40, 20, 52, 80, Sepia(0.15f));
    FillRect(p, 180, 30, 192, 80, Sepia(0.15f));
    // Each puff drifts right, rises and grows: the first chimney's go from (50, 14) with radii 9
    // and 6 to (86, 5) with radii 15 and 9.
    for (int32_t i = 0; i < 4; ++i) {
        FillEllipse(p, 50.0f + 12 * i, 14.0f - 3 * i, 9.0f + 2 * i, 6.0f + i, Sepia(0.55f));
        FillEllipse(p, 190.0f + 10 * i, 24.0f - 3 * i, 8.0f + 2 * i, 5.0f + i, Sepia(0.55f));
    }
    Windows(p, 30, 90, 12, 1, 16, Sepia(0.6f));
    // The gate's two wings, one thrown open.
    FillRect(p, 100, 108, 118, 130, Sepia(0.08f));
    FillPolygon(p, {{122.0f, 108.0f}, {146.0f, 116.0f}, {146.0f, 138.0f}, {122.0f, 130.0f}}, Sepia(0.08f));
    return p;
}

// The docks: a crane over a moored boat on the black water, crates on the quay.
Picture565 PortPhoto()
{
    Picture565 p = PhotoBase();
    FillRect(p, 0, 118, kPhotoWidth, kPhotoHeight, Sepia(0.15f));
    for (int32_t y = 124; y < kPhotoHeight; y += 9)
        FillRect(p, 10 + (y * 7) % 40, y, 70 + (y * 7) % 40, y + 1, Sepia(0.45f));
    FillPolygon(p, {{90.0f, 104.0f}, {230.0f, 104.0f}, {214.0f, 126.0f}, {104.0f, 126.0f}}, Sepia(0.08f));
    FillRect(p, 140, 86, 180, 104, Sepia(0.2f));
    FillRect(p, 160, 66, 166, 86, Sepia(0.1f));
    FillRect(p, 30, 20, 36, 118, Sepia(0.1f));
    FillPolygon(p, {{30.0f, 20.0f}, {36.0f, 20.0f}, {150.0f, 36.0f}, {150.0f, 40.0f}}, Sepia(0.1f));
    FillRect(p, 140, 40, 141, 80, Sepia(0.1f));
    FillRect(p, 132, 80, 150, 92, Sepia(0.3f));
    // Quay and crates are painted after the crane's mast, so they hide its foot from row 90 down.
    FillRect(p, 0, 100, 60, 118, Sepia(0.3f));
    FillRect(p, 6, 86, 26, 100, Sepia(0.4f));
    FillRect(p, 30, 90, 50, 100, Sepia(0.25f));
    return p;
}

// The house on Rue Basse: narrow floors, shutters, the lamp by the door.
Picture565 HousePhoto()
{
    Picture565 p = PhotoBase();
    FillRect(p, 70, 30, 180, 130, Sepia(0.28f));
    FillPolygon(p, {{62.0f, 32.0f}, {125.0f, 6.0f}, {188.0f, 32.0f}}, Sepia(0.12f));
    Windows(p, 84, 42, 4, 4, 22, Sepia(0.75f));
    // The door comes after the windows because it covers part of their lowest row, at 108 to 119.
    FillRect(p, 112, 104, 136, 130, Sepia(0.08f));
    FillEllipse(p, 148, 104, 7, 9, Sepia(0.95f));
    FillRect(p, 147, 92, 149, 96, Sepia(0.05f));
    FillRect(p, 0, 130, kPhotoWidth, 134, Sepia(0.2f));
    return p;
}

// A button face: the state picks the colour and the bevel; the function's mark sits in its
// upper left corner, clear of the label.
using Mark = IconMark;
// State 0 is grey whatever the face, 1 is the plain face, and 2 and 3 are both the face mixed 35%
// towards white. Only state 3 swaps the light and dark edges, which makes the button look pushed
// in.
Picture565 IconButton(Mark mark, uint16_t face, int32_t state)
{
    const uint16_t body = state == 0   ? Rgb565(90, 90, 90)
                          : state == 1 ? face
                                       : fixtures::Mix565(face, Rgb565(255, 255, 255), 0.35f);
    Picture565 p = fixtures::SolidPicture(kButtonWidth, kButtonHeight, body);
    const uint16_t light = Rgb565(240, 235, 220), dark = Rgb565(20, 20, 24);
    const bool pressed = state == 3;
    FillRect(p, 0, 0, kButtonWidth, 2, pressed ? dark : light);
    FillRect(p, 0, 0, 2, kButtonHeight, pressed ? dark : light);
    FillRect(p, 0, kButtonHeight - 2, kButtonWidth, kButtonHeight, pressed ? light : dark);
    FillRect(p, kButtonWidth - 2, 0, kButtonWidth, kButtonHeight, pressed ? light : dark);
    // The ink is derived from the body, so the mark darkens or lightens with the state and stays
    // visible on the grey face too.
    const uint16_t ink = fixtures::Mix565(body, dark, 0.55f);
    switch (mark) {
        case Mark::Tick:
            FillPolygon(
                p, {{4.0f, 8.0f}, {7.0f, 5.0f}, {9.0f, 8.0f}, {15.0f, 2.0f}, {17.0f, 5.0f}, {9.0f, 12.0f}},
                ink);
            break;
        case Mark::Arrow:
            FillEllipse(p, 10.0f, 8.0f, 6.0f, 6.0f, ink);
            // A disc in the body's colour turns the first one into a ring, and the triangle at its
            // top makes that a turning arrow.
            FillEllipse(p, 10.0f, 8.0f, 3.5f, 3.5f, body);
            FillPolygon(p, {{12.0f, 0.0f}, {18.0f, 3.0f}, {12.0f, 6.0f}}, ink);
            break;
        case Mark::Folder:
            FillRect(p, 4, 4, 10, 6, ink);
            FillRect(p, 4, 6, 18, 14, ink);
            break;
        case Mark::Cross:
            FillPolygon(p, {{4.0f, 4.0f}, {6.0f, 2.0f}, {16.0f, 12.0f}, {14.0f, 14.0f}}, ink);
            FillPolygon(p, {{14.0f, 2.0f}, {16.0f, 4.0f}, {6.0f, 14.0f}, {4.0f, 12.0f}}, ink);
            break;
    }
    return p;
}

// The result page's panel: a report sheet on a dark ground, a stamp in its corner.
Picture565 ResultPanel()
{
    constexpr int32_t w = 496, h = 463;
    Picture565 p = fixtures::SolidPicture(w, h, Rgb565(34, 30, 36));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The distance to the nearest border picks the colour: 0 and 1 give the bright rim, 2
            // to 5 the darker band, and from 6 on the ground stays as it is.
            const int32_t edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            if (edge < 2)
                p.pixels[size_t(y) * w + x] = Rgb565(200, 170, 110);
            else if (edge < 6)
                p.pixels[size_t(y) * w + x] = Rgb565(70, 58, 50);
        }
    FillGradient(p, 36, 40, w - 36, 372, Rgb565(60, 50, 46), Rgb565(40, 34, 34));
    FillRect(p, 50, 84, w - 50, 86, Rgb565(170, 140, 90));
    FillEllipse(p, w - 70.0f, 58.0f, 24.0f, 24.0f, Rgb565(150, 40, 40));
    // The inner disc has the gradient's top tone, so the red one beneath shows as a ring 5 pixels
    // wide.
    FillEllipse(p, w - 70.0f, 58.0f, 19.0f, 19.0f, Rgb565(60, 50, 46));
    fixtures::DrawText(p, w - 70, 52, u"FILED", Rgb565(150, 40, 40), {"DejaVu Sans", 10, true, true});
    FillRect(p, 36, 376, w - 36, 378, Rgb565(170, 140, 90));
    return p;
}

std::u16string Printable()
{
    std::u16string codes;
    for (char16_t c = 32; c < 127; ++c) codes += c;
    return codes;
}

}  // namespace

// The position in the returned list is the state number that IconButton draws.
std::vector<std::string> IconButtonStates(IconMark mark, uint16_t face)
{
    std::vector<std::string> states;
    for (int32_t s = 0; s < 4; ++s) states.push_back(Record(IconButton(mark, face, s)));
    return states;
}

// The order of the photos in 294 is their state number: city 0, hotel 1, factory 2, docks 3, house
// 4. A new photo belongs at the end, or the numbers after it shift and missions show another's
// photo.
void AddResultPagePictures(fixtures::ResFileBuilder& interface)
{
    interface.Picture(293, 0, Record(Paper()))
        .PictureList(294, 0,
                     {Record(CityPhoto()), Record(HotelPhoto()), Record(FactoryPhoto()), Record(PortPhoto()),
                      Record(HousePhoto())})
        .Picture(295, 0, Record(ResultPanel()))
        .States("BTTN", 282, 0, 0b1111, IconButtonStates(IconMark::Tick, Rgb565(60, 110, 70)))
        .States("BTTN", 296, 0, 0b1111, IconButtonStates(IconMark::Folder, Rgb565(60, 80, 130)))
        .States("BTTN", 297, 0, 0b1111, IconButtonStates(IconMark::Arrow, Rgb565(140, 100, 40)));
}

void AddResultPageTexts(std::vector<std::u16string>& menu)
{
    const struct {
        size_t id;
        const char16_t* wording;
    } texts[] = {{10, u"Load"}, {29, u"Mission report"}, {211, u"OK"}, {215, u"Retry"}};
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, t.wording);
}

// Of the files named here WriteResultPageFonts makes only DemoHeadline.fnt and DemoTitle.fnt; a
// renamed file must change in both places.
std::string ResultPageFontLines()
{
    return "Newspaper : DemoHeadline.fnt , DemoTextBlack.fnt\r\n"
           "MissionTitle : DemoTitle.fnt , DemoText.fnt\r\n"
           "PopupScroll : Demo.fnt , DemoText.fnt\r\n";
}

// The title font is not attempted once the headline font fails, so the error tells of the first
// failure.
bool WriteResultPageFonts(const std::filesystem::path& root, std::string& error)
{
    const std::filesystem::path folder = root / "Data/Interface/Fonts";
    return WriteFileBytes(folder / "DemoHeadline.fnt",
                          fixtures::BitmapFontFile(fixtures::RenderedFont("DemoHeadline", "DejaVu Serif", 30,
                                                                          Rgb565(20, 16, 12), Printable())),
                          error) &&
           WriteFileBytes(folder / "DemoTitle.fnt",
                          fixtures::BitmapFontFile(fixtures::RenderedFont(
                              "DemoTitle", "Arial", 22, Rgb565(235, 200, 120), Printable())),
                          error);
}

bool WriteNewspaperVoices(const std::filesystem::path& root, std::string& error)
{
    return WriteMissionSounds(
        root, "_newspaper.wav",
        [](size_t m, const fixtures::WavFormat& format) {
            // A news crier's phrase: syllables of falling pitch with short breaths between them,
            // each mission's a little higher.
            std::vector<int16_t> samples;
            const double base = 180.0 + 20.0 * double(m);
            for (int32_t syllable = 0; syllable < 9; ++syllable) {
                // Syllables 2, 5 and 8 last a fifth of a second, the others an eighth: at a rate
                // of 22050 that is 4410 and 2756 frames.
                const uint32_t frames = format.rate / (syllable % 3 == 2 ? 5 : 8);
                // For mission 0 the pitch falls from 225 Hz at the first syllable to 167.4 Hz at
                // the ninth.
                const double pitch = base * (1.25 - 0.04 * syllable);
                for (uint32_t i = 0; i < frames; ++i) {
                    const double t = double(i) / format.rate;
                    // Half a sine wave lifts each syllable from silence and brings it back, so it
                    // meets the pause after it without a click.
                    const double envelope = std::sin(3.14159265 * double(i) / frames);
                    const double voice = std::sin(6.2831853 * pitch * t) +
                                         0.5 * std::sin(6.2831853 * 2 * pitch * t) +
                                         0.25 * std::sin(6.2831853 * 3 * pitch * t);
                    // The three partials add up to at most 1.75, so a sample stays within 12250
                    // either way and the cast to 16 bits cannot overflow.
                    samples.push_back(int16_t(7000.0 * envelope * voice));
                }
                samples.insert(samples.end(), format.rate / 20, 0);
            }
            return samples;
        },
        error);
}

}  // namespace demo
