/*
 * Registers sample names at start-up and level load, and hands out entries by id, loading their
 * data when a look-up needs it. Bank bytes go through BankReader into groups, whose members are
 * indexes into a pool of entries; material sets, level samples and menu sounds sit in maps keyed
 * by number instead. A look-up resolves to an entry, loads it if necessary and gives it a
 * keep-alive, which Tick runs down while nothing references the entry, unloading it at zero. Five
 * stores each keep their own counters, so every load and free has to be booked against the store
 * the entry belongs to.
 */
#include "game/sound/KTSoundCache.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/sound/KTExclamationTable.h"

namespace {

const char* const kSource = "KTsoundcache";

// A bank's bytes read field by field; every read checks what is left, and a short one is the
// bank's fatal error naming the bank.
class BankReader {
public:
    // Both strings are kept by reference and must outlive the reader.
    BankReader(const std::string& bytes, const std::string& name) : m_bytes(bytes), m_name(name) {}

    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    size_t Left() const { return m_bytes.size() - m_at; }
    // The count is 64 bits wide so that a product such as members times record size can be tested
    // without wrapping. Since m_at only moves after this test has passed, Left() cannot underflow.
    void Need(uint64_t count, const char* what)
    {
        if (count > Left())
            ReportError(true, kSource, __LINE__,
                        "Invalid FX ID bank file \"%s\": %s past its end at byte %zu", m_name.c_str(), what,
                        m_at);
    }
    // A name of the given length, with ".wav" when it has no extension of its own.
    std::string Name(uint16_t length)
    {
        Need(length, "a name");
        std::string name = m_bytes.substr(m_at, length);
        m_at += length;
        // Only a dot four characters from the end counts as an extension: "step.wav" stays as it
        // is, "step1" becomes "step1.wav". The size test comes first so that the index cannot wrap
        // for a very short name.
        if (name.size() > 4 && name[name.size() - 4] != '.') name += ".wav";
        return name;
    }
    void Skip(uint16_t length)
    {
        Need(length, "a name");
        m_at += length;
    }

private:
    uint64_t Take(size_t width)
    {
        Need(width, "a field");
        uint64_t value = 0;
        // Least significant byte first, whatever the machine's own order: 46 58 42 4B gives
        // 0x4B425846, which is kMagic. The cast to uint8_t keeps bytes above 0x7F from being
        // sign-extended into the higher bits.
        for (size_t i = 0; i < width; ++i) value |= uint64_t(uint8_t(m_bytes[m_at + i])) << (8 * i);
        m_at += width;
        return value;
    }

    const std::string& m_bytes;
    const std::string& m_name;
    size_t m_at = 0;
};

// The bank's head: magic, two unused fields, the record count.
uint32_t ReadHead(BankReader& in, const std::string& name)
{
    // Four u32 fields make 16 bytes. Testing them together reports a truncated or empty file as a
    // missing head rather than as a missing field.
    in.Need(16, "the head");
    if (in.U32() != KTSoundCache::kMagic)
        ReportError(true, kSource, __LINE__, "Invalid FX ID bank file \"%s\"", name.c_str());
    in.U32();
    in.U32();
    const uint32_t count = in.U32();
    // The records are counted in 16 bits: a larger count could never be reached.
    if (count > 0xFFFF)
        ReportError(true, kSource, __LINE__, "Invalid FX ID bank file \"%s\": %u records", name.c_str(),
                    count);
    return count;
}

// Smallest member record: u32, u32, u16, u16 name length.
constexpr uint64_t kMemberHead = 12;

bool ReadFile(const std::string& name, std::string& bytes)
{
    QFFile file;
    if (file.Open(name, QFFile::ModeRead) < 0) return false;
    bytes.resize(file.Size());
    // An empty file counts as read; it is the head check in ReadHead that then rejects it.
    return bytes.empty() || file.ReadWrite(bytes.data(), static_cast<uint32_t>(bytes.size())) >= 0;
}

// Ages one entry by one tick and unloads it when its keep-alive reaches zero. A referenced entry
// does not age at all, so its countdown resumes where it stood once the last reference is gone. An
// entry loaded with a keep-alive of 0 is passed over here.
void Step(KTSoundCacheEntry& entry, uint16_t step, KTSoundCacheStats& stats, platform::AudioLibrary& library)
{
    if (!entry.IsLoaded() || entry.references || !entry.keepAlive) return;
    // Clamped, because the counter is unsigned: 3 less a step of 5 has to give 0, not 65534.
    entry.keepAlive = entry.keepAlive > step ? static_cast<uint16_t>(entry.keepAlive - step) : 0;
    if (entry.keepAlive) return;
    entry.Free(library);
    // The subtraction is capped because ClearStats can zero the counter while samples are still
    // loaded. Freeing a 5000-byte sample then takes off 0 instead of wrapping the counter. The
    // size is read after Free, so this relies on Free leaving it in place.
    stats.bytes -= std::min(stats.bytes, entry.size);
}

}  // namespace

KTSoundCache::KTSoundCache(platform::AudioLibrary& library) : m_library(library) {}

// Freeing goes through m_library, which is held by reference, so the library must outlive the
// cache.
KTSoundCache::~KTSoundCache() { FreeAllLoaded(); }

// Appends an entry at index pool.size(). Callers store that size in their group just before
// calling, so the order of those two steps must not be swapped. A name that fails Check still gets
// its entry, which keeps later indexes and variant numbers in line.
KTSoundCacheEntry& KTSoundCache::NewEntry(Pool& pool, const std::string& name, const std::string& asRead)
{
    // The pool grows 200 entries at a time; groups hold indexes into it and channels hold
    // references to entries, which live on the heap and never move.
    if (pool.size() == pool.capacity()) pool.reserve(pool.size() + 200);
    pool.push_back(std::make_unique<KTSoundCacheEntry>());
    KTSoundCacheEntry& entry = *pool.back();
    entry.fileName = name;
    Check(entry, asRead);
    return entry;
}

KTSoundCacheEntry& KTSoundCache::NewEntry(EntryMap& map, uint32_t key, const std::string& name,
                                          const std::string& asRead)
{
    auto& slot = map[key];
    // A key used twice replaces the older entry. Its sample is freed and taken off the counters
    // first, and pointers to the old entry are invalid afterwards.
    if (slot) FreeEntry(*slot, StatsOf(map));
    slot = std::make_unique<KTSoundCacheEntry>();
    slot->fileName = name;
    Check(*slot, asRead);
    return *slot;
}

// Tests a new entry's name and, with checkSoundData on, also loads the sample once and frees it
// again to prove that it can be loaded. That trial is not counted in the statistics. Failures are
// reported without stopping, and clear m_complete only in checkSoundData mode.
void KTSoundCache::Check(KTSoundCacheEntry& entry, const std::string& asRead)
{
    // The raw name is tested, before any folder such as "Exclamations\" is put in front, and
    // before any attempt to load it.
    if (!IsSoundNameBelowFolder(asRead)) {
        entry.refused = true;
        ReportError(false, kSource, __LINE__, "KTSoundCache: Unable to load sample \"%s\" !\n",
                    entry.fileName.c_str());
        if (g_launchSettings.checkSoundData) m_complete = 0;
        return;
    }
    if (!g_launchSettings.checkSoundData) return;
    if (!entry.Load(m_library, m_threeD != 0, 0)) {
        ReportError(false, kSource, __LINE__, "KTSoundCache: Unable to load sample \"%s\" !\n",
                    entry.fileName.c_str());
        m_complete = 0;
        return;
    }
    entry.Free(m_library);
}

// Recognises the store by the address of its map. Whatever is neither the material sets nor the
// level samples is booked as menu sounds, so a further map needs its own case here.
KTSoundCacheStats& KTSoundCache::StatsOf(const EntryMap& map)
{
    if (&map == &m_materialSets) return m_materialStats;
    if (&map == &m_levelSamples) return m_levelStats;
    return m_menuStats;
}

// Unloads the sample at once, ignoring references and keep-alive. The entry itself stays and can
// be loaded again.
void KTSoundCache::FreeEntry(KTSoundCacheEntry& entry, KTSoundCacheStats& stats)
{
    if (!entry.IsLoaded()) return;
    entry.Free(m_library);
    stats.bytes -= std::min(stats.bytes, entry.size);
}

KTSoundGroup& KTSoundCache::AllocateGroup(GroupMap& groups, uint32_t kind, uint32_t id,
                                          uint16_t silenceWeight)
{
    // Indexing the map creates an empty slot for a new id, so a filled slot means the id was
    // already taken. Reading the same bank twice without clearing its groups therefore ends in the
    // fatal error.
    auto& slot = groups[id];
    if (slot)
        ReportError(true, kSource, __LINE__, "FATAL: Sound group %d already allocated.",
                    static_cast<int32_t>(id));
    slot = std::make_unique<KTSoundGroup>();
    slot->kind = kind;
    slot->silenceWeight = kind == KTSoundGroup::Random ? silenceWeight : 0;
    return *slot;
}

void KTSoundCache::LoadFxBank()
{
    const std::string name = g_launchSettings.soundsFolder + "\\drybarrel.fxg";
    std::string bytes;
    if (!ReadFile(name, bytes))
        ReportError(true, kSource, __LINE__, "Unable to open FX bank \"%s\"", name.c_str());
    ReadFxBank(bytes, name);
}

// Turns the bank's records into groups and pool entries. A record starts with kind, id and a u16
// that is ignored; a Single record goes on with its name, the two group kinds with a silence
// weight, a member count and the member records.
void KTSoundCache::ReadFxBank(const std::string& bytes, const std::string& name)
{
    BankReader in(bytes, name);
    const uint32_t count = ReadHead(in, name);
    for (uint32_t record = 0; record < count; ++record) {
        const uint32_t kind = in.U32();
        const uint32_t id = in.U32();
        in.U16();
        if (id > 0xFFFF) ReportError(true, kSource, __LINE__, "Found an invalid FX ID : %x", id);
        if (kind == KTSoundGroup::ByMaterial || kind == KTSoundGroup::Random) {
            const uint16_t silence = in.U16();
            const uint32_t members = in.U32();
            // Tests the smallest possible size of all members before the group is allocated, so an
            // absurd count fails here and not halfway through the loop.
            in.Need(uint64_t(members) * kMemberHead, "the member records");
            KTSoundGroup& group = AllocateGroup(m_effectsGroups, kind, id, silence);
            for (uint32_t m = 0; m < members; ++m) {
                in.U32();
                in.U32();
                in.U16();
                const std::string member = in.Name(in.U16());
                // The index is taken before NewEntry grows the pool, so it is that of the entry
                // about to be added.
                group.members.push_back(static_cast<uint32_t>(m_effectsPool.size()));
                NewEntry(m_effectsPool, member, member);
            }
            // Members count as records too. With a count of 5, a group of 3 members moves record
            // from 0 to 3, the loop makes it 4, a Single record follows, and the loop ends at 5.
            record += members;
        } else if (kind == KTSoundGroup::Single) {
            const std::string single = in.Name(in.U16());
            KTSoundGroup& group = AllocateGroup(m_effectsGroups, kind, id, 0);
            group.members.push_back(static_cast<uint32_t>(m_effectsPool.size()));
            NewEntry(m_effectsPool, single, single);
        }
    }
    AddMaterialSets();
}

// Fills the fixed keys 0 to 83: three step kinds with ten material pairs and two variants each
// make 60, and two impact prefixes with 12 names each make the other 24. The order of the tables
// decides the keys, so reordering them changes what GetMaterialSetSound returns.
void KTSoundCache::AddMaterialSets()
{
    static const char* const kPairs[10] = {"wowo", "wost", "woci", "wosw", "stst",
                                           "stci", "stsw", "cici", "cisw", "swsw"};
    static const char* const kSteps[3][2] = {{"ssw1", "ssw2"}, {"slp1", "slp2"}, {"shp1", "shp2"}};
    static const char* const kImpacts[12] = {"wolt", "wocm", "wopl", "stlt", "stcm", "stpl",
                                             "cilt", "cicm", "cipl", "swlt", "swcm", "swpl"};
    const auto add = [&](uint32_t index, const std::string& name) {
        NewEntry(m_materialSets, index, name, name);
    };
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t p = 0; p < 10; ++p) {
            // For s = 1 and p = 4 the keys are 28 and 29, for "slp1stst.wav" and "slp2stst.wav".
            add(20 * s + 2 * p, std::string(kSteps[s][0]) + kPairs[p] + ".wav");
            add(20 * s + 2 * p + 1, std::string(kSteps[s][1]) + kPairs[p] + ".wav");
        }
    for (uint32_t m = 0; m < 12; ++m) add(60 + m, std::string("ila_") + kImpacts[m] + ".wav");
    for (uint32_t m = 0; m < 12; ++m) add(72 + m, std::string("iha_") + kImpacts[m] + ".wav");
}

void KTSoundCache::LoadMenuBank()
{
    const std::string name = g_launchSettings.soundsFolder + "\\menu\\menu.fxg";
    std::string bytes;
    if (!ReadFile(name, bytes))
        ReportError(true, kSource, __LINE__, "Unable to open menu sound bank ! \"%s\"", name.c_str());
    ReadMenuBank(bytes, name);
}

void KTSoundCache::ReadMenuBank(const std::string& bytes, const std::string& name)
{
    BankReader in(bytes, name);
    const uint32_t count = ReadHead(in, name);
    for (uint32_t record = 0; record < count; ++record) {
        const uint32_t kind = in.U32();
        const uint32_t id = in.U32();
        in.U16();
        if (kind != KTSoundGroup::ByMaterial)
            ReportError(true, kSource, __LINE__, "Invalid menu sound bank file !");
        // The limit also keeps the key built below within 32 bits.
        if (id > 0xFFFF) ReportError(true, kSource, __LINE__, "Found an invalid FX ID : %x", id);
        in.U16();
        const uint32_t members = in.U32();
        in.Need(uint64_t(members) * kMemberHead, "the member records");
        for (uint32_t m = 0; m < members; ++m) {
            in.U32();
            in.U32();
            in.U16();
            const uint16_t length = in.U16();
            // Only the first two members of a group are kept. The names of the others must still
            // be stepped over, or the next record would be read from the wrong place.
            if (m >= 2) {
                in.Skip(length);
                continue;
            }
            const std::string member = in.Name(length);
            // The id fills the upper half of the key and the member number the lower: id 3, member
            // 1 gives 196609. GetMenuSound expects this combined key.
            NewEntry(m_menuSounds, id * 65536 + m, "\\Menu\\" + member, member);
        }
        record += members;
    }
}

void KTSoundCache::LoadExclamations()
{
    KTExclamationTable* table = KTExclamationTable::Get();
    if (!table) return;
    QFResourceManager* resources = QFResourceManager::GetInstance();
    for (const KTExclamationEntry& character : table->GetEntries()) {
        for (size_t j = 0; j < character.exclamations.size(); ++j) {
            // The upper half of the character's id is joined with the slot number: 0x00030007 and
            // slot 2 give 0x00030002. Two characters with the same upper half would collide and
            // stop in AllocateGroup.
            const uint32_t id = (character.id & 0xFFFF0000u) + static_cast<uint32_t>(j);
            KTSoundGroup& group = AllocateGroup(m_speechGroups, KTSoundGroup::Random, id, 0);
            for (uint32_t sound : character.exclamations[j]) {
                std::string name;
                if (resources) resources->GetSoundName(character.resource, sound, name);
                group.members.push_back(static_cast<uint32_t>(m_speechPool.size()));
                // An entry is added even when no name was found, so a variant number still matches
                // its place in the character's list.
                NewEntry(m_speechPool, "Exclamations\\" + name, name);
            }
        }
    }
}

void KTSoundCache::LoadLevelSamples(const std::vector<uint32_t>& ids)
{
    // The set drops repeated ids, and ids already registered keep their entry along with any
    // loaded sample.
    for (uint32_t id : std::set<uint32_t>(ids.begin(), ids.end())) {
        if (m_levelSamples.count(id)) continue;
        char name[32];
        // The number is padded to at least three digits: 7 gives "snd_007.wav", 1234 gives
        // "snd_1234.wav". Even a ten-digit id fits the buffer.
        std::snprintf(name, sizeof name, "snd_%03u.wav", id);
        NewEntry(m_levelSamples, id, name, name);
    }
}

// The common end of the look-ups except the menu's. A null result means there is no such entry; a
// failed load still returns the entry, so a caller about to play it has to check IsLoaded.
KTSoundCacheEntry* KTSoundCache::Find(KTSoundCacheEntry* entry, bool load, KTSoundCacheStats& stats)
{
    if (!entry) return nullptr;
    if (load && entry->IsLoaded()) {
        ++stats.hits;
        entry->keepAlive = static_cast<uint16_t>(entry->keepAlive + kHitKeepAlive);
        return entry;
    }
    // A known duration is all such a caller needs, so neither the disk nor the counters are
    // touched. With a duration of 0 the sample is loaded after all, and counts as a load with the
    // full keep-alive.
    if (!load && entry->duration != 0) return entry;
    if (!entry->IsLoaded() && entry->Load(m_library, m_threeD != 0, kLoadKeepAlive)) {
        ++stats.loads;
        stats.bytes += entry->size;
    }
    return entry;
}

// A position outside the group gives null, which is how a draw that lands on silence becomes no
// sound.
KTSoundCacheEntry* KTSoundCache::Member(const KTSoundGroup& group, const Pool& pool, int32_t position)
{
    if (position < 0 || static_cast<size_t>(position) >= group.members.size()) return nullptr;
    const uint32_t index = group.members[static_cast<size_t>(position)];
    return index < pool.size() ? pool[index].get() : nullptr;
}

// Scales a random number to the members plus the silence weight, in 64 bits so the product cannot
// overflow. With 3 members and a weight of 1, a number at half of QF_RAND_MAX gives position 2,
// the last member; one at 80 percent gives 3, which has no member and so means silence.
int32_t KTSoundCache::Draw(const KTSoundGroup& group)
{
    const int64_t n = static_cast<int64_t>(group.members.size());
    return static_cast<int32_t>(int64_t(QFRandom()) * (n + group.silenceWeight) / QF_RAND_MAX);
}

// The variant matters only for a ByMaterial group, where it is the member's position. A Random
// group draws its own position and a Single one uses 0. A negative variant yields null through
// Member, without a report.
KTSoundCacheEntry* KTSoundCache::GetFxSound(bool load, uint32_t id, int32_t variant)
{
    const auto found = m_effectsGroups.find(id);
    if (found == m_effectsGroups.end()) return nullptr;
    const KTSoundGroup& group = *found->second;
    int32_t position = 0;
    if (group.kind == KTSoundGroup::ByMaterial) {
        if (variant > 9) {
            ReportError(false, kSource, __LINE__,
                        "Warning: Incorrect material type supplied (SFX id %d). Probably due an inccorect "
                        "edition of the animation !",
                        static_cast<int32_t>(id));
            return nullptr;
        }
        position = variant;
    } else if (group.kind == KTSoundGroup::Random) {
        position = Draw(group);
    }
    return Find(Member(group, m_effectsPool, position), load, m_effectsStats);
}

KTSoundCacheEntry* KTSoundCache::GetSpeechVariant(bool load, uint32_t id, int32_t variant)
{
    const auto found = m_speechGroups.find(id);
    if (found == m_speechGroups.end()) return nullptr;
    const KTSoundGroup& group = *found->second;
    if (group.kind != KTSoundGroup::Random)
        ReportError(true, kSource, __LINE__, "Speech groups MUST be random ones !");
    // A variant of -1 asks for a random member. LoadExclamations gives its groups no silence
    // weight.
    if (variant == -1) return Find(Member(group, m_speechPool, Draw(group)), load, m_speechStats);
    if (variant < 0 || static_cast<size_t>(variant) >= group.members.size()) {
        ReportError(false, kSource, __LINE__, "Trying to get a speech variant that doesn't exists !");
        return nullptr;
    }
    return Find(Member(group, m_speechPool, variant), load, m_speechStats);
}

KTSoundCacheEntry* KTSoundCache::GetMaterialSetSound(bool load, uint32_t index)
{
    const auto found = m_materialSets.find(index);
    return found == m_materialSets.end() ? nullptr : Find(found->second.get(), load, m_materialStats);
}

KTSoundCacheEntry* KTSoundCache::GetLevelSample(bool load, uint32_t id, bool loop)
{
    const auto found = m_levelSamples.find(id);
    if (found == m_levelSamples.end()) return nullptr;
    // The flag belongs to the shared entry, not to the caller, so the latest look-up decides it,
    // even one that only wants the duration.
    found->second->loop = loop ? 1 : 0;
    return Find(found->second.get(), load, m_levelStats);
}

// Works like Find with load set, but loads with the 3-D argument false whatever SetThreeD was
// given. The entry is returned even if loading failed.
KTSoundCacheEntry* KTSoundCache::GetMenuSound(uint32_t id)
{
    const auto found = m_menuSounds.find(id);
    if (found == m_menuSounds.end()) return nullptr;
    KTSoundCacheEntry& entry = *found->second;
    if (entry.IsLoaded()) {
        ++m_menuStats.hits;
        entry.keepAlive = static_cast<uint16_t>(entry.keepAlive + kHitKeepAlive);
    } else if (entry.Load(m_library, false, kLoadKeepAlive)) {
        ++m_menuStats.loads;
        m_menuStats.bytes += entry.size;
    }
    return &entry;
}

bool KTSoundCache::IsMaterialGroup(uint32_t id) const
{
    const auto found = m_effectsGroups.find(id);
    return found != m_effectsGroups.end() && found->second->kind == KTSoundGroup::ByMaterial;
}

// Returns the entry without loading it or changing its counters. Unlike GetLevelSample, it treats
// an unknown id as fatal, since a reference cannot be null.
KTSoundCacheEntry& KTSoundCache::GetLevelEntry(uint32_t id)
{
    const auto found = m_levelSamples.find(id);
    if (found == m_levelSamples.end())
        ReportError(true, kSource, __LINE__, "Unable to find cache entry for id %d !",
                    static_cast<int32_t>(id));
    return *found->second;
}

// The steps set how long an unused sample stays after one load with a keep-alive of 400: 80 ticks
// for effects, material sets and speech, 200 for level samples and 40 for menu sounds. Each hit
// adds 200, which is 40 more ticks for an effect.
void KTSoundCache::Tick()
{
    for (auto& entry : m_effectsPool) Step(*entry, 5, m_effectsStats, m_library);
    for (auto& [index, entry] : m_materialSets) Step(*entry, 5, m_materialStats, m_library);
    for (auto& [id, entry] : m_levelSamples) Step(*entry, 2, m_levelStats, m_library);
    for (auto& entry : m_speechPool) Step(*entry, 5, m_speechStats, m_library);
    for (auto& [id, entry] : m_menuSounds) Step(*entry, 10, m_menuStats, m_library);
}

// Unloads the samples but keeps entries and groups, so later look-ups simply load them again.
void KTSoundCache::FreeAllLoaded()
{
    for (auto& entry : m_effectsPool) FreeEntry(*entry, m_effectsStats);
    for (auto& [index, entry] : m_materialSets) FreeEntry(*entry, m_materialStats);
    for (auto& [id, entry] : m_levelSamples) FreeEntry(*entry, m_levelStats);
    for (auto& entry : m_speechPool) FreeEntry(*entry, m_speechStats);
    for (auto& [id, entry] : m_menuSounds) FreeEntry(*entry, m_menuStats);
}

// Removes the level's entries and music lists, and with all set the other stores too, after which
// the banks and exclamations must be read again. Pointers to removed entries become invalid, so
// nothing may still be using them.
void KTSoundCache::ReleaseLevel(bool all)
{
    if (all) {
        for (auto& entry : m_effectsPool) FreeEntry(*entry, m_effectsStats);
        for (auto& [index, entry] : m_materialSets) FreeEntry(*entry, m_materialStats);
        for (auto& entry : m_speechPool) FreeEntry(*entry, m_speechStats);
        for (auto& [id, entry] : m_menuSounds) FreeEntry(*entry, m_menuStats);
        // Groups and pools are cleared together, because the groups hold indexes into the pools
        // and leftover ids would make a new read of the bank fatal.
        m_effectsGroups.clear();
        m_effectsPool.clear();
        m_materialSets.clear();
        m_speechGroups.clear();
        m_speechPool.clear();
        m_menuSounds.clear();
    }
    for (auto& [id, entry] : m_levelSamples) FreeEntry(*entry, m_levelStats);
    m_levelSamples.clear();
    quietLoops.clear();
    quietIntros.clear();
    alertLoops.clear();
    fightLoops.clear();
    // This resets the counters of all five stores, so after a release without all, samples still
    // loaded are no longer included in the byte counts.
    ClearStats();
}

void KTSoundCache::ClearStats()
{
    m_effectsStats = m_materialStats = m_levelStats = m_speechStats = m_menuStats = KTSoundCacheStats{};
}

// The sum covers effects, level samples and speech only; material sets and menu sounds are read
// through MaterialStats and MenuStats.
KTSoundCache::Totals KTSoundCache::GetStats() const
{
    Totals t{m_effectsStats, m_levelStats, m_speechStats, {}};
    for (const KTSoundCacheStats* s : {&t.effects, &t.level, &t.speech}) {
        t.sum.hits += s->hits;
        t.sum.loads += s->loads;
        t.sum.bytes += s->bytes;
    }
    return t;
}
