// The frame pool against a byte map of its blocks, the frame statistics line and the dump of
// the first dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "SpriteBankFixture.h"

namespace {

TEST(FramePool, ANewPoolIsOneFreeBlock)
{
    KTFramePool pool;
    EXPECT_EQ(pool.GetBlockBytes(), 2097152u);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    // The whole block of 2^21 bytes is filed in class 16, the same class as a size of 2^21 - 1.
    ASSERT_EQ(pool.FreeList(16).size(), 1u);
    EXPECT_EQ(pool.FreeList(16)[0].size, 2097152u);
    // From 32 bytes up, each class covers a doubling: 32 to 63 is class 1 and 64 to 127 is class
    // 2, which is where 100 falls.
    EXPECT_EQ(KTFramePool::SizeClass(31), 0u);
    EXPECT_EQ(KTFramePool::SizeClass(32), 1u);
    EXPECT_EQ(KTFramePool::SizeClass(100), 2u);
    EXPECT_EQ(KTFramePool::SizeClass(2097151), 16u);
}

TEST(FramePool, SplitsFilesTheRemainderAndAnExactFitTakesTheWholeEntry)
{
    KTFramePool pool;
    uint8_t* a = pool.Allocate(100);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(pool.UsedList(2).size(), 1u);
    EXPECT_EQ(pool.FreeList(16).at(0).size, 2097152u - 100);
    EXPECT_EQ(pool.BlockSplits(0), 1);
    // An odd size rounds up: the remainder starts where the used entry ends.
    uint8_t* b = pool.Allocate(33);
    // Allocations are cut from the front of the free entry, so the second starts right after the
    // first 100 bytes. With 33 rounded up to 34, the rest begins at 134.
    EXPECT_EQ(b, a + 100);
    EXPECT_EQ(pool.FreeList(16).at(0).address, a + 134);
    // The freed 34 bytes stay an entry of their own instead of joining the free space behind them
    // at once; that is left to Compact. This is why the next request for 34 gets the same address.
    ASSERT_TRUE(pool.Free(b, 34));
    uint8_t* c = pool.Allocate(34);
    EXPECT_EQ(c, b) << "the freed entry fits exactly";
    EXPECT_EQ(pool.BlockSplits(0), 1) << "no remainder, no split";
    EXPECT_FALSE(pool.Free(a + 1, 100)) << "not an address in use";
    // 4000 points to class 7 while the entry is in class 2, so the size is a hint for where to
    // look first and not a condition.
    EXPECT_TRUE(pool.Free(a, 4000)) << "a wrong hint searches every class";
    EXPECT_EQ(pool.Allocate(0), nullptr);
    // A request for exactly one block's bytes is refused too, although an empty block has that
    // much room.
    EXPECT_EQ(pool.Allocate(2097152), nullptr);
    EXPECT_EQ(pool.BlockCount(), 1u) << "refused requests add no block";
}

TEST(FramePool, RandomRunsNeverOverlapAndCompactBackToOneEntryPerBlock)
{
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        KTFramePool pool;
        std::map<uint8_t*, uint32_t> live;  // address -> requested size
        auto blockOf = [&](const uint8_t* p) {
            for (uint32_t b = 0; b < pool.BlockCount(); ++b)
                if (p >= pool.BlockAddress(b) && p < pool.BlockAddress(b) + KTFramePool::BlockBytes)
                    return int(b);
            return -1;
        };
        // This map is kept apart from the pool's own lists, so an error in those lists cannot hide
        // itself.
        std::map<int, std::vector<uint8_t>> owner;  // per block: 1 where a live allocation lies
        auto mark = [&](uint8_t* p, uint32_t n, uint8_t v) {
            const int b = blockOf(p);
            ASSERT_GE(b, 0);
            std::vector<uint8_t>& map = owner[b];
            // The first call for a block fills its map with zeros; later calls change nothing.
            map.resize(KTFramePool::BlockBytes);
            const size_t at = size_t(p - pool.BlockAddress(uint32_t(b)));
            ASSERT_LE(at + n, map.size());
            const auto begin = map.begin() + long(at), end = begin + long(n);
            // No byte may already have the value about to be written. Marking with 1 finds a byte
            // given out twice, and marking with 0 finds one that was not in use.
            ASSERT_TRUE(std::none_of(begin, end, [v](uint8_t byte) { return byte == v; }))
                << "seed " << seed << ": bytes given out twice or freed twice";
            std::fill(begin, end, v);
        };
        for (int step = 0; step < 1000; ++step) {
            const uint32_t r = rng() % 10;
            // Six steps in ten allocate, three free and one compacts. With nothing live the step
            // allocates whatever was drawn, because the free branch takes a remainder by
            // live.size().
            if (r < 6 || live.empty()) {
                // About one request in eight may be as large as 200,000 bytes, which makes the
                // pool need more than one block.
                const uint32_t n = rng() % 8 == 0 ? 1 + rng() % 200000 : 1 + rng() % 3000;
                uint8_t* p = pool.Allocate(n);
                ASSERT_NE(p, nullptr);
                mark(p, n + (n & 1), 1);
                live[p] = n;
            } else if (r < 9) {
                auto it = std::next(live.begin(), long(rng() % live.size()));
                mark(it->first, it->second + (it->second & 1), 0);
                // The hint is either 0 or the size as requested, before rounding. That size can
                // lie a class lower than the entry: 31 is class 0, but the 32 bytes handed out are
                // class 1. Free must find the entry in both cases.
                ASSERT_TRUE(pool.Free(it->first, rng() % 2 ? it->second : 0));
                live.erase(it);
            } else {
                pool.Compact();
            }
            uint32_t used = 0;
            for (const auto& [p, n] : live) used += n + (n & 1);
            ASSERT_EQ(pool.GetUsedBytes(), used);
            uint32_t free = 0;
            for (uint32_t c = 0; c < KTFramePool::ClassCount; ++c)
                for (const KTFramePool::Entry& e : pool.FreeList(c)) free += e.size;
            // Used and free bytes together must fill the blocks exactly after each step, so a
            // split, free or merge that loses or doubles bytes shows up at once.
            ASSERT_EQ(used + free, pool.GetBlockBytes()) << "seed " << seed << " step " << step;
        }
        for (const auto& [p, n] : live) ASSERT_TRUE(pool.Free(p, n));
        pool.Compact();
        // With nothing in use, neighbouring entries must merge until each block is one free entry
        // again. Blocks stay with the pool when they become empty.
        EXPECT_EQ(pool.GetFreeEntryCount(), pool.BlockCount()) << "seed " << seed;
        EXPECT_EQ(pool.Compact(), 0u) << "nothing left to merge";
        EXPECT_GT(pool.BlockCount(), 1u) << "the runs grow the pool";
    }
}

class FrameReports : public spritetest::SpriteBankTest {};

TEST_F(FrameReports, TheStatisticsLineCountsPagedAndNonPagedFrames)
{
    const fixtures::SpriteBank bank = fixtures::DemoSpriteBank();
    KTFrameHolder& h = Load(bank);
    uint32_t bytes = 0;
    for (const fixtures::BankFrame& f : bank.frames) bytes += uint32_t(f.data.size() * 2);
    auto line = [&] {
        {
            // The inner scope ends the file object's life before the text is read back, so that
            // what was written has reached the disk.
            QFFile file;
            EXPECT_EQ(file.Open("stats.txt", QFFile::ModeWrite), 0);
            EXPECT_TRUE(h.WriteStatistics(file));
        }
        return testsupport::ReadFile(dir.Path() / "stats.txt");
    };
    // The line holds count and bytes of the frames without data in memory, then the same for those
    // with data. Before the first fetch all frames are in the first pair.
    EXPECT_EQ(line(), std::to_string(bank.frames.size()) + ";" + std::to_string(bytes) + ";0;0\n");
    h.GetFramePixels(0);
    const uint32_t first = uint32_t(bank.frames[0].data.size() * 2);
    // Fetching frame 0 moves it from the first pair to the second, and the totals stay the same.
    EXPECT_EQ(line(), std::to_string(bank.frames.size() - 1) + ";" + std::to_string(bytes - first) + ";1;" +
                          std::to_string(first) + "\n");
    KTFrameStatistics s;
    EXPECT_TRUE(h.ComputeStatistics(s));
    EXPECT_EQ(s.values[0], 0u) << "a bank frame has a source";
    EXPECT_EQ(s.values[5 + 17 + 16], 1u) << "the pool's free block";
}

TEST_F(FrameReports, TheDumpWritesTheFirstDictionarySixteenValuesALine)
{
    fixtures::SpriteBank bank;
    // Twenty values are five entries of four colours, and also one full line of sixteen plus a
    // short one of four.
    bank.groups = {std::vector<uint16_t>(20)};
    for (uint16_t i = 0; i < 20; ++i) bank.groups[0][i] = uint16_t(0x100 + i);
    Load(bank).DumpDictionary();
    std::string expected = "Default dictionary\n";
    for (int i = 0; i < 20; ++i) {
        char cell[8];
        std::snprintf(cell, sizeof cell, "%04x ", 0x100 + i);
        expected += cell;
        // The break comes after the sixteenth value and after the last, so the short line is ended
        // as well.
        if (i == 15 || i == 19) expected += "\n";
    }
    EXPECT_EQ(testsupport::ReadFile(dir.Path() / "dump.txt"), expected);
}

}  // namespace
