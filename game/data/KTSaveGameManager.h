#pragma once
// The savegame slots of one player profile, in creation order until sorted. Numbered slots are
// named Savegame_000, Savegame_001, ...; numbers are never given twice within a profile.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/data/KTSaveGame.h"

class QFFile;

class KTSaveGameManager {
public:
    // A limit on the slots one profile record may hold.
    static constexpr uint32_t kMaxSlots = 10000;

    KTSaveGameManager() = default;
    virtual ~KTSaveGameManager();
    KTSaveGameManager(const KTSaveGameManager&) = delete;
    KTSaveGameManager& operator=(const KTSaveGameManager&) = delete;

    // The folder in which the slot files lie.
    virtual std::string GetFolder() const = 0;

    KTSaveGame* FindSlot(const std::string& name) const;  // exact, case-sensitive
    // The named slot, made when missing; its description becomes the given one. Null for a
    // name that is not a slot name.
    KTSaveGame* GetOrCreateSlot(const std::u16string& description, const std::string& name);
    // A new numbered slot; its index.
    int32_t CreateSlot(const std::u16string& description);
    // The first slot of exactly that description; when there is none, a new numbered slot of
    // that description when create is set, else null.
    KTSaveGame* GetSlotByDescription(const std::u16string& description, bool create);
    std::string MakeSlotName();
    KTSaveGame* GetSlot(size_t index) const
    {
        return index < m_slots.size() ? m_slots[index].get() : nullptr;
    }
    size_t GetSlotCount() const { return m_slots.size(); }
    int32_t GetRunningNumber() const { return m_runningNumber; }
    void CopySlot(const KTSaveGame& source, KTSaveGame& target, const std::u16string& description);
    // Deletes the slot's files and the slot.
    void DeleteSlot(size_t index);
    void DeleteSlotByName(const std::string& name);
    // The first slot of exactly that description, with its files; nothing when there is none.
    void DeleteSlotByDescription(const std::u16string& description);
    static void DeleteSlotFiles(const KTSaveGame& slot);
    // Newest first; slots without a file last.
    void SortSlots();

    // The slot list record: signature, running number, count, the slots. A slot whose names
    // are refused is dropped with a warning; a failed field fails the record.
    bool Serialize(QFFile& file);

private:
    int32_t m_runningNumber = 0;
    std::vector<std::unique_ptr<KTSaveGame>> m_slots;
};
