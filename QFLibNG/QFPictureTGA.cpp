/*
 * Reads and writes an 18-byte header followed by raw pixel rows, keeping the picture in memory
 * with its top row first. One field list serves both directions, so reading and writing agree on
 * order and widths. Read works on local variables and fills the picture's members only once the
 * pixel data is complete. Write sends the rows out bottom first, which Read turns back because the
 * top-origin bit is then clear.
 */
#include "QFLibNG/QFPictureTGA.h"

#include <new>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"

namespace {

struct TgaHeader {
    uint8_t idLength = 0, colourMapType = 0, imageType = 2;
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapEntrySize = 0;
    uint16_t xOrigin = 0, yOrigin = 0, width = 0, height = 0;
    uint8_t bits = 0, descriptor = 1;
};

// Each field goes through io by itself, so padding in the struct never reaches the file. The chain
// stops at the first field that fails.
template <class Io>
bool Fields(Io&& io, TgaHeader& h)
{
    return io(h.idLength) && io(h.colourMapType) && io(h.imageType) && io(h.mapFirst) && io(h.mapLength) &&
           io(h.mapEntrySize) && io(h.xOrigin) && io(h.yOrigin) && io(h.width) && io(h.height) &&
           io(h.bits) && io(h.descriptor);
}

bool ReadHeader(QFFile& file, TgaHeader& h)
{
    return Fields([&](auto& v) { return qffields::Read(file, v); }, h);
}

}  // namespace

QFPictureInfo QFPictureTGA::ReadInfo(const std::string& fileName)
{
    // Cleared first, so a file that cannot be opened or has a short header does not return the
    // values of an earlier call.
    m_info = {};
    QFFile file;
    if (file.Open(fileName, QFFile::ModeRead) != 0) return m_info;
    TgaHeader h;
    if (ReadHeader(file, h)) {
        m_info.width = h.width;
        m_info.height = h.height;
        m_info.bitsPerPixel = h.bits;
        m_info.byteSize = static_cast<uint32_t>(h.bits) * h.height * h.width / 8;
    }
    file.Close();
    return m_info;
}

bool QFPictureTGA::Load(const std::string& fileName) { return LoadFile(fileName, "TGA file"); }

bool QFPictureTGA::Save(const std::string& fileName) { return SaveFile(fileName); }

bool QFPictureTGA::Read(QFFile& file)
{
    m_lastError.clear();
    TgaHeader h;
    const bool header = ReadHeader(file, h);
    // The old pixels go whether or not the header was good: after a failed Read the former picture
    // is gone.
    ReleaseData();
    if (!header) return Fail("the header is cut short");
    uint32_t format = FormatNone;
    switch (h.bits) {
        case 8:
            format = Format8;
            break;
        case 16:
            format = Format555;
            break;
        case 24:
            format = Format24;
            break;
        case 32:
            format = Format32;
            break;
        default:
            return Fail("unsupported bits per pixel " + std::to_string(h.bits));
    }
    const uint32_t rowBytes = static_cast<uint32_t>(h.bits / 8) * h.width;
    // Widened to 64 bits: 65535 x 65535 pixels of 4 bytes pass the 32-bit range. The check against
    // the remaining bytes comes before the allocation, so a false size in the header is refused
    // first.
    const uint64_t size = static_cast<uint64_t>(rowBytes) * h.height;
    if (size > qffields::Remaining(file)) return Fail("the pixel data is cut short");
    // An empty picture still gets one byte, so its pixel pointer is not null and Write accepts it.
    uint8_t* pixels = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (!pixels) return Fail("out of memory");
    const bool topFirst = (h.descriptor & kTopOrigin) != 0;
    bool ok = true;
    if (topFirst) {
        ok = qffields::ReadBytes(file, pixels, static_cast<uint32_t>(size));
    } else {
        // The first row of the file is the picture's bottom row.
        for (uint32_t y = 0; ok && y < h.height; ++y)
            ok = qffields::ReadBytes(file, pixels + static_cast<size_t>(h.height - 1 - y) * rowBytes,
                                     rowBytes);
    }
    if (!ok) {
        // The buffer is not yet the picture's, so it has to be freed here.
        delete[] pixels;
        return Fail("the pixel data cannot be read");
    }
    m_format = format;
    m_width = h.width;
    m_height = h.height;
    m_pixels = pixels;
    m_dataSize = static_cast<uint32_t>(size);
    m_pitch = static_cast<uint16_t>(rowBytes);
    return true;
}

bool QFPictureTGA::Write(QFFile& file)
{
    // A picture without a format has no bits-per-pixel value: it is not written.
    if (m_format == Format565 && !ConvertTo(Format555)) return false;
    const uint16_t bits = BitsOf(m_format);
    if (bits == 0) return false;
    const uint32_t rowBytes = RowBytes();
    // The buffer must cover all rows, as the loop below reads from it without further checks.
    if (!m_pixels || m_dataSize < static_cast<uint64_t>(rowBytes) * m_height) return false;
    TgaHeader h;
    h.width = m_width;
    h.height = m_height;
    h.bits = static_cast<uint8_t>(bits);
    // Descriptor 1: bottom-left origin, so rows go out from the bottom one up.
    if (!Fields([&](auto& v) { return qffields::Write(file, v); }, h)) return false;
    // Counts from the last row down to 0 without the unsigned counter wrapping: height 3 gives 2,
    // 1, 0, and height 0 leaves only the header.
    for (uint32_t y = m_height; y-- > 0;)
        if (rowBytes && file.ReadWrite(m_pixels + static_cast<size_t>(y) * rowBytes, rowBytes) != 0)
            return false;
    return true;
}
