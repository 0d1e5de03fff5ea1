// The blocks of sequences and elements: each thread keeps those it frees, so threads that
// delete each other's elements at once, and take blocks at once, never get one block twice,
// and what lives in a block is what was put there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequencePool.h"

namespace {

using Elements = std::vector<std::unique_ptr<KTSequenceElement>>;
using Sequences = std::vector<std::unique_ptr<KTSequence>>;

// Elements of two kinds (two block sizes) and sequences holding one each, numbered by their
// group. The element numbers are the game thread's: one thread makes elements at a time.
void Make(Elements& made, Sequences& sequences, int32_t first)
{
    for (int32_t i = 0; i < 1500; ++i) {
        if (i % 2)
            made.push_back(std::make_unique<KTSequenceElement>(first + i, 20, -1));
        else
            made.push_back(std::make_unique<KTSequenceElementMovement>(first + i, 1, -1, 0u, 1.0f));
        if (i % 5 == 0) {
            auto sequence = std::make_unique<KTSequence>();
            sequence->AddElement(std::make_unique<KTSequenceElement>(first + i, 21, -1));
            sequences.push_back(std::move(sequence));
        }
    }
}

bool Intact(const Elements& made, int32_t first)
{
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i]->group != first + static_cast<int32_t>(i)) return false;
    return true;
}

// Blocks of the elements' sizes taken at once by a thread, each filled with the thread's mark.
std::vector<void*> Take(unsigned char mark)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i) {
        const size_t size = i % 2 ? sizeof(KTSequenceElement) : sizeof(KTSequenceElementMovement);
        blocks.push_back(KTSequencePool::Allocate(size));
        std::memset(blocks.back(), mark, sizeof(KTSequenceElement));
    }
    return blocks;
}

bool Marked(const std::vector<void*>& blocks, unsigned char mark)
{
    for (const void* block : blocks)
        for (size_t i = 0; i < sizeof(KTSequenceElement); ++i)
            if (static_cast<const unsigned char*>(block)[i] != mark) return false;
    return true;
}

void Give(const std::vector<void*>& blocks)
{
    for (size_t i = 0; i < blocks.size(); ++i)
        KTSequencePool::Free(blocks[i],
                             i % 2 ? sizeof(KTSequenceElement) : sizeof(KTSequenceElementMovement));
}

TEST(KTSequencePoolTest, ThreadsDeletingEachOthersElementsNeverShareABlock)
{
    Elements mine, theirs;
    Sequences mySequences, theirSequences;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::thread maker([&] { Make(theirs, theirSequences, 100000); });
        maker.join();
        Make(mine, mySequences, 0);
        std::set<const void*> blocks;
        for (const Elements* list : {&mine, &theirs})
            for (const auto& element : *list) blocks.insert(element.get());
        for (const Sequences* list : {&mySequences, &theirSequences})
            for (const auto& sequence : *list) {
                blocks.insert(sequence.get());
                blocks.insert(&sequence->ElementAt(0));
            }
        EXPECT_EQ(blocks.size(),
                  mine.size() + theirs.size() + 2 * (mySequences.size() + theirSequences.size()));
        EXPECT_TRUE(Intact(mine, 0));
        EXPECT_TRUE(Intact(theirs, 100000));
        // Each deletes what the other made, at the same time.
        std::thread deleter([&] {
            mine.clear();
            mySequences.clear();
        });
        theirs.clear();
        theirSequences.clear();
        deleter.join();
        // And both take blocks again at once, from what each kept.
        std::vector<void*> workerBlocks;
        std::thread taker([&] { workerBlocks = Take(0xA5); });
        const std::vector<void*> ownBlocks = Take(0x5A);
        taker.join();
        EXPECT_TRUE(Marked(workerBlocks, 0xA5));
        EXPECT_TRUE(Marked(ownBlocks, 0x5A));
        std::thread giver([&] { Give(ownBlocks); });
        Give(workerBlocks);
        giver.join();
    }
}

}  // namespace
