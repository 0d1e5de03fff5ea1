#include "QFLibNG/QFRandom.h"

#include <atomic>

namespace {
// A linear congruential generator whose upper bits make the 15-bit result; one state for the
// process, as the game seeds it once at start-up and draws from the main thread.
std::atomic<uint32_t> g_state{1};
}  // namespace

void QFSeedRandom(uint32_t seed) { g_state.store(seed); }

uint32_t QFRandomState() { return g_state.load(); }

int32_t QFRandom()
{
    uint32_t current = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = current * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return int32_t((next >> 16) & 0x7FFF);
}
