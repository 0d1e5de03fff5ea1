#pragma once
// The level's sound sources in slots. A removed source leaves its slot empty, so that every
// other source keeps its index: indexes are what scripts hold.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/sound/KTSoundSource.h"

class KTSound;
class QFFile;

class KTSoundSourceManager {
public:
    explicit KTSoundSourceManager(KTSound& owner) : m_owner(owner) {}
    KTSoundSourceManager(const KTSoundSourceManager&) = delete;
    KTSoundSourceManager& operator=(const KTSoundSourceManager&) = delete;

    // The "SND " chunk: every source appended, its sample id added to ids.
    void ReadLevelChunk(QFFile& file, std::vector<uint32_t>& ids);

    // Beyond the slots: a warning and null; an empty slot: null.
    KTSoundSource* GetSource(int32_t index);
    int32_t IndexOf(const KTSoundSource* source) const;
    uint32_t SlotCount() const { return static_cast<uint32_t>(m_slots.size()); }

    // Takes a source it does not hold yet: disabled and appended. One it holds already gives a
    // warning and false and stays where it is.
    bool Add(KTSoundSource* source);
    // Null: true. A source not held: false. Otherwise it is deleted and its slot emptied.
    bool Remove(KTSoundSource* source);
    void RemoveAll();

    // Continuous sources loop their level sample; the others do not.
    void MarkLoopingSamples();

    bool Serialize(QFFile& file);

    // Copies of the sources, slot for slot; and slots put in place of the empty manager's.
    std::vector<std::unique_ptr<KTSoundSource>> CopySlots() const;
    void PutSlots(std::vector<std::unique_ptr<KTSoundSource>> slots);

private:
    KTSound& m_owner;
    std::vector<std::unique_ptr<KTSoundSource>> m_slots;
};
