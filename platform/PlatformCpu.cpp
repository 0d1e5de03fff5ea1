/*
 * Answers processor and memory questions from the machine unless a substitute is set. The two
 * substitutes are kept differently: the leaves as an atomic pointer to the caller's object, which
 * must outlive its use, the memory status as a copy under a lock.
 */
#include "platform/PlatformCpu.h"

#include <sys/sysinfo.h>

#include <atomic>
#include <mutex>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define MG_HAVE_CPUID 1
#endif

namespace platform {

namespace {
std::atomic<CpuLeaves*> g_leaves{nullptr};
std::mutex g_memoryLock;
std::optional<MemoryStatus> g_memory;
}  // namespace

bool SystemCpuLeaves::HasIdentification()
{
#ifdef MG_HAVE_CPUID
    // A highest basic leaf of 0 is taken to mean there is no identification.
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

CpuRegisters SystemCpuLeaves::Query(uint32_t leaf)
{
    CpuRegisters r;
#ifdef MG_HAVE_CPUID
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
#endif
    return r;
}

uint64_t SystemCpuLeaves::CycleCounter()
{
#ifdef MG_HAVE_CPUID
    return __rdtsc();
#else
    return 0;
#endif
}

CpuLeaves& GetCpuLeaves()
{
    static SystemCpuLeaves system;
    CpuLeaves* leaves = g_leaves.load();
    return leaves ? *leaves : system;
}

void SetCpuLeaves(CpuLeaves* leaves) { g_leaves.store(leaves); }

void SetMemoryStatus(const MemoryStatus* status)
{
    std::lock_guard guard(g_memoryLock);
    if (status)
        g_memory = *status;
    else
        g_memory.reset();
}

MemoryStatus GetMemoryStatus()
{
    {
        // The lock covers only the substitute and is released before the system is asked.
        std::lock_guard guard(g_memoryLock);
        if (g_memory) return *g_memory;
    }
    MemoryStatus status;
    struct sysinfo info {};
    // On failure the caller gets a status of all zeros.
    if (sysinfo(&info) != 0) return status;
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    // Widened before multiplying, so that the product cannot overflow a 32-bit long.
    status.totalPhysical = uint64_t(info.totalram) * unit;
    status.availablePhysical = uint64_t(info.freeram + info.bufferram) * unit;
    status.totalPageFile = uint64_t(info.totalswap) * unit;
    status.availablePageFile = uint64_t(info.freeswap) * unit;
    return status;
}

}  // namespace platform
