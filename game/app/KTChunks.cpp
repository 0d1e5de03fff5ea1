#include "game/app/KTChunks.h"

#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

namespace {

struct OpenChunk {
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
    if (file.ReadWrite(&value, sizeof value) < 0) value = 0;
    return value;
}

}  // namespace

void BeginChunk(QFFile& file, uint32_t expectedTag, uint32_t expectedVersion)
{
    const uint32_t tag = ByteSwap(ReadU32(file));
    const uint32_t size = ReadU32(file);
    const uint32_t version = ReadU32(file);
    if (tag != expectedTag) {
        const TagText expected(expectedTag), found(tag);
        ReportError(true, "Toolbox", __LINE__, "Error in chunk %s : Expected chunk %s but found %s", expected.text,
                    expected.text, found.text);
    }
    if (version != expectedVersion) {
        const TagText expected(expectedTag);
        ReportError(true, "Toolbox", __LINE__, "Error in chunk %s : Version %d does not match %d", expected.text,
                    static_cast<int>(version), static_cast<int>(expectedVersion));
    }
    Stack().push_back({tag, version, file.Position(), size});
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
        ReportError(true, "Toolbox", __LINE__, "Error in chunk %s : Read size %d does not match expected size %d",
                    tag.text, static_cast<int>(read), static_cast<int>(top.size));
    }
    Stack().pop_back();
}

uint32_t PeekChunkTag(QFFile& file)
{
    const uint32_t start = file.Position();
    const uint32_t tag = ByteSwap(ReadU32(file));
    file.Seek(static_cast<int32_t>(start), 0);
    return tag;
}

bool PeekChunkHeader(QFFile& file, uint32_t tag, uint32_t version)
{
    const uint32_t start = file.Position();
    const uint32_t foundTag = ByteSwap(ReadU32(file));
    ReadU32(file);
    const uint32_t foundVersion = ReadU32(file);
    file.Seek(static_cast<int32_t>(start), 0);
    return foundTag == tag && foundVersion == version;
}

void SkipChunk(QFFile& file)
{
    ReadU32(file);
    const uint32_t size = ReadU32(file);
    // A size past the end of the file stops at the end rather than wrapping into a seek back.
    const uint32_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
    if (size > left) {
        file.Seek(0, 2);
    } else {
        file.Seek(static_cast<int32_t>(size), 1);
    }
}

uint32_t OpenChunkCount() { return static_cast<uint32_t>(Stack().size()); }

void ClearOpenChunks() { Stack().clear(); }
