/*
 * Maps character codes to cells of the glyph strip, measures and draws them, and reads and writes
 * the font body. Attach registers both pictures with the drawer and keeps the id that DrawChar
 * draws with, until Detach withdraws it. m_byteGlyphs points into the entries of m_glyphs, so
 * IndexGlyphs has to follow whenever the table is replaced or filled.
 */
#include "QFLibNG/QFBitmapFont.h"

#include <algorithm>
#include <cstring>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "QFLibNG/QFPictureDrawer.h"

QFBitmapFont::QFBitmapFont() = default;

QFBitmapFont::QFBitmapFont(const std::string& fileName) { Load(fileName); }

void QFBitmapFont::Tag(char tag[kTagSize]) const { std::memcpy(tag, "QFFONT", kTagSize); }

void QFBitmapFont::SetBody(uint32_t ascent, uint32_t spacing, const std::map<uint16_t, QFGlyph>& glyphs)
{
    m_ascent = ascent;
    m_spacing = spacing;
    m_glyphs = glyphs;
    m_glyphCount = static_cast<uint32_t>(glyphs.size());
    IndexGlyphs();
}

void QFBitmapFont::IndexGlyphs()
{
    // Cleared first, because replacing the table can free the entries the old pointers led to.
    // Inserting into a map does not move its entries, so the new pointers hold until the table is
    // replaced or loses entries.
    m_byteGlyphs.fill(nullptr);
    for (const auto& [code, g] : m_glyphs)
        if (code < m_byteGlyphs.size()) m_byteGlyphs[code] = &g;
}

const QFGlyph* QFBitmapFont::FindGlyph(uint16_t code)
{
    if (code < m_byteGlyphs.size() && m_byteGlyphs[code]) return m_byteGlyphs[code];
    auto it = m_glyphs.find(code);
    if (it != m_glyphs.end()) return &it->second;
    // Reached for codes on either side of 256, since an empty quick slot falls through to the map
    // search.
    WarnMissingChar(code);
    it = m_glyphs.find(kSpace);
    return it != m_glyphs.end() ? &it->second : nullptr;
}

int32_t QFBitmapFont::GlyphMetrics(uint16_t code, int32_t& leading, int32_t& trailing)
{
    const QFGlyph* g = FindGlyph(code);
    leading = g ? g->leading : 0;
    trailing = g ? g->trailing : 0;
    return g ? g->width : 0;
}

bool QFBitmapFont::DrawChar(uint16_t code, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip,
                            bool measureOnly)
{
    const QFGlyph* g = FindGlyph(code);
    if (!g) return false;
    pen.x += static_cast<float>(g->leading);
    const QFGeoBoundingBox2D cell(pen.x, pen.y, pen.x + static_cast<float>(g->width),
                                  pen.y + static_cast<float>(m_height));
    bool result = false;
    const float x0 = std::max(cell.min.x, clip.min.x), y0 = std::max(cell.min.y, clip.min.y);
    const float x1 = std::min(cell.max.x, clip.max.x), y1 = std::min(cell.max.y, clip.max.y);
    // Strict comparisons: a cell that only touches the clip box has no pixels to draw and gives
    // false.
    if (clip.valid && x0 < x1 && y0 < y1) {
        const QFGeoBoundingBox2D destination(x0, y0, x1, y1);
        // The offset leads from screen to strip. With the pen at x = 100 and the glyph at 40, dx
        // is -60, so a cell cut at 103 is read from 43.
        const float dx = static_cast<float>(g->x) - pen.x, dy = -pen.y;
        const QFGeoBoundingBox2D source(x0 + dx, y0 + dy, x1 + dx, y1 + dy);
        result = measureOnly || (m_target && m_target->Draw(m_cacheId, source, destination));
    }
    // The pen advances even when the cell was clipped away, so the following characters keep their
    // places. The 64-bit sum keeps a negative trailing correct beside the unsigned spacing: 10 - 2
    // + 1 = 9.
    pen.x += static_cast<float>(int64_t{g->width} + g->trailing + m_spacing);
    return result;
}

void QFBitmapFont::Attach(QFPictureDrawer* target, uint32_t flags)
{
    QFFont::Attach(target, flags);
    // m_target belongs to the base class, so the base's Attach runs first.
    if (m_target) m_cacheId = m_target->Add(m_picture, m_mask, static_cast<uint8_t>(flags & 1));
}

void QFBitmapFont::Detach()
{
    // An id of 0 means nothing is registered, so a second Detach removes nothing.
    if (m_target && m_cacheId != 0) m_target->Remove(m_cacheId);
    m_cacheId = 0;
    QFFont::Detach();
}

bool QFBitmapFont::Read(QFFile& file)
{
    if (!QFFont::Read(file)) return false;
    if (!qffields::Read(file, m_reserved) || !qffields::Read(file, m_ascent) ||
        !qffields::Read(file, m_glyphCount))
        return false;
    if (m_kind == kKindBitmap && !qffields::Read(file, m_spacing)) return false;
    // Each record is 18 bytes: a count the file cannot hold is refused before any is read.
    if (m_glyphCount > qffields::Remaining(file) / 18) return false;
    for (uint32_t i = 0; i < m_glyphCount; ++i) {
        uint16_t code = 0;
        QFGlyph g;
        if (!qffields::Read(file, code) || !qffields::Read(file, g.x) || !qffields::Read(file, g.width) ||
            !qffields::Read(file, g.leading) || !qffields::Read(file, g.trailing))
            return false;
        // A code that occurs twice keeps its later record, which can leave the map smaller than
        // m_glyphCount; Write therefore stores the map's size.
        m_glyphs[code] = g;
    }
    IndexGlyphs();
    return m_picture.Read(file) && m_mask.Read(file);
}

bool QFBitmapFont::Write(QFFile& file)
{
    if (!QFFont::Write(file) || !qffields::Write(file, m_reserved) || !qffields::Write(file, m_ascent) ||
        !qffields::Write(file, static_cast<uint32_t>(m_glyphs.size())) || !qffields::Write(file, m_spacing))
        return false;
    for (const auto& [code, g] : m_glyphs)
        if (!qffields::Write(file, code) || !qffields::Write(file, g.x) || !qffields::Write(file, g.width) ||
            !qffields::Write(file, g.leading) || !qffields::Write(file, g.trailing))
            return false;
    return m_picture.Write(file) && m_mask.Write(file);
}
