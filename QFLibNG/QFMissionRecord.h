#pragma once
// One mission's texts and sounds as resource ids and index lists. Read from "LWLevel" + id +
// ".lwd" in the current folder.

#include <cstdint>
#include <vector>

class QFFile;

struct QFMissionItem {
    uint32_t first = 0xFFFFFFFF;
    uint32_t second = 0xFFFFFFFF;
    std::vector<uint32_t> values;
};

struct QFMissionRecord {
    static constexpr const char* kPrefix = "LWLevel";
    static constexpr const char* kExtension = ".lwd";
    // Records are kept sorted by id; lookups rely on the order.
    static constexpr bool kSorted = true;

    uint32_t textTable = 0xFFFFFFFF;
    uint32_t value = 0xFFFFFFFF;
    std::vector<QFMissionItem> items;
    uint32_t groupHead = 0xFFFFFFFF;
    std::vector<uint32_t> group;
    // The second and fourth are resource ids the owner passes to the resource manager.
    uint32_t words[4] = {0, 0xFFFFFFFF, 0, 0xFFFFFFFF};
    uint32_t pair[2] = {0, 0xFFFFFFFF};
    uint32_t id = 0;

    // Throws CResDataBase::SSerializeError when the file is cut short.
    void Read(QFFile& file);
};
