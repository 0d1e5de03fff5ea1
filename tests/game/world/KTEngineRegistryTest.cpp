/*
 * Tests how KTEngine registers elements: which lists AddElement enters an element in, which ones
 * RemoveElement takes it out of, and how the display list stays ordered by depth. Each test builds
 * its own 800 by 600 world and fills it with TestElement doubles. The element and display lists
 * hold pointers, while the script list and the lists by kind hold ids. After a whole removal the
 * test deletes the element itself; one still registered at the end is not deleted by the test. The
 * last tests cover following an element, the size class count and the display switch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "WorldFixture.h"
#include "game/app/GameDataDouble.h"

using namespace worldtest;

namespace {

// One kind word and the lists expected to take it. Lists overlap: a soldier belongs to the actors,
// the npcs and the soldiers at once, while an effect belongs to none of the five.
struct KindRow {
    uint32_t kind;
    bool actor, pc, npc, soldier, mobile;
};

TEST(KTEngineRegistry, KindWordDecidesTheLists)
{
    const KindRow rows[] = {
        {KTElementKind::Effect, false, false, false, false, false},
        {KTElementKind::Target, false, false, false, false, false},
        {KTElementKind::Object, false, false, false, false, false},
        {KTElementKind::Civilian, true, false, true, false, false},
        {KTElementKind::Soldier, true, false, true, true, false},
        {KTElementKind::PlayerCharacter, true, true, false, false, false},
        {KTElementKind::Mobile, false, false, false, false, true},
    };
    for (const KindRow& row : rows) {
        // A new world for each row, so the only id that can stand first in a list is this row's
        // element.
        KTEngine world(nullptr, 800, 600);
        auto* element = new TestElement(row.kind);
        world.AddElement(element, true, true, -1);
        auto has = [&](const std::vector<int32_t>& list) {
            // The empty check has to come first, since list[0] on an empty vector is undefined.
            return !list.empty() && list[0] == element->Id();
        };
        EXPECT_EQ(has(world.Actors()), row.actor) << row.kind;
        EXPECT_EQ(has(world.PlayerCharacters()), row.pc) << row.kind;
        EXPECT_EQ(has(world.Npcs()), row.npc) << row.kind;
        EXPECT_EQ(has(world.Soldiers()), row.soldier) << row.kind;
        EXPECT_EQ(has(world.Mobiles()), row.mobile) << row.kind;
        // The script entry comes from AddElement's second argument and not from the kind, so even
        // kinds that fill no other id list count 1 here.
        EXPECT_EQ(world.ScriptObjects().size(), 1u);
        world.RemoveElement(element, true, false);
        EXPECT_TRUE(world.Elements().empty() && world.Actors().empty() && world.Mobiles().empty() &&
                    world.ScriptObjects().empty());
        delete element;
    }
}

TEST(KTEngineRegistry, PlayerCharactersGetTeamIndexesThatRemovalKeeps)
{
    KTEngine world(nullptr, 800, 600);
    auto* first = new TestElement(KTElementKind::PlayerCharacter);
    auto* second = new TestElement(KTElementKind::PlayerCharacter);
    world.AddElement(first, true, true, -1);
    world.AddElement(second, true, true, -1);
    // Team indexes are handed out in the order of adding, from 0.
    EXPECT_EQ(first->team, 0);
    EXPECT_EQ(second->team, 1);
    world.RemoveElement(first, false, false);
    delete first;
    // The index is fixed when the character is added: with the first one gone, the second stays at
    // 1 and does not move down to 0.
    EXPECT_EQ(second->team, 1);
}

TEST(KTEngineRegistry, MobileBringsItsPartsIntoTheElementListOnly)
{
    KTEngine world(nullptr, 800, 600);
    auto* mobile = new TestElement(KTElementKind::Mobile);
    // The parts are attached before the mobile is added, so that one AddElement call registers all
    // four elements.
    for (int i = 0; i < 3; ++i) mobile->parts.push_back(new TestElement(KTElementKind::Effect));
    world.AddElement(mobile, true, true, -1);
    // The mobile and its 3 parts make 4 elements, but only the mobile gets a display entry.
    EXPECT_EQ(world.Elements().size(), 4u);
    EXPECT_EQ(world.DisplayList().size(), 1u);
    // Display-only removal leaves every other list alone.
    world.RemoveElement(mobile, true, true);
    EXPECT_TRUE(world.DisplayList().empty());
    EXPECT_EQ(world.Elements().size(), 4u);
    EXPECT_EQ(world.Mobiles().size(), 1u);
    EXPECT_EQ(world.ScriptObjects().size(), 1u);
    for (KTWorldElement* part : mobile->parts) EXPECT_EQ(world.FindById(part->Id()), part);
    // A whole removal takes the parts out with it, and none of them is found by id any more;
    // the caller owns them again.
    world.RemoveElement(mobile, true, false);
    EXPECT_TRUE(world.Elements().empty());
    EXPECT_EQ(world.FindById(mobile->Id()), nullptr);
    // The removal leaves the mobile's own vector filled, so the parts can still be reached through
    // it. The mobile is deleted last because this loop walks its vector.
    for (KTWorldElement* part : mobile->parts) {
        EXPECT_EQ(world.FindById(part->Id()), nullptr);
        delete part;
    }
    delete mobile;
}

TEST(KTEngineRegistry, IndexInsertsAndSavedIndexFollowsIds)
{
    KTEngine world(nullptr, 800, 600);
    auto* a = new TestElement(KTElementKind::Effect);
    auto* b = new TestElement(KTElementKind::Effect);
    auto* c = new TestElement(KTElementKind::Effect);
    world.AddElement(b, false, true, -1);
    world.AddElement(c, false, true, -1);
    // Index 0 puts a at the front although it is added last, so the list agrees with the order in
    // which the three were created.
    world.AddElement(a, false, true, 0);
    EXPECT_EQ(world.Elements()[0], a);
    EXPECT_EQ(world.FindById(c->Id()), c);
    // This lookup misses only as long as none of the three elements was given the id 99.
    EXPECT_EQ(world.FindById(99), nullptr);
    world.Update();  // all at depth 0: the step's sort keeps id order
    // Saved indexes count from 0 through the elements in id order, so 0 to 2 are a, b and c, and
    // 3, one past the end, answers null.
    EXPECT_EQ(world.ElementAtSavedIndex(0), a);
    EXPECT_EQ(world.ElementAtSavedIndex(2), c);
    EXPECT_EQ(world.ElementAtSavedIndex(3), nullptr);
}

TEST(KTEngineRegistry, DisplayListEqualsAStableSortOfTheInsertions)
{
    // A fixed seed gives the same depths on every run, so a failure can be repeated.
    QFSeedRandom(1234);
    KTEngine world(nullptr, 800, 600);
    std::vector<KTWorldElement*> added;
    for (int i = 0; i < 300; ++i) {
        // Few depths, so that ties are common.
        auto* element = new TestElement(KTElementKind::Effect, static_cast<float>(QFRandom() % 13));
        added.push_back(element);
        world.AddElement(element, false, true, -1);
    }
    // The reference result: the insertion order, sorted stably by depth, so elements of equal
    // depth stay in the order they were added.
    std::vector<KTWorldElement*> expected(added);
    std::stable_sort(expected.begin(), expected.end(),
                     [](KTWorldElement* a, KTWorldElement* b) { return a->GetDepth() < b->GetDepth(); });
    // The display list holds IDisplayable pointers, so the expected elements are converted before
    // the comparison, which checks the order of ties as well as the depths.
    EXPECT_EQ(world.DisplayList(), std::vector<IDisplayable*>(expected.begin(), expected.end()));
    // Removal takes out every entry equal to the element.
    world.RemoveFromDisplayList(expected[5]);
    EXPECT_EQ(std::count(world.DisplayList().begin(), world.DisplayList().end(), expected[5]), 0);
    // The count above would also be 0 if too much had been removed; 299 of 300 shows that just
    // this one entry went.
    EXPECT_EQ(world.DisplayList().size(), 299u);
}

TEST(KTEngineRegistry, RemovalClearsTheInWorldFlag)
{
    for (const bool displayOnly : {true, false}) {
        KTEngine world(nullptr, 800, 600);
        auto* element = new TestElement(KTElementKind::Civilian);
        world.AddElement(element, true, true, -1);
        // Without the flag set beforehand, finding it cleared after the removal would prove
        // nothing, so the test stops here if it is not.
        ASSERT_TRUE(element->InWorld());
        world.RemoveElement(element, false, displayOnly);
        EXPECT_FALSE(element->InWorld()) << displayOnly;
        // Both removals clear the flag, but a display-only one leaves the element among the
        // actors.
        EXPECT_EQ(world.Actors().size(), displayOnly ? 1u : 0u);
        // After a display-only removal the world still lists the element, so deleting it here
        // would leave the world with a dangling pointer.
        if (!displayOnly) delete element;
    }
}

TEST(KTEngineRegistry, WithoutTheWorldFlagAnElementStaysOutOfTheElementAndDisplayLists)
{
    KTEngine world(nullptr, 800, 600);
    // Declared after the world, this stack object is destroyed before it, so it must be out of the
    // world's lists by the end of the test.
    TestElement soldier(KTElementKind::Soldier);
    world.AddElement(&soldier, true, false, -1);
    EXPECT_TRUE(world.Elements().empty());
    EXPECT_TRUE(world.DisplayList().empty());
    EXPECT_EQ(world.FindById(soldier.Id()), nullptr);
    // The script entry and the lists by kind take it whatever the flag says.
    EXPECT_EQ(world.ScriptObjects(), std::vector<int32_t>{soldier.Id()});
    EXPECT_EQ(world.Soldiers(), std::vector<int32_t>{soldier.Id()});
    // Removal has to work for an element that the element list never held, and still clear its
    // entry by kind.
    world.RemoveElement(&soldier, true, false);
    EXPECT_TRUE(world.Soldiers().empty());
}

TEST(KTEngineRegistry, APartThatItsUpdateFinishesLeavesTheMobileFirst)
{
    KTEngine world(nullptr, 800, 600);
    KTWorldElement* group = AddGroup(world);
    // Both parts point at this one counter, so 1 after the step means that exactly one of them was
    // destroyed.
    int deleted = 0;
    auto* mobile = new TestElement(KTElementKind::Mobile);
    for (int i = 0; i < 2; ++i) {
        auto* part = new TestElement(KTElementKind::Effect);
        part->deleted = &deleted;
        mobile->parts.push_back(part);
    }
    // Taken before the step, because this part moves from index 1 to index 0 once the other has
    // left the vector.
    KTWorldElement* kept = mobile->parts[1];
    static_cast<TestElement*>(mobile->parts[0])->keep = false;
    world.AddElement(mobile, true, true, -1);
    world.Update();
    // The finished part must leave the mobile's vector as well as be deleted; a stale pointer
    // there would be followed by the removal below.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(mobile->parts, std::vector<KTWorldElement*>{kept});
    // Removing the mobile afterwards walks only the part that is left.
    world.RemoveElement(mobile, true, false);
    EXPECT_EQ(world.Elements(), std::vector<KTWorldElement*>{group});
    delete kept;
    delete mobile;
}

TEST(KTEngineRegistry, EqualDepthsKeepTheirOrderFromTheInsertionThroughTheFrameSort)
{
    KTEngine world(nullptr, 800, 600);
    auto* first = new TestElement(KTElementKind::Effect, 5.0f);
    auto* second = new TestElement(KTElementKind::Effect, 5.0f);
    auto* behind = new TestElement(KTElementKind::Effect, 1.0f);
    // The later id goes in first: the list keeps the order of the insertions.
    world.AddElement(second, false, true, -1);
    world.AddElement(first, false, true, -1);
    world.AddElement(behind, false, true, -1);
    // The lower depth comes first, so the element at 1 leads although it was added last; the two
    // at 5 keep second before first.
    const std::vector<IDisplayable*> inserted = {behind, second, first};
    EXPECT_EQ(world.DisplayList(), inserted);
    // A sort that settled ties by id would swap the two at depth 5 here.
    world.SortDisplayList();
    EXPECT_EQ(world.DisplayList(), inserted);
}

TEST(KTEngineRegistry, FollowingAnElement)
{
    struct Row {
        const char* name;
        bool dead, unconscious;
        QFGeoPoint2D at;
        bool follows;
        // The expected view position, and the element's place on the screen, which is its position
        // minus the view's: (300, 200) less (100, 100) gives (200, 100). The offset is not checked
        // in rows that do not follow.
        QFGeoPoint2D view, offset;
    };
    const Row rows[] = {
        {"in view", false, false, {300, 200}, true, {100, 100}, {200, 100}},
        // Outside the view the view is centred on it first.
        {"outside", false, false, {1500, 900}, true, {1100, 600}, {400, 300}},
        {"dead", true, false, {300, 200}, false, {100, 100}, {0, 0}},
        {"unconscious", false, true, {300, 200}, false, {100, 100}, {0, 0}},
    };
    for (const Row& row : rows) {
        KTEngine world(nullptr, 800, 600);
        // The level is large enough for plain centring: an 800 by 600 view centred on (1500, 900)
        // starts at (1500 - 400, 900 - 300) = (1100, 600), and its far edges at 1900 and 1200 stay
        // within the level.
        world.levelSize = QFGeoVector2D(2000, 1200);
        // From here the view spans x 100 to 900 and y 100 to 700, which holds (300, 200) but not
        // (1500, 900).
        world.SetViewPosition(QFGeoPoint2D(100, 100));
        auto* element = new TestElement(KTElementKind::Soldier);
        element->placed = true;
        element->at = row.at;
        element->dead = row.dead;
        element->unconscious = row.unconscious;
        world.AddElement(element, true, true, -1);
        // A countdown other than 0, so that the reset made by a successful follow can be seen.
        world.View().SetFollowCountdown(9);
        world.FollowElement(element->Id());
        EXPECT_EQ(world.View().FollowMode(), row.follows ? 1 : 0) << row.name;
        EXPECT_EQ(world.View().FollowedElement(), row.follows ? element->Id() : -1) << row.name;
        EXPECT_EQ(world.View().Position(), row.view) << row.name;
        if (!row.follows) continue;
        EXPECT_EQ(world.View().FollowScreenPoint(), row.offset) << row.name;
        EXPECT_EQ(world.View().FollowCountdown(), 0) << row.name;
        // The id -1 stands for no element and ends the following.
        world.FollowElement(-1);
        EXPECT_EQ(world.View().FollowMode(), 0) << row.name;
    }
}

TEST(KTEngineRegistry, SizeClassesAreTheLevelsTable)
{
    KTEngine world(nullptr, 800, 600);
    EXPECT_EQ(world.GetSizeClassCount(), 0);
    // The count is read from the grid's table, so entries added directly to the table raise it
    // from 0 to 2.
    world.Grid().SizeClassHalfExtents().Add(QFGeoPoint2D(8, 4));
    world.Grid().SizeClassHalfExtents().Add(QFGeoPoint2D(12, 6));
    EXPECT_EQ(world.GetSizeClassCount(), 2);
}

TEST(KTEngineRegistry, TheOptionsSwitchReachesEveryElement)
{
    KTEngine world(nullptr, 800, 600);
    std::vector<TestElement*> added;
    for (uint32_t kind : {KTElementKind::Effect, KTElementKind::Civilian, KTElementKind::Object}) {
        added.push_back(new TestElement(kind));
        world.AddElement(added.back(), true, true, -1);
    }
    // The value 0 differs from the 1 taken when no game data is installed, so finding it in the
    // elements shows that the argument itself reached them.
    EXPECT_TRUE(world.RefreshElementsConfig(0));
    for (TestElement* element : added) EXPECT_EQ(element->displaySwitch, 0) << element->Kind();
}

// After the options the world asks the game data for the player's switch itself; without the
// game data (a world on its own) the default switch is taken.
TEST(KTEngineRegistry, TheRefreshTakesThePlayersSwitchFromTheGameData)
{
    struct Row {
        bool installed;
        uint8_t configured;
        uint8_t taken;
    };
    const Row rows[] = {{true, 0, 0}, {true, 1, 1}, {true, 7, 7}, {false, 0, 1}};
    for (const Row& row : rows) {
        apptest::GameDataDouble data;
        data.graphics.elementDisplaySwitch = row.configured;
        KTServiceSet set;
        if (row.installed) set.gameData = &data;
        KTServiceScope scope(set);
        KTEngine world(nullptr, 800, 600);
        auto* element = new TestElement(KTElementKind::Civilian);
        world.AddElement(element, true, true, -1);
        EXPECT_TRUE(world.RefreshElementsConfig());
        EXPECT_EQ(element->displaySwitch, row.taken) << int(row.configured) << " installed " << row.installed;
    }
}

}  // namespace
