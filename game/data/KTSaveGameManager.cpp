/*
 * Keeps a profile's savegame slots in an owned list, looks them up by name or description, and
 * reads or writes the list together with the running number for new names. Creating a slot adds
 * only a list entry, while deleting one removes its files too. Slot pointers survive sorting and
 * growth of the list, but not the slot's deletion or a successful read of the list. Indexes are
 * valid only until the next sort or deletion.
 */
#include "game/data/KTSaveGameManager.h"

#include <algorithm>
#include <cstdio>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr const char* kSource = "KTsavegamemanager";

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

KTSaveGameManager::~KTSaveGameManager() = default;

KTSaveGame* KTSaveGameManager::FindSlot(const std::string& name) const
{
    for (const auto& slot : m_slots)
        if (slot->GetName() == name) return slot.get();
    return nullptr;
}

// The name is checked first because it becomes a file name. A slot that already exists keeps its
// files and gets the new description.
KTSaveGame* KTSaveGameManager::GetOrCreateSlot(const std::u16string& description, const std::string& name)
{
    if (!KTSaveGame::IsValidName(name)) {
        ReportError(false, kSource, __LINE__, "Refused the savegame slot name '%s'", name.c_str());
        return nullptr;
    }
    KTSaveGame* slot = FindSlot(name);
    if (!slot) {
        m_slots.push_back(std::make_unique<KTSaveGame>(*this, name, description));
        slot = m_slots.back().get();
    }
    slot->SetDescription(description);
    return slot;
}

// Does not look for an equal description, so two calls with the same text make two slots.
// GetSlotByDescription searches first.
int32_t KTSaveGameManager::CreateSlot(const std::u16string& description)
{
    m_slots.push_back(std::make_unique<KTSaveGame>(*this, MakeSlotName(), description));
    return static_cast<int32_t>(m_slots.size()) - 1;
}

std::string KTSaveGameManager::MakeSlotName()
{
    char name[32];
    // Number 7 gives "Savegame_007" and leaves 8 for the next call. A negative number counts as 0,
    // and from 1000 on the name simply grows longer.
    std::snprintf(name, sizeof name, "Savegame_%03i", m_runningNumber < 0 ? 0 : m_runningNumber);
    m_runningNumber = std::max(m_runningNumber, 0) + 1;
    return name;
}

void KTSaveGameManager::CopySlot(const KTSaveGame& source, KTSaveGame& target,
                                 const std::u16string& description)
{
    target.CopyFilesFrom(source);
    target.SetDescription(description);
}

void KTSaveGameManager::DeleteSlot(size_t index)
{
    if (index >= m_slots.size()) return;
    // The files go first, since their names are known only through the slot.
    DeleteSlotFiles(*m_slots[index]);
    m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(index));
}

void KTSaveGameManager::DeleteSlotByName(const std::string& name)
{
    // Returns right after the deletion, which has shifted the list, so only the first match is
    // removed.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i]->GetName() == name) return DeleteSlot(i);
}

KTSaveGame* KTSaveGameManager::GetSlotByDescription(const std::u16string& description, bool create)
{
    for (const auto& slot : m_slots)
        if (slot->GetDescription() == description) return slot.get();
    if (!create) return nullptr;
    return m_slots[size_t(CreateSlot(description))].get();
}

// With equal descriptions the first in list order goes, which after SortSlots is the newest.
void KTSaveGameManager::DeleteSlotByDescription(const std::u16string& description)
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i]->GetDescription() == description) return DeleteSlot(i);
}

void KTSaveGameManager::DeleteSlotFiles(const KTSaveGame& slot)
{
    if (!KTSaveGame::IsValidName(slot.GetName())) return;
    platform::RemoveFile(slot.GetFileName());
    platform::RemoveFile(slot.GetThumbnailFileName());
}

// Newest first. Equal times keep their order, and slots whose file was never read have time 0 and
// sink to the end.
void KTSaveGameManager::SortSlots()
{
    std::stable_sort(m_slots.begin(), m_slots.end(),
                     [](const auto& a, const auto& b) { return a->IsNewerThan(*b); });
}

bool KTSaveGameManager::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSaveGameManager");
    if (file.ReadWriteValue(m_runningNumber) < 0) return Failed(file);
    uint32_t count = static_cast<uint32_t>(m_slots.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (!file.IsReading()) {
        for (auto& slot : m_slots)
            if (!slot->Serialize(file)) return false;
        return true;
    }
    // Checked before the list is cleared, so a count above the limit leaves the old slots in
    // place, though the running number has already been replaced.
    if (count > kMaxSlots)
        return ReportError(false, kSource, __LINE__, "The profile holds %u savegame slots, more than %u",
                           count, kMaxSlots);
    m_slots.clear();
    for (uint32_t i = 0; i < count; ++i) {
        auto slot = std::make_unique<KTSaveGame>(*this);
        // A failure here leaves the list with the slots read so far.
        if (!slot->Serialize(file)) return false;
        // A refused slot still counts as read: a count of 5 with one refused gives 4 slots.
        if (slot->GetName().empty()) continue;  // refused, see KTSaveGame::Serialize
        m_slots.push_back(std::move(slot));
    }
    return true;
}
