/*
 * Feeds commands straight to a KTGame and calls its text methods, without running its frame loop,
 * then compares what the mission asks of its surroundings. PortraitServices answers for world,
 * portraits, pages, sound and console, and writes the calls under test as strings into one list,
 * so their order across those seams is compared too. Followers listens on the messenger for what
 * the mission sends on, and BriefingRecord notes the calls on the briefing record. The fixture
 * installs these before it builds the mission and clears the calls made so far. A test then sets
 * the fields that describe the world, sends a command and reads the lists.
 */
#include "game/app/KTGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFSoftwareCursor.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTStandIns.h"
#include "tools/SilentInterface.h"

#include "game/app/KTShortBriefings.h"
#include "support/SilentPages.h"
#include "tools/MemorySurfaceHost.h"

#include "CodeNames.h"
#include "MissionRecorders.h"
#include "MissionTestSetup.h"
#include "SaveSlotFiles.h"
#include "support/SilentConsole.h"
#include "support/SilentSound.h"

namespace {

using G = GameCommand;
using E = ElementCommand;

// The elements are four distinct non-null addresses and nothing more. They may be compared and
// passed on, but not dereferenced as a KTElement.
char g_elements[4];
KTElement* Element(int i) { return reinterpret_cast<KTElement*>(&g_elements[i]); }

// Turns an element pointer into a label for the call lists, so a failed comparison reads "on e1"
// and not an address. A pointer outside the array gives "?", which would show that the mission
// passed on something the test did not hand out.
std::string Name(KTElement* e)
{
    for (int i = 0; i < 4; ++i)
        if (e == Element(i)) return "e" + std::to_string(i);
    return e ? "?" : "null";
}

// Records what the bus's commands ask of the world, the portraits, the pages, the sound and
// the console. Element i has the id 10 + i while it is in the world.
class PortraitServices : public KTMissionWorldStandIn,
                         public fixtures::SilentInterface,
                         public testsupport::SilentPages,
                         public testsupport::SilentSound,
                         public testsupport::SilentConsole {
public:
    std::vector<std::string> calls;
    // The characters a command with a null element may stand for. e2 and e3 are in the world but
    // are no player characters unless a test replaces this list.
    std::vector<KTElement*> pcs{Element(0), Element(1)};
    KTElement* banded = nullptr;  // the PC with band flag 7
    // e1 alone has a portrait by default, which is why the voice selection of e0 in the first
    // table expects no call.
    KTElement* withPortrait = Element(1);
    std::vector<uint16_t> keys;
    // The number of keys after which the line counts as finished. CheatConsoleKey returns true to
    // go on: with 2, the first key gives 1 < 2 and the second 2 < 2, which is false and ends the
    // entry.
    size_t keysToFinish = 2;

    void Note(const std::string& call) { calls.push_back(call); }
    std::vector<KTElement*> gone;  // elements that left the world
    // Returns -1 for null, for a pointer outside the array and for an element listed in gone, so
    // leaving the world is modelled by losing the id.
    int32_t GetElementId(KTElement* e) override
    {
        for (int i = 0; i < 4; ++i)
            if (e == Element(i) && std::count(gone.begin(), gone.end(), e) == 0) return 10 + i;
        return -1;
    }
    KTElement* FindElement(int32_t id) override
    {
        KTElement* e = id >= 10 && id < 14 ? Element(id - 10) : nullptr;
        // Asks GetElementId again so that an element which has left is not found: with e3 in gone,
        // id 13 maps to e3, its id is now -1, and the result is null.
        return GetElementId(e) == id ? e : nullptr;
    }
    std::vector<KTElement*> GetPlayerCharacters() override { return pcs; }
    bool IsBandFlagged(KTElement* pc, int32_t band) override { return band == 7 && pc == banded; }
    std::vector<KTElement*> portraits;  // beside withPortrait
    bool HasPortrait(KTElement* e) override
    {
        return e && (e == withPortrait || std::count(portraits.begin(), portraits.end(), e) > 0);
    }
    void ActivatePortrait(KTElement* e) override { Note("on " + Name(e)); }
    void DeactivatePortrait(KTElement* e) override { Note("off " + Name(e)); }
    std::vector<KTElement*> restored, selected, persistent;  // the portraits of restored are visible
    bool IsPortraitVisible(KTElement* e) override
    {
        return std::count(restored.begin(), restored.end(), e) > 0;
    }
    bool IsInSelection(KTElement* e) override { return std::count(selected.begin(), selected.end(), e) > 0; }
    bool HasPersistentStateFlag(KTElement* e) override
    {
        return std::count(persistent.begin(), persistent.end(), e) > 0;
    }
    void ResetPopupText() override { Note("popup reset"); }
    void SetPortraitVisible(KTElement* e, bool on) override
    {
        Note("visible " + Name(e) + (on ? " 1" : " 0"));
    }
    void RefreshPortrait(KTElement* e) override { Note("refresh " + Name(e)); }
    void NotifySelectedInventories(void* value) override
    {
        // The pointer is printed as a number, because the test passes a made-up value that points
        // at nothing.
        Note("inventories " + std::to_string(reinterpret_cast<uintptr_t>(value)));
    }
    void SetPortraitFlag(KTElement* e, uint8_t flag) override
    {
        Note("flag " + Name(e) + " " + std::to_string(flag));
    }
    void SetFloor(uint32_t band) override { Note("floor " + std::to_string(band)); }
    uint32_t GetViewBand() override { return 3; }
    bool CheatConsoleKey(uint16_t key) override
    {
        keys.push_back(key);
        return keys.size() < keysToFinish;
    }
    void ResetInterfaceInput() override { Note("reset interface"); }

    // e2 is the one element of class 4. The history test uses it to show that the mission shifts
    // the text row for that class.
    int32_t GetElementClass(KTElement* e) override { return e == Element(2) ? 4 : 1; }
    // The text spells out the element, row and column asked for, so an expected history line also
    // checks the arguments of the lookup.
    std::u16string GetActorText(KTElement* e, int32_t row, int32_t column) override
    {
        return ToWide(Name(e) + " row " + std::to_string(row) + " col " + std::to_string(column));
    }
    std::u16string GetCharacterName(KTElement* e) override { return ToWide("Name of " + Name(e)); }
    PopupText popup = PopupText::Found;
    PopupText GetPopupText(int32_t number, std::u16string& text) override
    {
        // The text is left alone unless it is found, so the messages expected for the other
        // results have to come from the mission.
        if (popup == PopupText::Found) text = ToWide("popup " + std::to_string(number));
        return popup;
    }
    // Knows two texts: 2, which a new mission writes as its opening line, and 12, which the
    // briefing test shows. Other numbers return false and leave the text unchanged, which leads to
    // the invalid ID message.
    bool GetMissionText(int32_t number, std::u16string& text) override
    {
        if (number != 12 && number != 2) return false;
        text = number == 2 ? u"Reach the bridge" : u"Cross the river";
        return true;
    }
    int displayChanges = 0;  // menus left with the display settings changed before the choice
    KTPendingRequest RunInGameMenu(bool& displayChanged) override
    {
        Note("menu");
        // Counts down once per opening. With displayChanges at 2 the tests 2 > 0 and 1 > 0 report
        // a change, and the third, 0 > 0, does not. The changed openings return Load and the last
        // one Restart, so the end code tells which opening's choice was kept.
        displayChanged = displayChanges-- > 0;
        return displayChanged ? KTPendingRequest{EndCode::Load, nullptr}
                              : KTPendingRequest{EndCode::Restart, nullptr};
    }
    void BeginDraw() override { Note("BeginDraw"); }
    void SetMode(SoundMode mode, bool) override { Note("sound " + apptest::Name(mode)); }
    void UpdateView() override { Note("view"); }
    void UpdateInterface() override { Note("interface"); }
    void RefreshElementsConfig() override { Note("elements"); }

    uint32_t ticks = 0;
    uint32_t GetWorldTickCount() override { return ticks; }

    // Widens char by char, which is right for the ASCII text used here but would garble multi-byte
    // characters.
    static std::u16string ToWide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
    void SetPointerHotSpot(const QFGeoPoint2D& p) override
    {
        Note("hot spot " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
};

// What reached the bus after the mission's handler, as "game LeaveMission v0" or
// "element BandAnswer v7".
class Followers : public KTMessageListener {
public:
    bool HandleEvent(KTMessage& message) override
    {
        // The casts tell the two command kinds apart, and a message of neither kind stays "other",
        // so an unexpected one still shows up in the list.
        std::string what = "other";
        if (auto* c = dynamic_cast<KTMessageCode*>(&message)) what = "game " + apptest::Name(c->code);
        if (auto* d = dynamic_cast<KTMessageData*>(&message)) what = "element " + apptest::Name(d->code);
        sent.push_back(what + " v" + std::to_string(message.value));
        return true;
    }
    std::vector<std::string> sent;
};

// The briefing record of the game data, as the calls it got.
class BriefingRecord : public KTShortBriefings {
public:
    void Add(int32_t id, bool a, bool b) override
    {
        // The two flags print as digits: Add(12, true, false) is noted as "add 12 10".
        calls.push_back("add " + std::to_string(id) + " " + std::to_string(a) + std::to_string(b));
    }
    bool Acknowledge(int32_t id) override
    {
        calls.push_back("ack " + std::to_string(id));
        return id == 12;
    }
    bool Serialize(QFFile&) override { return true; }
    std::vector<std::string> calls;
};

// Hands the mission the recording briefing list in place of the one the default game data would
// give.
struct BriefingData : apptest::Slots {
    KTShortBriefings* GetShortBriefings() override { return &record; }
    BriefingRecord record;
};

// The mission holds on to the clock, services and input it was built with, so they are declared
// before it and outlive it.
class KTGameEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the mission is built: the constructor already reads a mission text
        // through these services for its opening line.
        apptest::BeginMissionTest(clock, apptest::MissionSeams(services), keyConfig);
        // Menu texts as the level's resource file gives them, with stray % signs.
        std::vector<std::u16string> texts(421, u"");
        // The list has the indexes 0 to 420, so 418 is in range. 407 heads a new briefing, 408
        // goes before an acknowledged one, 418 is the pattern that joins speaker and line, and 300
        // serves as a title. The % signs outside %s have to come through unchanged, so these texts
        // must not be treated as plain printf formats.
        texts[407] = u"New short briefing", texts[408] = u"Briefing 100%";
        texts[418] = u"%s: %s (50%)", texts[300] = u"Radio";
        resources = data.MenuTexts(host, texts);
        ASSERT_NE(resources, nullptr);
        game = std::make_unique<KTGame>(nullptr, &input, nullptr);
        KTMessenger::GetInstance()->AddListener(&followers);
        // As the frame loop starts: the interface's pointer exists from one busy event on.
        QFMouseRecord none;
        uint8_t keys[256] = {};
        services.RouteEvent(none, keys, true);
        // Building the mission and routing the first event may leave entries of their own.
        // Clearing them lets a test compare the whole list with what its commands caused.
        services.calls.clear();
    }
    void TearDown() override
    {
        // The mission is destroyed first, while the resources and the services it works with are
        // still in place.
        game.reset();
        resources.reset();
        apptest::EndMissionTest();
    }
    std::vector<std::u16string> Shown() const
    {
        std::vector<std::u16string> shown;
        for (const auto& entry : game->GetOnScreenTexts().Entries()) shown.push_back(entry.text);
        return shown;  // newest first
    }
    // Inside the fixture this method hides the free function of the same name, which is why the
    // tests write ::Element(0) when they mean the pointer.
    void Element(ElementCommand code, KTElement* e, int32_t value = 0, void* second = nullptr)
    {
        KTMessageData message(code, e, value, second);
        // Calls the mission's handler directly instead of dispatching through the messenger. The
        // command itself therefore does not appear in followers.sent, where just the messages sent
        // as a result are found.
        game->HandleEvent(message);
    }
    void Command(GameCommand code)
    {
        KTMessageCode message(code);
        game->HandleEvent(message);
    }

    platform::SteppedClock clock{1000000};
    fixtures::MemorySurfaceHost host;
    std::unique_ptr<QFResourceManager> resources;
    BriefingData data;
    PortraitServices services;
    Followers followers;
    KTKeyConfig keyConfig;
    QFThreadedInput input;  // not started: the test queues its records
    std::unique_ptr<KTGame> game;
};

// Each row gives one command and the complete calls and messages expected, so an empty list
// asserts silence. For SelectAlone and Deselect a null element stands for the player characters,
// hence two calls in list order. The commands with voice act only on an element that has a
// portrait. BandCheck is answered when it names no element and no player character carries the
// band flag.
TEST_F(KTGameEventsTest, ElementCommandsReachThePortraitsAndFollowUps)
{
    KTElement* const none = nullptr;
    const struct {
        ElementCommand code;
        KTElement* element;
        int32_t value;
        KTElement* banded;
        std::vector<std::string> calls;
        std::vector<std::string> sent;
    } cases[] = {
        {E::BandCheck, none, 7, none, {}, {"element BandAnswer v7"}},
        {E::BandCheck, none, 7, ::Element(1), {}, {}},  // a PC has the band flag
        {E::BandCheck, ::Element(0), 7, none, {}, {}},
        {E::BandNotice, none, 2, none, {}, {"element BandAnswer v2"}},
        {E::SecondBandNotice, none, 3, none, {}, {"element BandAnswer v3"}},
        {E::SecondBandNotice, ::Element(0), 3, none, {}, {}},
        {E::PcActivated, ::Element(0), 0, none, {"visible e0 1"}, {}},
        {E::PcDeactivated, ::Element(0), 0, none, {"visible e0 0"}, {}},
        {E::SelectAlone, none, 0, none, {"on e0", "on e1"}, {}},
        {E::AddToSelection, ::Element(2), 0, none, {"on e2"}, {}},
        {E::SelectAloneWithVoice, ::Element(1), 0, none, {"on e1"}, {}},
        {E::AddToSelectionWithVoice, ::Element(0), 0, none, {}, {}},  // no portrait
        {E::SelectAloneWithVoice, none, 0, none, {}, {}},
        {E::Deselect, none, 0, none, {"off e0", "off e1"}, {}},
        {E::Deselect, ::Element(1), 0, none, {"off e1"}, {}},
        {E::RefreshPortrait, ::Element(1), 0, none, {"refresh e1"}, {}},
        {E::RefreshPortrait, none, 0, none, {}, {}},
        {E::SelectionDone, ::Element(1), 0, none, {}, {}},  // not the mission's
    };
    for (const auto& c : cases) {
        // Both lists start empty for each row, so a row cannot pass or fail on what an earlier one
        // left.
        services.calls.clear();
        followers.sent.clear();
        services.banded = c.banded;
        Element(c.code, c.element, c.value);
        EXPECT_EQ(services.calls, c.calls) << apptest::Name(c.code) << " " << Name(c.element);
        EXPECT_EQ(followers.sent, c.sent) << apptest::Name(c.code) << " " << Name(c.element);
    }
    // The second pointer of the message is handed on as it came. Here it is the number 9, which
    // must not be dereferenced on the way.
    Element(E::NotifyInventories, nullptr, 0, reinterpret_cast<void*>(uintptr_t(9)));
    EXPECT_EQ(services.calls.back(), "inventories 9");
}

// The mission keeps element ids and not pointers, with duplicates in the order they came. Flagging
// e0, e1, e0 gives 10, 11, 10, and unflagging e0 removes both tens.
TEST_F(KTGameEventsTest, FlaggedPortraitsAreKeptInOrderAndClearedTogether)
{
    Element(E::FlagPortrait, ::Element(0));
    Element(E::FlagPortrait, ::Element(1));
    Element(E::FlagPortrait, ::Element(0));
    EXPECT_EQ(game->GetFlaggedPortraits(), (std::vector<int32_t>{10, 11, 10}));
    Element(E::UnflagPortrait, ::Element(0));  // every occurrence
    EXPECT_EQ(game->GetFlaggedPortraits(), (std::vector<int32_t>{11}));
    Element(E::FlagPortrait, ::Element(2));
    Element(E::FlagPortrait, ::Element(3));
    // The list now holds 11, 12 and 13, but 13 no longer resolves to an element. Clearing must
    // skip it without a call on a null pointer, yet still drop its id from the list.
    services.gone.push_back(::Element(3));  // it leaves the world flagged
    services.calls.clear();
    Element(E::UnflagAllPortraits, nullptr);
    EXPECT_TRUE(game->GetFlaggedPortraits().empty());
    EXPECT_EQ(services.calls, (std::vector<std::string>{"flag e1 0", "flag e2 0"}));
}

TEST_F(KTGameEventsTest, CursorPulseAndSoftwareCursorCommands)
{
    Element(E::ArmAction, nullptr);
    EXPECT_EQ(input.Cursor().Style().pulseMode, 1);
    Element(E::DisarmAction, nullptr);
    EXPECT_EQ(input.Cursor().Style().pulseMode, 0);

    Command(G::BlockInput);
    EXPECT_FALSE(input.IsSoftwareCursorOn());
    // Position and hot spot change while the software cursor is off. Unblocking has to carry both
    // over to the interface's pointer, or it would reappear where it was before the block.
    input.SetCursorPosition(QFGeoPoint2D(120, 80));
    input.SetHotSpot(QFGeoPoint2D(3, 4));
    Command(G::UnblockInput);
    EXPECT_TRUE(input.IsSoftwareCursorOn());
    EXPECT_EQ(services.GetPointerPosition().x, 120);
    EXPECT_EQ(services.GetPointerPosition().y, 80);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"hot spot 3,4"}));
    EXPECT_EQ(input.EventCount(), 0u);
}

TEST_F(KTGameEventsTest, GameCommandsPassedOnOrToldTheInterface)
{
    // The button does not end the mission itself: the handler turns it into LeaveMission and sends
    // that over the bus.
    Command(G::QuitButton);
    EXPECT_EQ(followers.sent, (std::vector<std::string>{"game LeaveMission v0"}));
    Command(G::SetFloorFromView);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"floor 3"}));  // the band under the view

    services.calls.clear();
    // A waiting record, so that the zero count at the end shows ResetInput emptied the queue.
    input.QueueEvent(QFInputEvent::Keyboard, QFInputRecord{});
    input.SetCursorPosition(QFGeoPoint2D(10, 20));
    Command(G::ResetInput);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"reset interface"}));
    EXPECT_EQ(services.GetPointerPosition().x, 10);
    EXPECT_EQ(input.EventCount(), 0u);
}

TEST_F(KTGameEventsTest, TheMenuOpensAtOnceAndAgainWhileTheDisplayChanges)
{
    // Two changed openings mean the menu is opened three times. After each change the view and
    // interface are drawn once before the menu returns, while BeginDraw and the menu sound come
    // once at the start, and the element configuration and interface reset once at the end.
    services.displayChanges = 2;
    input.QueueEvent(QFInputEvent::Keyboard, QFInputRecord{});
    Command(G::InGameMenu);
    const std::vector<std::string> calls = {"BeginDraw", "sound Menu", "menu",           "view",
                                            "interface", "menu",       "view",           "interface",
                                            "menu",      "elements",   "reset interface"};
    EXPECT_EQ(services.calls, calls);
    // The first two openings returned Load, and these choices must be dropped; Restart comes from
    // the third.
    EXPECT_EQ(game->GetEndCode(), EndCode::Restart) << "the last opening's choice";
    EXPECT_EQ(input.EventCount(), 0u);
}

TEST_F(KTGameEventsTest, CodeEntryTakesKeysUntilTheLineEndsAndRestoresTheCursor)
{
    // Runs with the software cursor on and off, because the entry must put back the state it found
    // and not simply switch the cursor on.
    for (bool cursorOn : {true, false}) {
        input.SetSoftwareCursor(cursorOn);
        services.keys.clear();
        followers.sent.clear();
        // Released up and down arrows: two keys typed; the editor finishes the line at the second.
        for (uint32_t key : {200u, 208u}) {
            QFInputRecord record;
            record.offset = key;
            // Data 0 marks a release. The entry takes the typed key from this record without a
            // press before it.
            record.data = 0;
            input.QueueEvent(QFInputEvent::Keyboard, record);
        }
        // The keys must be queued before this call, since the whole entry runs inside the handler
        // and is over when it returns.
        Command(G::EnterCode);  // EndEnterCode comes back to the mission through the bus
        EXPECT_EQ(services.keys, (std::vector<uint16_t>{QFThreadedInput::KeyUp, QFThreadedInput::KeyDown}));
        ASSERT_FALSE(followers.sent.empty());
        EXPECT_EQ(followers.sent[0], "game EndEnterCode v0");
        EXPECT_EQ(input.IsSoftwareCursorOn(), cursorOn);
    }
}

// A title number of 0 or more picks a menu text, and -1 falls back to the character's name. The
// class 4 row asks for row 30 and gets 30 - 21 = 9. With neither element nor title the popup text
// stands alone, without the speaker pattern, and so do the three failure messages.
TEST_F(KTGameEventsTest, HistoryLinesOfSpeakersCharactersAndPopupTexts)
{
    using Popup = KTPageServices::PopupText;
    const struct {
        const char* what;
        std::function<void(KTGame&)> add;
        Popup popup;
        std::u16string line;
    } cases[] = {
        {"speaker", [](KTGame& g) { g.AddSpeakerLine(u"Kael", u"Move 100% now"); }, Popup::Found,
         u"Kael: Move 100% now (50%)"},
        {"character by name", [](KTGame& g) { g.AddElementLine(::Element(1), -1, 30, 2); }, Popup::Found,
         u"Name of e1: e1 row 30 col 2 (50%)"},
        {"class 4 rows start 21 lower", [](KTGame& g) { g.AddElementLine(::Element(2), 300, 30, 2); },
         Popup::Found, u"Radio: e2 row 9 col 2 (50%)"},
        {"popup by title", [](KTGame& g) { g.AddPopupLine(::Element(1), 300, 4); }, Popup::Found,
         u"Radio: popup 4 (50%)"},
        {"popup by the character", [](KTGame& g) { g.AddPopupLine(::Element(1), -1, 4); }, Popup::Found,
         u"Name of e1: popup 4 (50%)"},
        {"popup alone", [](KTGame& g) { g.AddPopupLine(nullptr, -1, 4); }, Popup::Found, u"popup 4"},
        {"no such popup", [](KTGame& g) { g.AddPopupLine(nullptr, -1, 99); }, Popup::NoSuchText,
         u"Invalid popup text ID..."},
        {"table not loaded", [](KTGame& g) { g.AddPopupLine(nullptr, -1, 4); }, Popup::TableNotLoaded,
         u"Unable to find the text..."},
        {"no popup texts", [](KTGame& g) { g.AddPopupLine(nullptr, -1, 4); }, Popup::NoTexts,
         u"No popup texts for the current level !"},
    };
    for (const auto& c : cases) {
        services.popup = c.popup;
        const size_t before = game->GetHistory().Lines().size();
        c.add(*game);
        // Checks for exactly one new line first, so that back() below is the line of this row and
        // not an older one.
        ASSERT_EQ(game->GetHistory().Lines().size(), before + 1) << c.what;
        EXPECT_EQ(game->GetHistory().Lines().back(), c.line) << c.what;
    }
}

TEST_F(KTGameEventsTest, AMissionStartsWithItsOpeningLineAndNoPulse)
{
    game.reset();
    // The input object outlives a mission, so a pulse left on by the last one would carry over.
    // The test sets it by hand between two missions and expects the constructor to switch it off.
    input.Cursor().Style().pulseMode = 1;
    game = std::make_unique<KTGame>(nullptr, &input, nullptr);
    EXPECT_EQ(game->GetHistory().Lines(), std::vector<std::u16string>{u"Reach the bridge"});
    EXPECT_EQ(input.Cursor().Style().pulseMode, 0);
}

TEST_F(KTGameEventsTest, ShortBriefingsAreRecordedShownAndAcknowledgedAfterTenTicks)
{
    game->ShowShortBriefing(12, true, false);
    game->ShowShortBriefing(13, false, false);  // no such text
    // Reading from the end gives the order shown: heading, text of 12, heading, invalid ID
    // message. An unknown briefing is still recorded and still gets its heading.
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Invalid short briefing ID...", u"New short briefing",
                                                    u"Cross the river", u"New short briefing"}));
    // Clearing is recorded as an Add of id -1 with the flags 0 and 1, so the record gets a third
    // entry.
    game->ClearShortBriefing();
    EXPECT_EQ(data.record.calls, (std::vector<std::string>{"add 12 10", "add 13 00", "add -1 01"}));

    const size_t history = game->GetHistory().Lines().size();
    services.ticks = 9;
    // At tick 9 the call returns true although it writes nothing, so the result does not tell
    // whether a line was shown.
    EXPECT_TRUE(game->ShowShortBriefingLine(12));
    EXPECT_EQ(game->GetHistory().Lines().size(), history) << "the first ten ticks show nothing";
    EXPECT_EQ(Shown().size(), 4u);
    services.ticks = 10;
    // The unknown id returns false, but its line with the invalid ID message goes into the history
    // all the same.
    EXPECT_FALSE(game->ShowShortBriefingLine(13));
    EXPECT_TRUE(game->ShowShortBriefingLine(12));
    // Takes the last two history lines, one for each of the two calls above, in the order they
    // were made.
    const std::vector<std::u16string> lines(game->GetHistory().Lines().end() - 2,
                                            game->GetHistory().Lines().end());
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"Briefing 100% : Invalid short briefing ID...",
                                                  u"Briefing 100% : Cross the river"}));
    EXPECT_EQ(Shown().front(), u"Briefing 100% : Cross the river");
    EXPECT_EQ(data.record.calls.back(), "ack 12");
}

}  // namespace

namespace {

TEST_F(KTGameEventsTest, AfterALoadThePortraitsFollowTheLoadedSelection)
{
    // e0 selected, e1 unselected with its persistent flag, e2 unselected without it, e3 selected
    // but its portrait object does not restore, and a PC without a portrait.
    services.pcs = {::Element(0), ::Element(1), ::Element(2), ::Element(3), nullptr};
    services.portraits = {::Element(0), ::Element(1), ::Element(2), ::Element(3)};
    // The null character is also put among the restored, selected and persistent ones, so a
    // skipped null check would show up as a call on "null".
    services.restored = {::Element(0), ::Element(1), ::Element(2), nullptr};
    services.selected = {::Element(0), ::Element(3), nullptr};
    services.persistent = {::Element(1), nullptr};
    game->GetSaves().savedFlagB = true;
    services.calls.clear();
    KTMissionSaveHost& saveHost = *game;  // the savegames call it through their host
    saveHost.RestoreAfterLoad();
    // e0 is switched on as selected and e1 off because of its persistent flag. e2 has neither,
    // e3's portrait is not visible, and neither of them gets a call. The popup text is reset after
    // the portraits.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"on e0", "off e1", "popup reset"}));
    // The test set savedFlagB before the call and finds savedFlagA set after it.
    EXPECT_TRUE(game->GetSaves().savedFlagA);
}

}  // namespace
