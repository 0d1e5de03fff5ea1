/*
 * Drives a text button by pointer events, through the focus interface and by keyboard, and checks
 * the code it answers, its interaction state, the look it draws and the sounds it starts. State()
 * follows the pointer, while GetState() gives the look, worked out from visibility, that state and
 * the keyboard's focus, mute and highlight. Played() hands out the sounds since its last call, so
 * the order of the checks matters and a stray call would swallow sounds a later check expects.
 */
#include "game/ui/KTMenuTextButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuControlFixture.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "RendererFixture.h"
#include "game/ui/KTFocusManager.h"

using namespace renderertest;
using menusound::AnswerCode;
using menusound::HasRecord;

namespace {

using Ids = std::vector<uint32_t>;
// The ids compared with Played(): 131073 for the hover sound, 131072 for the activation.
constexpr uint32_t kOver = 2 * 65536 + 1, kActivate = 2 * 65536;
constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick,
                   kDouble = QFUIPointer::LeftDoubleClick;

// The renderer's fonts, set as LoadFonts sets them from a manager.
struct FontAccess : KTUIRendererMenuButton {
    // A member pointer named through the derived class may reach protected members, and its type
    // belongs to the class that declares them, so it applies to a plain renderer without a cast.
    static void Set(KTUIRendererMenuButton& r, QFFont* enabled, QFFont* disabled)
    {
        r.*(&FontAccess::m_enabledFont) = enabled;
        r.*(&FontAccess::m_disabledFont) = disabled;
    }
};

class KTMenuTextButtonTest : public menusound::MenuControlTest {
protected:
    // The half-keyed 6 x 4 pictures at (20, 20): (21, 21) is a transparent pixel, (24, 21) an
    // opaque one.
    void Place(KTMenuTextButton& b)
    {
        // The box has no extent; the button takes the picture's 6 x 4, so it covers x 20 to 25 and
        // (26, 21) already misses.
        b.CreateWithResource(u"ok", {20, 20, 20, 20}, 0, kHalfKeyed);
        b.SetDrawTarget(0);
    }
};

// One event and what must hold right after it. State 0 is idle, 1 the pointer over the button, 3
// pressed with the pointer over it, and 2 pressed but dragged off. The button holds the capture in
// states 2 and 3.
struct Step {
    float x, y;
    uint16_t edges;
    int32_t code;   // -1: no answer
    int32_t state;  // the interaction state after it
    bool captured;  // the button holds the pointer after it
};
struct Script {
    const char* name;
    std::vector<Step> steps;
    // The look is not the state: idle (0) shows look 1, hovering (1) shows look 2, and look 0 is
    // left to hidden buttons.
    int32_t look;  // after the last step
    Ids sounds;
};

TEST_F(KTMenuTextButtonTest, PointerScripts)
{
    // The hover sound waits for the second event: entering answers nothing, and the first event
    // resting there answers 0 and sounds once. A press in between takes its place, so the double
    // click script ends with a resting 0 but no hover sound. Only a press begun on the button can
    // activate it: entering with the button already held leaves state 0, and the release there
    // merely starts a hover.
    const Script scripts[] = {
        {"entering, then resting",
         {{24, 21, 0, -1, 1, false},
          {24, 21, 0, 0, 1, false},
          {25, 22, 0, 0, 1, false},
          {24, 21, 0, 0, 1, false}},
         2,
         {kOver}},
        {"off and on again sounds again",
         {{24, 21, 0, -1, 1, false},
          {24, 21, 0, 0, 1, false},
          {100, 100, 0, -1, 0, false},
          {24, 21, 0, -1, 1, false},
          {24, 21, 0, 0, 1, false}},
         2,
         {kOver, kOver}},
        {"press, drag off, release",
         {{24, 21, 0, -1, 1, false},
          {24, 21, kHeld, -1, 3, true},
          {100, 100, kHeld, -1, 2, true},
          {100, 100, kClick, -1, 0, false}},
         1,
         {}},
        {"press, off, back on, release",
         {{24, 21, 0, -1, 1, false},
          {24, 21, kHeld, -1, 3, true},
          {100, 100, kHeld, -1, 2, true},
          {24, 21, kHeld, -1, 3, true},
          {24, 21, kClick, 2, 1, false}},
         2,
         {kActivate}},
        {"a double click activates once per completed click",
         {{24, 21, 0, -1, 1, false},
          {24, 21, kHeld, -1, 3, true},
          {24, 21, kClick, 2, 1, false},
          {24, 21, kHeld, -1, 3, true},
          {24, 21, kDouble, 2, 1, false},
          {24, 21, 0, 0, 1, false}},
         2,
         {kActivate, kActivate}},
        {"pressed and dragged off, a double click's release cancels too",
         {{24, 21, 0, -1, 1, false},
          {24, 21, kHeld, -1, 3, true},
          {100, 100, kHeld, -1, 2, true},
          {100, 100, kDouble, -1, 0, false}},
         1,
         {}},
        {"a transparent corner keeps it idle",
         {{21, 21, 0, -1, 0, false}, {21, 21, kHeld, -1, 0, false}, {21, 21, kClick, -1, 0, false}},
         1,
         {}},
        {"entering with the button held does not light it",
         {{24, 21, kHeld, -1, 0, false},
          {24, 21, kHeld, -1, 0, false},
          {24, 21, kClick, -1, 1, false},
          {24, 21, 0, 0, 1, false}},
         2,
         {kOver}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        KTMenuTextButton b;
        Place(b);
        // Throws away sounds left from the setup or from a script before, so that the check below
        // sees this script's alone.
        Played();
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(AnswerCode(b.HandlePointer(At(step.x, step.y, step.edges)), b), step.code);
            EXPECT_EQ(b.State(), step.state);
            EXPECT_EQ(ui.GetCapture() == &b, step.captured);
        }
        EXPECT_EQ(b.GetState(), script.look);
        EXPECT_EQ(Played(), script.sounds);
        // The button dies at the end of this round; the shared ui must not keep it as capture if a
        // step went wrong.
        ui.SetCapture(nullptr);
    }
}

// Hidden: drawn disabled, code 18 under the pointer and nothing elsewhere, never activated.
TEST_F(KTMenuTextButtonTest, HiddenButtonsAreDisabled)
{
    KTMenuTextButton b;
    Place(b);
    // Pressed before it is hidden, so that the checks show both the look and the state falling
    // back to 0.
    b.SetState(3);
    b.SetVisible(false);
    EXPECT_EQ(b.GetState(), 0);
    EXPECT_EQ(AnswerCode(b.HandlePointer(At(24, 21, kClick)), b), 18);
    EXPECT_EQ(b.State(), 0);
    EXPECT_EQ(AnswerCode(b.HandlePointer(At(21, 21, 0)), b), -1);
    b.SetVisible(true);
    // An entry while shown, which leaves a hover for the next SetVisible(false) to override. It
    // makes no sound, as the hover sound needs a second event.
    EXPECT_EQ(AnswerCode(b.HandlePointer(At(24, 21, 0)), b), -1);
    b.SetVisible(false);
    EXPECT_EQ(AnswerCode(b.HandlePointer(At(24, 21, kHeld)), b), 18);
    EXPECT_EQ(AnswerCode(b.HandlePointer(At(24, 21, kClick)), b), 18);
    EXPECT_EQ(b.Activate(), nullptr);
    EXPECT_EQ(b.SetFocused(uint8_t(1)), nullptr);
    EXPECT_EQ(b.GetState(), 0);
    EXPECT_EQ(Played(), Ids{});
    EXPECT_EQ(ui.GetCapture(), nullptr);
}

// The focus interface on its own: the keyboard's looks win when larger, the mute dims the hover
// look, and the unfocusing re-arms the hover sound.
TEST_F(KTMenuTextButtonTest, FocusInterface)
{
    KTMenuTextButton b;
    Place(b);
    KTFocusItem& item = b;
    EXPECT_EQ(item.GetControl(), static_cast<QFControl*>(&b));
    // True for a visible button at rest with look 1, and false below once it is focused and
    // pressed, so this is not a test for look 0.
    EXPECT_TRUE(item.IsDisabled());
    EXPECT_TRUE(item.HitTest(At(24, 21, 0)));
    EXPECT_FALSE(item.HitTest(At(21, 21, 0)));
    EXPECT_FALSE(item.HitTest(At(26, 21, 0)));

    EXPECT_EQ(b.GetState(), 1);
    // Focus by keyboard answers 0 and sounds at once, unlike the pointer, which needs a second
    // event.
    EXPECT_EQ(AnswerCode(item.SetFocused(1), b), 0);
    EXPECT_EQ(b.GetState(), 2);
    EXPECT_EQ(Played(), Ids{kOver});
    item.SetOption(1);
    EXPECT_EQ(b.GetState(), 1);
    EXPECT_EQ(item.SetFocused(0), nullptr);
    // Losing the focus and gaining it again sounds again even while muted: the option changes the
    // look only.
    EXPECT_EQ(AnswerCode(item.SetFocused(1), b), 0);
    EXPECT_EQ(Played(), Ids{kOver});
    EXPECT_EQ(b.GetState(), 1);
    // The highlight gives look 3 even while muted, and taking it away returns to the muted look 1.
    EXPECT_EQ(item.SetHighlight(1), nullptr);
    EXPECT_EQ(b.GetState(), 3);
    EXPECT_EQ(item.SetHighlight(0), nullptr);
    EXPECT_EQ(b.GetState(), 1);
    item.SetOption(0);
    b.SetState(3);  // the pointer's press wins over a weaker keyboard look
    EXPECT_EQ(b.GetState(), 3);
    EXPECT_FALSE(item.IsDisabled());
    EXPECT_EQ(AnswerCode(item.Activate(), b), 2);
    EXPECT_EQ(Played(), Ids{kActivate});
}

// Through the focus manager: the arrow focuses the button (look 2, the hover sound), Return
// held presses it (look 3), its release activates it with the activation sound.
TEST_F(KTMenuTextButtonTest, KeyboardThroughTheFocusManager)
{
    KTMenuTextButton b;
    Place(b);
    KTFocusManager focus(1);
    focus.AddItem(&b, 1);
    QFKeyState keys(QFUserInterface::kDoubleTapMs);
    uint8_t raw[QFKeyState::kKeys] = {};
    // Well away from the button, so that its looks here come from the keys alone.
    QFPointerEvent event = At(150, 100, 0);
    event.keys = &keys;
    // One frame: the clock moves on, the raw key table is updated and the manager handles it. The
    // table keeps its values between calls, so a key stays down until a step releases it.
    auto step = [&](uint8_t key, bool down) {
        clock.Advance(16);
        raw[key] = down ? 0x80 : 0;
        keys.Update(raw);
        return focus.HandleKeys(nullptr, event, &ui);
    };
    constexpr uint8_t kRight = 205;
    // A first update with no key down, so that the next one shows the arrow as newly pressed.
    keys.Update(raw);
    EXPECT_TRUE(HasRecord(step(kRight, true), b, QFUIMessageCode::PointerOver));
    step(kRight, false);
    step(kRight, false);
    EXPECT_EQ(b.GetState(), 2);
    EXPECT_EQ(Played(), Ids{kOver});
    EXPECT_FALSE(HasRecord(step(QFScanCode::Return, true), b, QFUIMessageCode::Activated));
    EXPECT_EQ(b.GetState(), 3);
    // The release frame itself carries no activation; the record comes with the frame after it,
    // which is why the step is made twice.
    EXPECT_FALSE(HasRecord(step(QFScanCode::Return, false), b, QFUIMessageCode::Activated));
    EXPECT_TRUE(HasRecord(step(QFScanCode::Return, false), b, QFUIMessageCode::Activated));
    EXPECT_EQ(Played(), Ids{kActivate});
    // After the activation the button is back at look 1, not at the focused look 2.
    EXPECT_EQ(b.GetState(), 1);
}

// Looks 0 to 3: the state's picture with the caption centred over it, in the disabled font for
// look 0. SetText creates the button at the picture's size with id 0.
TEST_F(KTMenuTextButtonTest, LooksByPixels)
{
    QFBitmapFont& enabled = screen->AddFont("enabled", 8);
    QFBitmapFont& disabled = screen->AddFont("disabled", 12);
    KTMenuTextButton b;
    EXPECT_TRUE(b.SetText(nullptr, u"ok", kButton));
    EXPECT_EQ(b.Box(), QFGeoBoundingBox2D(0, 0, 60, 40));
    EXPECT_EQ(b.Id(), 0);
    EXPECT_EQ(b.Name(), u"ok");
    EXPECT_EQ(b.GetRenderer().Text(), u"ok");
    b.SetDrawTarget(0);
    b.MoveTo(QFGeoPoint2D(10, 10));
    FontAccess::Set(b.GetRenderer(), &enabled, &disabled);

    struct Look {
        bool visible;
        int32_t state;
        uint16_t colour;
        const char* glyphs;
    };
    // The caption is centred in the box (10, 10)-(70, 50). Its height of 8 gives y = 10 + (40 - 8)
    // / 2 = 26, and the disabled font's 12 gives 24; the word, 8 wide, starts at x = 40 - 4 = 36.
    const Look looks[] = {
        {false, 0, kRed, "24: 36=ok\n"},
        {true, 0, kGreen, "26: 36=ok\n"},
        {true, 1, kBlue, "26: 36=ok\n"},
        {true, 3, kWhite, "26: 36=ok\n"},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.state);
        // Wiped for each look, so that the corner pixels cannot be left over from the look before.
        screen->screen.Fill(0, screen->Back());
        b.SetVisible(look.visible);
        b.SetState(look.state);
        b.Update();
        const auto px = screen->Pixels();
        EXPECT_EQ(screen->At(px, 11, 11), screen->Colour(look.colour));
        // (69, 49) is the last pixel of the box, whose far edges are exclusive, so the picture
        // fills it to the corner.
        EXPECT_EQ(screen->At(px, 69, 49), screen->Colour(look.colour));
        EXPECT_EQ(screen->Glyphs(), look.glyphs);
    }
}

}  // namespace
