#include "game/ui/KTMenuListControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListFixture.h"

using listtest::Event;
using listtest::Font;
using listtest::kClick;
using listtest::kDouble;
using listtest::kHeld;
using listtest::kRight;
using listtest::ListScreen;

namespace {

constexpr uint16_t kNone = 0xFFFF;
// Two lines in the list's 88-pixel text column.
const std::u16string kTwoLines = u"abcdefgh abcdefgh abcdefgh";

// The list over the fixture's scroll bar, drawn once so that the bar has its place.
struct ListFixture {
    ListScreen s;
    QFUserInterface ui;
    KTMenuListBoxBase list;

    explicit ListFixture(const std::vector<std::u16string>& entries)
    {
        list.CreateWithResource(u"list", listtest::kListBox, 9, renderertest::kScrollbar);
        list.SetDrawTarget(0);
        list.GetRenderer().SetFonts(s[Font::First], s[Font::Second], s[Font::Third], false);
        for (size_t i = 0; i < entries.size(); ++i) list.AddItem(entries[i], int32_t(100 + i), 0);
        list.Update();
    }
};

std::vector<std::u16string> Names(int n)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < n; ++i) out.push_back(std::u16string(2, char16_t(u'a' + i)));
    return out;
}

struct Step {
    float x, y;
    uint16_t edges;
    int16_t wheel;
    int32_t code;  // -1: no answer
    int32_t value;
    int32_t state;  // after the step
    uint16_t selected;
    uint16_t first;
    bool captured;
};
struct Script {
    const char* name;
    std::vector<std::u16string> entries;
    std::vector<Step> steps;
};

}  // namespace

// The pointer machine of the lists, step by step: the answer (at most one record, the list's),
// the pointer state, selection, first visible entry and the capture after each event. Rows are 8
// pixels from y 10; the bar is x 102 to 110, its thumb 11 to 38.6 over ten entries at the top.
TEST(KTMenuListControl, PointerScripts)
{
    const Script scripts[] = {
        {"an empty list: entered once, never a row, a click selects none",
         {},
         {{50, 20, 0, 0, 0, 0, 1, kNone, 0, false},
          {51, 21, 0, 0, -1, 0, 1, kNone, 0, false},
          {51, 21, kHeld, 0, -1, 0, 2, kNone, 0, true},
          {51, 21, kClick, 0, 15, kNone, 1, kNone, 0, false}}},
        {"an empty list: wheel, bar clicks and drags change nothing",
         {},
         {{105, 30, 0, 0, 0, 0, 4, kNone, 0, false},
          {105, 30, 0, -1, -1, 0, 4, kNone, 0, false},
          {105, 55, kClick, 0, -1, 0, 4, kNone, 0, false},
          {105, 20, kHeld, 0, -1, 0, 5, kNone, 0, true},
          {105, 56, kHeld, 0, -1, 0, 5, kNone, 0, true},
          {105, 56, 0, 0, -1, 0, 4, kNone, 0, false}}},
        {"fewer lines than the view: wheel, bar clicks and drags change nothing",
         Names(3),
         {{50, 20, 0, 0, 0, 0, 1, kNone, 0, false},
          {50, 20, 0, -1, -1, 0, 1, kNone, 0, false},
          {105, 30, 0, 0, -1, 0, 4, kNone, 0, false},
          {105, 55, kClick, 0, -1, 0, 4, kNone, 0, false},
          {105, 20, kHeld, 0, -1, 0, 5, kNone, 0, true},
          {105, 56, kHeld, 0, -1, 0, 5, kNone, 0, true},
          {105, 56, 0, 0, -1, 0, 4, kNone, 0, false}}},
        {"rows of several lines are hit where they lie",
         {u"aa", kTwoLines, u"bb"},
         {{50, 12, 0, 0, 0, 0, 1, kNone, 0, false},
          {50, 13, 0, 0, 14, 0, 1, kNone, 0, false},
          {50, 30, 0, 0, 14, 1, 1, kNone, 0, false},
          {50, 38, 0, 0, 14, 2, 1, kNone, 0, false},
          {50, 45, 0, 0, 14, kNone, 1, kNone, 0, false}}},
        {"press on one entry, release on another: the second, its 14 replaced by the 15",
         Names(10),
         {{50, 12, 0, 0, 0, 0, 1, kNone, 0, false},
          {50, 12, kHeld, 0, 14, 0, 2, kNone, 0, true},
          {50, 28, kClick, 0, 15, 2, 1, 2, 0, false}}},
        {"release off the items keeps the selection",
         Names(10),
         {{50, 20, 0, 0, 0, 0, 1, kNone, 0, false},
          {50, 20, kHeld, 0, 14, 1, 2, kNone, 0, true},
          {50, 20, kClick, 0, 15, 1, 1, 1, 0, false},
          {50, 36, kHeld, 0, 14, 3, 2, 1, 0, true},
          {150, 36, kHeld, 0, 14, kNone, 3, 1, 0, true},
          {150, 36, kClick, 0, -1, 0, 0, 1, 0, false},
          {50, 36, 0, 0, 0, 0, 1, 1, 0, false},
          // The pointer has not moved since the last hover change: no row is hovered.
          {50, 36, kHeld, 0, -1, 0, 2, 1, 0, true},
          {105, 36, kHeld, 0, -1, 0, 3, 1, 0, true},
          {105, 36, kDouble, 0, -1, 0, 4, 1, 0, false}}},
        {"a double click on the selected entry activates, on another selects it",
         Names(10),
         {{50, 20, 0, 0, 0, 0, 1, kNone, 0, false},
          {50, 20, kHeld, 0, 14, 1, 2, kNone, 0, true},
          {50, 20, kClick, 0, 15, 1, 1, 1, 0, false},
          {50, 20, kHeld, 0, -1, 0, 2, 1, 0, true},
          {50, 20, kDouble, 0, 2, 0, 1, 1, 0, false},
          {50, 36, 0, 0, 14, 3, 1, 1, 0, false},
          {50, 36, kHeld, 0, -1, 0, 2, 1, 0, true},
          {50, 36, kDouble, 0, 15, 3, 1, 3, 0, false},
          {50, 36, kRight, 0, 15, kNone, 1, kNone, 0, false},
          {50, 36, kRight, 0, -1, 0, 1, kNone, 0, false}}},
        {"wheel and bar clicks scroll one entry while there is room",
         Names(10),
         {{105, 30, 0, 0, 0, 0, 4, kNone, 0, false},
          {105, 10, kClick, 0, -1, 0, 4, kNone, 0, false},
          {105, 50, kClick, 0, 12, 0, 4, kNone, 1, false},
          {105, 10, kClick, 0, 13, 0, 4, kNone, 0, false},
          {50, 20, 0, 0, -1, 0, 1, kNone, 0, false},
          {50, 20, 0, -1, 12, 0, 1, kNone, 1, false},
          {50, 20, 0, -1, 12, 0, 1, kNone, 2, false},
          {50, 20, 0, -1, 12, 0, 1, kNone, 3, false},
          {50, 20, 0, -1, 12, 0, 1, kNone, 4, false},
          {50, 20, 0, -1, -1, 0, 1, kNone, 4, false},
          {50, 20, 0, 1, 13, 0, 1, kNone, 3, false}}},
        {"dragging the thumb steps by the track pixels of a line, the way the pointer went",
         Names(10),
         {{105, 20, 0, 0, 0, 0, 4, kNone, 0, false},
          {105, 20, kHeld, 0, -1, 0, 5, kNone, 0, true},
          {105, 23, kHeld, 0, -1, 0, 5, kNone, 0, true},
          {105, 26, kHeld, 0, 12, 1, 5, kNone, 1, true},
          {105, 18, kHeld, 0, 13, 0, 5, kNone, 0, true},
          {105, 10, kHeld, 0, -1, 0, 5, kNone, 0, true},
          {40, 10, kHeld, 0, -1, 0, 5, kNone, 0, true},
          {40, 10, 0, 0, -1, 0, 1, kNone, 0, false}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        ListFixture f(script.entries);
        int n = 0;
        for (const Step& step : script.steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            QFUIMessage* answer = f.list.HandlePointer(Event(step.x, step.y, step.edges, step.wheel, &f.ui));
            if (step.code < 0) {
                EXPECT_EQ(answer, nullptr) << int(answer->code);
            } else if (answer) {
                EXPECT_EQ(int32_t(answer->code), step.code);
                EXPECT_EQ(answer->value, step.value);
                EXPECT_EQ(answer->source, static_cast<void*>(static_cast<QFControl*>(&f.list)));
                EXPECT_EQ(answer->next, nullptr);
            } else {
                ADD_FAILURE() << "no answer, " << step.code << " expected";
            }
            EXPECT_EQ(f.list.State(), step.state);
            EXPECT_EQ(f.list.GetSelection(), step.selected);
            EXPECT_EQ(f.list.First(), step.first);
            EXPECT_EQ(f.ui.GetCapture() == &f.list, step.captured);
        }
    }
}

// Drawn again after Clear in both buffers, with nothing else changed; entries added alone draw
// nothing; a change of first, hovered or selected draws the buffer that has not seen it.
TEST(KTMenuListControl, DrawnAgainOnlyAfterAChange)
{
    ListFixture f(Names(3));
    uint32_t frame = 0;
    auto collected = [&] {
        QFDrawRecord* r = f.list.CollectDraw(frame++);
        return r ? int(r->status) : -1;
    };
    const int kRedraw = int(QFDrawStatus::ClearAndDraw);
    EXPECT_EQ(collected(), kRedraw);
    EXPECT_EQ(collected(), kRedraw);
    EXPECT_EQ(collected(), -1);
    EXPECT_EQ(collected(), -1);
    f.list.AddItem(u"dd", 4, 0);
    EXPECT_EQ(collected(), -1);
    EXPECT_EQ(collected(), -1);
    f.list.Clear();
    EXPECT_EQ(f.list.GetSelection(), kNone);
    EXPECT_EQ(f.list.Count(), 0u);
    EXPECT_EQ(collected(), kRedraw);
    EXPECT_EQ(collected(), kRedraw);
    EXPECT_EQ(collected(), -1);
    f.list.Invalidate();
    EXPECT_EQ(collected(), kRedraw);
    EXPECT_EQ(collected(), kRedraw);
    EXPECT_EQ(collected(), -1);
    f.list.AddItem(u"aa", 1, 0);
    f.list.HandlePointer(Event(50, 12));
    f.list.HandlePointer(Event(50, 13));  // entry 0 hovered
    EXPECT_EQ(collected(), kRedraw);
    EXPECT_EQ(collected(), kRedraw);
    EXPECT_EQ(collected(), -1);
}

// Selected in the second font, hovered in the second too, the others in the first; a row of two
// lines pushes the next one down by both; the scroll bar at the right edge.
TEST(KTMenuListControl, DrawsRowsInTheirFonts)
{
    ListFixture f({u"aa", u"bb", kTwoLines, u"cc"});
    f.list.HandlePointer(Event(50, 12));
    f.list.HandlePointer(Event(50, 12, kHeld, 0, &f.ui));
    f.list.HandlePointer(Event(50, 12, kClick, 0, &f.ui));  // entry 0 selected
    f.list.HandlePointer(Event(50, 45));                    // entry 3 hovered
    ASSERT_EQ(f.list.GetSelection(), 0);
    ASSERT_EQ(f.list.Hovered(), 3);
    f.s.Clear();
    f.list.Update();
    const std::string first = f.s.Glyphs(Font::First), second = f.s.Glyphs(Font::Second);
    EXPECT_NE(second.find("10: 12=aa\n"), std::string::npos) << second;
    EXPECT_NE(first.find("18: 12=bb\n"), std::string::npos) << first;
    EXPECT_NE(first.find("26: 12=abcdefgh 48=abcdefgh\n34: 12=abcdefgh\n"), std::string::npos) << first;
    EXPECT_NE(second.find("42: 12=cc\n"), std::string::npos) << second;
    const std::vector<uint16_t> px = f.s.s.Pixels();
    // Five lines in a view of six: the thumb fills the bar, its top and bottom pieces at the ends.
    EXPECT_EQ(f.s.s.At(px, 105, 13), f.s.s.Colour(renderertest::kGreen));
    EXPECT_EQ(f.s.s.At(px, 105, 56), f.s.s.Colour(renderertest::kCyan));
    EXPECT_EQ(f.list.GetSelectedValue(), 100);
}
