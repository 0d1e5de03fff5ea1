#pragma once
// The MD5 message digest (RFC 1321) over bytes given in one or more pieces. Its main user is
// the class signature that game classes write at the head of their saved state.

#include <cstdint>
#include <string>

class QFFile;

class QFMd5 {
public:
    QFMd5();

    // Ignored once finalized.
    void Update(const void* data, uint32_t length);
    void Final();
    // 32 lowercase hexadecimal digits; empty while not finalized.
    std::string HexDigest() const;

    // Only the digests are compared, not whether they were finalized: a digest read back from a
    // file compares equal to a computed one.
    bool operator==(const QFMd5& other) const;
    bool operator!=(const QFMd5& other) const { return !(*this == other); }

    // The 16 digest bytes one by one, in the file's direction; reading leaves the flag alone.
    // Transfer errors stay in the file's error code for the caller to look at.
    void Serialize(QFFile& archive);

    const uint8_t* Digest() const { return m_digest; }
    bool IsFinalized() const { return m_finalized != 0; }

private:
    void Transform(const uint8_t block[64]);

    uint32_t m_state[4];
    uint32_t m_count[2];  // bits hashed so far, low word first
    uint8_t m_buffer[64];
    uint8_t m_digest[16];
    uint8_t m_finalized;
};
