/*
 * Open sizes the video from the surface's current dimensions divided by the step, picks a file
 * name and allocates one frame buffer. Both write calls go through Capture, which locks the
 * surface, fills that buffer and hands it to the file. Capture returns true even when it skips a
 * frame, so only the frame counter shows progress. Open and the destructor call Close themselves,
 * and closing twice does no harm.
 */
#include "QFLibNG/QFAviWriter.h"

#include <algorithm>
#include <cstdio>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr uint32_t kFramesPerSecond = 25;

// 5-6-5 to 5-5-5: green keeps the top four of its six bits, its low bit stays clear.
uint16_t To555(uint16_t p)
{
    // Full green 0x07E0 is masked to 0x07C0, shifted to 0x03E0 and masked again to 0x03C0.
    return uint16_t(((p & 0xF800) >> 1) | (((p & 0x07C0) >> 1) & 0x03C0) | (p & 0x001F));
}

uint16_t Average565(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    // Each channel is brought down to its own small number before adding, so no sum can carry into
    // its neighbour. The division truncates: reds 31, 31, 31 and 30 add up to 123 and give 30.
    const uint32_t red =
        (((a & 0xF800) >> 11) + ((b & 0xF800) >> 11) + ((c & 0xF800) >> 11) + ((d & 0xF800) >> 11)) >> 2;
    const uint32_t green =
        (((a & 0x07C0) >> 5) + ((b & 0x07C0) >> 5) + ((c & 0x07C0) >> 5) + ((d & 0x07C0) >> 5)) >> 2;
    const uint32_t blue = ((a & 0x001F) + (b & 0x001F) + (c & 0x001F) + (d & 0x001F)) >> 2;
    return uint16_t(((red << 11) & 0xF800) | ((green << 5) & 0x07C0) | (blue & 0x001F));
}

}  // namespace

// Without a compressor to choose there is nothing to ask the user: frames are stored uncompressed.
QFAviWriter::QFAviWriter() = default;

QFAviWriter::~QFAviWriter() { Close(); }

bool QFAviWriter::Open(std::string& name, int32_t surfaceId, uint16_t step)
{
    Close();
    QFDrawManager* draw = QFDrawManager::GetInstance();
    QFViewport view;
    // A step of 0 would divide by zero; such a capture has no frames to take.
    if (!draw || step == 0 || !draw->LockViewport(surfaceId, view)) return false;
    const uint32_t width = view.width, height = view.height;
    draw->UnlockViewport(view);
    m_surfaceId = surfaceId;
    m_step = step;
    m_frameWidth = width / step;
    m_frameHeight = height / step;
    // A step larger than a side leaves no pixels: 640 x 480 with step 500 would be 1 x 0.
    if (m_frameWidth == 0 || m_frameHeight == 0) return false;

    if (FileExists(name + ".avi")) {
        char suffix[16];
        // If clip.avi exists, clip_000.avi is tried, then clip_001.avi; the chosen suffix goes
        // into the caller's string as well.
        for (int n = 0; n <= 998; ++n) {
            std::snprintf(suffix, sizeof suffix, "_%03d", n);
            if (!FileExists(name + suffix + ".avi")) {
                name += suffix;
                break;
            }
        }
    }
    name += ".avi";
    m_frame.assign(size_t(m_frameWidth) * m_frameHeight, 0);
    if (!m_file.Open(platform::NativePath(name), m_frameWidth, m_frameHeight, kFramesPerSecond)) {
        m_frame.clear();
        return false;
    }
    return true;
}

bool QFAviWriter::WriteFrame() { return Capture(false); }

bool QFAviWriter::WriteFrameAveraged() { return Capture(true); }

bool QFAviWriter::Capture(bool averaged)
{
    if (!m_file.IsOpen()) return true;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    QFViewport view;
    if (!draw || !draw->LockViewport(m_surfaceId, view)) return true;
    const int32_t w = view.width, h = view.height;
    const bool is565 = view.bitDepth == 16;
    // When the surface has shrunk since Open, only the part it still covers is refilled; the rest
    // of the buffer keeps its earlier pixels.
    const uint32_t rows = std::min<uint32_t>(m_frameHeight, uint32_t(h) / m_step);
    const uint32_t columns = std::min<uint32_t>(m_frameWidth, uint32_t(w) / m_step);
    // Bottom row first, as uncompressed bitmaps are stored.
    for (uint32_t r = 0; r < rows; ++r) {
        const int32_t y = h - 1 - int32_t(r * m_step);
        const uint16_t* row = view.Row(y);
        const uint16_t* above = view.Row(std::max(0, y - 1));  // the top row averages with itself
        uint16_t* out = m_frame.data() + size_t(r) * m_frameWidth;
        for (uint32_t c = 0; c < columns; ++c) {
            const int32_t x = int32_t(c * m_step);
            uint16_t p = row[x];
            // Pixels of any other depth are copied as they stand, and averaged has no effect on
            // them.
            if (is565) {
                if (averaged) {
                    const int32_t right = std::min(x + 1, w - 1);  // the last column averages with itself
                    p = Average565(row[x], row[right], above[x], above[right]);
                }
                p = To555(p);
            }
            out[c] = p;
        }
    }
    // The surface is free again before the file is written, since the write needs only the buffer.
    draw->UnlockViewport(view);
    m_file.WriteFrame(m_frame.data());
    ++m_frameCounter;
    return true;
}

bool QFAviWriter::Close()
{
    if (m_file.IsOpen()) {
        m_file.Close();
        m_frame.clear();
    }
    return true;
}
