/*
 * Reads the processor's identification leaves once, in the constructor, and keeps the results in
 * members. The vendor string from leaf 0 picks one of three Identify methods, which refine the
 * type code and, for Intel and AMD, the cache sizes. Whatever no step sets keeps its default from
 * the class: type 17, cache sizes -1. The memory figures are not stored but asked for on every
 * call.
 */
#include "QFLibNG/QFSystemInfo.h"

#include <cstring>

#include "platform/PlatformClock.h"
#include "platform/PlatformCpu.h"

uint64_t ReadCycleCounter() { return platform::GetCpuLeaves().CycleCounter(); }

uint32_t QFSystemInfo::ClockMHz()
{
    // Unsigned tick differences stay right when the tick counter wraps during the wait.
    platform::Clock& clock = platform::GetClock();
    // Start on a fresh millisecond, then count the cycles of one second.
    const uint32_t t0 = clock.TickCount();
    while (clock.TickCount() - t0 <= 1) {
    }
    // The low 32 bits are enough: the unsigned difference survives one wrap of the counter, which
    // limits the result to 4294.
    const uint32_t c0 = uint32_t(ReadCycleCounter());
    const uint32_t t1 = clock.TickCount();
    while (clock.TickCount() - t1 <= 1000) {
    }
    const uint32_t c1 = uint32_t(ReadCycleCounter());
    return (c1 - c0) / 1000000u;
}

QFSystemInfo::QFSystemInfo()
{
    platform::CpuLeaves& cpu = platform::GetCpuLeaves();
    if (!cpu.HasIdentification()) {
        m_type = Unidentified;
        return;
    }
    const platform::CpuRegisters leaf0 = cpu.Query(0);
    // Twelve characters in the register order ebx, edx, ecx; the thirteenth byte stays 0 and ends
    // the string.
    char vendor[13] = {};
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    m_vendor = vendor;
    const uint32_t highest = leaf0.eax;

    const platform::CpuRegisters leaf1 = cpu.Query(1);
    m_mmx = (leaf1.edx >> 23) & 1;
    m_sse = (leaf1.edx >> 25) & 1;
    m_fpu = leaf1.edx & 1;
    // Without the cycle counter bit the measurement is skipped and the speed is 0.
    m_clock = (leaf1.edx & (1u << 4)) ? uint16_t(ClockMHz()) : 0;
    // Example: eax 0x673 gives family 6 and model 7.
    const uint32_t family = (leaf1.eax >> 8) & 0xF;
    const uint32_t model = (leaf1.eax >> 4) & 0xF;

    // The reply to 0x80000000 is the highest extended leaf, so the next one is read only where it
    // exists.
    if (cpu.Query(0x80000000u).eax >= 0x80000001u) {
        const uint32_t edx = cpu.Query(0x80000001u).edx;
        m_3dnow = (edx >> 31) & 1;
        if (m_3dnow) m_3dnowExt = (edx >> 30) & 1;
    }

    if (m_vendor == "CyrixInstead")
        IdentifyCyrix(family, model);
    else if (m_vendor == "GenuineIntel")
        IdentifyIntel(highest, family, model, leaf1.eax);
    else if (m_vendor == "AuthenticAMD")
        IdentifyAmd(family, model, leaf1.eax);
}

void QFSystemInfo::IdentifyCyrix(uint32_t family, uint32_t model)
{
    if (model == 0)
        m_type = 15;
    else if (model == 2)
        m_type = 13;
    else if (model == 4 && family == 4)
        m_type = 14;
    else if (model == 4 && family == 5)
        m_type = 16;
}

void QFSystemInfo::IdentifyIntel(uint32_t highestLeaf, uint32_t family, uint32_t model, uint32_t eax1)
{
    if (((eax1 >> 12) & 7) == 2) m_multiprocessor = 1;
    if (family == 5) m_type = m_mmx ? 2 : 1;
    // A first choice: the cache descriptors below may still replace 4 or 5 by 6 or 7.
    if (family == 6) m_type = model == 1 ? 3 : (m_sse ? 5 : 4);
    if (highestLeaf < 2) return;
    // From here 0 means that no descriptor was found, while -1 means that leaf 2 could not be
    // asked.
    m_l1Data = m_l1Instruction = m_l2 = 0;
    const uint32_t edx = platform::GetCpuLeaves().Query(2).edx;
    const bool laterSix = family == 6 && model != 1;
    for (int i = 0; i < 4; ++i) {
        // One descriptor per byte, lowest first. Example: 0x0C040843 gives L2 512, L1 instruction
        // 16, nothing for 0x04, and L1 data 16.
        switch ((edx >> (8 * i)) & 0xFF) {
            case 0x06:
                m_l1Instruction = 8;
                break;
            case 0x08:
                m_l1Instruction = 16;
                break;
            case 0x0A:
                m_l1Data = 8;
                break;
            case 0x0C:
                m_l1Data = 16;
                break;
            case 0x41:
                m_l2 = 128;
                if (laterSix) m_type = 7;
                break;
            case 0x42:
                m_l2 = 256;
                break;
            case 0x43:
                m_l2 = 512;
                break;
            case 0x44:
                m_l2 = 1024;
                break;
            case 0x45:
                m_l2 = 2048;
                break;
            default:
                break;
        }
    }
    // Must follow the loop, since it depends on no byte having set an L2 size.
    if (m_l2 == 0 && laterSix) m_type = 6;
}

void QFSystemInfo::IdentifyAmd(uint32_t, uint32_t model, uint32_t eax1)
{
    if ((eax1 & 0x500) == 0x500) {
        if (model <= 3)
            m_type = 8;
        else if (model == 6 || model == 7)
            m_type = 9;
        else if (model == 8)
            m_type = 10;
        else if (model == 9)
            m_type = 11;
    } else if ((eax1 & 0x600) == 0x600) {
        if (model == 1) m_type = 12;
    } else {
        m_type = 0;
    }
    platform::CpuLeaves& cpu = platform::GetCpuLeaves();
    const platform::CpuRegisters l1 = cpu.Query(0x80000005u);
    // The top byte is the size in KB: 0x40020140 gives 64.
    m_l1Instruction = int16_t((l1.edx >> 24) & 0xFF);
    m_l1Data = int16_t((l1.ecx >> 24) & 0xFF);
    // For these three types the L2 leaf is not read and the size is reported as 0.
    if (m_type == 8 || m_type == 9 || m_type == 10)
        m_l2 = 0;
    else
        m_l2 = int16_t(uint16_t(cpu.Query(0x80000006u).ecx >> 16));
}

namespace {
// Shifts before narrowing, so sizes beyond 32 bits of bytes survive; a part of a megabyte is
// dropped.
uint32_t Megabytes(uint64_t bytes) { return uint32_t(bytes >> 20); }
}  // namespace

uint32_t QFSystemInfo::TotalPhysicalMB() const
{
    return Megabytes(platform::GetMemoryStatus().totalPhysical);
}
uint32_t QFSystemInfo::AvailablePhysicalMB() const
{
    return Megabytes(platform::GetMemoryStatus().availablePhysical);
}
uint32_t QFSystemInfo::TotalPageFileMB() const
{
    return Megabytes(platform::GetMemoryStatus().totalPageFile);
}
uint32_t QFSystemInfo::AvailablePageFileMB() const
{
    return Megabytes(platform::GetMemoryStatus().availablePageFile);
}
