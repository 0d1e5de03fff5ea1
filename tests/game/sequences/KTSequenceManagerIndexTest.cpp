// The manager's element index: entries taken out leave a mark that a probe passes and an
// insertion takes again, and the rehash that drops the marks keeps every entry. Checked against
// a map over a long run of insertions and deletions among keys that share their home slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManagerIndex.h"

namespace {

TEST(KTSequenceManagerIndexTest, TakenOutAndFilledAgainItAnswersAsAMap)
{
    // A few hundred elements for values; the keys come from a narrow range, so that the table
    // holds long runs of entries and marks.
    std::vector<std::unique_ptr<KTSequenceElement>> elements;
    for (int i = 0; i < 300; ++i) elements.push_back(std::make_unique<KTSequenceElement>(1, 20, -1));
    KTSequenceManagerIndex<int32_t> index;
    std::unordered_map<int32_t, KTSequenceElement*> model;
    std::mt19937 random(81);
    for (int step = 0; step < 40000; ++step) {
        const int32_t key = static_cast<int32_t>(random() % 400) * 16;
        KTSequenceElement* value = elements[random() % elements.size()].get();
        const auto it = model.find(key);
        if (random() % 3 == 0) {
            // Taking out by the wrong value changes nothing.
            const bool named = it != model.end() && it->second == value;
            ASSERT_EQ(index.Erase(key, value), named) << step;
            if (named) model.erase(it);
        } else {
            ASSERT_EQ(index.Insert(key, value), it == model.end()) << step;
            model.emplace(key, value);
        }
        ASSERT_EQ(index.Size(), model.size()) << step;
        if (step % 997 == 0)
            for (int32_t k = 0; k < 400 * 16; k += 16) {
                const auto found = model.find(k);
                ASSERT_EQ(index.Find(k), found == model.end() ? nullptr : found->second) << step << " " << k;
            }
    }
    // Emptied entry by entry, then filled again.
    for (const auto& [key, value] : model) ASSERT_TRUE(index.Erase(key, value));
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(0), nullptr);
    for (int32_t k = 0; k < 400 * 16; k += 16) ASSERT_TRUE(index.Insert(k, elements[0].get()));
    for (int32_t k = 0; k < 400 * 16; k += 16) ASSERT_EQ(index.Find(k), elements[0].get());
    EXPECT_EQ(index.Find(8), nullptr);
}

}  // namespace
