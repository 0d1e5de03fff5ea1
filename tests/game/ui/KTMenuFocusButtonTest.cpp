/*
 * Drives a two-state menu button with pointer events, direct activation and keys, and compares its
 * state, on flag, answer codes, pointer capture, sounds and drawn pixels with expected values.
 * States 5, 6 and 7 are hovered, idle and pressed while off; 8, 9 and 10 are the same three while
 * on, so a value change adds or subtracts 3. Pointer events go through one user interface object
 * that holds the capture, so a press in one step affects the next. Sounds gather in the fixture
 * until Played() hands them over and empties the list, so tests call it once after setup to
 * discard earlier ones.
 */
#include "game/ui/KTMenuFocusButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuSoundFixture.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "RendererFixture.h"
#include "game/ui/KTFocusManager.h"

using namespace renderertest;

namespace {

using Ids = std::vector<uint32_t>;
using Codes = std::vector<int32_t>;
constexpr uint32_t kOver = 2 * 65536 + 1, kActivate = 2 * 65536;
constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick,
                   kDouble = QFUIPointer::LeftDoubleClick;
// Five solid 10 x 10 pictures, one per look.
constexpr int32_t kToggle = 60;
// Indexed by look: entry n is the colour of picture n, so a pixel's colour tells which look was
// drawn. The order must match that of the records SetUp writes.
constexpr uint16_t kLookColours[5] = {kRed, kGreen, kBlue, kWhite, kYellow};

// Buttons are locals of the test bodies, so they are gone before TearDown drops the screen and
// before the user interface member is destroyed.
class KTMenuFocusButtonTest : public menusound::MenuSoundTest {
protected:
    void SetUp() override
    {
        menusound::MenuSoundTest::SetUp();
        screen = std::make_unique<RendererScreen>();
        fixtures::ResFileBuilder b;
        std::vector<std::string> looks;
        // One record per colour, appended in look order, which makes the picture index equal to
        // the look number.
        for (uint16_t colour : kLookColours) looks.push_back(Record(Solid(10, 10, colour)));
        b.PictureList(kToggle, 0, looks);
        testsupport::WriteFile(screen->dir / "toggle.res", b.Build());
        // The file has to be on disk before it is registered. A fatal failure here makes the test
        // framework skip the test body, so no test runs without its pictures.
        ASSERT_TRUE(screen->resources->AddResourceFile(screen->dir / "toggle.res"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the screen was built after the base fixture was
        // ready, so it goes first.
        screen.reset();
        menusound::MenuSoundTest::TearDown();
    }
    // The half-keyed 6 x 4 pictures at (x, 20): x + 1 is a transparent pixel, x + 4 an opaque one.
    void Place(KTMenuFocusButton& b, float x = 20)
    {
        b.CreateWithResource(u"box", {x, 20, x, 20}, 0, kHalfKeyed);
        b.SetDrawTarget(0);
    }
    QFPointerEvent At(float x, float y, uint16_t edges)
    {
        QFPointerEvent event;
        event.position = QFGeoPoint2D(x, y);
        event.edges = edges;
        // The button takes and releases the pointer capture through the event's owner, and the
        // tests read it back from the same object.
        event.owner = &ui;
        return event;
    }
    // The chain's codes; every record is the control's own.
    Codes Chain(QFUIMessage* answer, QFControl& control)
    {
        // A null answer skips the loop and yields an empty list, which is what {} means in the
        // tables below.
        Codes codes;
        for (; answer; answer = answer->next) {
            // The parameter type turns the button into its QFControl part before the address is
            // taken. A button is also a KTFocusItem, so comparing the address of another base
            // could fail for the same object.
            EXPECT_EQ(answer->source, static_cast<void*>(&control));
            EXPECT_EQ(answer->value, 0);
            codes.push_back(static_cast<int32_t>(answer->code));
        }
        return codes;
    }
    Codes Route(KTMenuFocusButton& b, float x, float y, uint16_t edges)
    {
        return Chain(b.HandlePointer(At(x, y, edges)), b);
    }

    std::unique_ptr<RendererScreen> screen;
    QFUserInterface ui;
};

// One pointer event and what must hold right after it: the codes it answered, the state, the on
// flag, and whether this button has the capture.
struct Step {
    float x, y;
    uint16_t edges;
    Codes codes;
    int32_t state;  // after it
    bool on;
    bool captured;
};
// A sequence of events on one fresh button. The sounds are those of the whole sequence in order,
// compared once at the end.
struct Script {
    const char* name;
    bool startOn;
    std::vector<Step> steps;
    Ids sounds;
};

TEST_F(KTMenuFocusButtonTest, CheckBoxPointerScripts)
{
    // In the first script the move gives state 5 and the over sound, the press 7 with capture, and
    // the release 9 with code 2, the activation sound and no capture. The release leaves the
    // button idle although the pointer still rests on it, so the next move counts as a new
    // arrival: state 8 and a second over sound. The last release gives 6 with code 7, which is
    // silent. Dragging off while pressed falls back to the hovered state but keeps the capture
    // until the release.
    const Script scripts[] = {
        {"a click turns it on, the next one off",
         false,
         {{24, 21, 0, {0}, 5, false, false},
          {24, 21, kHeld, {}, 7, false, true},
          {24, 21, kClick, {2}, 9, true, false},
          {24, 21, 0, {0}, 8, true, false},
          {24, 21, kHeld, {}, 10, true, true},
          {24, 21, kClick, {7}, 6, false, false}},
         {kOver, kActivate, kOver}},
        {"pressed while off, dragged off and released elsewhere",
         false,
         {{24, 21, 0, {0}, 5, false, false},
          {24, 21, kHeld, {}, 7, false, true},
          {100, 100, kHeld, {}, 5, false, true},
          {100, 100, kClick, {}, 6, false, false}},
         {kOver}},
        {"pressed while on, dragged off and released elsewhere",
         true,
         {{24, 21, 0, {0}, 8, true, false},
          {24, 21, kHeld, {}, 10, true, true},
          {100, 100, kHeld, {}, 8, true, true},
          {100, 100, kClick, {}, 9, true, false}},
         {kOver}},
        {"dragged off and back on before the release",
         false,
         {{24, 21, 0, {0}, 5, false, false},
          {24, 21, kHeld, {}, 7, false, true},
          {100, 100, kHeld, {}, 5, false, true},
          {24, 21, kHeld, {}, 7, false, true},
          {24, 21, kClick, {2}, 9, true, false}},
         {kOver, kActivate}},
        {"a double click's release on a box that is on keeps it on",
         true,
         {{24, 21, 0, {0}, 8, true, false},
          {24, 21, kHeld, {}, 10, true, true},
          {24, 21, kDouble, {7, 3}, 9, true, false}},
         {kOver}},
        {"resting sounds once; leaving and coming back sounds again",
         false,
         {{24, 21, 0, {0}, 5, false, false},
          {24, 21, 0, {}, 5, false, false},
          {25, 22, 0, {}, 5, false, false},
          {100, 100, 0, {}, 6, false, false},
          {24, 21, 0, {0}, 5, false, false}},
         {kOver, kOver}},
        {"entering with the button held lights it only after the release",
         false,
         {{24, 21, kHeld, {}, 6, false, false}, {24, 21, kClick, {0}, 5, false, false}},
         {kOver}},
        {"a transparent pixel is not on the box",
         false,
         {{21, 21, 0, {}, 6, false, false}, {21, 21, kHeld, {}, 6, false, false}},
         {}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        KTMenuFocusButton b;
        Place(b);
        // With a bool, SetFocused sets the on/off value. The overload taking uint8_t, used in
        // LooksByPixels, sets keyboard focus and leaves the value alone.
        if (script.startOn) b.SetFocused(true);
        Played();
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(Route(b, step.x, step.y, step.edges), step.codes);
            EXPECT_EQ(b.State(), step.state);
            EXPECT_EQ(b.IsOn(), step.on);
            EXPECT_EQ(ui.GetCapture() == &b, step.captured);
        }
        EXPECT_EQ(Played(), script.sounds);
        // The user interface outlives this iteration's button, so the capture is cleared in case a
        // failed script left it pointing at a button about to be destroyed.
        ui.SetCapture(nullptr);
    }
}

// Set-value moves idle and hovered states to the other value and leaves a pressed one; turning
// a box off resets its record's code. SetPressed is the hover state of the value.
TEST_F(KTMenuFocusButtonTest, SetValueAndSetPressed)
{
    struct Case {
        int32_t state;
        bool on;
        bool flag;
        int32_t stateAfter;
        bool onAfter;
    };
    // State 5 turned on becomes 8 and state 9 turned off becomes 6. A pressed 7 or 10 keeps its
    // number while the flag still changes, so flag and state can disagree until the release. The
    // last two rows set the value already held and change nothing.
    const Case cases[] = {
        {5, false, true, 8, true},  {6, false, true, 9, true},   {7, false, true, 7, true},
        {8, true, false, 5, false}, {9, true, false, 6, false},  {10, true, false, 10, false},
        {9, true, true, 9, true},   {6, false, false, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.on ? " on " : " off ") << c.flag);
        KTMenuFocusButton b;
        Place(b);
        // The flag is set first and the exact state second, since turning the button on moves the
        // state itself.
        if (c.on) b.SetFocused(true);
        b.SetState(c.state);
        // A code is planted beforehand so that a reset shows. Only a change from on to off
        // replaces it, also for the pressed state 10, whose number stays.
        b.Message().code = QFUIMessageCode::Activated;
        b.SetFocused(c.flag);
        EXPECT_EQ(b.State(), c.stateAfter);
        EXPECT_EQ(b.IsOn(), c.onAfter);
        const bool turnedOff = c.on && !c.flag;
        EXPECT_EQ(b.Message().code, turnedOff ? QFUIMessageCode::PointerOver : QFUIMessageCode::Activated);
    }
    KTMenuFocusButton b;
    Place(b);
    // The argument does not select the state: false still gives the hovered one, 5 while off and 8
    // while on, and IsPressed is true for both.
    b.SetPressed(false);
    EXPECT_EQ(b.State(), 5);
    EXPECT_TRUE(b.IsPressed());
    b.SetFocused(true);
    b.SetPressed(false);
    EXPECT_EQ(b.State(), 8);
    EXPECT_TRUE(b.IsPressed());
    b.SetState(9);
    EXPECT_FALSE(b.IsPressed());
}

// Three radio buttons linked first, second, third and back to the first.
struct Ring {
    // The links are pointers to these very members, so a Ring has to stay where it was built.
    KTMenuFocusButtonEx first, second, third;
    Ring()
    {
        first.SetLink(&second);
        second.SetLink(&third);
        third.SetLink(&first);
    }
};

TEST_F(KTMenuFocusButtonTest, RadioRing)
{
    Ring ring;
    Place(ring.first, 20);
    Place(ring.second, 30);
    Place(ring.third, 40);
    // Setting the value directly does not touch the rest of the group, so two members can be on at
    // once. The click on the second then has a neighbour on either side to turn off.
    ring.first.SetFocused(true);
    ring.third.SetFocused(true);
    Played();

    // The second button's pictures start at x = 30, so 34 is its opaque pixel and lies outside the
    // other two buttons.
    EXPECT_EQ(Route(ring.second, 34, 21, 0), Codes{0});
    EXPECT_EQ(Route(ring.second, 34, 21, kHeld), Codes{});
    EXPECT_EQ(Route(ring.second, 34, 21, kClick), Codes{2});
    for (auto [button, state, on] :
         {std::tuple{&ring.first, 6, false}, {&ring.second, 9, true}, {&ring.third, 6, false}}) {
        EXPECT_EQ(button->State(), state);
        EXPECT_EQ(button->IsOn(), on);
    }
    EXPECT_EQ(Played(), (Ids{kOver, kActivate}));

    // Clicked again it stays on, still reporting ActivatedAgain, and silently.
    EXPECT_EQ(Route(ring.second, 34, 21, 0), Codes{0});
    EXPECT_EQ(Route(ring.second, 34, 21, kHeld), Codes{});
    EXPECT_EQ(Route(ring.second, 34, 21, kClick), Codes{7});
    EXPECT_EQ(ring.second.State(), 9);
    EXPECT_TRUE(ring.second.IsOn());
    EXPECT_FALSE(ring.first.IsOn());
    EXPECT_FALSE(ring.third.IsOn());
    EXPECT_EQ(ui.GetCapture(), nullptr);
    EXPECT_EQ(Played(), Ids{kOver});

    // Set-value off after that click: flag and look agree.
    ring.second.SetFocused(false);
    EXPECT_FALSE(ring.second.IsOn());
    EXPECT_EQ(ring.second.State(), 6);
    EXPECT_EQ(ring.second.GetState(), 1);
}

// The focus interface's Activate: a check box flips; a radio button reacts only while off and
// idle, and turns the rest of its group off. Neither sounds.
TEST_F(KTMenuFocusButtonTest, Activate)
{
    struct Case {
        const char* name;
        bool radio;
        int32_t state;
        bool visible;
        Codes codes;
        int32_t stateAfter;
    };
    // The starting state decides the outcome. A check box at 9 goes to 6 with code 7, while at 5,
    // 6 or 8 it ends at 9 with code 2. A radio button answers only from 6; hovered, on or hidden,
    // it returns no record and leaves its group alone.
    const Case cases[] = {
        {"box off", false, 6, true, {2}, 9},         {"box hovered off", false, 5, true, {2}, 9},
        {"box on", false, 9, true, {7}, 6},          {"box hovered on", false, 8, true, {2}, 9},
        {"hidden box", false, 6, false, {}, 6},      {"radio off", true, 6, true, {2}, 9},
        {"radio hovered off", true, 5, true, {}, 5}, {"radio on", true, 9, true, {}, 9},
        {"hidden radio", true, 6, false, {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ring ring;
        for (KTMenuFocusButtonEx* b : {&ring.first, &ring.second, &ring.third}) Place(*b);
        ring.first.SetFocused(true);
        ring.third.SetFocused(true);
        KTMenuFocusButton plain;
        Place(plain);
        KTMenuFocusButton& b = c.radio ? static_cast<KTMenuFocusButton&>(ring.second) : plain;
        // States from 8 up belong to the on value, so the flag is raised before the state is
        // forced, keeping the two in step.
        if (c.state >= 8) b.SetFocused(true);
        b.SetState(c.state);
        b.SetVisible(c.visible);
        KTFocusItem& item = b;
        EXPECT_EQ(Chain(item.Activate(), b), c.codes);
        EXPECT_EQ(b.State(), c.stateAfter);
        EXPECT_EQ(b.IsOn(), c.stateAfter >= 8);
        // An empty answer means the radio button did not react, so its neighbours must still be on
        // at state 9. Otherwise both are off at 6.
        const bool groupOff = c.radio && !c.codes.empty();
        EXPECT_EQ(ring.first.IsOn(), !groupOff);
        EXPECT_EQ(ring.third.IsOn(), !groupOff);
        EXPECT_EQ(ring.first.State(), groupOff ? 6 : 9);
        EXPECT_EQ(Played(), Ids{});
    }
}

// The walk stops at the kept button, at a missing link, and where it began when the links loop
// without passing the kept one; only idle members that are on are turned off.
TEST_F(KTMenuFocusButtonTest, DeselectGroupWalks)
{
    KTMenuFocusButtonEx a, b, c, d;
    auto allOn = [&] {
        for (KTMenuFocusButtonEx* x : {&a, &b, &c, &d}) {
            // A pressed member ignores a value change in its state, so a 10 left by an earlier
            // walk is first forced to idle 6. Turning it on then gives 9 for all four.
            x->SetFocused(false);
            x->SetState(6);
            x->SetFocused(true);
        }
    };
    auto on = [&] {
        std::string out;
        for (KTMenuFocusButtonEx* x : {&a, &b, &c, &d}) out += x->IsOn() ? '1' : '0';
        return out;
    };
    allOn();
    c.SetState(10);
    a.SetLink(&b);
    b.SetLink(&c);
    c.SetLink(&d);
    d.SetLink(&b);  // loops back past a
    // The walk runs b, c, d and ends on returning to b. The starting button is turned off too, c
    // is skipped because it is pressed, and a is never reached, which gives 1010.
    b.DeselectGroup(&a);
    EXPECT_EQ(on(), "1010");
    EXPECT_EQ(c.State(), 10);
    EXPECT_EQ(d.State(), 6);

    allOn();
    // Here a and b go off before the walk meets c, the one to keep. It stops there, so d stays on
    // as well.
    a.DeselectGroup(&c);
    EXPECT_EQ(on(), "0011");
    allOn();
    c.SetLink(nullptr);
    // With c's link gone the walk ends after c. The kept button d is on because it was not
    // reached.
    a.DeselectGroup(&d);
    EXPECT_EQ(on(), "0001");
    allOn();
    // Starting at the button to keep ends the walk at once, before anything is turned off.
    d.DeselectGroup(&d);
    EXPECT_EQ(on(), "1111");
}

// Looks by pixels: the picture of the look, nothing for 255.
TEST_F(KTMenuFocusButtonTest, LooksByPixels)
{
    KTMenuFocusButton b;
    // The box comes from the position and the 10 x 10 picture: (10, 10) to (20, 20). Changing the
    // resource afterwards swaps the pictures but leaves the box as it is.
    EXPECT_TRUE(b.SetTextAndPicture(nullptr, u"box", QFGeoPoint2D(10, 10), kToggle));
    EXPECT_EQ(b.Box(), QFGeoBoundingBox2D(10, 10, 20, 20));
    EXPECT_EQ(b.Id(), 0);
    EXPECT_EQ(b.Name(), u"box");
    EXPECT_EQ(b.GetRenderer().Text(), u"box");
    b.SetResource(kButton);
    EXPECT_EQ(b.Box(), QFGeoBoundingBox2D(10, 10, 20, 20));
    b.SetResource(kToggle);
    b.SetDrawTarget(0);

    struct Look {
        const char* name;
        int32_t state;
        bool visible, enabled, active, keyFocused, keyPressed;
        int32_t look;  // 255: nothing drawn
    };
    // Not enabled turns a hovered look into the idle one of the same value, 2 into 1 and 4 into 3.
    // Not active draws nothing in the idle and pressed rows, yet hovered on keeps look 4. Keyboard
    // focus shows 2 for either value, and 3 with Return held.
    const Look looks[] = {
        {"idle off", 6, true, true, true, false, false, 1},
        {"idle off, not active", 6, true, true, false, false, false, 255},
        {"idle on, not active", 9, true, true, false, false, false, 255},
        {"pressed off, not active", 7, true, true, false, false, false, 255},
        {"idle on", 9, true, true, true, false, false, 3},
        {"hovered off", 5, true, true, true, false, false, 2},
        {"hovered off, not enabled", 5, true, false, true, false, false, 1},
        {"hovered on", 8, true, true, true, false, false, 4},
        {"hovered on, not enabled", 8, true, false, true, false, false, 3},
        {"hovered on, not active", 8, true, true, false, false, false, 4},
        {"hidden", 9, false, true, true, false, false, 0},
        {"focused off", 6, true, true, true, true, false, 2},
        {"focused on", 9, true, true, true, true, false, 2},
        {"focused on, Return held", 9, true, true, true, true, true, 3},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        // Cleared for each row, so that a look of 255 can be recognised by the background colour
        // still being there.
        screen->screen.Fill(0, screen->Back());
        b.SetState(look.state);
        // One button serves all rows, so each property is set again every time. It is shown first
        // because the hidden row leaves it invisible for the next.
        b.SetVisible(true);
        b.SetHighlight(uint8_t(look.keyPressed));
        // The cast picks the keyboard focus overload. A plain bool would change the on/off value
        // and with it the state set just above.
        b.SetFocused(uint8_t(look.keyFocused));
        b.SetVisible(look.visible);
        b.SetEnabled(look.enabled);
        b.SetActive(look.active);
        EXPECT_EQ(b.GetState(), look.look);
        b.Update();
        const auto px = screen->Pixels();
        const uint16_t expected = look.look == 255 ? screen->Back() : screen->Colour(kLookColours[look.look]);
        EXPECT_EQ(screen->At(px, 11, 11), expected);
        EXPECT_EQ(screen->At(px, 19, 19), expected);
    }
}

// Through the focus manager: the arrow focuses the box (look 2 on or off, ActivatedAgain), Return
// held shows look 3, its release flips the value, all without a sound.
TEST_F(KTMenuFocusButtonTest, KeyboardThroughTheFocusManager)
{
    for (bool startOn : {false, true}) {
        SCOPED_TRACE(startOn);
        KTMenuFocusButton b;
        Place(b);
        if (startOn) b.SetFocused(true);
        KTFocusManager focus(1);
        focus.AddItem(&b, 1);
        QFKeyState keys(QFUserInterface::kDoubleTapMs);
        uint8_t raw[QFKeyState::kKeys] = {};
        // The pointer is kept far from the box at (20, 20), so hovering plays no part in the looks
        // checked here.
        QFPointerEvent event = At(150, 100, 0);
        event.keys = &keys;
        // One pass of the keyboard: time moves on, one key changes while the others keep their
        // level, and the manager handles the result. The event holds a pointer to the key state,
        // so it sees each update.
        auto step = [&](uint8_t key, bool down) {
            clock.Advance(16);
            raw[key] = down ? 0x80 : 0;
            keys.Update(raw);
            return focus.HandleKeys(nullptr, event, &ui);
        };
        auto has = [&](QFUIMessage* chain, QFUIMessageCode code) {
            for (; chain; chain = chain->next)
                if (chain->source == static_cast<void*>(static_cast<QFControl*>(&b)) && chain->code == code)
                    return true;
            return false;
        };
        constexpr uint8_t kRight = 205;
        // A first update with no key down gives the arrow's press an earlier state to differ from.
        keys.Update(raw);
        EXPECT_TRUE(has(step(kRight, true), QFUIMessageCode::ActivatedAgain));
        step(kRight, false);
        EXPECT_EQ(b.GetState(), 2);
        step(QFScanCode::Return, true);
        EXPECT_EQ(b.GetState(), 3);
        step(QFScanCode::Return, false);
        // The answer is read from the second pass with Return up; the chain of the first is
        // dropped.
        QFUIMessage* released = step(QFScanCode::Return, false);
        EXPECT_TRUE(has(released, startOn ? QFUIMessageCode::ActivatedAgain : QFUIMessageCode::Activated));
        EXPECT_EQ(b.IsOn(), !startOn);
        // After the release the look is that of the new value, 1 for off or 3 for on, and no
        // longer the focus look 2.
        EXPECT_EQ(b.GetState(), startOn ? 1 : 3);
        EXPECT_EQ(Played(), Ids{});
    }
}

}  // namespace
