#pragma once
// Builds chunked files as the game reads them: each chunk is a tag in reading order, a size
// (4 for the version plus the body, nested chunks included), a version and the body. Sizes are
// filled in when a chunk ends, so nested chunks come out balanced unless a test overrides one.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

class ChunkFileBuilder {
public:
    ChunkFileBuilder& Begin(const char (&tag)[5], uint32_t version);
    // sizeOverride replaces the computed size, to build a chunk that lies about its length.
    ChunkFileBuilder& End(int64_t sizeOverride = -1);
    ChunkFileBuilder& U8(uint8_t v);
    ChunkFileBuilder& U16(uint16_t v);
    ChunkFileBuilder& U32(uint32_t v);
    ChunkFileBuilder& Bytes(const std::string& bytes);

    const std::string& Str() const { return m_bytes; }

private:
    std::string m_bytes;
    std::vector<size_t> m_open;  // offsets of the size fields of chunks not yet ended
};

}  // namespace fixtures
