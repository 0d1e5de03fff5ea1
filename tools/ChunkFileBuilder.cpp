/*
 * Appends everything to one byte string and keeps the offsets of unfinished size fields on a
 * stack, so End closes the innermost open chunk.
 */
#include "tools/ChunkFileBuilder.h"

#include <stdexcept>

namespace fixtures {

ChunkFileBuilder& ChunkFileBuilder::Begin(const char (&tag)[5], uint32_t version)
{
    m_bytes.append(tag, 4);
    // Remembers where the four placeholder bytes start, before they are written.
    m_open.push_back(m_bytes.size());
    U32(0);
    return U32(version);
}

ChunkFileBuilder& ChunkFileBuilder::End(int64_t sizeOverride)
{
    if (m_open.empty()) throw std::logic_error("ChunkFileBuilder: End without Begin");
    const size_t at = m_open.back();
    m_open.pop_back();
    // The 4 taken off is the size field itself: a 2-byte body after the version gives 6. A
    // negative override means the computed size.
    const uint32_t size = sizeOverride >= 0 ? uint32_t(sizeOverride) : uint32_t(m_bytes.size() - at - 4);
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<char>(size >> (8 * i));
    return *this;
}

ChunkFileBuilder& ChunkFileBuilder::U8(uint8_t v)
{
    m_bytes.push_back(static_cast<char>(v));
    return *this;
}

ChunkFileBuilder& ChunkFileBuilder::U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }

ChunkFileBuilder& ChunkFileBuilder::U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }

ChunkFileBuilder& ChunkFileBuilder::Bytes(const std::string& bytes)
{
    m_bytes += bytes;
    return *this;
}

}  // namespace fixtures
