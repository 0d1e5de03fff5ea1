#pragma once
// The characters' exclamations, read by the menus' localized resources at start-up before the
// sound system exists: per character entry its id, the resource that names its WAVE sounds,
// and its exclamations, each a list of sound numbers in that resource. The menus' localized
// resources implement it and register themselves while they live.

#include <cstdint>
#include <vector>

struct KTExclamationEntry {
    uint32_t id = 0;
    uint32_t resource = 0;  // the resource id whose WAVE names the sound numbers index
    std::vector<std::vector<uint32_t>> exclamations;
};

class KTExclamationTable {
public:
    virtual ~KTExclamationTable() = default;
    virtual const std::vector<KTExclamationEntry>& GetEntries() = 0;

    // Null while none is registered: then no character has exclamations.
    static KTExclamationTable* Get();
    static void Set(KTExclamationTable* table);
};
