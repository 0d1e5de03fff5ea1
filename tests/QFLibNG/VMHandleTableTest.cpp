/*
 * Checks that ids lead back to their pointers until removal, with 0 standing for null.
 */
#include <gtest/gtest.h>

#include "QFLibNG/VMHandleTable.h"

TEST(VMHandleTable, IdsResolveUntilRemovedAndAreNeverReused)
{
    int a = 1, b = 2;
    VMHandleTable<int> table;
    EXPECT_EQ(table.Add(nullptr), 0u);
    const uint32_t ia = table.Add(&a);
    EXPECT_NE(ia, 0u);
    EXPECT_EQ(table.Get(ia), &a);
    table.Remove(ia);
    // Added straight after the removal, when a table that recycled ids would be likeliest to hand
    // out ia again.
    const uint32_t ib = table.Add(&b);
    EXPECT_NE(ib, ia);
    EXPECT_EQ(table.Get(ia), nullptr);  // a stale script value finds nothing
    EXPECT_EQ(table.Get(ib), &b);
    EXPECT_EQ(table.Get(0), nullptr);
}
