/*
 * Checks how a widget manages the controls it holds, and how a control keeps its state, box and
 * text. Each widget case runs on a fresh Window, so it may remove, hide or move children without
 * affecting the next. Input and drawing results come back as linked lists, which the helpers
 * flatten into vectors to compare them in order. The controls in Window are members, so
 * DeleteChildren is tried separately on heap-allocated ones.
 */
#include "QFLibNG/QFWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ControlFixture.h"
#include "QFLibNG/QFControl.h"

using controltest::BitmapControl;

namespace {

// A widget at (100, 100)-(300, 200) with three controls named "Slot1", "Slot2" and "Other",
// given boxes relative to the widget.
struct Window {
    QFWidget widget;
    BitmapControl a, b, c;
    Window()
    {
        // Adding (100, 100) gives the absolute boxes: a covers (110, 120)-(160, 140), b (170,
        // 120)-(220, 140) and c (230, 120)-(280, 140). The positions and rectangles in the cases
        // rely on these.
        widget.Create(u"Window", {100, 100, 300, 200}, 7);
        a.CreateWithResource(u"Slot1", {10, 20, 60, 40}, 1, 0);
        b.CreateWithResource(u"Slot2", {70, 20, 120, 40}, 2, 0);
        c.CreateWithResource(u"Other", {130, 20, 180, 40}, 3, 0);
        for (BitmapControl* control : {&a, &b, &c}) widget.AddChild(control);
    }
    std::vector<QFControl*> Children()
    {
        std::vector<QFControl*> out;
        for (uint32_t i = 0; i < widget.ChildCount(); ++i) out.push_back(widget.ChildAt(i));
        return out;
    }
    // Takes absolute coordinates and returns the head of the message chain, or null when the
    // widget yields nothing.
    QFUIMessage* PointerAt(float x, float y)
    {
        QFPointerEvent event;
        event.position = {x, y};
        return widget.HandleInput(event);
    }
    std::vector<QFControl*> Drawn()
    {
        std::vector<QFControl*> out;
        for (QFDrawRecord* r = widget.CollectDraw(0); r; r = r->next) out.push_back(r->control);
        return out;
    }
};

std::vector<std::pair<QFUIMessageCode, void*>> Chain(QFUIMessage* head)
{
    std::vector<std::pair<QFUIMessageCode, void*>> out;
    for (; head; head = head->next) out.emplace_back(head->code, head->source);
    return out;
}

// Drawn(0) is -1 after an invalidation but not on a fresh control, so a case can test it without
// drawing first.
bool Forgotten(BitmapControl& control) { return control.GetRenderer().Drawn(0) == -1; }

using Links = std::vector<std::pair<QFUIMessageCode, void*>>;
constexpr auto kWidget = QFUIMessageCode::Widget;
constexpr auto kOver = QFUIMessageCode::PointerOver;

}  // namespace

TEST(QFWidget, ChildrenInputDrawingAndLookUp)
{
    const struct Case {
        const char* what;
        std::function<void(Window&)> check;
    } cases[] = {
        {"a child's box becomes absolute",
         [](Window& w) {
             EXPECT_EQ(w.a.Box(), QFGeoBoundingBox2D(110, 120, 160, 140));
             EXPECT_EQ(w.a.GetRenderer().Box(), QFGeoBoundingBox2D(110, 120, 160, 140));
         }},
        {"the last child takes a removed one's place",
         [](Window& w) {
             // The order a, b, c becomes c, b, so an index held across a removal may name another
             // child. Passing null removes all children and returns true.
             EXPECT_TRUE(w.widget.RemoveChild(&w.a));
             EXPECT_EQ(w.Children(), (std::vector<QFControl*>{&w.c, &w.b}));
             EXPECT_FALSE(w.widget.RemoveChild(&w.a));
             EXPECT_EQ(w.widget.FindChild(&w.a), -1);
             EXPECT_TRUE(w.widget.RemoveChild(nullptr));
             EXPECT_EQ(w.widget.ChildCount(), 0u);
         }},
        {"a hidden child answers nothing and is not invalidated, yet moves and gets the target",
         [](Window& w) {
             // HideChild returns false for a child already hidden and for a control that is no
             // child.
             EXPECT_TRUE(w.widget.HideChild(&w.b));
             EXPECT_FALSE(w.widget.HideChild(&w.b));
             BitmapControl stranger;
             EXPECT_FALSE(w.widget.HideChild(&stranger));
             EXPECT_EQ(Chain(w.PointerAt(175, 125)), (Links{{kWidget, &w.widget}}));
             EXPECT_EQ(w.Drawn(), (std::vector<QFControl*>{&w.a, &w.c}));
             w.widget.Invalidate();
             w.widget.InvalidateRect({170, 120, 220, 140});
             EXPECT_TRUE(Forgotten(w.a));
             EXPECT_FALSE(Forgotten(w.b));
             w.widget.SetDrawTarget(5);
             EXPECT_EQ(w.b.GetRenderer().Target(), 5);
             // Moving from (100, 100) to the origin shifts the children by -100 on both axes,
             // hidden ones too, and the renderer's box follows. Otherwise b would reappear at its
             // old place.
             w.widget.MoveTo({0, 0});
             EXPECT_EQ(w.widget.GetBox(), QFGeoBoundingBox2D(0, 0, 200, 100));
             EXPECT_EQ(w.b.Box(), QFGeoBoundingBox2D(70, 20, 120, 40));
             EXPECT_EQ(w.b.GetRenderer().Box(), QFGeoBoundingBox2D(70, 20, 120, 40));
             EXPECT_TRUE(w.widget.ShowChild(&w.b));
             EXPECT_FALSE(w.widget.ShowChild(&w.b));
             EXPECT_EQ(Chain(w.PointerAt(75, 25)), (Links{{kWidget, &w.widget}, {kOver, &w.b}}));
         }},
        {"InvalidateRect reaches the children under the box only",
         [](Window& w) {
             // The rectangle lies inside a's box and clear of b, which begins at x = 170.
             w.widget.InvalidateRect({150, 130, 155, 135});
             EXPECT_TRUE(Forgotten(w.a));
             EXPECT_FALSE(Forgotten(w.b));
             EXPECT_FALSE(Forgotten(w.c));
         }},
        {"an invisible or disabled widget yields no records over its controls",
         [](Window& w) {
             w.widget.SetEnabled(false);
             EXPECT_EQ(w.PointerAt(115, 125), nullptr);
             w.widget.SetEnabled(true);
             w.widget.SetVisible(false);
             EXPECT_EQ(w.PointerAt(115, 125), nullptr);
             EXPECT_TRUE(w.Drawn().empty());
             // Invalidate on an invisible widget does not reach its children.
             w.widget.Invalidate();
             EXPECT_FALSE(Forgotten(w.a));
         }},
        {"inside the widget the own record comes first, over no control alone",
         [](Window& w) {
             // (105, 105) is in the widget but outside a, (115, 125) is inside a, and (50, 50) is
             // outside the widget, which gives an empty chain.
             EXPECT_EQ(Chain(w.PointerAt(105, 105)), (Links{{kWidget, &w.widget}}));
             EXPECT_EQ(Chain(w.PointerAt(115, 125)), (Links{{kWidget, &w.widget}, {kOver, &w.a}}));
             EXPECT_EQ(Chain(w.PointerAt(50, 50)), Links{});
         }},
        {"ReplaceChild outside the list changes nothing",
         [](Window& w) {
             BitmapControl d;
             // Valid indexes are 0 to 2. A bad one returns null, a good one hands the displaced
             // child back to the caller.
             EXPECT_EQ(w.widget.ReplaceChild(-1, &d), nullptr);
             EXPECT_EQ(w.widget.ReplaceChild(3, &d), nullptr);
             EXPECT_EQ(w.Children(), (std::vector<QFControl*>{&w.a, &w.b, &w.c}));
             EXPECT_EQ(w.widget.ReplaceChild(1, &d), &w.b);
             EXPECT_EQ(w.Children(), (std::vector<QFControl*>{&w.a, &d, &w.c}));
         }},
        {"FindByName matches by prefix, the empty name every child",
         [](Window& w) {
             QFList<QFControl*> slots, all, none;
             EXPECT_TRUE(w.widget.FindByName(u"Slot", slots));
             ASSERT_EQ(slots.Count(), 2u);
             EXPECT_EQ(slots.At(0), &w.a);
             EXPECT_EQ(slots.At(1), &w.b);
             EXPECT_TRUE(w.widget.FindByName(u"", all));
             EXPECT_EQ(all.Count(), 3u);
             // The child's name must begin with the text sought, not the reverse: Slot1 does not
             // match the longer Slot10.
             EXPECT_FALSE(w.widget.FindByName(u"Slot10", none));
             EXPECT_EQ(none.Count(), 0u);
         }},
        {"a removed child is no longer hidden when it comes back",
         [](Window& w) {
             w.widget.HideChild(&w.b);
             w.widget.RemoveChild(&w.b);
             // Removal must drop the hidden mark as well; a leftover mark would keep b out of
             // drawing after AddChild.
             EXPECT_FALSE(w.widget.IsChildHidden(&w.b));
             w.widget.AddChild(&w.b);
             EXPECT_EQ(w.Drawn().size(), 3u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        c.check(w);
    }
}

// DeleteChildren deletes the children and forgets which were hidden.
TEST(QFWidget, DeleteChildrenEmptiesBothLists)
{
    QFWidget widget;
    widget.Create(u"Window", {0, 0, 100, 100}, 1);
    // DeleteChildren deletes these controls, so they must come from new and not be deleted here.
    auto* first = new BitmapControl;
    first->Create(u"First", {0, 0, 10, 10}, 1);
    widget.AddChild(first);
    widget.AddChild(new BitmapControl);
    // Gives the hidden list an entry; without it the last check would prove nothing.
    widget.HideChild(first);
    widget.DeleteChildren();
    EXPECT_EQ(widget.ChildCount(), 0u);
    EXPECT_FALSE(widget.IsChildHidden(first));  // an identity only: never dereferenced
}

TEST(QFControl, PressedAndFocusedStates)
{
    // Pressing outranks focus: losing focus turns Focused into Normal but leaves Pressed as it is.
    // Pressing does not pull PressedAgain back to Pressed, and a release from it leads to Normal.
    const struct Case {
        int32_t before;
        std::function<void(QFControl&)> change;
        int32_t after;
    } cases[] = {
        {QFControl::Pressed, [](QFControl& c) { c.SetFocused(false); }, QFControl::Pressed},
        {QFControl::Focused, [](QFControl& c) { c.SetFocused(false); }, QFControl::Normal},
        {QFControl::Normal, [](QFControl& c) { c.SetFocused(true); }, QFControl::Focused},
        {QFControl::PressedAgain, [](QFControl& c) { c.SetPressed(true); }, QFControl::PressedAgain},
        {QFControl::Focused, [](QFControl& c) { c.SetPressed(true); }, QFControl::Pressed},
        {QFControl::PressedAgain, [](QFControl& c) { c.SetPressed(false); }, QFControl::Normal},
    };
    for (const Case& c : cases) {
        BitmapControl control;
        control.SetState(c.before);
        c.change(control);
        EXPECT_EQ(control.State(), c.after) << "from " << c.before;
    }
    // The state stays Pressed, yet the focus call still leaves its message on the control.
    BitmapControl control;
    control.SetState(QFControl::Pressed);
    control.SetFocused(false);
    EXPECT_TRUE(control.IsPressed());
    EXPECT_EQ(control.Message().code, QFUIMessageCode::FocusChanged);
}

// Create takes a valid box only; a rendered control without a width is sized from its
// resource, and resource 0 is none.
TEST(QFControl, CreateWithResourceSizesFromTheResource)
{
    controltest::ControlScreen s;
    BitmapControl sized;
    // The box has no extent, so the resource supplies one of 6 by 4, giving (10, 20)-(16, 24). The
    // name also becomes the renderer's text.
    EXPECT_TRUE(sized.CreateWithResource(u"Button", {10, 20, 10, 20}, 4, controltest::kPictures));
    EXPECT_TRUE(sized.IsCreated());
    EXPECT_EQ(sized.Box(), QFGeoBoundingBox2D(10, 20, 16, 24));
    EXPECT_EQ(sized.GetRenderer().Text(), u"Button");
    EXPECT_EQ(sized.GetRenderer().Id(), 4);
    BitmapControl none;
    // With resource 0 the renderer reports -1 and the given box is kept.
    none.CreateWithResource(u"None", {0, 0, 30, 30}, 5, 0);
    EXPECT_EQ(none.GetRenderer().ResourceId(), -1);
    EXPECT_EQ(none.Box(), QFGeoBoundingBox2D(0, 0, 30, 30));
    // A default-constructed box is not valid, so the earlier box stays.
    none.Create(u"Again", QFGeoBoundingBox2D(), 6);
    EXPECT_EQ(none.Box(), QFGeoBoundingBox2D(0, 0, 30, 30));
    none.SetText(u"Caption");
    EXPECT_EQ(none.Name(), u"Caption");
    EXPECT_EQ(none.GetRenderer().Text(), u"Caption");
}
