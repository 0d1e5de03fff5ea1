/*
 * Test doubles that stand between a KTEngine and what it calls, so that a test can set what the
 * world is told and read back what the world did. TestCharacter answers the world's questions from
 * plain fields. RecordingOrders logs the orders the world hands over and edits the world's own
 * selection list, which BusWorld then reads when the messenger asks who is selected. BusWorld,
 * RecordingInterface and RecordingPages register themselves in their constructors and clear the
 * registration in their destructors, so keep one of each alive at a time. EndScript supplies
 * compiled handlers whose calls are read back through Noted().
 */
#pragma once
// Characters as the world's messages and end test see them: slots, readiness, sides and the acts
// they witness, each call noted; and recorders of the handlers and services the world calls.

#include <cstring>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessengerWorld.h"
#include "game/app/KTPageServices.h"
#include "game/app/KTStandIns.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldOrders.h"
#include "support/SilentPages.h"
#include "support/TestSupport.h"
#include "tools/ScriptNotingMachine.h"
#include "tools/SilentInterface.h"

namespace worldtest {

// A character whose state is whatever the test writes into its public fields. The slot calls are
// only noted and leave slots[] as it was, so a test that needs a slot emptied after a run or clear
// must do that itself.
class TestCharacter : public TestElement {
public:
    // The log is borrowed and may be shared by several characters, which gives one order of calls
    // across them; it must outlive them. With null, the slot calls still answer but nothing is
    // noted.
    explicit TestCharacter(uint32_t kind, std::vector<std::string>* log = nullptr)
        : TestElement(kind), calls(log)
    {
    }
    // The shell's element: only compared, never used.
    KTElement* AsElement() override { return reinterpret_cast<KTElement*>(this); }
    bool IsActivated() const override { return activated; }
    bool OutOfAction() const override { return out; }
    bool HasReservedElement() const override { return reserved; }
    bool IsFlaggedCharacter() const override { return flagged; }
    // The bound is tested first, so slot 3 and above read as unused instead of reaching past the
    // array.
    bool SlotInUse(uint32_t slot) const override { return slot < 3 && slots[slot]; }
    // Reports success for any slot, even one that SlotInUse() denies.
    bool RunSlot(uint32_t slot) override { return Note("run", slot); }
    void ClearSequenceSlot(uint32_t slot) override { Note("clear", slot); }
    void ShiftSequenceSlots(uint32_t slot) override { Note("shift", slot); }
    void SetReinforcementCountdown(int32_t steps) override { countdown = steps; }
    bool IsMoving() const override { return moving; }
    // The mask keeps the facing in 0 to 15 for turns either way: from 14 a turn by 3 gives 17 and
    // so 1, from 0 a turn by -1 gives 15.
    void TurnFacingBy(int32_t steps) override { facing = (facing + steps) & 15; }
    int32_t GetSide() const override { return side; }
    bool IsEngaged() const override { return engaged; }
    bool HoldsGunInHand() const override { return gun; }
    // Decided by the ids listed in inLine alone; positions play no part, and an empty list means
    // nobody can be hit.
    bool CanHitElement(KTWorldElement& other) override
    {
        return std::find(inLine.begin(), inLine.end(), other.Id()) != inLine.end();
    }
    void PlayVoiceLine(int32_t line, uint32_t, int32_t) override
    {
        // Kept as 16 bits, so a line of -1 would be read back as 65535.
        voices.push_back(static_cast<uint16_t>(line));
    }
    KTStateHuman* CharacterRecord() const override { return record; }
    int32_t LegalStatus() const override { return legal; }
    bool HasCharacterType2() const override { return calmKind; }
    // Goes into the same list that WitnessedActs() hands out, so an act queued here is seen by the
    // next reader; nothing removes it again.
    void QueueInteraction(const KTAggressionEvent& act) override { witnessed.push_back(act); }
    const std::vector<KTAggressionEvent>* WitnessedActs() const override { return &witnessed; }

    // Writes entries such as "run 7:2" for slot 2 of the character with id 7.
    bool Note(const char* what, uint32_t slot)
    {
        if (calls)
            calls->push_back(std::string(what) + " " + std::to_string(Id()) + ":" + std::to_string(slot));
        return true;
    }

    std::vector<std::string>* calls;
    bool activated = true, out = false, reserved = false, flagged = false, moving = false;
    bool slots[3] = {false, false, false};
    // Stays -1 until the world sets a countdown, which tells "never set" from a countdown of 0.
    int32_t countdown = -1;
    int32_t facing = 0;
    int32_t side = 0;
    bool engaged = false, gun = false, calmKind = false;
    int32_t legal = 0;
    std::vector<int32_t> inLine;
    std::vector<uint16_t> voices;
    // Borrowed, never deleted here; null until a test supplies one.
    KTStateHuman* record = nullptr;
    std::vector<KTAggressionEvent> witnessed;
};

// The handlers the messages hand over to, as a log; the selection is the world's list.
class RecordingOrders : public KTWorldOrders {
public:
    explicit RecordingOrders(KTEngine& w) : world(w) {}
    void UpdatePointer() override { calls.push_back("pointer"); }
    void UpdatePointerCursor() override { calls.push_back("cursor"); }
    void OnLeftClick() override { calls.push_back("left click"); }
    void OnLeftDoubleClick() override { calls.push_back("left double"); }
    void OnLeftHeld() override { calls.push_back("left held"); }
    void OnRightClick() override { calls.push_back("right click"); }
    void OnRightHeld() override { calls.push_back("right held"); }
    void ResetPointerState() override { calls.push_back("reset"); }
    void BlockPointerForDrag() override { calls.push_back("block"); }
    // Carries the selection out as well as logging it, since later world code reads the list.
    // Select(5, false, true) logs "select 5 voice" and leaves only 5 selected. Adding does not
    // look for duplicates, so an id added twice is listed twice.
    void Select(int32_t id, bool adding, bool voice) override
    {
        calls.push_back("select " + std::to_string(id) + (adding ? " adding" : "") + (voice ? " voice" : ""));
        if (!adding) world.Selection().clear();
        world.Selection().push_back(id);
    }
    // A negative id empties the whole selection; any other id loses every copy it has in the list,
    // while the rest keep their order. An id that is not selected changes nothing but is still
    // logged.
    void Deselect(int32_t id) override
    {
        calls.push_back("deselect " + std::to_string(id));
        auto& selection = world.Selection();
        if (id < 0)
            selection.clear();
        else
            selection.erase(std::remove(selection.begin(), selection.end(), id), selection.end());
    }
    void AlignSelectionWeapons() override { calls.push_back("align"); }
    void UseInventoryObject(int32_t pc, int32_t object, bool forced) override
    {
        calls.push_back("use " + std::to_string(pc) + " " + std::to_string(object) +
                        (forced ? " forced" : ""));
    }
    void PutAwayHeldObjects() override { calls.push_back("put away"); }
    void ApplyPostureCommand(bool standing, bool targeting) override
    {
        calls.push_back(std::string("posture ") + (standing ? "standing" : "crouching") +
                        (targeting ? " targeting" : ""));
    }
    // The destination is not part of the log entry.
    void MoveSelectionKeepingShape(const QFGeoPoint2D&) override { calls.push_back("keep shape"); }
    void OrderUseObject(int32_t pc, int32_t target, int32_t object) override
    {
        calls.push_back("order use " + std::to_string(pc) + " " + std::to_string(target) + " " +
                        std::to_string(object));
    }
    KTEngine& world;
    std::vector<std::string> calls;
};

// The bus's view of the world: the world's player characters, ready as they say.
class BusWorld : public KTMessengerWorld {
public:
    explicit BusWorld(KTEngine& w) : world(w) { KTMessengerWorld::Set(this); }
    ~BusWorld() override { KTMessengerWorld::Set(nullptr); }
    uint32_t GetPCCount() override { return static_cast<uint32_t>(world.PlayerCharacters().size()); }
    // The index must be below GetPCCount(), and the id listed there must still belong to an
    // element of the world, because the lookup's result is used at once.
    KTElement* GetPC(uint32_t index) override
    {
        return world.FindById(world.PlayerCharacters()[index])->AsElement();
    }
    // An element the world does not know counts as not ready.
    bool IsPCReady(KTElement* element) override
    {
        const KTWorldElement* found = world.FindByElement(element);
        return found && found->IsReady();
    }
    bool IsSelected(KTElement* element) override
    {
        const KTWorldElement* found = world.FindByElement(element);
        return found && std::find(world.Selection().begin(), world.Selection().end(), found->Id()) !=
                            world.Selection().end();
    }
    uint32_t GetSelectionCount() override { return static_cast<uint32_t>(world.Selection().size()); }
    KTEngine& world;
};

// The portraits' ratings and display counters, by element.
class RecordingInterface : public fixtures::SilentInterface {
public:
    RecordingInterface() { KTInterfaceServices::Set(this); }
    ~RecordingInterface() override { KTInterfaceServices::Set(nullptr); }
    void SetPortraitRating(KTElement* pc, int32_t rating) override { ratings[pc] = rating; }
    // Looks before reading, because indexing the map would insert an entry and make an unrated
    // character appear in ratings.
    int32_t GetPortraitRating(KTElement* pc) override { return ratings.count(pc) ? ratings[pc] : 0; }
    void SetPortraitRatingDisplay(KTElement* pc, int32_t frames) override { shown[pc] = frames; }
    std::map<KTElement*, int32_t> ratings, shown;
};

// Counts how often the newspaper page is asked for, without running one.
class RecordingPages : public testsupport::SilentPages {
public:
    RecordingPages() { KTPageServices::Set(this); }
    ~RecordingPages() override { KTPageServices::Set(nullptr); }
    void RunNewspaper() override { ++newspapers; }
    int newspapers = 0;
};

// The mission script's "StartUp" with its end handlers, for the worlds bound to it while it
// lives (made before them): "Hourglass", "CheckVictoryCondition" and "Finalize" note their
// argument as 1, 2 and 3, "ProcessMessage" its three values as 4, and the victory test answers
// the member the test sets.
class EndScript {
public:
    // These numbers tag the notes. The script text spells out 2 and 4 as literals, so a change
    // here must be made there too.
    enum Handler : int32_t { Hourglass = 1, Victory = 2, Finalize = 3, Message = 4 };
    EndScript() : m_scripts(Text(), m_dir.Path()) {}
    // The world is asked to bind only once the scripts have loaded; false means either step
    // failed.
    bool Bind(KTEngine& world) { return m_scripts.Loaded() && world.BindClass("StartUp"); }
    // Needs a world already bound, since it writes into its machine's members. Result is the only
    // member and sits at offset 0, so its bytes are copied there.
    static void SetResult(KTEngine& world, int32_t result)
    {
        std::memcpy(world.Machine()->Members().At(0), &result, sizeof result);
    }
    // The arguments the handler noted, in order, and with which current self.
    static std::vector<int32_t> Noted(Handler handler, std::vector<int32_t>* selves = nullptr)
    {
        std::vector<int32_t> out;
        for (const scripttest::Note& note : scripttest::Notes())
            if (note.what == handler) {
                out.push_back(note.value);
                if (selves) selves->push_back(note.self);
            }
        return out;
    }

private:
    // The victory handler notes its argument and then returns the Result member. The message
    // handler loads its tag once and makes three native calls, for the parameters at offsets 0, 4
    // and 8, so one message with values 5, 6 and 7 adds three entries to Noted(Message).
    static std::string Text()
    {
        using scripttest::NotingHandler;
        return "class StartUp\nmember int Result 0\n" + NotingHandler("Hourglass", Hourglass, true, nullptr) +
               "function CheckVictoryCondition\n beginfunction 8, 0\n assignconsti S0, 2\n getparam S4, 0\n"
               " nativeparam S0\n nativeparam S4\n nativecall 0\n returnvalue H0\n" +
               NotingHandler("Finalize", Finalize, true, nullptr) +
               "function ProcessMessage\n beginfunction 8, 0\n assignconsti S0, 4\n"
               " getparam S4, 0\n nativeparam S0\n nativeparam S4\n nativecall 0\n"
               " getparam S4, 4\n nativeparam S0\n nativeparam S4\n nativecall 0\n"
               " getparam S4, 8\n nativeparam S0\n nativeparam S4\n nativecall 0\n return\n";
    }
    // Must stay declared before m_scripts, whose construction uses this directory's path; members
    // are built in declaration order and destroyed in reverse.
    testsupport::ScratchDir m_dir;
    scripttest::NotingScripts m_scripts;
};

}  // namespace worldtest
