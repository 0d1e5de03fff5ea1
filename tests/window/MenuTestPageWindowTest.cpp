// The menus' test page in its manager's modal loop in a real window: the menu lies over a
// gradient picture, the arrow key has put the keyboard focus on "ok", and the frame read back
// from the window shows "ok" lit, "cancel" in its normal look and the picture around the page.
// Then the pointer rests on the text button, and a later frame shows it lit (its look 2, the
// resource's third picture) with the corners' key left out. The first frame is written beside
// the test as "menu-test-page.ppm". Last a click on the list box's middle row selects it: a later
// frame shows that row in the selected ink and the others in white, beside the scroll bar's
// track and its thumb over the top six of ten lines, and the key list's first row in two columns:
// "action a : " on the left, the key's letter alone in the right column. Two more pages follow
// in the same manager: clicks on a check box, a radio button and a slider's segment show their
// looks; a click on an edit field and two keys show the editing look, the typed glyphs and the
// caret.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuFocusButton.h"
#include "game/ui/KTMenuFocusPicture.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTWidgetEditField.h"
#include "platform/PlatformClock.h"
#include "support/MenuTestPage.h"
#include "support/MenuTestSlider.h"
#include "support/PageDriver.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

struct Rgb {
    int r, g, b;
};

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

Rgb From565(uint16_t c)
{
    return {((c >> 11) & 0x1F) * 255 / 31, ((c >> 5) & 0x3F) * 255 / 63, (c & 0x1F) * 255 / 31};
}

constexpr uint32_t kBackdrop = 50;

// A frame read back from the window, looked at in screen pixels through the letterbox.
struct WindowFrame {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;

    Rgb At(int x, int y) const
    {
        const platform::DisplayRect r = platform::LetterboxRect(w, h, 800, 600);
        const int scale = r.Width() / 800;
        const uint32_t px = pixels[size_t(r.top + y * scale) * w + r.left + x * scale];
        return Rgb{int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF)};
    }
    // A point of a control's picture away from its caption and its keyed corners.
    Rgb Look(const QFControl& c) const
    {
        const QFGeoBoundingBox2D& b = c.Box();
        return At(int(b.min.x) + 8, int(b.min.y) + 8);
    }
};

// A page of the test page's size over the screen as it is, with nothing on it.
class BarePage : public KTMenuKeyboardPage {
public:
    BarePage(KTMenuManager* manager, const std::u16string& name) : KTMenuKeyboardPage(0, manager, -1, 0, 0)
    {
        Create(name, menutest::kPageBox, 1);
    }
};

// A check box "check" and a ring of three radio buttons "radio" down the page's left side over
// the test page's pictures, and a slider "level" of five segments (the resource's segment
// pictures), none in the focus chain.
class ChoicesPage : public BarePage {
public:
    static constexpr int32_t kRadios = 3;
    explicit ChoicesPage(KTMenuManager* manager) : BarePage(manager, u"choices")
    {
        checkBox.SetTextAndPicture(GetManager(), u"check", QFGeoPoint2D(20, 20), uipage::kStatesResource);
        AddChild(&checkBox);
        for (int32_t i = 0; i < kRadios; ++i) {
            radios[i].SetTextAndPicture(GetManager(), u"radio", QFGeoPoint2D(20, 60 + 40 * float(i)),
                                        uipage::kStatesResource);
            radios[i].SetLink(&radios[(i + 1) % kRadios]);
            AddChild(&radios[i]);
        }
        slider.CreateSegments(u"level", QFGeoBoundingBox2D(QFGeoPoint2D(40, 250)), 0,
                              uipage::kSegmentResource, 5);
        AddChild(&slider);
    }
    ~ChoicesPage() override { RemoveChild(nullptr); }

    KTMenuFocusButton checkBox;
    KTMenuFocusButtonEx radios[kRadios];
    menutest::MenuTestSlider slider;
};

// An edit field "edit" (the manager's option fonts) a little wider than the page, and a
// blinking picture "blink" over the test page's four pictures, neither in the focus chain.
class EditPage : public BarePage {
public:
    explicit EditPage(KTMenuManager* manager) : BarePage(manager, u"edit")
    {
        edit.Setup(QFGeoPoint2D(-2, 150), GetManager());
        AddChild(&edit);
        blink.CreateWithResource(u"blink", QFGeoBoundingBox2D(20, 100, 20, 100), 4, uipage::kStatesResource);
        blink.SetBlink(true, 500);
        AddChild(&blink);
    }
    ~EditPage() override { RemoveChild(nullptr); }

    KTWidgetEditField edit;
    KTMenuBlinkPicture blink;
};

}  // namespace

TEST(MenuTestPageWindow, TheFocusedPageReachesTheWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    setenv("MARROWGATE_WINDOWED", "1", 1);
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    platform::SteppedClock clock{50'000'000};
    platform::SetClock(&clock);
    KTApplication::ResetFlags();
    KTApplication::SetActive(true);
    {
        QFDrawManager dm;
        ASSERT_TRUE(dm.GetWindow()->IsOpen());
        dm.Init(800, 600, 1);
        uipage::UiTestPageFiles files;
        fixtures::Picture565 backdrop{800, 600, std::vector<uint16_t>(800 * 600)};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) backdrop.pixels[size_t(y) * 800 + x] = uipage::Gradient(x, y);
        fixtures::ResFileBuilder res;
        res.Picture(kBackdrop, 0, fixtures::PictureRecord(backdrop, 0));
        testsupport::WriteFile(files.dir / "backdrop.res", res.Build());
        ASSERT_TRUE(files.resources->AddResourceFile(files.dir / "backdrop.res"));
        QFThreadedInput input;
        menutest::PageDriver driver(input, clock);
        // The edit field's two option fonts: block glyphs of 4 x 8.
        const std::filesystem::path testDir = std::filesystem::current_path();
        testsupport::CurrentDirIn here(files.dir.Path());
        std::filesystem::create_directories(files.dir.Path() / "data/interface/fonts");
        fixtures::BitmapFontFixture font = fixtures::BlockFont(u" ab", 8, 4);
        for (auto& [code, glyph] : font.glyphs) glyph.leading = glyph.trailing = 0;
        testsupport::WriteFile(files.dir.Path() / "data/interface/fonts/options.fnt",
                               fixtures::BitmapFontFile(font));
        testsupport::WriteFile(
            files.dir.Path() / "data/interface/fonts/options.cfg",
            "MenuOptionsEnabled : options.fnt ,\r\nMenuOptionsDisabled : options.fnt ,\r\n");
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\options.cfg"));

        KTMenuManager manager(0, int32_t(kBackdrop), 0, nullptr, nullptr);
        // Presents the manager's next frame and reads it back from the window.
        auto readBack = [&](KTMenuManager& m, WindowFrame& frame) {
            const uint64_t before = dm.GetWindow()->PresentedCount();
            m.GetUIRoot()->Frame();
            ASSERT_TRUE(dm.GetWindow()->WaitPresented(before + 1, 5000));
            ASSERT_TRUE(dm.GetWindow()->ReadBack(frame.pixels, frame.w, frame.h));
        };

        // Over the manager's background as it is: no picture, no copy of the screen.
        WindowFrame first, hovered, listed;
        {
            menutest::MenuTestPage page(&manager, -1, 0);
            // The pointer's move onto the text button takes the keyboard focus away later.
            uint8_t okFocused = 0;
            int32_t textLook = -1;
            driver.onPass = [&](KTMenuManager& m, uint32_t pass) {
                if (pass == 10) {
                    okFocused = page.ok.focused;
                    readBack(m, first);
                } else if (pass == 20) {
                    textLook = page.text.GetState();
                    readBack(m, hovered);
                } else if (pass == 30) {
                    readBack(m, listed);
                    page.Close();
                }
            };
            std::vector<menutest::PageStep> steps{menutest::PageStep::Wait(),
                                                  menutest::PageStep::Press(QFScanCode::Down)};
            steps.resize(12);
            steps.push_back(menutest::PageStep::PointAt(page.text));
            steps.resize(22);
            steps.push_back(menutest::PageStep::ClickOn(page.list));
            ASSERT_TRUE(driver.Run(page, steps, 40));
            ASSERT_FALSE(listed.pixels.empty());
            ASSERT_FALSE(first.pixels.empty());
            ASSERT_FALSE(hovered.pixels.empty());
            EXPECT_EQ(okFocused, 1);
            const platform::DisplayRect r = platform::LetterboxRect(first.w, first.h, 800, 600);
            ASSERT_GT(r.Width() / 800, 0) << "a window of " << first.w << "x" << first.h;

            std::ofstream ppm(testDir / "menu-test-page.ppm", std::ios::binary | std::ios::trunc);
            ppm << "P6\n800 600\n255\n";
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x) {
                    const Rgb c = first.At(x, y);
                    const char rgb[3] = {char(c.r), char(c.g), char(c.b)};
                    ppm.write(rgb, 3);
                }
            EXPECT_TRUE(bool(ppm));

            // The row of two buttons centred in the page centred on the screen: ok at 294,
            // cancel at 410.
            EXPECT_EQ(page.ok.Box(), QFGeoBoundingBox2D(294, 350, 390, 382));
            EXPECT_EQ(page.cancel.Box(), QFGeoBoundingBox2D(410, 350, 506, 382));
            EXPECT_TRUE(
                Near(first.At(340, 366), From565(uipage::kStateColours[uipage::UiTestButton::Lit]), 9));
            EXPECT_TRUE(
                Near(first.At(460, 366), From565(uipage::kStateColours[uipage::UiTestButton::Normal]), 9));
            for (auto [x, y] : {std::pair{100, 100}, {700, 500}, {400, 200}})
                EXPECT_TRUE(Near(first.At(x, y), From565(uipage::Gradient(x, y)), 9)) << x << "," << y;
            // The text button in the first frame in its normal look (picture 1), then lit.
            EXPECT_EQ(page.text.Box(), QFGeoBoundingBox2D(352, 250, 448, 282));
            EXPECT_TRUE(Near(first.At(400, 266), From565(uipage::kStateColours[1]), 9));
            ASSERT_EQ(hovered.w, first.w);
            ASSERT_EQ(hovered.h, first.h);
            EXPECT_EQ(textLook, 2);
            EXPECT_TRUE(Near(hovered.At(400, 266), From565(uipage::kStateColours[2]), 9));
            EXPECT_TRUE(Near(hovered.At(353, 251), From565(uipage::Gradient(353, 251)), 9));

            // The list box at (300, 290) to (500, 342): row d (the middle one) selected, its
            // glyphs in the selected ink, those of row c above it white; the track at the right
            // edge, red at its top cap, grey in the middle, and the thumb over its upper 0.6.
            ASSERT_EQ(listed.w, first.w);
            ASSERT_EQ(listed.h, first.h);
            EXPECT_EQ(page.list.GetSelection(), 3);
            EXPECT_EQ(page.list.GetSelectedValue(), 3);
            auto inkIn = [&](int top, const Rgb& ink) {
                int count = 0;
                for (int y = top; y < top + 8; ++y)
                    for (int x = 300; x < 340; ++x) count += Near(listed.At(x, y), ink, 9) ? 1 : 0;
                return count;
            };
            const Rgb selected = From565(menutest::kSelectedInk), white = From565(menutest::kTextInk);
            EXPECT_GT(inkIn(314, selected), 0);
            EXPECT_EQ(inkIn(314, white), 0);
            EXPECT_GT(inkIn(306, white), 0);
            EXPECT_EQ(inkIn(306, selected), 0);
            EXPECT_TRUE(Near(listed.At(493, 292), From565(uipage::kScrollbarColours[0]), 9));
            EXPECT_TRUE(Near(listed.At(493, 325), From565(uipage::kScrollbarColours[1]), 9));
            const Rgb thumb = listed.At(497, 305), below = listed.At(497, 325);
            EXPECT_FALSE(Near(thumb, below, 9)) << thumb.r << "," << thumb.g << "," << thumb.b;
            EXPECT_TRUE(Near(below, From565(uipage::kScrollbarColours[1]), 9));

            // The key list at (220, 390) to (580, 446): its text column 352 wide, the right 30 %
            // from 466.4; the letter q (4 pixels) centred there, nothing between the columns.
            EXPECT_EQ(page.keyList.GetRowText(0), u"action a|q");
            auto inkBetween = [&](int left, int right) {
                int count = 0;
                for (int y = 390; y < 398; ++y)
                    for (int x = left; x < right; ++x) count += Near(listed.At(x, y), white, 9) ? 1 : 0;
                return count;
            };
            EXPECT_GT(inkBetween(222, 262), 0);  // "action a"
            EXPECT_EQ(inkBetween(270, 510), 0);
            EXPECT_GT(inkBetween(510, 526), 0);  // "q"
            EXPECT_EQ(inkBetween(526, 572), 0);
        }

        // Chosen: the check box on, the second radio on and the others off, the fourth segment
        // selected beside unselected ones.
        {
            // The last page's click is forgotten: this page's first is no double click.
            manager.GetUIRoot()->Reset();
            ChoicesPage page(&manager);
            WindowFrame chosen;
            std::vector<menutest::PageStep> steps(2);
            for (const QFControl* c : {static_cast<const QFControl*>(&page.checkBox),
                                       static_cast<const QFControl*>(&page.radios[1]),
                                       static_cast<const QFControl*>(&page.slider.At(3))}) {
                steps.push_back(menutest::PageStep::ClickOn(*c));
                steps.push_back(menutest::PageStep::Wait());
            }
            const uint32_t last = uint32_t(steps.size()) + 4;
            driver.onPass = [&](KTMenuManager& m, uint32_t pass) {
                if (pass != last) return;
                readBack(m, chosen);
                page.Close();
            };
            ASSERT_TRUE(driver.Run(page, steps, last + 10));
            ASSERT_FALSE(chosen.pixels.empty());
            EXPECT_EQ(page.checkBox.Box(), QFGeoBoundingBox2D(220, 170, 316, 202));
            EXPECT_EQ(page.slider.Box(), QFGeoBoundingBox2D(240, 400, 560, 432));
            EXPECT_TRUE(page.checkBox.IsOn());
            EXPECT_EQ(page.slider.Selected(), 3);
            EXPECT_TRUE(Near(chosen.Look(page.checkBox), From565(uipage::kStateColours[3]), 9));
            EXPECT_TRUE(Near(chosen.Look(page.radios[0]), From565(uipage::kStateColours[1]), 9));
            EXPECT_TRUE(Near(chosen.Look(page.radios[1]), From565(uipage::kStateColours[3]), 9));
            EXPECT_TRUE(Near(chosen.Look(page.radios[2]), From565(uipage::kStateColours[1]), 9));
            EXPECT_TRUE(Near(chosen.Look(page.slider.At(3)), From565(uipage::kStateColours[2]), 9));
            for (int32_t i : {0, 1, 2, 4})
                EXPECT_TRUE(Near(chosen.Look(page.slider.At(i)), From565(uipage::kStateColours[0]), 9)) << i;
        }

        // Typed: the field in its editing look (3), "ab" from the text box's corner plus the
        // layout's margin (x 210 to 217, rows 312 to 319), the caret after it at the offset
        // (-1, -5): x 208 + 8 - 1, y 310 - 5.
        {
            manager.GetUIRoot()->Reset();
            EditPage page(&manager);
            WindowFrame typed;
            std::vector<menutest::PageStep> steps(2);
            steps.push_back(menutest::PageStep::ClickOn(page.edit));
            steps.push_back(menutest::PageStep::Press(0x1E));  // a
            steps.push_back(menutest::PageStep::Press(0x30));  // b
            const uint32_t last = uint32_t(steps.size()) + 8;
            driver.onPass = [&](KTMenuManager& m, uint32_t pass) {
                if (pass != last) return;
                readBack(m, typed);
                page.Close();
            };
            ASSERT_TRUE(driver.Run(page, steps, last + 10));
            ASSERT_FALSE(typed.pixels.empty());
            EXPECT_EQ(page.edit.Box(), QFGeoBoundingBox2D(198, 300, 602, 324));
            EXPECT_EQ(page.edit.GetLineBuffer().GetText(), u"ab");
            EXPECT_TRUE(page.edit.IsEditing());
            const Rgb field = From565(uipage::kFieldColours[3]);
            EXPECT_TRUE(Near(typed.At(400, 320), field, 9));
            EXPECT_TRUE(Near(typed.At(212, 302), field, 9));  // above the text
            int ink = 0;
            for (int y = 312; y < 320; ++y)
                for (int x = 210; x < 215; ++x) ink += Near(typed.At(x, y), field, 9) ? 0 : 1;
            EXPECT_GT(ink, 8);
            for (int y = 312; y < 320; ++y)
                for (int x = 220; x < 260; ++x) EXPECT_TRUE(Near(typed.At(x, y), field, 9)) << x << "," << y;
            const Rgb caret = From565(uipage::kCaretColour);
            EXPECT_TRUE(Near(typed.At(215, 306), caret, 9));
            EXPECT_TRUE(Near(typed.At(216, 318), caret, 9));
            EXPECT_TRUE(Near(typed.At(217, 306), field, 9));
        }
    }
    KTApplication::ResetFlags();
    platform::SetClock(nullptr);
    QFDrawManager::ClearPixelFormatSetting();
    unsetenv("MARROWGATE_WINDOWED");
}
