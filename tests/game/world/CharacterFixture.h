#pragma once
// Characters as the world's messages and end test see them: slots, readiness, sides and the acts
// they witness, each call noted; and recorders of the handlers and services the world calls.

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessengerWorld.h"
#include "game/app/KTPageServices.h"
#include "game/app/KTStandIns.h"
#include "game/world/KTWorldMissionScript.h"
#include "game/world/KTWorldOrders.h"

namespace worldtest {

class TestCharacter : public TestElement {
public:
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
    bool SlotInUse(uint32_t slot) const override { return slot < 3 && slots[slot]; }
    bool RunSlot(uint32_t slot) override { return Note("run", slot); }
    void ClearSequenceSlot(uint32_t slot) override { Note("clear", slot); }
    void ShiftSequenceSlots(uint32_t slot) override { Note("shift", slot); }
    void SetReinforcementCountdown(int32_t steps) override { countdown = steps; }
    bool IsMoving() const override { return moving; }
    void TurnFacingBy(int32_t steps) override { facing = (facing + steps) & 15; }
    int32_t GetSide() const override { return side; }
    bool IsEngaged() const override { return engaged; }
    bool HoldsGunInHand() const override { return gun; }
    bool CanHitElement(KTWorldElement& other) override
    {
        return std::find(inLine.begin(), inLine.end(), other.Id()) != inLine.end();
    }
    void PlayVoiceLine(int32_t line, uint32_t, int32_t) override
    {
        voices.push_back(static_cast<uint16_t>(line));
    }
    KTStateHuman* CharacterRecord() const override { return record; }
    int32_t LegalStatus() const override { return legal; }
    bool HasCharacterType2() const override { return calmKind; }
    void QueueInteraction(const KTAggressionEvent& act) override { witnessed.push_back(act); }
    const std::vector<KTAggressionEvent>* WitnessedActs() const override { return &witnessed; }

    bool Note(const char* what, uint32_t slot)
    {
        if (calls)
            calls->push_back(std::string(what) + " " + std::to_string(Id()) + ":" + std::to_string(slot));
        return true;
    }

    std::vector<std::string>* calls;
    bool activated = true, out = false, reserved = false, flagged = false, moving = false;
    bool slots[3] = {false, false, false};
    int32_t countdown = -1;
    int32_t facing = 0;
    int32_t side = 0;
    bool engaged = false, gun = false, calmKind = false;
    int32_t legal = 0;
    std::vector<int32_t> inLine;
    std::vector<uint16_t> voices;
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
    void Select(int32_t id, bool adding, bool voice) override
    {
        calls.push_back("select " + std::to_string(id) + (adding ? " adding" : "") + (voice ? " voice" : ""));
        if (!adding) world.Selection().clear();
        world.Selection().push_back(id);
    }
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
    KTElement* GetPC(uint32_t index) override
    {
        return world.FindById(world.PlayerCharacters()[index])->AsElement();
    }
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
class RecordingInterface : public KTInterfaceStandIn {
public:
    RecordingInterface() { KTInterfaceServices::Set(this); }
    ~RecordingInterface() override { KTInterfaceServices::Set(nullptr); }
    void SetPortraitRating(KTElement* pc, int32_t rating) override { ratings[pc] = rating; }
    int32_t GetPortraitRating(KTElement* pc) override { return ratings.count(pc) ? ratings[pc] : 0; }
    void SetPortraitRatingDisplay(KTElement* pc, int32_t frames) override { shown[pc] = frames; }
    std::map<KTElement*, int32_t> ratings, shown;
};

class RecordingPages : public KTPageStandIn {
public:
    RecordingPages() { KTPageServices::Set(this); }
    ~RecordingPages() override { KTPageServices::Set(nullptr); }
    void RunNewspaper() override { ++newspapers; }
    int newspapers = 0;
};

// The script's end handlers: the victory result to answer, and the steps each ran at.
class RecordingScript : public KTWorldMissionScript {
public:
    void RunHourglass(int32_t step) override { hourglass.push_back(step); }
    int32_t CheckVictoryCondition(int32_t step) override
    {
        victory.push_back(step);
        return result;
    }
    void RunFinalize(int32_t value) override { finalize.push_back(value); }
    int32_t result = 0;
    std::vector<int32_t> hourglass, victory, finalize;
};

}  // namespace worldtest
