// The selection and what the world orders for it: selecting and deselecting with the marks and
// the voice, one weapon state for a group, inventory objects taken in hand, and drops onto a
// character, as a throw, or carried to the point and put down.
#include <gtest/gtest.h>

#include "PlayerControlFixture.h"

using namespace worldtest;

namespace {

using T = KTObjectType;
using S = KTObjectSubtype;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;
using KTEngineSelectionTest = PlayerControlTest;

// The second argument of Select decides whether the character joins the selection (true) or
// replaces it (false); the third asks for the voice. Marks and voices are read from the recording
// control object, so each call can be checked by what it ordered.
TEST_F(KTEngineSelectionTest, SelectingMarksAndSpeaksDeselectingUnmarks)
{
    ControlElement* a = AddPc(QFGeoPoint2D(300, 300));
    ControlElement* b = AddPc(QFGeoPoint2D(340, 300));
    EXPECT_TRUE(World().Select(a, false, true));
    EXPECT_TRUE(World().Select(b, true, false));
    EXPECT_TRUE(World().Select(a, true, true));  // already selected: the voice again, no second entry
    EXPECT_EQ(World().Selection(), (std::vector<int32_t>{a->Id(), b->Id()}));
    // b joined with the third argument false and so has no entry here; both entries belong to a,
    // one for each call that asked for the voice.
    EXPECT_EQ(control.voices, (std::vector<std::pair<int32_t, uint32_t>>{{a->Id(), 0}, {a->Id(), 0}}));
    EXPECT_TRUE(World().Select(b, false, false));  // alone: a loses its place and its mark
    EXPECT_EQ(World().Selection(), std::vector<int32_t>{b->Id()});
    EXPECT_FALSE(control.marks[a->Id()]);
    EXPECT_TRUE(control.marks[b->Id()]);
    // A character listed as not ready is refused: Select answers false and b stays selected,
    // although a was only meant to join.
    control.notReady.insert(a->Id());
    EXPECT_FALSE(World().Select(a, true, false));
    EXPECT_EQ(World().Selection(), std::vector<int32_t>{b->Id()});
    // Deselecting with a null element empties the whole selection and takes the marks off, so no
    // character has to be named.
    EXPECT_TRUE(World().Deselect(nullptr));
    EXPECT_TRUE(World().Selection().empty());
    EXPECT_FALSE(control.marks[b->Id()]);
}

// One common weapon state for two or more: a gun anywhere readies every character's gun (with
// aim when one is raised); objects other than guns are put away.
TEST_F(KTEngineSelectionTest, GroupWeapons)
{
    // Rows with T::Nix get no object at all, which stands for empty hands. For the guns, stance 4
    // is the raised state and 0 the lowered one.
    struct Member {
        T type;
        S subtype;
        uint8_t stance;
    };
    const Member nothing{T::Nix, S::Nix, 0};
    const struct {
        const char* name;
        std::vector<Member> members;
        std::vector<bool> readied;  // per member; empty: nobody readies
        bool aim;
        bool putAway;
    } rows[] = {
        {"one character never", {{T::Gun, S::Revolver, 4}}, {}, false, false},
        {"one with a club alone", {{T::Club, S::Bat, 0}}, {}, false, false},
        {"a raised gun beside a club",
         {{T::Gun, S::Revolver, 4}, {T::Club, S::Bat, 0}},
         {true, true},
         true,
         false},
        {"a lowered gun beside nothing", {{T::Gun, S::Rifle, 0}, nothing}, {true, true}, false, false},
        {"a club and nothing", {{T::Club, S::Knife, 0}, nothing}, {}, false, true},
        {"nothing at all", {nothing, nothing}, {}, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The characters of earlier rows stay in the world, and this loop selects by joining, so
        // without emptying the selection first they would count as members of the next group.
        World().Deselect(nullptr);
        control.held.clear();
        control.readied.clear();
        manager.Clear();
        std::vector<ControlElement*> pcs;
        for (const Member& m : row.members) {
            ControlElement* pc = AddPc(QFGeoPoint2D(300 + 20 * static_cast<float>(pcs.size()), 300));
            pc->stance = m.stance;
            if (m.type != T::Nix) AddObject(m.type, m.subtype, pc);
            pcs.push_back(pc);
        }
        // Selecting can leave records of its own, so the two logs are cleared again after it. What
        // is compared below then comes from AlignSelectionWeapons alone.
        for (ControlElement* pc : pcs) ASSERT_TRUE(World().Select(pc, true, false));
        control.readied.clear();
        manager.Clear();
        World().AlignSelectionWeapons();
        std::vector<std::pair<int32_t, bool>> readied;
        // The aim is shared by the group: with a raised revolver beside a club, both characters
        // are expected with aim true, the one holding the club included.
        if (!row.readied.empty())
            for (ControlElement* pc : pcs) readied.emplace_back(pc->Id(), row.aim);
        EXPECT_EQ(control.readied, readied);
        Pairs putAway;
        // Putting away is ordered for each member as command 50, even for the one whose hands are
        // empty, as the row with a knife and nothing shows.
        if (row.putAway)
            for (ControlElement* pc : pcs) putAway.emplace_back(pc->Id(), 50);
        EXPECT_EQ(manager.Lone(), putAway);
    }
}

// Which command is created depends on the object's type, on whether it is already held and on the
// forced flag. A gun gives 49 at first, but 51 once it is in hand or when forced.
TEST_F(KTEngineSelectionTest, InventoryObjectsTakenInHandOrRaised)
{
    ControlElement* pc = AddPc(QFGeoPoint2D(300, 300));
    ControlElement* gun = AddObject(T::Gun, S::Revolver);
    const struct {
        const char* name;
        T type;
        bool forced, alreadyHeld;
        int32_t command;  // 0: none
    } rows[] = {
        {"a club", T::Club, false, false, 49},
        {"stuff", T::Stuff, false, false, 49},
        {"a gun", T::Gun, false, false, 49},
        {"a gun in hand", T::Gun, false, true, 51},
        {"a gun, double click", T::Gun, true, false, 51},
        {"a throwable", T::Throwable, false, false, 51},
        {"a key", T::Key, false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        manager.Clear();
        // One object serves all rows by having its profile replaced, so its id stays the same and
        // the check of field 2 holds for each type.
        control.profiles[gun->Id()] = Profile(row.type, S::Nix);
        control.held.clear();
        if (row.alreadyHeld) control.held[pc->Id()] = gun->Id();
        World().UseInventoryObject(pc, gun, row.forced);
        if (row.command == 0) {
            EXPECT_TRUE(manager.Created().empty());
            continue;
        }
        ASSERT_EQ(manager.Created().size(), 1u);
        EXPECT_EQ(manager.Created()[0]->type, row.command);
        // The fallback of -1 makes a missing field fail the comparison instead of passing
        // unnoticed.
        EXPECT_EQ(manager.Created()[0]->FieldOr(2, -1), gun->Id());
    }
}

// Drops: onto a character that takes it (40 units: handed over; 60 within the range of 100:
// thrown and collected), and onto the ground out of range (carried there and put down).
TEST_F(KTEngineSelectionTest, Drops)
{
    ControlElement* giver = AddPc(QFGeoPoint2D(300, 300));
    ControlElement* object = AddObject(T::Stuff, S::Document, giver);
    const QFGeoPoint2D screenOffset = World().View().ScreenOffset();
    // Turns a map point into a screen point by taking off the view's position and adding the
    // screen offset. AcceptDrop and Drop are given screen points, while PointAt is given the map
    // point, so both must describe the same place.
    auto screenOf = [&](const QFGeoPoint2D& map) {
        const QFGeoVector2D onView = map - World().View().Position();
        return screenOffset + onView;
    };
    const struct {
        float distance;
        bool handed;
    } rows[] = {{40.0f, true}, {60.0f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.distance);
        manager.Clear();
        control.gifts.clear();
        control.accepts.clear();
        ControlElement* receiver = AddPc(QFGeoPoint2D(300 + row.distance, 300));
        control.accepts.insert({receiver->Id(), 1});
        PointAt(receiver->at);
        int32_t cursor = 0;
        EXPECT_TRUE(World().AcceptDrop(screenOf(receiver->at), *object, *giver, cursor));
        // The cursor is GiveTo at both distances; whether the object is handed over or thrown
        // shows only in Drop.
        EXPECT_EQ(cursor, CursorId::GiveTo);
        World().Drop(screenOf(receiver->at), *object, *giver);
        if (row.handed) {
            EXPECT_EQ(control.gifts,
                      (std::vector<std::vector<int32_t>>{{giver->Id(), object->Id(), receiver->Id()}}));
            EXPECT_TRUE(manager.Registered().empty());
        } else {
            EXPECT_TRUE(control.gifts.empty());
            ASSERT_EQ(manager.Registered().size(), 1u);
            KTSequence& thrown = *manager.Registered()[0];
            // A throw to a character is one sequence of two elements: 55 names the receiver in
            // field 0 and the object in field 1, and 56 is carried out by the receiver in group 2.
            EXPECT_EQ(Types(thrown), (std::vector<int32_t>{55, 56}));
            EXPECT_EQ(thrown.ElementAt(0).FieldOr(0, -1), receiver->Id());
            EXPECT_EQ(thrown.ElementAt(0).FieldOr(1, -1), object->Id());
            EXPECT_EQ(thrown.ElementAt(1).group, 2);
            EXPECT_EQ(thrown.ElementAt(1).actorId, receiver->Id());
        }
        // The receiver leaves the world before the test deletes it, so the world keeps no pointer
        // to it and the row at 60 units does not also find the one at 40.
        World().RemoveElement(receiver, false, false);
        delete receiver;
    }

    // Out of the range of 100, on plain ground.
    manager.Clear();
    control.accepts.clear();
    const QFGeoPoint2D far(600, 300);
    PointAt(far);
    int32_t cursor = 0;
    EXPECT_TRUE(World().AcceptDrop(screenOf(far), *object, *giver, cursor));
    EXPECT_EQ(cursor, CursorId::Throw);
    // This point lies 300 units from the giver. The cursor still says Throw, but no drop is
    // pending in the view, because the object must first be carried there.
    EXPECT_EQ(World().View().PendingDrop(), -1);
    World().Drop(screenOf(far), *object, *giver);
    ASSERT_EQ(manager.All().size(), 1u);  // one walk, which holds the throw to come
    KTSequence& walk = *manager.All()[0];
    ASSERT_EQ(Types(walk), std::vector<int32_t>{33});
    KTSequenceElement& movement = walk.ElementAt(0);
    EXPECT_EQ(movement.Kind(), KTSequenceKind::Movement);
    EXPECT_FLOAT_EQ(movement.targetPosition.x, far.x);
    EXPECT_FLOAT_EQ(movement.stopDistance, 12.0f);
    // Putting down is not a second entry in the manager: it hangs on the walk as its follow-up,
    // with the object in field 1 as in a throw.
    ASSERT_TRUE(movement.followUp);
    ASSERT_EQ(Types(*movement.followUp), std::vector<int32_t>{58});
    EXPECT_EQ(movement.followUp->ElementAt(0).FieldOr(1, -1), object->Id());

    // Within range: the throw is previewed, and a drop throws at the cursor's point.
    manager.Clear();
    const QFGeoPoint2D near(360, 300);
    PointAt(near);
    EXPECT_TRUE(World().AcceptDrop(screenOf(near), *object, *giver, cursor));
    EXPECT_EQ(cursor, CursorId::Throw);
    // AcceptDrop sets the pending drop while the cursor hovers, and Drop resets it to -1, which
    // the last check of this block relies on.
    EXPECT_EQ(World().View().PendingDrop(), object->Id());
    EXPECT_EQ(World().View().ThrowLineColour(), 21983);
    World().Drop(screenOf(near), *object, *giver);
    // With nobody there to receive the object, the giver gets the single command 55, without the
    // 56 that follows in a throw to a character.
    EXPECT_EQ(manager.Lone(), (Pairs{{giver->Id(), 55}}));
    EXPECT_EQ(World().View().PendingDrop(), -1);

    // Outside the play ground nothing is accepted.
    EXPECT_FALSE(World().AcceptDrop(QFGeoPoint2D(-50, -50), *object, *giver, cursor));
    // The cursor still held Throw from the calls above, so -1 shows that a refusal overwrites it.
    EXPECT_EQ(cursor, -1);
}

// With a null element the states of the selected characters are combined as bits: a gives 2 and b
// gives 1, so the group gives 3. Once b has posture 5 the bit 1 is gone and 2 remains. With no
// selection the answer is 0.
TEST_F(KTEngineSelectionTest, PostureStates)
{
    ControlElement* a = AddPc(QFGeoPoint2D(300, 300));
    ControlElement* b = AddPc(QFGeoPoint2D(340, 300));
    EXPECT_EQ(World().GetPCState(nullptr), 0u);
    SelectAll({a, b});
    EXPECT_EQ(World().GetPCState(nullptr), 1u);
    a->posture = 2;
    EXPECT_EQ(World().GetPCState(nullptr), 3u);
    EXPECT_EQ(World().GetPCState(a), 2u);
    b->posture = 5;
    EXPECT_EQ(World().GetPCState(nullptr), 2u);
}

}  // namespace
