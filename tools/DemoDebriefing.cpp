#include "tools/DemoDebriefing.h"

#include <cmath>

#include "game/menus/KTMenuDebriefing.h"
#include "tools/DemoMissionTexts.h"
#include "tools/DemoPictures.h"
#include "tools/FileWriting.h"
#include "tools/FontFiles.h"
#include "tools/WavFiles.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Mix565;
using fixtures::Picture565;
using fixtures::Rgb565;

constexpr uint16_t kButtonW = 140, kButtonH = 32;

// A typewritten report's tab: a manila card with a dark rule along its bottom, in its four
// looks (disabled, normal, lit, pressed).
Picture565 ReportButton(int look)
{
    const uint16_t faces[4] = {Rgb565(120, 112, 96), Rgb565(196, 168, 110), Rgb565(226, 200, 140),
                               Rgb565(150, 124, 76)};
    auto p = fixtures::SolidPicture(kButtonW, kButtonH, faces[look]);
    const uint16_t rim = look == 3 ? Rgb565(250, 236, 200) : Rgb565(70, 52, 30);
    FillRect(p, 0, 0, kButtonW, 1, Mix565(faces[look], 0xFFFF, 0.5f));
    FillRect(p, 0, kButtonH - 3, kButtonW, kButtonH, rim);
    FillRect(p, 0, 0, 1, kButtonH, rim);
    FillRect(p, kButtonW - 1, 0, kButtonW, kButtonH, rim);
    // The punched hole of a file card at its left.
    FillEllipse(p, 9, 14, 3, 3, Mix565(faces[look], 0, 0.55f));
    return p;
}

// A rule between two characters' bands: a thin brass line with a darker shadow under it.
Picture565 Separator()
{
    auto p = fixtures::SolidPicture(420, 3, kKey);
    FillRect(p, 0, 0, 420, 1, Rgb565(200, 164, 90));
    FillRect(p, 0, 1, 420, 2, Rgb565(120, 92, 46));
    FillRect(p, 0, 2, 420, 3, Rgb565(40, 30, 18));
    return p;
}

// The frame of the portraits' column: a dark wooden rail down the page, its inside open.
Picture565 ColumnFrame()
{
    constexpr uint16_t w = 128, h = 568;
    auto p = fixtures::SolidPicture(w, h, kKey);
    FillGradient(p, 0, 0, 6, h, Rgb565(110, 70, 36), Rgb565(60, 36, 18));
    FillRect(p, 6, 0, 8, h, Rgb565(200, 164, 90));
    FillRect(p, 0, h - 4, w, h, Rgb565(60, 36, 18));
    return p;
}

// A promotion's mark: the gang's gold signet ring, the bureau's silver shield with a star.
std::vector<std::string> RankMarks()
{
    auto ring = fixtures::SolidPicture(28, 28, kKey);
    FillEllipse(ring, 14, 14, 12, 12, Rgb565(230, 186, 60));
    FillEllipse(ring, 14, 14, 8, 8, kKey);
    FillRect(ring, 8, 2, 20, 9, Rgb565(180, 30, 40));
    FillRect(ring, 10, 3, 18, 8, Rgb565(230, 60, 70));
    auto shield = fixtures::SolidPicture(28, 28, kKey);
    FillPolygon(shield, {{3, 3}, {25, 3}, {25, 14}, {14, 26}, {3, 14}}, Rgb565(200, 204, 214));
    FillPolygon(
        shield,
        {{14, 6}, {16, 12}, {22, 12}, {17, 15}, {19, 21}, {14, 17}, {9, 21}, {11, 15}, {6, 12}, {12, 12}},
        Rgb565(40, 60, 120));
    return {Record(ring), Record(shield)};
}

std::u16string Printable()
{
    std::u16string codes;
    for (char16_t c = 32; c < 127; ++c) codes += c;
    return codes;
}

}  // namespace

void AddDebriefingResources(fixtures::ResFileBuilder& interface, std::vector<std::u16string>& menu)
{
    std::vector<std::string> buttons;
    for (int look = 0; look < 4; ++look) buttons.push_back(Record(ReportButton(look)));
    interface.States("BTTN", KTMenuDebriefing::kButtonPicture, 0, 0b1111, buttons)
        .Picture(KTMenuDebriefing::kSeparatorPicture, 0, Record(Separator()))
        .Picture(KTMenuDebriefing::kFramePicture, 0, Record(ColumnFrame()))
        .PictureList(KTMenuDebriefing::kRankPicture, 0, RankMarks());
    // Continue, load, save, options and quit are the diary's, the result pages' and the savegame
    // list's words; the standing (350) is mission preparation's, the score (366) the portraits'.
    static const struct {
        size_t id;
        const char16_t* wording;
    } texts[] = {
        {357, u"Civilians harmed: %d"}, {359, u"Rivals killed: %d"},    {358, u"Civilians killed: %d"},
        {360, u"Police killed: %d"},    {362, u"Gangsters killed: %d"}, {361, u"Civilians killed: %d"},
        {363, u"Officers killed: %d"},  {364, u"Blows dealt: %d"},      {409, u"Campaign total: %d"},
        {410, u"Mission reward: %d"},   {411, u"Save bonus: %d"},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, t.wording);
}

std::string DebriefingFontLines() { return "InfoScroll : DemoInfoScroll.fnt , DemoText.fnt\r\n"; }

bool WriteDebriefingFont(const std::filesystem::path& root, std::string& error)
{
    // The promoted character's skills, in gold.
    return fixtures::WriteFileBytes(
        root / "Data/Interface/Fonts/DemoInfoScroll.fnt",
        fixtures::BitmapFontFile(
            fixtures::RenderedFont("DemoInfoScroll", "DejaVu Serif", 14, Rgb565(250, 200, 70), Printable())),
        error);
}

bool WriteDebriefingVoices(const std::filesystem::path& root, std::string& error)
{
    return WriteMissionSounds(
        root, KTMenuDebriefing::kVoiceEnding,
        [](size_t m, const fixtures::WavFormat& format) {
            // An officer's dry report: even syllables at one pitch, a pause after every third,
            // each mission's a little lower.
            std::vector<int16_t> samples;
            const double pitch = 150.0 - 8.0 * double(m);
            for (int32_t syllable = 0; syllable < 9; ++syllable) {
                const uint32_t frames = format.rate / 7;
                for (uint32_t i = 0; i < frames; ++i) {
                    const double t = double(i) / format.rate;
                    const double envelope = std::sin(3.14159265 * double(i) / frames);
                    const double voice =
                        std::sin(6.2831853 * pitch * t) + 0.6 * std::sin(6.2831853 * 3 * pitch * t);
                    samples.push_back(int16_t(6000.0 * envelope * voice));
                }
                samples.insert(samples.end(), format.rate / (syllable % 3 == 2 ? 6 : 25), 0);
            }
            return samples;
        },
        error);
}

}  // namespace demo
