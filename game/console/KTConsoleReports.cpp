/*
 * Answers the STATUS and OPTIMIZE commands in two steps: values are gathered into plain structs or
 * read from the world, then turned into text lines, which the handlers send through PrintAll. The
 * functions that build lines never touch the console, so they can be called without one. The frame
 * holder and the world may each be absent; the handlers test for that and leave out what depends
 * on them. OPTIMIZE compacts the frame pool between two readings and reports the difference.
 */
#include "game/console/KTConsoleReports.h"

#include <cstdarg>
#include <cstdio>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFSystemInfo.h"
#include "game/console/KTCheatConsole.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorPC.h"
#include "game/world/KTEngine.h"

namespace {

// Declared apart from its body because GCC takes the attribute here on a declaration, not on a
// definition; it has the arguments checked against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // Room for 255 characters and the terminator: vsnprintf cuts a longer line short instead of
    // writing past the end.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The known names end in a space, Unknown does not; a code without a case, such as 6 or 14, gives
// Unknown.
const char* ProcessorName(uint32_t code)
{
    switch (code) {
        case 1:
            return "Pentium ";
        case 2:
            return "Pentium MMX ";
        case 3:
            return "Pentium Pro ";
        case 4:
            return "Pentium II ";
        case 5:
            return "Pentium III ";
        case 8:
            return "K5 ";
        case 9:
            return "K6 ";
        case 10:
            return "K6-II ";
        case 11:
            return "K6-III ";
        case 12:
            return "Athlon ";
        case 13:
            return "6x86 ";
        case 15:
            return "6x86MX ";
        default:
            return "Unknown";
    }
}

std::string Detected(const char* label, bool detected)
{
    return std::string(label) + (detected ? "Detected" : "Not Detected");
}

// A negative size means it is not known; 0 is a real answer and prints as 0.
std::string CacheSize(const char* label, int32_t size)
{
    return size < 0 ? std::string(label) + "Unknown" : Format("%s%d", label, size);
}

// Uses the mark-up printer for every report because the character and shadow lines carry COLOR
// tags.
void PrintAll(KTCheatConsole& console, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) console.PrintMarkup(line);
}

// The world's element of that id as the class it is, null when it is none of it.
template <class Element>
Element* As(const KTEngine& world, int32_t id)
{
    KTWorldElement* element = world.FindById(id);
    // An id may name nothing or another kind of element; both come back as null, so callers must
    // test the result before use.
    return element ? dynamic_cast<Element*>(element->AsElement()) : nullptr;
}

}  // namespace

KTHardwareFacts KTHardwareFacts::Measure()
{
    const QFSystemInfo info;
    KTHardwareFacts facts;
    facts.vendor = info.Vendor();
    facts.processor = info.ProcessorTypeCode();
    facts.clockMHz = info.ClockSpeed();
    facts.multiprocessor = info.IsMultiprocessor();
    facts.fpu = info.HasFPU();
    facts.mmx = info.HasMMX();
    facts.now3d = info.Has3DNow();
    facts.now3dExtended = info.HasExtended3DNow();
    facts.sse = info.HasSSE();
    facts.l1InstructionCache = info.L1InstructionCacheKB();
    facts.l1DataCache = info.L1DataCacheKB();
    facts.l2Cache = info.L2CacheKB();
    facts.totalPhysicalMB = info.TotalPhysicalMB();
    facts.freePhysicalMB = info.AvailablePhysicalMB();
    facts.totalPageMB = info.TotalPageFileMB();
    facts.freePageMB = info.AvailablePageFileMB();
    // Without a draw manager the depth keeps the struct's initial value.
    if (const QFDrawManager* draw = QFDrawManager::GetInstance()) facts.bitDepth = draw->GetBitDepth();
    return facts;
}

KTFrameCacheFacts KTFrameCacheFacts::Of(KTFrameHolder& holder)
{
    KTFrameCacheFacts facts;
    facts.poolBytes = holder.Pool().GetBlockBytes();
    facts.poolUsedBytes = holder.Pool().GetUsedBytes();
    facts.hits = holder.HitCount();
    facts.misses = holder.FetchCount();
    holder.ComputeStatistics(facts.statistics);
    return facts;
}

std::vector<std::string> KTConsoleReports::FrameCache(const KTFrameCacheFacts& facts)
{
    // The printed order is not the array's: 1 and 3 are the paged frames and their memory, 0 the
    // unpageable ones, 2 and 4 the non-paged ones and their memory.
    const auto& v = facts.statistics.values;
    // Widened before adding, so two large 32-bit counts cannot wrap. With 300 hits and 100 misses
    // the ratio is 100.0 * 300 / 400 = 75; with no lookups yet it is 0 instead of a division by
    // zero.
    const uint64_t lookups = uint64_t{facts.hits} + facts.misses;
    const double ratio = lookups == 0 ? 0.0 : 100.0 * facts.hits / static_cast<double>(lookups);
    return {
        std::string(67, '='),
        "Current status of frame cache.",
        "",
        Format("Physically allocated ram %u, Logically allocated %u", facts.poolBytes, facts.poolUsedBytes),
        Format("Cache hit %u, Cache Miss %u, Hit Ratio %f %%", facts.hits, facts.misses, ratio),
        "",
        Format("Number of paged frame %u", v[1]),
        Format("Amount of memory used by paged frame %u", v[3]),
        "",
        Format("Number of unpageable frame %u", v[0]),
        Format("Number of non paged frame %u", v[2]),
        Format("Amount of memory used by non paged frame %u", v[4]),
        ""};
}

std::vector<std::string> KTConsoleReports::Hardware(const KTHardwareFacts& facts)
{
    std::vector<std::string> lines = {
        "=> CPU Information", "", "Vendor String................. " + facts.vendor,
        std::string("Processor..................... ") + ProcessorName(facts.processor)};
    uint16_t speed = facts.clockMHz;
    if (speed == 0) {
        lines.push_back("Processor Speed............... Unknown");
    } else {
        // A measured clock misses its round figure by one either way.
        if (speed % 10 == 9) ++speed;
        // Does not undo the step up: 449 has become 450, which ends in 0 and stays. 451 becomes
        // 450 here, and 448 is printed as it is.
        if (speed % 10 == 1) --speed;
        lines.push_back(Format("Processor Speed............... %d Mhz", speed));
    }
    lines.push_back(std::string("Architecture.................. ") +
                    (facts.multiprocessor ? "Multiprocessor" : "Monoprocessor"));
    lines.push_back(Detected("FPU........................... ", facts.fpu));
    lines.push_back(Detected("Multi Media eXtension......... ", facts.mmx));
    lines.push_back(Detected("3DNow!! Extension............. ", facts.now3d));
    lines.push_back(Detected("Extended 3DNow!! Extension.... ", facts.now3dExtended));
    lines.push_back(Detected("Streaming SIMD Extension...... ", facts.sse));
    lines.push_back(CacheSize("Level 1 Instruction Cache..... ", facts.l1InstructionCache));
    lines.push_back(CacheSize("Level 1 Data Cache............ ", facts.l1DataCache));
    lines.push_back(CacheSize("Level 2 Cache................. ", facts.l2Cache));
    lines.insert(lines.end(), {"", "=> Memory Information", ""});
    lines.push_back(Format("Total Physical Memory........ %u MBytes", facts.totalPhysicalMB));
    lines.push_back(Format("Free Physical Memory......... %u MBytes", facts.freePhysicalMB));
    lines.push_back(Format("Total Page Memory............ %u MBytes", facts.totalPageMB));
    lines.push_back(Format("Free Page Memory............. %u MBytes", facts.freePageMB));
    lines.insert(lines.end(), {"", "=> Display Information", ""});
    lines.push_back(Format("Current display bit depth ... %d bits", facts.bitDepth));
    return lines;
}

std::vector<std::string> KTConsoleReports::Optimize(const KTFrameStatistics& before,
                                                    const KTFrameStatistics& after, uint32_t merges)
{
    // The free counts follow the five totals and one run of ClassCount values, so class c lies at
    // 5 + ClassCount + c in both readings.
    constexpr size_t kFreeCounts = 5 + KTFramePool::ClassCount;
    std::vector<std::string> lines = {Format("Free Blocks map after optimisation (%u merge)", merges)};
    for (uint32_t c = 0; c < KTFramePool::ClassCount; ++c) {
        // Signed and widened before subtracting, so a fall shows as a negative number: 7 free
        // blocks before and 4 after give -3.
        const int64_t change =
            int64_t{after.values[kFreeCounts + c]} - int64_t{before.values[kFreeCounts + c]};
        // The block size doubles with each class from 32 on and is padded to five digits: class 0
        // shows 00032, class 3 shows 00256.
        lines.push_back(Format("%05u: %lld", 32u << c, static_cast<long long>(change)));
    }
    return lines;
}

std::vector<std::string> KTConsoleReports::PlayerCharacters(const KTEngine& world)
{
    std::vector<std::string> lines;
    for (int32_t id : world.PlayerCharacters()) {
        KTElementActorPC* pc = As<KTElementActorPC>(world, id);
        // An id that resolves to no player character is skipped, so the report may cover fewer
        // characters than the world lists.
        if (!pc) continue;
        lines.push_back(
            Format("Actor ptr ....................... <COLOR=FF0000>%x", static_cast<uint32_t>(id)));
        const bool shown = pc->IsPortraitVisible();
        lines.push_back(std::string("Interface Displayed ............. <COLOR=FF0000>") +
                        (shown ? "YES" : "NO"));
    }
    return lines;
}

// The first displayed NPC answers for all of them; those not displayed are passed over. With none
// displayed the list is empty and nothing is printed.
std::vector<std::string> KTConsoleReports::Shadow(const KTEngine& world)
{
    for (int32_t id : world.Npcs()) {
        const KTElement* npc = As<KTElement>(world, id);
        if (!npc || !npc->IsDisplayed()) continue;
        return {npc->shadowEnabled ? "Shadow enabled on NPC ..... <COLOR=FF4488>yes<COLOR=FFFFFF>"
                                   : "Shadow enabled on NPC ..... <COLOR=FF0000>no<COLOR=FFFFFF>"};
    }
    return {};
}

void KTConsoleReports::OnOptimize(KTCheatConsole& console, uint32_t, const std::vector<std::string>&)
{
    KTFrameHolder* holder = KTFrameHolder::Instance();
    if (!holder) return;
    KTFrameStatistics before, after;
    // This reading has to come before Compact, which works on the pool being measured; taken after
    // it, the differences would be lost.
    holder->ComputeStatistics(before);
    const uint32_t merges = holder->Pool().Compact();
    holder->ComputeStatistics(after);
    PrintAll(console, Optimize(before, after, merges));
}

void KTConsoleReports::OnStatus(KTCheatConsole& console, uint32_t wordCount,
                                const std::vector<std::string>& words)
{
    // A bare STATUS matches the first STATUS row and arrives here with one word, so words[1] must
    // not be read yet.
    if (wordCount < 2 || words.size() < 2) return;
    const std::string& topic = words[1];
    KTFrameHolder* holder = KTFrameHolder::Instance();
    if (topic == "FRAMECACHE" && holder) PrintAll(console, FrameCache(KTFrameCacheFacts::Of(*holder)));
    if (topic == "HARDWARE") PrintAll(console, Hardware(KTHardwareFacts::Measure()));
    if (topic == "SHADOW") {
        // The shadow line needs a mission, the dictionary dump only the holder, so each has its
        // own test.
        if (const KTEngine* world = console.World()) PrintAll(console, Shadow(*world));
        if (holder) holder->DumpDictionary();
    }
}

void KTConsoleReports::OnStatusPc(KTCheatConsole& console, uint32_t, const std::vector<std::string>&)
{
    if (const KTEngine* world = console.World()) PrintAll(console, PlayerCharacters(*world));
}
