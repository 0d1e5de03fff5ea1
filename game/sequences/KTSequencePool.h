#pragma once
// Where sequences and their elements live: blocks of a few fixed sizes kept for reuse by the
// thread that freed them. A world step deletes its finished sequences by the thousand, and the
// allocator's own fast lists keep only a few blocks of each size: reusing the blocks keeps that
// deletion, and the creation of the next ones, to a few instructions each. Each size keeps a
// bounded number of free blocks; the rest go back to the allocator. Under AddressSanitizer
// every block comes from the allocator itself, so that a use after deletion is still caught.

#include <cstddef>

namespace KTSequencePool {
void* Allocate(size_t size);
void Free(void* block, size_t size) noexcept;

// The allocator of a sequence's list of elements.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* block, size_t n) noexcept { Free(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};
}  // namespace KTSequencePool
