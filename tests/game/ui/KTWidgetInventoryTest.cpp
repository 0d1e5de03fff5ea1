/*
 * Exercises an inventory strip of three columns by two rows: how it places and stacks a
 * character's objects, answers drops and clicks, starts drags, and saves its layout. The fixture
 * builds a small world with one character bound to the strip. Objects are put into the world,
 * given to the character, and reach the strip only when it refreshes from the character's
 * inventory. What the strip decides is then read back from its entries and occupancy grid, from
 * cursors and return values, or from the commands a bus listener recorded. Messenger, drag manager
 * and interface services are process-wide, so they are set up and dropped around the fixture's
 * tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerWorld.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/navigation/PathTestSetup.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTGameInterface.h"
#include "game/ui/KTWidgetInventory.h"
#include "game/world/PathWorld.h"
#include "support/TestSupport.h"

namespace {

constexpr float kCell = 20;
constexpr float kStripX = 100, kStripY = 200;

KTObjectProfile Profile(KTObjectType type, KTObjectSubtype subtype, int32_t sizeClass, int32_t maximum)
{
    KTObjectProfile p;
    p.type = type;
    p.subtype = subtype;
    p.frameSize = sizeClass;
    p.amount = maximum;
    p.mafiaSide = 1;
    return p;
}

// What the bus carried of element commands: code, the PC's id, the object's id.
struct Bus : KTMessageListener {
    bool HandleEvent(KTMessage& message) override
    {
        // The bus's own notes (the selection done, the others deselected) name no character.
        if (auto* d = dynamic_cast<KTMessageData*>(&message);
            d && d->code != ElementCommand::SelectionDone && d->element) {
            // The cast is unchecked, so a message naming a character must carry an element or null
            // as its second argument. Null is recorded as -1, which the expectations use for
            // commands without an object.
            auto* object = static_cast<KTElement*>(d->second);
            commands.push_back(
                {int32_t(d->code), d->element->ElementId(), object ? object->ElementId() : -1});
        }
        return false;
    }
    struct Command {
        int32_t code, pc, object;
        // Lets whole command lists be compared, so a missing, surplus or reordered command fails a
        // test as surely as a wrong one.
        bool operator==(const Command&) const = default;
    };
    std::vector<Command> commands;
};

// The bus's view of the mission: every character ready and selected, so that it lets the
// strip's selection commands through.
struct AllSelected : KTMessengerWorld {
    // The view is registered globally for this object's lifetime and cleared by the destructor, so
    // two of them must not overlap: the first to go would unregister the other.
    AllSelected() { KTMessengerWorld::Set(this); }
    ~AllSelected() override { KTMessengerWorld::Set(nullptr); }
    uint32_t GetPCCount() override { return 0; }
    KTElement* GetPC(uint32_t) override { return nullptr; }
    bool IsPCReady(KTElement*) override { return true; }
    bool IsSelected(KTElement*) override { return true; }
    uint32_t GetSelectionCount() override { return 1; }
};

class Strip : public ::testing::Test {
protected:
    // The order matters: a fresh messenger must exist before the bus listens on it, and the level
    // before AddPc, which takes its sector and world from there. The actor comes last, once the
    // strip can be bound to it.
    void SetUp() override
    {
        KTInterfaceServices::Set(&ui);
        // Drops a messenger left by an earlier test, along with its listeners, so that the bus
        // hears a new one.
        KTMessenger::DeleteInstance();
        KTMessenger::GetInstance()->AddListener(&bus);
        level.emplace(pathtest::BlocksPlan());
        profile.maximumLife = 100;
        // The box has no extent and gives only the corner. The tests still hit cells up to the
        // third column, so the strip's size follows from the cell size, not from this box.
        strip.Create(u"Inventory", QFGeoBoundingBox2D(kStripX, kStripY, kStripX, kStripY), 0, -1, kCell,
                     kCell);
        pc = &AddPc(QFGeoPoint2D(150, 150));
        strip.Bind(pc);
    }
    void TearDown() override
    {
        // A test may end in the middle of a drag, as the two-pixel test does; the drag is ended
        // while the strip, the actor and the object still exist.
        KTDragDropManager::GetInstance()->CancelDrag();
        // The strip is a member and outlives the level, so it must let go of the actor before the
        // world is torn down.
        strip.Bind(nullptr);
        level.reset();
        KTDragDropManager::DeleteInstance();
        KTMessenger::DeleteInstance();
        KTInterfaceServices::Set(nullptr);
    }
    // The state is kept in records because the actor gets a bare pointer to it. The actor itself
    // is handed to the world by SetCharacter, and the fixture never deletes it. Layer and sector
    // are set before the map point and the character.
    KTElementActorPC& AddPc(const QFGeoPoint2D& at)
    {
        records.push_back(std::make_unique<KTStateHuman>(&profile));
        auto* added = new KTElementActorPC();
        added->Placement().layer = 0;
        added->Placement().sector = level->Area();
        added->SetMapPoint(at);
        added->SetCharacter(records.back().get(), level->world.get(), false);
        return *added;
    }
    // An object of a profile of its own, in the world, not carried.
    int32_t Object(const KTObjectProfile& p, int32_t count = 1)
    {
        // The object points at this copy, so it has to stay at one address. Holding it by
        // unique_ptr keeps that address when the vector grows, and the vector outlives the level,
        // which TearDown resets first.
        profiles.push_back(std::make_unique<KTObjectProfile>(p));
        auto* object = new KTElementObject();
        object->InitFromProfile(profiles.back().get(), nullptr, nullptr, 0);
        // Set after InitFromProfile, so the requested count stands whatever the profile put there.
        object->count = count;
        level->world->AddElement(object, false, true, -1);
        return object->Id();
    }
    // Carried by the PC and placed by the strip.
    int32_t Carried(const KTObjectProfile& p, int32_t count = 1)
    {
        const int32_t id = Object(p, count);
        pc->AddInventoryObject(id, false);
        // Giving the object to the PC does not place it; the strip finds a cell for the newcomer
        // here, or merges it into a stack.
        strip.Refresh();
        return id;
    }
    std::pair<int32_t, int32_t> PlaceOf(int32_t id) const
    {
        // Throws when the strip has no entry for the id, for instance after a merge. An object
        // that is carried but fits nowhere does have an entry, and yields (-1, -1).
        const KTInventoryEntry& e = strip.Entries().at(id);
        return {e.X(), e.Y()};
    }
    static QFGeoPoint2D CellPoint(int32_t x, int32_t y)
    {
        // Five pixels inside the cell's corner: cell (2, 1) gives (145, 225). The drag test relies
        // on this 5 as its grab offset.
        return QFGeoPoint2D(kStripX + x * kCell + 5, kStripY + y * kCell + 5);
    }
    int32_t Count(int32_t id) const
    {
        // The lookup is not checked for null, so this is only for ids still in the world, not for
        // a stack that was merged away.
        return dynamic_cast<KTElementObject*>(level->world->FindById(id))->count;
    }

    KTGameInterface ui;
    AllSelected selected;
    Bus bus;
    // Optional so that the world can be built after the messenger was replaced and destroyed in
    // TearDown, ahead of the records and profiles its elements point to.
    std::optional<worldtest::PathWorld> level;
    KTSoldierProfile profile;
    std::vector<std::unique_ptr<KTStateHuman>> records;
    std::vector<std::unique_ptr<KTObjectProfile>> profiles;
    KTWidgetInventory strip;
    KTElementActorPC* pc = nullptr;
};

// The third argument decides the cells taken: 4 is two by two, 3 is three in a row, 2 is two side
// by side, 1 is a single cell. The last is the maximum count, such as 6 rounds in the revolver or
// 10 in a stack of bullets.
const KTObjectProfile kBig = Profile(KTObjectType::Stuff, KTObjectSubtype::Rope, 4, 1);
const KTObjectProfile kSmall = Profile(KTObjectType::Stuff, KTObjectSubtype::Glass, 1, 1);
const KTObjectProfile kLong = Profile(KTObjectType::Stuff, KTObjectSubtype::Handcuff, 3, 1);
const KTObjectProfile kRevolver = Profile(KTObjectType::Gun, KTObjectSubtype::Revolver, 2, 6);
const KTObjectProfile kBullets = Profile(KTObjectType::Ammo, KTObjectSubtype::Revolver, 1, 10);

TEST_F(Strip, PlacesByRowsFirstAndKeepsWhatFitsNowhereAtMinusOne)
{
    const int32_t big = Carried(kBig);
    EXPECT_EQ(PlaceOf(big), std::make_pair(0, 0));
    const int32_t second = Carried(kBig);
    // The first one covers columns 0 and 1 in both rows, leaving a single free column, too narrow
    // for another. The object stays carried and keeps an entry without a place.
    EXPECT_EQ(PlaceOf(second), std::make_pair(-1, -1));
    const int32_t small = Carried(kSmall);
    EXPECT_EQ(PlaceOf(small), std::make_pair(2, 0));
    // Asked about objects nobody carries: (2, 1) is still free for a single cell, but no two by
    // two block is.
    EXPECT_TRUE(strip.HasItemFor(Object(kSmall)));
    EXPECT_FALSE(strip.HasItemFor(Object(kBig)));
}

TEST_F(Strip, AThreeWideObjectFitsOnlyAtTheLeftEdge)
{
    // Not carried, so the strip is empty and only the edges can refuse: from column 1 the object
    // would need columns 1 to 3, and there is no column 3.
    const int32_t id = Object(kLong);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            uint32_t code;
            EXPECT_EQ(strip.CanPlace(id, x, y, code), x == 0) << x << "," << y;
        }
}

TEST_F(Strip, StacksMergeOnlyWhileTheSumStaysBelowTheMaximum)
{
    // With a maximum of 10, 4 + 5 = 9 merges but 4 + 6 = 10 does not: reaching the maximum exactly
    // is already too much. 1 + 8 and 9 + 1 show the same limit with uneven stacks.
    struct Case {
        int32_t first, second;
        bool merges;
    } cases[] = {{4, 5, true}, {4, 6, false}, {1, 8, true}, {9, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        // Each case has to begin with nothing carried, or the stacks of the case before would take
        // part in the merging and hold the first cells.
        strip.Bind(nullptr);
        strip.Bind(pc);
        while (pc->GetInventoryCount()) pc->RemoveInventoryAt(0, false);
        const int32_t stack = Carried(kBullets, c.first);
        const int32_t more = Object(kBullets, c.second);
        pc->AddInventoryObject(more, false);
        strip.Refresh();
        if (c.merges) {
            // The older stack absorbs the newcomer, which then leaves both the PC's inventory and
            // the strip's entries.
            EXPECT_EQ(Count(stack), c.first + c.second);
            EXPECT_FALSE(pc->HasInventoryObject(more));
            EXPECT_EQ(strip.Entries().count(more), 0u);
        } else {
            // No partial top-up: when the sum is too large, no rounds move at all.
            EXPECT_EQ(Count(stack), c.first);
            // (1, 0) rather than (0, 1): a row is searched to its end before the next one.
            EXPECT_EQ(PlaceOf(more), std::make_pair(1, 0));
        }
    }
}

// The grid as a brute force sees it: the union of the placed entries' cells.
TEST_F(Strip, TheGridIsTheUnionOfThePlacedEntriesAfterRandomAddsDropsAndRemovals)
{
    const KTObjectProfile kinds[] = {kSmall, kLong, kBig,
                                     Profile(KTObjectType::Stuff, KTObjectSubtype::Bribe, 2, 1)};
    // The fixed seed makes a failing step number reproducible.
    std::mt19937 random(107);
    std::vector<int32_t> carried;
    for (int step = 0; step < 300; ++step) {
        const uint32_t what = random() % 3;
        if (what == 0 || carried.empty()) {
            const int32_t id = Object(kinds[random() % 4]);
            pc->AddInventoryObject(id, false);
            carried.push_back(id);
            strip.Refresh();
        } else if (what == 1) {
            const size_t k = random() % carried.size();
            pc->RemoveInventoryObject(carried[k], false);
            carried.erase(carried.begin() + long(k));
            strip.Refresh();
        } else {
            const int32_t id = carried[random() % carried.size()];
            // The target may be taken or too close to the edge; the test does not say where the
            // object ends up, only that grid and entries agree. No Refresh follows, so Drop has to
            // keep the grid right by itself.
            strip.Drop(CellPoint(int32_t(random() % 3), int32_t(random() % 2)), KTDragValue::FromElement(id),
                       KTDragValue::FromElement(pc->ElementId()), QFGeoVector2D(0, 0));
        }
        // One byte per cell, column by column: cell (x, y) is at x * 2 + y, so (2, 1) is byte 5.
        uint8_t expected[6] = {};
        for (const auto& [id, entry] : strip.Entries()) {
            // An entry without a place has -1 in both coordinates and must not mark any cell.
            if (entry.X() < 0) {
                EXPECT_EQ(entry.Y(), -1);
                continue;
            }
            int32_t w, h;
            const auto* object = dynamic_cast<KTElementObject*>(level->world->FindById(id));
            KTWidgetInventory::Span(object->profile->frameSize, w, h);
            for (int32_t x = entry.X(); x < entry.X() + w; ++x)
                for (int32_t y = entry.Y(); y < entry.Y() + h; ++y) {
                    // Checked with ASSERT before the write below, which would otherwise run past
                    // the six bytes.
                    ASSERT_LT(x, 3);
                    ASSERT_LT(y, 2);
                    EXPECT_EQ(expected[x * 2 + y], 0) << "overlap at step " << step;
                    expected[x * 2 + y] = 1;
                }
        }
        // Compares free cells too, so a cell left marked after a removal or a move is caught as
        // well.
        ASSERT_EQ(std::memcmp(expected, strip.Grid(), 6), 0) << "step " << step;
        // Unplaced objects count as entries too. Nothing merges here, since these kinds have a
        // maximum of 1 and two of them already make 2.
        ASSERT_EQ(strip.Entries().size(), carried.size());
    }
}

TEST_F(Strip, DropCursorsByWhatIsDroppedWhere)
{
    const int32_t gun = Carried(kRevolver, 0);
    // 450 units from the bound PC, which is enough for the strip to refuse what this actor offers.
    KTElementActorPC& far = AddPc(QFGeoPoint2D(600, 150));
    // The gun lies on cells (0, 0) and (1, 0), so column 0 aims at it and column 2 at a free cell.
    // Matching ammunition gets the reload cursor of its calibre, unless the gun already holds its
    // maximum of 6. The last two cases differ only in the actor, so distance alone turns the
    // placing into a refusal.
    struct Case {
        const char* name;
        KTObjectProfile object;
        KTObjectSubtype gunCalibre;
        int32_t rounds;
        int32_t actor;  // 0 the bound PC, 1 the far one
        int32_t cellX;
        bool accepted;
        uint16_t cursor;
    } cases[] = {
        {"full revolver", kBullets, KTObjectSubtype::Revolver, 6, 0, 0, false,
         CursorId::ReloadRevolverRefused},
        {"revolver", kBullets, KTObjectSubtype::Revolver, 0, 0, 0, true, CursorId::ReloadRevolver},
        {"shotgun", Profile(KTObjectType::Ammo, KTObjectSubtype::Shotgun, 1, 10), KTObjectSubtype::Shotgun, 0,
         0, 0, true, CursorId::ReloadShotgun},
        {"machinegun", Profile(KTObjectType::Ammo, KTObjectSubtype::MachineGun, 1, 10),
         KTObjectSubtype::MachineGun, 0, 0, 0, true, CursorId::ReloadMachineGun},
        {"riffle", Profile(KTObjectType::Ammo, KTObjectSubtype::Rifle, 1, 10), KTObjectSubtype::Rifle, 0, 0,
         0, true, CursorId::ReloadRifle},
        {"free cell", kSmall, KTObjectSubtype::Revolver, 0, 0, 2, true, CursorId::StripPlace},
        {"out of reach", kSmall, KTObjectSubtype::Revolver, 0, 1, 2, false, CursorId::GiveRefused},
    };
    auto* gunObject = dynamic_cast<KTElementObject*>(level->world->FindById(gun));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One gun serves all cases: it gets a new profile with the calibre of the case, while the
        // earlier profiles stay alive in the vector.
        KTObjectProfile gunProfile = kRevolver;
        gunProfile.subtype = c.gunCalibre;
        profiles.push_back(std::make_unique<KTObjectProfile>(gunProfile));
        gunObject->profile = profiles.back().get();
        gunObject->count = c.rounds;
        const int32_t dropped = Object(c.object);
        const int32_t actor = c.actor == 0 ? pc->ElementId() : far.ElementId();
        // No case expects this value, so a call that leaves the cursor untouched fails.
        uint16_t cursor = CursorId::NoPending;
        EXPECT_EQ(strip.AcceptDrop(CellPoint(c.cellX, 0), KTDragValue::FromElement(dropped),
                                   KTDragValue::FromElement(actor), QFGeoVector2D(0, 0), cursor),
                  c.accepted);
        EXPECT_EQ(cursor, c.cursor);
    }
}

TEST_F(Strip, RefusedAmmunitionGoesBackToItsPlaceAndAFittingOneLeavesAPendingReload)
{
    const int32_t gun = Carried(kRevolver, 6);
    const int32_t bullets = Carried(kBullets, 3);
    ASSERT_EQ(PlaceOf(bullets), std::make_pair(2, 0));
    const uint64_t pcValue = KTDragValue::FromElement(pc->ElementId());
    // The drag made the entry pending; nobody took it, so the source strip gets it back.
    const_cast<KTInventoryEntry&>(strip.Entries().at(bullets)).flag = KTWidgetInventory::Pending;
    // The gun holds 6 of 6, so the bullets are refused and return to (2, 0). Being pending must
    // not cost them their place, and the grid has to show the cell as taken again.
    strip.Drop(CellPoint(0, 0), KTDragValue::FromElement(bullets), pcValue, QFGeoVector2D(0, 0));
    EXPECT_EQ(PlaceOf(bullets), std::make_pair(2, 0));
    EXPECT_EQ(strip.Grid()[2 * 2 + 0], 1);
    int32_t g, a;
    EXPECT_FALSE(strip.TakePendingReload(g, a));

    // With 2 of 6 rounds the gun has room, so the same bullets are now accepted.
    dynamic_cast<KTElementObject*>(level->world->FindById(gun))->count = 2;
    bus.commands.clear();
    // Aimed at the gun's second cell; a hit on either of its cells counts as a hit on the gun.
    strip.Drop(CellPoint(1, 0), KTDragValue::FromElement(bullets), pcValue, QFGeoVector2D(0, 0));
    EXPECT_EQ(strip.Entries().at(bullets).flag, KTWidgetInventory::CodeReload);
    // The drop only notes the pair of gun and bullets. Taking it hands it over once: the next call
    // finds nothing.
    ASSERT_TRUE(strip.TakePendingReload(g, a));
    EXPECT_EQ(g, gun);
    EXPECT_EQ(a, bullets);
    EXPECT_FALSE(strip.TakePendingReload(g, a));
    // Neither command names an object, so the pair must be fetched with TakePendingReload. The use
    // command comes before the selection.
    const std::vector<Bus::Command> expected = {
        {int32_t(ElementCommand::UseFromStrip), pc->ElementId(), -1},
        {int32_t(ElementCommand::SelectAloneWithVoice), pc->ElementId(), -1}};
    EXPECT_EQ(bus.commands, expected);
    strip.ResetItemFlag(bullets);
    EXPECT_EQ(strip.Entries().at(bullets).flag, KTWidgetInventory::Placed);
}

// Runs without the fixture, so there is no world in which object 7 could be looked up. It is
// accepted merely because the giving actor's id differs from the bound PC's.
TEST(StripInTheMenus, AnotherCharactersObjectIsTakenForTheCardPages)
{
    KTElementActorPC pc;
    KTWidgetInventory strip;
    strip.Create(u"Inventory", QFGeoBoundingBox2D(0, 0, 0, 0), 0, -1, kCell, kCell);
    strip.Bind(&pc);
    uint16_t cursor = 0;
    EXPECT_TRUE(strip.AcceptDrop(QFGeoPoint2D(5, 5), 7, KTDragValue::FromElement(pc.ElementId() + 5),
                                 QFGeoVector2D(0, 0), cursor));
    EXPECT_EQ(cursor, CursorId::GiveTo);
    cursor = 0;
    EXPECT_FALSE(strip.AcceptDrop(QFGeoPoint2D(5, 5), 0, 1, QFGeoVector2D(0, 0), cursor));
    EXPECT_EQ(cursor, CursorId::NoPending);
    strip.Bind(nullptr);
    // No TearDown runs for this test, so the drag manager is dropped by hand to keep it from
    // reaching the next one.
    KTDragDropManager::DeleteInstance();
}

QFPointerEvent At(const QFGeoPoint2D& p, uint16_t edges)
{
    QFPointerEvent e;
    e.position = p;
    e.edges = edges;
    return e;
}

TEST_F(Strip, ClicksPostTheirCommandsWithThePcAndTheObject)
{
    const int32_t gun = Carried(kRevolver, 6);
    const int32_t small = Carried(kSmall);
    const int32_t me = pc->ElementId();
    using C = ElementCommand;
    // A highlighted PC is not selected again when a gun is clicked, but is when the glass is. A
    // double click acts on guns only and posts nothing for other objects.
    struct Case {
        const char* name;
        int32_t cellX;
        uint16_t edges;
        bool highlighted;
        std::vector<Bus::Command> expected;
    } cases[] = {
        {"left on nothing", 1, QFUIPointer::LeftClick, false, {{int32_t(C::SelectAloneWithVoice), me, -1}}},
        {"left on a gun",
         0,
         QFUIPointer::LeftClick,
         false,
         {{int32_t(C::SelectAloneWithVoice), me, -1}, {int32_t(C::UseObject), me, gun}}},
        {"left on a gun, highlighted", 0, QFUIPointer::LeftClick, true, {{int32_t(C::UseObject), me, gun}}},
        {"left on another, highlighted",
         2,
         QFUIPointer::LeftClick,
         true,
         {{int32_t(C::SelectAloneWithVoice), me, -1}, {int32_t(C::UseObject), me, small}}},
        {"double on a gun", 0, QFUIPointer::LeftDoubleClick, false, {{int32_t(C::UseObjectForced), me, gun}}},
        {"double on another", 2, QFUIPointer::LeftDoubleClick, false, {}},
        {"right on nothing", 1, QFUIPointer::RightClick, false, {{int32_t(C::Deselect), me, -1}}},
        {"right on one", 2, QFUIPointer::RightClick, false, {{int32_t(C::PutAwayHeld), me, small}}},
    };
    // The gun takes (0, 0) and (1, 0); the glass (2, 0); row 1 is free.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc->SetHighlighted(c.highlighted);
        // Cleared after the highlighting, so that only what the click itself posts is compared.
        bus.commands.clear();
        // Column 1 stands for the empty spot and must use row 1, because the gun covers (1, 0).
        const int32_t y = c.cellX == 1 ? 1 : 0;
        ASSERT_NE(strip.HandlePointer(At(CellPoint(c.cellX, y), c.edges)), nullptr);
        EXPECT_EQ(bus.commands, c.expected);
    }
    // Five pixels left of the strip: null tells the caller that the event was not taken, unlike
    // the clicks above.
    EXPECT_EQ(strip.HandlePointer(At(QFGeoPoint2D(kStripX - 5, kStripY), QFUIPointer::LeftClick)), nullptr);
}

TEST_F(Strip, ADragStartsAfterTwoPixelsWithTheEntryPending)
{
    const int32_t small = Carried(kSmall);
    KTDragDropManager* drags = KTDragDropManager::GetInstance();
    const QFGeoPoint2D start = CellPoint(0, 0);
    strip.HandlePointer(At(start, QFUIPointer::LeftHeld));
    EXPECT_TRUE(strip.IsTracking());
    EXPECT_EQ(strip.Candidate(), small);
    // One pixel along each axis is not enough, though the two add up to 2; the next event, 2 along
    // x alone, starts the drag.
    strip.HandlePointer(At(QFGeoPoint2D(start.x + 1, start.y + 1), QFUIPointer::LeftHeld));
    EXPECT_FALSE(drags->IsDragging());
    strip.HandlePointer(At(QFGeoPoint2D(start.x + 2, start.y), QFUIPointer::LeftHeld));
    ASSERT_TRUE(drags->IsDragging());
    EXPECT_EQ(KTDragValue::ToElement(drags->GetObject()), small);
    EXPECT_EQ(KTDragValue::ToElement(drags->GetPayload()), pc->ElementId());
    // Measured from where the button went down, (105, 205), and not from the current point, which
    // would give 7.
    EXPECT_EQ(drags->GetGrabOffset().x, 5);
    EXPECT_EQ(strip.Entries().at(small).flag, KTWidgetInventory::Pending);
    // Once the drag runs, the manager holds the object, and the strip forgets its candidate and
    // stops tracking.
    EXPECT_EQ(strip.Candidate(), -1);
    EXPECT_FALSE(strip.IsTracking());
    // A pending entry is neither hovered nor in the way of its own place.
    EXPECT_EQ(strip.ItemAtCell(0, 0), -1);
    EXPECT_EQ(strip.FindPlace(small, true).x, 0);
}

TEST_F(Strip, SavedLayoutReadsBackAndBadInputLeavesTheStripEmpty)
{
    const int32_t gun = Carried(kRevolver, 6);
    const int32_t small = Carried(kSmall);
    strip.SelectItem(small);
    testsupport::ScratchDir dir;
    const std::string path = (dir.Path() / "strip.bin").string();
    {
        // The inner scope ends the file's life before its bytes are read back below.
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(strip.Serialize(file));
    }
    std::string bytes = testsupport::ReadFile(dir.Path() / "strip.bin");
    // Signature, grid, count, two entries, three references.
    const QFMd5 signature = ComputeClassSignature("KTWidgetInventory::Serialize");
    // 16 + 6 + 4 + 24 + 12 = 62 bytes.
    ASSERT_EQ(bytes.size(), 16u + 6 + 4 + 2 * 12 + 12);
    EXPECT_EQ(std::memcmp(bytes.data(), signature.Digest(), 16), 0);
    // Column by column: the gun marks (0, 0) and (1, 0), the glass (2, 0), so the upper cell of
    // each column is set.
    const uint8_t grid[6] = {1, 0, 1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 16, grid, 6), 0);
    // Copies the bytes because offsets such as 22 are not aligned for a 32-bit read.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // The count follows signature and grid at 16 + 6 = 22. Entries start at 26 and 38, twelve
    // bytes each with the id first, and the references at 50.
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(u32(26), uint32_t(gun));
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 0u);
    EXPECT_EQ(u32(38), uint32_t(small));
    // The last four bytes of the second entry hold the glass's column.
    EXPECT_EQ(u32(46), 2u);
    EXPECT_EQ(u32(50), uint32_t(small));
    // A reference to nothing is stored as -1, all bits set; the one before it is the selected
    // object.
    EXPECT_EQ(u32(54), 0xFFFFFFFFu);

    // Reads into a new strip that is bound to no PC; the ids in the file still refer to objects of
    // the fixture's world.
    auto readInto = [&](const std::string& content) {
        testsupport::WriteFile(dir.Path() / "in.bin", content);
        KTWidgetInventory other;
        other.Create(u"Inventory", QFGeoBoundingBox2D(0, 0, 0, 0), 0, -1, kCell, kCell);
        QFFile file;
        EXPECT_EQ(file.Open((dir.Path() / "in.bin").string(), QFFile::ModeRead), 0);
        const bool ok = other.Serialize(file);
        return std::make_pair(ok, std::make_pair(other.Entries().size(), other.Selected()));
    };
    EXPECT_EQ(readInto(bytes), std::make_pair(true, std::make_pair(size_t(2), small)));
    // Claims 268435456 entries, far more than six cells can hold or the file contains.
    std::string tooMany = bytes;
    const uint32_t huge = 0x10000000;
    std::memcpy(tooMany.data() + 22, &huge, 4);
    // Replaces the first entry's id with one that belongs to no object in the world.
    std::string unknown = bytes;
    const uint32_t nobody = 99999;
    std::memcpy(unknown.data() + 26, &nobody, 4);
    // Cutting at 40 leaves the first entry whole and two bytes of the second. Even so, a failed
    // read must leave no entries and no selection, not the part that was readable.
    for (const std::string& bad : {tooMany, unknown, bytes.substr(0, 40)})
        EXPECT_EQ(readInto(bad), std::make_pair(false, std::make_pair(size_t(0), -1)));
}

}  // namespace
