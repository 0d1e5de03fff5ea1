#pragma once
// Chunks, the unit in which level and mission files are read: a four-letter tag, a size that
// counts the version field and the body, a version, then the body, which may hold chunks. Every
// chunk begun is pushed on one process-wide stack of open chunks; ending it checks that the
// reader consumed exactly the chunk's bytes. A wrong tag, version or size is fatal, and so is a
// chunk that does not fit in its parent or in the file.

#include <cstdint>
#include <optional>

class QFFile;

// A tag as the chunk functions compare it: the first letter in the most significant byte.
constexpr uint32_t KTChunkTag(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) << 24 | uint32_t(uint8_t(letters[1])) << 16 |
           uint32_t(uint8_t(letters[2])) << 8 | uint32_t(uint8_t(letters[3]));
}

void BeginChunk(QFFile& file, uint32_t expectedTag, uint32_t expectedVersion);
void EndChunk(QFFile& file);
// Both leave the file where it was. The peek answers no tag at all when no whole chunk header
// is left before the end of the innermost open chunk or of the file, so that a reader skipping
// chunks until it meets one it knows stops there.
std::optional<uint32_t> PeekChunkTag(QFFile& file);
bool PeekChunkHeader(QFFile& file, uint32_t tag, uint32_t version);
// The bytes from the position to the end of the innermost open chunk of this file, or to the
// end of the file when none is open: what a count read inside a chunk must fit in.
uint32_t ChunkBytesLeft(const QFFile& file);
// Passes the next chunk whole (header and body); the stack is untouched. A chunk that runs
// past its parent or the file, or a header cut short, is fatal: the skip never stands still.
void SkipChunk(QFFile& file);

// The stack of chunks begun and not yet ended.
uint32_t OpenChunkCount();
void ClearOpenChunks();  // a reader that gave up midway (tests start from an empty stack)
