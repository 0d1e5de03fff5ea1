#include "tools/DemoDiary.h"

#include "game/data/KTShortBriefingList.h"
#include "game/menus/KTMenuDiary.h"
#include "tools/DemoPictures.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Rgb565;

// A leather-bound button of the diary in its four looks (disabled, normal, lit, pressed), with
// an icon drawn on its left by the caller; the label goes over the rest.
fixtures::Picture565 DiaryButton(uint16_t w, int look)
{
    constexpr uint16_t h = 32;
    const uint16_t faces[4] = {Rgb565(70, 62, 56), Rgb565(96, 58, 34), Rgb565(140, 88, 46),
                               Rgb565(70, 40, 24)};
    auto p = fixtures::SolidPicture(w, h, faces[look]);
    const uint16_t light = look == 3 ? Rgb565(40, 24, 14) : Rgb565(210, 170, 110);
    const uint16_t dark = look == 3 ? Rgb565(210, 170, 110) : Rgb565(40, 24, 14);
    FillRect(p, 0, 0, w, 2, light);
    FillRect(p, 0, 0, 2, h, light);
    FillRect(p, 0, h - 2, w, h, dark);
    FillRect(p, w - 2, 0, w, h, dark);
    // The stitching along the edges.
    for (int x = 6; x < w - 6; x += 6) {
        FillRect(p, x, 4, x + 3, 5, Rgb565(190, 150, 90));
        FillRect(p, x, h - 5, x + 3, h - 4, Rgb565(190, 150, 90));
    }
    return p;
}

enum class Icon { Map, Team, Journal };

void DrawIcon(fixtures::Picture565& p, Icon icon)
{
    if (icon == Icon::Map) {
        // A folded map: three panels with a road across them.
        FillPolygon(p, {{8, 9}, {15, 7}, {15, 25}, {8, 27}}, Rgb565(220, 210, 160));
        FillPolygon(p, {{15, 7}, {22, 9}, {22, 27}, {15, 25}}, Rgb565(190, 180, 130));
        FillPolygon(p, {{22, 9}, {29, 7}, {29, 25}, {22, 27}}, Rgb565(220, 210, 160));
        FillPolygon(p, {{9, 20}, {17, 14}, {24, 18}, {28, 12}, {28, 14}, {24, 20}, {17, 16}, {9, 22}},
                    Rgb565(190, 40, 30));
    } else if (icon == Icon::Team) {
        // Two heads and shoulders.
        for (int cx : {13, 23}) {
            FillEllipse(p, float(cx), 12.0f, 4.0f, 4.0f, Rgb565(230, 200, 160));
            FillEllipse(p, float(cx), 25.0f, 7.0f, 6.0f, Rgb565(40, 40, 60));
        }
        FillRect(p, 5, 26, 32, 29, Rgb565(96, 58, 34));
    } else {
        // An open book with lines of writing.
        FillPolygon(p, {{6, 9}, {18, 11}, {18, 27}, {6, 25}}, Rgb565(240, 232, 210));
        FillPolygon(p, {{18, 11}, {30, 9}, {30, 25}, {18, 27}}, Rgb565(228, 220, 196));
        for (int y = 14; y < 24; y += 3) {
            FillRect(p, 8, y, 16, y + 1, Rgb565(60, 60, 90));
            FillRect(p, 20, y, 28, y + 1, Rgb565(60, 60, 90));
        }
    }
}

std::vector<std::string> ButtonStates(uint16_t w, const Icon* icon)
{
    std::vector<std::string> states;
    for (int look = 0; look < 4; ++look) {
        auto p = DiaryButton(w, look);
        if (icon) DrawIcon(p, *icon);
        states.push_back(Record(p));
    }
    return states;
}

// The journal's sheet: an old notebook page, ruled, with a red margin and a header band in the
// side's colour (the gang's bordeaux, the bureau's navy); the journal's text is written over it
// from 10 pixels in and 40 down.
fixtures::Picture565 JournalSheet(int side)
{
    constexpr uint16_t W = 480, H = 496;
    auto p = fixtures::SolidPicture(W, H, kKey);
    FillRect(p, 4, 4, W, H, Rgb565(40, 30, 24));  // the shadow on the desk
    FillGradient(p, 0, 0, W - 4, H - 4, Rgb565(236, 226, 196), Rgb565(214, 200, 164));
    const uint16_t band = side == 0 ? Rgb565(110, 24, 36) : Rgb565(26, 40, 96);
    FillRect(p, 0, 0, W - 4, 30, band);
    FillRect(p, 0, 30, W - 4, 32, Rgb565(190, 160, 90));
    for (int y = 52; y < H - 12; y += 18) FillRect(p, 6, y, W - 10, y + 1, Rgb565(170, 180, 200));
    FillRect(p, 4, 34, 5, H - 8, Rgb565(200, 80, 80));
    // Holes of the binding along the top.
    for (int x = 40; x < W - 40; x += 60) FillEllipse(p, float(x), 15.0f, 4.0f, 4.0f, Rgb565(40, 30, 24));
    return p;
}

// The short briefings' boxes: done (ticked), open (empty), marked (a star).
std::vector<std::string> BriefingBoxes()
{
    std::vector<std::string> states;
    for (int state : {KTShortBriefingList::kDone, KTShortBriefingList::kOpen, KTShortBriefingList::kMarked}) {
        auto p = fixtures::SolidPicture(16, 16, kKey);
        FillRect(p, 1, 1, 15, 15, Rgb565(230, 220, 190));
        FillRect(p, 1, 1, 15, 2, Rgb565(60, 40, 30));
        FillRect(p, 1, 14, 15, 15, Rgb565(60, 40, 30));
        FillRect(p, 1, 1, 2, 15, Rgb565(60, 40, 30));
        FillRect(p, 14, 1, 15, 15, Rgb565(60, 40, 30));
        if (state == KTShortBriefingList::kDone)
            FillPolygon(p, {{3, 8}, {6, 11}, {13, 3}, {14, 5}, {6, 14}, {2, 10}}, Rgb565(30, 130, 40));
        else if (state == KTShortBriefingList::kMarked)
            FillPolygon(p,
                        {{8, 3},
                         {9.5f, 7},
                         {13, 7},
                         {10, 9.5f},
                         {11, 13},
                         {8, 11},
                         {5, 13},
                         {6, 9.5f},
                         {3, 7},
                         {6.5f, 7}},
                        Rgb565(210, 150, 20));
        states.push_back(Record(p));
    }
    return states;
}

// The map's markers, 9 x 9 with the point they stand for at (4, 7): a dot for an object, a
// pin head for a person (white a civilian, the sides' blue, red and yellow), a square for a
// target (green while intact, grey once used) and a key.
std::vector<std::string> MapMarkers()
{
    std::vector<std::string> states;
    auto pin = [](uint16_t colour) {
        auto p = fixtures::SolidPicture(9, 9, kKey);
        FillEllipse(p, 4.0f, 3.5f, 3.6f, 3.6f, Rgb565(20, 20, 20));
        FillEllipse(p, 4.0f, 3.5f, 2.6f, 2.6f, colour);
        FillPolygon(p, {{3, 6}, {6, 6}, {4.5f, 9}}, Rgb565(20, 20, 20));
        return p;
    };
    auto square = [](uint16_t colour) {
        auto p = fixtures::SolidPicture(9, 9, kKey);
        FillRect(p, 1, 2, 8, 9, Rgb565(20, 20, 20));
        FillRect(p, 2, 3, 7, 8, colour);
        return p;
    };
    auto object = fixtures::SolidPicture(9, 9, kKey);
    FillEllipse(object, 4.0f, 6.0f, 2.5f, 2.5f, Rgb565(20, 20, 20));
    FillEllipse(object, 4.0f, 6.0f, 1.5f, 1.5f, Rgb565(230, 150, 40));
    auto key = fixtures::SolidPicture(9, 9, kKey);
    FillEllipse(key, 2.5f, 4.0f, 2.2f, 2.2f, Rgb565(240, 200, 40));
    FillEllipse(key, 2.5f, 4.0f, 0.9f, 0.9f, kKey);
    FillRect(key, 4, 3, 9, 5, Rgb565(240, 200, 40));
    FillRect(key, 6, 5, 7, 7, Rgb565(240, 200, 40));
    FillRect(key, 8, 5, 9, 7, Rgb565(240, 200, 40));
    for (const auto& p :
         {object, pin(Rgb565(250, 250, 250)), pin(Rgb565(60, 110, 240)), pin(Rgb565(230, 40, 40)),
          pin(Rgb565(250, 220, 40)), square(Rgb565(60, 200, 70)), square(Rgb565(120, 120, 120)), key})
        states.push_back(Record(p));
    return states;
}

// The side's emblem in the diary's corner: the gang's red carnation, the bureau's star.
std::vector<std::string> Emblems()
{
    auto gang = fixtures::SolidPicture(48, 48, kKey);
    FillRect(gang, 22, 24, 26, 46, Rgb565(40, 120, 40));
    for (int i = 0; i < 6; ++i)
        FillEllipse(gang, 24.0f + float((i % 3) - 1) * 7.0f, 16.0f + float(i / 3) * 6.0f, 7.0f, 6.0f,
                    Rgb565(200, 20, 40));
    auto bureau = fixtures::SolidPicture(48, 48, kKey);
    FillEllipse(bureau, 24, 24, 22, 22, Rgb565(200, 170, 60));
    FillPolygon(
        bureau,
        {{24, 6}, {29, 19}, {42, 19}, {31, 27}, {35, 41}, {24, 32}, {13, 41}, {17, 27}, {6, 19}, {19, 19}},
        Rgb565(30, 50, 110));
    return {Record(gang), Record(bureau)};
}

}  // namespace

void AddDiaryResources(fixtures::ResFileBuilder& interface, std::vector<std::u16string>& menu)
{
    const Icon map = Icon::Map, team = Icon::Team, journal = Icon::Journal;
    interface.States("BTTN", KTMenuDiary::kButtonPicture, 0, 0b1111, ButtonStates(128, nullptr))
        .States("BTTN", KTMenuDiary::kMapButtonPicture, 0, 0b1111, ButtonStates(150, &map))
        .States("BTTN", KTMenuDiary::kTeamButtonPicture, 0, 0b1111, ButtonStates(150, &team))
        .States("BTTN", KTMenuDiary::kJournalButtonPicture, 0, 0b1111, ButtonStates(150, &journal))
        .Picture(KTMenuDiary::kJournalPicture[0], 0, Record(JournalSheet(0)))
        .Picture(KTMenuDiary::kJournalPicture[1], 0, Record(JournalSheet(1)))
        .PictureList(KTShortBriefingList::kValuePicture, 0, BriefingBoxes())
        .PictureList(KTMenuDiary::kMarkerPicture, 0, MapMarkers())
        .PictureList(KTMenuDiary::kEmblemPicture, 0, Emblems());
    static const struct {
        int32_t id;
        const char* wording;
    } texts[] = {
        // Load (10), save (11) and options (12) are the result pages', the savegame list's and the
        // title's words.
        {KTMenuDiary::kResumeText, "Resume"},
        {KTMenuDiary::kRestartText, "Restart"},
        {KTMenuDiary::kQuitText, "Quit"},
        {KTMenuDiary::kTeamButtonText, "Team"},
        {KTMenuDiary::kMapButtonText, "Map"},
        {KTMenuDiary::kJournalButtonText, "Journal"},
        {KTMenuDiary::kQuitQuestion, "Back to the title menu?"},  // the map asks it too
        {KTMenuDiary::kEmptyJournalText, "Nothing written yet."},
        {KTShortBriefingList::kStandingLineSide0, "Keep the family's name out of the papers."},
        {KTShortBriefingList::kStandingLineSide1, "Bring them in alive; the law is on our side."},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, size_t(t.id), fixtures::Utf16(t.wording));
}

std::string DiaryFontLines()
{
    // The journal is written in black ink on its sheet.
    return "Diary : DemoBlack.fnt , DemoTextBlack.fnt\r\n"
           "ActiveShortBriefing : Demo.fnt , DemoText.fnt\r\n"
           "InactiveShortBriefing : DemoGrey.fnt , DemoTextGrey.fnt\r\n";
}

}  // namespace demo
