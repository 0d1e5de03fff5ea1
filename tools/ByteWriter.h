#pragma once
// Little-endian field writer for the fixture builders: every stored format is laid out field by
// field into a byte string.

#include <cstdint>
#include <string>

namespace fixtures {

class ByteWriter {
public:
    ByteWriter& U8(uint8_t v)
    {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    ByteWriter& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    ByteWriter& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    // Four characters in file order.
    ByteWriter& Tag(const char (&tag)[5]) { return Bytes(std::string(tag, 4)); }
    ByteWriter& Bytes(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const std::string& Str() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

}  // namespace fixtures
