/*
 * Checks a linked list that is read by index through a cursor, which remembers where the last
 * access ended. The tests watch that cursor from outside: StepsWalked shows what an access cost,
 * CursorIndex where the cursor stands, and IsStale whether it can serve as a start. Numbers builds
 * lists whose item at index i is i * 10, so a walk that lands wrong shows in the value. Items
 * reads a list back through At and so moves the cursor itself; checks on the cursor have to come
 * before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QFLibNG/QFList.h"
#include "support/TestSupport.h"

namespace {

QFList<int> Numbers(int count)
{
    QFList<int> list;
    for (int i = 0; i < count; ++i) list.Append(i * 10);
    return list;
}

// The list can't be const here, as At moves the cursor and hands out a writable item. An empty
// list gives an empty vector without a call to At, so it raises no warning.
std::vector<int> Items(QFList<int>& list)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < list.Count(); ++i) out.push_back(list.At(static_cast<int32_t>(i)));
    return out;
}

}  // namespace

// Each access walks from the nearest of the first node, the cursor and the end; the steps
// taken show which start was chosen.
TEST(QFList, SeekToWalksFromTheNearestStart)
{
    QFList<int> list = Numbers(10);
    struct Access {
        int32_t index;
        uint64_t steps;
        const char* from;
    };
    // Each row starts with the cursor where the row before left it, so the rows can't be reordered
    // or dropped singly. With the cursor on 1, index 8 is reached from the end in 10 - 8 = 2 steps
    // instead of 7 forward.
    const Access accesses[] = {
        {5, 5, "stale: first node (5 <= 5)"}, {6, 1, "cursor forward"}, {6, 0, "cursor itself"},
        {1, 1, "first node (1 < 3)"},         {8, 2, "end (8 >= 5)"},   {4, 4, "cursor back (4 >= 4)"},
        {1, 1, "first node (1 < 2)"},         {6, 4, "end (6 >= 5)"},   {9, 1, "end, one step back (9 >= 7)"},
        {0, 0, "first node itself (0 < 5)"},
    };
    for (const Access& a : accesses) {
        const uint64_t before = list.StepsWalked();
        EXPECT_EQ(list.At(a.index), a.index * 10) << a.from;
        EXPECT_EQ(list.StepsWalked() - before, a.steps) << a.from;
        EXPECT_EQ(list.CursorIndex(), a.index);
        EXPECT_FALSE(list.IsStale());
    }
    // A change makes the cursor stale again: on 11 items, 6 <= 6 walks from the first node.
    list.Append(100);
    uint64_t before = list.StepsWalked();
    EXPECT_EQ(list.At(6), 60);
    EXPECT_EQ(list.StepsWalked() - before, 6u);
    list.Append(110);
    before = list.StepsWalked();
    EXPECT_EQ(list.At(7), 70);
    EXPECT_EQ(list.StepsWalked() - before, 5u);  // 12 items: 7 > 6, back from the end

    // A loop over every index costs one step per item.
    before = list.StepsWalked();
    // Walking from the first node for every index would cost 0 + 1 + ... + 11 = 66 steps on these
    // 12 items. The bound is 13, which needs the cursor to carry over from one index to the next.
    Items(list);
    EXPECT_LE(list.StepsWalked() - before, uint64_t(list.Count()) + 1);
}

TEST(QFList, FindFromEitherEndWithDuplicates)
{
    QFList<int> empty;
    EXPECT_EQ(empty.Find(1, 1), -1);
    EXPECT_TRUE(empty.IsStale());

    QFList<int> list;
    for (int v : {7, 3, 5, 3, 7}) list.Append(v);
    struct Case {
        int item;
        uint8_t fromFront;
        int32_t found;
    };
    // 3 stands at 1 and 3 and 7 at 0 and 4, so the index found tells which end the search began
    // at. The misses follow a hit on 5, so they also show that a miss drops a cursor that was
    // valid.
    const Case cases[] = {{3, 1, 1}, {3, 0, 3}, {7, 1, 0}, {7, 0, 4}, {5, 0, 2}, {9, 1, -1}, {9, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << (c.fromFront ? " from front" : " from back"));
        EXPECT_EQ(list.Find(c.item, c.fromFront), c.found);
        EXPECT_EQ(list.FoundIndex(), c.found);
        EXPECT_EQ(list.SoughtItem(), c.item);
        EXPECT_EQ(list.SearchedFromFront(), c.fromFront == 1);
        EXPECT_EQ(list.IsStale(), c.found < 0);
        if (c.found >= 0) {
            // The cursor stands on the match: reading it costs no step.
            EXPECT_EQ(list.CursorIndex(), c.found);
            const uint64_t before = list.StepsWalked();
            EXPECT_EQ(list.At(c.found), c.item);
            EXPECT_EQ(list.StepsWalked(), before);
        }
    }
    // After a miss the next access walks as on a stale list, and lands right.
    list.Find(9, 1);
    EXPECT_EQ(list.At(3), 3);
}

TEST(QFList, EveryChangeMakesTheCursorStale)
{
    struct Case {
        const char* name;
        std::function<void(QFList<int>&)> change;
        std::vector<int> after;
        bool stale;
        int32_t cursor;  // checked when not stale
    };
    // AddUnique of 20 adds nothing and leaves the cursor on the match at 2. Swap keeps the cursor
    // usable too: after Swap(3, 1) it stands on the first index given, 3.
    const std::vector<Case> cases = {
        {"Append", [](QFList<int>& l) { l.Append(99); }, {0, 10, 20, 30, 99}, true, 0},
        {"PushFront", [](QFList<int>& l) { l.PushFront(99); }, {99, 0, 10, 20, 30}, true, 0},
        {"InsertAt 0", [](QFList<int>& l) { l.InsertAt(99, 0); }, {99, 0, 10, 20, 30}, true, 0},
        {"InsertAt 2", [](QFList<int>& l) { l.InsertAt(99, 2); }, {0, 10, 99, 20, 30}, true, 0},
        {"InsertAt count", [](QFList<int>& l) { l.InsertAt(99, 4); }, {0, 10, 20, 30, 99}, true, 0},
        {"AddUnique new", [](QFList<int>& l) { l.AddUnique(99); }, {0, 10, 20, 30, 99}, true, 0},
        {"AddUnique present", [](QFList<int>& l) { l.AddUnique(20); }, {0, 10, 20, 30}, false, 2},
        {"RemoveAt", [](QFList<int>& l) { l.RemoveAt(1); }, {0, 20, 30}, true, 0},
        {"Clear", [](QFList<int>& l) { l.Clear(); }, {}, true, 0},
        {"Swap", [](QFList<int>& l) { l.Swap(3, 1); }, {0, 30, 20, 10}, false, 3},
        {"Swap same", [](QFList<int>& l) { l.Swap(2, 2); }, {0, 10, 20, 30}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFList<int> list = Numbers(4);
        list.At(2);
        ASSERT_FALSE(list.IsStale());
        c.change(list);
        // These checks come before Items, whose At calls would make a stale cursor valid again.
        EXPECT_EQ(list.IsStale(), c.stale);
        if (!c.stale) {
            EXPECT_EQ(list.CursorIndex(), c.cursor);
        }
        EXPECT_EQ(list.Count(), c.after.size());
        EXPECT_EQ(Items(list), c.after);
    }
}

TEST(QFList, OutOfRangeIndexIsRefused)
{
    QFList<int*> empty;
    {
        testsupport::CollectWarnings w;
        EXPECT_EQ(empty.At(0), nullptr);
        EXPECT_EQ(w.texts, std::vector<std::string>{"Index 0 is out of range (count 0)"});
    }

    QFList<int> list = Numbers(3);
    testsupport::CollectWarnings w;
    struct Case {
        const char* name;
        std::function<bool(QFList<int>&)> call;
    };
    // With 3 items the valid indexes are 0 to 2, but InsertAt also takes 3, the place after the
    // last, so 4 is its first refused index above. Swap must refuse a bad index in either
    // argument.
    const std::vector<Case> cases = {
        {"SeekTo -1", [](QFList<int>& l) { return l.SeekTo(-1); }},
        {"SeekTo count", [](QFList<int>& l) { return l.SeekTo(3); }},
        {"RemoveAt count", [](QFList<int>& l) { return l.RemoveAt(3); }},
        {"InsertAt count + 1", [](QFList<int>& l) { return l.InsertAt(5, 4); }},
        {"InsertAt -1", [](QFList<int>& l) { return l.InsertAt(5, -1); }},
        {"Swap second", [](QFList<int>& l) { return l.Swap(0, 3); }},
        {"Swap first", [](QFList<int>& l) { return l.Swap(-2, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the size below counts the warnings of one call.
        w.texts.clear();
        EXPECT_FALSE(c.call(list));
        EXPECT_EQ(w.texts.size(), 1u);
        EXPECT_EQ(Items(list), (std::vector<int>{0, 10, 20}));
    }
    // At hands out a spare item; writing through it leaves the list alone.
    list.At(7) = 55;
    // The 55 just written must not show here: the spare item reads 0 again when it is handed out
    // for the next bad index.
    EXPECT_EQ(list.At(-1), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 10, 20}));
}

TEST(QFList, CopiesAreIndependent)
{
    QFList<int> a = Numbers(3);
    QFList<int> b(a);
    b.At(1) = 5;
    a = b;
    // If the assignment had made the lists share nodes, this item would turn up in b as well.
    a.Append(1);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 5, 20, 1}));
    EXPECT_EQ(Items(b), (std::vector<int>{0, 5, 20}));
}
