#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "WorldFixture.h"

using namespace worldtest;

namespace {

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
        KTEngine world(nullptr, 800, 600);
        auto* element = new TestElement(row.kind);
        world.AddElement(element, true, true, -1);
        auto has = [&](const std::vector<int32_t>& list) {
            return !list.empty() && list[0] == element->Id();
        };
        EXPECT_EQ(has(world.Actors()), row.actor) << row.kind;
        EXPECT_EQ(has(world.PlayerCharacters()), row.pc) << row.kind;
        EXPECT_EQ(has(world.Npcs()), row.npc) << row.kind;
        EXPECT_EQ(has(world.Soldiers()), row.soldier) << row.kind;
        EXPECT_EQ(has(world.Mobiles()), row.mobile) << row.kind;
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
    EXPECT_EQ(first->team, 0);
    EXPECT_EQ(second->team, 1);
    world.RemoveElement(first, false, false);
    delete first;
    EXPECT_EQ(second->team, 1);
}

TEST(KTEngineRegistry, MobileBringsItsPartsIntoTheElementListOnly)
{
    KTEngine world(nullptr, 800, 600);
    auto* mobile = new TestElement(KTElementKind::Mobile);
    for (int i = 0; i < 3; ++i) mobile->parts.push_back(new TestElement(KTElementKind::Effect));
    world.AddElement(mobile, true, true, -1);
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
    world.AddElement(a, false, true, 0);
    EXPECT_EQ(world.Elements()[0], a);
    EXPECT_EQ(world.FindById(c->Id()), c);
    EXPECT_EQ(world.FindById(99), nullptr);
    world.Update();  // all at depth 0: the step's sort keeps id order
    EXPECT_EQ(world.ElementAtSavedIndex(0), a);
    EXPECT_EQ(world.ElementAtSavedIndex(2), c);
    EXPECT_EQ(world.ElementAtSavedIndex(3), nullptr);
}

TEST(KTEngineRegistry, DisplayListEqualsAStableSortOfTheInsertions)
{
    QFSeedRandom(1234);
    KTEngine world(nullptr, 800, 600);
    std::vector<KTWorldElement*> added;
    for (int i = 0; i < 300; ++i) {
        // Few depths, so that ties are common.
        auto* element = new TestElement(KTElementKind::Effect, static_cast<float>(QFRandom() % 13));
        added.push_back(element);
        world.AddElement(element, false, true, -1);
    }
    std::vector<KTWorldElement*> expected(added);
    std::stable_sort(expected.begin(), expected.end(),
                     [](KTWorldElement* a, KTWorldElement* b) { return a->GetDepth() < b->GetDepth(); });
    EXPECT_EQ(world.DisplayList(), expected);
    // Removal takes out every entry equal to the element.
    world.RemoveFromDisplayList(expected[5]);
    EXPECT_EQ(std::count(world.DisplayList().begin(), world.DisplayList().end(), expected[5]), 0);
    EXPECT_EQ(world.DisplayList().size(), 299u);
}

}  // namespace
