#pragma once
// The processor (vendor, a type code, clock speed, instruction-set extensions, cache sizes)
// and the memory status. Each user builds its own object when it needs them; building one
// measures the clock for about a second when the processor has a cycle counter.

#include <cstdint>
#include <string>

// The processor's cycle counter.
uint64_t ReadCycleCounter();

class QFSystemInfo {
public:
    // Types of processors the rules below recognise; 17 is the catch-all.
    enum ProcessorType : uint32_t { Unidentified = 0, Unknown = 17 };

    QFSystemInfo();
    virtual ~QFSystemInfo() = default;

    // Cycles over one second of the millisecond clock, in MHz (32-bit arithmetic).
    static uint32_t ClockMHz();

    std::string Vendor() const { return m_vendor; }
    uint32_t ProcessorTypeCode() const { return m_type; }
    uint16_t ClockSpeed() const { return m_clock; }
    bool HasMMX() const { return m_mmx != 0; }
    bool Has3DNow() const { return m_3dnow != 0; }
    bool HasExtended3DNow() const { return m_3dnowExt != 0; }
    bool HasSSE() const { return m_sse != 0; }
    bool HasFPU() const { return m_fpu != 0; }
    bool IsMultiprocessor() const { return m_multiprocessor != 0; }
    int16_t L1DataCacheKB() const { return m_l1Data; }
    int16_t L1InstructionCacheKB() const { return m_l1Instruction; }
    int16_t L2CacheKB() const { return m_l2; }

    // At the time of the call, in bytes shifted right by 20.
    uint32_t TotalPhysicalMB() const;
    uint32_t AvailablePhysicalMB() const;
    uint32_t TotalPageFileMB() const;
    uint32_t AvailablePageFileMB() const;

private:
    void IdentifyIntel(uint32_t highestLeaf, uint32_t family, uint32_t model, uint32_t eax1);
    void IdentifyAmd(uint32_t family, uint32_t model, uint32_t eax1);
    void IdentifyCyrix(uint32_t family, uint32_t model);

    std::string m_vendor;
    uint32_t m_type = Unknown;
    uint16_t m_clock = 0;
    uint8_t m_mmx = 0, m_3dnow = 0, m_3dnowExt = 0, m_sse = 0, m_fpu = 0, m_multiprocessor = 0;
    int16_t m_l1Data = -1, m_l1Instruction = -1, m_l2 = -1;
};
