#include "tools/DemoKeysAndSound.h"

#include "game/menus/KTMenuSound.h"
#include "tools/DemoPictures.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"

namespace demo {

namespace {

using fixtures::FillRect;
using fixtures::Rgb565;

constexpr uint16_t kStepW = 24, kStepH = 20;

// One segment of a level bar, a gap to its right: a dark rim around its fill, the fill's top
// half lighter as if lit from above.
fixtures::Picture565 Segment(uint16_t rim, uint16_t fill, uint16_t shine)
{
    auto p = fixtures::SolidPicture(kStepW, kStepH, kKey);
    FillRect(p, 1, 2, kStepW - 3, kStepH - 2, rim);
    FillRect(p, 3, 4, kStepW - 5, kStepH - 4, fill);
    FillRect(p, 3, 4, kStepW - 5, kStepH / 2, shine);
    return p;
}

}  // namespace

void AddSoundStepPictures(fixtures::ResFileBuilder& interface)
{
    // Locked, idle, under the pointer, pressed; then the same three for the chosen level, in
    // amber.
    const fixtures::Picture565 looks[] = {
        Segment(Rgb565(40, 40, 40), Rgb565(60, 60, 60), Rgb565(70, 70, 70)),
        Segment(Rgb565(30, 40, 60), Rgb565(60, 80, 120), Rgb565(80, 100, 140)),
        Segment(Rgb565(50, 60, 90), Rgb565(100, 130, 190), Rgb565(130, 160, 215)),
        Segment(Rgb565(70, 80, 110), Rgb565(170, 200, 250), Rgb565(215, 230, 255)),
        Segment(Rgb565(90, 60, 10), Rgb565(200, 140, 30), Rgb565(225, 170, 60)),
        Segment(Rgb565(110, 75, 15), Rgb565(235, 175, 50), Rgb565(250, 205, 100)),
        Segment(Rgb565(130, 90, 20), Rgb565(255, 220, 90), Rgb565(255, 240, 170)),
    };
    std::vector<std::string> records;
    for (const auto& look : looks) records.push_back(fixtures::PictureRecord(look, 2));
    interface.PictureList(uint32_t(KTMenuSound::kStepPicture), 0, records);
}

void AddKeysAndSoundTexts(std::vector<std::u16string>& menu)
{
    static const struct {
        size_t id;
        const char16_t* wording;
    } texts[] = {
        {15, u"OK"},        {16, u"Cancel"},       {21, u"First key set"}, {22, u"Second key set"},
        {23, u"My keys"},   {33, u"Sound"},        {53, u"Stereo sound"},  {54, u"3-D sound (EAX)"},
        {55, u"3-D sound"}, {56, u"High quality"}, {57, u"Low quality"},   {58, u"Effects"},
        {59, u"Dialogues"}, {60, u"Music"},        {61, u"Speech"},        {62, u"Ambience"},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, t.wording);
}

}  // namespace demo
