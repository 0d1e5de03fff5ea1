// The buckets of elements by place: every point has a cell, the placements tell them of their
// moves, and what they hand out comes by order.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "PlacementTestSetup.h"
#include "game/level/KTPlacementBuckets.h"

using leveltest::StandInElement;

namespace {

std::vector<int32_t> Ids(const std::vector<KTPlacementElement*>& elements)
{
    std::vector<int32_t> ids;
    for (KTPlacementElement* e : elements) ids.push_back(e->ElementId());
    return ids;
}

std::vector<int32_t> Near(const KTPlacementBuckets& buckets, const QFGeoBoundingBox2D& box)
{
    std::vector<KTPlacementElement*> out;
    buckets.Collect(box, out);
    return Ids(out);
}

// Points anywhere, the level's inside or not, are found by a box that holds them; a box away
// from them does not read their cell.
TEST(KTPlacementBuckets, EveryPointIsFoundByABoxThatHoldsIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    struct Row {
        const char* name;
        QFGeoPoint2D at;
        QFGeoBoundingBox2D holding;
        bool farBoxFindsIt;
    };
    const Row rows[] = {
        {"inside", {100, 100}, {90, 90, 110, 110}, false},
        {"on a cell's edge", {128, 64}, {128, 64, 128, 64}, false},
        {"on the level's far edge", {640, 512}, {630, 500, 650, 520}, false},
        {"left of the level", {-300, 100}, {-310, 90, -290, 110}, false},
        {"below the level", {100, 9000}, {90, 8990, 110, 9010}, false},
        {"far beyond", {huge, -huge}, {huge, -huge, huge, -huge}, false},
        // Not a number lies in no box, but it must be filed somewhere: the first cell.
        {"not a number", {nan, nan}, {-1000, -1000, 1000, 1000}, false},
    };
    for (const Row& row : rows) {
        KTPlacementBuckets buckets;
        buckets.Resize(640, 512);
        StandInElement e(7, 3, row.at);
        buckets.Add(e, 0);
        const std::vector<int32_t> found = Near(buckets, row.holding);
        EXPECT_EQ(found, std::vector<int32_t>{7}) << row.name;
        EXPECT_EQ(!Near(buckets, QFGeoBoundingBox2D(300, 300, 310, 310)).empty(), row.farBoxFindsIt)
            << row.name;
        buckets.Remove(e);
    }
}

TEST(KTPlacementBuckets, APlacementTellsItsMovesUntilItIsTakenOut)
{
    KTPlacementBuckets buckets;
    buckets.Resize(1024, 1024);
    StandInElement a(1, 3, QFGeoPoint2D(10, 10)), b(2, 3, QFGeoPoint2D(500, 500));
    buckets.Add(a, 1);
    buckets.Add(b, 0);
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D()), (std::vector<int32_t>{2, 1}))
        << "an invalid box: all, by order";
    a.placement.MoveBy(QFGeoVector2D(490, 490));
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D(490, 490, 510, 510)), (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(Near(buckets, QFGeoBoundingBox2D(0, 0, 60, 60)).empty());
    buckets.SetOrder(a, 0);
    buckets.SetOrder(b, 1);
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D(490, 490, 510, 510)), (std::vector<int32_t>{1, 2}));

    // A copy of a placement is not followed; the original still is.
    KTPositionInterface copy = a.placement;
    EXPECT_EQ(copy.tracking.tracker, nullptr);
    EXPECT_EQ(a.placement.tracking.tracker, &buckets);

    buckets.Remove(a);
    EXPECT_EQ(a.placement.tracking.tracker, nullptr);
    a.placement.SetMapPoint(QFGeoPoint2D(20, 20));
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D()), (std::vector<int32_t>{2}));
    // Taken in again, it is filed where it is now, in the entry the last one left.
    buckets.Add(a, 5);
    EXPECT_EQ(buckets.Count(), 2u);
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D(0, 0, 60, 60)), (std::vector<int32_t>{1}));
    // Adding it again only gives it the order.
    buckets.Add(a, 0);
    EXPECT_EQ(buckets.Count(), 2u);
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D()), (std::vector<int32_t>{1, 2}));
}

// The world learns the level's size after its first elements: a new size files them again.
TEST(KTPlacementBuckets, ANewSizeFilesEveryElementAgain)
{
    KTPlacementBuckets buckets;
    std::vector<std::unique_ptr<StandInElement>> elements;
    for (int32_t i = 0; i < 20; ++i) {
        elements.push_back(
            std::make_unique<StandInElement>(i, 3, QFGeoPoint2D(i * 50.0f, 1000.0f - i * 50.0f)));
        buckets.Add(*elements.back(), static_cast<uint32_t>(i));
    }
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D(0, 0, 1, 1)).size(), 20u) << "no size yet: one cell";
    buckets.Resize(1000, 1000);
    EXPECT_TRUE(buckets.Covers(1000, 1000));
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D(240, 740, 260, 760)), (std::vector<int32_t>{5}));
    elements[5]->placement.SetMapPoint(QFGeoPoint2D(900, 100));
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D(890, 90, 910, 110)), (std::vector<int32_t>{5, 18}));
    // A level of no usable size is one cell, made once.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    buckets.Resize(nan, -5);
    EXPECT_TRUE(buckets.Covers(nan, -5));
    EXPECT_EQ(Near(buckets, QFGeoBoundingBox2D(0, 0, 1, 1)).size(), 20u);
    for (auto& e : elements) buckets.Remove(*e);
    EXPECT_EQ(buckets.Count(), 0u);
}

}  // namespace

namespace {

// What the buckets keep of an element: the world point its placement last told them.
KTPlacementBuckets::Filed Kept(const KTPlacementBuckets& buckets, int32_t id)
{
    std::vector<KTPlacementBuckets::Filed> all;
    buckets.CollectUnordered(QFGeoBoundingBox2D(), all);
    for (const KTPlacementBuckets::Filed& filed : all)
        if (filed.element->ElementId() == id) return filed;
    ADD_FAILURE() << "element " << id << " is not filed";
    return {};
}

}  // namespace

// Every way a placement's world point changes reaches the cell that keeps it, in the cell it
// moved to or in the one it stayed in.
TEST(KTPlacementBuckets, ACellKeepsTheWorldPointItsPlacementLastTold)
{
    struct Move {
        const char* name;
        void (*apply)(KTPositionInterface&);
        QFVector3 world;
    };
    const Move moves[] = {
        {"a world point written, then the frames worked out",
         [](KTPositionInterface& p) {
             p.worldPosition = QFVector3(100, 340, 40);
             p.placementFlags = KTPlacementValid::World;
             p.Update();
         },
         QFVector3(100, 340, 40)},
        {"a height change that keeps the cell",
         [](KTPositionInterface& p) {
             p.worldPosition = QFVector3(12, 14, 3);
             p.placementFlags = KTPlacementValid::World;
             p.Update();
         },
         QFVector3(12, 14, 3)},
        {"a map point set, the world point worked out from it",
         [](KTPositionInterface& p) {
             p.SetMapPoint(QFGeoPoint2D(700, 200));
             p.Update();
         },
         QFVector3(700, 200, 0)},
        {"a map move, the world point refreshed",
         [](KTPositionInterface& p) {
             p.MoveBy(QFGeoVector2D(5, 0));
             p.RefreshPlacement();
         },
         QFVector3(15, 10, 0)},
        {"the fields put back by hand and told",
         [](KTPositionInterface& p) {
             p.worldPosition = QFVector3(300, 330, 30);
             p.mapPosition = QFGeoPoint2D(300, 300);
             p.TellTracker();
         },
         QFVector3(300, 330, 30)},
    };
    for (const Move& move : moves) {
        KTPlacementBuckets buckets;
        buckets.Resize(1024, 1024);
        StandInElement e(1, 3, QFGeoPoint2D(10, 10));
        buckets.Add(e, 0);
        move.apply(e.placement);
        const KTPlacementBuckets::Filed kept = Kept(buckets, 1);
        EXPECT_EQ(kept.kind, 3u) << move.name;
        EXPECT_EQ(kept.placement, &e.placement) << move.name;
        EXPECT_EQ(kept.world.x, move.world.x) << move.name;
        EXPECT_EQ(kept.world.y, move.world.y) << move.name;
        EXPECT_EQ(kept.world.z, move.world.z) << move.name;
        EXPECT_EQ(e.placement.worldPosition.z, move.world.z) << move.name;
        buckets.Remove(e);
    }
}

// The heights told bound every filed world point: a move widens the range and never narrows
// it, and new cells make it again from where the elements stand.
TEST(KTPlacementBuckets, TheHeightRangeBoundsEveryPointToldSinceTheCellsWereMade)
{
    KTPlacementBuckets buckets;
    buckets.Resize(1024, 1024);
    float low = 0, high = 0;
    EXPECT_FALSE(buckets.HeightRange(low, high)) << "nothing filed";
    StandInElement a(1, 3, QFGeoPoint2D(10, 10)), b(2, 3, QFGeoPoint2D(500, 500));
    const auto lift = [](StandInElement& e, float z) {
        KTPositionInterface& p = e.placement;
        p.worldPosition = QFVector3(p.worldPosition.x, p.worldPosition.y, z);
        p.placementFlags = KTPlacementValid::World;
        p.Update();
    };
    lift(a, 10);
    lift(b, 50);
    buckets.Add(a, 0);
    buckets.Add(b, 1);
    ASSERT_TRUE(buckets.HeightRange(low, high));
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 50);
    lift(b, 200);
    lift(b, 20);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    lift(a, nan);
    ASSERT_TRUE(buckets.HeightRange(low, high));
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 200) << "a move down leaves the bound where it was";
    lift(a, -5);
    buckets.Resize(2048, 2048);
    ASSERT_TRUE(buckets.HeightRange(low, high));
    EXPECT_EQ(low, -5);
    EXPECT_EQ(high, 20);
    buckets.Remove(a);
    buckets.Remove(b);
}
