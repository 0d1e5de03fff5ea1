#pragma once
// Every sample the game can play, loaded from disk only while it is needed: the effects bank
// and the menu bank (FXBK files), the 84 material sets, the characters' exclamations as speech
// groups, and the current level's samples. Samples that no channel uses are unloaded again
// once their keep-alive runs out.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/sound/KTSoundCacheEntry.h"

struct KTMissionEntry;

// One FX id of a bank, or one speech group.
struct KTSoundGroup {
    enum Kind : uint32_t { ByMaterial = 0, Random = 1, Single = 2 };
    uint32_t kind = Single;
    std::vector<uint32_t> members;  // indexes into the group's pool
    uint16_t silenceWeight = 0;     // random groups: weight of "no sound" in the draw
};

struct KTSoundCacheStats {
    uint32_t hits = 0;
    uint32_t loads = 0;
    uint32_t bytes = 0;  // loaded now
};

class KTSoundCache {
public:
    static constexpr uint32_t kMagic = 0x4B425846;  // "FXBK"
    static constexpr uint32_t kMaterialSets = 84;
    static constexpr uint16_t kLoadKeepAlive = 400;
    static constexpr uint16_t kHitKeepAlive = 200;

    using Pool = std::vector<std::unique_ptr<KTSoundCacheEntry>>;
    using GroupMap = std::map<uint32_t, std::unique_ptr<KTSoundGroup>>;
    using EntryMap = std::map<uint32_t, std::unique_ptr<KTSoundCacheEntry>>;

    struct Totals {
        KTSoundCacheStats effects, level, speech, sum;
    };

    explicit KTSoundCache(platform::AudioLibrary& library);
    ~KTSoundCache();
    KTSoundCache(const KTSoundCache&) = delete;
    KTSoundCache& operator=(const KTSoundCache&) = delete;

    // Start-up.
    void LoadMenuBank();
    void LoadFxBank();
    void LoadExclamations();
    // The banks' readers over the bytes of a file; the name is the one reports give.
    void ReadMenuBank(const std::string& bytes, const std::string& name);
    void ReadFxBank(const std::string& bytes, const std::string& name);

    // Level.
    void LoadLevelSamples(const std::vector<uint32_t>& ids);
    void ReleaseLevel(bool all);
    void FreeAllLoaded();
    void Tick();

    // Look-ups. With load the sample is needed to play; without it only its duration is.
    KTSoundCacheEntry* GetFxSound(bool load, uint32_t id, int32_t variant);
    KTSoundCacheEntry* GetMaterialSetSound(bool load, uint32_t index);
    KTSoundCacheEntry* GetLevelSample(bool load, uint32_t id, bool loop);
    KTSoundCacheEntry* GetSpeechVariant(bool load, uint32_t id, int32_t variant);
    KTSoundCacheEntry* GetMenuSound(uint32_t id);
    bool IsMaterialGroup(uint32_t id) const;
    KTSoundCacheEntry& GetLevelEntry(uint32_t id);

    KTSoundGroup& AllocateGroup(GroupMap& groups, uint32_t kind, uint32_t id, uint16_t silenceWeight);
    void ClearStats();
    Totals GetStats() const;

    // The library's set-up decides whether samples are loaded for hardware 3-D.
    void SetThreeD(bool on) { m_threeD = on ? 1 : 0; }
    bool IsComplete() const { return m_complete != 0; }

    // Read access for the channels and for tests.
    const Pool& EffectsPool() const { return m_effectsPool; }
    const GroupMap& EffectsGroups() const { return m_effectsGroups; }
    const Pool& SpeechPool() const { return m_speechPool; }
    const GroupMap& SpeechGroups() const { return m_speechGroups; }
    GroupMap& SpeechGroups() { return m_speechGroups; }
    const EntryMap& MaterialSets() const { return m_materialSets; }
    const EntryMap& LevelSamples() const { return m_levelSamples; }
    const EntryMap& MenuSounds() const { return m_menuSounds; }
    const KTSoundCacheStats& MaterialStats() const { return m_materialStats; }
    const KTSoundCacheStats& MenuStats() const { return m_menuStats; }

    // The music of a level, chosen at its activation: the quiet loop of the campaign's side and
    // mission count with its intro, the mission's alert and fight loops. One name each.
    void LoadMusicLoops(KTMissionEntry* mission);
    // The name at the index, empty for an empty list; an index beyond a list is fatal.
    std::string GetQuietLoop(uint16_t index, bool withIntro);
    std::string GetAlertLoop(uint16_t index);
    std::string GetFightLoop(uint16_t index);
    std::vector<std::string> quietLoops, quietIntros, alertLoops, fightLoops;

private:
    KTSoundCacheEntry* Find(KTSoundCacheEntry* entry, bool load, KTSoundCacheStats& stats);
    KTSoundCacheEntry* Member(const KTSoundGroup& group, const Pool& pool, int32_t position);
    static int32_t Draw(const KTSoundGroup& group);
    // The name as read from a bank or a resource is the one tested against leaving the sounds
    // folder.
    KTSoundCacheEntry& NewEntry(Pool& pool, const std::string& name, const std::string& asRead);
    KTSoundCacheEntry& NewEntry(EntryMap& map, uint32_t key, const std::string& name,
                                const std::string& asRead);
    void Check(KTSoundCacheEntry& entry, const std::string& asRead);
    void FreeEntry(KTSoundCacheEntry& entry, KTSoundCacheStats& stats);
    KTSoundCacheStats& StatsOf(const EntryMap& map);
    void AddMaterialSets();

    platform::AudioLibrary& m_library;
    Pool m_effectsPool;
    GroupMap m_effectsGroups;
    KTSoundCacheStats m_effectsStats;
    EntryMap m_materialSets;
    KTSoundCacheStats m_materialStats;
    EntryMap m_levelSamples;
    KTSoundCacheStats m_levelStats;
    Pool m_speechPool;
    GroupMap m_speechGroups;
    KTSoundCacheStats m_speechStats;
    EntryMap m_menuSounds;
    KTSoundCacheStats m_menuStats;
    uint8_t m_threeD = 0;
    uint8_t m_complete = 1;
};
