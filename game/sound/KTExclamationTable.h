#pragma once
// The characters' exclamations, read by the menus' localized resources at start-up before the
// sound system exists: per character entry its id, the resource that names its WAVE sounds,
// and its exclamations, each a list of sound numbers in that resource. The menus implement it;
// until they register theirs the table is empty.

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

    static KTExclamationTable& Get();
    static void Set(KTExclamationTable* table);  // nullptr: the empty stand-in
};

// The stand-in: no character has exclamations.
class KTExclamationTableStandIn : public KTExclamationTable {
public:
    const std::vector<KTExclamationEntry>& GetEntries() override { return m_none; }

private:
    std::vector<KTExclamationEntry> m_none;
};
