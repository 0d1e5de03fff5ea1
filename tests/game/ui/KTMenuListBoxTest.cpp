#include "game/ui/KTMenuListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ListFixture.h"
#include "MenuSoundFixture.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"

using listtest::Event;
using listtest::Font;
using listtest::kClick;
using listtest::kHeld;

namespace {

using Ids = std::vector<uint32_t>;
using Chain = std::vector<std::pair<int32_t, int32_t>>;  // code, value
constexpr uint16_t kNone = 0xFFFF;
constexpr uint32_t kStep = 20 * 65536 + 1, kActivate = 20 * 65536;
constexpr uint8_t kDown = QFScanCode::Down, kUp = QFScanCode::Up, kReturn = QFScanCode::Return;

Chain Codes(const QFUIMessage* m)
{
    Chain out;
    for (; m; m = m->next) out.emplace_back(int32_t(m->code), m->value);
    return out;
}

class KTMenuListBoxTest : public menusound::MenuSoundTest {
protected:
    void SetUp() override
    {
        menusound::MenuSoundTest::SetUp();
        screen = std::make_unique<listtest::ListScreen>();
        list.CreateWithResource(u"list", listtest::kListBox, 9, renderertest::kScrollbar);
        list.SetDrawTarget(0);
        list.GetRenderer().SetFonts((*screen)[Font::First], (*screen)[Font::Second], (*screen)[Font::Third],
                                    false);
        list.Update();
        uint8_t raw[QFKeyState::kKeys] = {};
        keys.Update(raw);
    }
    void TearDown() override
    {
        screen.reset();
        menusound::MenuSoundTest::TearDown();
    }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) list.AddItem(std::u16string(2, char16_t(u'a' + i)), 100 + i, 0);
    }
    // The keys down for this event, after the clock moved on.
    QFUIMessage* Event(std::vector<uint8_t> down, uint32_t ms, float x = 150, float y = 100,
                       uint16_t edges = 0, int16_t wheel = 0)
    {
        clock.Advance(ms);
        uint8_t raw[QFKeyState::kKeys] = {};
        for (uint8_t k : down) raw[k] = 0x80;
        keys.Update(raw);
        QFPointerEvent event = listtest::Event(x, y, edges, wheel, &ui);
        event.keys = &keys;
        return list.HandlePointer(event);
    }

    std::unique_ptr<listtest::ListScreen> screen;
    QFUserInterface ui;
    QFKeyState keys{500};
    KTMenuListBox list;
};

struct Step {
    std::vector<uint8_t> down;
    uint32_t ms;
    Chain chain;
    uint16_t selected;
    uint16_t first;
    Ids sounds;
};

}  // namespace

// The keys while the list has the focus: Down and Up step the selection (from nothing: the first
// visible entry), keep it at either end and still report and sound; a held key steps again after
// 400 ms and then every 50 ms; Return activates.
TEST_F(KTMenuListBoxTest, KeysStepTheSelection)
{
    struct Script {
        const char* name;
        int scrolled;  // wheel steps down before the keys
        std::vector<Step> steps;
    } scripts[] = {
        {"Down from nothing takes the first visible entry, without scrolling",
         2,
         {{{kDown}, 40, {{15, 2}}, 2, 2, {kStep}},
          {{}, 40, {}, 2, 2, {}},
          {{kDown}, 40, {{15, 3}}, 3, 2, {kStep}}}},
        {"Up on entry 0 and Down on the last keep them, reported and sounding each time",
         0,
         {{{kUp}, 40, {{15, 0}}, 0, 0, {kStep}},
          {{}, 40, {}, 0, 0, {}},
          {{kUp}, 40, {{15, 0}}, 0, 0, {kStep}},
          {{}, 40, {}, 0, 0, {}},
          {{kReturn}, 40, {{2, 0}}, 0, 0, {kActivate}}}},
        {"Down past the view scrolls it along; at the last entry it stays",
         0,
         {{{kDown}, 40, {{15, 0}}, 0, 0, {kStep}},
          {{}, 40, {}, 0, 0, {}},
          {{kDown}, 40, {{15, 1}}, 1, 0, {kStep}},
          {{}, 40, {}, 1, 0, {}},
          {{kDown}, 40, {{15, 2}}, 2, 0, {kStep}},
          {{}, 40, {}, 2, 0, {}},
          {{kDown}, 40, {{15, 3}}, 3, 0, {kStep}},
          {{}, 40, {}, 3, 0, {}},
          {{kDown}, 40, {{15, 4}}, 4, 0, {kStep}},
          {{}, 40, {}, 4, 0, {}},
          {{kDown}, 40, {{15, 5}}, 5, 0, {kStep}},
          {{}, 40, {}, 5, 0, {}},
          {{kDown}, 40, {{15, 6}}, 6, 1, {kStep}},
          {{}, 40, {}, 6, 1, {}},
          {{kDown}, 40, {{15, 7}}, 7, 2, {kStep}},
          {{}, 40, {}, 7, 2, {}},
          {{kDown}, 40, {{15, 7}}, 7, 2, {kStep}}}},
        {"a held Down repeats after 400 ms, then every 50 ms",
         0,
         {{{kDown}, 40, {{15, 0}}, 0, 0, {kStep}},
          {{kDown}, 100, {}, 0, 0, {}},
          {{kDown}, 100, {}, 0, 0, {}},
          {{kDown}, 100, {}, 0, 0, {}},
          {{kDown}, 100, {}, 0, 0, {}},  // 400 ms after the press: not yet
          {{kDown}, 100, {{15, 1}}, 1, 0, {kStep}},
          {{kDown}, 30, {}, 1, 0, {}},
          {{kDown}, 30, {{15, 2}}, 2, 0, {kStep}},
          {{kDown}, 30, {}, 2, 0, {}},
          {{kDown}, 30, {{15, 3}}, 3, 0, {kStep}}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // Focused while empty: nothing is selected when the entries come.
        list.Clear();
        list.SetFocused(uint8_t(1));
        Fill(8);
        Event({}, 40, 50, 20);
        for (int i = 0; i < script.scrolled; ++i) Event({}, 40, 50, 20, 0, -1);
        Event({}, 40);  // the pointer off the list
        Played();
        int n = 0;
        for (const Step& step : script.steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            EXPECT_EQ(Codes(Event(step.down, step.ms)), step.chain);
            EXPECT_EQ(list.GetSelection(), step.selected);
            EXPECT_EQ(list.First(), step.first);
            EXPECT_EQ(Played(), step.sounds);
        }
        Event({}, 40);
    }
}

// A key and the pointer in one event: the key's record first, the pointer's behind it, one sound.
TEST_F(KTMenuListBoxTest, TheKeysRecordComesFirst)
{
    Fill(8);
    list.SetFocused(uint8_t(1));
    Played();
    EXPECT_EQ(list.GetSelection(), 0);
    Event({}, 40, 50, 12);  // entered
    const QFUIMessage* chain = Event({kDown}, 40, 50, 21);
    EXPECT_EQ(Codes(chain), (Chain{{15, 1}, {14, 1}}));
    EXPECT_EQ(chain->source, static_cast<void*>(static_cast<QFControl*>(&list)));
    EXPECT_EQ(Played(), Ids{kStep});
}

// Gaining the focus with nothing selected selects the hovered entry and reports it; with a
// selection made it reports and plays nothing. Without the focus, or without
// entries, the keys do nothing.
TEST_F(KTMenuListBoxTest, FocusAndKeysWithoutIt)
{
    EXPECT_EQ(list.SetFocused(uint8_t(1)), nullptr);  // no entries
    EXPECT_EQ(Codes(Event({kDown}, 40)), Chain{});
    Event({}, 40);
    list.SetFocused(uint8_t(0));
    Fill(8);
    Event({}, 40, 50, 12);
    Event({}, 40, 50, 29);  // entry 2 hovered
    Played();
    EXPECT_EQ(Codes(Event({kDown}, 40, 50, 29)), Chain{});
    Event({}, 40, 50, 29);
    EXPECT_EQ(list.GetSelection(), kNone);
    EXPECT_EQ(Codes(list.SetFocused(uint8_t(1))), (Chain{{15, 2}}));
    Played();  // whether it sounds is the map's latch: the hover's sound of the same state spent it
    EXPECT_EQ(list.GetSelectedValue(), 102);
    list.SetFocused(uint8_t(0));
    EXPECT_EQ(list.SetFocused(uint8_t(1)), nullptr);
    EXPECT_EQ(Played(), Ids{});
    EXPECT_EQ(list.GetSelection(), 2);
    list.SetFocused(uint8_t(0));
    EXPECT_EQ(Codes(Event({kUp}, 40, 50, 29)), Chain{});
    EXPECT_EQ(list.GetSelection(), 2);
}
