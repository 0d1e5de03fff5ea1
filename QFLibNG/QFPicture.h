#pragma once
// The engine's in-memory picture: a block of pixels, mostly in the screen's own 16-bit layout,
// with the conversions, scaling, cut-out and filtering the rest of the system needs. The base
// class has no file format; QFPicturePacked and QFPictureTGA give it one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFSurfaceHost.h"

class QFDrawManager;
class QFFile;

struct QFPictureInfo {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t byteSize = 0;
};

class QFPicture {
public:
    enum Format : uint32_t {
        FormatNone = 0xFFFF,
        Format8 = 1,
        Format555 = 2,
        Format565 = 3,
        Format24 = 4,
        Format32 = 5,
    };

    QFPicture() = default;
    virtual ~QFPicture();
    QFPicture(const QFPicture&) = delete;
    QFPicture& operator=(const QFPicture&) = delete;

    virtual void ReleaseData();
    virtual QFPictureInfo ReadInfo(const std::string& fileName);
    virtual bool Load(const std::string& fileName);
    virtual bool Read(QFFile& file);
    virtual bool CaptureSurface(QFSurfaceHost& host, int32_t surfaceId);
    bool CaptureSurface(QFDrawManager& drawManager, int32_t surfaceId);
    virtual bool Save(const std::string& fileName);
    virtual bool Write(QFFile& file);
    virtual bool BlitToSurface(QFSurfaceHost& host, int32_t surfaceId);
    bool BlitToSurface(QFDrawManager& drawManager, int32_t surfaceId);
    virtual uint8_t* Pixels() { return m_pixels; }
    virtual uint32_t DataSize() const { return m_dataSize; }
    virtual uint16_t Width() const { return m_width; }
    virtual uint16_t Height() const { return m_height; }
    virtual uint16_t Pitch() const { return m_pitch; }
    virtual bool HasData() const { return m_dataSize != 0; }

    uint32_t GetFormat() const { return m_format; }
    const QFPictureInfo& Info() const { return m_info; }
    QFGeoVector2D SourceSize() const { return m_sourceSize; }
    const uint16_t* Pixels16() const { return reinterpret_cast<const uint16_t*>(m_pixels); }
    // Why the last read was refused (empty after a successful one).
    const std::string& LastError() const { return m_lastError; }

    bool ConvertTo(uint32_t format);
    bool Resize(QFGeoVector2D size, int32_t mode);
    QFPicture* Crop(QFGeoVector2D origin, QFGeoVector2D size) const;
    bool MedianFilter(uint16_t windowWidth, uint16_t windowHeight);
    bool CopyFrom(const QFPicture& other);

    // Takes ownership of a block of pixels laid out in rows of width x bytes-per-pixel.
    void AdoptPixels(uint32_t format, uint16_t width, uint16_t height, uint8_t* pixels, uint32_t dataSize);

    // Bits per pixel of a format; 0 for none.
    static uint16_t BitsOf(uint32_t format);

protected:
    // The length in bytes of one row as the block really holds it (rows follow each other).
    uint32_t RowBytes() const { return static_cast<uint32_t>(BitsOf(m_format)) * m_width / 8; }
    bool Fail(const std::string& reason);
    // Replaces the pixel block by a converted one of count pixels.
    void TakeBlock(uint8_t* block, uint32_t format, size_t count);
    // Open, Read or Write, close; a refused read is reported with the file, the kind and why.
    bool LoadFile(const std::string& fileName, const char* kind);
    bool SaveFile(const std::string& fileName);

    uint32_t m_format = FormatNone;
    QFPictureInfo m_info{};
    uint8_t* m_pixels = nullptr;
    uint32_t m_dataSize = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint16_t m_pitch = 0;
    QFGeoVector2D m_sourceSize;
    std::string m_lastError;
};
