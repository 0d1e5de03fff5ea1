// Frames made from the state pictures of picture resources: each state trimmed to its opaque
// box, packed as a 565 stream with the world's shadow colour in its shadow pixels, and kept for
// the rest of the run.
#include <algorithm>
#include <cstring>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFPackedStream.h"
#include "QFLibNG/QFPointList2D.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFSurfaceHost.h"
#include "game/sprites/KTFrameHolder.h"

namespace {
constexpr uint16_t Key565 = KTFrameDictionary::ColourKey565;
}

uint16_t KTFrameHolder::GetColourKey() const
{
    // Callers get the key in the screen's format, while PackSurface compares in 565 after
    // converting each pixel.
    return BitDepth() == 16 ? KTFrameDictionary::ColourKey565 : KTFrameDictionary::ColourKey555;
}

std::unique_ptr<uint16_t[]> KTFrameHolder::PackSurface(int32_t surface, uint32_t& size, uint16_t& width,
                                                       uint16_t& height, uint16_t& x, uint16_t& y)
{
    // The outputs are cleared first, so a failed lock leaves an empty frame at offset 0, 0.
    size = 0;
    width = height = x = y = 0;
    QFViewport view;
    if (!m_host || !m_host->LockViewport(surface, view)) return nullptr;
    // The surface is read, never changed: on a 5-5-5 screen each pixel is taken as 565.
    const bool convert = BitDepth() != 16;
    // The marker 31 must skip the conversion: it would come out as 63, and ApplyShadowToStream
    // would no longer find it.
    auto pixel = [&](uint32_t px, uint32_t py) {
        const uint16_t v = view.Row(int32_t(py))[px];
        return convert && v != 31 ? static_cast<uint16_t>(((v << 1) & 0xFFE0) | (v & 0x1F)) : v;
    };
    // The box starts inside out. On a 64 pixel wide surface of key pixels only, left stays 64 and
    // right stays 0, so the test below fails and the stream stays empty.
    uint32_t left = view.width, right = 0, top = view.height, bottom = 0;
    for (uint32_t py = 0; py < view.height; ++py)
        for (uint32_t px = 0; px < view.width; ++px)
            if (pixel(px, py) != Key565) {
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
    std::vector<uint16_t> stream;
    if (left <= right && top <= bottom) {
        x = static_cast<uint16_t>(left), y = static_cast<uint16_t>(top);
        // Both edges are inclusive: columns 3 to 7 make a width of 5.
        width = static_cast<uint16_t>(right - left + 1), height = static_cast<uint16_t>(bottom - top + 1);
        for (uint32_t py = top; py <= bottom; ++py) {
            int32_t first = -1, last = -1;
            for (uint32_t c = 0; c < width; ++c)
                if (pixel(left + c, py) != Key565) {
                    if (first < 0) first = int32_t(c);
                    last = int32_t(c);
                }
            if (first < 0) {
                // A row inside the box can be all key. It still needs its two header words, here
                // both 0xFFFF, so that the stream holds one header per row of the height.
                stream.push_back(0xFFFF);
                stream.push_back(0xFFFF);
                continue;
            }
            // Columns count from the box's left edge. First 2 and last 5 give two header words and
            // four pixels, 12 bytes; key pixels between the two ends are stored as well.
            stream.push_back(static_cast<uint16_t>(first));
            stream.push_back(static_cast<uint16_t>(last));
            for (int32_t c = first; c <= last; ++c) stream.push_back(pixel(left + uint32_t(c), py));
        }
    }
    m_host->Unlock(surface);
    size = static_cast<uint32_t>(stream.size() * 2);
    // An empty stream still returns a non-null pointer, which is how the caller tells an all-key
    // surface from a failed lock.
    auto out = std::make_unique<uint16_t[]>(stream.size());
    if (!stream.empty()) std::memcpy(out.get(), stream.data(), size);
    return out;
}

void KTFrameHolder::ApplyShadowToStream(uint16_t* stream, uint32_t bytes, uint16_t s)
{
    QFChangeStreamPixels(stream, bytes / 2, [s](uint16_t& v) {
        // The order matters. With s = 100, a picture pixel of 100 first moves to 101, then a
        // marker becomes 100, so the two stay distinct. The other way round, the new shadows would
        // be moved to 101 too.
        if (v == s) ++v;
        if (v == kQFShadowMarker) v = s;
    });
}

uint32_t KTFrameHolder::GetSurfaceFromResource(QFResourceManager& resources, uint32_t resource,
                                               uint32_t& count, QFPointList2D& offsets)
{
    offsets.Clear();
    count = resources.GetStateCount(resource);
    const auto known = m_resourceFrames.find(resource);
    const bool make = known == m_resourceFrames.end();
    // New frames go at the end in state order: with 500 frames present and 3 states, they are
    // numbered 500 to 502 and the call returns 500.
    const uint32_t first = make ? static_cast<uint32_t>(m_frames.size()) : known->second;
    // Growing the vector can move the records, so no KTBankFrame reference or pointer may be held
    // across this call.
    if (make) m_frames.resize(m_frames.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t surface = -1;
        if (!resources.GetStateSurfaceUnchecked(resource, i, surface))
            ReportError(true, "KTframeholder", __LINE__, "Unable to retrieve surface from resource");
        uint32_t size = 0;
        uint16_t width = 0, height = 0, x = 0, y = 0;
        std::unique_ptr<uint16_t[]> stream = PackSurface(surface, size, width, height, x, y);
        if (!stream) {
            // Drawn as nothing: an empty frame has no rows.
            ReportError(false, "KTframeholder", __LINE__,
                        "The surface of state %u of resource %u cannot be locked: its frame is empty", i,
                        resource);
            stream = std::make_unique<uint16_t[]>(0);
        }
        offsets.Add(QFGeoPoint2D(float(x), float(y)));
        // A known resource is packed again only for its offsets, which are not stored; the stream
        // is dropped here and the existing frame stays untouched.
        if (!make) continue;
        // The shadow colour is fixed at the moment of making, because these streams are not given
        // a new one when drawn.
        ApplyShadowToStream(stream.get(), size, ShadowColour());
        KTBankFrame& frame = m_frames[first + i];
        frame.width = width;
        frame.height = height;
        frame.size = size;
        frame.data = std::move(stream);
        frame.hasSource = false;
        // Zero sends DrawStream to the writers that expect finished shadows. It also marks data
        // that cannot be fetched again from the bank.
        frame.bankFrame = 0;
        frame.dictionary = NoDictionary;
    }
    if (make) m_resourceFrames[resource] = first;
    return first;
}

uint32_t KTFrameHolder::GetSurfaceFromResource(uint32_t resource, uint32_t& count, QFPointList2D& offsets)
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (!resources) {
        offsets.Clear();
        count = 0;
        ReportError(false, "KTframeholder", __LINE__, "No resource manager for the frames of resource %u",
                    resource);
        // One past the last frame, and so no valid number: callers must go by the count of 0.
        return FrameCount();
    }
    return GetSurfaceFromResource(*resources, resource, count, offsets);
}
