#include "tools/DemoOptions.h"

#include "game/menus/KTMenuGraphics.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::FillRect;
using fixtures::Rgb565;

// A dark workbench of the projection room: the title's band at the top, a framed board on
// the left where the page writes its labels and choices in the light menu face, and at the top
// right the screen the options are about, a monitor showing a street at night; the lower right
// stays plain for the page's column of buttons.
fixtures::Picture565 Backdrop()
{
    constexpr int W = 800, H = 600;
    auto p = fixtures::SolidPicture(W, H, 0);
    FillGradient(p, 0, 0, W, H, Rgb565(46, 34, 26), Rgb565(22, 16, 12));
    // The board, with a brass edge, below the band where the page writes its title.
    FillRect(p, 20, 40, 640, 580, Rgb565(150, 120, 60));
    FillRect(p, 24, 44, 636, 576, Rgb565(30, 34, 40));
    FillGradient(p, 28, 48, 632, 572, Rgb565(38, 44, 52), Rgb565(24, 28, 34));
    // Thin rules under the two labels.
    for (int y : {96, 246}) FillRect(p, 60, y, 580, y + 1, Rgb565(90, 80, 60));
    // The monitor: a bezel, its screen with a skyline under the moon, and a foot.
    FillRect(p, 672, 40, 788, 130, Rgb565(70, 70, 74));
    FillRect(p, 678, 46, 782, 124, Rgb565(20, 26, 60));
    FillEllipse(p, 760, 60, 7, 7, Rgb565(240, 236, 200));
    const int roofs[] = {100, 84, 92, 70, 88, 78, 96, 86};
    for (int i = 0; i < 8; ++i) {
        const int x0 = 678 + i * 13;
        FillRect(p, x0, roofs[i], x0 + 12, 124, Rgb565(10, 12, 24));
        for (int wy = roofs[i] + 4; wy < 120; wy += 8)
            if ((wy / 8 + i) % 3 != 0) FillRect(p, x0 + 4, wy, x0 + 7, wy + 3, Rgb565(230, 200, 90));
    }
    FillRect(p, 722, 130, 738, 146, Rgb565(60, 60, 64));
    FillRect(p, 700, 146, 760, 152, Rgb565(80, 80, 84));
    return p;
}

}  // namespace

void AddOptionsPictures(fixtures::ResFileBuilder& interface)
{
    interface.Picture(KTMenuGraphics::kBackground, 0, fixtures::PictureRecord(Backdrop(), 2));
}

void AddOptionsTexts(std::vector<std::u16string>& menu)
{
    static const struct {
        size_t id;
        const char16_t* wording;
    } texts[] = {
        {15, u"OK"},
        {16, u"Cancel"},
        {17, u"Back"},
        {18, u"Graphics"},
        {19, u"Sound"},
        {20, u"Keys"},
        {31, u"Options"},
        {32, u"Graphics"},
        {42, u"Processor"},
        {43, u"Memory"},
        {44, u"MB"},
        {45, u"MHz"},
        {46, u"Screen size"},
        {47, u"800 x 600"},
        {48, u"1024 x 768"},
        {49, u"Details"},
        {50, u"Detailed characters"},
        {51, u"Extra details"},
        {52, u"Faint effects"},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, t.wording);
}

}  // namespace demo
