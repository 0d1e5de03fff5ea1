#pragma once
// The engine's picture record: a 12-byte header (width, height, compression, stored size) and
// the 5-6-5 pixels, raw (0), one zlib stream (1) or one bzip2 stream (2).

#include <cstdint>
#include <string>

#include "QFLibNG/QFPicture.h"

class QFPicturePacked : public QFPicture {
public:
    enum Compression : uint32_t { Raw = 0, Zlib = 1, Bzip2 = 2 };
    static constexpr uint32_t kHeaderSize = 12;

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
    // exactly width x height x 2 bytes of 5-6-5 pixels.
    bool Decode(uint16_t width, uint16_t height, uint32_t compression, const uint8_t* stored, uint32_t storedSize);

private:
    uint32_t m_compression = Bzip2;
    uint32_t m_storedSize = 0;
};
