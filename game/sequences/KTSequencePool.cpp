#include "game/sequences/KTSequencePool.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KT_SEQUENCE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KT_SEQUENCE_POOL 0
#endif
#endif
#ifndef KT_SEQUENCE_POOL
#define KT_SEQUENCE_POOL 1
#endif

namespace {
#if KT_SEQUENCE_POOL
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 32;  // blocks up to 512 bytes: every element kind is well below
// The free blocks one size keeps: a world's elements at their most, a few thousand.
constexpr uint32_t kKeep = 8192;

struct FreeBlock {
    FreeBlock* next;
};

// Each thread keeps its own blocks, so that no lock is needed; a block freed by another thread
// than the one that took it is kept by the one that freed it. The lists are plain data, read
// without the guard a thread-local object with a destructor costs at each use: the reaper below
// frees what they keep when the thread ends.
struct Pool {
    FreeBlock* heads[kClasses];
    uint32_t counts[kClasses];
    bool armed;   // the reaper will run
    bool closed;  // it ran: what is deleted later (at the program's end) goes to the allocator
};
thread_local Pool t_pool{};

struct Reaper {
    void Arm() { t_pool.armed = true; }
    ~Reaper()
    {
        t_pool.closed = true;
        for (FreeBlock*& head : t_pool.heads)
            while (head) {
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
    }
};
thread_local Reaper t_reaper;

size_t ClassOf(size_t size) { return (size + kGrain - 1) / kGrain - 1; }
#endif
}  // namespace

void* KTSequencePool::Allocate(size_t size)
{
#if KT_SEQUENCE_POOL
    const size_t c = ClassOf(size);
    if (c < kClasses) {
        Pool& pool = t_pool;
        if (FreeBlock* block = pool.heads[c]) {
            pool.heads[c] = block->next;
            --pool.counts[c];
            return block;
        }
        return ::operator new((c + 1) * kGrain);
    }
#endif
    return ::operator new(size);
}

void KTSequencePool::Free(void* block, size_t size) noexcept
{
    if (!block) return;
#if KT_SEQUENCE_POOL
    const size_t c = ClassOf(size);
    if (c < kClasses) {
        Pool& pool = t_pool;
        if (pool.counts[c] < kKeep && !pool.closed) {
            if (!pool.armed) t_reaper.Arm();
            auto* kept = static_cast<FreeBlock*>(block);
            kept->next = pool.heads[c];
            pool.heads[c] = kept;
            ++pool.counts[c];
            return;
        }
    }
#else
    (void)size;
#endif
    ::operator delete(block);
}
