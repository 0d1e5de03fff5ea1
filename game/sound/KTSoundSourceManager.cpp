/*
 * Owns the level's sound sources in slots whose indexes stay fixed, and moves them to and from the
 * level chunk, the savegame and in-memory copies. Sources are appended, and removal only empties a
 * slot, so loops over the slots have to expect null. Before a source is deleted, the owning sound
 * system drops its requests and channel references to it through ForgetSource. RemoveAll, and with
 * it loading and PutSlots, takes that same way, so no request is left pointing at a deleted
 * source.
 */
#include "game/sound/KTSoundSourceManager.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"
#include "game/sound/KTSound.h"

namespace {

constexpr const char* kSource = "KTsoundsourcemanager";

// Sample id, enabled, kind, ambient, curve and the unused word.
constexpr uint64_t kSmallestRecord = 12;

template <class T>
bool Field(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 ||
           ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

void KTSoundSourceManager::ReadLevelChunk(QFFile& file, std::vector<uint32_t>& ids)
{
    BeginChunk(file, KTChunkTag("SND "), 1);
    uint16_t count = 0;
    if (ChunkBytesLeft(file) < sizeof count || file.ReadWriteValue(count) < 0)
        ReportError(true, kSource, __LINE__, "Error in chunk SND  : the source count is cut short");
    // Checked with the smallest possible record: 100 sources need at least 1200 bytes. Longer
    // records are checked field by field in ReadChunk.
    if (count * kSmallestRecord > ChunkBytesLeft(file))
        ReportError(true, kSource, __LINE__,
                    "Error in chunk SND  : %u sound sources do not fit in the %u bytes left",
                    static_cast<uint32_t>(count), ChunkBytesLeft(file));
    for (uint16_t i = 0; i < count; ++i) {
        auto source = std::make_unique<KTSoundSource>();
        source->ReadChunk(file);
        // Added for each source, so an id used by several sources appears several times.
        ids.push_back(static_cast<uint32_t>(source->sampleId));
        m_slots.push_back(std::move(source));
    }
    EndChunk(file);
}

KTSoundSource* KTSoundSourceManager::GetSource(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_slots.size()) {
        ReportError(false, kSource, __LINE__, "Invalid sound source index !");
        return nullptr;
    }
    return m_slots[static_cast<size_t>(index)].get();
}

// Compares addresses only and doesn't look into the source, so it can also be asked about a
// pointer whose source may be gone. Null gives -1 and never matches an empty slot.
int32_t KTSoundSourceManager::IndexOf(const KTSoundSource* source) const
{
    if (!source) return -1;
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].get() == source) return static_cast<int32_t>(i);
    return -1;
}

bool KTSoundSourceManager::Add(KTSoundSource* source)
{
    if (!source) return false;
    if (IndexOf(source) >= 0) return ReportError(false, kSource, __LINE__, "Sound source already managed");
    // Starts out disabled because EnableSource returns early for an enabled source and would then
    // queue no request.
    source->enabled = 0;
    // From here the slot owns the source; the caller must give up its own ownership, as AddSource
    // does with release.
    m_slots.emplace_back(source);
    return true;
}

bool KTSoundSourceManager::Remove(KTSoundSource* source)
{
    if (!source) return true;
    const int32_t index = IndexOf(source);
    if (index < 0) return false;
    // Must come before the reset: the sound system looks up requests and channel records by this
    // address while the source still exists.
    m_owner.ForgetSource(*source);
    m_slots[static_cast<size_t>(index)].reset();
    return true;
}

void KTSoundSourceManager::RemoveAll()
{
    // Empty slots pass null, which Remove accepts. The slots themselves go only afterwards, in one
    // step, and indexes then begin at 0 again.
    for (size_t i = m_slots.size(); i-- > 0;) Remove(m_slots[i].get());
    m_slots.clear();
}

void KTSoundSourceManager::MarkLoopingSamples()
{
    for (const auto& source : m_slots)
        if (source)
            m_owner.cache.GetLevelEntry(static_cast<uint32_t>(source->sampleId)).loop =
                source->IsContinuous() ? 1 : 0;
}

bool KTSoundSourceManager::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSoundSourceManager");
    const bool reading = file.IsReading();
    uint16_t count = static_cast<uint16_t>(m_slots.size());
    if (!Field(file, count)) return false;
    if (reading) {
        const uint32_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
        // Each slot takes at least its 2-byte index, so this is the least the file must still
        // hold. The present sources are removed only once the count has passed.
        if (uint64_t(count) * 2 > left)
            return ReportError(false, kSource, __LINE__,
                               "Serialize failed reason is %u sound sources past the end of the file",
                               static_cast<uint32_t>(count));
        RemoveAll();
    }
    for (uint16_t i = 0; i < count; ++i) {
        KTSoundSource* source = reading ? nullptr : m_slots[i].get();
        int16_t index = source ? static_cast<int16_t>(i) : int16_t(-1);
        if (!Field(file, index)) return false;
        if (index == -1) {
            // An empty slot is restored as an empty slot; leaving it out would shift the index of
            // each source behind it.
            if (reading) m_slots.emplace_back();
            continue;
        }
        std::unique_ptr<KTSoundSource> read;
        if (reading) {
            read = std::make_unique<KTSoundSource>();
            source = read.get();
        }
        // Until it is complete, a source being read belongs to the local pointer, so a failure
        // here frees it and adds no slot.
        if (!source->Serialize(file)) return false;
        // The sample id follows the source a second time. When reading, this copy is only
        // consumed; the source keeps the one from its own record.
        uint32_t sampleId = static_cast<uint32_t>(source->sampleId);
        if (!Field(file, sampleId)) return false;
        if (reading) m_slots.push_back(std::move(read));
    }
    return true;
}

// The copies are new objects at other addresses, so requests that point at the originals don't
// apply to them.
std::vector<std::unique_ptr<KTSoundSource>> KTSoundSourceManager::CopySlots() const
{
    std::vector<std::unique_ptr<KTSoundSource>> copies;
    for (const auto& source : m_slots)
        copies.push_back(source ? std::make_unique<KTSoundSource>(*source) : nullptr);
    return copies;
}

void KTSoundSourceManager::PutSlots(std::vector<std::unique_ptr<KTSoundSource>> slots)
{
    // Sources still held are removed properly first; assigning over them would delete them without
    // ForgetSource.
    RemoveAll();
    m_slots = std::move(slots);
}
