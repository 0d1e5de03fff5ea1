#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

std::string Name(const KTElement* e)
{
    return e == A ? " A" : e == B ? " B" : e == C ? " C" : e ? " ?" : "";
}

// "game 26", "pointer 3 v1", "element 15 A": what a listener saw.
std::string Describe(const KTMessage& m)
{
    std::string text;
    if (auto* c = dynamic_cast<const KTMessageCode*>(&m)) text = "game " + std::to_string(c->code);
    if (auto* p = dynamic_cast<const KTMessagePoint*>(&m)) text = "pointer " + std::to_string(p->code);
    if (auto* d = dynamic_cast<const KTMessageData*>(&m)) text = "element " + std::to_string(d->code) + Name(d->element);
    if (m.value != 0) text += " v" + std::to_string(m.value);
    return text;
}

struct Recorder : KTMessageListener {
    explicit Recorder(std::vector<std::string>& log, std::string prefix = "") : log(log), prefix(std::move(prefix)) {}
    bool HandleEvent(KTMessage& m) override
    {
        log.push_back(prefix + Describe(m));
        if (onEvent) onEvent(m);
        return true;
    }
    std::vector<std::string>& log;
    std::string prefix;
    std::function<void(KTMessage&)> onEvent;
};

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
        KTMessenger::DeleteInstance();
        bus = KTMessenger::GetInstance();
        world.pcs = {A, B};
        world.ready = {A};
        world.selection = {A};
        KTMessengerWorld::Set(&world);
        KTMessengerDragDrop::SetProvider([this] { return &dragDrop; });
        KTMessenger::SetCursorPositionSource([] { return QFGeoPoint2D(400, 300); });
        bus->AddListener(&recorder);
    }
    void TearDown() override
    {
        KTMessenger::DeleteInstance();
        KTMessengerWorld::Set(nullptr);
        KTMessengerDragDrop::SetProvider(nullptr);
        KTMessenger::SetCursorPositionSource(nullptr);
    }

    KTMessenger* bus = nullptr;
    StubWorld world;
    StubDragDrop dragDrop;
    std::vector<std::string> log;
    Recorder recorder{log};
};

using Send = std::function<void(KTMessenger&)>;
Send Game(int32_t code, int32_t value = 0)
{
    return [=](KTMessenger& b) {
        KTMessageCode m(code, value);
        b.Dispatch(m);
    };
}
Send Pointer(int32_t code, QFGeoPoint2D at, int32_t value = 0)
{
    return [=](KTMessenger& b) {
        KTMessagePoint m(code, at, value);
        b.Dispatch(m);
    };
}
Send Element(int32_t code, KTElement* e, int32_t value = 0)
{
    return [=](KTMessenger& b) {
        KTMessageData m(code, e, value);
        b.Dispatch(m);
    };
}

using Flags = std::map<std::string, bool>;
Flags FlagsOf(const KTMessenger& b)
{
    return {{"7", b.modeFlag7},           {"8", b.modeFlag8},
            {"9", b.modeFlag9},           {"slow", b.slowFrames},
            {"display", b.displayToggle}, {"19", b.modeFlag19},
            {"reserved", b.reservedFlag}, {"frozen", b.worldFrozen},
            {"debug", b.debugOverlay},    {"nextDebug", b.nextDebugOverlay},
            {"held", b.heldStarted},      {"afterClick", b.afterClick},
            {"armed", b.actionArmed},     {"armedAtClick", b.armedAtClick},
            {"recording", b.recording},   {"block", b.inputBlock},
            {"took", b.interfaceTookInput}};
}
bool& FlagRef(KTMessenger& b, const std::string& name)
{
    static const std::map<std::string, bool KTMessenger::*> members = {
        {"7", &KTMessenger::modeFlag7},           {"8", &KTMessenger::modeFlag8},
        {"9", &KTMessenger::modeFlag9},           {"slow", &KTMessenger::slowFrames},
        {"display", &KTMessenger::displayToggle}, {"19", &KTMessenger::modeFlag19},
        {"reserved", &KTMessenger::reservedFlag}, {"frozen", &KTMessenger::worldFrozen},
        {"debug", &KTMessenger::debugOverlay},    {"nextDebug", &KTMessenger::nextDebugOverlay},
        {"held", &KTMessenger::heldStarted},      {"afterClick", &KTMessenger::afterClick},
        {"armed", &KTMessenger::actionArmed},     {"armedAtClick", &KTMessenger::armedAtClick},
        {"recording", &KTMessenger::recording},   {"block", &KTMessenger::inputBlock},
        {"took", &KTMessenger::interfaceTookInput}};
    return b.*members.at(name);
}

}  // namespace

// Every code with its own handling: which messages the listener then sees, in order, and which
// flags change (every flag not named must keep its value).
TEST_F(Messenger, FollowUpsAndFlagsPerCode)
{
    const char* E7 = "element 7";
    struct Case {
        const char* name;
        Flags before;  // flags set up front
        Send send;
        std::vector<std::string> seen;
        Flags after;  // flags that change
        std::function<void(StubWorld&, StubDragDrop&)> setup = nullptr;
    };
    const std::vector<Case> cases = {
        // Game commands.
        {"quick load, nothing armed", {}, Game(6), {"game 6"}, {}},
        {"quick load disarms first", {{"armed", true}}, Game(6), {"element 6 v1", "game 6"}, {{"armed", false}}},
        {"7 sets", {}, Game(7), {"game 7"}, {{"7", true}}},
        {"8 sets", {}, Game(8), {"game 8"}, {{"8", true}}},
        {"9 sets", {}, Game(9), {"game 9"}, {{"9", true}}},
        {"10 toggles on", {}, Game(10), {"game 10"}, {{"slow", true}}},
        {"10 toggles off", {{"slow", true}}, Game(10), {"game 10"}, {{"slow", false}}},
        {"11 clears 7", {{"7", true}}, Game(11), {"game 11"}, {{"7", false}}},
        {"12 clears 8", {{"8", true}}, Game(12), {"game 12"}, {{"8", false}}},
        {"13 with 9 clear is dropped", {}, Game(13), {}, {}},
        {"13 clears 9", {{"9", true}}, Game(13), {"game 13"}, {{"9", false}}},
        {"14 toggles debug", {}, Game(14), {"game 14"}, {{"debug", true}}},
        {"15 plain", {}, Game(15), {"game 15"}, {}},
        {"17 toggles recording", {{"recording", true}}, Game(17), {"game 17"}, {{"recording", false}}},
        {"18 interface took input", {}, Game(18), {"game 18"}, {{"took", true}}},
        {"19 sets", {}, Game(19), {"game 19"}, {{"19", true}}},
        {"20 clears 19", {{"19", true}}, Game(20), {"game 20"}, {{"19", false}}},
        {"21 blocks", {}, Game(21), {"game 21"}, {{"block", true}}},
        {"22 unblocks", {{"block", true}}, Game(22), {"game 22"}, {{"block", false}}},
        {"27 then 26", {}, Game(27), {"game 27", "game 26"}, {}},
        {"30 then reset", {{"7", true}}, Game(30), {"game 30", "game 39"}, {{"7", false}}},
        {"33 then reset", {{"9", true}}, Game(33), {"game 33", "game 39"}, {{"9", false}}},
        {"49 then 50 with its value", {}, Game(49, 3), {"game 49 v3", "game 50 v3"}, {}},
        {"element event is game command 43", {},
         [](KTMessenger& b) {
             KTMessageElementEvent m(A, B, 2);
             b.Dispatch(m);
         },
         {"game 43 v2"}, {}},
        {"39 resets",
         {{"7", true}, {"8", true}, {"9", true}, {"19", true}, {"frozen", true}, {"afterClick", true},
          {"took", true}, {"nextDebug", true}, {"slow", true}, {"display", true}, {"recording", true},
          {"block", true}, {"armed", true}},
         Game(39),
         {"game 39"},
         {{"7", false}, {"8", false}, {"9", false}, {"19", false}, {"frozen", false}, {"afterClick", false},
          {"took", false}, {"nextDebug", false}, {"debug", true}}},
        // Pointer messages.
        {"wheel step is dropped", {}, Pointer(2, {1, 1}), {}, {}},
        {"wheel delta", {}, Pointer(4, {1, 1}, -120), {"pointer 4 v-120"}, {}},
        {"move", {}, Pointer(1, {1, 1}), {"pointer 1"}, {}},
        {"move while blocked is dropped", {{"block", true}}, Pointer(1, {1, 1}), {}, {}},
        {"buttons while blocked are dropped", {{"block", true}}, Pointer(3, {1, 1}, 1), {}, {}},
        {"wheel delta while blocked", {{"block", true}}, Pointer(4, {1, 1}, 120), {"pointer 4 v120"}, {}},
        {"other move while blocked", {{"block", true}}, Pointer(5, {1, 1}), {"pointer 5"}, {}},
        {"left click", {{"afterClick", true}, {"armed", true}}, Pointer(3, {1, 1}, 0x01), {"pointer 3 v1"},
         {{"afterClick", false}, {"armedAtClick", true}}},
        {"left double click", {{"afterClick", true}, {"armedAtClick", true}}, Pointer(3, {1, 1}, 0x08),
         {"pointer 3 v8"}, {{"afterClick", false}, {"armed", true}}},
        {"left held after a click", {}, Pointer(3, {1, 1}, 0x40), {"pointer 3 v64"},
         {{"held", true}, {"afterClick", true}}},
        {"left held again", {{"afterClick", true}, {"held", true}}, Pointer(3, {1, 1}, 0x40), {"pointer 3 v64"},
         {{"held", false}}},
        {"click with held bit is neither", {{"afterClick", true}, {"armed", true}}, Pointer(3, {1, 1}, 0x41),
         {"pointer 3 v65"}, {}},
        {"right click leaves the left state", {{"afterClick", true}, {"armed", true}}, Pointer(3, {1, 1}, 0x02 | 0x80),
         {"pointer 3 v130"}, {}},
        {"buttons while dragging are dropped", {}, Pointer(3, {1, 1}, 0x01), {}, {},
         [](StubWorld&, StubDragDrop& d) { d.dragging = true; }},
        {"move while dragging", {}, Pointer(1, {1, 1}), {"pointer 1"}, {},
         [](StubWorld&, StubDragDrop& d) { d.dragging = true; }},
        // Element commands.
        {"5 arms", {}, Element(5, nullptr, 4), {"element 5 v4"}, {{"armed", true}}},
        {"9 arms", {}, Element(9, A, 2), {"element 9 A v2"}, {{"armed", true}}},
        {"6 unarmed is dropped", {}, Element(6, nullptr), {}, {}},
        {"6 disarms", {{"armed", true}}, Element(6, A), {"element 6 A"}, {{"armed", false}}},
        {"13 ready", {{"9", true}}, Element(13, A), {"element 13 A", "game 26", E7}, {{"9", false}}},
        {"14 ready", {{"9", true}}, Element(14, A), {"element 14 A", "game 26", E7}, {{"9", false}}},
        {"17 ready", {}, Element(17, A), {"element 17 A", "game 26", E7}, {}},
        {"18 ready", {}, Element(18, A), {"element 18 A", "game 26", E7}, {}},
        {"13 not ready is dropped", {{"9", true}}, Element(13, B), {}, {}},
        {"13 without a world", {{"9", true}}, Element(13, B), {"element 13 B", "game 26", E7}, {{"9", false}},
         [](StubWorld&, StubDragDrop&) { KTMessengerWorld::Set(nullptr); }},
        {"13 in add mode becomes 15", {{"7", true}, {"9", true}}, Element(13, A), {"element 15 A", "game 26", E7},
         {{"9", false}}},
        {"14 in add mode becomes 16", {{"7", true}}, Element(14, A), {"element 16 A", "game 26", E7}, {}},
        {"17 in add mode becomes 15", {{"7", true}}, Element(17, A), {"element 15 A", "game 26", E7}, {}},
        {"18 in add mode becomes 16", {{"7", true}}, Element(18, A), {"element 16 A", "game 26", E7}, {}},
        {"13 without element adds every ready PC", {}, Element(13, nullptr),
         {"element 15 A", "game 26", E7, "element 15 C", "game 26", E7}, {},
         [](StubWorld& w, StubDragDrop&) {
             w.pcs = {A, B, C};
             w.ready = {A, C};
         }},
        {"14 without element adds every ready PC", {}, Element(14, nullptr), {"element 15 A", "game 26", E7}, {}},
        {"15 ready", {{"9", true}}, Element(15, A), {"element 15 A", "game 26", E7}, {{"9", false}}},
        {"16 ready", {}, Element(16, A), {"element 16 A", "game 26", E7}, {}},
        {"15 not ready is dropped", {{"9", true}}, Element(15, B), {}, {}},
        {"15 without a world is dropped", {}, Element(15, A), {}, {},
         [](StubWorld&, StubDragDrop&) { KTMessengerWorld::Set(nullptr); }},
        {"19 selected", {{"9", true}}, Element(19, A), {"element 19 A", "game 26", E7}, {{"9", false}}},
        {"19 not selected is dropped", {{"9", true}}, Element(19, B), {}, {}},
        {"19 without element, selection", {}, Element(19, nullptr), {"element 19", "game 26", E7}, {}},
        {"19 without element, empty selection", {{"9", true}}, Element(19, nullptr), {}, {},
         [](StubWorld& w, StubDragDrop&) { w.selection.clear(); }},
        {"19 without a world is dropped", {}, Element(19, A), {}, {},
         [](StubWorld&, StubDragDrop&) { KTMessengerWorld::Set(nullptr); }},
        {"22 is dropped", {}, Element(22, A), {}, {}},
        {"38 plain", {}, Element(38, nullptr, 1), {"element 38 v1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTMessenger::DeleteInstance();
        KTMessenger& b = *KTMessenger::GetInstance();
        b.AddListener(&recorder);
        StubWorld w;
        w.pcs = {A, B};
        w.ready = {A};
        w.selection = {A};
        KTMessengerWorld::Set(&w);
        dragDrop.dragging = false;
        if (c.setup) c.setup(w, dragDrop);
        for (const auto& [flag, value] : c.before) FlagRef(b, flag) = value;
        Flags expected = FlagsOf(b);
        for (const auto& [flag, value] : c.after) expected[flag] = value;
        log.clear();
        c.send(b);
        EXPECT_EQ(log, c.seen);
        EXPECT_EQ(FlagsOf(b), expected);
    }
    KTMessengerWorld::Set(&world);
}

TEST_F(Messenger, PositionsAndValues)
{
    // Moves shift the current position into the previous one.
    Pointer(1, {10, 20})(*bus);
    Pointer(5, {30, 40})(*bus);
    EXPECT_EQ(bus->previousPosition, QFGeoPoint2D(10, 20));
    EXPECT_EQ(bus->currentPosition, QFGeoPoint2D(30, 40));
    // A blocked move changes nothing.
    bus->inputBlock = true;
    Pointer(1, {99, 99})(*bus);
    EXPECT_EQ(bus->currentPosition, QFGeoPoint2D(30, 40));
    bus->inputBlock = false;

    // A left click followed by a double click restores the armed flag of the click and the
    // position of the click.
    Element(5, nullptr, 7)(*bus);
    EXPECT_EQ(bus->armedActionValue, 7);
    Pointer(3, {0, 0}, KTMessagePoint::LeftClick)(*bus);
    EXPECT_EQ(bus->clickPosition, QFGeoPoint2D(30, 40));
    Element(6, nullptr)(*bus);
    Pointer(1, {50, 60})(*bus);
    ASSERT_FALSE(bus->actionArmed);
    Pointer(3, {0, 0}, KTMessagePoint::LeftDoubleClick)(*bus);
    EXPECT_TRUE(bus->actionArmed);
    EXPECT_EQ(bus->currentPosition, QFGeoPoint2D(30, 40));

    // The display toggle writes its new value into the message before delivery.
    std::vector<int32_t> values;
    recorder.onEvent = [&](KTMessage& m) { values.push_back(m.value); };
    Game(32, 5)(*bus);
    Game(32, 5)(*bus);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 0}));
    recorder.onEvent = nullptr;

    // Reset puts the positions on the software cursor and clears the click.
    bus->stillFrames = 4;
    Game(39)(*bus);
    EXPECT_EQ(bus->currentPosition, QFGeoPoint2D(400, 300));
    EXPECT_EQ(bus->previousPosition, QFGeoPoint2D(400, 300));
    EXPECT_EQ(bus->clickPosition, QFGeoPoint2D(0, 0));
    EXPECT_EQ(bus->stillFrames, 0);

    // Frames without a move are counted; a move starts the count again.
    bus->interfaceTookInput = true;
    bus->UpdatePointerRepeat();
    bus->UpdatePointerRepeat();
    EXPECT_EQ(bus->stillFrames, 2);
    EXPECT_FALSE(bus->interfaceTookInput);
    Pointer(1, {1, 2})(*bus);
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
    bus->RemoveListener(&recorder);
    bus->RemoveListener(&recorder);  // absent: ignored
    bus->AddListener(&first);
    bus->AddListener(&second);
    bus->AddListener(&third);
    bus->AddListener(&second);  // twice: delivered twice
    bus->RemoveListener(&second);  // the first entry goes
    // A listener's own dispatch reaches everybody before the next listener sees the outer one.
    first.onEvent = [&](KTMessage& m) {
        if (Describe(m) == "game 15") Game(44)(*bus);
    };
    Game(15)(*bus);
    EXPECT_EQ(order, (std::vector<std::string>{"1:game 15", "1:game 44", "3:game 44", "2:game 44", "3:game 15",
                                               "2:game 15"}));
}

// Registering or unregistering inside a dispatch waits for the outermost delivery to end, and a
// listener taken out meanwhile (here deleted by another) is not called again.
TEST_F(Messenger, ListenerChangesDuringDispatchAreDeferred)
{
    std::vector<std::string> order;
    Recorder first(order, "1:"), added(order, "new:");
    auto doomed = std::make_unique<Recorder>(order, "doomed:");
    bus->RemoveListener(&recorder);
    bus->AddListener(&first);
    bus->AddListener(doomed.get());
    first.onEvent = [&](KTMessage& m) {
        if (Describe(m) != "game 15") return;
        bus->AddListener(&added);
        bus->RemoveListener(&first);
        Game(44)(*bus);  // nested: the changes still wait
        bus->RemoveListener(doomed.get());
        doomed.reset();
        bus->AddListener(&first);
        bus->RemoveListener(&first);  // added and removed again while delivering: never there
    };
    Game(15)(*bus);
    EXPECT_EQ(order, (std::vector<std::string>{"1:game 15", "doomed:game 44"}));
    order.clear();
    Game(16)(*bus);
    EXPECT_EQ(order, (std::vector<std::string>{"new:game 16"}));
}

// The drag-and-drop manager comes into being at the first dispatch and registers itself then;
// it sees that very message.
TEST_F(Messenger, DragDropManagerRegistersOnFirstUse)
{
    struct Manager : StubDragDrop, Recorder {
        using Recorder::Recorder;
    };
    std::unique_ptr<Manager> manager;
    KTMessengerDragDrop::SetProvider([&]() -> KTMessengerDragDrop* {
        if (!manager) {
            manager = std::make_unique<Manager>(log, "dnd:");
            KTMessenger::GetInstance()->AddListener(manager.get());
        }
        return manager.get();
    });
    Game(42)(*bus);
    EXPECT_EQ(log, (std::vector<std::string>{"game 42", "dnd:game 42"}));
    manager->dragging = true;
    log.clear();
    Pointer(3, {0, 0}, 1)(*bus);
    EXPECT_TRUE(log.empty());
}

TEST_F(Messenger, SavedStateIsTwentyTwoBytesAndResets)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "bus.bin";
    bus->displayToggle = true;
    bus->modeFlag7 = true;
    bus->inputBlock = true;
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        EXPECT_TRUE(bus->Serialize(out));
        EXPECT_TRUE(bus->SerializeInputBlock(out));
    }
    EXPECT_FALSE(bus->modeFlag7);  // saving resets too
    const QFMd5 signature = ComputeClassSignature("KTMessenger");
    const std::string expected = std::string(reinterpret_cast<const char*>(signature.Digest()), 16) +
                                 std::string("\x00\xC0\x07\x00\x00\x01", 6) + std::string("\x01", 1);
    EXPECT_EQ(testsupport::ReadFile(path), expected);

    // Loading into a fresh bus: the flags follow, and the input block arrives as game command 21.
    KTMessenger::DeleteInstance();
    KTMessenger& fresh = *KTMessenger::GetInstance();
    EXPECT_FALSE(fresh.displayToggle);
    EXPECT_FALSE(fresh.inputBlock);
    fresh.AddListener(&recorder);
    fresh.modeFlag8 = true;
    log.clear();
    {
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        EXPECT_TRUE(fresh.Serialize(in));
        EXPECT_TRUE(fresh.SerializeInputBlock(in));
        EXPECT_EQ(in.Position(), 23u);
    }
    EXPECT_TRUE(fresh.displayToggle);
    EXPECT_FALSE(fresh.modeFlag8);
    EXPECT_EQ(fresh.currentPosition, QFGeoPoint2D(400, 300));
    EXPECT_TRUE(fresh.inputBlock);
    EXPECT_EQ(log, std::vector<std::string>{"game 21"});

    // The same byte again dispatches nothing; a 0 byte unblocks through game command 22.
    log.clear();
    for (const char* stored : {"\x01", "\x00"}) {
        testsupport::WriteFile(path, std::string(stored, 1));
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        EXPECT_TRUE(fresh.SerializeInputBlock(in));
    }
    EXPECT_EQ(log, std::vector<std::string>{"game 22"});
    EXPECT_FALSE(fresh.inputBlock);

    // A stream cut after the signature and the reserved flag: a warning, false.
    testsupport::WriteFile(path, expected.substr(0, 17));
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(fresh.Serialize(in));
    EXPECT_FALSE(fresh.SerializeInputBlock(in));
    EXPECT_EQ(warnings.texts, (std::vector<std::string>(2, "Serialize failed reason is read error")));
}

TEST_F(Messenger, AfterAMissionTheBusIsNew)
{
    Game(10)(*bus);
    Game(21)(*bus);
    Element(5, nullptr, 1)(*bus);
    KTMessenger::DeleteInstance();
    KTMessenger& next = *KTMessenger::GetInstance();
    EXPECT_NE(&next, nullptr);
    for (const auto& [flag, value] : FlagsOf(next)) EXPECT_FALSE(value) << flag;
    log.clear();
    Game(15)(next);
    EXPECT_TRUE(log.empty());  // no listener carried over
}
