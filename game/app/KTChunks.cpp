#include "game/app/KTChunks.h"

#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"

namespace {

constexpr uint32_t kHeaderSize = 12;  // tag, size, version

struct OpenChunk {
    const QFFile* file;  // compared only: which file the chunk belongs to
    uint32_t tag;
    uint32_t version;
    uint32_t bodyStart;  // just after the version field
    uint32_t size;
};

std::vector<OpenChunk>& Stack()
{
    static std::vector<OpenChunk> stack;
    return stack;
}

uint32_t ByteSwap(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Messages show a tag as the bytes of its value, least significant first.
struct TagText {
    explicit TagText(uint32_t tag)
    {
        for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(tag >> (8 * i));
        text[4] = '\0';
    }
    char text[5];
};

// A short read leaves the field 0: the header then fails its checks instead of holding garbage.
uint32_t ReadU32(QFFile& file)
{
    uint32_t value = 0;
    if (!qffields::Read(file, value)) value = 0;
    return value;
}

// Where the room for the next chunk ends: the end of the innermost chunk of this file still
// open, or the end of the file. Computed in 64 bits: a size read from the file may be anything.
uint64_t RoomEnd(const QFFile& file)
{
    uint64_t end = file.Size();
    for (auto open = Stack().rbegin(); open != Stack().rend(); ++open)
        if (open->file == &file) {
            const uint64_t chunkEnd = uint64_t(open->bodyStart) + open->size - 4;
            return chunkEnd < end ? chunkEnd : end;
        }
    return end;
}

uint32_t Left(uint64_t end, uint64_t from) { return end > from ? static_cast<uint32_t>(end - from) : 0; }

// The size counts from the end of the size field; it must not reach past the room's end.
void CheckFits(uint32_t tag, uint32_t size, uint64_t sizeEnd, uint64_t roomEnd)
{
    const uint32_t left = Left(roomEnd, sizeEnd);
    if (size > left) {
        const TagText text(tag);
        ReportError(true, "Toolbox", __LINE__,
                    "Error in chunk %s : Size %u does not fit in the %u bytes left", text.text, size, left);
    }
}

}  // namespace

void BeginChunk(QFFile& file, uint32_t expectedTag, uint32_t expectedVersion)
{
    const uint64_t roomEnd = RoomEnd(file);
    const uint32_t start = file.Position();
    const uint32_t left = Left(roomEnd, start);
    const uint32_t tag = ByteSwap(ReadU32(file));
    const uint32_t size = ReadU32(file);
    const uint32_t version = ReadU32(file);
    if (tag != expectedTag) {
        const TagText expected(expectedTag), found(tag);
        ReportError(true, "Toolbox", __LINE__, "Error in chunk %s : Expected chunk %s but found %s",
                    expected.text, expected.text, found.text);
    }
    if (version != expectedVersion) {
        const TagText expected(expectedTag);
        ReportError(true, "Toolbox", __LINE__, "Error in chunk %s : Version %d does not match %d",
                    expected.text, static_cast<int>(version), static_cast<int>(expectedVersion));
    }
    if (left < kHeaderSize) {
        // The header reaches past its parent, or the fields read as the expected zeros.
        const TagText text(tag);
        ReportError(true, "Toolbox", __LINE__, "Error in chunk %s : Header cut short, %u bytes left",
                    text.text, left);
    }
    CheckFits(tag, size, uint64_t(start) + 8, roomEnd);
    Stack().push_back({&file, tag, version, file.Position(), size});
}

void EndChunk(QFFile& file)
{
    if (Stack().empty()) {
        ReportError(true, "Toolbox", __LINE__, "Error in chunk : no chunk is open");
        return;
    }
    const OpenChunk top = Stack().back();
    const uint32_t read = file.Position() - top.bodyStart + 4;
    if (read != top.size) {
        const TagText tag(top.tag);
        ReportError(true, "Toolbox", __LINE__,
                    "Error in chunk %s : Read size %d does not match expected size %d", tag.text,
                    static_cast<int>(read), static_cast<int>(top.size));
    }
    Stack().pop_back();
}

std::optional<uint32_t> PeekChunkTag(QFFile& file)
{
    const uint32_t start = file.Position();
    if (Left(RoomEnd(file), start) < kHeaderSize) return std::nullopt;
    const uint32_t tag = ByteSwap(ReadU32(file));
    file.Seek(static_cast<int32_t>(start), 0);
    return tag;
}

bool PeekChunkHeader(QFFile& file, uint32_t tag, uint32_t version)
{
    const uint32_t start = file.Position();
    if (Left(RoomEnd(file), start) < kHeaderSize) return false;
    const uint32_t foundTag = ByteSwap(ReadU32(file));
    ReadU32(file);
    const uint32_t foundVersion = ReadU32(file);
    file.Seek(static_cast<int32_t>(start), 0);
    return foundTag == tag && foundVersion == version;
}

void SkipChunk(QFFile& file)
{
    const uint64_t roomEnd = RoomEnd(file);
    const uint32_t start = file.Position();
    const uint32_t left = Left(roomEnd, start);
    if (left < kHeaderSize) {
        // Nothing to skip: a reader that went on would stand still here for ever.
        const uint32_t tag = left >= 4 ? ByteSwap(ReadU32(file)) : 0;
        const TagText text(tag);
        ReportError(true, "Toolbox", __LINE__, "Error in chunk %s : Header cut short, %u bytes left",
                    text.text, left);
        return;
    }
    const uint32_t tag = ByteSwap(ReadU32(file));
    const uint32_t size = ReadU32(file);
    CheckFits(tag, size, uint64_t(start) + 8, roomEnd);
    file.Seek(static_cast<int32_t>(uint64_t(start) + 8 + size), 0);
}

uint32_t ChunkBytesLeft(const QFFile& file) { return Left(RoomEnd(file), file.Position()); }

uint32_t OpenChunkCount() { return static_cast<uint32_t>(Stack().size()); }

void ClearOpenChunks() { Stack().clear(); }
