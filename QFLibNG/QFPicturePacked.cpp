/*
 * Reads and writes pictures as records of a header followed by 5-6-5 pixels, raw or compressed.
 * Read checks the header fields against the limits and the rest of the file before it allocates,
 * then loads raw pixels directly or passes the stored bytes to Decode. Decode can also be called
 * alone, as it sets all the picture's fields itself. Pixels are attached only once they are
 * complete, so a refused record leaves no data and a reason in m_lastError. The compression read
 * from a record is kept, and Write uses it again unless SetCompression changes it.
 */
#include "QFLibNG/QFPicturePacked.h"

#include <bzlib.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"

// Both limits count: 16384 x 4096 is exactly kMaxPixels and gives 134217728 bytes, while 16384 x
// 16384 passes the side check but has too many pixels.
std::optional<uint64_t> QFPicturePacked::PixelBytesWithin(uint32_t width, uint32_t height)
{
    const uint64_t pixels = uint64_t(width) * height;
    if (width > kMaxSide || height > kMaxSide || pixels > kMaxPixels) return std::nullopt;
    return pixels * 2;
}

std::string QFPicturePacked::TooLargeReason(uint32_t width, uint32_t height)
{
    return "the picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than the largest allowed (" + std::to_string(kMaxSide) + " pixels a side, " +
           std::to_string(kMaxPixels) + " pixels in all)";
}

// Fills only m_info and leaves the picture's own pixels and size alone. A file that does not open
// or has a short header gives the cleared record; compression and stored size are read but not
// judged.
QFPictureInfo QFPicturePacked::ReadInfo(const std::string& fileName)
{
    m_info = {};
    QFFile file;
    if (file.Open(fileName, QFFile::ModeRead) != 0) return m_info;
    uint16_t width = 0, height = 0;
    uint32_t compression = 0, stored = 0;
    // A header beyond the size limit gives the cleared record too: that picture cannot be loaded.
    if (qffields::Read(file, width) && qffields::Read(file, height) && qffields::Read(file, compression) &&
        qffields::Read(file, stored) && PixelBytesWithin(width, height)) {
        m_info.width = width;
        m_info.height = height;
        m_info.bitsPerPixel = 16;
        m_info.byteSize = static_cast<uint32_t>(uint64_t(16) * height * width / 8);
    }
    file.Close();
    return m_info;
}

bool QFPicturePacked::Load(const std::string& fileName) { return LoadFile(fileName, "picture record in"); }

bool QFPicturePacked::Save(const std::string& fileName) { return SaveFile(fileName); }

// The old pixels are released even when the header is cut short. From then on a refusal leaves the
// picture without data, though width, height and format may already be those of the refused
// record.
bool QFPicturePacked::Read(QFFile& file)
{
    m_lastError.clear();
    uint16_t width = 0, height = 0;
    uint32_t compression = 0, stored = 0;
    const bool header = qffields::Read(file, width) && qffields::Read(file, height) &&
                        qffields::Read(file, compression) && qffields::Read(file, stored);
    ReleaseData();
    if (!header) return Fail("the record's header is cut short");
    m_width = width;
    m_height = height;
    m_format = Format565;
    m_compression = compression;
    if (compression > Bzip2) return Fail("unknown compression " + std::to_string(compression));
    const std::optional<uint64_t> bytes = PixelBytesWithin(width, height);
    if (!bytes) return Fail(TooLargeReason(width, height));
    const uint64_t expected = *bytes;
    // Checked before allocating, so a damaged size field cannot ask for up to 4 GB of memory.
    if (stored > qffields::Remaining(file))
        return Fail("the stored size " + std::to_string(stored) + " runs past the end of the file");
    // A raw record of the wrong size does not stop here; it goes on to Decode, which refuses it
    // and names both sizes.
    if (compression == Raw && stored == expected) {
        // Raw pixels go straight into their block.
        uint8_t* pixels = new (std::nothrow) uint8_t[stored == 0 ? 1 : stored];
        if (!pixels) return Fail("out of memory");
        if (!qffields::ReadBytes(file, pixels, stored)) {
            delete[] pixels;
            return Fail("the pixel data cannot be read");
        }
        m_pixels = pixels;
        m_dataSize = m_storedSize = stored;
        m_pitch = static_cast<uint16_t>(width * 2);
        return true;
    }
    // Holds the stored bytes only until Decode returns, as Decode writes into a block of its own.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[stored == 0 ? 1 : stored]);
    if (!data) return Fail("out of memory");
    if (!qffields::ReadBytes(file, data.get(), stored)) return Fail("the pixel data cannot be read");
    return Decode(width, height, compression, data.get(), stored);
}

// Repeats the checks of Read because it may be called without it. stored is only read and stays
// the caller's.
bool QFPicturePacked::Decode(uint16_t width, uint16_t height, uint32_t compression, const uint8_t* stored,
                             uint32_t storedSize)
{
    ReleaseData();
    m_lastError.clear();
    m_width = width;
    m_height = height;
    m_format = Format565;
    m_compression = compression;
    m_storedSize = storedSize;
    if (compression > Bzip2) return Fail("unknown compression " + std::to_string(compression));
    const std::optional<uint64_t> bytes = PixelBytesWithin(width, height);
    if (!bytes) return Fail(TooLargeReason(width, height));
    // Within the limit the size fits 32 bits, and the pitch (width x 2) 16 bits.
    const uint32_t expected = static_cast<uint32_t>(*bytes);
    if (compression == Raw && storedSize != expected)
        return Fail("raw stored size " + std::to_string(storedSize) +
                    " is not width x height x 2 = " + std::to_string(expected));
    // The block has exactly the expected size, so a stream that holds more fails in the library
    // instead of writing past the end.
    uint8_t* pixels = new (std::nothrow) uint8_t[expected == 0 ? 1 : expected];
    if (!pixels) return Fail("out of memory");
    uint32_t produced = expected;
    bool ok = true;
    if (compression == Raw) {
        if (expected) std::memcpy(pixels, stored, expected);
    } else if (compression == Zlib) {
        // length goes in as the room available and comes out as the bytes produced; the bzip2 call
        // below works the same way.
        uLongf length = expected;
        ok = uncompress(pixels, &length, stored, storedSize) == Z_OK;
        produced = static_cast<uint32_t>(length);
    } else {
        unsigned int length = expected;
        // The bzip2 interface takes a non-const source although it only reads it, hence the
        // const_cast.
        ok = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(pixels), &length,
                                        reinterpret_cast<char*>(const_cast<uint8_t*>(stored)), storedSize, 0,
                                        0) == BZ_OK;
        produced = length;
    }
    // A stream that is too short decompresses without an error, so the length is compared as well.
    // For a 10 x 10 picture that yields 150 bytes, ok is true and the reason names 150 and 200.
    if (!ok || produced != expected) {
        delete[] pixels;
        return Fail(ok ? "the data decompresses to " + std::to_string(produced) + " bytes, not " +
                             std::to_string(expected)
                       : std::string(compression == Zlib ? "the zlib stream is damaged or too long"
                                                         : "the bzip2 stream is damaged or too long"));
    }
    m_pixels = pixels;
    m_dataSize = expected;
    m_pitch = static_cast<uint16_t>(width * 2);
    return true;
}

// A picture in another format is converted in place and stays 5-6-5 afterwards. Compression is
// finished before the first header field is written, so a failure there puts nothing in the file.
bool QFPicturePacked::Write(QFFile& file)
{
    if (m_format != Format565 && !ConvertTo(Format565)) return false;
    const uint64_t pixelBytes = uint64_t(m_width) * m_height * 2;
    // The compressors read size bytes from m_pixels, so a block shorter than width x height x 2
    // must be refused first.
    if (m_dataSize < pixelBytes || m_compression > Bzip2) return false;
    const uint32_t size = static_cast<uint32_t>(pixelBytes);  // no larger than the data size
    std::unique_ptr<uint8_t[]> packed;
    const uint8_t* out = m_pixels;
    uint32_t outSize = size;
    if (m_compression == Zlib) {
        uLongf length = compressBound(size);
        packed.reset(new (std::nothrow) uint8_t[length]);
        if (!packed || compress(packed.get(), &length, m_pixels, size) != Z_OK) return false;
        out = packed.get();
        outSize = static_cast<uint32_t>(length);
    } else if (m_compression == Bzip2) {
        // The worst case for bzip2 is 1 % growth plus 600 bytes; one more byte makes up for the
        // division rounding down. For 640 x 480, 614400 + 6144 + 601 = 621145.
        const uint64_t bound = uint64_t(size) + size / 100 + 601;
        if (bound > UINT32_MAX) return false;
        unsigned int length = static_cast<unsigned int>(bound);
        packed.reset(new (std::nothrow) uint8_t[length]);
        if (!packed || BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.get()), &length,
                                                reinterpret_cast<char*>(m_pixels), size, 9, 0, 0) != BZ_OK)
            return false;
        out = packed.get();
        outSize = length;
    }
    m_storedSize = outSize;
    // The order and widths of the fields must match Read and ReadInfo. Each && stops at the first
    // failed write, which can leave a partial record.
    return qffields::Write(file, m_width) && qffields::Write(file, m_height) &&
           qffields::Write(file, m_compression) && qffields::Write(file, outSize) &&
           (outSize == 0 || file.ReadWrite(const_cast<uint8_t*>(out), outSize) == 0);
}
