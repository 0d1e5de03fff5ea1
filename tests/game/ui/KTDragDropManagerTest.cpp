// The drag-and-drop manager: the drop and the pointer moves over the bus, the dragged picture's
// save surfaces and its clipping, and the picture over real flips with the menus' frame order.
#include "game/ui/KTDragDropManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUserInterface.h"
#include "QFLibNG/ScreenFixture.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTDropTarget.h"
#include "support/UiTestPage.h"

namespace {

using Log = std::vector<std::string>;

// Records what it is asked into a shared log: "name accept", "name drop <source>", "name reject".
class Target : public KTDropTarget {
public:
    Target(std::string targetName, Log& sharedLog, bool accept = false, uint16_t writes = CursorId::NoPending)
        : name(std::move(targetName)), log(sharedLog), accepts(accept), cursor(writes)
    {
    }
    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grab, uint16_t& out) override
    {
        log.push_back(name + " accept");
        seen = {position, object, payload, grab};
        if (cursor != CursorId::NoPending) out = cursor;
        return accepts;
    }
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grab) override
    {
        const KTDropTarget* source = KTDragDropManager::GetInstance()->GetDragSource();
        const auto* from = dynamic_cast<const Target*>(source);
        log.push_back(name + " drop " + (from ? from->name : std::string(source ? "?" : "none")));
        dropped = {position, object, payload, grab};
    }
    void RejectDrop(const QFGeoPoint2D&, uint64_t, uint64_t, const QFGeoVector2D&) override
    {
        log.push_back(name + " reject");
    }

    struct Values {
        QFGeoPoint2D position;
        uint64_t object = 0, payload = 0;
        QFGeoVector2D grab;
    };
    std::string name;
    Log& log;
    bool accepts;
    uint16_t cursor;
    Values seen, dropped;
};

// What the bus delivered after the manager had its turn.
class Heard : public KTMessageListener {
public:
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* c = dynamic_cast<KTMessageCode*>(&message)) codes.push_back(static_cast<int32_t>(c->code));
        if (auto* p = dynamic_cast<KTMessagePoint*>(&message))
            pointers.push_back(static_cast<int32_t>(p->code));
        return false;
    }
    std::vector<int32_t> codes, pointers;
};

// A fresh bus with the program's provider, so the manager is made and registered by the bus's
// first dispatch; both go at the end.
class DragDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTMessenger::DeleteInstance();
        KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
    }
    void TearDown() override
    {
        KTMessengerDragDrop::SetProvider(nullptr);
        KTDragDropManager::DeleteInstance();
        KTMessenger::DeleteInstance();
    }
    static KTDragDropManager& Manager() { return *KTDragDropManager::GetInstance(); }
    static void Send(KTMessage&& message) { KTMessenger::GetInstance()->Dispatch(message); }
    static void MoveTo(float x, float y) { Send(KTMessagePoint(PointerCode::Move, QFGeoPoint2D(x, y))); }
    static void DropNow() { Send(KTMessageCode(GameCommand::Drop)); }
};

TEST_F(DragDrop, TheDropGoesToTheFirstAcceptingTargetOrBackToTheSource)
{
    const struct {
        const char* name;
        std::vector<bool> accepts;  // targets t0, t1, ... in registration order
        bool registerFirstTwice;
        Log expected;
    } rows[] = {
        {"two accept: only the first gets it, one before it refused",
         {false, true, true},
         false,
         {"t0 accept", "t1 accept", "t1 drop source", "t0 reject"}},
        {"none accepts: back to the source, and no target is told it refused",
         {false, false},
         false,
         {"t0 accept", "t1 accept", "source drop source"}},
        {"a target registered twice is asked once",
         {false, true},
         true,
         {"t0 accept", "t1 accept", "t1 drop source", "t0 reject"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KTDragDropManager::DeleteInstance();
        Log log;
        Target source("source", log);
        std::vector<std::unique_ptr<Target>> targets;
        for (size_t i = 0; i < row.accepts.size(); ++i) {
            targets.push_back(std::make_unique<Target>("t" + std::to_string(i), log, row.accepts[i]));
            Manager().AddDropTarget(targets.back().get());
            if (i == 0 && row.registerFirstTwice) Manager().AddDropTarget(targets.back().get());
        }
        // The world comes first; with no mission it refuses everything.
        ASSERT_EQ(Manager().GetDropTargets().size(), row.accepts.size() + 1);
        Manager().BeginDrag(&source, 7, 9, QFGeoVector2D(3.7f, -2.6f), -1);
        EXPECT_EQ(Manager().GetGrabOffset(), QFGeoVector2D(3, -2));
        EXPECT_EQ(Manager().GetDragSource(), &source);
        MoveTo(120, 80);
        log.clear();
        DropNow();
        EXPECT_EQ(log, row.expected);
        const Target& taker = row.accepts[1] ? *targets[1] : source;
        EXPECT_EQ(taker.dropped.position, QFGeoPoint2D(120, 80));
        EXPECT_EQ(taker.dropped.object, 7u);
        EXPECT_EQ(taker.dropped.payload, 9u);
        EXPECT_EQ(taker.dropped.grab, QFGeoVector2D(3, -2));
        EXPECT_FALSE(Manager().IsDragging());
        EXPECT_EQ(Manager().GetDragSource(), nullptr);
        // A second drop message finds no drag: nobody is asked.
        log.clear();
        DropNow();
        EXPECT_TRUE(log.empty());
    }
}

// The source that goes away during its drag takes the drag with it: a drop then has nowhere to
// send the payload back to, and must not call the gone source.
TEST_F(DragDrop, ASourceRemovedDuringItsDragCancelsIt)
{
    Log log;
    {
        Target source("source", log);
        Manager().AddDropTarget(&source);
        Manager().BeginDrag(&source, 1, 0, QFGeoVector2D(0, 0), -1);
        Manager().RemoveDropTarget(&source);
    }
    EXPECT_FALSE(Manager().IsDragging());
    EXPECT_EQ(Manager().GetDragSource(), nullptr);
    DropNow();
    EXPECT_TRUE(log.empty());
}

TEST_F(DragDrop, PointerMovesAskEveryTargetForTheCursor)
{
    Log log;
    Target source("source", log);
    const struct {
        const char* name;
        std::vector<std::pair<bool, uint16_t>> targets;  // accepts, cursor written
        uint16_t request;
    } rows[] = {
        {"an acceptor without a cursor leaves none; the next that writes one wins",
         {{true, CursorId::NoPending}, {false, 168}, {true, 171}},
         168},
        {"nobody writes one",
         {{true, CursorId::NoPending}, {false, CursorId::NoPending}},
         CursorId::NoPending},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KTDragDropManager::DeleteInstance();
        std::vector<std::unique_ptr<Target>> targets;
        for (const auto& [accepts, cursor] : row.targets) {
            targets.push_back(
                std::make_unique<Target>("t" + std::to_string(targets.size()), log, accepts, cursor));
            Manager().AddDropTarget(targets.back().get());
        }
        EXPECT_EQ(Manager().GetCursorRequest(), 0u);
        Manager().BeginDrag(&source, 0, 5, QFGeoVector2D(0, 0), -1);
        EXPECT_EQ(Manager().GetCursorRequest(), CursorId::NoPending);  // preset when the drag begins
        log.clear();
        MoveTo(40, 50);
        EXPECT_EQ(log.size(), row.targets.size());  // every target, whatever it answers
        EXPECT_EQ(Manager().GetPointerPosition(), QFGeoPoint2D(40, 50));
        EXPECT_EQ(Manager().GetCursorRequest(), row.request);
        EXPECT_EQ(targets[0]->seen.payload, 5u);

        // Once the drag is over, moves change neither the position nor the request.
        Manager().CancelDrag();
        targets[0]->cursor = 99;
        log.clear();
        MoveTo(300, 300);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(Manager().GetPointerPosition(), QFGeoPoint2D(40, 50));
        EXPECT_EQ(Manager().GetCursorRequest(), row.request);
    }
}

TEST_F(DragDrop, TheDragIsAnnouncedHoldsBackButtonEdgesAndIsCancelledSilently)
{
    screentest::Screen screen;
    screen.Fill(0, 0x1234);
    Log log;
    Target source("source", log), other("other", log, true);
    Manager().AddDropTarget(&other);
    Heard heard;
    KTMessenger::GetInstance()->AddListener(&heard);
    Send(KTMessagePoint(PointerCode::Buttons, QFGeoPoint2D(1, 1), PointerButton::LeftHeld));
    EXPECT_EQ(heard.pointers, std::vector<int32_t>{3});

    const int32_t picture = screen->CreateSurface(20, 20, QFSURFACE_SYSTEMMEMORY);
    screen->Fill(picture, nullptr, 0xF800, 0);
    Manager().BeginDrag(&source, KTDragValue::FromElement(4), 0, QFGeoVector2D(5, 5), picture);
    EXPECT_EQ(heard.codes, std::vector<int32_t>{static_cast<int32_t>(GameCommand::DragBegins)});
    EXPECT_TRUE(Manager().IsDragging());
    Send(KTMessagePoint(PointerCode::Buttons, QFGeoPoint2D(1, 1), PointerButton::LeftClick));
    MoveTo(50, 50);
    EXPECT_EQ(heard.pointers, (std::vector<int32_t>{3, 1}));  // the edges held back, the move not

    Manager().UpdateDrag(0, QFGeoPoint2D(50, 50));
    const auto back = screen.Pixels(0), front = screen.Pixels(0, true);
    log.clear();
    Manager().CancelDrag();
    EXPECT_FALSE(Manager().IsDragging());
    EXPECT_EQ(Manager().GetDragSource(), nullptr);
    EXPECT_TRUE(log.empty());
    Manager().DrawDrag();  // nothing to draw any more
    EXPECT_EQ(screen.Pixels(0), back);
    EXPECT_EQ(screen.Pixels(0, true), front);
    Send(KTMessagePoint(PointerCode::Buttons, QFGeoPoint2D(1, 1), PointerButton::LeftClick));
    EXPECT_EQ(heard.pointers, (std::vector<int32_t>{3, 1, 3}));
    DropNow();
    EXPECT_TRUE(log.empty());
    KTMessenger::GetInstance()->RemoveListener(&heard);
}

// The mission deletes its bus at its end: the manager hears the next mission's bus all the same.
TEST_F(DragDrop, AFreshBusHearsTheManagerAgain)
{
    Log log;
    Target source("source", log), taker("taker", log, true);
    Manager().AddDropTarget(&taker);
    for (int mission = 0; mission < 2; ++mission) {
        SCOPED_TRACE(mission);
        KTMessenger::DeleteInstance();
        Manager().BeginDrag(&source, 3, 0, QFGeoVector2D(0, 0), -1);
        log.clear();
        DropNow();
        EXPECT_EQ(log, (Log{"taker accept", "taker drop source"}));
    }
}

// ---- The picture ----

void Paint(QFDrawManager& dm, int32_t id, const std::function<uint16_t(int, int)>& colour)
{
    QFViewport v;
    ASSERT_TRUE(dm.LockViewport(id, v));
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) v.Row(y)[x] = colour(x, y);
    dm.UnlockViewport(v);
}

uint16_t ScreenPattern(int x, int y) { return static_cast<uint16_t>(0x4000 | ((x * 7 + y * 3) & 0x3FFF)); }
// Each pixel tells its column and row (never the key nor pure blue).
uint16_t PicturePattern(int x, int y) { return static_cast<uint16_t>(0x8000 | (y << 6) | x); }

class DragPicture : public DragDrop {
protected:
    void SetUp() override
    {
        DragDrop::SetUp();
        picture = screen->CreateSurface(40, 20, QFSURFACE_SYSTEMMEMORY);
        Paint(*screen.dm, picture, PicturePattern);
        Paint(*screen.dm, 0, ScreenPattern);
    }
    screentest::Screen screen;
    Log log;
    Target source{"source", log};
    int32_t picture = -1;
};

TEST_F(DragPicture, APictureOffTheScreenIsSavedAndDrawnOnlyWhereItShows)
{
    const struct {
        const char* name;
        QFGeoPoint2D pointer;  // the grab offset is (20, 10)
        QFGeoBoundingBox2D destination, source;
    } rows[] = {
        {"over the top-left corner", {5, 4}, {0, 0, 25, 14}, {15, 6, 40, 20}},
        {"over the bottom-right corner", {790, 595}, {770, 585, 800, 600}, {0, 0, 30, 15}},
        {"inside", {400, 300}, {380, 290, 420, 310}, {0, 0, 40, 20}},
        {"off the screen", {-100, 300}, {0, 290, -80, 310}, {120, 0, 40, 20}},
    };
    const uint16_t kSentinel = 0x0001;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Paint(*screen.dm, 0, ScreenPattern);
        Manager().BeginDrag(&source, 1, 0, QFGeoVector2D(20, 10), picture);
        const int pair = static_cast<int>((Manager().GetFrameCounter() + 1) & 1);
        const int32_t save = Manager().GetSaveSurface(pair);
        Paint(*screen.dm, save, [&](int, int) { return kSentinel; });
        Manager().UpdateDrag(0, row.pointer);
        const QFGeoBoundingBox2D& d = Manager().GetDestinationBox(pair);
        const QFGeoBoundingBox2D& s = Manager().GetSourceBox(pair);
        EXPECT_EQ(d.min, row.destination.min);
        EXPECT_EQ(d.max, row.destination.max);
        EXPECT_EQ(s.min, row.source.min);
        EXPECT_EQ(s.max, row.source.max);

        // Saved: the screen under the visible part, at the picture's place; nothing else.
        const auto saved = screen.Pixels(save);
        const int sw = screen->GetSurfaceWidth(save);
        const int dx = int(row.destination.min.x - row.source.min.x),
                  dy = int(row.destination.min.y - row.source.min.y);
        int savedPixels = 0;
        for (int y = 0; y < screen->GetSurfaceHeight(save); ++y)
            for (int x = 0; x < sw; ++x) {
                const bool inside = x >= s.min.x && x < s.max.x && y >= s.min.y && y < s.max.y;
                ASSERT_EQ(saved[size_t(y) * sw + x], inside ? ScreenPattern(x + dx, y + dy) : kSentinel)
                    << x << "," << y;
                savedPixels += inside;
            }

        // Drawn: the visible part of the picture, and the screen untouched around it.
        Manager().DrawDrag();
        const auto px = screen.Pixels(0);
        int drawn = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const bool inside = x >= d.min.x && x < d.max.x && y >= d.min.y && y < d.max.y;
                ASSERT_EQ(px[size_t(y) * 800 + x],
                          inside ? PicturePattern(x - dx, y - dy) : ScreenPattern(x, y))
                    << x << "," << y;
                drawn += inside;
            }
        EXPECT_EQ(drawn, savedPixels);
        Manager().CancelDrag();
    }
}

// The mission view is redrawn whole every frame: its update draws the picture and saves nothing.
// A screen that is not asks for the put-back on the visible surface with front 1.
TEST_F(DragPicture, TheMissionsUpdateSavesNothingAndTheFrontPutBackGoesToTheVisibleSurface)
{
    const uint16_t kSentinel = 0x0001;
    Manager().BeginDrag(&source, 1, 0, QFGeoVector2D(0, 0), picture);
    for (int pair = 0; pair < 2; ++pair)
        Paint(*screen.dm, Manager().GetSaveSurface(pair), [&](int, int) { return kSentinel; });
    Manager().Update(QFGeoPoint2D(100, 100));
    for (int pair = 0; pair < 2; ++pair) {
        const auto saved = screen.Pixels(Manager().GetSaveSurface(pair));
        EXPECT_EQ(std::count(saved.begin(), saved.end(), kSentinel), std::ptrdiff_t(saved.size()));
    }
    EXPECT_EQ(screen.Pixels(0)[100 * 800 + 100], PicturePattern(0, 0));

    // Drawn at (300, 200) and shown; the next frame draws at (500, 400) and puts back (300, 200)
    // on the surface shown.
    Paint(*screen.dm, 0, ScreenPattern);
    Manager().UpdateDrag(0, QFGeoPoint2D(300, 200));
    Manager().DrawDrag();
    screen->Flip();
    Paint(*screen.dm, 0, ScreenPattern);
    EXPECT_EQ(screen.Pixels(0, true)[200 * 800 + 300], PicturePattern(0, 0));
    Manager().UpdateDrag(0, QFGeoPoint2D(500, 400));
    Manager().DrawDrag();
    Manager().RestoreUnder(nullptr, 1);
    const auto front = screen.Pixels(0, true), back = screen.Pixels(0);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            ASSERT_EQ(front[size_t(y) * 800 + x], ScreenPattern(x, y)) << x << "," << y;
            const bool drawn = x >= 500 && x < 540 && y >= 400 && y < 420;
            ASSERT_EQ(back[size_t(y) * 800 + x],
                      drawn ? PicturePattern(x - 500, y - 400) : ScreenPattern(x, y))
                << x << "," << y;
        }
}

TEST_F(DragPicture, TheSaveSurfacesOnlyGrow)
{
    const struct {
        uint16_t w, h;
        bool remade;
        uint16_t saveW, saveH;
    } rows[] = {
        {40, 20, true, 40, 20},  // the first drag makes them
        {30, 10, false, 40, 20}, {60, 10, true, 60, 20}, {20, 30, true, 60, 30}, {60, 30, false, 60, 30},
    };
    int32_t last[2] = {-1, -1};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
        const int32_t p = screen->CreateSurface(row.w, row.h, QFSURFACE_SYSTEMMEMORY);
        Manager().BeginDrag(&source, 1, 0, QFGeoVector2D(0, 0), p);
        for (int pair = 0; pair < 2; ++pair) {
            const int32_t save = Manager().GetSaveSurface(pair);
            EXPECT_EQ(save != last[pair], row.remade);
            EXPECT_EQ(screen->GetSurfaceWidth(save), row.saveW);
            EXPECT_EQ(screen->GetSurfaceHeight(save), row.saveH);
            last[pair] = save;
        }
        EXPECT_NE(last[0], last[1]);
        Manager().CancelDrag();
    }
}

// The menus' interface frame in the drag's order, over a background that the interface redraws
// whole: the software cursor's save-under, drawing and restore around the flip.
class DragFrameInterface : public QFUserInterface {
public:
    void Frame() override
    {
        KTDragDropManager& manager = *KTDragDropManager::GetInstance();
        QFSoftwareCursor& cursor = QFThreadedInput::GetInstance()->Cursor();
        cursor.SetCursorPosition(pointer, QFGeoVector2D(0, 0));
        manager.UpdateDrag(0, pointer);
        cursor.SaveUnderCursor();
        manager.DrawDrag();
        cursor.DrawCursorNow();
        QFDrawManager::GetInstance()->Flip();
        manager.RestoreUnder(this, 0);
        cursor.RestoreUnderCursor(false);
        ++frames;
    }
    QFGeoPoint2D pointer;
    int frames = 0;
};

TEST_F(DragPicture, OverRealFlipsOnlyTheCurrentPictureShowsAndTheDropLeavesTheScreenAsBefore)
{
    uipage::UiTestPageFiles files;  // the cursor's resource
    QFThreadedInput input;
    ASSERT_TRUE(input.Cursor().CreateSurfaces());
    input.Cursor().Attach(0);
    input.Cursor().SetCursor(uipage::kCursor, false);
    // A picture with key pixels (left out) and pure blue ones (the screen darkened through them).
    Paint(*screen.dm, picture, [](int x, int y) -> uint16_t {
        if (x < 4) return uipage::kKey;
        if (y >= 12) return KTDragDropManager::kShadeMarker;
        return PicturePattern(x, y);
    });
    const int32_t background = screen->CreateSurface(800, 600, QFSURFACE_SYSTEMMEMORY);
    Paint(*screen.dm, background, ScreenPattern);
    DragFrameInterface ui;
    ui.SetBackgroundSurface(background);
    const QFGeoVector2D grab(10, 6);

    // What a frame should present: the background, the picture at the pointer, the cursor.
    const int32_t reference = screen->CreateSurface(800, 600, QFSURFACE_SYSTEMMEMORY);
    auto expected = [&](const QFGeoPoint2D& at, bool withPicture) {
        screen->Blit(background, nullptr, reference, nullptr, 0);
        if (withPicture) {
            const QFGeoBoundingBox2D d(at.x - grab.x, at.y - grab.y, at.x - grab.x + 40, at.y - grab.y + 20);
            const QFGeoBoundingBox2D s(0, 0, 40, 20);
            screen->BlitSoftware(picture, &s, reference, &d, 31, 50, 1);
        }
        auto px = screen.Pixels(reference);
        for (int y = 0; y < uipage::kCursorSize; ++y)
            for (int x = 0; x < uipage::kCursorSize; ++x)
                px[size_t(at.y + y) * 800 + size_t(at.x + x)] = uipage::kCursorColour;
        return px;
    };
    const auto clean = screen.Pixels(background);

    ui.pointer = QFGeoPoint2D(200, 200);
    ui.RedrawAll(nullptr);
    ui.Frame();
    const auto before = screen.Pixels(0, true);
    ASSERT_EQ(before, expected(ui.pointer, false));

    Target taker("taker", log, true);
    Manager().AddDropTarget(&taker);
    Manager().BeginDrag(&source, 1, 0, grab, picture);
    // Moves far apart and overlapping ones, so that each back buffer comes round several times.
    const QFGeoPoint2D path[] = {{200, 200}, {206, 203}, {400, 300}, {404, 296},
                                 {410, 290}, {100, 500}, {103, 500}};
    for (const QFGeoPoint2D& at : path) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        ui.pointer = at;
        MoveTo(at.x, at.y);
        ui.Frame();
        EXPECT_TRUE(screen.Pixels(0, true) == expected(at, true));
        EXPECT_TRUE(screen.Pixels(0) == clean);  // the buffer now at the back holds no picture
    }

    DropNow();
    EXPECT_EQ(log.back(), "taker drop source");
    ui.pointer = QFGeoPoint2D(200, 200);
    const int framesBefore = ui.frames;
    ui.Frame();
    EXPECT_EQ(ui.frames, framesBefore + 2);  // the redraw of the whole interface presented one
    EXPECT_TRUE(screen.Pixels(0, true) == before);
    EXPECT_TRUE(screen.Pixels(0) == clean);
    EXPECT_EQ(Manager().GetFrameCounter(), 0u);
    ui.Frame();  // and the redraw is done once
    EXPECT_EQ(ui.frames, framesBefore + 3);
    EXPECT_TRUE(screen.Pixels(0, true) == before);
    Manager().RemoveDropTarget(&taker);
}

}  // namespace
