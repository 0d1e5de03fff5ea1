/*
 * Writes a RIFF file front to back, then returns for the numbers it could not know earlier. Open
 * writes fixed-size headers with placeholders, each WriteFrame appends one chunk and remembers its
 * offset, and Close turns those offsets into the index and patches four header fields. WriteFrame
 * and Close take the current file position as the end of the data, so nothing may seek between
 * them.
 */
#include "platform/PlatformAviFile.h"

#include <cstring>

namespace platform {

namespace {

// The offsets of the fields that Close() patches once the frame count is known.
constexpr long kRiffSizeAt = 4;
constexpr long kAvihTotalFramesAt = 48;
constexpr long kStrhLengthAt = 140;
constexpr long kMoviSizeAt = 216;
constexpr uint32_t kAvifHasIndex = 0x10;

// Once a write fails, the later ones are skipped, so a caller can emit a whole block and ask Ok()
// once. Integers go out low byte first, as RIFF needs, whatever the machine's byte order.
class Out {
public:
    explicit Out(std::FILE* file) : m_file(file) {}
    void Tag(const char* fourcc) { Bytes(fourcc, 4); }
    void U32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
    void U16(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        Bytes(b, 2);
    }
    void Bytes(const void* data, size_t n)
    {
        if (m_ok && std::fwrite(data, 1, n, m_file) != n) m_ok = false;
    }
    bool Ok() const { return m_ok; }

private:
    std::FILE* m_file;
    bool m_ok = true;
};

// Leaves the file position just after the patched field, so nothing can be appended afterwards
// without seeking back to the end.
bool PatchU32(std::FILE* file, long at, uint32_t value)
{
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return std::fseek(file, at, SEEK_SET) == 0 && std::fwrite(b, 1, 4, file) == 4;
}

}  // namespace

AviFileWriter::~AviFileWriter() { Close(); }

bool AviFileWriter::Open(const std::string& path, uint32_t width, uint32_t height, uint32_t rate)
{
    Close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) return false;
    m_width = width;
    m_height = height;
    m_rate = rate;
    m_frames = 0;
    m_offsets.clear();
    m_failed = false;
    if (!WriteHeaders()) {
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    return true;
}

bool AviFileWriter::WriteHeaders()
{
    const uint32_t frameBytes = m_width * m_height * 2;
    Out out(m_file);
    out.Tag("RIFF");
    out.U32(0);  // patched
    out.Tag("AVI ");

    out.Tag("LIST");
    // Counts the bytes after this field up to the movi LIST: 4 + 64 + 124 = 192, from offset 20 to
    // 212.
    out.U32(4 + (8 + 56) + (8 + 4 + (8 + 56) + (8 + 40)));
    out.Tag("hdrl");

    out.Tag("avih");
    out.U32(56);
    out.U32(1000000 / (m_rate ? m_rate : 1));  // microseconds per frame
    out.U32(frameBytes * m_rate);              // max bytes per second
    out.U32(0);                                // padding granularity
    out.U32(kAvifHasIndex);
    out.U32(0);  // total frames, patched
    out.U32(0);  // initial frames
    out.U32(1);  // streams
    out.U32(frameBytes);
    out.U32(m_width);
    out.U32(m_height);
    for (int i = 0; i < 4; ++i) out.U32(0);

    out.Tag("LIST");
    out.U32(4 + (8 + 56) + (8 + 40));
    out.Tag("strl");

    out.Tag("strh");
    out.U32(56);
    out.Tag("vids");
    out.U32(0);  // handler: uncompressed
    out.U32(0);  // flags
    out.U16(1);  // priority
    out.U16(0);  // language
    out.U32(0);  // initial frames
    out.U32(1);  // scale
    out.U32(m_rate);
    out.U32(0);  // start
    out.U32(0);  // length, patched
    out.U32(frameBytes);
    out.U32(0xFFFFFFFFu);  // quality: default
    out.U32(0);            // sample size
    out.U16(0);
    out.U16(0);
    out.U16(uint16_t(m_width));
    out.U16(uint16_t(m_height));

    out.Tag("strf");
    out.U32(40);
    out.U32(40);  // bitmap header size
    out.U32(m_width);
    out.U32(m_height);  // positive: bottom row first
    out.U16(1);         // planes
    out.U16(16);        // bits per pixel
    out.U32(0);         // uncompressed RGB
    out.U32(frameBytes);
    out.U32(72);  // pixels per metre
    out.U32(72);
    out.U32(0);
    out.U32(0);

    out.Tag("LIST");
    out.U32(4);  // patched
    out.Tag("movi");
    m_moviStart = kMoviSizeAt;
    // A field added or dropped above moves the end away from 216 + 8 = 224; Open then fails
    // instead of letting Close patch the wrong bytes.
    return out.Ok() && std::ftell(m_file) == kMoviSizeAt + 8;
}

bool AviFileWriter::WriteFrame(const uint16_t* pixels)
{
    if (!m_file || m_failed) return false;
    const uint32_t frameBytes = m_width * m_height * 2;
    const long at = std::ftell(m_file);
    Out out(m_file);
    out.Tag("00db");
    out.U32(frameBytes);
    for (uint32_t i = 0; i < m_width * m_height; ++i) out.U16(pixels[i]);
    if (!out.Ok()) {
        // Part of a chunk may already be in the file, so the failure sticks: further frames are
        // refused and Close returns false.
        m_failed = true;
        return false;
    }
    // Measured from the movi tag at 220, so the first chunk, at 224, gets 4.
    m_offsets.push_back(uint32_t(at - (m_moviStart + 4)));
    ++m_frames;
    return true;
}

bool AviFileWriter::Close()
{
    if (!m_file) return true;
    const uint32_t frameBytes = m_width * m_height * 2;
    bool ok = !m_failed;
    // Taken before the index is written, because idx1 lies outside the movi list.
    const long moviEnd = std::ftell(m_file);
    Out out(m_file);
    out.Tag("idx1");
    out.U32(uint32_t(m_offsets.size() * 16));
    for (uint32_t offset : m_offsets) {
        out.Tag("00db");
        out.U32(0x10);  // key frame
        out.U32(offset);
        out.U32(frameBytes);
    }
    ok = ok && out.Ok();
    const long end = std::ftell(m_file);
    // The RIFF size leaves out its own tag and size field, hence the 8.
    ok = ok && PatchU32(m_file, kRiffSizeAt, uint32_t(end - 8));
    ok = ok && PatchU32(m_file, kAvihTotalFramesAt, m_frames);
    ok = ok && PatchU32(m_file, kStrhLengthAt, m_frames);
    ok = ok && PatchU32(m_file, m_moviStart, uint32_t(moviEnd - (m_moviStart + 4)));
    // fclose comes first so that it runs even when ok is already false; it can also report
    // buffered data that failed to reach the file.
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    return ok;
}

}  // namespace platform
