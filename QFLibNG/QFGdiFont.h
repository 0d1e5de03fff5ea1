#pragma once
// A font drawn through a system (GDI) font: the file names the face and the text colour.
// Body of its file after the common header: 32-byte face name, u32 colour 0x00BBGGRR.

#include <memory>
#include <string>

#include "QFLibNG/QFFont.h"

namespace platform {
class GdiContext;
class GdiFont;
}  // namespace platform

class QFGdiFont : public QFFont {
public:
    static constexpr uint32_t kFaceSize = 32;

    // Loads the file, then always makes the system font from what was read.
    explicit QFGdiFont(const std::string& fileName);
    // An empty font for builders: nothing loaded, no system font until CreateSystemFont.
    QFGdiFont();
    ~QFGdiFont() override;

    uint32_t Kind() const override { return kKindGdi; }
    void Tag(char tag[kTagSize]) const override;
    int32_t GlyphMetrics(uint16_t code, int32_t& leading, int32_t& trailing) override;
    bool DrawChar(uint16_t code, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip,
                  bool measureOnly) override;
    int32_t Ascent() override;
    int32_t CharSpacing() override { return 0; }
    bool Read(QFFile& file) override;
    bool Write(QFFile& file) override;

    std::string FaceName() const;
    uint32_t Colour() const { return m_colour; }
    void SetFace(const std::string& face, uint32_t colour);
    // The system font of the header's height and flags and of the face; false when no face
    // file could be read (the font then measures 0 and draws nothing).
    bool CreateSystemFont();
    const platform::GdiFont* SystemFont() const { return m_font; }

private:
    char m_face[kFaceSize] = {};
    uint32_t m_colour = 0;
    const platform::GdiFont* m_font = nullptr;
    // The measuring context: one pixel of its own, with the font selected.
    uint16_t m_measurePixel = 0;
    std::unique_ptr<platform::GdiContext> m_measureDC;
};
