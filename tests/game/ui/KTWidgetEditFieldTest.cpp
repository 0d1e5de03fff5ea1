#include "game/ui/KTWidgetEditField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MenuSoundFixture.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/ScreenFixture.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTFocusManager.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuTextButton.h"
#include "platform/PlatformInput.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

using Ids = std::vector<uint32_t>;
constexpr uint32_t kOver = 42 * 65536 + 1, kValidate = 42 * 65536;
constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick,
                   kDouble = QFUIPointer::LeftDoubleClick;

// The field's pictures: looks 0 to 4 in solid colours over 420 x 30 (the corner (0, 0) the key,
// so that the pointer test has a transparent pixel), the caret a 2 x 20 white bar.
constexpr int kFieldWidth = 420, kFieldHeight = 30;
constexpr uint16_t kKey = 0x07C0;
constexpr uint16_t kLookColours[5] = {0x8410, 0x0019, 0x07FF, 0xF800, 0xFFE0};
constexpr uint16_t kCaretColour = 0xFFFF;
// Every character the scripts type has a glyph, so that the font warns of none.
constexpr char16_t kCodes[] = u" abcdefghijklmnopqrstuvwxyzA!\u00EA";
constexpr int kCell = 4;

std::string Solid(uint16_t w, uint16_t h, uint16_t colour, bool keyedCorner)
{
    fixtures::Picture565 p{w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
    if (keyedCorner) p.pixels[0] = kKey;
    return fixtures::PictureRecord(p, 0);
}

// Scan codes of the US layout.
enum Scan : uint8_t {
    kEscape = 0x01,
    k1 = 0x02,
    kBackspace = 0x0E,
    kQ = 0x10,
    kW = 0x11,
    kE = 0x12,
    kReturn = 0x1C,
    kA = 0x1E,
    kS = 0x1F,
    kD = 0x20,
    kGrave = 0x29,
    kShift = 0x2A,
    kX = 0x2D,
    kF1 = 0x3B,
    kPadHome = 0x47,
    kPadLeft = 0x4B,
    kPadRight = 0x4D,
    kPadEnd = 0x4F,
    kPadDelete = 0x53,
    kHome = 0xC7,
    kUp = 0xC8,
    kLeft = 0xCB,
    kRight = 0xCD,
    kEnd = 0xCF,
    kDelete = 0xD3,
};

// A dead circumflex on the key left of 1; the rest as the US layout.
char32_t CircumflexLayout(uint8_t code) { return code == kGrave ? 0x0302 : 0; }

class KTWidgetEditFieldTest : public menusound::MenuSoundTest {
protected:
    void SetUp() override
    {
        menusound::MenuSoundTest::SetUp();
        screen = std::make_unique<screentest::Screen>();
        std::vector<std::string> states;
        for (int i = 0; i < 5; ++i) states.push_back(Solid(kFieldWidth, kFieldHeight, kLookColours[i], true));
        states.push_back(Solid(2, 20, kCaretColour, false));
        fixtures::ResFileBuilder res;
        res.PictureList(KTWidgetEditField::kResource, 0, states);
        testsupport::WriteFile(dir / "field.res", res.Build());
        resources = std::make_unique<QFResourceManager>();
        ASSERT_TRUE(resources->AddResourceFile(dir / "field.res"));

        std::filesystem::create_directories(dir.Path() / "data/interface/fonts");
        for (const char* name : {"Options", "OptionsGrey"}) {
            fixtures::BitmapFontFixture font = fixtures::BlockFont(kCodes, 8, kCell);
            font.header.name = name;
            for (auto& [code, glyph] : font.glyphs) glyph.leading = glyph.trailing = 0;
            testsupport::WriteFile(dir.Path() / "data/interface/fonts" / (std::string(name) + ".fnt"),
                                   fixtures::BitmapFontFile(font));
        }
        testsupport::WriteFile(
            dir.Path() / "data/interface/fonts/fields.cfg",
            "MenuOptionsEnabled : Options.fnt ,\r\nMenuOptionsDisabled : OptionsGrey.fnt ,\r\n");
        here = std::make_unique<testsupport::CurrentDirIn>(dir.Path());
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\fields.cfg"));
        manager = std::make_unique<KTMenuManager>(0, 0, 0, 0, nullptr, nullptr);
        ui = manager->GetUIRoot();
        keys.Update(raw);
        SetWarningCallback([this](const std::string& text) { warnings.push_back(text); });
    }
    void TearDown() override
    {
        SetWarningCallback(nullptr);
        platform::SetKeyLayout(nullptr);
        manager.reset();
        here.reset();
        resources.reset();
        screen.reset();
        menusound::MenuSoundTest::TearDown();
    }

    void Make(KTWidgetEditField& field, float x = 100, float y = 100)
    {
        field.Setup(QFGeoPoint2D(x, y), manager.get());
        field.SetDrawTarget(0);
    }
    QFPointerEvent At(float x, float y, uint16_t edges)
    {
        QFPointerEvent event;
        event.position = QFGeoPoint2D(x, y);
        event.edges = edges;
        event.keys = &keys;
        event.owner = ui;
        return event;
    }
    // One frame of the keyboard: these keys down, the clock moved on first; the pointer rests
    // on the field.
    void Keys(const std::vector<uint8_t>& down, uint32_t ms = 10)
    {
        clock.Advance(ms);
        std::fill(std::begin(raw), std::end(raw), uint8_t{0});
        for (uint8_t k : down) raw[k] = 0x80;
        keys.Update(raw);
    }
    QFUIMessage* Frame(KTWidgetEditField& field, const std::vector<uint8_t>& down, uint32_t ms = 10)
    {
        Keys(down, ms);
        return field.HandlePointer(At(field.Box().min.x + 50, field.Box().min.y + 15, 0));
    }
    // The code of the record and of the ones chained behind it.
    static std::vector<int32_t> Codes(const QFUIMessage* answer)
    {
        std::vector<int32_t> codes;
        for (; answer; answer = answer->next) codes.push_back(int32_t(answer->code));
        return codes;
    }
    // The columns of the rows where something other than the field's pictures shows: the text.
    std::vector<int> Ink(int y0, int y1)
    {
        const std::vector<uint16_t> px = screen->Pixels(0);
        std::vector<int> columns;
        for (int x = 0; x < 800; ++x)
            for (int y = y0; y < y1; ++y) {
                const uint16_t p = screen->At(px, x, y);
                if (p == 0 || p == kCaretColour ||
                    std::find(std::begin(kLookColours), std::end(kLookColours), p) != std::end(kLookColours))
                    continue;
                columns.push_back(x);
                break;
            }
        return columns;
    }
    static std::vector<int> Columns(int from, int to, std::vector<int> except = {})
    {
        std::vector<int> out;
        for (int x = from; x < to; ++x)
            if (std::find(except.begin(), except.end(), x) == except.end()) out.push_back(x);
        return out;
    }

    std::unique_ptr<screentest::Screen> screen;
    testsupport::ScratchDir dir;
    std::unique_ptr<QFResourceManager> resources;
    std::unique_ptr<testsupport::CurrentDirIn> here;
    std::unique_ptr<KTMenuManager> manager;
    QFUserInterface* ui = nullptr;
    QFKeyState keys{500};
    uint8_t raw[QFKeyState::kKeys] = {};
    std::vector<std::string> warnings;
};

// A key held for `ms` in frames of 10 ms, then released.
std::vector<std::vector<uint8_t>> Hold(std::vector<uint8_t> down, uint32_t ms)
{
    std::vector<std::vector<uint8_t>> frames(ms / 10 + 1, down);
    frames.push_back({});
    return frames;
}
std::vector<std::vector<uint8_t>> Taps(std::vector<std::vector<uint8_t>> presses)
{
    std::vector<std::vector<uint8_t>> frames;
    for (auto& p : presses) {
        frames.push_back(p);
        frames.push_back({});
    }
    return frames;
}
std::vector<std::vector<uint8_t>> Then(std::vector<std::vector<uint8_t>> a,
                                       const std::vector<std::vector<uint8_t>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct KeyScript {
    const char* name;
    std::u16string start;  // the text before the edit (the caret goes to its end)
    std::vector<std::vector<uint8_t>> frames;
    std::u16string text;
    int32_t caret;                   // the caret's index afterwards
    bool editing;                    // still editing afterwards
    std::vector<int32_t> lastCodes;  // of the last frame that answered
    int warnings;
};

TEST_F(KTWidgetEditFieldTest, KeyScripts)
{
    const KeyScript scripts[] = {
        {"typing inserts at the caret", u"", Taps({{kA}, {kS}, {kD}}), u"asd", 2, true, {10}, 0},
        {"Shift held types the shifted characters",
         u"",
         Then({{kShift}, {kShift, kA}, {kShift}, {kShift, k1}, {kShift}, {}}, Taps({{kA}})),
         u"A!a",
         2,
         true,
         {10},
         0},
        // Pressed at 0 ms; the first repeat in the first frame past 400 ms (410), then in the
        // first past 50 ms after the last one (470).
        {"a key held 400 ms types once", u"", Hold({kA}, 400), u"a", 0, true, {10}, 0},
        {"the first repeat comes after 400 ms", u"", Hold({kA}, 410), u"aa", 1, true, {10}, 0},
        {"then one every 50 ms", u"", Hold({kA}, 530), u"aaaa", 3, true, {10}, 0},
        {"Backspace deletes before the caret; held, it repeats",
         u"abcdef",
         Then(Taps({{kBackspace}}), Hold({kBackspace}, 410)),
         u"abc",
         2,
         true,
         {10},
         0},
        {"the block's arrows, Home, End and Delete act through their base codes",
         u"abcd",
         Taps({{kHome}, {kRight}, {kDelete}, {kEnd}, {kLeft}, {kLeft}, {kW}}),
         u"awcd",
         1,
         true,
         {10},
         0},
        {"so do the keypad's",
         u"abcd",
         Taps({{kPadHome}, {kPadRight}, {kPadDelete}, {kPadEnd}, {kPadLeft}, {kPadLeft}, {kW}}),
         u"awcd",
         1,
         true,
         {10},
         0},
        {"Up, Tab and a held Return do nothing",
         u"ab",
         {{kUp}, {}, {0x0F}, {}, {kReturn}, {kReturn}},
         u"ab",
         1,
         true,
         {},
         0},
        {"Return released validates", u"ab", Taps({{kE}, {kReturn}}), u"abe", 2, false, {9, 2}, 0},
        {"Return on an empty line keeps editing",
         u"a",
         Taps({{kBackspace}, {kReturn}}),
         u"",
         -1,
         true,
         {10},
         0},
        {"Escape restores the text of the edit's start",
         u"ab",
         Taps({{kBackspace}, {kBackspace}, {kQ}, {kEscape}}),
         u"ab",
         1,
         false,
         {9},
         0},
        {"an accent that does not compose warns and is passed over",
         u"",
         Taps({{kGrave}, {kX}, {kA}}),
         u"a",
         0,
         true,
         {10},
         1},
        {"an accent that composes types one letter",
         u"",
         Taps({{kGrave}, {kE}}),
         u"\u00EA",
         0,
         true,
         {10},
         0},
        {"a key without a character does nothing, silently", u"ab", Taps({{kF1}}), u"ab", 1, true, {}, 0},
    };
    for (const KeyScript& script : scripts) {
        SCOPED_TRACE(script.name);
        platform::SetKeyLayout(CircumflexLayout);
        warnings.clear();
        KTWidgetEditField field;
        Make(field);
        field.SetText(script.start);
        field.BeginEdit(ui);
        std::vector<int32_t> last;
        for (const auto& frame : script.frames)
            if (QFUIMessage* answer = Frame(field, frame)) last = Codes(answer);
        EXPECT_EQ(field.GetLineBuffer().GetText(), script.text);
        EXPECT_EQ(field.GetLineBuffer().CaretIndex(), script.caret);
        Keys({});
        EXPECT_EQ(field.IsEditing(), script.editing);
        EXPECT_EQ(ui->GetCapture() == &field, script.editing);
        EXPECT_EQ(last, script.lastCodes);
        ASSERT_EQ(int(warnings.size()), script.warnings);
        if (script.warnings) {
            EXPECT_EQ(warnings[0], "No conversion for the scan code 45\n");
        }
        ui->SetCapture(nullptr);
    }
}

// A full field takes no more characters but still reports the keystroke.
TEST_F(KTWidgetEditFieldTest, TheLineBuffersLimitHolds)
{
    KTWidgetEditField field;
    Make(field);
    field.GetLineBuffer().SetMaximum(3);
    field.BeginEdit(ui);
    for (uint8_t k : {kA, kS, kD}) {
        Frame(field, {k});
        Frame(field, {});
    }
    EXPECT_EQ(field.GetLineBuffer().GetText(), u"as");
}

struct PointerStep {
    float x, y;
    uint16_t edges;
    std::vector<int32_t> codes;
    int32_t state;
    bool captured;
};

// A lone field: the pointer over it (0), a press takes the capture, the release starts the edit
// (8); a press off it validates (9), even with an empty line. The pointer's arrival sounds once.
TEST_F(KTWidgetEditFieldTest, ALoneFieldEditsOnAClickAndValidatesOnAClickOutside)
{
    KTWidgetEditField field;
    Make(field);
    field.SetText(u"ab");
    const PointerStep steps[] = {
        {100, 100, 0, {}, 0, false},  // the keyed corner is not on the field
        {150, 110, 0, {0}, 1, false},     {151, 110, 0, {}, 1, false},
        {150, 110, kHeld, {}, 4, true},   {50, 50, kHeld, {}, 1, true},  // dragged off: back over, still held
        {150, 110, kHeld, {}, 4, true},   {150, 110, kClick, {8}, 13, true},
        {150, 110, kHeld, {}, 13, true},  // a press on the field while editing is the field's
        {150, 110, kClick, {}, 13, true},
    };
    Played();
    for (const PointerStep& step : steps) {
        SCOPED_TRACE(step.state);
        EXPECT_EQ(Codes(field.HandlePointer(At(step.x, step.y, step.edges))), step.codes);
        EXPECT_EQ(field.State(), step.state);
        EXPECT_EQ(ui->GetCapture() == &field, step.captured);
    }
    EXPECT_EQ(Played(), Ids{kOver});
    EXPECT_EQ(field.GetState(), 3);
    field.GetLineBuffer().SetText(u"");
    EXPECT_EQ(Codes(field.HandlePointer(At(10, 10, kHeld))), std::vector<int32_t>{9});
    EXPECT_EQ(field.State(), 0);
    EXPECT_EQ(ui->GetCapture(), nullptr);
    EXPECT_FALSE(field.GetLineBuffer().IsEditing());
    EXPECT_EQ(field.GetLineBuffer().GetText(), u"");
    // Not visible: no answer at all.
    field.SetVisible(false);
    EXPECT_EQ(field.HandlePointer(At(150, 110, 0)), nullptr);
    EXPECT_EQ(field.GetState(), 0);
}

// Three fields linked in a ring: a click selects one and deselects the others, a double click on
// the selected one gives 3, BeginEdit deselects the rest and the end of its edit leaves it
// selected.
TEST_F(KTWidgetEditFieldTest, LinkedFieldsSelectOneAtATime)
{
    KTWidgetEditField fields[3];
    for (int i = 0; i < 3; ++i) Make(fields[i], 100, 100 + 40 * float(i));
    for (int i = 0; i < 3; ++i) fields[i].SetLink(&fields[(i + 1) % 3]);
    auto click = [&](int i) {
        const float y = 110 + 40 * float(i);
        fields[i].HandlePointer(At(150, y, 0));
        fields[i].HandlePointer(At(150, y, kHeld));
        return Codes(fields[i].HandlePointer(At(150, y, kClick)));
    };
    auto states = [&] {
        return std::vector<int32_t>{fields[0].State(), fields[1].State(), fields[2].State()};
    };

    fields[0].Select();
    fields[2].BeginEdit(ui);
    fields[0].Select();  // takes the selection back and ends the other's edit
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 0, 0}));
    EXPECT_FALSE(fields[2].GetLineBuffer().IsEditing());
    fields[2].Select();
    EXPECT_EQ(click(1), std::vector<int32_t>{});
    EXPECT_EQ(states(), (std::vector<int32_t>{0, 2, 0}));
    EXPECT_EQ(ui->GetCapture(), nullptr);
    EXPECT_EQ(Codes(fields[1].HandlePointer(At(150, 150, kDouble))), std::vector<int32_t>{3});
    // An unselected field takes a double click for the pointer coming over it.
    EXPECT_EQ(Codes(fields[0].HandlePointer(At(150, 110, kDouble))), std::vector<int32_t>{0});

    fields[0].BeginEdit(ui);
    EXPECT_EQ(states(), (std::vector<int32_t>{13, 0, 0}));
    EXPECT_EQ(ui->GetCapture(), &fields[0]);
    fields[0].EndEdit(true, ui);
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 0, 0}));
    EXPECT_EQ(ui->GetCapture(), nullptr);
    // A ring that does not hold the kept field is walked once.
    KTWidgetEditField outside;
    Make(outside);
    fields[1].Select();
    fields[0].DeselectChain(&outside);
    EXPECT_EQ(states(), (std::vector<int32_t>{0, 0, 0}));
}

// The focus reaching the field (the left arrow moves it onto the page's targets) starts the edit
// on the interface the manager serves; the focus leaving it starts none. Once the edit is over,
// the field gives the page its navigation back.
TEST_F(KTWidgetEditFieldTest, KeyboardFocusStartsTheEdit)
{
    KTWidgetEditField field;
    Make(field);
    field.SetText(u"ab");
    KTMenuTextButton item;
    KTFocusManager focus(0);
    focus.AddItem(&item, 1);
    focus.AddTarget(&field);
    ASSERT_EQ(field.GetOwner(), &focus);
    EXPECT_EQ(static_cast<KTFocusTarget&>(field).GetControl(), static_cast<QFControl*>(&field));
    const QFPointerEvent rest = At(-1, -1, 0);

    Keys({kLeft});
    EXPECT_EQ(focus.HandleKeys(nullptr, rest, ui), nullptr);
    EXPECT_EQ(focus.GetFocusedTarget(), &field);
    EXPECT_TRUE(field.IsEditing());
    EXPECT_EQ(ui->GetCapture(), &field);
    EXPECT_EQ(field.GetLineBuffer().CaretIndex(), 1);

    // While editing the field holds the pointer, so the manager passes the keys over.
    focus.SetNavigationEnabled(0);
    Frame(field, {kEscape});
    Frame(field, {});
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(ui->GetCapture(), nullptr);
    // The right arrow takes the focus off the target again: no new edit.
    Keys({kRight});
    focus.HandleKeys(nullptr, rest, ui);
    EXPECT_EQ(focus.GetFocusedTarget(), nullptr);
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(ui->GetCapture(), nullptr);
    EXPECT_EQ(field.GetLineBuffer().GetText(), u"ab");
}

// The field as drawn: its look's picture, the typed text in the text box and the caret at the
// caret's place while editing; unchanged it reports status 0 for a drawn back buffer, a moved
// caret or new text 1. A validated Return sounds as the activation.
TEST_F(KTWidgetEditFieldTest, DrawsTheTypedTextAndTheCaret)
{
    KTWidgetEditField field;
    Make(field, 100, 100);
    EXPECT_EQ(field.Box(), QFGeoBoundingBox2D(100, 100, 520, 130));
    EXPECT_EQ(field.GetRenderer().TextBox(), QFGeoBoundingBox2D(110, 110, 503, 120));
    field.SetText(u"ab");
    field.BeginEdit(ui);
    Frame(field, {kS});
    Frame(field, {});
    ASSERT_EQ(field.GetLineBuffer().GetText(), u"abs");

    uint32_t frame = 0;
    auto draw = [&] {
        QFDrawRecord* record = field.CollectDraw(frame);
        const QFDrawStatus status = record->status;
        EXPECT_EQ(record->box, field.Box());
        EXPECT_EQ(record->control, &field);
        if (status != QFDrawStatus::UpToDate) {
            screen->Fill(0, 0);
            field.Update();
        }
        ++frame;
        return int32_t(status);
    };
    EXPECT_EQ(draw(), 1);
    EXPECT_EQ(draw(), 1);
    // Three glyphs of 4 pixels from the text box's corner and the layout's margin, rows 112 to
    // 119 ((text box height 10 - ascent 6) / 2 below its top); the caret hides two columns.
    EXPECT_EQ(Ink(104, 126), Columns(112, 124, {121, 122}));
    EXPECT_EQ(Ink(112, 120), Ink(104, 126));
    std::vector<uint16_t> px = screen->Pixels(0);
    // The editing look's picture around the text; the caret 2 x 20 after the third character, at
    // the offset (-1, -5): x 110 + 12 - 1, y 110 - 5.
    EXPECT_EQ(screen->At(px, 300, 125), kLookColours[3]);
    EXPECT_EQ(screen->At(px, 121, 105), kCaretColour);
    EXPECT_EQ(screen->At(px, 122, 124), kCaretColour);
    EXPECT_EQ(screen->At(px, 120, 105), kLookColours[3]);
    EXPECT_EQ(screen->At(px, 123, 105), kLookColours[3]);
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(draw(), 0);

    Frame(field, {kLeft});
    EXPECT_EQ(draw(), 1);
    EXPECT_EQ(Ink(104, 126), Columns(112, 124, {117, 118}));
    px = screen->Pixels(0);
    EXPECT_EQ(screen->At(px, 117, 105), kCaretColour);
    EXPECT_EQ(screen->At(px, 121, 105), kLookColours[3]);
    EXPECT_EQ(draw(), 1);
    EXPECT_EQ(draw(), 0);

    Played();
    Frame(field, {});
    Frame(field, {kReturn});
    const QFUIMessage* answer = Frame(field, {});
    EXPECT_EQ(Codes(answer), (std::vector<int32_t>{9, 2}));
    EXPECT_EQ(Played(), Ids{kValidate});
    // Validated: the caret went to the end; the normal look, no caret, the text kept.
    EXPECT_EQ(draw(), 1);
    px = screen->Pixels(0);
    EXPECT_EQ(screen->At(px, 300, 125), kLookColours[1]);
    EXPECT_EQ(screen->At(px, 117, 105), kLookColours[1]);
    EXPECT_EQ(Ink(104, 126), Columns(112, 124));
}

}  // namespace
