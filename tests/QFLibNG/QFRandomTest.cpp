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
    EXPECT_GT(distinct.size(), 900u);
    QFSeedRandom(1235);
    EXPECT_NE(QFRandom(), first[0]);
}

TEST(QFRandom, ReachesBothEndsOfTheRange)
{
    QFSeedRandom(7);
    int32_t low = QF_RAND_MAX, high = 0;
    for (int i = 0; i < 200000; ++i) {
        const int32_t v = QFRandom();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 10);
    EXPECT_GT(high, QF_RAND_MAX - 10);
}
