#pragma once
// Chunks, the unit in which level and mission files are read: a four-letter tag, a size that
// counts the version field and the body, a version, then the body, which may hold chunks. Every
// chunk begun is pushed on one process-wide stack of open chunks; ending it checks that the
// reader consumed exactly the chunk's bytes. A wrong tag, version or size is fatal.

#include <cstdint>

class QFFile;

// A tag as the chunk functions compare it: the first letter in the most significant byte.
constexpr uint32_t KTChunkTag(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) << 24 | uint32_t(uint8_t(letters[1])) << 16 |
           uint32_t(uint8_t(letters[2])) << 8 | uint32_t(uint8_t(letters[3]));
}

void BeginChunk(QFFile& file, uint32_t expectedTag, uint32_t expectedVersion);
void EndChunk(QFFile& file);
// Both leave the file where it was.
uint32_t PeekChunkTag(QFFile& file);
bool PeekChunkHeader(QFFile& file, uint32_t tag, uint32_t version);
// Passes the next chunk whole (header and body); the stack is untouched.
void SkipChunk(QFFile& file);

// The stack of chunks begun and not yet ended.
uint32_t OpenChunkCount();
void ClearOpenChunks();  // a reader that gave up midway (tests start from an empty stack)
