#pragma once
// The processor's identification leaves and cycle counter, and the system's memory status,
// behind one injectable source: tests describe any processor by its leaves.

#include <cstdint>

namespace platform {

struct CpuRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

class CpuLeaves {
public:
    virtual ~CpuLeaves() = default;
    // False for a processor without the identification instruction.
    virtual bool HasIdentification() = 0;
    virtual CpuRegisters Query(uint32_t leaf) = 0;
    virtual uint64_t CycleCounter() = 0;
};

// This machine's processor (x86: its own leaves; elsewhere: no identification).
class SystemCpuLeaves final : public CpuLeaves {
public:
    bool HasIdentification() override;
    CpuRegisters Query(uint32_t leaf) override;
    uint64_t CycleCounter() override;
};

CpuLeaves& GetCpuLeaves();
void SetCpuLeaves(CpuLeaves* leaves);  // null: the machine's own

// In bytes; swap stands in for the page file.
struct MemoryStatus {
    uint64_t totalPhysical = 0, availablePhysical = 0, totalPageFile = 0, availablePageFile = 0;
};
MemoryStatus GetMemoryStatus();
// Tests describe any machine's memory; the status is copied. Null: the machine's own again.
void SetMemoryStatus(const MemoryStatus* status);

}  // namespace platform
