#include "game/ui/KTFocusManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUserInterface.h"
#include "QFLibNG/QFWidget.h"
#include "game/ui/KTFocusItem.h"
#include "game/ui/KTFocusTarget.h"
#include "platform/PlatformClock.h"
#include "support/UiTestPage.h"

namespace {

using Log = std::vector<std::string>;

// Text of a record's code for the chains the tests compare.
std::string CodeText(const QFUIMessage& m)
{
    switch (m.code) {
        case QFUIMessageCode::FocusChanged:
            return " focused " + std::to_string(m.value);
        case QFUIMessageCode::ActivatedAgain:
            return " highlight " + std::to_string(m.value);
        case QFUIMessageCode::Activated:
            return " activated";
        default:
            return " ?";
    }
}

// A test page button that the keys can focus: every call is logged, and every chain operation
// answers with the item's one focus record (the pointer's record stays the button's own).
class TestItem : public uipage::UiTestButton, public KTFocusItem {
public:
    TestItem(std::string name, Log& log) : m_tag(std::move(name)), m_log(log) {}
    // The control's own focus flag stays reachable beside the focus item's.
    using uipage::UiTestButton::SetFocused;
    const std::string& Tag() const { return m_tag; }
    const QFUIMessage& Record() const { return m_record; }

    QFUIMessage* Activate() override
    {
        m_log.push_back(m_tag + ".Activate");
        return Report(QFUIMessageCode::Activated, 0);
    }
    QFControl* GetControl() override { return this; }
    void SetOption(uint8_t flag) override
    {
        m_log.push_back(m_tag + ".SetOption(" + std::to_string(flag) + ")");
    }
    bool HitTest(const QFPointerEvent& event) override
    {
        return IsVisible() && Box().ContainsHalfOpen(event.position);
    }
    bool IsDisabled() override { return false; }
    QFUIMessage* SetFocused(uint8_t flag) override
    {
        m_log.push_back(m_tag + ".SetFocused(" + std::to_string(flag) + ")");
        return Report(QFUIMessageCode::FocusChanged, flag);
    }
    QFUIMessage* SetHighlight(uint8_t flag) override
    {
        m_log.push_back(m_tag + ".SetHighlight(" + std::to_string(flag) + ")");
        return Report(QFUIMessageCode::ActivatedAgain, flag);
    }

private:
    QFUIMessage* Report(QFUIMessageCode code, int32_t value)
    {
        m_record = QFUIMessage{code, static_cast<QFControl*>(this), value, nullptr};
        return &m_record;
    }
    std::string m_tag;
    Log& m_log;
    QFUIMessage m_record;
};

// A list stand-in: logs its calls and whether the interface was reachable through its owner.
class TestTarget : public uipage::UiTestBitmap, public KTFocusTarget {
public:
    TestTarget(std::string name, Log& log) : m_tag(std::move(name)), m_log(log) {}
    using uipage::UiTestBitmap::SetFocused;
    const std::string& Tag() const { return m_tag; }
    QFUserInterface* rootSeen = nullptr;
    QFControl* GetControl() override { return this; }
    QFUIMessage* SetFocused(uint8_t flag) override
    {
        m_log.push_back(m_tag + ".SetFocused(" + std::to_string(flag) + ")");
        rootSeen = GetOwner() ? GetOwner()->GetUIRoot() : nullptr;
        m_record = QFUIMessage{QFUIMessageCode::FocusChanged, static_cast<QFControl*>(this), flag, nullptr};
        return &m_record;
    }

private:
    std::string m_tag;
    Log& m_log;
    QFUIMessage m_record;
};

// What a keyboard page does: its controls' chain goes through the focus manager.
class FocusPage : public QFWidget {
public:
    explicit FocusPage(uint8_t layout) : focus(layout) {}
    QFUIMessage* HandleInput(const QFPointerEvent& event) override
    {
        return focus.HandleKeys(QFWidget::HandleInput(event), event, event.owner);
    }
    KTFocusManager focus;
};

constexpr uint8_t kLeft = 203, kRight = 205, kUp = 200, kDown = 208;
constexpr uint8_t kReturn = QFScanCode::Return, kEscape = QFScanCode::Escape,
                  kEnter = QFScanCode::KeypadEnter;
constexpr uint32_t kStepMs = 16;

// A page at (100, 100)-(700, 500) with six buttons in a row, b1 to b4 navigable, b5 invisible,
// b6 added with navigable 0; Escape presses b6, keypad Enter b5. Optionally two targets.
struct Board {
    platform::SteppedClock clock{100'000'000};
    Log log;
    QFUserInterface ui;
    FocusPage page;
    std::vector<std::unique_ptr<TestItem>> items;
    TestTarget t1{"t1", log}, t2{"t2", log};
    uint8_t keys[256] = {};

    Board(uint8_t layout, bool withItems, bool withTargets) : page(layout)
    {
        platform::SetClock(&clock);
        page.Create(u"page", {100, 100, 700, 500}, 1);
        for (int i = 0; i < 6; ++i) {
            items.push_back(std::make_unique<TestItem>("b" + std::to_string(i + 1), log));
            const float x = 20.0f + 90.0f * float(i);
            items.back()->Create(u"button", {x, 20, x + 80, 60}, 10 + i);
            page.AddChild(items.back().get());
            if (withItems) page.focus.AddItem(items.back().get(), i == 5 ? 0 : 1);
        }
        items[4]->SetVisible(false);
        t1.Create(u"list", {20, 200, 200, 300}, 20);
        t2.Create(u"list", {220, 200, 400, 300}, 21);
        page.AddChild(&t1);
        page.AddChild(&t2);
        if (withTargets) {
            page.focus.AddTarget(&t1);
            page.focus.AddTarget(&t2);
        }
        page.focus.SetShortcut(items[5].get(), kEscape);
        page.focus.SetShortcut(items[4].get(), kEnter);
        ui.AddWidget(&page);
        ui.RouteEvent(QFMouseRecord{}, keys, 1);  // makes the pointer at (0, 0)
    }
    ~Board()
    {
        ui.RemoveWidgets(nullptr);
        platform::SetClock(nullptr);
    }
    TestItem& Item(int n) { return *items[size_t(n - 1)]; }

    std::string Name(const void* source)
    {
        if (source == &page) return "page";
        if (source == static_cast<QFControl*>(&t1)) return "t1";
        if (source == static_cast<QFControl*>(&t2)) return "t2";
        for (auto& item : items)
            if (source == static_cast<QFControl*>(item.get())) return item->Tag();
        return "?";
    }
    // Pointer records by their source's name, focus records with what they say.
    std::string Text(QFUIMessage* head)
    {
        std::string out;
        for (int guard = 0; head && guard < 64; head = head->next, ++guard) {
            if (!out.empty()) out += ",";
            out += Name(head->source);
            bool focusRecord =
                head->code != QFUIMessageCode::PointerOver && head->code != QFUIMessageCode::Widget;
            if (focusRecord) out += CodeText(*head);
        }
        return out;
    }
    std::string Route(const QFMouseRecord& mouse = {}, uint8_t busy = 0)
    {
        clock.Advance(kStepMs);
        return Text(ui.RouteEvent(mouse, keys, busy));
    }
    std::string MoveTo(float x, float y)
    {
        const QFGeoPoint2D at = ui.GetPointer()->Position();
        QFMouseRecord move;
        move.dx = int16_t(x - at.x);
        move.dy = int16_t(y - at.y);
        return Route(move);
    }
    std::string Press(uint8_t key, uint8_t busy = 0)
    {
        keys[key] = 0x80;
        return Route({}, busy);
    }
    // The release and the update after it.
    std::string Release(uint8_t key)
    {
        keys[key] = 0;
        const std::string released = Route();
        return released + "|" + Route();
    }
    std::string Tap(uint8_t key)
    {
        const std::string pressed = Press(key);
        return pressed + "|" + Release(key);
    }
    std::string FocusedItem()
    {
        const int32_t entry = page.focus.FocusedEntry();
        return entry < 0 ? "" : items[size_t(entry)]->Tag();
    }
    std::string FocusedTarget()
    {
        KTFocusTarget* target = page.focus.GetFocusedTarget();
        if (!target) return "";
        return target == &t1 ? "t1" : "t2";
    }
    // The calls logged since the mark, the hover mutes left out.
    std::string CallsSince(size_t mark)
    {
        std::string out;
        for (size_t i = mark; i < log.size(); ++i) {
            if (log[i].find("SetOption") != std::string::npos) continue;
            if (!out.empty()) out += " ";
            out += log[i];
        }
        return out;
    }
};

// One step of a key script: a tap (press, release, the update after), a press, a release (and
// the update after), a press while the page is busy (not asked), a pointer move.
struct Act {
    char kind;  // 'T', 'P', 'R', 'B', 'M'
    int a = 0;
    int b = 0;
};

Act Tap(uint8_t key) { return {'T', key}; }
Act Press(uint8_t key) { return {'P', key}; }
Act Release(uint8_t key) { return {'R', key}; }
Act BusyPress(uint8_t key) { return {'B', key}; }
Act Move(int x, int y) { return {'M', x, y}; }

std::string RunAct(Board& board, const Act& act)
{
    switch (act.kind) {
        case 'T':
            return board.Tap(uint8_t(act.a));
        case 'P':
            return board.Press(uint8_t(act.a));
        case 'R':
            return board.Release(uint8_t(act.a));
        case 'B':
            return board.Press(uint8_t(act.a), 1);
        default:
            return board.MoveTo(float(act.a), float(act.b));
    }
}

// The middle of button n.
constexpr int kButtonY = 140;
int ButtonX(int n) { return 160 + 90 * (n - 1); }

}  // namespace

TEST(KTFocusManager, KeyScripts)
{
    struct Case {
        const char* name;
        uint8_t layout;
        bool items, targets;
        std::vector<Act> before;
        Act last;
        std::string item, target;
        std::string chains;  // the events of the last step
        const char* calls;   // of the last step, hover mutes left out; null: not looked at
    };
    const Case cases[] = {
        {"next item from none",
         0,
         true,
         false,
         {},
         Tap(kDown),
         "b1",
         "",
         "b1 focused 1||",
         "b1.SetFocused(1)"},
        {"next item wraps from the last",
         0,
         true,
         false,
         {Tap(kUp)},
         Tap(kDown),
         "b1",
         "",
         "b4 highlight 0,b1 focused 1||",
         "b4.SetFocused(0) b4.SetHighlight(0) b1.SetFocused(1)"},
        {"previous item from none starts at the last",
         0,
         true,
         false,
         {},
         Tap(kUp),
         "b4",
         "",
         "b4 focused 1||",
         nullptr},
        {"previous item wraps from the first",
         0,
         true,
         false,
         {Tap(kDown)},
         Tap(kUp),
         "b4",
         "",
         "b1 highlight 0,b4 focused 1||",
         nullptr},
        {"pointer resting on the third",
         0,
         true,
         false,
         {Move(ButtonX(3), kButtonY)},
         Tap(kDown),
         "b4",
         "",
         "page,b3 highlight 0,b4 focused 1|page,b3|page,b3",
         "b3.SetFocused(1) b3.SetFocused(0) b3.SetHighlight(0) b4.SetFocused(1)"},
        {"non-navigable item through its shortcut",
         0,
         true,
         false,
         {},
         Tap(kEscape),
         "",
         "",
         "b6 highlight 1||b6 activated",
         "b6.SetFocused(1) b6.SetHighlight(1) b6.SetFocused(0) b6.SetHighlight(0) b6.Activate"},
        {"invisible item through keypad Enter",
         0,
         true,
         false,
         {},
         Tap(kEnter),
         "",
         "",
         "b5 highlight 1||b5 activated",
         "b5.SetFocused(1) b5.SetHighlight(1) b5.SetFocused(0) b5.SetHighlight(0) b5.Activate"},
        {"Return on the focused item",
         0,
         true,
         false,
         {Tap(kDown)},
         Tap(kReturn),
         "",
         "",
         "b1 highlight 1||b1 activated",
         "b1.SetHighlight(1) b1.SetFocused(0) b1.SetHighlight(0) b1.Activate"},
        {"Return held: released later",
         0,
         true,
         false,
         {Tap(kDown), Press(kReturn)},
         Release(kReturn),
         "",
         "",
         "|b1 activated",
         "b1.SetFocused(0) b1.SetHighlight(0) b1.Activate"},
        {"Escape beside a focused button", 0, true, false, {Tap(kDown)}, Tap(kEscape), "b1", "", "||", ""},
        {"Escape already down when the page opened",
         0,
         true,
         false,
         {BusyPress(kEscape)},
         Release(kEscape),
         "",
         "",
         "|",
         ""},
        {"Return without focus", 0, true, false, {}, Tap(kReturn), "", "", "||", ""},
        // Layout 0: left and right walk the targets.
        {"left enters the second target",
         0,
         true,
         true,
         {Tap(kDown)},
         Tap(kLeft),
         "",
         "t2",
         "b1 highlight 0,t2 focused 1||",
         "b1.SetFocused(0) b1.SetHighlight(0) t2.SetFocused(1)"},
        {"left again: the first",
         0,
         true,
         true,
         {Tap(kLeft)},
         Tap(kLeft),
         "",
         "t1",
         "t2 focused 0,t1 focused 1||",
         nullptr},
        {"left at the first changes nothing",
         0,
         true,
         true,
         {Tap(kLeft), Tap(kLeft)},
         Tap(kLeft),
         "",
         "t1",
         "||",
         ""},
        {"right walks forward",
         0,
         true,
         true,
         {Tap(kLeft), Tap(kLeft)},
         Tap(kRight),
         "",
         "t2",
         "t1 focused 0,t2 focused 1||",
         nullptr},
        {"right past the last leaves the targets",
         0,
         true,
         true,
         {Tap(kLeft), Tap(kLeft), Tap(kRight)},
         Tap(kRight),
         "",
         "",
         "t2 focused 0||",
         "t2.SetFocused(0)"},
        {"item keys do nothing in a target", 0, true, true, {Tap(kLeft)}, Tap(kDown), "", "t2", "||", ""},
        {"and move the items again after",
         0,
         true,
         true,
         {Tap(kLeft), Tap(kRight)},
         Tap(kDown),
         "b1",
         "",
         "b1 focused 1||",
         nullptr},
        {"no shortcut while a target holds the focus",
         0,
         true,
         true,
         {Tap(kLeft)},
         Tap(kEscape),
         "",
         "t2",
         "||",
         ""},
        // Layout 1 swaps the keys.
        {"layout 1: right moves the items",
         1,
         true,
         true,
         {},
         Tap(kRight),
         "b1",
         "",
         "b1 focused 1||",
         nullptr},
        {"layout 1: down does nothing outside the targets", 1, true, true, {}, Tap(kDown), "", "", "||", ""},
        {"layout 1: up enters the second target",
         1,
         true,
         true,
         {},
         Tap(kUp),
         "",
         "t2",
         "t2 focused 1||",
         nullptr},
        {"layout 1: down leaves them",
         1,
         true,
         true,
         {Tap(kUp)},
         Tap(kDown),
         "",
         "",
         "t2 focused 0||",
         nullptr},
        // A page of targets only.
        {"targets without items: no arrows", 0, false, true, {}, Tap(kLeft), "", "", "||", ""},
        {"targets without items: no Return", 0, false, true, {}, Tap(kReturn), "", "", "||", ""},
        {"targets without items: shortcuts work",
         0,
         false,
         true,
         {},
         Tap(kEscape),
         "",
         "",
         "b6 highlight 1||b6 activated",
         "b6.SetHighlight(1) b6.SetHighlight(0) b6.Activate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.layout, c.items, c.targets);
        for (const Act& act : c.before) RunAct(board, act);
        const size_t mark = board.log.size();
        EXPECT_EQ(RunAct(board, c.last), c.chains);
        EXPECT_EQ(board.FocusedItem(), c.item);
        EXPECT_EQ(board.FocusedTarget(), c.target);
        if (c.calls) {
            EXPECT_EQ(board.CallsSince(mark), c.calls);
        }
    }
}

// A held arrow moves on its press, then on each repeat pulse: the first more than 400 ms after
// the press, the next more than 50 ms after the one before.
TEST(KTFocusManager, HeldArrowMovesOncePerRepeatPulse)
{
    Board board(0, true, false);
    board.keys[kDown] = 0x80;
    std::vector<uint32_t> moves;
    std::string previous;
    for (uint32_t t = 0; t <= 560; t += kStepMs) {
        board.Route();
        if (board.FocusedItem() != previous) moves.push_back(t);
        previous = board.FocusedItem();
    }
    // Updates every 16 ms: the press at 0, pulses at 416, 480 and 544.
    EXPECT_EQ(moves, (std::vector<uint32_t>{0, 416, 480, 544}));
    EXPECT_EQ(board.FocusedItem(), "b4");
}

// The pointer moving onto a control takes the focus away in the same event; a still pointer, a
// move over only the widget and a move onto a pointer control do not.
TEST(KTFocusManager, PointerTakesTheFocusAway)
{
    Board board(0, true, false);
    board.page.focus.AddPointerControl(&board.Item(2));
    board.Tap(kDown);
    ASSERT_EQ(board.FocusedItem(), "b1");

    EXPECT_EQ(board.Route(), "");
    EXPECT_EQ(board.MoveTo(600, 400), "page");
    EXPECT_EQ(board.MoveTo(ButtonX(2), kButtonY), "page,b2");
    EXPECT_EQ(board.FocusedItem(), "b1");

    const size_t mark = board.log.size();
    EXPECT_EQ(board.MoveTo(ButtonX(3), kButtonY), "page,b3");  // the manager's records are dropped
    EXPECT_EQ(board.FocusedItem(), "");
    const Log expected{"b1.SetOption(0)", "b2.SetOption(0)", "b3.SetOption(0)",  "b4.SetOption(0)",
                       "b5.SetOption(0)", "b6.SetOption(0)", "b1.SetFocused(0)", "b1.SetHighlight(0)"};
    EXPECT_EQ(Log(board.log.begin() + long(mark), board.log.end()), expected);

    // Focused again with the pointer resting on b3: staying there keeps the focus.
    board.Tap(kDown);
    EXPECT_EQ(board.FocusedItem(), "b4");
    EXPECT_EQ(board.Route(), "page,b3");
    EXPECT_EQ(board.FocusedItem(), "b4");
}

// While a control holds the capture the chain passes untouched, whatever the keys and pointer do.
TEST(KTFocusManager, CaptureLeavesTheFocusAlone)
{
    Board board(0, true, false);
    board.Tap(kDown);
    ASSERT_EQ(board.FocusedItem(), "b1");
    const size_t mark = board.log.size();

    uint8_t raw[256] = {};
    QFKeyState keys(QFUserInterface::kDoubleTapMs);
    keys.Update(raw);
    raw[kDown] = 0x80;
    keys.Update(raw);
    QFUIMessage record{QFUIMessageCode::PointerOver, &board.Item(3), 0, nullptr};
    QFPointerEvent event;
    event.position = QFGeoPoint2D(ButtonX(3), kButtonY);
    event.keys = &keys;
    event.owner = &board.ui;
    board.ui.SetCapture(&board.Item(3));
    EXPECT_EQ(board.page.focus.HandleKeys(&record, event, &board.ui), &record);
    EXPECT_EQ(record.next, nullptr);
    EXPECT_EQ(board.FocusedItem(), "b1");
    EXPECT_EQ(board.CallsSince(mark), "");
    EXPECT_EQ(board.log.size(), mark);
    board.ui.SetCapture(nullptr);
    // Without an interface too.
    EXPECT_EQ(board.page.focus.HandleKeys(&record, event, nullptr), &record);
    EXPECT_EQ(board.FocusedItem(), "b1");
}

TEST(KTFocusManager, MutesTheItemThatLosesTheFocus)
{
    Board board(0, true, false);
    board.Tap(kDown);
    size_t mark = board.log.size();
    board.Tap(kDown);
    EXPECT_EQ(Log(board.log.begin() + long(mark), board.log.end()),
              (Log{"b1.SetOption(1)", "b1.SetFocused(0)", "b1.SetHighlight(0)", "b2.SetOption(0)",
                   "b2.SetFocused(1)"}));

    mark = board.log.size();
    EXPECT_EQ(board.Text(board.page.focus.ResetFocus()), "b2 highlight 0");
    EXPECT_EQ(Log(board.log.begin() + long(mark), board.log.end()),
              (Log{"b1.SetOption(0)", "b2.SetOption(0)", "b3.SetOption(0)", "b4.SetOption(0)",
                   "b5.SetOption(0)", "b6.SetOption(0)", "b2.SetFocused(0)", "b2.SetHighlight(0)"}));
    EXPECT_EQ(board.FocusedItem(), "");
}

// The target is let go before the items; a target reaches the interface through its owner only
// while the manager handles keys.
TEST(KTFocusManager, ResetFocusTargetFirstAndTheInterfaceOfTheCall)
{
    Board board(0, true, true);
    EXPECT_EQ(board.t1.GetOwner(), &board.page.focus);
    EXPECT_EQ(board.page.focus.GetUIRoot(), nullptr);
    board.Tap(kLeft);
    EXPECT_EQ(board.t2.rootSeen, &board.ui);
    EXPECT_EQ(board.page.focus.GetUIRoot(), nullptr);

    const size_t mark = board.log.size();
    EXPECT_EQ(board.Text(board.page.focus.ResetFocus()), "t2 focused 0");
    ASSERT_GT(board.log.size(), mark + 1);
    EXPECT_EQ(board.log[mark], "t2.SetFocused(0)");
    EXPECT_EQ(board.log[mark + 1], "b1.SetOption(0)");
    EXPECT_EQ(board.t2.rootSeen, nullptr);
    EXPECT_EQ(board.FocusedTarget(), "");
}

// A later shortcut for a code replaces the earlier one; an item added twice has two entries.
TEST(KTFocusManager, ShortcutsReplaceAndItemsRepeat)
{
    Board board(0, true, false);
    board.page.focus.SetShortcut(&board.Item(3), kEscape);
    EXPECT_EQ(board.Tap(kEscape), "b3 highlight 1||b3 activated");

    board.page.focus.AddItem(&board.Item(1), 1);
    board.Tap(kUp);  // the last entry: b1 again
    EXPECT_EQ(board.page.focus.FocusedEntry(), 6);
    board.Tap(kDown);  // wraps to the first entry, the same item
    EXPECT_EQ(board.page.focus.FocusedEntry(), 0);

    board.page.focus.SetShortcutsEnabled(0);
    board.page.focus.ResetFocus();
    EXPECT_EQ(board.Tap(kEscape), "||");
    board.page.focus.SetNavigationEnabled(0);
    EXPECT_EQ(board.Tap(kDown), "||");
    EXPECT_EQ(board.FocusedItem(), "");
}

TEST(KTFocusManager, AppendAndRemoveChains)
{
    int a = 0, b = 0;
    QFUIMessage r1{QFUIMessageCode::PointerOver, &a}, r2{QFUIMessageCode::PointerOver, &b},
        r3{QFUIMessageCode::PointerOver, &a};
    EXPECT_EQ(KTFocusManager::AppendChain(nullptr, &r1), &r1);
    EXPECT_EQ(KTFocusManager::AppendChain(&r1, &r2), &r1);
    EXPECT_EQ(r1.next, &r2);
    // A record already in the chain leaves it as it is.
    EXPECT_EQ(KTFocusManager::AppendChain(&r1, &r2), &r1);
    EXPECT_EQ(KTFocusManager::AppendChain(&r1, &r1), &r1);
    EXPECT_EQ(r2.next, nullptr);
    EXPECT_EQ(KTFocusManager::AppendChain(&r1, &r3), &r1);
    EXPECT_EQ(r2.next, &r3);
    // Every record of the source goes, the head too.
    QFUIMessage* left = KTFocusManager::RemoveBySource(&r1, &a);
    EXPECT_EQ(left, &r2);
    EXPECT_EQ(r2.next, nullptr);
    EXPECT_EQ(KTFocusManager::RemoveBySource(&r2, &b), nullptr);
}
