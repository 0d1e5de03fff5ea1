#include "game/ui/KTWidgetKeyConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "MenuSoundFixture.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"
#include "game/app/KTToolbox.h"
#include "game/ui/KTFocusManager.h"
#include "tools/DemoResources.h"

using listtest::Font;
using listtest::kClick;
using listtest::kHeld;
using listtest::kRight;

namespace {

using Ids = std::vector<uint32_t>;
constexpr uint16_t kNone = 0xFFFF;
constexpr uint32_t kStep = 20 * 65536 + 1, kActivate = 20 * 65536;
constexpr uint8_t kEscape = 1, kReturn = 28, kA = 30, kF1 = 59, kUp = 200, kDown = 208;

// The menu text of an id in the fixture's table: "t" and the id's digits as the letters a to j
// (the fixture's fonts have no digits): 74 is "the".
std::u16string T(int id)
{
    std::u16string text = u"t";
    for (char digit : std::to_string(id)) text += char16_t(u'a' + (digit - '0'));
    return text;
}
std::u16string Row(int action, const std::u16string& key) { return T(73 + action) + u"|" + key; }

// The keys of the test set: rows 0 to 3 the arrows, 4 to 8 the digits 1 to 5, then Q, W, C, X,
// left Shift, F1 and F2. A is nobody's.
constexpr uint16_t kKeys[16] = {200, 208, 203, 205, 2, 3, 4, 5, 6, 16, 17, 46, 45, 42, 59, 60};

// The key list over the scroll bar of the renderers' fixture and a menu text table of its own,
// in a focus manager, over the test set; six rows show from y 10, 8 pixels each.
class KTWidgetKeyConfigTest : public menusound::MenuSoundTest {
public:
    void SetUp() override
    {
        menusound::MenuSoundTest::SetUp();
        screen = std::make_unique<listtest::ListScreen>();
        std::vector<std::u16string> texts(200);
        for (int i = 0; i < 200; ++i) texts[size_t(i)] = T(i);
        fixtures::ResFileBuilder b;
        b.PictureList(renderertest::kScrollbar, 0,
                      {renderertest::Record(renderertest::Solid(8, 7, renderertest::kRed)),
                       renderertest::Record(renderertest::Solid(8, 1, renderertest::kWhite)),
                       renderertest::Record(renderertest::Solid(8, 7, renderertest::kBlue)),
                       renderertest::Record(renderertest::Solid(8, 10, renderertest::kGreen)),
                       renderertest::Record(renderertest::Solid(8, 10, renderertest::kYellow)),
                       renderertest::Record(renderertest::Solid(8, 10, renderertest::kCyan))})
            .Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(screen->s.dir / "keys.res", b.Build());
        screen->s.resources.reset();
        screen->s.resources = std::make_unique<QFResourceManager>();
        screen->s.resources->AddResourceFile(screen->s.dir / "keys.res");

        list = std::make_unique<KTWidgetKeyConfig>();
        list->CreateWithResource(u"keys", listtest::kListBox, 9, renderertest::kScrollbar);
        list->SetDrawTarget(0);
        list->GetRenderer().SetFonts((*screen)[Font::First], (*screen)[Font::Second], (*screen)[Font::Third],
                                     false);
        for (uint16_t i = 0; i < 16; ++i) set.KeyAt(i) = kKeys[i];
        list->SetKeySet(&set);
        focus.AddTarget(list.get());
        list->Update();
        uint8_t raw[QFKeyState::kKeys] = {};
        keys.Update(raw);
        Played();
    }
    void TearDown() override
    {
        list.reset();
        screen.reset();
        menusound::MenuSoundTest::TearDown();
    }

    // One event 40 ms after the last with these keys down, the pointer where it was.
    QFUIMessage* Event(std::vector<uint8_t> down = {}) { return Event(down, at.x, at.y, 0); }
    QFUIMessage* Event(std::vector<uint8_t> down, float x, float y, uint16_t edges = 0)
    {
        at = QFGeoPoint2D(x, y);
        clock.Advance(40);
        uint8_t raw[QFKeyState::kKeys] = {};
        for (uint8_t k : down) raw[k] = 0x80;
        keys.Update(raw);
        QFPointerEvent event = listtest::Event(x, y, edges, 0, &ui);
        event.keys = &keys;
        return list->HandlePointer(event);
    }
    // Pointer to the row, press, release: the release's chain.
    QFUIMessage* Click(int row)
    {
        const float y = 10 + 8.0f * float(row) + 4;
        Event({}, 50, y);
        Event({}, 50, y, kHeld);
        return Event({}, 50, y, kClick);
    }
    // The key goes down in one event and comes up in the next; one more event lets the release
    // settle (the tap falls back to up).
    QFUIMessage* Press(std::vector<uint8_t> down)
    {
        QFUIMessage* chain = Event(down);
        Event();
        Event();
        return chain;
    }
    std::u16string Text(int row) { return list->GetRowText(uint16_t(row)); }

    std::unique_ptr<listtest::ListScreen> screen;
    KTKeyConfig set;
    KTFocusManager focus{0};
    QFUserInterface ui;
    QFKeyState keys{500};
    std::unique_ptr<KTWidgetKeyConfig> list;
    QFGeoPoint2D at{150, 100};
};

struct KeyScript {
    const char* name;
    std::function<void(KTWidgetKeyConfigTest&)> run;
};

}  // namespace

// Sixteen rows "action|key" from the set, the actions' names also the rows' keys.
TEST_F(KTWidgetKeyConfigTest, RowsShowTheSet)
{
    ASSERT_EQ(list->Count(), 16u);
    EXPECT_EQ(Text(0), Row(0, T(101)));
    EXPECT_EQ(Text(4), Row(4, u"1"));
    EXPECT_EQ(Text(9), Row(9, u"q"));
    EXPECT_EQ(Text(13), Row(13, T(105)));
    EXPECT_EQ(Text(14), Row(14, T(113)));
    EXPECT_EQ(list->GetRowKey(15), T(88));
    EXPECT_FALSE(list->IsChanged());
    EXPECT_FALSE(list->IsCapturing());
}

// The key list's event scripts: captures started by a click or a released Return, keys taken,
// refused, given back, and the page's navigation off for as long as a capture runs.
TEST_F(KTWidgetKeyConfigTest, CaptureScripts)
{
    const KeyScript scripts[] = {
        {"row 3 clicked, F1 pressed: row 3 takes F1 from row 14",
         [](KTWidgetKeyConfigTest& t) {
             t.Click(3);
             EXPECT_TRUE(t.list->IsCapturing());
             EXPECT_EQ(t.Text(3), Row(3, u""));
             EXPECT_EQ(t.set.KeyAt(3), 0);
             EXPECT_EQ(t.focus.IsNavigationEnabled(), 0);
             EXPECT_FALSE(t.list->KeysEnabled());
             const QFUIMessage* chain = t.Event({kF1});
             ASSERT_NE(chain, nullptr);
             EXPECT_EQ(chain->code, QFUIMessageCode::EditEnded);
             EXPECT_EQ(chain->source, static_cast<void*>(static_cast<QFControl*>(t.list.get())));
             EXPECT_EQ(t.Text(3), Row(3, T(113)));
             EXPECT_EQ(t.set.KeyAt(3), kF1);
             EXPECT_EQ(t.Text(14), Row(14, T(155)));
             EXPECT_EQ(t.set.KeyAt(14), 0);
             EXPECT_TRUE(t.list->IsChanged());
             EXPECT_FALSE(t.list->IsCapturing());
             t.Event();
             EXPECT_EQ(t.focus.IsNavigationEnabled(), 1);
             EXPECT_TRUE(t.list->KeysEnabled());
         }},
        {"Escape is refused and the capture goes on; A then binds A",
         [](KTWidgetKeyConfigTest& t) {
             t.Click(2);
             t.Press({kEscape});
             EXPECT_EQ(t.Text(2), Row(2, T(156)));
             EXPECT_EQ(t.set.KeyAt(2), 0);
             EXPECT_TRUE(t.list->IsCapturing());
             EXPECT_EQ(t.focus.IsNavigationEnabled(), 0);
             EXPECT_FALSE(t.list->IsChanged());
             t.Press({kA});
             EXPECT_EQ(t.Text(2), Row(2, u"a"));
             EXPECT_EQ(t.set.KeyAt(2), kA);
             EXPECT_FALSE(t.list->IsCapturing());
         }},
        {"Return starts a capture and is bound; its release starts none, the next Return does",
         [](KTWidgetKeyConfigTest& t) {
             t.list->SetFocused(uint8_t(1));  // row 0 selected
             EXPECT_EQ(t.list->Selected(), 0);
             t.Press({kReturn});
             EXPECT_TRUE(t.list->IsCapturing());
             EXPECT_EQ(t.list->CaptureRow(), 0);
             t.Press({kReturn});
             EXPECT_EQ(t.set.KeyAt(0), kReturn);
             EXPECT_EQ(t.Text(0), Row(0, T(125)));
             EXPECT_FALSE(t.list->IsCapturing());
             t.Event();
             t.Event();
             EXPECT_FALSE(t.list->IsCapturing());
             t.Press({kReturn});
             EXPECT_TRUE(t.list->IsCapturing());
             EXPECT_EQ(t.Text(0), Row(0, u""));
         }},
        {"a click on another row gives the first its key back and moves the capture; a right "
         "click only gives it back",
         [](KTWidgetKeyConfigTest& t) {
             t.Click(1);
             EXPECT_EQ(t.set.KeyAt(1), 0);
             t.Click(4);
             EXPECT_EQ(t.set.KeyAt(1), kDown);
             EXPECT_EQ(t.Text(1), Row(1, T(102)));
             EXPECT_EQ(t.list->CaptureRow(), 4);
             EXPECT_EQ(t.set.KeyAt(4), 0);
             EXPECT_EQ(t.Text(4), Row(4, u""));
             t.Event({}, 50, 46, kRight);
             EXPECT_EQ(t.list->Selected(), kNone);
             EXPECT_FALSE(t.list->IsCapturing());
             EXPECT_EQ(t.set.KeyAt(4), 2);
             EXPECT_EQ(t.Text(4), Row(4, u"1"));
             t.Event();
             EXPECT_EQ(t.focus.IsNavigationEnabled(), 1);
             EXPECT_FALSE(t.list->IsChanged());
         }},
        {"during a capture the arrows are bound, not moving the selection; the lower key wins",
         [](KTWidgetKeyConfigTest& t) {
             t.list->SetFocused(uint8_t(1));
             t.Click(5);
             t.Press({kUp, kDown});
             EXPECT_EQ(t.list->Selected(), 5);
             EXPECT_EQ(t.set.KeyAt(5), kUp);
             EXPECT_EQ(t.Text(5), Row(5, T(101)));
             EXPECT_EQ(t.set.KeyAt(0), 0);
             EXPECT_EQ(t.Text(0), Row(0, T(155)));
             EXPECT_EQ(t.set.KeyAt(1), kDown);
             t.Click(5);
             t.Press({kDown});
             EXPECT_EQ(t.list->Selected(), 5);
             EXPECT_EQ(t.set.KeyAt(5), kDown);
             EXPECT_EQ(t.set.KeyAt(1), 0);
             // Out of a capture the arrows step the selection again.
             t.Press({kDown});
             EXPECT_EQ(t.list->Selected(), 6);
         }},
    };
    for (const KeyScript& script : scripts) {
        SCOPED_TRACE(script.name);
        for (uint16_t i = 0; i < 16; ++i) set.KeyAt(i) = kKeys[i];
        list->SetFocused(uint8_t(0));
        list->Refill();
        Event({}, 150, 100);
        script.run(*this);
        Event();
    }
}

// A bound key plays the activation sound of bank 20 once, a refused key too, though the click
// that started the capture spent the sound of the same state; each selection step plays sound 1.
TEST_F(KTWidgetKeyConfigTest, CapturesAndStepsSound)
{
    Click(3);
    EXPECT_EQ(Played(), (Ids{kStep, kStep}));  // the row under the pointer, then its selection
    Press({kEscape});
    EXPECT_EQ(Played(), Ids{kActivate});
    Press({kF1});
    EXPECT_EQ(Played(), Ids{kActivate});
    list->SetFocused(uint8_t(1));
    Played();
    Press({kDown});
    Press({kDown});
    EXPECT_EQ(Played(), (Ids{kStep, kStep}));
    EXPECT_EQ(list->Selected(), 5);
}

// SetKeySet with the set shown keeps the rows as they are; Refill draws both buffers again and
// clears changed. A row text past the last is refused; SetRowText redraws without measuring.
TEST_F(KTWidgetKeyConfigTest, RefillAndRowTexts)
{
    uint32_t frame = 0;
    auto collected = [&] { return list->CollectDraw(frame++) != nullptr; };
    while (collected()) {
    }
    collected();
    list->SetRowKeyName(2, u"zz");
    EXPECT_TRUE(collected());
    EXPECT_TRUE(collected());
    EXPECT_FALSE(collected());
    list->SetKeySet(&set);
    EXPECT_EQ(Text(2), Row(2, u"zz"));
    EXPECT_FALSE(collected());
    EXPECT_FALSE(list->SetRowText(16, u"x|y"));
    EXPECT_FALSE(collected());
    Click(3);
    Press({kF1});
    ASSERT_TRUE(list->IsChanged());
    while (collected()) {
    }
    list->Refill();
    EXPECT_FALSE(list->IsChanged());
    EXPECT_EQ(Text(2), Row(2, T(103)));
    EXPECT_TRUE(collected());
    EXPECT_TRUE(collected());

    // A set shown in the middle of a capture keeps its own keys, though its row has none: the
    // capture ends with the rows and gives its old key back to the set it came from. So does a
    // set refilled after a reset.
    Click(1);
    ASSERT_TRUE(list->IsCapturing());
    KTKeyConfig other;
    for (uint16_t i = 0; i < 16; ++i) other.KeyAt(i) = uint16_t(16 + i);
    other.KeyAt(1) = 0;
    list->SetKeySet(&other);
    EXPECT_FALSE(list->IsCapturing());
    EXPECT_EQ(set.KeyAt(1), kDown);
    Event();
    Click(0);
    EXPECT_EQ(other.KeyAt(1), 0);
    EXPECT_EQ(list->CaptureRow(), 0);
    other.KeyAt(0) = 0;  // the page resets the set
    list->Refill();
    Click(2);
    EXPECT_EQ(other.KeyAt(0), 0);
    EXPECT_EQ(Text(0), Row(0, T(155)));
}

// With its keys switched off the list ignores Down, Up and Return while focused; the pointer still
// selects.
TEST_F(KTWidgetKeyConfigTest, KeysSwitchedOff)
{
    KTWidgetMenuList menu;
    menu.CreateWithResource(u"menu", listtest::kListBox, 9, renderertest::kScrollbar);
    menu.GetRenderer().SetFonts((*screen)[Font::First], (*screen)[Font::Second], (*screen)[Font::Third],
                                false);
    for (int i = 0; i < 8; ++i) menu.AddRow(u"ab|cd", u"row", 0);
    menu.Update();
    menu.SetFocused(uint8_t(1));
    ASSERT_EQ(menu.Selected(), 0);
    menu.SetKeysEnabled(false);
    auto route = [&](std::vector<uint8_t> down, float x, float y, uint16_t edges) {
        clock.Advance(40);
        uint8_t raw[QFKeyState::kKeys] = {};
        for (uint8_t k : down) raw[k] = 0x80;
        keys.Update(raw);
        QFPointerEvent event = listtest::Event(x, y, edges, 0, &ui);
        event.keys = &keys;
        return menu.HandlePointer(event);
    };
    for (uint8_t k : {kDown, kUp, kReturn}) {
        EXPECT_EQ(route({k}, 150, 100, 0), nullptr) << int(k);
        route({}, 150, 100, 0);
    }
    EXPECT_EQ(menu.Selected(), 0);
    route({}, 50, 22, 0);
    route({}, 50, 22, kHeld);
    const QFUIMessage* chain = route({}, 50, 22, kClick);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->code, QFUIMessageCode::SelectionChanged);
    EXPECT_EQ(menu.Selected(), 1);
    menu.SetKeysEnabled(true);
    route({kDown}, 50, 22, 0);
    EXPECT_EQ(menu.Selected(), 2);
}

// The rows in two columns: the selected one in the third font, the hovered one in the second,
// the others in the first.
TEST_F(KTWidgetKeyConfigTest, RowsDrawnInTwoColumns)
{
    Click(0);
    Event({}, 50, 22);  // row 1 hovered
    ASSERT_EQ(list->Selected(), 0);
    ASSERT_EQ(list->Hovered(), 1);
    screen->Clear();
    list->Update();
    const std::string first = screen->Glyphs(Font::First), second = screen->Glyphs(Font::Second),
                      third = screen->Glyphs(Font::Third);
    // Row 0 under capture shows no key; the others their action, " : " and the key's name
    // centred in the right column (x 74.4 to the bar at 102, less the margins).
    EXPECT_NE(third.find("10: 12=thd 28=:\n"), std::string::npos) << third;
    EXPECT_NE(second.find("18: 12=the 28=: 79=tbac\n"), std::string::npos) << second;
    EXPECT_NE(first.find("26: 12=thf 28=: 79=tbad\n"), std::string::npos) << first;
}

// Every key of the table is named by the demo's words; a key of the layout by its character;
// one with neither has an empty name. The reserved keys are the eleven.
TEST(KTWidgetKeyConfigNames, KeyNamesThroughTheDemoTexts)
{
    renderertest::RendererScreen s;
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoResources(dir.Path(), error)) << error;
    s.resources.reset();
    s.resources = std::make_unique<QFResourceManager>();
    ASSERT_TRUE(s.resources->AddResourceFile((dir.Path() / "Data/Text/Level.res").string()));
    struct Name {
        uint16_t key;
        const char16_t* name;
    } names[] = {{0, u"None"},
                 {1, u"Escape"},
                 {14, u"Backspace"},
                 {15, u"Tab"},
                 {28, u"Return"},
                 {29, u"Left Ctrl"},
                 {42, u"Left Shift"},
                 {54, u"Right Shift"},
                 {55, u"Keypad *"},
                 {56, u"Left Alt"},
                 {57, u"Space"},
                 {58, u"Caps Lock"},
                 {59, u"F1"},
                 {68, u"F10"},
                 {69, u"Num Lock"},
                 {70, u"Scroll Lock"},
                 {71, u"Keypad 7"},
                 {72, u"Keypad 8"},
                 {73, u"Keypad 9"},
                 {74, u"Keypad -"},
                 {75, u"Keypad 4"},
                 {76, u"Keypad 5"},
                 {77, u"Keypad 6"},
                 {78, u"Keypad +"},
                 {79, u"Keypad 1"},
                 {80, u"Keypad 2"},
                 {81, u"Keypad 3"},
                 {82, u"Keypad 0"},
                 {83, u"Keypad ."},
                 {87, u"F11"},
                 {88, u"F12"},
                 {156, u"Keypad Enter"},
                 {157, u"Right Ctrl"},
                 {181, u"Keypad /"},
                 {183, u"Print Screen"},
                 {184, u"Right Alt"},
                 {197, u"Pause"},
                 {199, u"Home"},
                 {200, u"Up"},
                 {201, u"Page Up"},
                 {203, u"Left"},
                 {205, u"Right"},
                 {207, u"End"},
                 {208, u"Down"},
                 {209, u"Page Down"},
                 {210, u"Insert"},
                 {211, u"Delete"},
                 {30, u"a"},
                 {2, u"1"},
                 {12, u"-"}};
    for (const Name& n : names) {
        std::u16string name;
        EXPECT_TRUE(KTWidgetKeyConfig::GetKeyName(n.key, name));
        EXPECT_EQ(name, n.name) << n.key;
    }
    for (int k = 60; k < 68; ++k) {
        std::u16string name;
        KTWidgetKeyConfig::GetKeyName(uint16_t(k), name);
        EXPECT_EQ(name, u"F" + std::u16string(1, char16_t(u'1' + k - 59))) << k;
    }
    EXPECT_EQ(GetMenuText(73), u"Scroll up");
    EXPECT_EQ(GetMenuText(88), u"Quick load");
    for (uint16_t none : {uint16_t(0x54), uint16_t(0xFF)}) {
        std::u16string name = u"?";
        EXPECT_TRUE(KTWidgetKeyConfig::GetKeyName(none, name));
        EXPECT_EQ(name, u"") << none;
    }
    int reserved = 0;
    for (uint16_t k = 0; k < 256; ++k) reserved += KTWidgetKeyConfig::IsKeyReserved(k) ? 1 : 0;
    EXPECT_EQ(reserved, 11);
    for (uint16_t k : {1, 57, 68, 70, 87, 156, 183, 199, 219, 220, 221})
        EXPECT_TRUE(KTWidgetKeyConfig::IsKeyReserved(k));
}
