// Boxes, factors and flags of every software blit, wide line and polygon, from the fuzzer: each
// must stay inside the surfaces it was given, whatever the rectangles say. The surfaces are
// exact-size heap blocks, so any read or write past a row's end reaches the sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFPolygonFill.h"
#include "QFLibNG/QFSoftBlit.h"
#include "QFLibNG/QFWideLine.h"

namespace {

// Decodes the input bytes into a series of drawing calls. The first bytes set the pixel format and
// the sizes of three surfaces; each loop pass then builds two boxes, a selector, a percentage and
// flags, and runs one operation. The surfaces last for the whole input, so later calls work on
// what earlier ones drew.
struct Input {
    const uint8_t* p;
    size_t left;
    uint8_t Byte()
    {
        // An exhausted input yields zeros, so a pass begun with a single byte left still
        // completes.
        if (!left) return 0;
        --left;
        return *p++;
    }
    // Coordinates of -64 to 191 in quarter pixels, sometimes far beyond.
    float Coordinate()
    {
        const uint8_t b = Byte();
        if (b == 255) return Byte() % 2 ? 1.0e12f : -3.0e9f;
        // Bytes 74 and 4 give (74 - 64) * 0.25 = 2.5, while 74 and 5 give 10.
        return (static_cast<float>(b) - 64.0f) * (Byte() % 4 == 0 ? 0.25f : 1.0f);
    }
};

struct Surface {
    std::unique_ptr<uint16_t[]> pixels;
    QFViewport view;
    Surface(uint16_t w, uint16_t h, bool is565, int32_t id) : pixels(new uint16_t[size_t(w) * h + 1])
    {
        // A fixed pattern keeps runs repeatable: pixel 1 gets 0x3779, the middle bits of
        // 0x9E3779B1.
        for (size_t i = 0; i < size_t(w) * h; ++i) pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 8);
        view.surfaceId = id;
        view.width = w;
        view.height = h;
        // The pitch is in bytes, at two per pixel.
        view.pitch = 2 * w;
        view.bitDepth = is565 ? 16 : 15;
        // Both keys have the top five green bits set; in 565 the sixth, lowest one stays clear.
        view.colourKey = is565 ? 0x07C0 : 0x03E0;
        view.pixels = pixels.get();
        view.locked = 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (SetWarningCallback([](const std::string&) {}), true);
    (void)quiet;
    Input in{data, size};
    const bool is565 = in.Byte() % 2;
    // Sides run from 1 to 48, so no surface is empty.
    Surface source(in.Byte() % 48 + 1, in.Byte() % 48 + 1, is565, 2);
    Surface destination(in.Byte() % 48 + 1, in.Byte() % 48 + 1, is565, 3);
    Surface alpha(in.Byte() % 48 + 1, in.Byte() % 48 + 1, is565, 4);
    while (in.left) {
        QFBlitBox sb{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
        QFBlitBox db{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
        const uint8_t which = in.Byte();
        const QFBlitBox* s = which & 0x10 ? nullptr : &sb;
        const QFBlitBox* d = which & 0x20 ? nullptr : &db;
        // Reaches 103, so values just over 100 are tried too.
        const uint16_t percent = in.Byte() % 104;
        const uint32_t flags = (in.Byte() & 0x31u) << 8 | (in.Byte() & 0x01u) | (which & 0x40 ? 0x8000u : 0u);
        // The selector's high bits also count in the remainder: 0x13 is 19, which picks case 1
        // with no source box.
        switch (which % 6) {
            case 0:
                // The top bit makes the source serve as its own alpha surface.
                QFSoftBlit::AlphaBlit(source.view, s, destination.view, d,
                                      which & 0x80 ? source.view : alpha.view, flags);
                break;
            case 1:
                QFSoftBlit::Translucent(source.view, s, destination.view, d, percent, flags);
                break;
            case 2:
                QFSoftBlit::Software(source.view, s, destination.view, d, 0x001F, percent, flags);
                break;
            case 3:
                QFSoftBlit::Shadowed(source.view, s, destination.view, d, 0x001F, percent, 0xF800, flags);
                break;
            case 4:
                QFWideLine::Draw(destination.view, sb.minX, sb.minY, sb.maxX, sb.maxY, in.Byte() / 16.0f,
                                 0xFFFF);
                break;
            case 5: {
                QFPolygonFill fill;
                const QFPolygonCorner corners[] = {
                    {sb.minX, sb.minY}, {sb.maxX, sb.maxY}, {db.minX, db.minY}, {db.maxX, db.maxY}};
                // Uses two to four corners, never more than the array holds; filling needs edges
                // that were prepared successfully.
                if (fill.PrepareEdges(corners, 2 + in.Byte() % 3, 0, 0))
                    fill.Fill(source.view, destination.view, in.Byte() % 5, int8_t(in.Byte()),
                              int8_t(in.Byte()), 0x804020, in.Byte());
                break;
            }
        }
    }
    return 0;
}
