#include "QFLibNG/QFUserInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFWidget.h"
#include "TextFixture.h"
#include "support/UiTestPage.h"

namespace {

// A control that answers a record of its code while the pointer is in its box and counts what
// it is asked.
class Probe : public QFControl {
public:
    QFUIMessageCode code = QFUIMessageCode::PointerOver;
    int asked = 0;
    int updates = 0;
    int invalidations = 0;
    QFDrawStatus status = QFDrawStatus::UpToDate;

    Probe(const QFGeoBoundingBox2D& box, bool tooltip)
    {
        Create(u"probe", box, 0);
        SetTooltip(tooltip);
        SetTooltipText(u"tip");
    }
    void SetDrawTarget(int32_t) override {}
    void ReleaseResources() override {}
    void Update() override { ++updates; }
    void Invalidate() override { ++invalidations; }
    QFDrawRecord* CollectDraw(uint32_t) override
    {
        m_drawRecord = QFDrawRecord{status, m_box, this, nullptr};
        return &m_drawRecord;
    }
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        ++asked;
        if (!m_box.ContainsHalfOpen(event.position)) return nullptr;
        m_message = QFUIMessage{code, this, 0, nullptr};
        return &m_message;
    }
};

const uint8_t kNoKeys[256] = {};

// Routes a relative move that puts the pointer at (x, y).
QFUIMessage* RouteTo(QFUserInterface& ui, float x, float y, uint8_t busy = 0, const uint8_t* keys = kNoKeys)
{
    QFMouseRecord move;
    if (QFUIPointer* p = ui.GetPointer()) {
        move.dx = static_cast<int16_t>(x - p->Position().x);
        move.dy = static_cast<int16_t>(y - p->Position().y);
    }
    return ui.RouteEvent(move, keys, busy);
}

std::vector<void*> Sources(QFUIMessage* head)
{
    std::vector<void*> out;
    for (; head; head = head->next) out.push_back(head->source);
    return out;
}

}  // namespace

TEST(QFUserInterface, FirstBusyEventMakesThePointer)
{
    QFUserInterface ui;
    QFWidget widget;
    widget.Create(u"w", {0, 0, 800, 600}, 1);
    Probe probe({0, 0, 100, 100}, true);
    widget.AddChild(&probe);
    ui.AddWidget(&widget);
    EXPECT_FALSE(ui.SetPointerPosition({5, 5}));
    EXPECT_FALSE(ui.SetPointerHotSpot({1, 1}));
    EXPECT_EQ(ui.GetPointer(), nullptr);

    uint8_t keys[256] = {};
    keys[0x1C] = 0x80;
    EXPECT_EQ(ui.RouteEvent(QFMouseRecord{}, keys, 1), nullptr);
    ASSERT_NE(ui.GetPointer(), nullptr);
    EXPECT_EQ(ui.GetPointer()->Position(), QFGeoPoint2D(0, 0));
    EXPECT_EQ(ui.GetKeyState().Raw()[0x1C], 0x80);
    EXPECT_EQ(probe.asked, 0);
    EXPECT_FALSE(ui.IsTooltipShown());
    EXPECT_EQ(ui.GetTooltipItem(), nullptr);

    // Callers keep the pointer with the software cursor: not clamped.
    EXPECT_TRUE(ui.SetPointerPosition({900, -5}));
    EXPECT_EQ(ui.GetPointer()->Position(), QFGeoPoint2D(900, -5));
    EXPECT_TRUE(ui.SetPointerHotSpot({3, 4}));
    EXPECT_EQ(ui.GetPointer()->HotSpot(), QFGeoPoint2D(3, 4));
}

TEST(QFUserInterface, WidgetList)
{
    QFUserInterface ui;
    ui.SetDrawTarget(7);
    QFWidget a, b, c, stranger;
    EXPECT_TRUE(ui.AddWidget(&a));
    EXPECT_FALSE(ui.AddWidget(&a));
    EXPECT_TRUE(ui.AddWidget(&b));
    EXPECT_TRUE(ui.AddWidget(&c));
    EXPECT_EQ(a.Target(), 7);  // given the manager's surface
    EXPECT_EQ(ui.WidgetCount(), 3u);

    EXPECT_FALSE(ui.RemoveWidgets(&stranger));
    EXPECT_TRUE(ui.RemoveWidgets(&b));
    ASSERT_EQ(ui.WidgetCount(), 2u);
    EXPECT_EQ(ui.WidgetAt(0), &a);
    EXPECT_EQ(ui.WidgetAt(1), &c);

    ui.SetWidgetsVisible(&a, false);
    EXPECT_FALSE(a.IsVisible());
    EXPECT_TRUE(c.IsVisible());
    ui.SetWidgetsVisible(nullptr, false);
    EXPECT_FALSE(c.IsVisible());
    ui.SetWidgetsVisible(nullptr, true);
    EXPECT_TRUE(a.IsVisible() && c.IsVisible());

    EXPECT_TRUE(ui.RemoveWidgets(nullptr));
    EXPECT_EQ(ui.WidgetCount(), 0u);
}

// Widgets answer in list order, each answer appended to the chain; a capture answers alone until
// it is no longer visible.
TEST(QFUserInterface, RoutingAndCapture)
{
    QFUserInterface ui;
    QFWidget left, right;
    left.Create(u"left", {0, 0, 400, 600}, 1);
    right.Create(u"right", {400, 0, 800, 600}, 2);
    Probe held({10, 10, 50, 50}, false), other({10, 10, 50, 50}, false);
    left.AddChild(&held);
    right.AddChild(&other);
    ui.AddWidget(&left);
    ui.AddWidget(&right);
    ui.RouteEvent(QFMouseRecord{}, kNoKeys, 1);

    EXPECT_EQ(Sources(RouteTo(ui, 420, 20)), (std::vector<void*>{&right, &other}));
    EXPECT_EQ(held.asked, 1);

    ui.SetCapture(&held);
    const int otherAsked = other.asked;
    EXPECT_EQ(RouteTo(ui, 430, 30), nullptr);  // the captured control answers nothing out of its box
    EXPECT_EQ(other.asked, otherAsked);
    EXPECT_EQ(Sources(RouteTo(ui, 20, 20)), (std::vector<void*>{&held}));
    EXPECT_EQ(ui.GetCapture(), &held);

    held.SetVisible(false);
    EXPECT_EQ(Sources(RouteTo(ui, 420, 20)), (std::vector<void*>{&right, &other}));
    EXPECT_EQ(ui.GetCapture(), nullptr);

    // Busy asks nobody.
    const int asked = other.asked;
    EXPECT_EQ(RouteTo(ui, 421, 21, 1), nullptr);
    EXPECT_EQ(other.asked, asked);
}

namespace {

// Where the pointer stands for a run of events, and whether they are busy.
struct Step {
    const char* at;
    int events;
    uint8_t busy = 0;
};
struct TooltipCase {
    const char* name;
    std::vector<Step> steps;
    bool shown;
    const char* item;  // the probe or widget the tooltip counts for, "" for none
    uint32_t count;
};

// Widget "one" holds A, B, N (no tooltip), D (answers 18, drawn disabled: invisible) and E; widget
// "two" lies over E's place with its own C; widget "three" has a tooltip of its own and no child.
struct TooltipBoard {
    QFUserInterface ui;
    QFWidget one, two, three;
    Probe a{{10, 10, 50, 50}, true}, b{{60, 10, 100, 50}, true}, n{{110, 10, 150, 50}, false},
        d{{160, 10, 200, 50}, true}, e{{300, 200, 350, 250}, true}, c{{300, 200, 350, 250}, true};
    TooltipBoard()
    {
        one.Create(u"one", {0, 0, 400, 300}, 1);
        two.Create(u"two", {300, 200, 500, 400}, 2);
        three.Create(u"three", {600, 400, 700, 500}, 3);
        three.SetTooltip(true);
        d.code = QFUIMessageCode::PointerOverDisabled;
        d.SetVisible(false);
        for (Probe* p : {&a, &b, &n, &d, &e}) one.AddChild(p);
        // Children boxes are relative to their widget.
        c.SetBox({0, 0, 50, 50});
        two.AddChild(&c);
        for (QFWidget* w : {&one, &two, &three}) ui.AddWidget(w);
        ui.RouteEvent(QFMouseRecord{}, kNoKeys, 1);
    }
    QFGeoPoint2D Place(const std::string& at)
    {
        if (at == "A") return {20, 20};
        if (at == "B") return {70, 20};
        if (at == "N") return {120, 20};
        if (at == "D") return {170, 20};
        if (at == "E/C") return {310, 210};
        if (at == "two") return {450, 350};
        if (at == "three") return {650, 450};
        return {780, 580};  // nowhere
    }
    const void* Item(const std::string& name)
    {
        if (name == "A") return &a;
        if (name == "B") return &b;
        if (name == "C") return &c;
        if (name == "D") return &d;
        if (name == "three") return &three;
        return nullptr;
    }
};

}  // namespace

TEST(QFUserInterface, TooltipChoice)
{
    const TooltipCase cases[] = {
        {"counting: the first event finds the item", {{"A", 76}}, false, "A", 75},
        {"shown on the 76th event after the first", {{"A", 77}}, true, "A", 76},
        {"the later widget's control wins", {{"E/C", 77}}, true, "C", 76},
        {"another item restarts the count and hides", {{"A", 80}, {"B", 1}}, false, "B", 0},
        {"and shows in its turn", {{"A", 80}, {"B", 77}}, true, "B", 76},
        {"busy hides", {{"A", 80}, {"A", 1, 1}}, false, "", 0},
        {"a control without a tooltip hides", {{"A", 80}, {"N", 1}}, false, "", 0},
        {"nothing under the pointer hides", {{"A", 80}, {"", 1}}, false, "", 0},
        {"a widget's own record without a tooltip hides", {{"A", 80}, {"two", 1}}, false, "", 0},
        {"a disabled look qualifies", {{"D", 77}}, true, "D", 76},
        {"a widget's own tooltip", {{"three", 77}}, true, "three", 76},
    };
    for (const TooltipCase& test : cases) {
        SCOPED_TRACE(test.name);
        TooltipBoard board;
        for (const Step& step : test.steps) {
            const QFGeoPoint2D p = board.Place(step.at);
            RouteTo(board.ui, p.x, p.y, step.busy);
            for (int i = 1; i < step.events; ++i) board.ui.RouteEvent(QFMouseRecord{}, kNoKeys, step.busy);
        }
        EXPECT_EQ(board.ui.IsTooltipShown(), test.shown);
        EXPECT_EQ(board.ui.GetTooltipItem(), board.Item(test.item));
        EXPECT_EQ(board.ui.GetHoverCount(), test.count);
    }

    // A shown tooltip stays while its item answers without qualifying any more.
    TooltipBoard board;
    RouteTo(board.ui, 20, 20);
    for (int i = 0; i < 80; ++i) board.ui.RouteEvent(QFMouseRecord{}, kNoKeys, 0);
    board.a.SetTooltip(false);
    board.ui.RouteEvent(QFMouseRecord{}, kNoKeys, 0);
    EXPECT_TRUE(board.ui.IsTooltipShown());
    EXPECT_EQ(board.ui.GetTooltipItem(), &board.a);
    // The menu manager's delay.
    board.ui.SetTooltipDelay(25);
    EXPECT_EQ(board.ui.GetTooltipDelay(), 25u);
}

namespace {

// Neither reads as a glyph of the block font.
constexpr uint16_t kBackground = texttest::kBack;
constexpr uint16_t kFill = 0x0123;

// A full-screen widget whose probe shows a filled tooltip of a block font 4 pixels a glyph and 8
// high (margin 2), over a plain background surface.
struct TooltipScreen : texttest::TextScreen {
    uipage::UiTestPageFiles files;  // the page's cursor
    QFUserInterface ui;
    QFWidget widget;
    Probe probe{{0, 0, 800, 600}, true};
    int32_t background;
    TooltipScreen() : TextScreen(800, 600)
    {
        background = screen->CreateSurface(800, 600, 0);
        screen->Fill(background, nullptr, kBackground, 0);
        screen->Fill(0, nullptr, kBackground, 0);
        widget.Create(u"w", {0, 0, 800, 600}, 1);
        probe.SetTooltipFill(true, kFill);
        widget.AddChild(&probe);
        ui.SetDrawTarget(0);
        ui.AddWidget(&widget);
        ui.SetBackgroundSurface(background);
        ui.SetTooltipFont(&AddFont("tip"));
        ui.RouteEvent(QFMouseRecord{}, kNoKeys, 1);
    }
    void Show(const std::u16string& text, float x, float y)
    {
        probe.SetTooltipText(text);
        RouteTo(ui, x, y);
        for (int i = 0; i < 76; ++i) ui.RouteEvent(QFMouseRecord{}, kNoKeys, 0);
        ASSERT_TRUE(ui.IsTooltipShown());
    }
    // The box of surface 0 painted in the fill or by glyphs, invalid when none.
    QFGeoBoundingBox2D Painted()
    {
        const auto px = screen.Pixels(0);
        QFGeoBoundingBox2D box;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (px[size_t(y) * 800 + x] != kBackground) {
                    if (box.IsValid())
                        box.Extend(QFGeoPoint2D(float(x), float(y)));
                    else
                        box = QFGeoBoundingBox2D(float(x), float(y));
                }
        if (box.IsValid()) box.max += QFGeoVector2D(1, 1);
        return box;
    }
};

std::u16string Words(int count)
{
    std::u16string out;
    for (int i = 0; i < count; ++i) out += i ? u" abcd" : u"abcd";
    return out;
}

}  // namespace

// The tooltip's box: right of the pointer plus the cursor less one line, flipped left or wrapped
// three lines high where it does not fit, moved up into the screen; filled and drawn there.
TEST(QFUserInterface, TooltipPlacement)
{
    struct Case {
        const char* name;
        std::u16string text;
        QFGeoPoint2D pointer;
        bool cursor;
        QFGeoBoundingBox2D box;
    };
    // "abcdefghij": 40 pixels of glyphs and 2 of margin each side.
    const Case cases[] = {
        {"right of the pointer", u"abcdefghij", {100, 100}, false, {100, 92, 144, 100}},
        {"beside the cursor", u"abcdefghij", {100, 100}, true, {116, 108, 160, 116}},
        {"flipped left", u"abcdefghij", {780, 100}, false, {736, 92, 780, 100}},
        {"wrapped into the rest, three lines", Words(40), {30, 100}, false, {30, 92, 800, 116}},
        {"moved up to the bottom", Words(40), {30, 590}, false, {30, 576, 800, 600}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TooltipScreen s;
        std::unique_ptr<QFThreadedInput> input;
        if (test.cursor) {
            input = std::make_unique<QFThreadedInput>();
            input->Cursor().Attach(0);
            input->Cursor().SetCursor(uipage::kCursor, false);
        }
        s.Show(test.text, test.pointer.x, test.pointer.y);
        s.ui.Update(0);
        EXPECT_EQ(s.ui.GetTooltipBox(s.ui.GetUpdateCounter()), test.box);
        EXPECT_EQ(s.Painted(), test.box);
        const auto px = s.screen.Pixels(0);
        EXPECT_EQ(s.screen.At(px, int(test.box.max.x) - 1, int(test.box.max.y) - 1), kFill);
    }
}

TEST(QFUserInterface, TooltipWrapsThreeLines)
{
    TooltipScreen s;
    s.Show(Words(100), 30, 100);
    s.ui.Update(0);
    // 38 words fit into 770 pixels less the margins: two lines of them and a third cut short
    // by the screen's edge.
    const auto px = s.screen.Pixels(0);
    int ink[3] = {};
    for (int line = 0; line < 3; ++line)
        for (int y = 92 + 8 * line; y < 100 + 8 * line; ++y)
            for (int x = 0; x < 800; ++x) {
                const uint16_t p = s.screen.At(px, x, y);
                ink[line] += p != kBackground && p != kFill;
            }
    EXPECT_GT(ink[0], 0);
    EXPECT_EQ(ink[1], ink[0]);
    EXPECT_GT(ink[2], 0);
    EXPECT_LT(ink[2], ink[0]);
}

// The tooltip is erased in the back buffer it was drawn into, by that buffer's next update.
TEST(QFUserInterface, TooltipErasedByItsBuffersNextUpdate)
{
    TooltipScreen s;
    s.Show(u"abcdefghij", 100, 100);
    s.ui.Update(0);
    const uint32_t drawnIn = s.ui.GetUpdateCounter() & 1;
    const QFGeoBoundingBox2D box = s.ui.GetTooltipBox(drawnIn);
    EXPECT_TRUE(s.ui.IsTooltipDrawn(drawnIn));
    RouteTo(s.ui, 300, 300, 1);  // busy: hidden
    ASSERT_FALSE(s.ui.IsTooltipShown());

    s.ui.Update(1);  // the other buffer: nothing of it restored
    EXPECT_EQ(s.Painted(), box);
    const int invalidated = s.probe.invalidations;
    s.ui.Update(2);
    EXPECT_FALSE(s.Painted().IsValid());
    EXPECT_FALSE(s.ui.IsTooltipDrawn(drawnIn));
    EXPECT_EQ(s.probe.invalidations, invalidated + 1);  // the controls under it draw again
}

// Without a background every shown control draws each update and the tooltip is drawn over
// them, with no bookkeeping; with one, draw records decide.
TEST(QFUserInterface, UpdateByDrawRecords)
{
    TooltipScreen s;
    Probe draw({0, 0, 10, 10}, false), clear({20, 0, 30, 10}, false), both({40, 0, 50, 10}, false),
        fine({60, 0, 70, 10}, false);
    draw.status = QFDrawStatus::Draw;
    clear.status = QFDrawStatus::Clear;
    both.status = QFDrawStatus::ClearAndDraw;
    QFWidget strip;
    strip.Create(u"strip", {0, 0, 800, 20}, 2);
    for (Probe* p : {&draw, &clear, &both, &fine}) strip.AddChild(p);
    s.ui.AddWidget(&strip);
    s.screen->Fill(0, nullptr, 0xFFFF, 0);
    s.ui.Update(0);
    EXPECT_EQ(draw.updates, 1);
    EXPECT_EQ(clear.updates, 0);
    EXPECT_EQ(both.updates, 1);
    EXPECT_EQ(fine.updates, 0);
    const auto px = s.screen.Pixels(0);
    EXPECT_EQ(s.screen.At(px, 5, 5), 0xFFFF);        // drawn over, not cleared
    EXPECT_EQ(s.screen.At(px, 25, 5), kBackground);  // cleared
    EXPECT_EQ(s.screen.At(px, 45, 5), kBackground);  // cleared and drawn
    EXPECT_EQ(s.screen.At(px, 65, 5), 0xFFFF);       // up to date
    EXPECT_EQ(s.screen.At(px, 75, 5), 0xFFFF);

    s.ui.SetBackgroundSurface(0);
    const uint32_t counter = s.ui.GetUpdateCounter();
    s.ui.Update(1);
    for (Probe* p : {&draw, &clear, &both, &fine}) EXPECT_GE(p->updates, 1);
    EXPECT_EQ(fine.updates, 1);
    EXPECT_EQ(s.ui.GetUpdateCounter(), counter);
}

// The removed widget's controls may go with it: neither the capture nor the tooltip item still
// names them, and the shown tooltip draws from its own copies.
TEST(QFUserInterface, RemovedWidgetsLeaveNothingBehind)
{
    TooltipScreen s;
    auto page = std::make_unique<QFWidget>();
    page->Create(u"page", {0, 0, 800, 600}, 2);
    auto button = std::make_unique<Probe>(QFGeoBoundingBox2D{300, 300, 400, 400}, true);
    button->SetTooltipText(u"abcd");
    button->SetTooltipFill(true, 0x5555);
    page->AddChild(button.get());
    s.ui.RemoveWidgets(&s.widget);
    s.ui.AddWidget(page.get());
    RouteTo(s.ui, 310, 310);
    for (int i = 0; i < 76; ++i) s.ui.RouteEvent(QFMouseRecord{}, kNoKeys, 0);
    ASSERT_TRUE(s.ui.IsTooltipShown());
    s.ui.SetCapture(button.get());

    EXPECT_TRUE(s.ui.RemoveWidgets(page.get()));
    EXPECT_EQ(s.ui.GetCapture(), nullptr);
    EXPECT_EQ(s.ui.GetTooltipItem(), nullptr);
    page.reset();
    button.reset();
    s.ui.Update(0);
    const QFGeoBoundingBox2D box(310, 302, 330, 310);
    EXPECT_EQ(s.Painted(), box);
    EXPECT_EQ(s.screen.At(s.screen.Pixels(0), 329, 309), 0x5555);

    // A capture that belongs to no removed widget stays.
    Probe loose({0, 0, 1, 1}, false);
    s.ui.AddWidget(&s.widget);
    s.ui.SetCapture(&loose);
    EXPECT_TRUE(s.ui.RemoveWidgets(nullptr));
    EXPECT_EQ(s.ui.GetCapture(), &loose);
}

namespace {

// Counts its frames.
class CountingInterface : public QFUserInterface {
public:
    int frames = 0;
    void Frame() override
    {
        ++frames;
        QFUserInterface::Frame();
    }
};

// Remembers the frame numbers it was asked to draw.
class RecordingWidget : public QFWidget {
public:
    std::vector<uint32_t> frames;
    QFDrawRecord* CollectDraw(uint32_t frame) override
    {
        frames.push_back(frame);
        return QFWidget::CollectDraw(frame);
    }
};

bool PageAt(const std::vector<uint16_t>& px, int x, int y)
{
    return px[size_t(y) * 800 + x] == uipage::Gradient(x, y);
}

}  // namespace

TEST(QFUserInterface, RedrawAllDrawsBothBuffersAndPresentsOnce)
{
    screentest::Screen screen;
    screen.Fill(0, 0);
    screen->Flip();
    screen.Fill(0, 0);
    uipage::UiTestPage page;
    CountingInterface ui;
    RecordingWidget widget;
    widget.Create(u"w", {0, 0, 10, 10}, 1);
    ui.AddWidget(&widget);
    ui.SetBackgroundSurface(page.background);
    uint32_t n = 6;
    ui.RedrawAll(&n);
    EXPECT_EQ(widget.frames, (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(ui.frames, 1);
    EXPECT_EQ(n, 8u);
    ui.RedrawAll(nullptr);
    EXPECT_EQ(widget.frames, (std::vector<uint32_t>{6, 7, 0, 1}));
    EXPECT_EQ(ui.frames, 2);

    // The page's own: both buffers hold the background and every control.
    page.Open();
    EXPECT_EQ(page.frame, 2u);
    EXPECT_EQ(ui.frames, 2);  // the page's frames are its own
    for (bool primary : {false, true}) {
        SCOPED_TRACE(primary ? "front" : "back");
        const auto px = screen.Pixels(0, primary);
        EXPECT_TRUE(PageAt(px, 10, 10));
        EXPECT_TRUE(
            PageAt(px, int(uipage::kButtonBox.min.x), int(uipage::kButtonBox.min.y)));  // a key corner
        EXPECT_EQ(uipage::UiTestPage::At(px, 360, 180), uipage::kStateColours[0]);
        EXPECT_EQ(uipage::UiTestPage::At(px, 230, 180), uipage::kStateColours[3]);
        int glyphs = 0;
        for (int y = 250; y < 270; ++y)
            for (int x = 220; x < 580; ++x) glyphs += uipage::IsGlyphPixel(uipage::UiTestPage::At(px, x, y));
        EXPECT_GT(glyphs, 0);
    }
}

TEST(QFUserInterface, RedrawRegionRepaintsBothBuffers)
{
    screentest::Screen screen;
    uipage::UiTestPage page;
    page.Open();
    const QFGeoBoundingBox2D box(100, 100, 360, 180);  // over a part of the button
    for (int i = 0; i < 2; ++i) {
        screen->Fill(0, &box, 0xFFFF, 0);
        screen->Flip();
    }
    page.ui.RedrawRegion(box);
    for (bool primary : {false, true}) {
        SCOPED_TRACE(primary ? "front" : "back");
        const auto px = screen.Pixels(0, primary);
        EXPECT_TRUE(PageAt(px, 100, 100));
        EXPECT_TRUE(PageAt(px, 359, 179));
    }
    // The button under it is drawn again by the next updates of either buffer.
    for (uint32_t buffer : {0u, 1u})
        EXPECT_EQ(page.button.CollectDraw(buffer)->status, QFDrawStatus::ClearAndDraw);
    page.Draw();
    page.ui.Frame();
    page.Draw();
    for (bool primary : {false, true})
        EXPECT_EQ(uipage::UiTestPage::At(screen.Pixels(0, primary), 360, 180), uipage::kStateColours[0]);
}

// Pointing at the button lights it: the update redraws the button's box and nothing else.
TEST(QFUserInterface, HoverRedrawsOnlyTheButton)
{
    screentest::Screen screen;
    uipage::UiTestPage page;
    page.Open();
    const auto before = page.ReadScreen();
    ASSERT_NE(page.MoveTo(400, 180), nullptr);
    EXPECT_EQ(page.button.look, uipage::UiTestButton::Lit);
    page.Draw();
    const auto after = page.ReadScreen();
    int changed = 0, outside = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (before[size_t(y) * 800 + x] == after[size_t(y) * 800 + x]) continue;
            ++changed;
            if (!uipage::kButtonBox.ContainsHalfOpen(QFGeoPoint2D(float(x), float(y)))) ++outside;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(changed, 96 * 32 - 4 * 9);  // the corners are the key
    EXPECT_EQ(uipage::UiTestPage::At(after, 400, 180), uipage::kStateColours[1]);

    // A click presses, captures and activates it.
    page.MoveTo(400, 180);
    QFMouseRecord down;
    down.button0 = 1;
    page.Route(down);
    EXPECT_EQ(page.ui.GetCapture(), &page.button);
    QFUIMessage* release = page.Route(QFMouseRecord{});
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->code, QFUIMessageCode::Activated);
    EXPECT_EQ(page.ui.GetCapture(), nullptr);
    EXPECT_EQ(page.button.activations, 1);
    ASSERT_NE(page.Click(400, 180), nullptr);
    EXPECT_EQ(page.button.activations, 2);
    EXPECT_EQ(page.Click(100, 100), nullptr);
    EXPECT_EQ(page.button.look, uipage::UiTestButton::Normal);

    // Keys reach the key state whatever the widgets answer.
    page.Key(0x1C);
    EXPECT_GE(page.ui.GetKeyState().GetState(0x1C), QFKeyState::Tapped);
}

// The frame draws the software cursor into the back buffer, flips and puts back what it covered:
// the front shows the cursor, the new back buffer none.
TEST(QFUserInterface, FrameShowsTheCursorAndLeavesNoTrace)
{
    screentest::Screen screen;
    uipage::UiTestPage page;
    QFThreadedInput input;
    ASSERT_TRUE(input.Cursor().CreateSurfaces());
    input.Cursor().Attach(0);
    input.Cursor().SetCursor(uipage::kCursor, false);
    page.Open();
    auto cursorAt = [](const std::vector<uint16_t>& px, int cx, int cy) {
        int count = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) count += px[size_t(y) * 800 + x] == uipage::kCursorColour;
        return count == uipage::kCursorSize * uipage::kCursorSize &&
               px[size_t(cy) * 800 + cx] == uipage::kCursorColour &&
               px[size_t(cy + uipage::kCursorSize - 1) * 800 + cx + uipage::kCursorSize - 1] ==
                   uipage::kCursorColour;
    };
    for (QFGeoPoint2D at : {QFGeoPoint2D(100, 100), QFGeoPoint2D(380, 175), QFGeoPoint2D(390, 180)}) {
        SCOPED_TRACE(at.x);
        input.Cursor().SetCursorPosition(at, QFGeoVector2D(0, 0));
        page.Draw();
        page.ui.Frame();
        EXPECT_TRUE(cursorAt(screen.Pixels(0, true), int(at.x), int(at.y)));
        const auto back = screen.Pixels(0);
        EXPECT_EQ(std::count(back.begin(), back.end(), uipage::kCursorColour), 0);
        EXPECT_TRUE(PageAt(back, int(at.x), int(at.y)) || uipage::kButtonBox.ContainsHalfOpen(at));
    }
}

// The frame holds the cursor lock, which the input thread holds for each of its passes.
TEST(QFUserInterface, FrameWaitsForTheCursorLock)
{
    screentest::Screen screen;
    QFThreadedInput input;
    QFUserInterface ui;
    std::atomic<bool> done{false};
    std::thread frame;
    {
        platform::LockGuard pass(input.CursorLock());
        frame = std::thread([&] {
            ui.Frame();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done.load());
    }
    frame.join();
    EXPECT_TRUE(done.load());
}
