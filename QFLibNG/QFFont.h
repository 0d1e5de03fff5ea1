#pragma once
// The engine's fonts of 16-bit characters. Two kinds, chosen by the font file: system (GDI)
// fonts described by a face name, and bitmap fonts whose glyphs are cut from a picture stored in
// the file. Both draw on the target of the picture drawer they are attached to, and both measure
// text the same way, so layout code uses them through this class alone.
//
// Font file (little-endian): tag (6 bytes, "QFTTFT" or "QFFONT"), u32 kind (256 system, 512
// bitmap), 36-byte name, u32 flags (bit 0 bold, bit 1 italic), i32 height; then the body of the
// kind.

#include <cstdint>
#include <string>
#include <string_view>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"

class QFFile;
class QFPictureDrawer;

class QFFont {
public:
    static constexpr uint32_t kKindGdi = 256;
    static constexpr uint32_t kKindBitmap = 512;
    static constexpr uint32_t kTagSize = 6;
    static constexpr uint32_t kNameSize = 36;
    static constexpr uint32_t kHeaderSize = 54;

    QFFont();
    virtual ~QFFont() = default;
    QFFont(const QFFont&) = delete;
    QFFont& operator=(const QFFont&) = delete;

    virtual uint32_t Kind() const = 0;
    virtual void Tag(char tag[kTagSize]) const = 0;
    // The width of the glyph's body and its outer bearings.
    virtual int32_t GlyphMetrics(uint16_t code, int32_t& leading, int32_t& trailing) = 0;
    // Draws one character at the pen inside the clip box (or only measures it) and advances the pen.
    virtual bool DrawChar(uint16_t code, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip,
                          bool measureOnly) = 0;
    // Binds the font to a drawing target (detaching it from the one before). Destroying a font
    // does not detach it: its owner does that first.
    virtual void Attach(QFPictureDrawer* target, uint32_t flags);
    virtual void Detach();
    virtual int32_t Ascent() = 0;
    virtual int32_t CharSpacing() = 0;
    // Each field's transfer counts: the first failure returns false at once.
    virtual bool Read(QFFile& file);
    virtual bool Write(QFFile& file);

    // Reads the named file; a missing, short or foreign file gives false (nothing reported).
    bool Load(const std::string& fileName);
    // Writes the font to the named file.
    bool Save(const std::string& fileName);
    bool IsLoaded() const { return m_loaded != 0; }
    int32_t Height() const { return m_height; }
    uint32_t Flags() const { return m_flags; }
    std::string Name() const;
    QFPictureDrawer* Target() const { return m_target; }
    uint32_t StoredKind() const { return m_kind; }

    int32_t CharAdvance(uint16_t code);
    int32_t MeasureText(std::u16string_view text, int32_t& firstLeading, int32_t& lastTrailing);
    int32_t TextExtent(std::u16string_view text);
    uint32_t DrawString(std::u16string_view text, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip,
                        bool measureOnly);
    // Reported once per font name and character over the whole process.
    void WarnMissingChar(uint16_t code);

    // The fields of the common header, for builders of font files.
    void SetHeader(const std::string& name, uint32_t flags, int32_t height);

protected:
    QFPictureDrawer* m_target = nullptr;
    uint8_t m_loaded = 0;
    char m_tag[kTagSize] = {};
    uint32_t m_kind = 0;
    char m_name[kNameSize] = {};
    uint32_t m_flags = 0;
    int32_t m_height = 0;
};

// Copies text into a fixed field, cut so that the field always ends in a NUL.
void QFCopyFontField(char* field, size_t size, std::string_view text);
