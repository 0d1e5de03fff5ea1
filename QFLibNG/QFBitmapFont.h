#pragma once
// A font whose glyphs are cells of one picture stored in the font file, side by side in one
// row, each the font's height tall; a mask picture of the same size marks the glyphs' pixels.
// Body of its file after the common header: u32 reserved, u32 ascent, u32 glyph count N, u32
// character spacing (only in files of kind 512), N x (u16 code, i32 x, i32 width, i32 leading,
// i32 trailing), the glyph picture and the mask picture as packed picture records.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPicturePacked.h"

struct QFGlyph {
    int32_t x = 0;
    int32_t width = 0;
    int32_t leading = 0;
    int32_t trailing = 0;
};

class QFBitmapFont : public QFFont {
public:
    static constexpr uint16_t kSpace = 32;

    explicit QFBitmapFont(const std::string& fileName);
    // An empty font for builders.
    QFBitmapFont();
    ~QFBitmapFont() override = default;

    uint32_t Kind() const override { return kKindBitmap; }
    void Tag(char tag[kTagSize]) const override;
    int32_t GlyphMetrics(uint16_t code, int32_t& leading, int32_t& trailing) override;
    bool DrawChar(uint16_t code, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip,
                  bool measureOnly) override;
    // Hands both pictures to the target (keyed by flags bit 0) and keeps the id.
    void Attach(QFPictureDrawer* target, uint32_t flags) override;
    void Detach() override;
    int32_t Ascent() override { return static_cast<int32_t>(m_ascent); }
    int32_t CharSpacing() override { return static_cast<int32_t>(m_spacing); }
    bool Read(QFFile& file) override;
    bool Write(QFFile& file) override;

    // The code's glyph, else the space's (both warned about), else null.
    const QFGlyph* FindGlyph(uint16_t code);
    uint32_t CacheId() const { return m_cacheId; }
    const std::map<uint16_t, QFGlyph>& Glyphs() const { return m_glyphs; }
    QFPicturePacked& GlyphPicture() { return m_picture; }
    QFPicturePacked& MaskPicture() { return m_mask; }

    // For builders: the body fields; the glyph count follows the table.
    void SetBody(uint32_t ascent, uint32_t spacing, const std::map<uint16_t, QFGlyph>& glyphs);

private:
    // The glyphs of the codes below 256, found without a search of the table: every text a
    // layout measures asks for each of its characters, and most are of these.
    void IndexGlyphs();

    uint32_t m_reserved = 0;
    uint32_t m_ascent = 0;
    uint32_t m_glyphCount = 0;
    uint32_t m_spacing = 0;
    std::map<uint16_t, QFGlyph> m_glyphs;
    std::array<const QFGlyph*, 256> m_byteGlyphs{};
    QFPicturePacked m_picture;
    QFPicturePacked m_mask;
    uint32_t m_cacheId = 0;
};
