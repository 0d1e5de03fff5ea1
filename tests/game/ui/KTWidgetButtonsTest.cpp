/*
 * Runs the eight button and toggle classes through tables of single input steps and checks what
 * each step leaves behind. ButtonScreen writes a small resource file and holds the screen the
 * controls draw on, while RecordingBus replaces the global messenger and notes each game command
 * sent. Make builds a control of a given Kind and wraps it in a Subject, so RunCases can treat all
 * eight alike. For each case it sets the control up, passes one pointer event, then compares
 * state, checked flag, drawn picture, returned record and sent commands. The remaining tests cover
 * sequences and direct setter calls. Controls receive only a resource number, so each test creates
 * a ButtonScreen first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/ScreenFixture.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/ui/KTWidgetButtons.h"
#include "support/TestSupport.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

// Resources: four push pictures, six toggle pictures (looks 0 to 4 and one never shown) and
// push pictures without a picture 0; each picture is 8 x 6 of one colour.
enum Resource : int32_t { kPush = 1, kToggle = 2, kNoNormal = 3 };
// The index of a colour is the number of the picture painted with it, which is how Picture() turns
// a pixel back into a picture number. The colours must stay distinct from one another and from
// kBack.
constexpr uint16_t kColours[] = {0xF800, 0x0540, 0x0019, 0xFFFF, 0xFFE0, 0x07FF};
constexpr uint16_t kBack = 0x0001;
constexpr uint16_t kHotKey = 30;
// The box's corner; (24, 13) lies inside it, (90, 50) outside.
constexpr float kX = 20, kY = 10;
const QFGeoPoint2D kOver(24, 13), kOff(90, 50);

// The 48 pixels are 8 x 6; a change of size must change both, and also the sample point (24, 13),
// which is the corner (20, 10) plus half of each side.
fixtures::Picture565 Solid(uint16_t colour) { return {8, 6, std::vector<uint16_t>(48, colour)}; }

std::vector<std::string> Pictures(int count)
{
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) records.push_back(fixtures::PictureRecord(Solid(kColours[i]), 0));
    return records;
}

struct ButtonScreen {
    // Members are destroyed from the bottom up, so the resource manager goes before the cache, the
    // directory and the screen.
    screentest::Screen screen{100, 60};
    testsupport::ScratchDir dir;
    QFPictureSurfaceCache cache{0};
    std::unique_ptr<QFResourceManager> resources;

    ButtonScreen()
    {
        const std::vector<std::string> push = Pictures(4);
        fixtures::ResFileBuilder b;
        // Each set bit of the mask stands for one picture present, and the records fill the set
        // bits in order. The third entry has mask 0b1110 and three records, so the colours of
        // pictures 1 to 3 keep their numbers and only picture 0 is absent.
        b.States("BTTN", kPush, 0, 0b1111, push)
            .States("NPTF", kToggle, 0, 0b111111, Pictures(6))
            .States("BTTN", kNoNormal, 0, 0b1110, {push.begin() + 1, push.end()});
        testsupport::WriteFile(dir / "buttons.res", b.Build());
        resources = std::make_unique<QFResourceManager>();
        resources->AddResourceFile(dir / "buttons.res");
    }

    // The picture drawn at the box's centre, -1 for none.
    int Picture()
    {
        // A pixel that is neither a picture colour nor the background fails the expectation below,
        // so a stray drawing can't pass as "nothing drawn". The caller has to fill the screen with
        // kBack before drawing.
        const uint16_t pixel = screen.At(screen.Pixels(0), 24, 13);
        for (int i = 0; i < 6; ++i)
            if (pixel == kColours[i]) return i;
        EXPECT_EQ(pixel, kBack);
        return -1;
    }
};

// What the bus carried: (code, value) of each game command.
struct Sent {
    int32_t code, value;
    bool operator==(const Sent&) const = default;
};
class RecordingBus : public KTMessageListener {
public:
    RecordingBus()
    {
        // Dropping the instance first means that listeners left on an earlier messenger hear
        // nothing from this test and can't affect it. The destructor drops it again, so the
        // messenger never keeps a pointer to a dead bus.
        KTMessenger::DeleteInstance();
        KTMessenger::GetInstance()->AddListener(this);
    }
    ~RecordingBus() override { KTMessenger::DeleteInstance(); }
    bool HandleEvent(KTMessage& message) override
    {
        // Code and value are copied at the moment of sending. A toggle rewrites the value of the
        // same message object before later sends, so keeping the pointer would show only the last
        // value.
        if (auto* c = dynamic_cast<KTMessageCode*>(&message)) sent.push_back({int32_t(c->code), c->value});
        return false;
    }
    std::vector<Sent> sent;
};

// The slots' messages, told apart by code. The toggles' click and right-click messages start
// at 7 so that the value the toggle writes shows.
constexpr int32_t kHover = int32_t(GameCommand::WidgetValue), kClick = int32_t(GameCommand::QuitButton),
                  kHold = int32_t(GameCommand::InterfaceToggle),
                  kRight = int32_t(GameCommand::SecondInterfaceToggle);
struct Messages {
    KTMessageCode hover{GameCommand::WidgetValue, 7}, click{GameCommand::QuitButton, 7},
        hold{GameCommand::InterfaceToggle, 7}, right{GameCommand::SecondInterfaceToggle, 7},
        twice{GameCommand::FloorToggle, 7};
};

// One of the eight classes behind the toolkit's control, with its toggle operations when it
// has them and its slots filled when it has slots.
enum class Kind {
    Button,
    ButtonBase,
    ActionButton,
    ActionButtonBase,
    Toggle,
    ToggleBase,
    ActionToggle,
    ActionToggleBase
};
const char* Name(Kind k)
{
    static const char* names[] = {
        "KTWidgetButton", "KTWidgetButtonBase", "KTWidgetActionButton", "KTWidgetActionButtonBase",
        "KTWidgetToggle", "KTWidgetToggleBase", "KTWidgetActionToggle", "KTWidgetActionToggleBase"};
    return names[int(k)];
}
bool HasSlots(Kind k)
{
    return k == Kind::Button || k == Kind::ActionButton || k == Kind::Toggle || k == Kind::ActionToggle;
}

// The functions hold a plain pointer to the control, so they are valid only while the control
// member lives. setChecked and checked stay empty for push buttons, and callers test them before
// use.
struct Subject {
    std::unique_ptr<QFControl> control;
    std::function<void(bool)> setChecked;
    std::function<bool()> checked;
    std::function<int32_t()> look;
    std::function<void()> draw;
};

template <class T>
Subject Make(Messages& m, int32_t resource)
{
    auto control = std::make_unique<T>();
    // The rectangle is only a point, with both corners at (20, 10). The cases still expect a hit
    // at (24, 13), so the extent has to come from the 8 x 6 picture.
    control->CreateWithResource(u"button", {kX, kY, kX, kY}, 9, resource);
    // Surface 0 is also the one that RunCases fills and Picture() reads; the three must agree.
    control->SetDrawTarget(0);
    control->SetHotKey(kHotKey);
    // Taken before the control is moved into the Subject. Moving a unique_ptr hands over ownership
    // but leaves the object where it is, so the pointer stays good.
    T* raw = control.get();
    // The members a class has decide at compile time which slots are filled. A hover slot marks
    // the push buttons, with four slots; a double-click slot marks the toggles, where only click
    // and right click are filled and the double-click slot stays empty. The base classes match
    // neither branch and send nothing.
    if constexpr (requires { raw->hoverMessage; }) {
        raw->hoverMessage = &m.hover;
        raw->clickMessage = &m.click;
        raw->holdMessage = &m.hold;
        raw->rightClickMessage = &m.right;
    } else if constexpr (requires { raw->doubleClickMessage; }) {
        raw->clickMessage = &m.click;
        raw->rightClickMessage = &m.right;
    }
    Subject s;
    if constexpr (requires { raw->SetChecked(true); }) {
        s.setChecked = [raw](bool c) { raw->SetChecked(c); };
        s.checked = [raw] { return raw->IsChecked(); };
    }
    s.look = [raw] { return raw->GetState(); };
    s.draw = [raw] { raw->Update(); };
    s.control = std::move(control);
    return s;
}

Subject Make(Kind k, Messages& m, int32_t resource)
{
    switch (k) {
        case Kind::Button:
            return Make<KTWidgetButton>(m, resource);
        case Kind::ButtonBase:
            return Make<KTWidgetButtonBase>(m, resource);
        case Kind::ActionButton:
            return Make<KTWidgetActionButton>(m, resource);
        case Kind::ActionButtonBase:
            return Make<KTWidgetActionButtonBase>(m, resource);
        case Kind::Toggle:
            return Make<KTWidgetToggle>(m, resource);
        case Kind::ToggleBase:
            return Make<KTWidgetToggleBase>(m, resource);
        case Kind::ActionToggle:
            return Make<KTWidgetActionToggle>(m, resource);
        case Kind::ActionToggleBase:
            return Make<KTWidgetActionToggleBase>(m, resource);
    }
    // Reached only with a value outside the enumeration; the Subject then has a null control.
    return {};
}

// A key table whose hot key is in the state: 1 down, 2 tapped, 3 tapped twice.
struct HotKeyIn {
    QFKeyState keys{2000};
    explicit HotKeyIn(int32_t state)
    {
        uint8_t raw[QFKeyState::kKeys] = {};
        // The first update has all keys up, so the press that follows is seen as a change.
        keys.Update(raw);
        const int presses = state == 3 ? 2 : 1;
        for (int i = 0; i < presses; ++i) {
            raw[kHotKey] = 0x80;
            keys.Update(raw);
            // For state 1 the key is left down. State 2 goes on to one release, and state 3 runs
            // press and release twice, which makes five updates with the first one.
            if (state == 1) break;
            raw[kHotKey] = 0;
            keys.Update(raw);
        }
        // Checks the setup itself, so that a change in the key table's timing shows here and not
        // as a puzzling failure of a control.
        EXPECT_EQ(keys.GetState(kHotKey), state);
    }
};

// An input: the pointer over the control or off it, its edges, the hot key's state.
struct Input {
    bool over;
    uint16_t edges;
    // 0 means that the event carries no key table at all, not a table with the key up.
    int32_t key;
};

// A row gives the setup, then the input, then the expected result. In "click checks", a toggle in
// state 5, unchecked, enabled, active, visible and without a tooltip gets a left click; it must
// end in state 9, draw picture 3, return code 2 with value 1 and send the click message with value
// 0.
struct Case {
    const char* what;
    int32_t state;
    bool checked, enabled, active, visible, tooltip;
    Input input;
    int32_t newState;
    int32_t picture;  // -1: nothing drawn
    int32_t code;     // -1: no record
    int32_t value;
    std::vector<Sent> sent;  // by the classes with slots
};

constexpr bool Y = true, N = false;
constexpr uint16_t L = QFUIPointer::LeftClick, LL = QFUIPointer::LeftDoubleClick, LH = QFUIPointer::LeftHeld,
                   R = QFUIPointer::RightClick, RR = QFUIPointer::RightDoubleClick;

void RunCases(const std::vector<Kind>& kinds, const std::vector<Case>& cases)
{
    ButtonScreen screen;
    for (Kind kind : kinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(kind)) + ": " + c.what);
            // The bus and the messages are declared before the control, so they outlive it and its
            // slots never point at destroyed messages. Everything is new for each case, and
            // nothing carries over.
            RecordingBus bus;
            Messages messages;
            Subject s = Make(kind, messages, kind >= Kind::Toggle ? kToggle : kPush);
            QFControl& control = *s.control;
            if (s.setChecked) s.setChecked(c.checked);
            // Must follow setChecked, which moves the state itself: from 5, checking leads to 8.
            // In the other order the case would not start from its own state.
            control.SetState(c.state);
            control.SetEnabled(c.enabled);
            control.SetActive(c.active);
            control.SetTooltip(c.tooltip);
            // The qualified call skips the control's own SetVisible, which on a push button writes
            // code 4 into the record when hiding. The case thus starts with only the visible flag
            // changed.
            if (!c.visible) control.QFControl::SetVisible(false);

            QFPointerEvent event;
            event.position = c.input.over ? kOver : kOff;
            event.edges = c.input.edges;
            std::unique_ptr<HotKeyIn> keys;
            if (c.input.key) keys = std::make_unique<HotKeyIn>(c.input.key);
            event.keys = keys ? &keys->keys : nullptr;
            QFUIMessage* answer = control.HandlePointer(event);

            EXPECT_EQ(control.State(), c.newState);
            // The held looks show the other state; the flag flips only to 6 or 9.
            if (s.checked) {
                const bool held = c.newState == 7 || c.newState == 10;
                // Outside the held states the flag can be read from the state: 5 and 6 are
                // unchecked, 8 and 9 checked. In 7 and 10 it can't, so the flag must be the one
                // the case began with.
                EXPECT_EQ(s.checked(), held ? c.checked : c.newState >= 8);
            }
            screen.screen.Fill(0, kBack);
            s.draw();
            EXPECT_EQ(screen.Picture(), c.picture);
            if (c.code < 0) {
                EXPECT_EQ(answer, nullptr);
            } else if (answer) {
                EXPECT_EQ(int32_t(answer->code), c.code);
                // Compared as the address of the QFControl part, which need not equal the address
                // of the whole object in a class with several bases.
                EXPECT_EQ(answer->source, static_cast<void*>(&control));
                EXPECT_EQ(answer->value, c.value);
                EXPECT_EQ(answer->next, nullptr);
            } else {
                ADD_FAILURE() << "no record";
            }
            // One table serves both sorts of class: those without slots must give the same states,
            // pictures and records but leave the bus empty.
            EXPECT_EQ(bus.sent, HasSlots(kind) ? c.sent : std::vector<Sent>{});
        }
}

}  // namespace

// The push machine of both renderers, with and without slots. Every control has the hot key.
TEST(KTWidgetButtonBase, PushMachine)
{
    const Input hover{Y, 0, 0}, away{N, 0, 0};
    // State n draws picture n + 1, but 3 shares picture 3 with 2; a hidden control draws picture
    // 0, and an inactive one draws nothing in state 0. Not being enabled stops only the hover, as
    // clicks still act. The rows also fix the precedence: hidden comes before the hot key, the hot
    // key before the mouse buttons, and held before a click. The messages keep their 7, since push
    // buttons don't write the value.
    RunCases({Kind::Button, Kind::ButtonBase, Kind::ActionButton, Kind::ActionButtonBase},
             {
                 {"hidden with a tooltip, under the pointer", 0, N, Y, Y, N, Y, {Y, L, 0}, 0, 0, 18, 0, {}},
                 {"hidden without a tooltip", 2, N, Y, Y, N, N, {Y, L, 2}, 2, 0, -1, 0, {}},
                 {"hidden with a tooltip, pointer away", 0, N, Y, Y, N, Y, away, 0, 0, -1, 0, {}},
                 {"hover", 0, N, Y, Y, Y, N, hover, 1, 2, 0, 0, {{kHover, 7}}},
                 {"hover while not enabled", 0, N, N, Y, Y, N, hover, 0, 1, -1, 0, {}},
                 {"click while not enabled", 0, N, N, Y, Y, N, {Y, L, 0}, 2, 3, 2, 0, {{kClick, 7}}},
                 {"double click", 1, N, Y, Y, Y, N, {Y, LL, 0}, 2, 3, 3, 0, {{kClick, 7}}},
                 {"held", 1, N, Y, Y, Y, N, {Y, LH, 0}, 3, 3, 0, 0, {{kHold, 7}}},
                 {"held wins over a click", 1, N, Y, Y, Y, N, {Y, LH | L, 0}, 3, 3, 0, 0, {{kHold, 7}}},
                 {"right click", 0, N, Y, Y, Y, N, {Y, R, 0}, 1, 2, 4, 0, {{kRight, 7}}},
                 {"right double click", 0, N, N, Y, Y, N, {Y, RR, 0}, 1, 2, 4, 0, {{kRight, 7}}},
                 {"left", 2, N, Y, Y, Y, N, away, 0, 1, 1, 0, {}},
                 {"away and normal", 0, N, Y, Y, Y, N, away, 0, 1, -1, 0, {}},
                 {"not active, normal", 0, N, Y, N, Y, N, away, 0, -1, -1, 0, {}},
                 {"not active, hovered", 0, N, Y, N, Y, N, hover, 1, 2, 0, 0, {{kHover, 7}}},
                 {"hot key down", 0, N, Y, Y, Y, N, {N, 0, 1}, 3, 3, 0, 0, {{kHold, 7}}},
                 {"hot key tapped", 0, N, Y, Y, Y, N, {N, 0, 2}, 2, 3, 2, 0, {{kClick, 7}}},
                 {"hot key tapped twice", 0, N, Y, Y, Y, N, {N, 0, 3}, 2, 3, 3, 0, {{kClick, 7}}},
                 {"hot key before a right click", 0, N, Y, Y, Y, N, {Y, R, 2}, 2, 3, 2, 0, {{kClick, 7}}},
             });
}

// The toggle machine of both renderers. A click flips the toggle before its message goes out:
// the message says 1 when the toggle is now unchecked, the record carries the checked flag.
TEST(KTWidgetToggleBase, ToggleMachine)
{
    const Input hover{Y, 0, 0}, away{N, 0, 0};
    // States 5, 6 and 7 draw pictures 2, 1 and 1; states 8, 9 and 10 draw 4, 3 and 3. Holding the
    // pointer's button keeps the picture of the current flag, so unchecked goes to 7, while
    // holding the hot key shows the opposite, so unchecked goes to 10. A double click returns 7
    // without a flip, but a hot key tapped twice counts as one click: it flips once and returns 2.
    RunCases({Kind::Toggle, Kind::ToggleBase, Kind::ActionToggle, Kind::ActionToggleBase},
             {
                 {"hidden with a tooltip, under the pointer", 6, N, Y, Y, N, Y, {Y, L, 0}, 6, 0, 18, 0, {}},
                 {"hidden without a tooltip", 6, N, Y, Y, N, N, {Y, L, 2}, 6, 0, -1, 0, {}},
                 {"hover unchecked", 6, N, Y, Y, Y, N, hover, 5, 2, 0, 0, {}},
                 {"hover checked", 9, Y, Y, Y, Y, N, hover, 8, 4, 0, 0, {}},
                 {"hover while not enabled", 6, N, N, Y, Y, N, hover, 6, 1, -1, 0, {}},
                 {"lit look dropped while not enabled", 8, Y, N, Y, Y, N, hover, 9, 3, -1, 0, {}},
                 {"click checks", 5, N, Y, Y, Y, N, {Y, L, 0}, 9, 3, 2, 1, {{kClick, 0}}},
                 {"click unchecks", 8, Y, Y, Y, Y, N, {Y, L, 0}, 6, 1, 2, 0, {{kClick, 1}}},
                 {"click while not enabled", 6, N, N, Y, Y, N, {Y, L, 0}, 9, 3, 2, 1, {{kClick, 0}}},
                 {"double click, no flip", 6, N, Y, Y, Y, N, {Y, LL, 0}, 6, 1, 7, 0, {}},
                 {"held unchecked", 5, N, Y, Y, Y, N, {Y, LH, 0}, 7, 1, 0, 0, {}},
                 {"held checked", 8, Y, Y, Y, Y, N, {Y, LH, 0}, 10, 3, 0, 0, {}},
                 {"right click checked", 9, Y, Y, Y, Y, N, {Y, R, 0}, 9, 3, 4, 0, {{kRight, 0}}},
                 {"right double click unchecked", 6, N, Y, Y, Y, N, {Y, RR, 0}, 6, 1, 4, 0, {{kRight, 1}}},
                 {"left while lit checked", 8, Y, Y, Y, Y, N, away, 9, 3, -1, 0, {}},
                 {"left while held unchecked", 7, N, Y, Y, Y, N, away, 6, 1, -1, 0, {}},
                 {"left while held checked", 10, Y, Y, Y, Y, N, away, 9, 3, -1, 0, {}},
                 {"hot key down unchecked", 6, N, Y, Y, Y, N, {N, 0, 1}, 10, 3, 0, 0, {}},
                 {"hot key down checked", 9, Y, Y, Y, Y, N, {N, 0, 1}, 7, 1, 0, 0, {}},
                 {"hot key tapped", 6, N, Y, Y, Y, N, {N, 0, 2}, 9, 3, 2, 1, {{kClick, 0}}},
                 {"hot key tapped twice", 9, Y, Y, Y, Y, N, {N, 0, 3}, 6, 1, 2, 0, {{kClick, 1}}},
                 {"not active, unchecked", 6, N, Y, N, Y, N, away, 6, -1, -1, 0, {}},
                 {"not active, checked", 9, Y, Y, N, Y, N, away, 9, -1, -1, 0, {}},
                 {"not active, hovered unchecked", 6, N, Y, N, Y, N, hover, 5, 2, 0, 0, {}},
                 {"not active, hovered checked", 9, Y, Y, N, Y, N, hover, 8, 4, 0, 0, {}},
                 {"not active nor enabled, over", 5, N, N, N, Y, N, hover, 6, -1, -1, 0, {}},
             });
}

// The tooltip request needs a picture 0: without one a hidden control answers nothing.
TEST(KTWidgetButtonBase, HiddenTooltipNeedsAPictureZero)
{
    ButtonScreen screen;
    RecordingBus bus;
    Messages messages;
    for (Kind kind : {Kind::Button, Kind::ActionButton, Kind::Toggle, Kind::ActionToggle}) {
        SCOPED_TRACE(Name(kind));
        Subject s = Make(kind, messages, kNoNormal);
        s.control->SetTooltip(true);
        // Hidden through the base class, as in RunCases, so only the flag changes before the
        // event.
        s.control->QFControl::SetVisible(false);
        QFPointerEvent event;
        event.position = kOver;
        EXPECT_EQ(s.control->HandlePointer(event), nullptr);
    }
}

// A left double click on a toggle: the first click flips it and sends the click message; the
// double click returns its record only. A filled double-click slot takes the checked flag and
// it is the click message that goes out again.
TEST(KTWidgetToggleBase, DoubleClickFlipsOnce)
{
    ButtonScreen screen;
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "double-click slot filled" : "double-click slot empty");
        RecordingBus bus;
        Messages m;
        KTWidgetToggle toggle;
        toggle.CreateWithResource(u"toggle", {kX, kY, kX, kY}, 1, kToggle);
        toggle.clickMessage = &m.click;
        if (filled) toggle.doubleClickMessage = &m.twice;
        QFPointerEvent event;
        event.position = kOver;
        event.edges = L;
        QFUIMessage* first = toggle.HandlePointer(event);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->code, QFUIMessageCode::Activated);
        event.edges = LL;
        QFUIMessage* second = toggle.HandlePointer(event);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->code, QFUIMessageCode::ActivatedAgain);
        EXPECT_EQ(second->value, 1);
        EXPECT_TRUE(toggle.IsChecked());
        EXPECT_EQ(toggle.State(), 9);
        if (filled) {
            // The two values run opposite ways: the double-click slot receives the checked flag,
            // 1, while the click message carries 0 for a checked toggle. The second click message
            // repeats the 0 because the double click did not flip anything.
            EXPECT_EQ(m.twice.value, 1);
            EXPECT_EQ(bus.sent, (std::vector<Sent>{{kClick, 0}, {kClick, 0}}));
        } else {
            EXPECT_EQ(m.twice.value, 7);
            EXPECT_EQ(bus.sent, (std::vector<Sent>{{kClick, 0}}));
        }
    }
}

// Clicks in a row: the second and later records say 7; a hover between starts over at 2.
TEST(KTWidgetToggleBase, ClicksInARowAnswerSeven)
{
    ButtonScreen screen;
    RecordingBus bus;
    KTWidgetActionToggle toggle;
    toggle.CreateWithResource(u"toggle", {kX, kY, kX, kY}, 1, kToggle);
    QFPointerEvent event;
    event.position = kOver;
    std::vector<int32_t> codes;
    // The cast is needed because a braced list in a range-for must have elements of one type, and
    // a bare 0 would be an int among uint16_t values.
    for (uint16_t edges : {L, L, L, uint16_t(0), L}) {
        event.edges = edges;
        codes.push_back(int32_t(toggle.HandlePointer(event)->code));
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{2, 7, 7, 0, 2}));
}

// SetChecked moves between the looks of one interaction and sends nothing; the state it has
// already changes nothing. SetPressed shows the pointer-over look.
TEST(KTWidgetToggleBase, SetCheckedAndSetPressed)
{
    ButtonScreen screen;
    struct Case {
        bool checked;
        int32_t state;
        bool to;
        int32_t after;
    };
    // Columns are the flag, the state, the flag to set and the state afterwards. The lit states 5
    // and 8 change into each other, as do the resting states 6 and 9. The held states 7 and 10
    // stay as they are although the flag changes.
    const Case cases[] = {
        {N, 5, Y, 8},   {N, 6, Y, 9}, {N, 7, Y, 7}, {Y, 8, N, 5}, {Y, 9, N, 6},
        {Y, 10, N, 10}, {N, 5, N, 5}, {N, 6, N, 6}, {Y, 8, Y, 8}, {Y, 9, Y, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + (c.to ? " checked" : " unchecked"));
        RecordingBus bus;
        Messages m;
        KTWidgetToggle toggle;
        toggle.CreateWithResource(u"toggle", {kX, kY, kX, kY}, 1, kToggle);
        toggle.clickMessage = &m.click;
        toggle.rightClickMessage = &m.right;
        toggle.SetChecked(c.checked);
        toggle.SetState(c.state);
        // Plants a code that differs from PointerOver, so that the check below can tell a cleared
        // record from an untouched one.
        toggle.Message().code = QFUIMessageCode::Activated;
        toggle.SetChecked(c.to);
        EXPECT_EQ(toggle.State(), c.after);
        EXPECT_EQ(toggle.IsChecked(), c.to);
        // Only unchecking a checked toggle clears its record.
        EXPECT_EQ(toggle.Message().code,
                  c.checked && !c.to ? QFUIMessageCode::PointerOver : QFUIMessageCode::Activated);
        EXPECT_TRUE(bus.sent.empty());
    }
    KTWidgetActionToggleBase toggle;
    toggle.SetPressed(false);
    EXPECT_EQ(toggle.State(), 5);
    toggle.SetChecked(true);
    // Puts an unchecked state next to a set flag on purpose: SetPressed must go by the flag and
    // give 8, where going by the state would give 5.
    toggle.SetState(6);
    toggle.SetPressed(false);
    EXPECT_EQ(toggle.State(), 8);
    // Hidden and shown again, a toggle keeps its state.
    toggle.SetVisible(false);
    toggle.SetVisible(true);
    EXPECT_EQ(toggle.State(), 8);
}

// Showing a hidden push control starts it over at 0, hiding one writes code 4; a control that
// was shown keeps its state.
TEST(KTWidgetButtonBase, SetVisible)
{
    ButtonScreen screen;
    KTWidgetActionButton button;
    button.CreateWithResource(u"push", {kX, kY, kX, kY}, 1, kPush);
    button.SetState(3);
    // The button is already visible, so this call must not reset state 3. The same call further
    // down, after hiding, does reset it to 0.
    button.SetVisible(true);
    EXPECT_EQ(button.State(), 3);
    button.SetVisible(false);
    EXPECT_FALSE(button.IsVisible());
    EXPECT_EQ(button.Message().code, QFUIMessageCode::RightClicked);
    EXPECT_EQ(button.State(), 3);
    button.SetVisible(true);
    EXPECT_EQ(button.State(), 0);
    EXPECT_EQ(button.GetResource(), kPush);
}
