// The five draw modes of the frame holder, the coded-frame writers and the 565 / 555
// conversions.
#include <algorithm>
#include <cstring>

#include "QFLibNG/QFPackedStream.h"
#include "game/sprites/KTFrameHolder.h"

namespace {

constexpr uint16_t Key565 = KTFrameDictionary::ColourKey565;
constexpr uint16_t Key555 = KTFrameDictionary::ColourKey555;

// Rounds up, so a row whose width is no multiple of four still gets a code for its last pixels:
// width 5 gives (5 + 3) / 4 = 2 codes, width 8 also gives 2, and width 0 gives none.
uint32_t CodesPerRow(uint16_t width) { return (uint32_t(width) + 3) / 4; }

// Pitches count bytes, so the step is made on a byte pointer; adding a pitch to a uint16_t pointer
// would move twice as far.
uint16_t* Advance(uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

// Bytes past a frame's row of coded pixels (the width rounded up to four) to the next row.
int32_t CodedSkip(const QFViewport& viewport, uint16_t width)
{
    // One code covers four 16-bit pixels, hence 8 bytes. With width 10 and pitch 640 a row is 3
    // codes or 24 bytes, and the skip is 616. Fits has already required the pitch to hold the
    // rounded row, so the result is not negative in the draw methods.
    return viewport.pitch - int32_t(8 * CodesPerRow(width));
}

}  // namespace

KTFrameDictionary* KTFrameHolder::DrawDictionary(const KTBankFrame& frame, uint16_t override)
{
    // Null tells the caller that the frame is a packed stream, whatever override was passed.
    if (frame.dictionary == NoDictionary) return nullptr;
    KTFrameDictionary* own = m_dictionaries[frame.dictionary].get();
    // The frame's codes are checked against its own table only: a smaller override would be
    // read past its end.
    if (override != NoDictionary && override < m_dictionaries.size() &&
        m_dictionaries[override]->EntryCount() >= own->EntryCount())
        return m_dictionaries[override].get();
    // Reached without an override, with a number past the last dictionary, or with a table smaller
    // than the frame's own.
    return own;
}

bool KTFrameHolder::Fits(const QFViewport& viewport, const KTBankFrame& frame) const
{
    // A coded frame writes whole codes: up to three columns past its width.
    const uint32_t width = frame.dictionary == NoDictionary ? frame.width : 4 * CodesPerRow(frame.width);
    // The draw methods do not clip: a frame that does not fit whole is not drawn at all. A coded
    // frame of width 5 needs 8 columns and a pitch of at least 16 bytes. The pitch is compared as
    // a signed 64-bit value, so a negative one is refused instead of wrapping to a large number.
    return viewport.pixels && frame.height <= viewport.height && width <= viewport.width &&
           int64_t{viewport.pitch} >= int64_t{2} * width;
}

void KTFrameHolder::BlitCodes(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width,
                              uint16_t height, KTFrameDictionary& dictionary, float brightness)
{
    // The selection is kept in the dictionary, which several frames can share, so it has to be
    // made before Current() is taken for this draw.
    dictionary.SelectBrightness(brightness);
    WriteFrameCodes(codes, target, skip, width, height, dictionary.Current());
}

void KTFrameHolder::BlitCodesNoShadow(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width,
                                      uint16_t height, KTFrameDictionary& dictionary, float brightness,
                                      uint16_t replacement)
{
    dictionary.SelectBrightness(brightness);
    // BlitCodesNoShadow gets the viewport's colour key as replacement from BlitFrameNoShadow, so
    // shadow pixels end up as key pixels in the target.
    WriteFrameCodes(codes, target, skip, width, height, dictionary.CurrentWithoutShadow(replacement));
}

void KTFrameHolder::BlitCodesTinted(int32_t mode, const uint16_t* codes, uint16_t* target, int32_t skip,
                                    uint16_t width, uint16_t height, KTFrameDictionary& dictionary,
                                    uint16_t colour)
{
    // Both tints also receive pure red in the screen's own packing, since PackRGB follows the
    // surface host.
    if (mode == 2) dictionary.SelectTint(0, colour, PackRGB(255, 0, 0));
    if (mode == 3) dictionary.SelectTint(1, colour, PackRGB(255, 0, 0));
    WriteFrameCodes(codes, target, skip, width, height, dictionary.Current());
}

void KTFrameHolder::DrawStream(const QFViewport& viewport, uint32_t number, const uint16_t* data)
{
    const KTBankFrame& frame = m_frames[number];
    // Streams describe the exact width, so nothing is rounded to four here: width 10 and pitch 640
    // leave 620 bytes.
    const int32_t skip = viewport.pitch - 2 * int32_t{frame.width};
    const uint16_t shadow = ShadowColour();
    // On a 5-5-5 screen the writer converts as it goes, leaving the shadow colour as it is.
    const bool to555 = viewport.bitDepth != 16;
    // Bank frames still carry the marker 31 in their shadow pixels, so the writer must put in the
    // world's shadow colour while drawing. Frames made from resources had it written into their
    // stream by ApplyShadowToStream and take the plain writers below.
    if (frame.bankFrame) {
        if (to555)
            UnpackStreamShadow16To555(data, frame.size, viewport.pixels, skip, frame.width, frame.height,
                                      Key565, shadow);
        else
            UnpackStreamShadow16(data, frame.size, viewport.pixels, skip, frame.width, frame.height, Key565,
                                 shadow);
    } else if (to555) {
        UnpackStream16To555(data, frame.size, viewport.pixels, skip, frame.width, frame.height, Key565,
                            shadow);
    } else {
        UnpackStream16(data, frame.size, viewport.pixels, skip, frame.width, frame.height, Key565);
    }
}

int32_t KTFrameHolder::BlitFrame(const QFViewport& viewport, uint32_t number, float brightness,
                                 uint16_t override)
{
    // The fit is tested before GetFramePixels, so a frame that is not drawn causes no fetch and
    // counts no hit. Brightness works through a dictionary's table and therefore has no effect on
    // a stream frame.
    const KTBankFrame& frame = m_frames[number];
    if (!Fits(viewport, frame)) return 0;
    const uint16_t* data = GetFramePixels(number);
    if (KTFrameDictionary* d = DrawDictionary(frame, override))
        BlitCodes(data, viewport.pixels, CodedSkip(viewport, frame.width), frame.width, frame.height, *d,
                  brightness);
    else
        DrawStream(viewport, number, data);
    return 0;
}

int32_t KTFrameHolder::BlitFrameNoShadow(const QFViewport& viewport, uint32_t number, float brightness,
                                         uint16_t override)
{
    const KTBankFrame& frame = m_frames[number];
    if (!Fits(viewport, frame)) return 0;
    const uint16_t* data = GetFramePixels(number);
    if (KTFrameDictionary* d = DrawDictionary(frame, override))
        BlitCodesNoShadow(data, viewport.pixels, CodedSkip(viewport, frame.width), frame.width, frame.height,
                          *d, brightness, viewport.colourKey);
    else
        UnpackStreamNoShadow16(data, frame.size, viewport.pixels, viewport.pitch - 2 * int32_t{frame.width},
                               frame.width, frame.height, viewport.colourKey, kQFShadowMarker);
    return 0;
}

int32_t KTFrameHolder::BlitFrameSilhouette(const QFViewport& viewport, uint32_t number, uint16_t colour,
                                           float, int32_t)
{
    const KTBankFrame& frame = m_frames[number];
    // Coded frames leave here before their data is asked for, so they are not fetched for nothing.
    if (frame.dictionary != NoDictionary || !Fits(viewport, frame)) return 0;
    const uint16_t* data = GetFramePixels(number);
    // The key handed over is in the viewport's own format, chosen by its bit depth, because it is
    // the value for the target's pixels and not a 565 constant on every screen.
    UnpackStreamSilhouette16(data, frame.size, viewport.pixels, viewport.pitch - 2 * int32_t{frame.width},
                             frame.width, frame.height, viewport.bitDepth == 16 ? Key565 : Key555,
                             ShadowColour(), colour);
    return 0;
}

int32_t KTFrameHolder::BlitFrameTinted(int32_t mode, const QFViewport& viewport, uint32_t number,
                                       uint16_t override, uint16_t colour)
{
    const KTBankFrame& frame = m_frames[number];
    if (!Fits(viewport, frame)) return 0;
    const uint16_t* data = GetFramePixels(number);
    // A stream frame has no table to tint: it goes to DrawStream just as in BlitFrame, and mode,
    // override and colour play no part.
    if (KTFrameDictionary* d = DrawDictionary(frame, override))
        BlitCodesTinted(mode, data, viewport.pixels, CodedSkip(viewport, frame.width), frame.width,
                        frame.height, *d, colour);
    else
        DrawStream(viewport, number, data);
    return 0;
}

void KTFrameHolder::ConvertTo555(uint16_t* pixels, uint16_t width, uint16_t height, int32_t pitch,
                                 uint16_t leave)
{
    for (uint16_t y = 0; y < height; ++y, pixels = Advance(pixels, pitch))
        for (uint16_t x = 0; x < width; ++x) {
            const uint16_t v = pixels[x];
            // Red and the upper five green bits move down one place, the lowest green bit is
            // dropped and blue stays: 0xF800 becomes 0x7C00 and 0xFFFF becomes 0x7FFF. Run once
            // per rectangle only, since a second pass would shift again and turn 0x7C00 into
            // 0x3E00.
            pixels[x] = v == leave ? v : static_cast<uint16_t>(((v & 0xFFC0) >> 1) | (v & 0x1F));
        }
}

void KTFrameHolder::ConvertTo565(uint16_t* pixels, uint16_t width, uint16_t height, int32_t pitch,
                                 uint16_t leave)
{
    for (uint16_t y = 0; y < height; ++y, pixels = Advance(pixels, pitch))
        for (uint16_t x = 0; x < width; ++x) {
            const uint16_t v = pixels[x];
            // The way back moves red and green up one place and keeps blue, so 0x7C00 becomes
            // 0xF800. The value to leave is compared before the shift, in the form it has in the
            // buffer.
            pixels[x] = v == leave ? v : static_cast<uint16_t>(((v << 1) & 0xFFE0) | (v & 0x1F));
        }
}

void KTFrameHolder::ConvertStreamTo555(uint16_t* stream, uint32_t bytes)
{
    // The helper takes a length in 16-bit words, hence half the byte count. No value is exempted,
    // yet the shadow marker survives: 31 >> 7 is 0 and 31 & 0x1F is 31.
    QFChangeStreamPixels(stream, bytes / 2,
                         [](uint16_t& v) { v = static_cast<uint16_t>(((v >> 7) << 6) | (v & 0x1F)); });
}
