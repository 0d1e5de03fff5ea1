// The natives of doors, real doors, patches, buildings, rooms, sector heights and zones, with
// their checks and texts.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTDoor.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchEffect.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptLevelNatives.h"
#include "game/script/KTScriptNatives.h"
#include "game/script/NativesWorld.h"
#include "game/world/WorldFixture.h"
#include "support/TestSupport.h"
#include "tools/NpcRecordFiles.h"
#include "tools/ProfileTables.h"
#include "tools/ScriptNotingMachine.h"

namespace {

using KTScriptHandle::Kind;
using worldtest::TestElement;
namespace N = KTScriptLevelNatives;

// A mission world of two floors with the script host installed.
class LevelNatives : public nativestest::NativesWorld {
protected:
    // Set in the constructor because that runs before any SetUp. Two floors make 1 the highest
    // floor, which the building and room tests below rely on.
    LevelNatives() { floorCount = 2; }
    // A door of the gate table and its handle.
    uint32_t AddDoor(KTDoor*& door)
    {
        door = new KTDoor;
        Grid().Gates().Add(door);
        // The new door is the last entry, so its slot is the count less one: the first door added
        // to an empty table gets slot 0. Tests that add a second gate by hand count on this
        // numbering.
        return KTScriptHandle::Make(Kind::Gate, Grid().Gates().Count() - 1);
    }
};

TEST_F(LevelNatives, EachDoorFlagNativeReadsAndWritesItsOwnBit)
{
    using Get = bool (*)(uint32_t);
    using Set = void (*)(uint32_t, bool);
    // Pairs a getter and a setter with the single bit both must use, so that one loop can test the
    // three pairs alike.
    struct Case {
        const char* name;
        Get get;
        Set set;
        int32_t bit;
    };
    const Case cases[] = {
        {"first", N::GetDoorFirstFlag, N::SetDoorFirstFlag, KTDoorRefuse::PlayerCharacters},
        {"second", N::GetDoorSecondFlag, N::SetDoorSecondFlag, KTDoorRefuse::Civilians},
        {"third", N::GetDoorThirdFlag, N::SetDoorThirdFlag, KTDoorRefuse::Soldiers},
    };
    KTDoor* door = nullptr;
    const uint32_t handle = AddDoor(door);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bit is tried with its neighbours clear and with them set. For a bit of value 2 and
        // others 7, the field starts at 5 and setting gives 7, then starts at 7 and clearing gives
        // 5. A setter that wrote the whole field would fail one of the rounds.
        for (int32_t others : {0, 7}) {
            door->restrictions = others & ~c.bit;
            c.set(handle, true);
            EXPECT_TRUE(c.get(handle));
            EXPECT_EQ(door->restrictions, (others & ~c.bit) | c.bit);
            // Starts from the opposite value, so the clearing call has something to change and
            // cannot pass by doing nothing.
            door->restrictions = others | c.bit;
            c.set(handle, false);
            EXPECT_FALSE(c.get(handle));
            EXPECT_EQ(door->restrictions, others & ~c.bit);
        }
    }
    // A gate that is no door, and none: nothing changes, false, and nothing is said.
    auto* jump = new KTGateBase;
    Grid().Gates().Add(jump);
    const uint32_t notADoor = KTScriptHandle::Make(Kind::Gate, 1);
    for (const Case& c : cases) {
        // Slot 1 holds a gate that is not a door, 0 is none, and slot 9 lies past the two entries.
        // The natives must tell a door from a plain gate before they touch its flags.
        for (uint32_t bad : {notADoor, 0u, KTScriptHandle::Make(Kind::Gate, 9)}) {
            c.set(bad, true);
            EXPECT_FALSE(c.get(bad));
        }
    }
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(LevelNatives, TheUnlockableNativesAreObsoleteAndSaySo)
{
    KTDoor* door = nullptr;
    const uint32_t handle = AddDoor(door);
    door->locked = 1;
    // The answer is false for a real door and for none alike, and each call warns, so the handle
    // makes no difference to the result.
    EXPECT_FALSE(N::IsDoorUnlockable(handle));
    EXPECT_FALSE(N::IsDoorUnlockable(0));
    N::SetDoorUnlockable(handle, 1);
    // Texts are matched letter by letter, so the spelling here has to stay the same as in the
    // natives.
    EXPECT_EQ(warnings.Count("Obsolote (IsDoorUnlockable)"), 2u);
    EXPECT_EQ(warnings.Count("Obsolote (SetDoorUnlockable)"), 1u);
    EXPECT_EQ(door->locked, 1);
}

TEST_F(LevelNatives, SetDoorKeyTakesTheProfileOfTheIdAndNoneForAnUnknownId)
{
    fixtures::ProfileTable objects = fixtures::ProfileTable::Objects();
    fixtures::AddObjectRow(objects, {"KEYA", "key", "key a", "", 9});
    testsupport::WriteFile(dir.Path() / "objects.csv", objects.Text());
    KTProfileManager profiles;
    // Declared in the test, so its profiles end with the test body. The door's key has been set
    // back to null by then.
    ASSERT_TRUE(profiles.ReadObjectTable((dir.Path() / "objects.csv").string()));
    profiles.FinishObjectTable();
    const KTObjectProfile* key = profiles.FindObjectProfile(fixtures::ProfileIdOf("KEYA"));
    ASSERT_NE(key, nullptr);

    KTDoor* door = nullptr;
    const uint32_t handle = AddDoor(door);
    N::SetDoorKey(handle, fixtures::ProfileIdOf("KEYA"));
    // Compares addresses: the door refers to the manager's own profile and holds no copy, so the
    // manager must outlive any door that has a key.
    EXPECT_EQ(door->key, key);
    // An unknown id is not refused: it takes the key away from the door, without a warning. Only
    // the bad door handle further down is reported.
    N::SetDoorKey(handle, fixtures::ProfileIdOf("NOPE"));
    EXPECT_EQ(door->key, nullptr);
    EXPECT_TRUE(warnings.Texts().empty());
    N::SetDoorKey(0, fixtures::ProfileIdOf("KEYA"));
    EXPECT_TRUE(warnings.Saw("OJE ! Script Error (SetDoorKey) : Invalid door."));
}

TEST_F(LevelNatives, SetDoorActivationSwitchesTheDoorsOwnSector)
{
    KTDoor* door = nullptr;
    const uint32_t handle = AddDoor(door);
    door->doorSector = AddSector(new KTSectorDoor);
    // This native takes the flag first and the door second, the reverse of SetDoorKey and the flag
    // setters.
    N::SetDoorActivation(false, handle);
    EXPECT_EQ(door->doorSector->active, 0);
    EXPECT_EQ(door->restricted, 1);  // the door's own flag is not the sector's
    N::SetDoorActivation(true, handle);
    EXPECT_EQ(door->doorSector->active, 1);
    EXPECT_TRUE(warnings.Texts().empty());
    N::SetDoorActivation(false, 0);
    EXPECT_TRUE(warnings.Saw("Door for activation not found !"));
    // The call with no door asked for false, so a sector that is still active shows that nothing
    // was switched.
    EXPECT_EQ(door->doorSector->active, 1);
}

// The patch's animation element as the patch drives it, noting its active flag.
class FakeEffect : public KTPatchEffect {
public:
    void SetPatch(KTPatch*) override {}
    bool LoadEffect(QFFile&, KTFastFindGrid&) override { return true; }
    // Claims to have every animation, so a patch that asks before showing one is not held back by
    // this fake.
    bool HasAnimation(uint32_t) const override { return true; }
    void SetActive(bool on) override { active = on; }
    bool IsActive() const override { return active; }
    void ShowAnimation(uint32_t, bool) override {}
    void CheckPosition() override {}
    void BakeTransition(uint32_t) override {}
    void UpdateScreenBox() override {}
    KTSector* Sector() const override { return nullptr; }
    bool Serialize(QFFile&, KTFastFindGrid&) override { return true; }
    // Starts on, so that a test can see ResetPatch switch it off.
    bool active = true;
};

// Two patches of two states without transitions, each with a door: patch 0 a real door bound
// to "Door" (which notes "Open" as 1 and "Close" as 2), patch 1 a plain one.
class RealDoorNatives : public LevelNatives {
protected:
    void SetUp() override
    {
        LevelNatives::SetUp();
        // The script must have loaded before the real door is bound to its class further down. A
        // failure stops here with the script's own error text.
        ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
        // The list holds references to the two members, so assigning to patch fills real and then
        // plain. That order puts them in patch slots 0 and 1, which the handle constants below
        // assume.
        for (KTPatch*& patch : {std::ref(real), std::ref(plain)}) {
            patch = new KTPatch;
            // State by state the patch is minimal: one closed and one open. Without transitions to
            // play, a change of state is complete as soon as the native returns.
            patch->states.Add(KTPatchState{});
            patch->states.Add(KTPatchState{});
            KTDoor* door = nullptr;
            AddDoor(door);
            patch->doors.Add(door);
            Grid().AddPatch(patch, 0, true);
        }
        real->realDoor = 1;
        ASSERT_TRUE(real->BindClass("Door"));
    }
    // The cast holds because SetUp puts one KTDoor, and nothing else, in each patch's door list.
    KTDoor* DoorOf(KTPatch* patch) { return static_cast<KTDoor*>(patch->doors.At(0)); }
    // Gives the handler calls in the order they were made, as their numbers: opening and then
    // closing reads 1, 2.
    std::vector<int32_t> Noted()
    {
        std::vector<int32_t> whats;
        for (const scripttest::Note& note : scripttest::Notes()) whats.push_back(note.what);
        return whats;
    }

    // Built with the fixture, after the base class, so the directory it writes to already exists.
    // Each handler leaves a note with its number when the class is told of the event.
    scripttest::NotingScripts scripts{"class Door\n" + scripttest::NotingHandler("Open", 1, false, "0") +
                                          scripttest::NotingHandler("Close", 2, false, "0"),
                                      dir.Path()};
    FakeEffect effect;
    KTPatch* real = nullptr;
    KTPatch* plain = nullptr;
    const uint32_t realHandle = KTScriptHandle::Make(Kind::Patch, 0);
    const uint32_t plainHandle = KTScriptHandle::Make(Kind::Patch, 1);
};

TEST_F(RealDoorNatives, ARealDoorLocksWithItsDoorsAndAPlainPatchIsRefused)
{
    N::LockRealDoor(realHandle, true);
    EXPECT_EQ(real->locked, 1);
    // The lock is kept twice, on the patch and on its door, and both must change together in each
    // direction.
    EXPECT_EQ(DoorOf(real)->locked, 1);
    EXPECT_TRUE(N::IsRealDoorLocked(realHandle));
    EXPECT_TRUE(warnings.Texts().empty());

    // A plain patch and none are treated alike by the three natives, so each text is expected
    // twice, once for each handle.
    for (uint32_t bad : {plainHandle, 0u}) {
        N::LockRealDoor(bad, true);
        EXPECT_FALSE(N::IsRealDoorLocked(bad));
        N::SetRealDoorState(bad, true);
    }
    EXPECT_EQ(
        warnings.Count("O JE ! Script Error: Trying to lock a patch that appears not to be a real door."),
        2u);
    EXPECT_EQ(
        warnings.Count("O JE ! Script Error: You asked a patch if it was locked but it ain't a real door."),
        2u);
    EXPECT_EQ(warnings.Count(
                  "O JE ! Script Error: Trying to open/close a patch that appears not to be a real door."),
              2u);
    EXPECT_EQ(plain->locked, 0);
    EXPECT_EQ(DoorOf(plain)->locked, 0);
    // The refused call asked for open, so state 0 shows that the plain patch did not move.
    EXPECT_EQ(plain->currentState, 0u);

    N::LockRealDoor(realHandle, false);
    EXPECT_FALSE(N::IsRealDoorLocked(realHandle));
    EXPECT_EQ(DoorOf(real)->locked, 0);
}

TEST_F(RealDoorNatives, OpeningAnOpenRealDoorAgainNeitherRestartsItNorTellsItsClass)
{
    N::SetRealDoorState(realHandle, true);
    EXPECT_EQ(real->currentState, KTPatch::OpenState);
    // Asking for the state the patch already has must do nothing: the note list still holds a
    // single 1. Closing is a real change and adds the 2.
    N::SetRealDoorState(realHandle, true);
    EXPECT_EQ(real->currentState, KTPatch::OpenState);
    EXPECT_EQ(real->targetState, KTPatch::OpenState);
    EXPECT_EQ(Noted(), (std::vector<int32_t>{1}));
    N::SetRealDoorState(realHandle, false);
    EXPECT_EQ(real->currentState, KTPatch::ClosedState);
    EXPECT_EQ(Noted(), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(RealDoorNatives, ResetPatchAndSetAttachedActiveDriveThePatchsAnimationElement)
{
    // The effect belongs to the fixture and is only lent to the patch, so the test takes it back
    // at its end.
    plain->effect = &effect;
    plain->autoOpen = 1;
    N::ResetPatch(plainHandle);
    EXPECT_EQ(plain->autoOpen, 0);
    EXPECT_FALSE(effect.active);
    N::SetAttachedActive(plainHandle, true);
    EXPECT_TRUE(effect.active);
    N::SetAttachedActive(plainHandle, false);
    EXPECT_FALSE(effect.active);
    // None and a patch without an animation element: nothing, quietly.
    N::SetAttachedActive(0, true);
    N::ResetPatch(0);
    // The real patch was given no effect. The fake staying off also shows that the call did not
    // reach the other patch's effect.
    N::SetAttachedActive(realHandle, true);
    EXPECT_FALSE(effect.active);
    EXPECT_TRUE(warnings.Texts().empty());
    plain->effect = nullptr;
}

// The element commands the bus carries.
struct ElementCommands : KTMessageListener {
    // Listens from construction to destruction, so a local variable records the commands sent
    // during its scope and leaves no dangling listener on the bus.
    ElementCommands() { KTMessenger::GetInstance()->AddListener(this); }
    ~ElementCommands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        // Messages of other classes pass unrecorded, since the cast gives null for them.
        if (auto* data = dynamic_cast<KTMessageData*>(&message)) seen.push_back({data->code, data->element});
        return false;
    }
    std::vector<std::pair<ElementCommand, KTElement*>> seen;
};

// A building (the first of the level's) with two doors.
class BuildingNatives : public LevelNatives {
protected:
    void SetUp() override
    {
        LevelNatives::SetUp();
        building = AddSector(new KTSectorBuilding);
        // As references to the members, the list lets the loop fill first and then second. The
        // link order matters, because an actor put inside is placed at the first door.
        for (KTDoor*& door : {std::ref(first), std::ref(second)}) {
            AddDoor(door);
            building->AddLink(door, false);
        }
        // The two doors get different positions, so a test can tell which of them was used.
        first->endA = KTMapPosition(120.0f, 90.0f);
        second->endA = KTMapPosition(300.0f, 40.0f);
    }
    KTSectorBuilding* building = nullptr;
    KTDoor* first = nullptr;
    KTDoor* second = nullptr;
    const uint32_t handle = KTScriptHandle::Make(Kind::Building, 0);
};

TEST_F(BuildingNatives, SwitchingABuildingSwitchesItsDoorsAndTheMarkStays)
{
    N::SetBuildingState(handle, false);
    // Switching the building also writes the restricted field of each linked door: 0 with the
    // building off, 1 with it on.
    EXPECT_EQ(building->active, 0);
    EXPECT_EQ(first->restricted, 0);
    EXPECT_EQ(second->restricted, 0);
    N::MarkBuilding(handle);
    EXPECT_EQ(building->notify, 1);
    N::SetBuildingState(handle, true);
    EXPECT_EQ(building->active, 1);
    EXPECT_EQ(first->restricted, 1);
    EXPECT_EQ(second->restricted, 1);
    EXPECT_EQ(building->notify, 1);
    // None and a slot past the single building are ignored without a warning. The building stays
    // on, although the first call asked for off.
    N::SetBuildingState(0, false);
    N::MarkBuilding(KTScriptHandle::Make(Kind::Building, 1));
    EXPECT_EQ(building->active, 1);
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(BuildingNatives, AnActorPutInsideIsTakenOutOfPlayToTheFirstDoorAndTakenIn)
{
    auto* pc = new KTElementActorPC();
    world->AddElement(pc, true, true, -1);
    const uint32_t actor = KTScriptHandle::Element(pc->Id());
    // Created after the actor joined the world, so the list holds nothing from that step and
    // reflects just the calls that follow.
    ElementCommands bus;
    N::PutActorInsideBuilding(actor, handle);
    EXPECT_FALSE(pc->InWorld());
    EXPECT_EQ(pc->Placement().layer, 1);  // the grid's building floor: the highest of two
    EXPECT_EQ(pc->Placement().sector, building);
    // This is endA of the first linked door. The second door's point at 300, 40 plays no part.
    EXPECT_FLOAT_EQ(pc->MapPosition().x, 120.0f);
    EXPECT_FLOAT_EQ(pc->MapPosition().y, 90.0f);
    ASSERT_EQ(building->tenants.Count(), 1u);
    EXPECT_EQ(building->tenants.At(0), pc->Id());
    EXPECT_TRUE(bus.seen.empty());  // not marked: not announced

    // A marked, enabled building announces the player character.
    building->tenants.Clear();
    N::MarkBuilding(handle);
    N::PutActorInsideBuilding(actor, handle);
    using P = std::pair<ElementCommand, KTElement*>;
    EXPECT_EQ(bus.seen, (std::vector<P>{{ElementCommand::FlagPortrait, pc}}));
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(BuildingNatives, PuttingNoHumanInsideIsReportedAndChangesNothing)
{
    auto* object = new TestElement(KTElementKind::Object);
    world->AddElement(object, true, true, -1);
    auto* loose = new KTElementActorPC();
    world->AddElement(loose, false, true, -1);
    // None, an element that is no human, and a player character that is not registered for
    // scripts. All three count as no actor and share one text.
    for (uint32_t bad : {0u, KTScriptHandle::Element(object->Id()), KTScriptHandle::Element(loose->Id())})
        N::PutActorInsideBuilding(bad, handle);
    EXPECT_EQ(warnings.Count("CA VA PAS LA TETE ? Trying to put actor NULL inside a building !"), 3u);
    EXPECT_TRUE(object->InWorld());
    EXPECT_TRUE(loose->InWorld());
    EXPECT_EQ(building->tenants.Count(), 0u);
}

// A room (a motion area hidden by a grey zone) over the square (0, 0) to (100, 100) of floor 0,
// with a door's grey zone whose closed door shows the room, and a point inside it.
class RoomNatives : public LevelNatives {
protected:
    void SetUp() override
    {
        LevelNatives::SetUp();
        room = new KTSectorMotionArea;
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}})
            room->AddPoint(QFGeoPoint2D(x, y));
        AddSector(room);
        // Compiled after the room has its corners and is in the grid, so that the tables cover it
        // and a point can be traced to the room.
        Grid().CompileCellTables();
        zone = new KTGreyZone;
        Grid().AddGreyZone(zone);
        room->greyZone = zone;
        doorZone = new KTGreyZone;
        doorZone->doorZone = 1;
        doorZone->endBArea = room;
        Grid().AddGreyZone(doorZone);
        // The room and the door's zone refer to each other: endBArea leads from zone to room, and
        // this list leads back. IlluminateRoom starts at the room and reaches the door's zone too.
        room->doorGreyZones.Add(doorZone);
        inside = Point(50.0f, 50.0f, 0);
        // Set to valid so that a test can see whether lighting the room invalidates the
        // background.
        world->View().SetBackgroundValid(true);
    }
    uint32_t Point(float x, float y, uint16_t layer)
    {
        auto point = std::make_unique<KTMapPointRef>();
        point->x = x, point->y = y, point->layer = layer;
        // Ownership of the point moves to KTScript, and the caller keeps the handle that scripts
        // would use.
        return KTScript::AddLocation(std::move(point));
    }
    KTSectorMotionArea* room = nullptr;
    KTGreyZone* zone = nullptr;
    KTGreyZone* doorZone = nullptr;
    uint32_t inside = 0;
};

TEST_F(RoomNatives, ARoomLitTwiceAndUnlitOnceStaysRevealed)
{
    // Lighting is counted, not switched. The calls on, on, off, off take occupants through 1, 2, 1
    // and 0: the reveal is asked for on the way up and the hide only when the count is back at 0.
    N::IlluminateRoom(inside, true);
    EXPECT_EQ(zone->occupants, 1);
    EXPECT_EQ(zone->revealPending, 1);
    EXPECT_EQ(doorZone->occupants, 1);  // told the room is no longer empty
    EXPECT_FALSE(world->View().BackgroundValid());
    N::IlluminateRoom(inside, true);
    N::IlluminateRoom(inside, false);
    EXPECT_EQ(zone->occupants, 1);
    EXPECT_EQ(zone->revealPending, 1);
    // One light is still on after the first unlit call, so no hide may be pending yet.
    EXPECT_EQ(zone->hidePending, 0);
    N::IlluminateRoom(inside, false);
    EXPECT_EQ(zone->occupants, 0);
    EXPECT_EQ(zone->hidePending, 1);
    EXPECT_EQ(doorZone->occupants, 0);
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(RoomNatives, APointOnNoRoomOrNoPointIsReported)
{
    // A proper point, but outside the 100 by 100 square. It passes the point check and fails in
    // the search for a room, hence a text different from the three below.
    N::IlluminateRoom(Point(300.0f, 300.0f, 0), true);
    EXPECT_TRUE(warnings.Saw("O JE ! Script error (IlluminateRoom) : No motion area was found !"));
    // None, a point above the grid's building floor, a handle of another kind.
    N::IlluminateRoom(0, true);
    // The position is inside the room, but layer 2 is above the highest floor, 1, so the handle is
    // not accepted as a point.
    N::IlluminateRoom(Point(50.0f, 50.0f, 2), true);
    N::IlluminateRoom(KTScriptHandle::Make(Kind::Building, 0), true);
    EXPECT_EQ(warnings.Count("O JE ! Script error (IlluminateRoom) : Location is not a point !"), 3u);
    EXPECT_EQ(zone->occupants, 0);
    EXPECT_TRUE(world->View().BackgroundValid());
}

// An element that counts its height updates.
class Measured : public TestElement {
public:
    using TestElement::TestElement;
    // Counts the call and leaves out the base class's work, so the test sees who was told and not
    // what was computed.
    void ResetHeightOffset() override { ++heightUpdates; }
    int32_t heightUpdates = 0;
};

TEST_F(LevelNatives, ASectorsHeightIsAFifthOfATwentiethAndEveryHumanAndObjectUpdates)
{
    std::vector<Measured*> elements;
    for (uint32_t kind : {KTElementKind::Civilian, KTElementKind::Object, KTElementKind::Effect,
                          KTElementKind::PlayerCharacter, KTElementKind::Mobile}) {
        elements.push_back(new Measured(kind));
        // None of these is registered for scripts, yet some are updated: the update goes through
        // the world's elements, not the script registry.
        world->AddElement(elements.back(), false, true, -1);
    }
    KTSector* zone = AddSector(new KTLightZone);
    // Makes sure the new zone is the sole light zone, so the handle with slot 0 below means this
    // one.
    ASSERT_EQ(Grid().LightZones().Count(), 1u);
    // Through the table, as a script calls it: the height arrives as its float bits.
    uint8_t buffer[VMNativeStack::kBytes] = {};
    const uint32_t arguments[2] = {KTScriptHandle::Make(Kind::LightZone, 0), std::bit_cast<uint32_t>(20.0f)};
    std::memcpy(buffer, arguments, sizeof arguments);
    VMNativeStack stack{buffer, 8};
    EXPECT_EQ(KTScriptNatives::Wrappers()[KTScriptNatives::SlotOf("SetSectorHeight")](&stack), 0u);
    // The stored height is the argument divided by twenty: 20 gives 1, and 40 for the building
    // further down gives 2.
    EXPECT_FLOAT_EQ(zone->height, 1.0f);
    // In the order of the kinds above: the civilian, the object and the player character are
    // updated, the effect and the mobile are not.
    const std::vector<int32_t> expected = {1, 1, 0, 1, 0};
    std::vector<int32_t> updates;
    for (Measured* element : elements) updates.push_back(element->heightUpdates);
    EXPECT_EQ(updates, expected);

    KTSectorBuilding* building = AddSector(new KTSectorBuilding);
    N::SetSectorHeight(KTScriptHandle::Make(Kind::Building, 0), 40.0f);
    EXPECT_FLOAT_EQ(building->height, 2.0f);
    N::ResetSectorHeight(KTScriptHandle::Make(Kind::LightZone, 0));
    EXPECT_FLOAT_EQ(zone->height, 0.0f);
    // Three calls found a sector: the zone's height, the building's height and the reset. Each
    // updates the elements once, whichever sector it names.
    EXPECT_EQ(elements[0]->heightUpdates, 3);
    // None is no sector: nothing updates.
    N::SetSectorHeight(0, 20.0f);
    EXPECT_EQ(elements[0]->heightUpdates, 3);
    EXPECT_TRUE(warnings.Texts().empty());
}

// A script zone of the level's location table (entry 1, after a point) with two elements in it.
TEST_F(LevelNatives, AZoneListsItsElementsByIndex)
{
    KTMapPointRef point;
    KTSectorScript sector;
    Grid().ScriptObjects().Add(KTScriptObjectRef{nullptr, nullptr, &point});
    Grid().ScriptObjects().Add(KTScriptObjectRef{nullptr, &sector, nullptr});
    // Occupants are kept as element ids. The getter turns them into element handles and keeps the
    // order of insertion, so index 0 gives 7 although 3 is smaller.
    sector.occupants.Append(7);
    sector.occupants.Append(3);
    const uint32_t zone = KTScriptHandle::Make(Kind::LevelLocation, 1);
    const uint32_t notAZone = KTScriptHandle::Make(Kind::LevelLocation, 0);

    EXPECT_EQ(N::GetNumberOfActorsInSector(zone), 2);
    EXPECT_EQ(N::GetActorInSector(zone, 0), KTScriptHandle::Element(7));
    EXPECT_EQ(N::GetActorInSector(zone, 1), KTScriptHandle::Element(3));
    // For none, the count is 0 and the actor is none, both without a warning. An existing location
    // that is not a zone gives the same values but is reported.
    EXPECT_EQ(N::GetNumberOfActorsInSector(0), 0);
    EXPECT_EQ(N::GetActorInSector(0, 0), 0u);
    EXPECT_TRUE(warnings.Texts().empty());

    // With two occupants the valid indices are 0 and 1, so -1 and 2 test just outside both ends.
    EXPECT_EQ(N::GetActorInSector(zone, -1), 0u);
    EXPECT_EQ(N::GetActorInSector(zone, 2), 0u);
    EXPECT_EQ(warnings.Count("Script Error: trying to call GetActorInSector with invalid index."), 2u);
    EXPECT_EQ(N::GetNumberOfActorsInSector(notAZone), 0);
    EXPECT_TRUE(warnings.Saw("Script Error: trying to call GetNumberOfActorsInSector for a non-sector."));
    EXPECT_EQ(N::GetActorInSector(notAZone, 0), 0u);
    EXPECT_TRUE(warnings.Saw("Script Error: trying to call GetActorInSector for a non-sector."));
    // The entries point at locals of this test and the fixture has no teardown of its own to drop
    // them, so the table is emptied before they end.
    Grid().ScriptObjects().Clear();
}

}  // namespace
