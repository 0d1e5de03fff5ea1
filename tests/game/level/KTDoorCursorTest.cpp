// Whether a door is closed, and the cursor the pointer shows over a door, a door sector and a
// patch sector for the selected characters.
#include <gtest/gtest.h>

#include <vector>

#include "ActorTestSetup.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/level/KTDoor.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorMotionArea.h"

using namespace leveltest;

namespace {

// Records the cursors set and answers the nearby-player search from its own actor list.
class CursorWorld : public ActorWorld {
public:
    std::vector<uint16_t> cursors;
    std::vector<StandInActor*> list;
    // The search sees only this list, so selected characters do not count as near the door unless
    // they are added here as well.
    uint32_t ActorCount() const override { return static_cast<uint32_t>(list.size()); }
    KTLevelActor* Actor(uint32_t i) const override { return list[i]; }
    void SetPointerCursor(uint16_t cursor) override { cursors.push_back(cursor); }
};

// None leaves the door without a patch, Closed puts the patch in state 0 and Open in state 1.
enum class Patch { None, Closed, Open };
// Near and the two Far values test the distance limit. The last three put the walker exactly on
// the door point, so that only its condition or its kind can rule it out.
enum class Nearby { Near, Far, FarBySlant, NearDead, NearUnconscious, NearCivilian };
// None means the door names no key at all. NotHeld means it names one that nobody in the selection
// carries, which leads to a different cursor when the door is locked.
enum class Key { None, Held, NotHeld };

struct CursorCase {
    const char* what;
    bool selected;
    bool buildingPart;
    Patch patch;
    Nearby nearby;
    int32_t restrictions;
    uint8_t locked;
    Key key;
    KTObjectSubtype keySubtype;
    uint16_t expected;
};

constexpr auto kKeyA = KTObjectSubtype::KeyA;
// Relies on the key subtypes having consecutive values from KeyA on, so KeyPlus(2) is key c and
// KeyPlus(9) is key j.
KTObjectSubtype KeyPlus(int n) { return static_cast<KTObjectSubtype>(static_cast<int32_t>(kKeyA) + n); }

// Several rows set more than one condition to fix which one wins. An empty selection and a
// building part both come before the closed patch, and a refusal of players beats a held key on a
// locked door. On an unlocked door a missing key does not matter. The key cursors run parallel to
// the subtypes: key c is KeyA + 2 and shows DoorKeyMissing + 2. They end at offset 9, so key k at
// offset 10, like an object that is no key, falls back to the plain pointer.
const CursorCase kCursorCases[] = {
    {"nobody selected", false, false, Patch::Closed, Nearby::Near, 0, 0, Key::None, kKeyA, CursorId::Pointer},
    {"into a building part", true, true, Patch::Closed, Nearby::Near, 0, 0, Key::None, kKeyA,
     CursorId::DoorBuildingPart},
    {"no patch: open", true, false, Patch::None, Nearby::Near, 0, 0, Key::None, kKeyA, CursorId::DoorOpen},
    {"patch out of its first state", true, false, Patch::Open, Nearby::Near, 0, 0, Key::None, kKeyA,
     CursorId::DoorOpen},
    {"no player near", true, false, Patch::Closed, Nearby::Far, 0, 0, Key::None, kKeyA,
     CursorId::DoorOutOfReach},
    {"y difference taken at the slant", true, false, Patch::Closed, Nearby::FarBySlant, 0, 0, Key::None,
     kKeyA, CursorId::DoorOutOfReach},
    {"a dead player does not count", true, false, Patch::Closed, Nearby::NearDead, 0, 0, Key::None, kKeyA,
     CursorId::DoorOutOfReach},
    {"an unconscious player does not count", true, false, Patch::Closed, Nearby::NearUnconscious, 0, 0,
     Key::None, kKeyA, CursorId::DoorOutOfReach},
    {"a civilian does not count", true, false, Patch::Closed, Nearby::NearCivilian, 0, 0, Key::None, kKeyA,
     CursorId::DoorOutOfReach},
    {"players refused", true, false, Patch::Closed, Nearby::Near, KTDoorRefuse::PlayerCharacters, 1,
     Key::Held, kKeyA, CursorId::DoorRefused},
    {"civilians refused: still free", true, false, Patch::Closed, Nearby::Near, KTDoorRefuse::Civilians, 0,
     Key::None, kKeyA, CursorId::DoorClosed},
    {"unlocked", true, false, Patch::Closed, Nearby::Near, 0, 0, Key::NotHeld, kKeyA, CursorId::DoorClosed},
    {"locked without a key", true, false, Patch::Closed, Nearby::Near, 0, 1, Key::None, kKeyA,
     CursorId::DoorRefused},
    {"key a held", true, false, Patch::Closed, Nearby::Near, 0, 1, Key::Held, kKeyA, CursorId::DoorKeyHeld},
    {"key c missing", true, false, Patch::Closed, Nearby::Near, 0, 1, Key::NotHeld, KeyPlus(2),
     static_cast<uint16_t>(CursorId::DoorKeyMissing + 2)},
    {"key j held", true, false, Patch::Closed, Nearby::Near, 0, 1, Key::Held, KeyPlus(9),
     static_cast<uint16_t>(CursorId::DoorKeyHeld + 9)},
    {"key j missing", true, false, Patch::Closed, Nearby::Near, 0, 1, Key::NotHeld, KeyPlus(9),
     static_cast<uint16_t>(CursorId::DoorKeyMissing + 9)},
    {"key k has no cursor", true, false, Patch::Closed, Nearby::Near, 0, 1, Key::Held, KeyPlus(10),
     CursorId::Pointer},
    {"an object that is no key", true, false, Patch::Closed, Nearby::Near, 0, 1, Key::Held,
     KTObjectSubtype::Nix, CursorId::Pointer},
};

TEST(DoorCursor, ChoiceForTheSelection)
{
    for (const CursorCase& c : kCursorCases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so the cursors recorded belong to this case alone. The door is
        // never handed the world; it finds the one that currently exists.
        CursorWorld world;
        KTSectorMotionArea area;
        KTSectorBuildingPart part;
        KTPatch patch;
        KTObjectProfile key;
        key.subtype = c.keySubtype;
        KTDoor door;
        door.doorPoint = QFGeoPoint2D(1000, 1000);
        // The cast to the base class gives both branches of the conditional a common pointer type.
        door.endA.sector = c.buildingPart ? static_cast<KTSector*>(&part) : &area;
        if (c.patch != Patch::None) {
            patch.currentState = c.patch == Patch::Closed ? 0 : 1;
            door.patch = &patch;
        }
        door.restrictions = c.restrictions;
        door.locked = c.locked;
        if (c.key != Key::None) door.key = &key;

        // The selection: a character without the key, then one holding it when the case says.
        StandInActor first(1), second(2);
        // Only the second character gets the key, so a check that stopped at the first one
        // selected would fail the held cases.
        if (c.key == Key::Held) second.held = &key;
        QFVector<KTLevelElement*> selection;
        if (c.selected) {
            selection.Add(&first);
            selection.Add(&second);
        }
        // The player near the door is not in the selection.
        StandInActor walker(3, c.nearby == Nearby::NearCivilian ? kCivilian : kPlayer);
        walker.position.x = 1000;
        walker.position.y = 1000;
        // The limit lies at about 500 units. The y difference is divided by 0.81915206 before it
        // is compared, so 409 still passes while 410, less than 500 on the map, is already too
        // far.
        switch (c.nearby) {
            case Nearby::Near:
                walker.position.y += 409;
                break;  // 409 / 0.81915206 = 499.3
            case Nearby::Far:
                walker.position.x += 501;
                break;
            case Nearby::FarBySlant:
                walker.position.y += 410;
                break;  // 500.5 at the slant
            case Nearby::NearDead:
                walker.dead = true;
                break;
            case Nearby::NearUnconscious:
                walker.unconscious = true;
                break;
            case Nearby::NearCivilian:
                break;
        }
        world.list.push_back(&walker);

        door.SetPointerCursor(selection);
        // Exactly one cursor per call is required, and the assertion also protects the index on
        // the next line.
        ASSERT_EQ(world.cursors.size(), 1u);
        EXPECT_EQ(world.cursors[0], c.expected);
    }
}

// A door without a patch counts as open. The state is read afresh on every call, so returning the
// patch to state 0 closes the door again.
TEST(DoorCursor, ClosedOnlyWhileThePatchRestsInItsFirstState)
{
    KTDoor door;
    EXPECT_FALSE(door.IsClosed());
    KTPatch patch;
    door.patch = &patch;
    EXPECT_TRUE(door.IsClosed());
    patch.currentState = 1;
    EXPECT_FALSE(door.IsClosed());
    patch.currentState = 0;
    EXPECT_TRUE(door.IsClosed());
}

// The door sector and the patch sector hand the choice to their door; a patch without doors,
// or without a door gate first, shows the plain pointer; a door sector without a door, or no
// world at all, sets nothing.
TEST(DoorCursor, SectorsAskTheirDoor)
{
    KTDoor door;
    KTSectorMotionArea area;
    door.endA.sector = &area;  // no patch: open
    StandInActor pc(1);
    QFVector<KTLevelElement*> selection;
    selection.Add(&pc);
    {
        // This has to run before the CursorWorld below is constructed, as from then on there is a
        // world for the calls to reach.
        KTSectorDoor sector;
        door.SetPointerCursor(selection);  // no world: nothing to set, no fault
        sector.SetPointerCursor(2, selection);
    }
    CursorWorld world;
    KTSectorDoor doorSector;
    // Without a door the sector leaves the cursor alone, whereas a patch sector without a patch
    // sets the plain pointer.
    doorSector.SetPointerCursor(2, selection);
    EXPECT_TRUE(world.cursors.empty());
    doorSector.door = &door;
    doorSector.SetPointerCursor(2, selection);

    KTPatchSector patchSector;
    patchSector.SetPointerCursor(2, selection);  // no patch
    KTPatch patch;
    patchSector.patch = &patch;
    patchSector.SetPointerCursor(2, selection);  // no doors
    // The list of a patch takes gates of other kinds too, so the sector has to check the kind
    // before it treats the first one as a door.
    KTGateBase jump;
    jump.kind = KTGateKind::Jump;
    patch.doors.Add(&jump);
    patchSector.SetPointerCursor(2, selection);  // a gate that is no door
    // Replaces the jump gate in the first place, so the same patch now leads to the door.
    patch.doors.At(0) = &door;
    patchSector.SetPointerCursor(2, selection);
    // The list still points to a door on the stack, so it is emptied before the patch is
    // destroyed.
    patch.doors.Clear();
    // One entry for each call since the door sector got its door. The first and last come from the
    // door, which is open because it has no patch; the three between are the patch sector's
    // fallbacks.
    const std::vector<uint16_t> expected = {CursorId::DoorOpen, CursorId::Pointer, CursorId::Pointer,
                                            CursorId::Pointer, CursorId::DoorOpen};
    EXPECT_EQ(world.cursors, expected);
}

}  // namespace
