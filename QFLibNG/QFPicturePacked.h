#pragma once
// The engine's picture record: a 12-byte header (width, height, compression, stored size) and
// the 5-6-5 pixels, raw (0), one zlib stream (1) or one bzip2 stream (2).

#include <cstdint>
#include <optional>
#include <string>

#include "QFLibNG/QFPicture.h"

class QFPicturePacked : public QFPicture {
public:
    enum Compression : uint32_t { Raw = 0, Zlib = 1, Bzip2 = 2 };
    static constexpr uint32_t kHeaderSize = 12;
    // The largest picture a record may hold: no map or screen of the game comes near, and
    // within it every size (pixels x 2, the pitch) fits the 32-bit and 16-bit fields that keep it.
    static constexpr uint32_t kMaxSide = 16384;
    static constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;
    // Width x height x 2, computed in 64 bits; none for a picture beyond the limit.
    static std::optional<uint64_t> PixelBytesWithin(uint32_t width, uint32_t height);
    // Why a picture of this size is refused.
    static std::string TooLargeReason(uint32_t width, uint32_t height);

    QFPicturePacked() = default;
    ~QFPicturePacked() override = default;

    QFPictureInfo ReadInfo(const std::string& fileName) override;
    bool Load(const std::string& fileName) override;
    bool Read(QFFile& file) override;
    bool Save(const std::string& fileName) override;
    bool Write(QFFile& file) override;

    uint32_t GetCompression() const { return m_compression; }
    void SetCompression(uint32_t compression) { m_compression = compression; }
    uint32_t StoredSize() const { return m_storedSize; }

    // Decodes the pixel data of a record whose header was already read; the result must be
    // exactly width x height x 2 bytes of 5-6-5 pixels. A picture beyond the limit above is
    // refused before its block is allocated.
    bool Decode(uint16_t width, uint16_t height, uint32_t compression, const uint8_t* stored,
                uint32_t storedSize);

private:
    uint32_t m_compression = Bzip2;
    uint32_t m_storedSize = 0;
};
