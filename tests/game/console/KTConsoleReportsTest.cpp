// The console's status reports: their exact lines for given figures, and the reports run from
// typed lines on a world, its frame holder and its PCs and NPCs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/console/KTConsoleReports.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorPC.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/world/KTEngine.h"
#include "tools/SilentInterface.h"

namespace {

using consoletest::ConsoleTest;

KTHardwareFacts SomeHardware()
{
    KTHardwareFacts facts;
    facts.vendor = "GenuineIntel";
    facts.processor = 5;
    facts.clockMHz = 733;
    facts.fpu = facts.mmx = facts.sse = true;
    facts.l1InstructionCache = 16;
    facts.l1DataCache = 16;
    facts.l2Cache = 256;
    facts.totalPhysicalMB = 256;
    facts.freePhysicalMB = 100;
    facts.totalPageMB = 70000;  // past what 16 bits hold
    facts.freePageMB = 300;
    facts.bitDepth = 16;
    return facts;
}

TEST(ConsoleReports, HardwareLines)
{
    const std::vector<std::string> expected = {
        "=> CPU Information",
        "",
        "Vendor String................. GenuineIntel",
        "Processor..................... Pentium III ",
        "Processor Speed............... 733 Mhz",
        "Architecture.................. Monoprocessor",
        "FPU........................... Detected",
        "Multi Media eXtension......... Detected",
        "3DNow!! Extension............. Not Detected",
        "Extended 3DNow!! Extension.... Not Detected",
        "Streaming SIMD Extension...... Detected",
        "Level 1 Instruction Cache..... 16",
        "Level 1 Data Cache............ 16",
        "Level 2 Cache................. 256",
        "",
        "=> Memory Information",
        "",
        "Total Physical Memory........ 256 MBytes",
        "Free Physical Memory......... 100 MBytes",
        "Total Page Memory............ 70000 MBytes",
        "Free Page Memory............. 300 MBytes",
        "",
        "=> Display Information",
        "",
        "Current display bit depth ... 16 bits",
    };
    EXPECT_EQ(KTConsoleReports::Hardware(SomeHardware()), expected);

    KTHardwareFacts other = SomeHardware();
    other.multiprocessor = other.now3d = other.now3dExtended = true;
    other.fpu = other.mmx = other.sse = false;
    other.l1InstructionCache = other.l1DataCache = other.l2Cache = -1;
    const std::vector<std::string> lines = KTConsoleReports::Hardware(other);
    EXPECT_EQ(lines[5], "Architecture.................. Multiprocessor");
    EXPECT_EQ(lines[6], "FPU........................... Not Detected");
    EXPECT_EQ(lines[7], "Multi Media eXtension......... Not Detected");
    EXPECT_EQ(lines[8], "3DNow!! Extension............. Detected");
    EXPECT_EQ(lines[9], "Extended 3DNow!! Extension.... Detected");
    EXPECT_EQ(lines[10], "Streaming SIMD Extension...... Not Detected");
    EXPECT_EQ(lines[11], "Level 1 Instruction Cache..... Unknown");
    EXPECT_EQ(lines[12], "Level 1 Data Cache............ Unknown");
    EXPECT_EQ(lines[13], "Level 2 Cache................. Unknown");
}

TEST(ConsoleReports, ProcessorSpeedsRoundToTheirFigure)
{
    const struct {
        uint16_t mhz;
        const char* line;
    } rows[] = {
        {499, "Processor Speed............... 500 Mhz"},
        {500, "Processor Speed............... 500 Mhz"},
        {501, "Processor Speed............... 500 Mhz"},
        {1009, "Processor Speed............... 1010 Mhz"},
        {505, "Processor Speed............... 505 Mhz"},
        {0, "Processor Speed............... Unknown"},
        {65535, "Processor Speed............... 65535 Mhz"},
    };
    for (const auto& row : rows) {
        KTHardwareFacts facts = SomeHardware();
        facts.clockMHz = row.mhz;
        EXPECT_EQ(KTConsoleReports::Hardware(facts)[4], row.line) << row.mhz;
    }
}

TEST(ConsoleReports, ProcessorCodesByName)
{
    const struct {
        uint32_t code;
        const char* name;
    } rows[] = {{0, "Unknown"},     {1, "Pentium "},     {2, "Pentium MMX "}, {3, "Pentium Pro "},
                {4, "Pentium II "}, {5, "Pentium III "}, {6, "Unknown"},      {7, "Unknown"},
                {8, "K5 "},         {9, "K6 "},          {10, "K6-II "},      {11, "K6-III "},
                {12, "Athlon "},    {13, "6x86 "},       {14, "Unknown"},     {15, "6x86MX "},
                {16, "Unknown"},    {17, "Unknown"}};
    for (const auto& row : rows) {
        KTHardwareFacts facts = SomeHardware();
        facts.processor = row.code;
        EXPECT_EQ(KTConsoleReports::Hardware(facts)[3],
                  std::string("Processor..................... ") + row.name)
            << row.code;
    }
}

TEST(ConsoleReports, FrameCacheLines)
{
    KTFrameCacheFacts facts;
    facts.poolBytes = 2097152;
    facts.poolUsedBytes = 1200;
    facts.hits = 3;
    facts.misses = 1;
    auto& v = facts.statistics.values;
    v[0] = 2, v[1] = 40, v[2] = 9, v[3] = 4000, v[4] = 900;
    const std::vector<std::string> expected = {
        std::string(67, '='),
        "Current status of frame cache.",
        "",
        "Physically allocated ram 2097152, Logically allocated 1200",
        "Cache hit 3, Cache Miss 1, Hit Ratio 75.000000 %",
        "",
        "Number of paged frame 40",
        "Amount of memory used by paged frame 4000",
        "",
        "Number of unpageable frame 2",
        "Number of non paged frame 9",
        "Amount of memory used by non paged frame 900",
        "",
    };
    EXPECT_EQ(KTConsoleReports::FrameCache(facts), expected);
    // No lookup yet: a ratio of 0, not a division by zero.
    facts.hits = facts.misses = 0;
    EXPECT_EQ(KTConsoleReports::FrameCache(facts)[4], "Cache hit 0, Cache Miss 0, Hit Ratio 0.000000 %");
}

TEST(ConsoleReports, OptimizeLinesGiveTheChangeOfEachSizeClass)
{
    KTFrameStatistics before, after;
    before.values[22] = 5;  // class 0's free entries
    after.values[22] = 2;
    after.values[23 + 15] = 1;  // class 16
    const std::vector<std::string> lines = KTConsoleReports::Optimize(before, after, 3);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "Free Blocks map after optimisation (3 merge)");
    EXPECT_EQ(lines[1], "00032: -3");
    EXPECT_EQ(lines[2], "00064: 0");
    EXPECT_EQ(lines[5], "00512: 0");
    EXPECT_EQ(lines[17], "2097152: 1");
}

// A console unlocked over a world with a frame holder; the portrait of visiblePortrait is shown.
class ReportsTest : public ConsoleTest {
protected:
    struct Portraits : fixtures::SilentInterface {
        bool IsPortraitVisible(KTElement* element) override { return element == visible; }
        KTElement* visible = nullptr;
    };
    ReportsTest() : installed(Set())
    {
        console->SetWorld(&world);
        Unlock();
    }
    KTServiceSet Set()
    {
        KTServiceSet set;
        set.ui = &portraits;
        return set;
    }
    template <class Element, class... Arguments>
    Element* Add(Arguments... arguments)
    {
        auto* element = new Element(arguments...);
        world.AddElement(element, false, true, -1);
        return element;
    }

    Portraits portraits;
    KTServiceScope installed;
    KTEngine world{nullptr, 800, 600};
    KTFrameHolder frames;
};

TEST_F(ReportsTest, StatusPcGivesEachPcsIdInHexAndItsPortrait)
{
    for (int i = 0; i < 10; ++i) Add<KTElement>(KTElementKind::Object, true);
    KTElementActorPC* first = Add<KTElementActorPC>();
    KTElementActorPC* second = Add<KTElementActorPC>();
    ASSERT_EQ(first->Id(), 10);
    portraits.visible = second;
    Enter("status pc");
    EXPECT_EQ(overlay.Of("markup "), (std::vector<std::string>{
                                         "Actor ptr ....................... <COLOR=FF0000>a",
                                         "Interface Displayed ............. <COLOR=FF0000>NO",
                                         "Actor ptr ....................... <COLOR=FF0000>b",
                                         "Interface Displayed ............. <COLOR=FF0000>YES",
                                     }));
}

TEST_F(ReportsTest, StatusShadowReadsTheFirstDisplayedNpcAndAlwaysDumps)
{
    testsupport::ScratchDir folder;
    testsupport::CurrentDirIn inFolder(folder.Path());
    Add<KTElement>(KTElementKind::Civilian, false);
    ASSERT_EQ(world.Npcs().size(), 1u);
    Enter("status shadow");
    EXPECT_TRUE(overlay.Of("markup ").empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "dump.txt"));

    KTElement* shown = Add<KTElement>(KTElementKind::Soldier, true);
    Add<KTElement>(KTElementKind::Civilian, true)->shadowEnabled = 0;
    Enter("status shadow");
    EXPECT_EQ(overlay.Of("markup "),
              std::vector<std::string>{"Shadow enabled on NPC ..... <COLOR=FF4488>yes<COLOR=FFFFFF>"});
    overlay.calls.clear();
    shown->shadowEnabled = 0;
    Enter("status shadow");
    EXPECT_EQ(overlay.Of("markup "),
              std::vector<std::string>{"Shadow enabled on NPC ..... <COLOR=FF0000>no<COLOR=FFFFFF>"});
}

TEST_F(ReportsTest, StatusFrameCacheBeforeAnyLookup)
{
    Enter("status framecache");
    const std::vector<std::string> lines = overlay.Of("markup ");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[3], "Physically allocated ram 2097152, Logically allocated 0");
    EXPECT_EQ(lines[4], "Cache hit 0, Cache Miss 0, Hit Ratio 0.000000 %");
}

TEST_F(ReportsTest, StatusHardwareReportsThisMachine)
{
    Enter("status hardware");
    const std::vector<std::string> lines = overlay.Of("markup ");
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "=> CPU Information");
    EXPECT_EQ(lines[24], "Current display bit depth ... 0 bits");  // no draw manager
}

TEST_F(ReportsTest, OptimizeCompactsTheFramePool)
{
    // Three neighbours given back, in this pool and in a twin that counts the merges.
    KTFramePool twin;
    for (KTFramePool* pool : {&frames.Pool(), &twin}) {
        uint8_t* parts[3];
        for (uint8_t*& part : parts) part = pool->Allocate(100);
        ASSERT_NE(pool->Allocate(100), nullptr);
        for (uint8_t* part : parts) ASSERT_TRUE(pool->Free(part, 100));
    }
    KTFrameStatistics before, after;
    frames.ComputeStatistics(before);
    Enter("optimize");
    frames.ComputeStatistics(after);
    const uint32_t merges = twin.Compact();
    ASSERT_GT(merges, 0u);
    EXPECT_EQ(overlay.Of("markup "), KTConsoleReports::Optimize(before, after, merges));
    EXPECT_NE(before.values, after.values);
    // Nothing is left to merge the second time.
    overlay.calls.clear();
    Enter("optimize");
    EXPECT_EQ(overlay.Of("markup "), KTConsoleReports::Optimize(after, after, 0));
}

}  // namespace
