#pragma once

#include <cstdint>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFList.h"
#include "game/app/KTChunks.h"

// Field reads shared by the level's chunk readers. A failed read is reported as the grid's
// load failure unless the reader names its own source; a count is refused before anything is
// sized from it when its items cannot fit in what is left of the file.
namespace KTLevelChunkRead {

inline uint32_t Left(const QFFile& file)
{
    return file.Size() > file.Position() ? file.Size() - file.Position() : 0;
}

template <class T>
bool Read(QFFile& file, T& value, const char* source = "KTFastFindGrid")
{
    return file.ReadWriteValue(value) >= 0 ||
           ReportError(false, source, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// A u16 count of items of at least itemBytes each, read in the chunk of that tag.
inline bool ReadCount(QFFile& file, uint16_t& count, uint32_t itemBytes, const char* chunk,
                      const char* source = "KTFastFindGrid")
{
    if (!Read(file, count, source)) return false;
    if (static_cast<uint64_t>(count) * itemBytes <= Left(file)) return true;
    return ReportError(false, source, __LINE__,
                       "Serialize failed reason is %s : %u entries do not fit in the %u bytes left", chunk,
                       count, Left(file));
}

// The same for a count whose items must fit in what is left of the open chunk: a count that
// fits in the file may still reach into the chunks after this one.
inline bool ReadCountInChunk(QFFile& file, uint16_t& count, uint32_t itemBytes, const char* chunk,
                             const char* source = "KTFastFindGrid")
{
    if (!Read(file, count, source)) return false;
    const uint32_t left = ChunkBytesLeft(file);
    if (static_cast<uint64_t>(count) * itemBytes <= left) return true;
    return ReportError(false, source, __LINE__,
                       "Serialize failed reason is %s : %u entries do not fit in the %u bytes left", chunk,
                       count, left);
}

// What a chunk record's reader answers: go on with the next record, stop reading records (the
// chunk is closed), or leave the chunk at once after a fatal report.
enum class RecordRead { Next, Stop, Abandon };

// One chunk of counted records: the chunk opened at its version, a u16 count of records of at
// least recordBytes each that must fit in the file, then readRecord(index, count) for each
// record in file order while it answers Next; the chunk is closed unless a record abandons it.
// The count's report names the chunk by countName (the tag when none is given).
template <class ReadRecord>
void ReadChunkRecords(QFFile& file, const char (&tag)[5], uint32_t version, uint32_t recordBytes,
                      ReadRecord&& readRecord, const char* countName = nullptr,
                      const char* source = "KTFastFindGrid")
{
    BeginChunk(file, KTChunkTag(tag), version);
    uint16_t count = 0;
    if (ReadCount(file, count, recordBytes, countName ? countName : tag, source)) {
        for (uint32_t i = 0; i < count; ++i) {
            const RecordRead next = readRecord(i, count);
            if (next == RecordRead::Abandon) return;
            if (next == RecordRead::Stop) break;
        }
    }
    EndChunk(file);
}

// A savegame's list of element ids, either way: a u32 count, then the ids. On reading, a count
// whose ids cannot fit in what is left is refused before the list is touched.
inline bool SerializeIdList(QFFile& file, QFList<int32_t>& ids, const char* source)
{
    uint32_t count = ids.Count();
    if (!Read(file, count, source)) return false;
    if (file.IsReading()) {
        if (static_cast<uint64_t>(count) * 4 > Left(file)) {
            return ReportError(false, source, __LINE__,
                               "Serialize failed reason is %u occupants past the end of the file", count);
        }
        ids.Clear();
    }
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = file.IsReading() ? -1 : ids.At(static_cast<int32_t>(i));
        if (!Read(file, id, source)) return false;
        if (file.IsReading()) ids.Append(id);
    }
    return true;
}

}  // namespace KTLevelChunkRead
