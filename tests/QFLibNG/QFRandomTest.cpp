/*
 * Seeds the generator and draws from it to hold three promises: one seed repeats one sequence, the
 * numbers fill the fifteen-bit range, and the first numbers of two seeds are fixed. QFSeedRandom
 * restarts a state that outlives a test, so each test seeds before it draws.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "QFLibNG/QFRandom.h"

TEST(QFRandom, SameSeedSameSequenceWithinTheFifteenBitRange)
{
    QFSeedRandom(1234);
    std::vector<int32_t> first;
    for (int i = 0; i < 1000; ++i) first.push_back(QFRandom());
    QFSeedRandom(1234);
    std::set<int32_t> distinct;
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = QFRandom();
        EXPECT_EQ(v, first[size_t(i)]);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, QF_RAND_MAX);
        distinct.insert(v);
    }
    // Some repeats among 1000 draws are normal, so the bound is 900; a stuck generator or a short
    // cycle falls below it.
    EXPECT_GT(distinct.size(), 900u);
    QFSeedRandom(1235);
    EXPECT_NE(QFRandom(), first[0]);
}

TEST(QFRandom, ReachesBothEndsOfTheRange)
{
    QFSeedRandom(7);
    // Each bound starts at the opposite end of the range, so the first draw replaces both.
    int32_t low = QF_RAND_MAX, high = 0;
    for (int i = 0; i < 200000; ++i) {
        const int32_t v = QFRandom();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 10);
    EXPECT_GT(high, QF_RAND_MAX - 10);
}

// The sequence itself is pinned: games replayed from one seed depend on every number, so a
// different multiplier or increment, or other bits of the state, must fail here.
TEST(QFRandom, FirstOutputsForASeedArePinned)
{
    struct Case {
        uint32_t seed;
        std::vector<int32_t> first;
    } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}},
        {1234, {4068, 213, 12761, 8758, 23056}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        QFSeedRandom(c.seed);
        std::vector<int32_t> drawn;
        for (size_t i = 0; i < c.first.size(); ++i) drawn.push_back(QFRandom());
        EXPECT_EQ(drawn, c.first);
    }
}
