#pragma once
// A size-class memory pool in 2 MB blocks, kept beside the frame holder: the developer console
// reports on it and compacts it. Each of the 17 classes has a free list in ascending size (an
// equal size goes after the ones already there) and a used list in ascending address. Class 0
// holds sizes below 32 bytes, class c (1 to 16) sizes from 2^(c+4) to 2^(c+5) - 1.
//
// Requests are rounded up to even, so that a remainder starts where its used neighbour ends; a
// request of 0 bytes or of a whole block or more is refused with a null address.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class KTFramePool {
public:
    static constexpr uint32_t ClassCount = 17;
    static constexpr uint32_t BlockBytes = 2097152;

    struct Entry {
        uint8_t* address = nullptr;
        uint32_t size = 0;
        uint16_t block = 0;
    };

    // One block to start with.
    KTFramePool();
    KTFramePool(const KTFramePool&) = delete;
    KTFramePool& operator=(const KTFramePool&) = delete;

    static uint32_t SizeClass(uint32_t bytes);

    void AddBlock();
    uint8_t* Allocate(uint32_t bytes);
    // The hint is the allocation's size, or 0 for any class; false when the address is not in use.
    bool Free(const uint8_t* address, uint32_t sizeHint);
    // Merges free entries that follow each other in the same block; the number of entries absorbed.
    uint32_t Compact();

    uint32_t GetBlockBytes() const { return static_cast<uint32_t>(m_blocks.size()) * BlockBytes; }
    uint32_t GetUsedBytes() const;
    uint32_t GetUsedEntryCount() const;
    uint32_t GetFreeEntryCount() const;
    void GetUsedEntryCounts(uint32_t counts[ClassCount]) const;
    void GetFreeEntryCounts(uint32_t counts[ClassCount]) const;

    const std::vector<Entry>& FreeList(uint32_t sizeClass) const { return m_free[sizeClass]; }
    const std::vector<Entry>& UsedList(uint32_t sizeClass) const { return m_used[sizeClass]; }
    uint32_t BlockCount() const { return static_cast<uint32_t>(m_blocks.size()); }
    const uint8_t* BlockAddress(uint32_t block) const { return m_blocks[block].memory.get(); }
    // Split remainders handed out from the block and not yet given back.
    uint16_t BlockSplits(uint32_t block) const { return m_blocks[block].count; }

private:
    struct Block {
        std::unique_ptr<uint8_t[]> memory;
        uint16_t count = 0;
    };
    void FileFree(const Entry& entry);
    void FileUsed(const Entry& entry);

    std::array<std::vector<Entry>, ClassCount> m_free;
    std::array<std::vector<Entry>, ClassCount> m_used;
    std::vector<Block> m_blocks;
};
