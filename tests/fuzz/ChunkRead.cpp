// Chunked files, archive strings and class signatures from outside files: a reader that walks
// whatever chunks it finds must end in a clean fatal report or at the end of the data, never in
// a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"

namespace {

struct Refused : std::runtime_error {
    Refused() : std::runtime_error("refused") {}
};

// Reads each chunk it meets; the version's low bits choose how its body is read.
void Walk(QFFile& file, uint32_t end, int depth, int& budget)
{
    while (file.Position() + 12 <= end && --budget > 0) {
        const uint32_t start = file.Position();
        uint8_t header[12] = {};
        file.ReadWrite(header, sizeof header);
        file.Seek(static_cast<int32_t>(start), 0);
        const uint32_t size = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                              uint32_t(header[7]) << 24;
        const uint32_t version = uint32_t(header[8]) | uint32_t(header[9]) << 8;
        const std::optional<uint32_t> peeked = PeekChunkTag(file);
        if (!peeked) break;
        const uint32_t tag = *peeked;
        if (!PeekChunkHeader(file, tag, version) || (header[0] & 1)) {
            SkipChunk(file);
            continue;
        }
        BeginChunk(file, tag, version);
        const uint32_t bodyEnd = size > end - file.Position() + 4 ? end : file.Position() + size - 4;
        switch (version & 3) {
            case 0: {
                std::string text;
                SerializeString(file, text);
                break;
            }
            case 1: {
                std::u16string text;
                SerializeWideString(file, text);
                break;
            }
            case 2:
                if (depth < 8) Walk(file, bodyEnd, depth + 1, budget);
                break;
            default:
                SerializeClassSignature(file, "KTMessenger");
                break;
        }
        EndChunk(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file layer reads files: each input goes through one scratch file, removed at exit.
    static const struct Scratch {
        std::string path = "/tmp/marrowgate-fuzz-chunks-" + std::to_string(getpid());
        ~Scratch() { std::remove(path.c_str()); }
    } scratch;
    const std::string& path = scratch.path;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    SetFatalHook([](const char*, int32_t, const char*) { throw Refused(); });
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) == 0) {
        int budget = 256;
        try {
            Walk(file, file.Size(), 0, budget);
        } catch (const Refused&) {
        }
    }
    ClearOpenChunks();
    return 0;
}
