#pragma once
// The console's status reports: the frame holder's cache and pool, the machine's hardware, the
// NPCs' shadow and the PCs' portraits. Each report's lines are made from the figures it is
// given, so that they can be read without a frame holder or a processor of that kind; the
// handlers take the figures of the running program and print the lines with colour mark-up.

#include <cstdint>
#include <string>
#include <vector>

#include "game/sprites/KTFrameHolder.h"

class KTCheatConsole;
class KTEngine;

// What STATUS HARDWARE reports: the system information and the display's bit depth.
struct KTHardwareFacts {
    std::string vendor;
    uint32_t processor = 0;  // the system information's processor code
    uint16_t clockMHz = 0;   // 0: no figure
    bool multiprocessor = false, fpu = false, mmx = false, now3d = false, now3dExtended = false, sse = false;
    int32_t l1InstructionCache = -1, l1DataCache = -1, l2Cache = -1;  // negative: no figure
    uint32_t totalPhysicalMB = 0, freePhysicalMB = 0, totalPageMB = 0, freePageMB = 0;
    uint16_t bitDepth = 0;

    // This machine's, with the draw manager's depth (0 without one). Measuring the clock takes
    // about a second.
    static KTHardwareFacts Measure();
};

// What STATUS FRAMECACHE reports.
struct KTFrameCacheFacts {
    uint32_t poolBytes = 0, poolUsedBytes = 0;
    uint32_t hits = 0, misses = 0;
    KTFrameStatistics statistics;

    static KTFrameCacheFacts Of(KTFrameHolder& holder);
};

class KTConsoleReports {
public:
    static std::vector<std::string> FrameCache(const KTFrameCacheFacts& facts);
    static std::vector<std::string> Hardware(const KTHardwareFacts& facts);
    // The free entries of each size class after the compaction less those before it.
    static std::vector<std::string> Optimize(const KTFrameStatistics& before, const KTFrameStatistics& after,
                                             uint32_t merges);
    // Two lines per PC of the world's list: its handle (its element id) and its portrait.
    static std::vector<std::string> PlayerCharacters(const KTEngine& world);
    // The shadow line of the first displayed NPC; none without one.
    static std::vector<std::string> Shadow(const KTEngine& world);

    // The handlers. OnStatus runs every report whose word is the second typed word (FRAMECACHE,
    // HARDWARE, SHADOW) and nothing with fewer than two words.
    static void OnOptimize(KTCheatConsole& console, uint32_t wordCount,
                           const std::vector<std::string>& words);
    static void OnStatus(KTCheatConsole& console, uint32_t wordCount, const std::vector<std::string>& words);
    static void OnStatusPc(KTCheatConsole& console, uint32_t wordCount,
                           const std::vector<std::string>& words);
};
