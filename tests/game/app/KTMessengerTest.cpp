/*
 * Sends messages through the KTMessenger bus and checks what listeners hear and how the bus's
 * flags, positions and saved bytes change. The fixture replaces the bus singleton and installs a
 * stub world, a drag-and-drop provider and a cursor source, all process-wide hooks that TearDown
 * clears again. The helpers Game, Pointer and Element build deferred sends, and Recorder turns
 * each delivery into a line of text, so most checks compare ordered lists of strings. Later tests
 * cover the listener list during nested dispatch, saving and loading, and the state of a newly
 * created bus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CodeNames.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageElementEvent.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/app/KTMessengerWorld.h"
#include "support/TestSupport.h"

namespace {

// Stand-in elements: distinct addresses the bus only compares and passes on.
char g_elementStorage[3];
KTElement* const A = reinterpret_cast<KTElement*>(&g_elementStorage[0]);
KTElement* const B = reinterpret_cast<KTElement*>(&g_elementStorage[1]);
KTElement* const C = reinterpret_cast<KTElement*>(&g_elementStorage[2]);

// A null element adds nothing, so a command sent without one reads "element Deselect", with no
// trailing name.
std::string Name(const KTElement* e) { return e == A ? " A" : e == B ? " B" : e == C ? " C" : e ? " ?" : ""; }

// "game Refresh", "pointer Buttons v1", "element AddToSelection A": what a listener saw.
std::string Describe(const KTMessage& m)
{
    // The casts tell the message kinds apart by their dynamic type. A message of none of the three
    // kinds leaves the text empty, apart from its value.
    std::string text;
    if (auto* c = dynamic_cast<const KTMessageCode*>(&m)) text = "game " + apptest::Name(c->code);
    if (auto* p = dynamic_cast<const KTMessagePoint*>(&m)) text = "pointer " + apptest::Name(p->code);
    if (auto* d = dynamic_cast<const KTMessageData*>(&m))
        text = "element " + apptest::Name(d->code) + Name(d->element);
    // A value of 0 is left out, and others are printed in decimal: button bits 0x02 | 0x80 appear
    // as "v130".
    if (m.value != 0) text += " v" + std::to_string(m.value);
    return text;
}

// Several recorders can share one vector and differ only by prefix, which gives a single order
// across all listeners. The vector is held by reference and must outlive the recorder.
struct Recorder : KTMessageListener {
    explicit Recorder(std::vector<std::string>& into, std::string name = "")
        : log(into), prefix(std::move(name))
    {
    }
    bool HandleEvent(KTMessage& m) override
    {
        // Logged before onEvent runs, so messages that the callback dispatches appear after the
        // one that triggered them.
        log.push_back(prefix + Describe(m));
        if (onEvent) onEvent(m);
        return true;
    }
    std::vector<std::string>& log;
    std::string prefix;
    // Optional hook that lets a test dispatch messages or change the listener list from inside a
    // delivery.
    std::function<void(KTMessage&)> onEvent;
};

// Answers the bus's questions about PCs from three plain vectors that a test can edit at will.
// GetPC does no range check, so an index must stay below GetPCCount.
struct StubWorld : KTMessengerWorld {
    std::vector<KTElement*> pcs;
    std::vector<KTElement*> ready;
    std::vector<KTElement*> selection;
    uint32_t GetPCCount() override { return uint32_t(pcs.size()); }
    KTElement* GetPC(uint32_t i) override { return pcs[i]; }
    bool IsPCReady(KTElement* e) override { return std::count(ready.begin(), ready.end(), e) > 0; }
    bool IsSelected(KTElement* e) override { return std::count(selection.begin(), selection.end(), e) > 0; }
    uint32_t GetSelectionCount() override { return uint32_t(selection.size()); }
};

struct StubDragDrop : KTMessengerDragDrop {
    bool dragging = false;
    bool IsDragging() override { return dragging; }
};

// A fresh bus per test, with a world of PCs A (ready) and B (not ready), A selected.
class Messenger : public testing::Test {
protected:
    void SetUp() override
    {
        // Drops a bus that may exist already, so its listeners and flags cannot reach into this
        // test.
        KTMessenger::DeleteInstance();
        bus = KTMessenger::GetInstance();
        world.pcs = {A, B};
        world.ready = {A};
        world.selection = {A};
        KTMessengerWorld::Set(&world);
        // The provider hands out a member of this fixture, so it must not stay installed once the
        // fixture is gone.
        KTMessengerDragDrop::SetProvider([this] { return &dragDrop; });
        // A fixed point that tests can recognise: (400, 300) is where the positions must land
        // after a reset or a load.
        KTMessenger::SetCursorPositionSource([] { return QFGeoPoint2D(400, 300); });
        bus->AddListener(&recorder);
    }
    void TearDown() override
    {
        KTMessenger::DeleteInstance();
        // The hooks are process-wide and refer to fixture members or lambdas, so they are cleared
        // before those members are destroyed.
        KTMessengerWorld::Set(nullptr);
        KTMessengerDragDrop::SetProvider(nullptr);
        KTMessenger::SetCursorPositionSource(nullptr);
    }

    // Points at the singleton made in SetUp. It dangles once a test calls DeleteInstance, so such
    // tests go on with the result of a new GetInstance.
    KTMessenger* bus = nullptr;
    StubWorld world;
    StubDragDrop dragDrop;
    // Declared before recorder, which binds a reference to it.
    std::vector<std::string> log;
    Recorder recorder{log};
};

using Send = std::function<void(KTMessenger&)>;
using G = GameCommand;
using E = ElementCommand;
using P = PointerCode;

// Returns a send that can be stored in a table and run later on whichever bus is passed in. Each
// run builds its own message, which matters because the bus may write into it, as it does for
// ToggleDisplay.
Send Game(GameCommand code, int32_t value = 0)
{
    return [=](KTMessenger& b) {
        KTMessageCode m(code, value);
        b.Dispatch(m);
    };
}
// For Buttons the value holds button bits. The table expects 0x01 to act as a left click, 0x08 as
// a left double click and 0x40 as left held, while 0x41 mixes click and held and changes no flag.
Send Pointer(PointerCode code, QFGeoPoint2D at, int32_t value = 0)
{
    return [=](KTMessenger& b) {
        KTMessagePoint m(code, at, value);
        b.Dispatch(m);
    };
}
// A null element is a valid argument: Deselect then means the whole selection, and SelectAlone
// means every ready PC.
Send Element(ElementCommand code, KTElement* e, int32_t value = 0)
{
    return [=](KTMessenger& b) {
        KTMessageData m(code, e, value);
        b.Dispatch(m);
    };
}

using Flags = std::map<std::string, bool>;
// Takes a snapshot by name, so a whole bus state can be compared at once. A flag missing here goes
// unchecked, and its name must match the one in FlagRef for a row to set it.
Flags FlagsOf(const KTMessenger& b)
{
    return {{"alternate", b.alternateMode}, {"scroll", b.scrollFlag},
            {"click", b.clickFlag},         {"slow", b.slowFrames},
            {"display", b.displayToggle},   {"secondScroll", b.secondScrollFlag},
            {"reserved", b.reservedFlag},   {"frozen", b.worldFrozen},
            {"debug", b.debugOverlay},      {"nextDebug", b.nextDebugOverlay},
            {"held", b.heldStarted},        {"afterClick", b.afterClick},
            {"armed", b.actionArmed},       {"armedAtClick", b.armedAtClick},
            {"recording", b.recording},     {"block", b.inputBlock},
            {"took", b.interfaceTookInput}};
}
// Gives write access to a flag by its name in FlagsOf, through a table of member pointers.
bool& FlagRef(KTMessenger& b, const std::string& name)
{
    static const std::map<std::string, bool KTMessenger::*> members = {
        {"alternate", &KTMessenger::alternateMode}, {"scroll", &KTMessenger::scrollFlag},
        {"click", &KTMessenger::clickFlag},         {"slow", &KTMessenger::slowFrames},
        {"display", &KTMessenger::displayToggle},   {"secondScroll", &KTMessenger::secondScrollFlag},
        {"reserved", &KTMessenger::reservedFlag},   {"frozen", &KTMessenger::worldFrozen},
        {"debug", &KTMessenger::debugOverlay},      {"nextDebug", &KTMessenger::nextDebugOverlay},
        {"held", &KTMessenger::heldStarted},        {"afterClick", &KTMessenger::afterClick},
        {"armed", &KTMessenger::actionArmed},       {"armedAtClick", &KTMessenger::armedAtClick},
        {"recording", &KTMessenger::recording},     {"block", &KTMessenger::inputBlock},
        {"took", &KTMessenger::interfaceTookInput}};
    // Throws std::out_of_range for an unknown name, so a misspelt entry in a row's before list
    // fails instead of being ignored.
    return b.*members.at(name);
}

}  // namespace

// Every code with its own handling: which messages the listener then sees, in order, and which
// flags change (every flag not named must keep its value).
TEST_F(Messenger, FollowUpsAndFlagsPerCode)
{
    // The message that closes each change of selection, after the command itself and a game
    // Refresh.
    const char* done = "element SelectionDone";
    struct Case {
        const char* name;
        Flags before;  // flags set up front
        Send send;
        // An empty list means that the bus dropped the message: no listener heard it and no
        // follow-up was sent.
        std::vector<std::string> seen;
        // In the reset row nextDebug moves into debug, so one turns false and the other true.
        // Slow, display, recording, block and armed are set beforehand but not listed here, so a
        // reset must leave them alone.
        Flags after;  // flags that change
        // Optional change to the default world or the drag state, for rows that need an empty
        // selection, more PCs, a drag in progress or no world at all.
        std::function<void(StubWorld&, StubDragDrop&)> setup = nullptr;
    };
    // The order in seen is part of the check. Quick load with an armed action sends DisarmAction
    // before the command, while ActionDone sends its Refresh after it. In alternate mode a
    // SelectAlone reaches listeners as AddToSelection, so the original command must not appear. A
    // missing world is not treated alike everywhere: SelectAlone still passes, whereas
    // AddToSelection and Deselect are dropped.
    const std::vector<Case> cases = {
        // Game commands.
        {"quick load, nothing armed", {}, Game(G::QuickLoad), {"game QuickLoad"}, {}},
        {"quick load disarms first",
         {{"armed", true}},
         Game(G::QuickLoad),
         {"element DisarmAction v1", "game QuickLoad"},
         {{"armed", false}}},
        {"alternate mode on", {}, Game(G::AlternateModeOn), {"game AlternateModeOn"}, {{"alternate", true}}},
        {"scroll flag on", {}, Game(G::ScrollFlagOn), {"game ScrollFlagOn"}, {{"scroll", true}}},
        {"click flag on", {}, Game(G::ClickFlagOn), {"game ClickFlagOn"}, {{"click", true}}},
        {"slow frames on", {}, Game(G::ToggleSlowFrames), {"game ToggleSlowFrames"}, {{"slow", true}}},
        {"slow frames off",
         {{"slow", true}},
         Game(G::ToggleSlowFrames),
         {"game ToggleSlowFrames"},
         {{"slow", false}}},
        {"alternate mode off",
         {{"alternate", true}},
         Game(G::AlternateModeOff),
         {"game AlternateModeOff"},
         {{"alternate", false}}},
        {"scroll flag off",
         {{"scroll", true}},
         Game(G::ScrollFlagOff),
         {"game ScrollFlagOff"},
         {{"scroll", false}}},
        {"click flag off when clear is dropped", {}, Game(G::ClickFlagOff), {}, {}},
        {"click flag off",
         {{"click", true}},
         Game(G::ClickFlagOff),
         {"game ClickFlagOff"},
         {{"click", false}}},
        {"debug overlay on", {}, Game(G::ToggleDebugOverlay), {"game ToggleDebugOverlay"}, {{"debug", true}}},
        {"spare key passes", {}, Game(G::SpareKey), {"game SpareKey"}, {}},
        {"recording off",
         {{"recording", true}},
         Game(G::ToggleRecording),
         {"game ToggleRecording"},
         {{"recording", false}}},
        {"interface took input",
         {},
         Game(G::InterfaceTookInput),
         {"game InterfaceTookInput"},
         {{"took", true}}},
        {"second scroll flag on",
         {},
         Game(G::SecondScrollFlagOn),
         {"game SecondScrollFlagOn"},
         {{"secondScroll", true}}},
        {"second scroll flag off",
         {{"secondScroll", true}},
         Game(G::SecondScrollFlagOff),
         {"game SecondScrollFlagOff"},
         {{"secondScroll", false}}},
        {"input blocked", {}, Game(G::BlockInput), {"game BlockInput"}, {{"block", true}}},
        {"input unblocked",
         {{"block", true}},
         Game(G::UnblockInput),
         {"game UnblockInput"},
         {{"block", false}}},
        {"action done, then refresh", {}, Game(G::ActionDone), {"game ActionDone", "game Refresh"}, {}},
        {"end of code entry, then reset",
         {{"alternate", true}},
         Game(G::EndEnterCode),
         {"game EndEnterCode", "game ResetInput"},
         {{"alternate", false}}},
        {"minimise, then reset",
         {{"click", true}},
         Game(G::Minimise),
         {"game Minimise", "game ResetInput"},
         {{"click", false}}},
        {"floor toggle, then floor from view with its value",
         {},
         Game(G::FloorToggle, 3),
         {"game FloorToggle v3", "game SetFloorFromView v3"},
         {}},
        {"element event is a game command",
         {},
         [](KTMessenger& b) {
             // Describe reports this one through its KTMessageCode branch, so it reads as a game
             // command with value 2; neither A nor B shows in the text.
             KTMessageElementEvent m(A, B, 2);
             b.Dispatch(m);
         },
         {"game ElementEvent v2"},
         {}},
        {"reset input",
         {{"alternate", true},
          {"scroll", true},
          {"click", true},
          {"secondScroll", true},
          {"frozen", true},
          {"afterClick", true},
          {"took", true},
          {"nextDebug", true},
          {"slow", true},
          {"display", true},
          {"recording", true},
          {"block", true},
          {"armed", true}},
         Game(G::ResetInput),
         {"game ResetInput"},
         {{"alternate", false},
          {"scroll", false},
          {"click", false},
          {"secondScroll", false},
          {"frozen", false},
          {"afterClick", false},
          {"took", false},
          {"nextDebug", false},
          {"debug", true}}},
        // Pointer messages.
        {"wheel step is dropped", {}, Pointer(P::WheelStep, {1, 1}), {}, {}},
        {"wheel delta", {}, Pointer(P::Wheel, {1, 1}, -120), {"pointer Wheel v-120"}, {}},
        {"move", {}, Pointer(P::Move, {1, 1}), {"pointer Move"}, {}},
        {"move while blocked is dropped", {{"block", true}}, Pointer(P::Move, {1, 1}), {}, {}},
        {"buttons while blocked are dropped", {{"block", true}}, Pointer(P::Buttons, {1, 1}, 1), {}, {}},
        {"wheel delta while blocked",
         {{"block", true}},
         Pointer(P::Wheel, {1, 1}, 120),
         {"pointer Wheel v120"},
         {}},
        {"other move while blocked", {{"block", true}}, Pointer(P::Place, {1, 1}), {"pointer Place"}, {}},
        {"left click",
         {{"afterClick", true}, {"armed", true}},
         Pointer(P::Buttons, {1, 1}, 0x01),
         {"pointer Buttons v1"},
         {{"afterClick", false}, {"armedAtClick", true}}},
        {"left double click",
         {{"afterClick", true}, {"armedAtClick", true}},
         Pointer(P::Buttons, {1, 1}, 0x08),
         {"pointer Buttons v8"},
         {{"afterClick", false}, {"armed", true}}},
        {"left held after a click",
         {},
         Pointer(P::Buttons, {1, 1}, 0x40),
         {"pointer Buttons v64"},
         {{"held", true}, {"afterClick", true}}},
        {"left held again",
         {{"afterClick", true}, {"held", true}},
         Pointer(P::Buttons, {1, 1}, 0x40),
         {"pointer Buttons v64"},
         {{"held", false}}},
        {"click with held bit is neither",
         {{"afterClick", true}, {"armed", true}},
         Pointer(P::Buttons, {1, 1}, 0x41),
         {"pointer Buttons v65"},
         {}},
        {"right click leaves the left state",
         {{"afterClick", true}, {"armed", true}},
         Pointer(P::Buttons, {1, 1}, 0x02 | 0x80),
         {"pointer Buttons v130"},
         {}},
        {"buttons while dragging are dropped",
         {},
         Pointer(P::Buttons, {1, 1}, 0x01),
         {},
         {},
         [](StubWorld&, StubDragDrop& d) { d.dragging = true; }},
        {"move while dragging",
         {},
         Pointer(P::Move, {1, 1}),
         {"pointer Move"},
         {},
         [](StubWorld&, StubDragDrop& d) { d.dragging = true; }},
        // Element commands.
        {"arm action", {}, Element(E::ArmAction, nullptr, 4), {"element ArmAction v4"}, {{"armed", true}}},
        {"arm other action",
         {},
         Element(E::ArmOtherAction, A, 2),
         {"element ArmOtherAction A v2"},
         {{"armed", true}}},
        {"disarm with nothing armed is dropped", {}, Element(E::DisarmAction, nullptr), {}, {}},
        {"disarm",
         {{"armed", true}},
         Element(E::DisarmAction, A),
         {"element DisarmAction A"},
         {{"armed", false}}},
        {"select alone, ready",
         {{"click", true}},
         Element(E::SelectAlone, A),
         {"element SelectAlone A", "game Refresh", done},
         {{"click", false}}},
        {"select alone with voice, ready",
         {{"click", true}},
         Element(E::SelectAloneWithVoice, A),
         {"element SelectAloneWithVoice A", "game Refresh", done},
         {{"click", false}}},
        {"centre and select, ready",
         {},
         Element(E::CentreAndSelect, A),
         {"element CentreAndSelect A", "game Refresh", done},
         {}},
        {"centre and select with voice, ready",
         {},
         Element(E::CentreAndSelectWithVoice, A),
         {"element CentreAndSelectWithVoice A", "game Refresh", done},
         {}},
        {"select alone, not ready, is dropped", {{"click", true}}, Element(E::SelectAlone, B), {}, {}},
        {"select alone without a world",
         {{"click", true}},
         Element(E::SelectAlone, B),
         {"element SelectAlone B", "game Refresh", done},
         {{"click", false}},
         [](StubWorld&, StubDragDrop&) { KTMessengerWorld::Set(nullptr); }},
        {"select alone in alternate mode adds",
         {{"alternate", true}, {"click", true}},
         Element(E::SelectAlone, A),
         {"element AddToSelection A", "game Refresh", done},
         {{"click", false}}},
        {"select alone with voice in alternate mode adds with voice",
         {{"alternate", true}},
         Element(E::SelectAloneWithVoice, A),
         {"element AddToSelectionWithVoice A", "game Refresh", done},
         {}},
        {"centre and select in alternate mode adds",
         {{"alternate", true}},
         Element(E::CentreAndSelect, A),
         {"element AddToSelection A", "game Refresh", done},
         {}},
        {"centre and select with voice in alternate mode adds with voice",
         {{"alternate", true}},
         Element(E::CentreAndSelectWithVoice, A),
         {"element AddToSelectionWithVoice A", "game Refresh", done},
         {}},
        {"select alone without element adds every ready PC",
         {},
         Element(E::SelectAlone, nullptr),
         {"element AddToSelection A", "game Refresh", done, "element AddToSelection C", "game Refresh", done},
         {},
         [](StubWorld& w, StubDragDrop&) {
             // Of three PCs only A and C are ready, so B is skipped. Each addition brings its own
             // Refresh and SelectionDone, which makes six messages.
             w.pcs = {A, B, C};
             w.ready = {A, C};
         }},
        {"select alone with voice without element adds every ready PC",
         {},
         Element(E::SelectAloneWithVoice, nullptr),
         {"element AddToSelection A", "game Refresh", done},
         {}},
        {"add, ready",
         {{"click", true}},
         Element(E::AddToSelection, A),
         {"element AddToSelection A", "game Refresh", done},
         {{"click", false}}},
        {"add with voice, ready",
         {},
         Element(E::AddToSelectionWithVoice, A),
         {"element AddToSelectionWithVoice A", "game Refresh", done},
         {}},
        {"add, not ready, is dropped", {{"click", true}}, Element(E::AddToSelection, B), {}, {}},
        {"add without a world is dropped",
         {},
         Element(E::AddToSelection, A),
         {},
         {},
         [](StubWorld&, StubDragDrop&) { KTMessengerWorld::Set(nullptr); }},
        {"deselect a selected PC",
         {{"click", true}},
         Element(E::Deselect, A),
         {"element Deselect A", "game Refresh", done},
         {{"click", false}}},
        {"deselect an unselected PC is dropped", {{"click", true}}, Element(E::Deselect, B), {}, {}},
        {"deselect all with a selection",
         {},
         Element(E::Deselect, nullptr),
         {"element Deselect", "game Refresh", done},
         {}},
        {"deselect all, empty selection, is dropped",
         {{"click", true}},
         Element(E::Deselect, nullptr),
         {},
         {},
         [](StubWorld& w, StubDragDrop&) { w.selection.clear(); }},
        {"deselect without a world is dropped",
         {},
         Element(E::Deselect, A),
         {},
         {},
         [](StubWorld&, StubDragDrop&) { KTMessengerWorld::Set(nullptr); }},
        {"element command 22 is dropped", {}, Element(E::Dropped, A), {}, {}},
        {"stance passes", {}, Element(E::Stance, nullptr, 1), {"element Stance v1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new bus, which leaves the fixture's bus pointer dangling; the code below
        // uses b only.
        KTMessenger::DeleteInstance();
        KTMessenger& b = *KTMessenger::GetInstance();
        // A new bus starts without listeners, so the recorder has to register again.
        b.AddListener(&recorder);
        StubWorld w;
        w.pcs = {A, B};
        w.ready = {A};
        w.selection = {A};
        KTMessengerWorld::Set(&w);
        // dragDrop belongs to the fixture and outlives a row, so a drag started by an earlier row
        // has to be undone here.
        dragDrop.dragging = false;
        // Runs after the default world is installed, so a row can override parts of it or remove
        // it with Set(nullptr).
        if (c.setup) c.setup(w, dragDrop);
        // Written straight into the bus, not dispatched, so preparing a row causes no follow-ups.
        for (const auto& [flag, value] : c.before) FlagRef(b, flag) = value;
        // Starts from the flags as prepared and overlays the listed changes. For "left held again"
        // both afterClick and held are true here, after turns held false, and afterClick is still
        // expected to be true. A misspelt name in after adds a key that FlagsOf lacks, so the
        // comparison fails.
        Flags expected = FlagsOf(b);
        for (const auto& [flag, value] : c.after) expected[flag] = value;
        log.clear();
        c.send(b);
        EXPECT_EQ(log, c.seen);
        EXPECT_EQ(FlagsOf(b), expected);
    }
    // The last row's world was local to the loop and is gone, so the hook goes back to the
    // fixture's world.
    KTMessengerWorld::Set(&world);
}

// The steps build on one another: positions, armed value and flags left by one block are the
// starting point of the next, so their order matters.
TEST_F(Messenger, PositionsAndValues)
{
    // Moves shift the current position into the previous one.
    Pointer(P::Move, {10, 20})(*bus);
    // Place moves the current position just as Move does, so the earlier point (10, 20) becomes
    // the previous one.
    Pointer(P::Place, {30, 40})(*bus);
    EXPECT_EQ(bus->previousPosition, QFGeoPoint2D(10, 20));
    EXPECT_EQ(bus->currentPosition, QFGeoPoint2D(30, 40));
    // A blocked move changes nothing.
    bus->inputBlock = true;
    Pointer(P::Move, {99, 99})(*bus);
    EXPECT_EQ(bus->currentPosition, QFGeoPoint2D(30, 40));
    bus->inputBlock = false;

    // A left click followed by a double click restores the armed flag of the click and the
    // position of the click.
    Element(E::ArmAction, nullptr, 7)(*bus);
    EXPECT_EQ(bus->armedActionValue, 7);
    // The message carries (0, 0), yet the click is recorded at (30, 40): the bus uses its own
    // current position for buttons. The click also keeps the armed flag, here true, in
    // armedAtClick.
    Pointer(P::Buttons, {0, 0}, KTMessagePoint::LeftClick)(*bus);
    EXPECT_EQ(bus->clickPosition, QFGeoPoint2D(30, 40));
    // Disarming and moving away change both things the double click has to bring back: the armed
    // flag and the position (30, 40).
    Element(E::DisarmAction, nullptr)(*bus);
    Pointer(P::Move, {50, 60})(*bus);
    // Stops the test if the action is still armed, since the check after the double click would
    // then prove nothing.
    ASSERT_FALSE(bus->actionArmed);
    Pointer(P::Buttons, {0, 0}, KTMessagePoint::LeftDoubleClick)(*bus);
    EXPECT_TRUE(bus->actionArmed);
    EXPECT_EQ(bus->currentPosition, QFGeoPoint2D(30, 40));

    // The display toggle writes its new value into the message before delivery.
    std::vector<int32_t> values;
    recorder.onEvent = [&](KTMessage& m) { values.push_back(m.value); };
    // Both messages are sent with 5, but listeners read 1 and then 0, because the flag starts
    // false and flips each time.
    Game(G::ToggleDisplay, 5)(*bus);
    Game(G::ToggleDisplay, 5)(*bus);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 0}));
    // The callback refers to the local vector values, while the recorder belongs to the fixture
    // and lives longer than this test body.
    recorder.onEvent = nullptr;

    // Reset puts the positions on the software cursor and clears the click.
    bus->stillFrames = 4;
    // The count was set to 4 just before, so the 0 below has to come from the reset.
    Game(G::ResetInput)(*bus);
    EXPECT_EQ(bus->currentPosition, QFGeoPoint2D(400, 300));
    EXPECT_EQ(bus->previousPosition, QFGeoPoint2D(400, 300));
    EXPECT_EQ(bus->clickPosition, QFGeoPoint2D(0, 0));
    EXPECT_EQ(bus->stillFrames, 0);

    // Frames without a move are counted; a move starts the count again.
    bus->interfaceTookInput = true;
    // Each update without a move adds one to stillFrames, so two calls give 2. Updating also
    // clears interfaceTookInput.
    bus->UpdatePointerRepeat();
    bus->UpdatePointerRepeat();
    EXPECT_EQ(bus->stillFrames, 2);
    EXPECT_FALSE(bus->interfaceTookInput);
    Pointer(P::Move, {1, 2})(*bus);
    // After the move the previous position is still (400, 300). This update brings it up to (1, 2)
    // and leaves the count at 0; the next one, without a move, counts 1.
    bus->UpdatePointerRepeat();
    EXPECT_EQ(bus->stillFrames, 0);
    EXPECT_EQ(bus->previousPosition, QFGeoPoint2D(1, 2));
    bus->UpdatePointerRepeat();
    EXPECT_EQ(bus->stillFrames, 1);
}

TEST_F(Messenger, DeliveryInRegistrationOrderWithNestedDispatch)
{
    std::vector<std::string> order;
    Recorder first(order, "1:"), second(order, "2:"), third(order, "3:");
    // Takes out the fixture's recorder so that only the listeners named here take part. The second
    // call shows that removing an absent listener does no harm.
    bus->RemoveListener(&recorder);
    bus->RemoveListener(&recorder);  // absent: ignored
    bus->AddListener(&first);
    bus->AddListener(&second);
    bus->AddListener(&third);
    bus->AddListener(&second);     // twice: delivered twice
    bus->RemoveListener(&second);  // the first entry goes
    // A listener's own dispatch reaches everybody before the next listener sees the outer one.
    first.onEvent = [&](KTMessage& m) {
        // The nested message reaches this listener too, so without the test for SpareKey it would
        // dispatch without end.
        if (Describe(m) == "game SpareKey") Game(G::WidgetValue)(*bus);
    };
    Game(G::SpareKey)(*bus);
    // The list is now first, third, second, as the earlier of the two entries for second was
    // removed. WidgetValue runs through all three before third and second get to hear SpareKey.
    EXPECT_EQ(order, (std::vector<std::string>{"1:game SpareKey", "1:game WidgetValue", "3:game WidgetValue",
                                               "2:game WidgetValue", "3:game SpareKey", "2:game SpareKey"}));
}

// Registering or unregistering inside a dispatch waits for the outermost delivery to end, and a
// listener taken out meanwhile (here deleted by another) is not called again.
TEST_F(Messenger, ListenerChangesDuringDispatchAreDeferred)
{
    std::vector<std::string> order;
    Recorder first(order, "1:"), added(order, "new:");
    // Held by a unique_ptr so that it can be destroyed in the middle of a delivery.
    auto doomed = std::make_unique<Recorder>(order, "doomed:");
    bus->RemoveListener(&recorder);
    bus->AddListener(&first);
    bus->AddListener(doomed.get());
    first.onEvent = [&](KTMessage& m) {
        // Limits the changes to the outer message; anything else this listener hears is only
        // logged.
        if (Describe(m) != "game SpareKey") return;
        bus->AddListener(&added);
        // A listener may remove itself while it is being called. From here on it hears nothing
        // more, not even the nested message below.
        bus->RemoveListener(&first);
        Game(G::WidgetValue)(*bus);  // nested: the changes still wait
        // Unregisters before the object is destroyed in the next statement, because the bus holds
        // a plain pointer. The outer delivery has not reached this listener yet and must now skip
        // it.
        bus->RemoveListener(doomed.get());
        doomed.reset();
        bus->AddListener(&first);
        bus->RemoveListener(&first);  // added and removed again while delivering: never there
    };
    Game(G::SpareKey)(*bus);
    // SpareKey reaches first alone. WidgetValue reaches only doomed, since first is already out
    // and added still has to wait.
    EXPECT_EQ(order, (std::vector<std::string>{"1:game SpareKey", "doomed:game WidgetValue"}));
    order.clear();
    // The outer delivery has ended, so the waiting changes are in force and added is the only
    // listener left.
    Game(G::Screenshot)(*bus);
    EXPECT_EQ(order, (std::vector<std::string>{"new:game Screenshot"}));
}

// A replacement hears in the old listener's place, once, and the old one no more; replacing an
// absent listener adds the replacement at the end.
TEST_F(Messenger, AReplacementHearsInTheOldListenersPlace)
{
    std::vector<std::string> order;
    Recorder old(order, "old:"), after(order, "after:"), fresh(order, "fresh:"), other(order, "other:");
    bus->RemoveListener(&recorder);
    bus->AddListener(&old);
    bus->AddListener(&after);
    bus->AddListener(&fresh);  // a new listener registers at the end, as a world's constructor does
    // The list was old, after, fresh. The replacement moves into the first place and its entry at
    // the end goes, otherwise it would hear each message twice.
    bus->ReplaceListener(&old, &fresh);
    Game(G::Screenshot)(*bus);
    EXPECT_EQ(order, (std::vector<std::string>{"fresh:game Screenshot", "after:game Screenshot"}));
    order.clear();
    // old is no longer registered, so there is no place to take over and other goes to the end.
    bus->ReplaceListener(&old, &other);
    Game(G::Screenshot)(*bus);
    EXPECT_EQ(order, (std::vector<std::string>{"fresh:game Screenshot", "after:game Screenshot",
                                               "other:game Screenshot"}));
}

// The drag-and-drop manager comes into being at the first dispatch and registers itself then;
// it sees that very message.
TEST_F(Messenger, DragDropManagerRegistersOnFirstUse)
{
    // One object plays both parts: the provider hands out its drag-and-drop side, and the bus
    // calls its listener side.
    struct Manager : StubDragDrop, Recorder {
        using Recorder::Recorder;
    };
    std::unique_ptr<Manager> manager;
    KTMessengerDragDrop::SetProvider([&]() -> KTMessengerDragDrop* {
        // Creates and registers the manager on the first call only; later calls return the same
        // object without registering it again.
        if (!manager) {
            manager = std::make_unique<Manager>(log, "dnd:");
            KTMessenger::GetInstance()->AddListener(manager.get());
        }
        return manager.get();
    });
    Game(G::Drop)(*bus);
    // The recorder registered in SetUp and is heard first. The manager joined at the end of the
    // list, yet in time for the same message.
    EXPECT_EQ(log, (std::vector<std::string>{"game Drop", "dnd:game Drop"}));
    manager->dragging = true;
    log.clear();
    // With a drag in progress the bus drops button messages for all listeners, the manager
    // included.
    Pointer(P::Buttons, {0, 0}, 1)(*bus);
    EXPECT_TRUE(log.empty());
}

// The bus state takes 22 bytes, 16 of signature and 6 of data. The input block is a separate byte
// written by its own call, so the file holds 23.
TEST_F(Messenger, SavedStateIsTwentyTwoBytesAndResets)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "bus.bin";
    bus->displayToggle = true;
    bus->alternateMode = true;
    bus->inputBlock = true;
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        // The same call saves or loads depending on the mode in which the file was opened, so both
        // directions share one layout.
        EXPECT_TRUE(bus->Serialize(out));
        EXPECT_TRUE(bus->SerializeInputBlock(out));
    }
    EXPECT_FALSE(bus->alternateMode);  // saving resets too
    const QFMd5 signature = ComputeClassSignature("KTMessenger");
    // The explicit lengths are needed because the data contains zero bytes, at which a plain C
    // string would end.
    const std::string expected = std::string(reinterpret_cast<const char*>(signature.Digest()), 16) +
                                 std::string("\x00\xC0\x07\x00\x00\x01", 6) + std::string("\x01", 1);
    EXPECT_EQ(testsupport::ReadFile(path), expected);

    // Loading into a fresh bus: the flags follow, and the input block arrives as BlockInput.
    KTMessenger::DeleteInstance();
    KTMessenger& fresh = *KTMessenger::GetInstance();
    // A new bus starts with both flags false, so the true values found after loading can only come
    // from the file.
    EXPECT_FALSE(fresh.displayToggle);
    EXPECT_FALSE(fresh.inputBlock);
    fresh.AddListener(&recorder);
    // Set by hand to show that loading clears input state as well: the flag must be false
    // afterwards.
    fresh.scrollFlag = true;
    log.clear();
    {
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        EXPECT_TRUE(fresh.Serialize(in));
        EXPECT_TRUE(fresh.SerializeInputBlock(in));
        // Both calls together consumed the whole file, 22 bytes and 1.
        EXPECT_EQ(in.Position(), 23u);
    }
    EXPECT_TRUE(fresh.displayToggle);
    EXPECT_FALSE(fresh.scrollFlag);
    EXPECT_EQ(fresh.currentPosition, QFGeoPoint2D(400, 300));
    EXPECT_TRUE(fresh.inputBlock);
    // BlockInput is the only message heard, so the reset that comes with loading is not announced
    // to listeners.
    EXPECT_EQ(log, std::vector<std::string>{"game BlockInput"});

    // The same byte again dispatches nothing; a 0 byte unblocks through UnblockInput.
    log.clear();
    // The block is on at this point, so the byte 1 changes nothing and only the byte 0 leads to a
    // message.
    for (const char* stored : {"\x01", "\x00"}) {
        // The length of 1 is given because the second value is a zero byte, which would otherwise
        // make an empty string.
        testsupport::WriteFile(path, std::string(stored, 1));
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        EXPECT_TRUE(fresh.SerializeInputBlock(in));
    }
    EXPECT_EQ(log, std::vector<std::string>{"game UnblockInput"});
    EXPECT_FALSE(fresh.inputBlock);

    // A stream cut after the signature and the reserved flag: a warning, false.
    testsupport::WriteFile(path, expected.substr(0, 17));
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    testsupport::CollectWarnings warnings;
    // The 17 bytes cover the signature and one byte more, so the bus state cannot be read in full.
    // The input block fails on the same file, which gives two identical warnings.
    EXPECT_FALSE(fresh.Serialize(in));
    EXPECT_FALSE(fresh.SerializeInputBlock(in));
    EXPECT_EQ(warnings.texts, (std::vector<std::string>(2, "Serialize failed reason is read error")));
}

TEST_F(Messenger, AfterAMissionTheBusIsNew)
{
    // Leaves traces of several kinds in the bus: a flag toggled on, a blocked input, and an armed
    // action with its value.
    Game(G::ToggleSlowFrames)(*bus);
    Game(G::BlockInput)(*bus);
    Element(E::ArmAction, nullptr, 1)(*bus);
    KTMessenger::DeleteInstance();
    KTMessenger& next = *KTMessenger::GetInstance();
    EXPECT_EQ(next.armedActionValue, 0);
    // Streams the flag's name into the failure text, since the bare value would not tell which one
    // was left set.
    for (const auto& [flag, value] : FlagsOf(next)) EXPECT_FALSE(value) << flag;
    log.clear();
    // Whoever wants to hear the new bus must register again; the recorder added in SetUp belonged
    // to the deleted one.
    Game(G::SpareKey)(next);
    EXPECT_TRUE(log.empty());  // no listener carried over
}
