// The message box run as a player runs it: its keys and buttons, its layout over the background
// picture, the message's wrapping and alignment, the file layer's retry question and the quick
// load's question over the running mission.
#include "game/menus/KTMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/menus/KTMissionPageServices.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "platform/PlatformInput.h"
#include "support/PageDriver.h"
#include "support/SurfacePixels.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

using menutest::PageStep;

constexpr uint16_t kPanelWidth = 400, kPanelHeight = 200;
constexpr uint16_t kButtonWidth = 96, kButtonHeight = 32;
constexpr uint16_t kPanelColour = 0x0010, kInk = 0xFFFF;
constexpr int kGlyphHeight = 8;
constexpr uint32_t kMissingPicture = 253;

fixtures::Picture565 Plain(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}

// Picture 252 a plain panel, 167 four plain button states, the menu texts 171, 209 and 210, and
// the "Loading" font: block glyphs 4 x 8, every pixel of the ink, its space blank.
class KTMessageBoxTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        menutest::MenuScreenTest::SetUp();
        const std::filesystem::path root = files->dir.Path();
        fixtures::ResFileBuilder res;
        std::vector<std::string> states;
        for (uint16_t colour : {0x4208, 0x8410, 0xC618, 0x2104})
            states.push_back(fixtures::PictureRecord(Plain(kButtonWidth, kButtonHeight, colour), 0));
        res.States("BTTN", KTMessageBox::kButtonPicture, 0, 0b1111, states)
            .Picture(KTMessageBox::kPicture, 0,
                     fixtures::PictureRecord(Plain(kPanelWidth, kPanelHeight, kPanelColour), 0));
        std::vector<std::u16string> texts(211, u"text");
        texts[171] = u"load another mission";
        texts[209] = u"yes";
        texts[210] = u"no";
        res.Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(root / "box.res", res.Build());
        // The input's cursor keeps the resource manager it was made with: both are made again.
        driver.reset();
        input.reset();
        files->resources.reset();
        files->resources = std::make_unique<QFResourceManager>();
        ASSERT_TRUE(files->resources->AddResourceFile(root / "box.res"));
        input = std::make_unique<QFThreadedInput>();
        driver = std::make_unique<menutest::PageDriver>(*input, clock);

        here = std::make_unique<testsupport::CurrentDirIn>(root);
        std::filesystem::create_directories(root / "data/interface/fonts");
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz", 8, 4);
        for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
        for (uint16_t& pixel : spec.picture.pixels) pixel = kInk;
        // The space's cell is the first: blank, so that the words stand apart.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) spec.picture.pixels[size_t(y) * spec.picture.width + x] = 0;
        testsupport::WriteFile(root / "data/interface/fonts/box.fnt", fixtures::BitmapFontFile(spec));
        testsupport::WriteFile(root / "data/interface/fonts/box.cfg",
                               "Loading : box.fnt ,\r\nMenuButtonEnabled : box.fnt ,\r\n"
                               "MenuButtonDisabled : box.fnt ,\r\n");
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\box.cfg"));
    }
    void TearDown() override
    {
        KTMenuManager::SetPassHook(nullptr);
        SetFileNotFoundCallback(nullptr);
        here.reset();
        menutest::MenuScreenTest::TearDown();
    }

    // Every fifth pass of whatever loop runs, the next key of the list is pressed; a loop still
    // running after them all is closed, with a failure.
    void PressInTurn(std::vector<uint32_t> keys)
    {
        KTMenuManager::SetPassHook([this, keys, pass = uint32_t(0)](KTMenuManager& manager) mutable {
            ++pass;
            if (onPass) onPass(manager);
            clock.Advance(KTMenuManager::kPassMs);
            if (pass % 5) return;
            const size_t next = pass / 5 - 1;
            if (next >= keys.size()) {
                ADD_FAILURE() << "a box is still open after the keys";
                manager.CloseAll();
                return;
            }
            QFInputRecord r;
            r.offset = keys[next];
            r.data = 0x80;
            input->QueueEvent(QFInputEvent::Keyboard, r);
            r.data = 0;
            input->QueueEvent(QFInputEvent::Keyboard, r);
        });
    }
    // The box on top of the running loop.
    static KTMessageBox* TopBox(KTMenuManager& manager)
    {
        const std::vector<KTMenuPage*>* top = manager.TopList();
        return top && !top->empty() ? dynamic_cast<KTMessageBox*>(top->front()) : nullptr;
    }

    std::unique_ptr<testsupport::CurrentDirIn> here;
    std::function<void(KTMenuManager&)> onPass;
};

// The box's controls relative to its page.
QFGeoBoundingBox2D InPage(const QFControl& control, QFWidget& page)
{
    return control.Box().OffsetBack(QFGeoVector2D(page.GetBox().min.x, page.GetBox().min.y));
}

TEST_F(KTMessageBoxTest, KeysAndClicksPressTheButtons)
{
    struct Case {
        const char* what;
        bool click;
        uint32_t key;
        int32_t button;  // clicked
        int32_t result;
    } cases[] = {
        {"Return", false, QFScanCode::Return, 0, 1}, {"keypad Enter", false, QFScanCode::KeypadEnter, 0, 1},
        {"Escape", false, QFScanCode::Escape, 0, 2}, {"a click on button 1", true, 0, 1, 1},
        {"a click on button 2", true, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTMenuManager manager(0, KTMessageBox::kPicture, KTMessageBox::kFill, nullptr, nullptr);
        KTMessageBox box(&manager, u"are you sure", KTMessageBox::kPicture);
        ASSERT_TRUE(box.Layout());
        EXPECT_EQ(box.GetResult(), 0);
        const PageStep step = c.click ? PageStep::ClickOn(box.Button(c.button)) : PageStep::Press(c.key);
        ASSERT_TRUE(driver->Run(box, {PageStep::Wait(), PageStep::Wait(), step}));
        EXPECT_EQ(box.GetResult(), c.result);
        EXPECT_EQ(manager.ListCount(), 0u);
    }
    // Run answers true for button 1 alone, and a box closed by Escape gives no yes.
    PressInTurn({QFScanCode::Return, QFScanCode::Escape});
    KTMenuManager manager(0, KTMessageBox::kPicture, KTMessageBox::kFill, nullptr, nullptr);
    EXPECT_TRUE(KTMessageBox::Run(&manager, u"first", KTMessageBox::kPicture));
    EXPECT_FALSE(KTMessageBox::Run(&manager, u"second", KTMessageBox::kPicture));
}

TEST_F(KTMessageBoxTest, TheButtonsStandInACentredRowAndTheMessageInItsInset)
{
    KTMenuManager manager(0, KTMessageBox::kPicture, KTMessageBox::kFill, nullptr, nullptr);
    KTMessageBox box(&manager, u"are you sure", KTMessageBox::kPicture);
    ASSERT_TRUE(box.Layout());
    const float rowY = kPanelHeight - 70;
    const float pairLeft = (kPanelWidth - (2 * kButtonWidth + 18)) / 2;
    EXPECT_EQ(InPage(box.Button(1), box),
              QFGeoBoundingBox2D(pairLeft, rowY, pairLeft + kButtonWidth, rowY + kButtonHeight));
    EXPECT_EQ(InPage(box.Button(2), box).min, QFGeoPoint2D(pairLeft + kButtonWidth + 18, rowY));
    EXPECT_EQ(InPage(box.Message(), box), QFGeoBoundingBox2D(70, 30, kPanelWidth - 70, kPanelHeight - 50));
    EXPECT_EQ(box.Button(1).GetRenderer().Text(), u"yes");
    EXPECT_EQ(box.Button(2).GetRenderer().Text(), u"no");

    // Labels by index: 1 and 2 only.
    box.SetButtonText(1, u"retry");
    box.SetButtonText(2, u"cancel");
    box.SetButtonText(0, u"zero");
    box.SetButtonText(3, u"three");
    EXPECT_EQ(box.Button(1).GetRenderer().Text(), u"retry");
    EXPECT_EQ(box.Button(2).GetRenderer().Text(), u"cancel");

    // Button 2 hidden: button 1 alone, centred on the same row.
    const float aloneLeft = (kPanelWidth - kButtonWidth) / 2;
    box.ShowButton(2, false);
    EXPECT_TRUE(box.IsChildHidden(&box.Button(2)));
    EXPECT_EQ(InPage(box.Button(1), box).min, QFGeoPoint2D(aloneLeft, rowY));
    // Another index touches no button but places the row again.
    box.Button(1).MoveTo(QFGeoPoint2D(5, rowY));
    box.ShowButton(3, true);
    EXPECT_TRUE(box.IsChildHidden(&box.Button(2)));
    EXPECT_FALSE(box.IsChildHidden(&box.Button(1)));
    EXPECT_EQ(InPage(box.Button(1), box).min, QFGeoPoint2D(aloneLeft, rowY));
    box.ShowButton(2, true);
    EXPECT_EQ(InPage(box.Button(1), box).min, QFGeoPoint2D(pairLeft, rowY));

    // A message longer than the box's buffer is cut.
    KTMessageBox longer(&manager, std::u16string(3000, u'a'), KTMessageBox::kPicture);
    EXPECT_EQ(longer.Message().GetRenderer().Text().size(), KTMessageBox::kMaxText);
}

// The ink's first and last column on each line of text drawn on the screen.
// The glyphs' white as the screen keeps it (its lowest bits may go); nothing else drawn is
// nearly as red.
bool IsInk(uint16_t pixel) { return (pixel >> 11) >= 0x1E; }
struct InkLine {
    int top, left, right;
};
// Ink in the ignored boxes is skipped; ink outside the area is counted.
std::vector<InkLine> InkLines(const QFGeoBoundingBox2D& area, const std::vector<QFGeoBoundingBox2D>& ignored,
                              int& inkOutside)
{
    const std::vector<uint16_t> px = testsupport::ReadSurfacePixels(*QFDrawManager::GetInstance(), 0,
                                                                    {0, 0, 800, 600}, QFBLIT_SOURCEPRIMARY);
    std::vector<InkLine> lines;
    inkOutside = 0;
    int firstRow = -1;
    for (int y = 0; y < 600; ++y) {
        int left = 800, right = -1;
        for (int x = 0; x < 800; ++x) {
            if (!IsInk(px[size_t(y) * 800 + x])) continue;
            const QFGeoPoint2D at{float(x), float(y)};
            // The buttons' labels, where the buttons reach into the message's box too.
            if (std::any_of(ignored.begin(), ignored.end(),
                            [&](const QFGeoBoundingBox2D& b) { return b.ContainsHalfOpen(at); }))
                continue;
            if (!area.ContainsHalfOpen(at)) {
                ++inkOutside;
                continue;
            }
            left = std::min(left, x), right = std::max(right, x);
        }
        if (right < 0) continue;
        // The lines follow each other without a gap: one line every glyph height.
        if (firstRow < 0) firstRow = y;
        const size_t line = size_t(y - firstRow) / kGlyphHeight;
        if (line >= lines.size()) lines.resize(line + 1, InkLine{0, 800, -1});
        InkLine& l = lines[line];
        if (l.right < 0) l.top = y;
        l.left = std::min(l.left, left), l.right = std::max(l.right, right);
    }
    return lines;
}

TEST_F(KTMessageBoxTest, TheMessageWrapsInsideItsBoxCentredOrFromTheLeft)
{
    std::u16string text;
    for (int i = 0; i < 20; ++i) text += u"abcdefghijk ";
    text += u"end";
    for (int32_t alignment : {0, int32_t(KTMessageBox::Left)}) {
        SCOPED_TRACE(alignment ? "left" : "centred by default");
        KTMenuManager manager(0, KTMessageBox::kPicture, KTMessageBox::kFill, nullptr, nullptr);
        KTMessageBox box(&manager, text, KTMessageBox::kPicture);
        if (alignment) box.SetTextAlignment(alignment);
        ASSERT_TRUE(box.Layout());
        std::vector<InkLine> lines;
        QFGeoBoundingBox2D area;
        int outside = -1;
        uint16_t buttonTop = kPanelColour;
        driver->onPass = [&](KTMenuManager&, uint32_t pass) {
            if (pass != 6) return;
            area = box.Message().Box();
            // The buttons' labels are drawn in the same font.
            lines = InkLines(area, {box.Button(1).Box(), box.Button(2).Box()}, outside);
            // The buttons' tops lie inside the message's box: the message must not clear them.
            const QFGeoPoint2D corner = box.Button(1).Box().min;
            buttonTop = testsupport::ReadSurfacePixels(
                *QFDrawManager::GetInstance(), 0, {corner.x + 2, corner.y + 1, corner.x + 3, corner.y + 2},
                QFBLIT_SOURCEPRIMARY)[0];
        };
        ASSERT_TRUE(
            driver->Run(box, {PageStep::Wait(), PageStep::Wait(), PageStep::Wait(), PageStep::Wait(),
                              PageStep::Wait(), PageStep::Wait(), PageStep::Press(QFScanCode::Escape)}));
        driver->onPass = nullptr;
        // 20 words of 12 cells (48 pixels, the last cell blank) and "end" in 260 pixels: five
        // words a line, the last with "end" too.
        const std::vector<int> widths = {5 * 48 - 4, 5 * 48 - 4, 5 * 48 - 4, 5 * 48 + 12};
        ASSERT_EQ(lines.size(), widths.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].right + 1 - lines[i].left, widths[i]);
            const int leftGap = lines[i].left - int(area.min.x),
                      rightGap = int(area.max.x) - 1 - lines[i].right;
            if (alignment) {
                EXPECT_EQ(leftGap, int(QFTextLayout().Margin())) << "the layout's own margin alone";
            } else {
                EXPECT_LE(std::abs(leftGap - rightGap), 4);
                EXPECT_GT(leftGap, 0);
            }
        }
        EXPECT_NE(buttonTop, kPanelColour);
        EXPECT_EQ(outside, 0) << "no ink but the message's and the labels'";
    }
}

TEST_F(KTMessageBoxTest, AskRetryReopensTheFileUntilCancel)
{
    std::vector<std::u16string> shown;
    onPass = [&](KTMenuManager& manager) {
        if (KTMessageBox* box = TopBox(manager);
            box && (shown.empty() || shown.back() != box->Message().GetRenderer().Text()))
            shown.push_back(box->Message().GetRenderer().Text());
    };
    int asked = 0;
    SetFileNotFoundCallback([&](const std::string& name) {
        ++asked;
        shown.clear();
        const bool retry = KTMessageBox::AskRetry(name);
        EXPECT_EQ(shown.size(), 1u);
        return retry;
    });
    PressInTurn({QFScanCode::Return, QFScanCode::Return, QFScanCode::Escape});
    testsupport::CollectWarnings warnings;
    QFFile file;
    EXPECT_EQ(file.Open("Data/gone.dat", QFFile::ModeRead), -1);
    EXPECT_EQ(asked, 3);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(),
              u"Unable to find the file 'Data/gone.dat' ! Would you like to try to load the file again ?");
}

// The notice: its narrow text widened, "OK" alone on button 1, centred.
TEST_F(KTMessageBoxTest, ANoticeShowsOneOkButton)
{
    std::u16string text, label;
    bool secondHidden = false;
    float left = 0;
    onPass = [&](KTMenuManager& manager) {
        if (KTMessageBox* box = TopBox(manager)) {
            text = box->Message().GetRenderer().Text();
            label = box->Button(1).GetRenderer().Text();
            secondHidden = box->IsChildHidden(&box->Button(2));
            left = InPage(box->Button(1), *box).min.x;
        }
    };
    PressInTurn({QFScanCode::Return});
    KTMessageBox::ShowNotice("the file is saved");
    EXPECT_EQ(text, u"the file is saved");
    EXPECT_EQ(label, u"OK");
    EXPECT_TRUE(secondHidden);
    EXPECT_EQ(left, (kPanelWidth - kButtonWidth) / 2);
}

// A box whose window cannot be made (its picture is missing) closes as soon as it opens.
TEST_F(KTMessageBoxTest, ABoxWithoutItsWindowClosesAtOnce)
{
    KTMenuManager manager(0, KTMessageBox::kPicture, KTMessageBox::kFill, nullptr, nullptr);
    {
        testsupport::CollectWarnings warnings;
        KTMessageBox box(&manager, u"nowhere", kMissingPicture);
        EXPECT_FALSE(box.Layout());
        ASSERT_TRUE(driver->Run(box, {}, 10));
        EXPECT_EQ(box.GetResult(), 0);
    }
    PressInTurn({});
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(KTMessageBox::Run(&manager, u"nowhere", kMissingPicture));
}

// The quick load's question over the running mission's root: menu text 171, yes for Return.
TEST_F(KTMessageBoxTest, TheQuickLoadAsksWithText171)
{
    KTMissionPageServices pages;
    std::u16string asked;
    onPass = [&](KTMenuManager& manager) {
        if (KTMessageBox* box = TopBox(manager)) asked = box->Message().GetRenderer().Text();
    };
    PressInTurn({QFScanCode::Escape, QFScanCode::Return});
    EXPECT_FALSE(pages.AskQuickLoadOtherMission());
    EXPECT_EQ(asked, u"load another mission");
    EXPECT_TRUE(pages.AskQuickLoadOtherMission());
}

}  // namespace
