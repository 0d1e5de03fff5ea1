/*
 * Checks QFVector's list operations together with the search result it remembers. Find records the
 * item, direction and index and clears a stale flag, which later changes to the list set again. Of
 * builds the vectors through Add, and Items copies them into a std::vector for comparison.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QFLibNG/QFVector.h"
#include "support/TestSupport.h"

namespace {

QFVector<int> Of(std::initializer_list<int> values)
{
    QFVector<int> v;
    for (int x : values) v.Add(x);
    return v;
}

std::vector<int> Items(const QFVector<int>& v)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < v.Count(); ++i) out.push_back(v.At(i));
    return out;
}

}  // namespace

TEST(QFVector, FindFromEitherEndAndAMissLeavesTheFlagClear)
{
    QFVector<int> empty;
    EXPECT_EQ(empty.Find(1, 1), -1);
    EXPECT_EQ(empty.Find(1, 0), -1);
    EXPECT_FALSE(empty.IsStale());

    QFVector<int> v = Of({7, 3, 5, 3, 7});
    struct Case {
        int item;
        uint8_t fromFront;
        int32_t found;
    };
    // The duplicates tell the directions apart: 3 is found at index 1 from the front and at 3 from
    // the back, still counted from the front.
    const Case cases[] = {{3, 1, 1}, {3, 0, 3}, {7, 1, 0}, {7, 0, 4}, {5, 0, 2}, {9, 1, -1}, {9, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << (c.fromFront ? " from front" : " from back"));
        // Adding and removing an item keeps the values but sets the flag, which the previous
        // round's Find had cleared.
        v.Add(0);  // a change before each search
        v.RemoveAt(v.Count() - 1);
        ASSERT_TRUE(v.IsStale());
        EXPECT_EQ(v.Find(c.item, c.fromFront), c.found);
        EXPECT_EQ(v.FoundIndex(), c.found);
        EXPECT_EQ(v.SoughtItem(), c.item);
        EXPECT_EQ(v.SearchedFromFront(), c.fromFront == 1);
        EXPECT_FALSE(v.IsStale());
    }
}

TEST(QFVector, ChangesSetTheStaleFlag)
{
    struct Case {
        const char* name;
        std::function<void(QFVector<int>&)> change;
        std::vector<int> after;
        bool stale;
    };
    const QFVector<int> none;
    const QFVector<int> two = Of({8, 9});
    // The flag follows the call, not the outcome: appending an empty list sets it, while SetAt
    // replaces the item found at index 1 and leaves it clear. A self-insertion reads the source as
    // it was before the call, so 1, 2, 3 put into itself at 1 gives 1, 1, 2, 3, 2, 3.
    const std::vector<Case> cases = {
        {"Add", [](QFVector<int>& v) { v.Add(4); }, {1, 2, 3, 4}, true},
        {"Insert 0", [](QFVector<int>& v) { v.Insert(4, 0); }, {4, 1, 2, 3}, true},
        {"Insert count", [](QFVector<int>& v) { v.Insert(4, 3); }, {1, 2, 3, 4}, true},
        {"RemoveAt", [](QFVector<int>& v) { v.RemoveAt(0); }, {2, 3}, true},
        {"Clear", [](QFVector<int>& v) { v.Clear(); }, {}, true},
        {"Append empty", [&](QFVector<int>& v) { v.Append(none); }, {1, 2, 3}, true},
        {"InsertListAt empty", [&](QFVector<int>& v) { v.InsertListAt(none, 1); }, {1, 2, 3}, true},
        {"Append", [&](QFVector<int>& v) { v.Append(two); }, {1, 2, 3, 8, 9}, true},
        {"InsertListAt 0", [&](QFVector<int>& v) { v.InsertListAt(two, 0); }, {8, 9, 1, 2, 3}, true},
        {"InsertListAt 2", [&](QFVector<int>& v) { v.InsertListAt(two, 2); }, {1, 2, 8, 9, 3}, true},
        {"InsertListAt count", [&](QFVector<int>& v) { v.InsertListAt(two, 3); }, {1, 2, 3, 8, 9}, true},
        {"Append itself", [](QFVector<int>& v) { v.Append(v); }, {1, 2, 3, 1, 2, 3}, true},
        {"InsertListAt itself", [](QFVector<int>& v) { v.InsertListAt(v, 1); }, {1, 1, 2, 3, 2, 3}, true},
        {"assignment", [&](QFVector<int>& v) { v = two; }, {8, 9}, true},
        {"SetAt", [](QFVector<int>& v) { v.SetAt(1, 7); }, {1, 7, 3}, false},
        {"At", [](QFVector<int>& v) { v.At(2); }, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFVector<int> v = Of({1, 2, 3});
        // The Add calls in Of leave the flag set, so this search has to clear it first.
        v.Find(2, 1);
        ASSERT_FALSE(v.IsStale());
        c.change(v);
        EXPECT_EQ(v.IsStale(), c.stale);
        EXPECT_EQ(Items(v), c.after);
    }
    QFVector<int> copy(two);
    EXPECT_TRUE(copy.IsStale());
    EXPECT_EQ(Items(copy), (std::vector<int>{8, 9}));
}

TEST(QFVector, OutOfRangeIndexIsRefused)
{
    testsupport::CollectWarnings collected;
    const std::vector<std::string>& warnings = collected.texts;
    QFVector<int*> pointers;
    EXPECT_EQ(pointers.At(0), nullptr);

    QFVector<int> v = Of({1, 2, 3});
    const QFVector<int> two = Of({8, 9});
    EXPECT_FALSE(v.SetAt(3, 0));
    EXPECT_FALSE(v.RemoveAt(3));
    EXPECT_FALSE(v.Insert(0, 4));
    EXPECT_FALSE(v.InsertListAt(two, 4));
    // Writing through the returned reference touches no item, and the next bad read gives 0 again.
    v.At(5) = 77;  // the spare item, not the vector's
    EXPECT_EQ(v.At(3), 0);
    EXPECT_EQ(Items(v), (std::vector<int>{1, 2, 3}));
    // Each refused call warns once, in order, so entry 3 is the Insert at 4; index 3, the count,
    // would have been accepted.
    ASSERT_EQ(warnings.size(), 7u);
    EXPECT_EQ(warnings[0], "Index 0 is out of range (count 0)");
    EXPECT_EQ(warnings[3], "Index 4 is out of range (count 3)");
}
