/*
 * Holds one owned block of pixels and works on it: capture from and blit to a surface, conversion,
 * scaling, median filtering and cutting out. Where a new block is built from the old one, the old
 * one is freed only after its last read, and format, size and m_dataSize are then brought into
 * step. Offsets into the block come from width and format, not from m_pitch, because rows lie back
 * to back. LoadFile and SaveFile open a file and hand it to the virtual Read or Write; the
 * versions here refuse, so a derived class supplies the file format.
 */
#include "QFLibNG/QFPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

namespace {

// Gives null instead of throwing, so the caller has to test the result.
uint8_t* Allocate(size_t bytes) { return new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]; }

// Building the value from single bytes, low byte first, works at any alignment of the byte block.
uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Store16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Luminance key of the median filter: the green (565) or red (555) term keeps four bits.
int MedianKey(uint16_t p, bool is565)
{
    // White shows the scale: 0xFFFF gives (31 + 15 + 31) / 3 = 25 here, and 0x7FFF gives (15 + 30
    // + 31) / 3 = 25 in the 555 case.
    if (is565) return (((p & 0xF800) >> 11) + ((p & 0x7C0) >> 7) + (p & 0x1F)) / 3;
    return (((p & 0x7C00) >> 11) + ((p & 0x3C0) >> 5) + (p & 0x1F)) / 3;
}

}  // namespace

QFPicture::~QFPicture() { delete[] m_pixels; }

// Width, height, format and pitch keep their old values, so only HasData tells whether there are
// pixels.
void QFPicture::ReleaseData()
{
    delete[] m_pixels;
    m_pixels = nullptr;
    m_dataSize = 0;
}

QFPictureInfo QFPicture::ReadInfo(const std::string&) { return m_info; }
bool QFPicture::Load(const std::string&) { return false; }
bool QFPicture::Read(QFFile&) { return false; }
bool QFPicture::Save(const std::string&) { return false; }
bool QFPicture::Write(QFFile&) { return false; }

// Returns false in every case, so a reader can record its reason and refuse in a single return
// statement.
bool QFPicture::Fail(const std::string& reason)
{
    m_lastError = reason;
    return false;
}

// A file that does not open gives false without a report and leaves m_lastError alone; a refusal
// by Read is reported with the reason Read left there.
bool QFPicture::LoadFile(const std::string& fileName, const char* kind)
{
    QFFile file;
    if (file.Open(fileName, QFFile::ModeRead) != 0) return false;
    const bool ok = Read(file);
    file.Close();
    if (!ok)
        ReportError(false, "QFPicture", __LINE__, "Bad %s '%s': %s", kind, fileName.c_str(),
                    m_lastError.c_str());
    return ok;
}

bool QFPicture::SaveFile(const std::string& fileName)
{
    QFFile file;
    if (file.Open(fileName, QFFile::ModeWrite) != 0) return false;
    const bool ok = Write(file);
    file.Close();
    return ok;
}

// 555 counts as 16 because its pixels take two bytes as well. The 0 of an unknown format makes
// RowBytes 0 and lets Crop refuse the picture.
uint16_t QFPicture::BitsOf(uint32_t format)
{
    switch (format) {
        case Format8:
            return 8;
        case Format555:
        case Format565:
            return 16;
        case Format24:
            return 24;
        case Format32:
            return 32;
        default:
            return 0;
    }
}

// The old block is freed first, so the caller must have finished reading m_pixels. Width and
// height are not touched; count has to be their product.
void QFPicture::TakeBlock(uint8_t* block, uint32_t format, size_t count)
{
    delete[] m_pixels;
    m_pixels = block;
    m_format = format;
    m_dataSize = static_cast<uint32_t>(count * (BitsOf(format) / 8));
    // RowBytes looks at m_format, so the new format must be stored before this; 100 pixels of
    // Format24 give a pitch of 300.
    m_pitch = static_cast<uint16_t>(RowBytes());
}

// The current block is freed before the new one is stored, so pixels must not be the block already
// held. It has to come from new[], since it is later released with delete[].
void QFPicture::AdoptPixels(uint32_t format, uint16_t width, uint16_t height, uint8_t* pixels,
                            uint32_t dataSize)
{
    ReleaseData();
    m_format = format;
    m_width = width;
    m_height = height;
    m_pixels = pixels;
    m_dataSize = dataSize;
    m_pitch = static_cast<uint16_t>(RowBytes());
}

// The lock comes before ReleaseData, so a surface that cannot be locked leaves the old picture
// intact. After the lock, each way out must unlock again.
bool QFPicture::CaptureSurface(QFSurfaceHost& host, int32_t surfaceId)
{
    QFViewport view;
    if (!host.LockViewport(surfaceId, view)) return false;
    ReleaseData();
    m_format = host.BitDepth() == 16 ? Format565 : Format555;
    m_width = view.width;
    m_height = view.height;
    m_pitch = view.width;
    const uint32_t size = static_cast<uint32_t>(view.width) * view.height * 2;
    m_pixels = Allocate(size);
    // The old pixels are gone by now; m_dataSize is still 0, so the picture counts as empty
    // although it has the surface's size.
    if (!m_pixels) {
        host.Unlock(surfaceId);
        return false;
    }
    m_dataSize = size;
    // Rows are fetched singly through Row, since the surface may pad them, and are packed here
    // without gaps.
    for (uint16_t y = 0; size != 0 && y < view.height; ++y)
        std::memcpy(m_pixels + static_cast<size_t>(y) * view.width * 2, view.Row(y),
                    static_cast<size_t>(view.width) * 2);
    host.Unlock(surfaceId);
    return true;
}

bool QFPicture::CaptureSurface(QFDrawManager& drawManager, int32_t surfaceId)
{
    QFDrawManagerSurfaces surfaces(drawManager);
    return CaptureSurface(surfaces, surfaceId);
}

bool QFPicture::BlitToSurface(QFDrawManager& drawManager, int32_t surfaceId)
{
    QFDrawManagerSurfaces surfaces(drawManager);
    return BlitToSurface(surfaces, surfaceId);
}

// Nothing is scaled, so the sizes must match exactly. A picture in another format is converted in
// place, and that change outlasts the call even if the lock then fails.
bool QFPicture::BlitToSurface(QFSurfaceHost& host, int32_t surfaceId)
{
    if (host.GetSurfaceWidth(surfaceId) != m_width || host.GetSurfaceHeight(surfaceId) != m_height)
        return false;
    const uint32_t screenFormat = host.BitDepth() == 16 ? Format565 : Format555;
    // ConvertTo returns false for the format already held, so the comparison has to come first.
    if (m_format != screenFormat && !ConvertTo(screenFormat)) return false;
    const size_t rowBytes = static_cast<size_t>(m_width) * 2;
    if (m_dataSize < rowBytes * m_height) return false;
    if (rowBytes == 0 || m_height == 0) return true;  // nothing to copy
    QFViewport view;
    if (!host.LockViewport(surfaceId, view)) return false;
    // Both loop and copy are bounded by picture and viewport, so a viewport smaller than the
    // reported surface size is not overrun.
    for (uint16_t y = 0; y < m_height && y < view.height; ++y)
        std::memcpy(view.Row(y), m_pixels + y * rowBytes,
                    std::min<size_t>(rowBytes, static_cast<size_t>(view.width) * 2));
    host.Unlock(surfaceId);
    return true;
}

// Converts between 555 and 565, from either to 24 bits and from 24 bits to either. Any other pair,
// the current format or a missing block gives false and leaves the picture as it was.
bool QFPicture::ConvertTo(uint32_t format)
{
    const bool from16 = m_format == Format555 || m_format == Format565;
    const bool to16 = format == Format555 || format == Format565;
    if (format == m_format || !m_pixels) return false;
    const size_t count = static_cast<size_t>(m_width) * m_height;

    // Both layouts take two bytes, so the block is rewritten in place. Towards 565, red and green
    // move up one bit and the lowest green bit becomes 0: 0x7FFF turns into 0x3FF << 6 | 0x1F =
    // 0xFFDF. Towards 555 that lowest bit is dropped, and 0xFFDF turns back into 0x7FFF.
    if (from16 && to16) {
        const size_t n = std::min(count, static_cast<size_t>(m_dataSize / 2));
        for (size_t i = 0; i < n; ++i) {
            const uint16_t p = Load16(m_pixels + 2 * i);
            const uint16_t q = format == Format565 ? static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F))
                                                   : static_cast<uint16_t>(((p >> 6) << 5) | (p & 0x1F));
            Store16(m_pixels + 2 * i, q);
        }
        m_format = format;
        return true;
    }
    if (from16 && format == Format24) {
        // Zeroed because a block shorter than width x height fills only the first n pixels; the
        // others come out black.
        uint8_t* block = new (std::nothrow) uint8_t[count * 3 + 1]();
        if (!block) {
            ReportError(false, "QFPicture", __LINE__,
                        m_format == Format565
                            ? "Unable to allocate new picture when trying to convert from 16 to 24 bits"
                            : "Unable to allocate new picture when trying to convert from 15 to 24 bits");
            return false;
        }
        const size_t n = std::min(count, static_cast<size_t>(m_dataSize / 2));
        for (size_t i = 0; i < n; ++i) {
            const uint16_t p = Load16(m_pixels + 2 * i);
            uint8_t* out = block + 3 * i;
            // The bytes go out as red, green, blue. Missing low bits stay 0, so white in 565,
            // 0xFFFF, becomes 248, 252, 248.
            if (m_format == Format555) {
                out[0] = static_cast<uint8_t>(((p & 0x7C00) >> 10) * 8);
                out[1] = static_cast<uint8_t>(((p & 0x3E0) >> 5) * 8);
            } else {
                out[0] = static_cast<uint8_t>((p >> 11) * 8);
                out[1] = static_cast<uint8_t>(((p & 0x7E0) >> 5) * 4);
            }
            out[2] = static_cast<uint8_t>((p & 0x1F) * 8);
        }
        TakeBlock(block, Format24, count);
        return true;
    }
    if (m_format == Format24 && to16) {
        uint8_t* block = new (std::nothrow) uint8_t[count * 2 + 1]();
        if (!block) {
            ReportError(false, "QFPicture", __LINE__,
                        "Unable to allocate new picture when trying to convert from 24 to 16 bits");
            return false;
        }
        const size_t n = std::min(count, static_cast<size_t>(m_dataSize / 3));
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* in = m_pixels + 3 * i;
            // Low bits are cut off, not rounded: (200, 100, 50) in 565 gives 25, 25 and 6, packed
            // as 0xCB26.
            const uint16_t p =
                format == Format565
                    ? static_cast<uint16_t>(((in[0] / 8) << 11) | ((in[1] / 4) << 5) | (in[2] >> 3))
                    : static_cast<uint16_t>(((in[0] / 8) << 10) | ((in[1] / 8) << 5) | (in[2] >> 3));
            Store16(block + 2 * i, p);
        }
        TakeBlock(block, format, count);
        return true;
    }
    return false;
}

// Fractions of the requested size are cut off. Each refusal, including a failed allocation,
// happens before the old block is touched.
bool QFPicture::Resize(QFGeoVector2D size, int32_t mode)
{
    if (m_format != Format555 && m_format != Format565) return false;
    if (mode != 0 && mode != 1) return false;
    const int32_t w = m_width, h = m_height;
    const int32_t nw = static_cast<int32_t>(size.x), nh = static_cast<int32_t>(size.y);
    // Rows of a 16-bit block follow each other, whatever the pitch says.
    if (w == 0 || h == 0 || nw <= 0 || nh <= 0 || nw > 0xFFFF || nh > 0xFFFF ||
        m_dataSize < static_cast<uint32_t>(w) * h * 2)
        return false;
    uint8_t* block = new (std::nothrow) uint8_t[static_cast<size_t>(nw) * nh * 2]();
    if (!block) {
        ReportError(false, "QFPicture", __LINE__, "Unable to allocate a new picture to resize the old one");
        return false;
    }
    auto src = [&](int32_t x, int32_t y) { return Load16(m_pixels + (static_cast<size_t>(y) * w + x) * 2); };
    // Walks the source and drops each pixel on its scaled place. From 4 columns to 2 the step is
    // 0.5, so columns 0 and 1 both land on 0 and the later one stays. From 2 columns to 4 the step
    // is 2, so columns 1 and 3 receive nothing and keep the zero of the new block.
    if (mode == 0) {
        const float stepX = static_cast<float>(nw) / static_cast<float>(w);
        const float stepY = static_cast<float>(nh) / static_cast<float>(h);
        float fy = 0.0f;
        for (int32_t y = 0; y < h; ++y, fy += stepY) {
            float fx = 0.0f;
            // The step is summed in floats and can drift up to nh, hence the clamp to the last
            // row.
            const int32_t dy = std::min(static_cast<int32_t>(fy), nh - 1);
            for (int32_t x = 0; x < w; ++x, fx += stepX) {
                const int32_t dx = std::min(static_cast<int32_t>(fx), nw - 1);
                Store16(block + (static_cast<size_t>(dy) * nw + dx) * 2, src(x, y));
            }
        }
    } else {
        // Walks the destination and averages a box of source pixels for each one. From 100 columns
        // to 40, sx is 2.5 and the box is 2 wide: column 1 starts at 2 and averages columns 2 and
        // 3, column 2 starts at 5. When enlarging, the box is 1 x 1 and the nearest pixel to the
        // upper left is repeated.
        const float sx = static_cast<float>(w) / static_cast<float>(nw);
        const float sy = static_cast<float>(h) / static_cast<float>(nh);
        const int32_t boxW = std::max(1, static_cast<int32_t>(sx));
        const int32_t boxH = std::max(1, static_cast<int32_t>(sy));
        const bool is565 = m_format == Format565;
        float fy = 0.0f;
        for (int32_t y = 0; y < nh; ++y, fy += sy) {
            float fx = 0.0f;
            const int32_t top = std::min(static_cast<int32_t>(fy), h - 1);
            for (int32_t x = 0; x < nw; ++x, fx += sx) {
                const int32_t left = std::min(static_cast<int32_t>(fx), w - 1);
                // Wider sums than the screen's words: a large box would wrap 16 bits.
                uint32_t r = 0, g = 0, b = 0, n = 0;
                for (int32_t by = top; by < top + boxH && by < h; ++by)
                    for (int32_t bx = left; bx < left + boxW && bx < w; ++bx, ++n) {
                        const uint16_t p = src(bx, by);
                        if (is565) {
                            r += p >> 11;
                            // Green stays on its six-bit scale with the lowest bit cleared, at
                            // most 62, so the average goes back with a plain shift by 5.
                            g += (p & 0x7C0) >> 5;
                        } else {
                            r += (p >> 10) & 0x1F;
                            g += (p >> 5) & 0x1F;
                        }
                        b += p & 0x1F;
                    }
                // The box starts inside the picture and is at least 1 x 1, so n is never 0.
                r /= n, g /= n, b /= n;
                const uint16_t out = is565 ? static_cast<uint16_t>((r << 11) | ((g << 5) & 0x7FF) | b)
                                           : static_cast<uint16_t>((r << 10) | (g << 5) | b);
                Store16(block + (static_cast<size_t>(y) * nw + x) * 2, out);
            }
        }
    }
    // src reads the old block up to the last pixel, so it can be freed only here.
    delete[] m_pixels;
    m_pixels = block;
    m_width = static_cast<uint16_t>(nw);
    m_height = static_cast<uint16_t>(nh);
    m_pitch = static_cast<uint16_t>(nw);
    m_dataSize = static_cast<uint32_t>(nw) * nh * 2;
    return true;
}

// The caller owns the result, a plain QFPicture even when cut from a derived one. Its SourceSize
// is the size of the picture it was cut from.
QFPicture* QFPicture::Crop(QFGeoVector2D origin, QFGeoVector2D size) const
{
    const uint32_t bits = BitsOf(m_format);
    const int64_t ox = static_cast<int64_t>(origin.x), oy = static_cast<int64_t>(origin.y);
    const int64_t w = static_cast<int64_t>(size.x), h = static_cast<int64_t>(size.y);
    // A rectangle outside the picture would read past the block.
    if (bits == 0 || !m_pixels || ox < 0 || oy < 0 || w < 0 || h < 0 || ox + w > m_width ||
        oy + h > m_height || m_dataSize < RowBytes() * m_height) {
        ReportError(false, "QFPicture", __LINE__, "Refused to cut a rectangle outside the picture");
        return nullptr;
    }
    const uint32_t rowBytes = static_cast<uint32_t>(bits * w / 8);
    const size_t blockBytes = static_cast<size_t>(w * h * bits / 8);
    uint8_t* block = new (std::nothrow) uint8_t[blockBytes + 1]();
    if (!block) {
        ReportError(false, "QFPicture", __LINE__, "Unable to allocate a chunk of ram to resize the picture");
        return nullptr;
    }
    const size_t stride = RowBytes();
    // Each format has whole bytes per pixel, so the offset is exact: for Format24, width 10 and
    // origin (2, 3) it is 6 + 30 * 3 = 96.
    const uint8_t* from = m_pixels + static_cast<size_t>(std::ceil(bits * ox / 8.0)) + stride * oy;
    for (int64_t y = 0; y < h; ++y) std::memcpy(block + y * rowBytes, from + y * stride, rowBytes);
    auto* cut = new (std::nothrow) QFPicture;
    if (!cut) {
        // No picture owns the block yet, so it has to be freed by hand.
        delete[] block;
        return nullptr;
    }
    cut->m_format = m_format;
    cut->m_info = m_info;
    cut->m_pixels = block;
    cut->m_width = static_cast<uint16_t>(w);
    cut->m_height = static_cast<uint16_t>(h);
    cut->m_pitch = static_cast<uint16_t>(rowBytes);
    cut->m_dataSize = rowBytes * static_cast<uint32_t>(h);
    cut->m_sourceSize = {static_cast<float>(m_width), static_cast<float>(m_height)};
    return cut;
}

// Replaces each pixel by the one with the middle key in an a x b window around it. For an even
// side the window reaches one pixel further right or down: a = 4 covers x - 1 to x + 2.
bool QFPicture::MedianFilter(uint16_t a, uint16_t b)
{
    if (m_format != Format555 && m_format != Format565) return false;
    const int32_t w = m_width, h = m_height;
    if (a == 0 || b == 0 || m_dataSize < static_cast<uint32_t>(w) * h * 2) return false;
    const bool is565 = m_format == Format565;
    // Results are gathered apart from the block, because later windows still need the unfiltered
    // neighbours.
    std::vector<uint16_t> out(static_cast<size_t>(w) * h);
    std::vector<std::pair<int, uint16_t>> window(static_cast<size_t>(a) * b);
    const int32_t halfA = (a - 1) / 2, halfB = (b - 1) / 2;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            size_t k = 0;
            for (int32_t wy = y - halfB; wy < y - halfB + b; ++wy)
                for (int32_t wx = x - halfA; wx < x - halfA + a; ++wx) {
                    const bool inside = wx >= 0 && wy >= 0 && wx < w && wy < h;
                    // Places outside the picture count as black, which darkens the border: at a
                    // corner, 5 of the 9 entries of a 3 x 3 window are outside, so the middle one
                    // has key 0.
                    const uint16_t p = inside ? Load16(m_pixels + (static_cast<size_t>(wy) * w + wx) * 2) : 0;
                    window[k++] = {MedianKey(p, is565), p};
                }
            // Different colours can share a key; the stable sort keeps them in scan order, so the
            // choice among them is fixed.
            std::stable_sort(window.begin(), window.end(),
                             [](auto& l, auto& r) { return l.first < r.first; });
            out[static_cast<size_t>(y) * w + x] = window[window.size() / 2].second;
        }
    for (size_t i = 0; i < out.size(); ++i) Store16(m_pixels + 2 * i, out[i]);
    return true;
}

bool QFPicture::CopyFrom(const QFPicture& other)
{
    // Without this, ReleaseData would free the very pixels to be copied.
    if (&other == this) return true;
    ReleaseData();
    m_format = other.m_format;
    m_info = other.m_info;
    m_width = other.m_width;
    m_height = other.m_height;
    m_pitch = other.m_pitch;
    m_sourceSize = other.m_sourceSize;
    if (other.m_dataSize != 0 && other.m_pixels) {
        // This new throws when memory runs out; m_pixels is null and m_dataSize 0 at that moment,
        // so the picture is left empty but consistent.
        m_pixels = new uint8_t[other.m_dataSize];
        std::memcpy(m_pixels, other.m_pixels, other.m_dataSize);
        m_dataSize = other.m_dataSize;
    }
    return true;
}
