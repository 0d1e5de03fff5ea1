/*
 * Hands out pieces of large blocks and keeps a record of each piece in a free or a used list,
 * filed by size class. Allocate takes a free entry, splits off what it needs and adds a block when
 * nothing fits; Free moves the entry back without joining it to its neighbours. Compact does that
 * joining, so free memory stays in small pieces until it is called. Entries carry their block's
 * index, which ties the split counts and the merging to the right block.
 */
#include "game/sprites/KTFramePool.h"

#include <algorithm>
#include <cmath>

KTFramePool::KTFramePool() { AddBlock(); }

uint32_t KTFramePool::SizeClass(uint32_t bytes)
{
    if (bytes < 32) return 0;
    // The class is the whole part of log2 less 4: 100 bytes give 6 - 4 = 2. A whole block gives 21
    // - 4 = 17, which the clamp brings back to 16, the last class.
    const int32_t c = static_cast<int32_t>(std::floor(std::log2(double(bytes)))) - 4;
    return static_cast<uint32_t>(std::clamp(c, 0, int32_t(ClassCount) - 1));
}

void KTFramePool::AddBlock()
{
    Block block;
    block.memory = std::make_unique<uint8_t[]>(BlockBytes);
    m_blocks.push_back(std::move(block));
    // Growing m_blocks moves the owning pointers but not the memory, so addresses in older entries
    // stay valid.
    FileFree(Entry{m_blocks.back().memory.get(), BlockBytes, static_cast<uint16_t>(m_blocks.size() - 1)});
}

void KTFramePool::FileFree(const Entry& entry)
{
    std::vector<Entry>& list = m_free[SizeClass(entry.size)];
    const auto at = std::upper_bound(list.begin(), list.end(), entry.size,
                                     [](uint32_t size, const Entry& e) { return size < e.size; });
    list.insert(at, entry);
}

void KTFramePool::FileUsed(const Entry& entry)
{
    std::vector<Entry>& list = m_used[SizeClass(entry.size)];
    const auto at = std::upper_bound(list.begin(), list.end(), entry.address,
                                     [](const uint8_t* a, const Entry& e) { return a < e.address; });
    list.insert(at, entry);
}

uint8_t* KTFramePool::Allocate(uint32_t bytes)
{
    // A block's whole size can never be split off one of its entries, and blocks are not
    // added for a request no block can hold.
    if (bytes == 0 || bytes >= BlockBytes) return nullptr;
    const uint32_t n = bytes + (bytes & 1);
    for (;;) {
        // Lists ascend by size, so the first entry that fits is the smallest in its class; higher
        // classes are tried only when this one has none.
        for (uint32_t c = SizeClass(n); c < ClassCount; ++c) {
            std::vector<Entry>& list = m_free[c];
            const auto found =
                std::find_if(list.begin(), list.end(), [n](const Entry& e) { return e.size >= n; });
            if (found == list.end()) continue;
            // Copied because the erase invalidates the iterator.
            const Entry entry = *found;
            list.erase(found);
            FileUsed(Entry{entry.address, n, entry.block});
            // A request of 101 from a fresh block uses 102 bytes and files a remainder of 2097050;
            // an exact fit leaves no remainder and does not raise the count.
            if (n < entry.size) {
                ++m_blocks[entry.block].count;
                FileFree(Entry{entry.address + n, entry.size - n, entry.block});
            }
            return entry.address;
        }
        // A fresh block holds any size let through above, so the next pass succeeds.
        AddBlock();
    }
}

bool KTFramePool::Free(const uint8_t* address, uint32_t sizeHint)
{
    // The search goes upwards because rounding can lift an entry out of the hint's class: 31 bytes
    // are class 0, but were filed as 32 in class 1.
    for (uint32_t c = SizeClass(sizeHint); c < ClassCount; ++c) {
        std::vector<Entry>& list = m_used[c];
        const auto found = std::lower_bound(list.begin(), list.end(), address,
                                            [](const Entry& e, const uint8_t* a) { return e.address < a; });
        if (found == list.end() || found->address != address) continue;
        const Entry entry = *found;
        list.erase(found);
        FileFree(entry);
        if (m_blocks[entry.block].count > 0) --m_blocks[entry.block].count;
        return true;
    }
    // A hint that was too large started above the entry's class, so one more search runs from
    // class 0; the zero hint ends the recursion.
    return sizeHint != 0 && Free(address, 0);
}

uint32_t KTFramePool::Compact()
{
    std::vector<Entry> all;
    for (std::vector<Entry>& list : m_free) {
        all.insert(all.end(), list.begin(), list.end());
        // Emptied because a merged entry may belong to another class: two of 100 bytes in class 2
        // become one of 200 in class 3.
        list.clear();
    }
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.address < b.address; });
    uint32_t absorbed = 0;
    size_t i = 0;
    while (i < all.size()) {
        Entry run = all[i];
        size_t j = i + 1;
        // Two blocks may lie next to each other in memory; a run never crosses from one to the
        // other, so that every block keeps its own entries.
        while (j < all.size() && all[j].block == run.block && all[j].address == run.address + run.size) {
            run.size += all[j].size;
            ++j;
        }
        absorbed += static_cast<uint32_t>(j - i - 1);
        FileFree(run);
        i = j;
    }
    return absorbed;
}

uint32_t KTFramePool::GetUsedBytes() const
{
    uint32_t bytes = 0;
    for (const std::vector<Entry>& list : m_used)
        for (const Entry& e : list) bytes += e.size;
    return bytes;
}

uint32_t KTFramePool::GetUsedEntryCount() const
{
    uint32_t n = 0;
    for (const std::vector<Entry>& list : m_used) n += static_cast<uint32_t>(list.size());
    return n;
}

uint32_t KTFramePool::GetFreeEntryCount() const
{
    uint32_t n = 0;
    for (const std::vector<Entry>& list : m_free) n += static_cast<uint32_t>(list.size());
    return n;
}

void KTFramePool::GetUsedEntryCounts(uint32_t counts[ClassCount]) const
{
    for (uint32_t c = 0; c < ClassCount; ++c) counts[c] = static_cast<uint32_t>(m_used[c].size());
}

void KTFramePool::GetFreeEntryCounts(uint32_t counts[ClassCount]) const
{
    for (uint32_t c = 0; c < ClassCount; ++c) counts[c] = static_cast<uint32_t>(m_free[c].size());
}
