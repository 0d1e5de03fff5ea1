/*
 * Runs QFSystemInfo against a made-up processor, clock and memory status, so that its results
 * don't depend on the machine, apart from the first memory checks. The fixture installs the fakes
 * through the platform setters and withdraws them afterwards. A test fills the processor's leaves
 * first, then builds a QFSystemInfo and compares its answers. Processor and clock share one
 * stepped clock, which moves on whenever the millisecond count is read, so cycles and milliseconds
 * advance together while the speed is measured.
 */
#include "QFLibNG/QFSystemInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/PlatformClock.h"
#include "platform/PlatformCpu.h"

namespace {

// A processor described by its leaves; its cycle counter runs at cyclesPerMs against the clock.
class FakeCpu : public platform::CpuLeaves {
public:
    explicit FakeCpu(platform::SteppedClock& clock) : m_clock(clock) {}
    bool HasIdentification() override { return identifies; }
    // A leaf that no test has filled is created on first query with zeroed registers, so it
    // reports no features.
    platform::CpuRegisters Query(uint32_t leaf) override { return leaves[leaf]; }
    // Dividing by 1000 turns cycles per millisecond into cycles per microsecond, the counter's
    // unit. Reading it does not move the clock.
    uint64_t CycleCounter() override { return uint64_t(m_clock.PerformanceCounter()) * cyclesPerMs / 1000; }

    // The name must have at least 12 characters, and its pieces go to EBX, EDX and ECX in that
    // order: "Genu", "ineI", "ntel". EAX carries the highest basic leaf.
    void SetVendor(const char* name, uint32_t highest)
    {
        platform::CpuRegisters& r = leaves[0];
        r.eax = highest;
        std::memcpy(&r.ebx, name, 4);
        std::memcpy(&r.edx, name + 4, 4);
        std::memcpy(&r.ecx, name + 8, 4);
    }
    bool identifies = true;
    uint64_t cyclesPerMs = 0;
    std::map<uint32_t, platform::CpuRegisters> leaves;

private:
    platform::SteppedClock& m_clock;
};

// The millisecond clock moves a little at every look, as a busy wait sees it.
class CreepingClock : public platform::Clock {
public:
    uint32_t TickCount() override
    {
        // Four looks make one millisecond. If the time stood still here, a loop waiting for the
        // tick count to change would never end.
        inner.AdvanceMicroseconds(250);
        ++looks;
        return inner.TickCount();
    }
    uint64_t PerformanceCounter() override { return inner.PerformanceCounter(); }
    uint64_t PerformanceFrequency() override { return inner.PerformanceFrequency(); }
    void Sleep(uint32_t ms) override { inner.Advance(ms); }
    platform::SteppedClock inner;
    uint64_t looks = 0;
};

class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClock(&clock);
        platform::SetCpuLeaves(&cpu);
    }
    // Withdraws the fakes while the fixture's members still exist, and any memory status a test
    // has injected, so nothing carries over into the next test.
    void TearDown() override
    {
        platform::SetMemoryStatus(nullptr);
        platform::SetCpuLeaves(nullptr);
        platform::SetClock(nullptr);
    }
    // Must be declared before cpu, which binds a reference to its inner clock during construction.
    CreepingClock clock;
    FakeCpu cpu{clock.inner};
};

TEST_F(SystemInfoTest, VendorRulesGiveTheProcessorType)
{
    const struct {
        const char* vendor;
        uint32_t eax1;  // family in bits 8..11, model in 4..7, AMD's patterns in 0x500 / 0x600
        uint32_t edx1;
        uint32_t leaf2Edx;  // Intel cache descriptors
        uint32_t type;
        int16_t l2;
    } cases[] = {
        {"CyrixInstead", 0x400, 0, 0, 15, -1},
        {"CyrixInstead", 0x420, 0, 0, 13, -1},
        {"CyrixInstead", 0x440, 0, 0, 14, -1},
        {"CyrixInstead", 0x540, 0, 0, 16, -1},
        {"GenuineIntel", 0x500, 0, 0x0A06, 1, 0},
        {"GenuineIntel", 0x500, 1u << 23, 0x0A06, 2, 0},
        {"GenuineIntel", 0x610, 0, 0x42, 3, 256},
        {"GenuineIntel", 0x630, 0, 0x43, 4, 512},
        {"GenuineIntel", 0x670, 1u << 25, 0x44, 5, 1024},
        {"GenuineIntel", 0x650, 0, 0x0C08, 6, 0},
        {"GenuineIntel", 0x650, 0, 0x41, 7, 128},
        {"AuthenticAMD", 0x520, 0, 0, 8, 0},
        {"AuthenticAMD", 0x570, 0, 0, 9, 0},
        {"AuthenticAMD", 0x580, 0, 0, 10, 0},
        {"AuthenticAMD", 0x590, 0, 0, 11, 512},
        {"AuthenticAMD", 0x550, 0, 0, 17, 512},
        {"AuthenticAMD", 0x610, 0, 0, 12, 512},
        {"AuthenticAMD", 0x620, 0, 0, 17, 512},
        {"AuthenticAMD", 0x000, 0, 0, 0, 512},
        {"SomeoneElse!", 0x650, 0, 0, 17, -1},
    };
    // Some rows differ in a single input: bit 23 of edx1 (MMX) separates types 1 and 2, and the
    // level 2 size separates 6 from 7 at the same 0x650. Type 17 is the answer for a model or
    // vendor that matches no rule, and -1 an unknown cache size.
    for (const auto& c : cases) {
        // Registers left from the previous row could otherwise leak into this one.
        cpu.leaves.clear();
        cpu.SetVendor(c.vendor, 2);
        cpu.leaves[1].eax = c.eax1;
        cpu.leaves[1].edx = c.edx1;
        cpu.leaves[2].edx = c.leaf2Edx;
        // The AMD cache leaves are filled for every vendor, which also shows that the Cyrix and
        // unknown rows don't take the 512 KB. Types 8 to 10 must report 0 despite it.
        cpu.leaves[0x80000005u] = {0, 0, 64u << 24, 32u << 24};
        cpu.leaves[0x80000006u] = {0, 0, 512u << 16, 0};
        QFSystemInfo info;
        EXPECT_EQ(info.Vendor(), c.vendor);
        EXPECT_EQ(info.ProcessorTypeCode(), c.type) << c.vendor << " " << std::hex << c.eax1;
        EXPECT_EQ(info.L2CacheKB(), c.l2) << c.vendor << " " << std::hex << c.eax1;
    }
}

TEST_F(SystemInfoTest, CacheDescriptorsAndFlags)
{
    cpu.SetVendor("GenuineIntel", 2);
    // Bit 13 of 0x2680 marks a dual processor, with family 6 and model 8 below it. The EDX bits
    // are FPU, MMX and SSE; bit 4, the cycle counter, is left clear.
    cpu.leaves[1] = {0x2680, 0, 0, (1u << 0) | (1u << 23) | (1u << 25)};
    // The descriptors are the single bytes, lowest first: 0x06, 0x08, 0x0C, 0x45. The second
    // replaces the instruction cache size given by the first.
    cpu.leaves[2].edx = 0x450C0806;  // instruction 16 KB, data 16 KB, level 2 2048 KB (0x06 overridden)
    cpu.leaves[0x80000000u].eax = 0x80000001u;
    cpu.leaves[0x80000001u].edx = 1u << 30;  // extended 3DNow! without 3DNow! does not count
    QFSystemInfo info;
    EXPECT_TRUE(info.HasFPU() && info.HasMMX() && info.HasSSE());
    EXPECT_TRUE(info.IsMultiprocessor());
    EXPECT_FALSE(info.Has3DNow() || info.HasExtended3DNow());
    EXPECT_EQ(info.L1InstructionCacheKB(), 16);
    EXPECT_EQ(info.L1DataCacheKB(), 16);
    EXPECT_EQ(info.L2CacheKB(), 2048);
    EXPECT_EQ(info.ClockSpeed(), 0);  // no cycle counter: not measured
}

TEST_F(SystemInfoTest, WithoutIdentificationNothingIsRead)
{
    cpu.identifies = false;
    // An unchanged look count at the end proves that no timing wait was started.
    const uint64_t before = clock.looks;
    QFSystemInfo info;
    EXPECT_EQ(info.ProcessorTypeCode(), 0u);
    EXPECT_EQ(info.Vendor(), "");
    EXPECT_EQ(info.L1DataCacheKB(), -1);
    EXPECT_EQ(info.ClockSpeed(), 0);
    EXPECT_EQ(clock.looks, before);
}

TEST_F(SystemInfoTest, TheClockIsMeasuredOverOneSecondAndWrapsIn32Bits)
{
    cpu.SetVendor("GenuineIntel", 1);
    // Bit 4 announces the cycle counter; without it the speed stays 0.
    cpu.leaves[1].edx = 1u << 4;
    cpu.cyclesPerMs = 733000;  // 733 MHz
    // One extra millisecond of waiting does no harm: 733,733,000 cycles still truncate to 733 MHz,
    // and the count fits in 32 bits.
    EXPECT_EQ(QFSystemInfo().ClockSpeed(), 733);
    // 5 GHz: the wait lasts just over a second (1001 ms), and its 5,005,000,000 cycles wrap to
    // 710,032,704 in 32 bits.
    cpu.cyclesPerMs = 5000000;
    EXPECT_EQ(QFSystemInfo::ClockMHz(), 710u);
}

TEST_F(SystemInfoTest, MemoryIsReportedInMegabytes)
{
    QFSystemInfo info;
    EXPECT_GT(info.TotalPhysicalMB(), 0u);
    EXPECT_LE(info.AvailablePhysicalMB(), info.TotalPhysicalMB());
    // Only the total is kept for the later comparison, as the available amount may change while
    // the test runs.
    const uint32_t machine = info.TotalPhysicalMB();
    // An injected status, shifted down to whole megabytes; null gives the machine's own back.
    platform::MemoryStatus status;
    status.totalPhysical = (uint64_t(8192) << 20) + 12345;
    status.availablePhysical = uint64_t(1) << 30;
    status.totalPageFile = uint64_t(5) << 40;
    platform::SetMemoryStatus(&status);
    // The object was built before the injection, so the getters have to ask for the status at each
    // call. The extra 12345 bytes are dropped by the shift.
    EXPECT_EQ(info.TotalPhysicalMB(), 8192u);
    EXPECT_EQ(info.AvailablePhysicalMB(), 1024u);
    // 5 x 2^40 bytes are 5,242,880 MB, a size whose byte count needs more than 32 bits.
    EXPECT_EQ(info.TotalPageFileMB(), 5u << 20);
    EXPECT_EQ(info.AvailablePageFileMB(), 0u);
    platform::SetMemoryStatus(nullptr);
    EXPECT_EQ(info.TotalPhysicalMB(), machine);
}

}  // namespace
