#include "game/ui/KTMenuStaticText.h"

#include <gtest/gtest.h>

#include <string>

#include "ListFixture.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFTextLayout.h"
#include "QFLibNG/QFWidget.h"
#include "game/ui/KTUIRendererTwoColumnList.h"

using listtest::Font;
using listtest::ListScreen;

namespace {

// Counts its drawings.
template <class Control>
struct Counted : Control {
    int updates = 0;
    void Update() override
    {
        ++updates;
        Control::Update();
    }
};

// A window of the whole small screen over a background of the screen's back colour, collected
// frame by frame as the menus do.
struct TextPage {
    ListScreen& screen;
    QFUserInterface ui;
    QFWidget window;
    int32_t background = -1;
    uint32_t frame = 0;

    explicit TextPage(ListScreen& s) : screen(s)
    {
        QFDrawManager* dm = s.s.screen.operator->();
        background = dm->CreateSurface(200, 120, 0);
        dm->Fill(background, nullptr, s.s.Back(), 0);
        window.Create(u"window", {0, 0, 200, 120}, 1);
        ui.SetDrawTarget(0);
        ui.AddWidget(&window);
        ui.SetBackgroundSurface(background);
    }
    ~TextPage()
    {
        ui.RemoveWidgets(nullptr);
        window.RemoveChild(nullptr);
        screen.s.screen->DeleteSurface(background);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) ui.Update(frame++);
    }
};

void SetCaptionFont(KTMenuButton& b, QFFont* font) { b.GetRenderer().SetFonts(font, font, font, font); }

}  // namespace

// A caption is drawn once into each back buffer after each change and not again until the next:
// two texts set in one frame draw the second once per buffer, over the first cleared away;
// Invalidate draws it twice more; showing or hiding alone draws nothing, and a hidden caption
// invalidated clears its box.
TEST(KTMenuButton, DrawsEachBufferOnceAfterAChange)
{
    ListScreen s;
    TextPage page(s);
    Counted<KTMenuButton> caption;
    caption.CreateWithResource(u"ab", {20, 20, 120, 30}, 5, 0);
    SetCaptionFont(caption, s[Font::First]);
    caption.GetRenderer().SetLayoutFlags(QFTextLayout::Left);
    page.window.AddChild(&caption);

    page.Frames(4);
    EXPECT_EQ(caption.updates, 2);
    EXPECT_EQ(s.Glyphs(), "20: 22=ab\n");

    caption.SetText(u"cd");
    caption.SetText(u"efg");
    page.Frames(4);
    EXPECT_EQ(caption.updates, 4);
    EXPECT_EQ(s.Glyphs(), "20: 22=efg\n");
    EXPECT_EQ(caption.Name(), u"efg");

    caption.Invalidate();
    page.Frames(4);
    EXPECT_EQ(caption.updates, 6);

    caption.SetVisible(false);
    page.Frames(4);
    EXPECT_EQ(caption.updates, 6);
    EXPECT_EQ(s.Glyphs(), "20: 22=efg\n");  // hiding alone draws nothing
    caption.SetVisible(true);
    page.Frames(4);
    EXPECT_EQ(caption.updates, 6);

    caption.SetVisible(false);
    caption.Invalidate();
    page.Frames(2);
    EXPECT_EQ(caption.updates, 6);
    EXPECT_EQ(s.Glyphs(), "");

    // A text set while hidden clears the box too.
    caption.SetVisible(true);
    caption.SetText(u"hi");
    page.Frames(2);
    ASSERT_EQ(s.Glyphs(), "20: 22=hi\n");
    caption.SetVisible(false);
    caption.SetText(u"jk");
    page.Frames(2);
    EXPECT_EQ(s.Glyphs(), "");
    EXPECT_EQ(caption.updates, 8);
}

// The static texts take no pointer: the button under a caption gets the click alone.
TEST(KTMenuButton, AClickPassesToTheButtonBelow)
{
    ListScreen s;
    QFWidget window;
    window.Create(u"window", {0, 0, 200, 120}, 1);
    KTMenuPushButton button;
    button.CreateWithResource(u"button", {20, 20, 80, 60}, 2, renderertest::kButton);
    KTMenuButton caption;
    caption.CreateWithResource(u"over it", {20, 20, 80, 60}, 3, 0);
    KTMenuTextArea area;
    area.CreateWithResource(u"over it too", {20, 20, 80, 60}, 4, 0);
    for (QFControl* c : std::initializer_list<QFControl*>{&button, &caption, &area}) window.AddChild(c);
    QFUIMessage* chain = window.HandleInput(listtest::Event(40, 40, listtest::kClick));
    ASSERT_NE(chain, nullptr);
    // The window's own record, then the button's click alone.
    while (chain && chain->code == QFUIMessageCode::Widget) chain = chain->next;
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->code, QFUIMessageCode::Activated);
    EXPECT_EQ(chain->source, static_cast<void*>(static_cast<QFControl*>(&button)));
    EXPECT_EQ(chain->next, nullptr);
    window.RemoveChild(nullptr);
}

// A label given a box of zero width takes the renderer's box: the text's extent + 4 by the
// font's height + 4, or the frame pictures' width when wider; a box with a width stays.
TEST(KTMenuTextLabel, ZeroWidthTakesTheRenderersBox)
{
    ListScreen s;
    struct Case {
        QFGeoBoundingBox2D box;
        int32_t resource;
        QFGeoBoundingBox2D expected;
    } cases[] = {
        {{10, 10, 10, 20}, 0, {0, 0, 12, 12}},
        {{10, 10, 10, 20}, renderertest::kFrame, {0, 0, 30, 12}},
        {{10, 10, 50, 20}, renderertest::kFrame, {10, 10, 50, 20}},
    };
    for (const Case& c : cases) {
        KTMenuTextLabel label;
        label.GetRenderer().SetStyle(s[Font::First]);
        EXPECT_TRUE(label.CreateWithResource(u"ab", c.box, 7, c.resource));
        EXPECT_EQ(label.Box(), c.expected) << c.resource;
        EXPECT_EQ(label.GetRenderer().Id(), 7);
        EXPECT_EQ(label.GetRenderer().ResourceId(), c.resource == 0 ? -1 : c.resource);
        EXPECT_EQ(label.GetState(), 1);
        label.SetVisible(false);
        EXPECT_EQ(label.GetState(), QFUIRenderer::NoState);
    }
}

// A new text keeps a placed label where it is, sized to the new text, and draws it there.
TEST(KTMenuTextLabel, ANewTextStaysInPlace)
{
    ListScreen s;
    TextPage page(s);
    KTMenuTextLabel label;
    label.GetRenderer().SetStyle(s[Font::First]);
    label.CreateWithResource(u"ab", {0, 0, 0, 0}, 7, 0);
    page.window.AddChild(&label);
    label.MoveTo({40, 30});
    page.Frames(2);
    label.SetText(u"abcdef");
    EXPECT_EQ(label.Box(), QFGeoBoundingBox2D(40, 30, 68, 42));
    EXPECT_EQ(label.GetRenderer().Box(), label.Box());
    s.Clear();
    page.Frames(2);
    EXPECT_EQ(s.Glyphs(), "32: 42=abcdef\n");
}

namespace {

// A text area's renderer in the box (10, 10)-(90, 50) with the first font, left aligned.
struct Rows {
    KTUIRendererTextRows r;
    explicit Rows(ListScreen& s, QFGeoBoundingBox2D box = {10, 10, 90, 50})
    {
        r.SetBox(box);
        r.SetDrawTarget(0);
        r.SetFonts(s[Font::First], s[Font::First], s[Font::First], s[Font::First]);
        r.SetLayoutFlags(QFTextLayout::Left);
    }
    std::string Draw(ListScreen& s, const std::u16string& text, int32_t state = 1)
    {
        s.Clear();
        r.SetText(text);
        EXPECT_TRUE(r.Render(state));
        return s.Glyphs();
    }
};

}  // namespace

// Reserved (0, 0) is the caption renderer's drawing; a reserved rectangle wider than the box
// leaves the first region empty, so the text starts in the second, below n lines (10 / 8 is not
// whole: ceil(1.25 + 1) = 3 lines); a narrower one keeps the first region's lines short.
TEST(KTUIRendererTextRows, LaysTheTextOutInTwoRegions)
{
    ListScreen s;
    const std::u16string text = u"ab cd ef gh ij kl";
    QFUIRendererFrame frame;
    frame.SetBox({10, 10, 90, 50});
    frame.SetDrawTarget(0);
    frame.SetFonts(s[Font::First], s[Font::First], s[Font::First], s[Font::First]);
    frame.SetLayoutFlags(QFTextLayout::Left);
    frame.SetText(text);
    s.Clear();
    frame.SetState(1);
    const std::string asCaption = s.Glyphs();
    ASSERT_FALSE(asCaption.empty());

    Rows rows(s);
    EXPECT_EQ(rows.Draw(s, text), asCaption);
    EXPECT_TRUE(rows.r.GetOverflow().empty());

    rows.r.SetSize(200, 10);
    EXPECT_EQ(rows.Draw(s, text), "34: 12=ab 24=cd 36=ef 48=gh 60=ij 72=kl\n");

    rows.r.SetSize(40, 8);  // one whole line beside a rectangle 40 wide
    EXPECT_EQ(rows.Draw(s, text), "10: 12=ab 24=cd 36=ef\n18: 12=gh 24=ij 36=kl\n");
    EXPECT_TRUE(rows.r.GetOverflow().empty());

    // 255 draws nothing and says so; a state without a font draws nothing either.
    s.Clear();
    EXPECT_FALSE(rows.r.Render(QFUIRenderer::NoState));
    rows.r.SetFonts(nullptr, s[Font::First], nullptr, nullptr);
    EXPECT_TRUE(rows.r.Render(0));
    EXPECT_EQ(s.Glyphs(), "");
}

// What fits in neither region is the overflow, and drawing the overflow as the next text goes on
// where the first page stopped, every word shown once.
TEST(KTUIRendererTextRows, TheOverflowContinuesTheText)
{
    ListScreen s;
    Rows rows(s, {10, 10, 70, 34});  // three lines of 8
    rows.r.SetSize(30, 8);
    const std::u16string text = u"aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt";
    std::string words;
    std::u16string page = text;
    for (int pages = 0; !page.empty() && pages < 10; ++pages) {
        const std::string shown = rows.Draw(s, page);
        EXPECT_FALSE(shown.empty());
        for (size_t at = shown.find('='); at != std::string::npos; at = shown.find('=', at + 1))
            words += shown.substr(at + 1, 2) + ' ';
        page = rows.r.GetOverflow();
        if (pages == 0) {
            EXPECT_FALSE(page.empty());
        }
    }
    EXPECT_EQ(words, "aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt ");
}

// "name|key" is the name and " : " in the left 70 % of the row and the key in the right 30 %;
// without a bar the whole text is the left part and the right column stays empty. Styles 0x00,
// 0x10 and 0x20 take the first, third and second font.
TEST(KTUIRendererTwoColumnList, DrawsTwoColumns)
{
    ListScreen s;
    KTUIRendererTwoColumnList list;
    list.BindResource(-1);
    list.SetBox({10, 10, 110, 42});
    list.SetDrawTarget(0);
    list.SetFonts(s[Font::First], s[Font::Second], s[Font::Third], false);
    s.Clear();
    list.ResetScroll();
    EXPECT_TRUE(list.DrawTwoColumnRow(u"ab|cd", 1, 0));
    EXPECT_TRUE(list.DrawTwoColumnRow(u"efg", 1, 0));
    // The key centred in the right column: 30 pixels from x 80, the word 8 wide.
    EXPECT_EQ(s.Glyphs(), "10: 12=ab 24=: 91=cd\n18: 12=efg 28=:\n");

    s.Clear();
    list.ResetScroll();
    EXPECT_TRUE(list.DrawTwoColumnRow(u"ab|cd", 1, 0x10));
    EXPECT_TRUE(list.DrawTwoColumnRow(u"ab|cd", 1, 0x20));
    // The last row of the box: no row of one line fits below it.
    EXPECT_FALSE(list.DrawTwoColumnRow(u"ab|cd", 2, 0));
    EXPECT_NE(s.Glyphs(Font::Third).find("10: 12=ab 24=: 91=cd"), std::string::npos) << s.Glyphs(Font::Third);
    EXPECT_NE(s.Glyphs(Font::Second).find("18: 12=ab 24=: 91=cd"), std::string::npos)
        << s.Glyphs(Font::Second);
    EXPECT_NE(s.Glyphs(Font::First).find("26: 12=ab 24=: 91=cd"), std::string::npos) << s.Glyphs(Font::First);
}
