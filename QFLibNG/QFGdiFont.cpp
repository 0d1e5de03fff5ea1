/*
 * Draws and measures characters through a system font made from the header's height and flags and
 * the face name. CreateSystemFont must run after those fields are set, since loading or changing
 * them later does not remake the font. Measuring uses a private context, so widths need no drawing
 * target; DrawChar borrows the target's context for one character and gives it back.
 */
#include "QFLibNG/QFGdiFont.h"

#include <cstring>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "QFLibNG/QFPictureDrawer.h"
#include "platform/PlatformGdi.h"

QFGdiFont::QFGdiFont() = default;

QFGdiFont::QFGdiFont(const std::string& fileName)
{
    // In this constructor the virtual Read reached through Load is already this class's own, so
    // face and colour are read too. The result is not checked here; IsLoaded keeps it.
    Load(fileName);
    CreateSystemFont();
}

QFGdiFont::~QFGdiFont() = default;

void QFGdiFont::Tag(char tag[kTagSize]) const { std::memcpy(tag, "QFTTFT", kTagSize); }

std::string QFGdiFont::FaceName() const { return std::string(m_face, strnlen(m_face, kFaceSize)); }

void QFGdiFont::SetFace(const std::string& face, uint32_t colour)
{
    QFCopyFontField(m_face, kFaceSize, face);
    m_colour = colour;
}

bool QFGdiFont::CreateSystemFont()
{
    platform::GdiFontSpec spec;
    spec.face = FaceName();
    spec.height = m_height;
    // Flags 3, for example, give weight 700 and italic.
    spec.weight = (m_flags & 1) ? 700 : 400;
    spec.italic = (m_flags & 2) != 0;
    m_font = platform::CreateGdiFont(spec);
    m_measureDC =
        std::make_unique<platform::GdiContext>(&m_measurePixel, 2, 1, 1, platform::PixelFormat16::Rgb565);
    if (m_font) m_measureDC->SelectFont(m_font);
    return m_font != nullptr;
}

int32_t QFGdiFont::GlyphMetrics(uint16_t code, int32_t& leading, int32_t& trailing)
{
    // Both bearings are 0 and so is CharSpacing, so a text's extent is the plain sum of its
    // character widths.
    leading = trailing = 0;
    int32_t width = 0, height = 0;
    const char16_t c = static_cast<char16_t>(code);
    if (!m_measureDC || !m_measureDC->TextExtent(std::u16string_view(&c, 1), width, height)) return 0;
    return width;
}

int32_t QFGdiFont::Ascent()
{
    platform::GdiTextMetrics metrics;
    return m_measureDC && m_measureDC->TextMetrics(metrics) ? metrics.ascent : 0;
}

bool QFGdiFont::DrawChar(uint16_t code, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip, bool measureOnly)
{
    bool result = true;
    // Without a target the pen stays where it is, unlike the failures further down, which still
    // advance it.
    if (!m_target) return false;
    platform::GdiContext* dc = m_target->TargetDC();
    if (dc) {
        // The casts drop fractions: a pen at 10.9 draws at 10, while the pen itself keeps its
        // fraction for the next character.
        dc->SetClipRect(static_cast<int32_t>(clip.min.x), static_cast<int32_t>(clip.min.y),
                        static_cast<int32_t>(clip.max.x), static_cast<int32_t>(clip.max.y));
        if (m_font) dc->SelectFont(m_font);
        dc->SetOpaqueBackground(false);
        dc->SetHorizontalAlign(platform::TextHorizontalAlign::Left);
        dc->SetVerticalAlign(platform::TextVerticalAlign::Top);
        dc->SetTextColor(m_colour);
        if (!measureOnly) {
            const char16_t c = static_cast<char16_t>(code);
            result = m_font && dc->TextOut(static_cast<int32_t>(pen.x), static_cast<int32_t>(pen.y),
                                           std::u16string_view(&c, 1));
        }
        dc->ClearClipRect();
    } else if (!measureOnly) {
        result = false;
    }
    int32_t leading = 0, trailing = 0;
    // Measured on the private context, so a measure-only call works even when the target yields no
    // context.
    pen.x += static_cast<float>(GlyphMetrics(code, leading, trailing));
    m_target->ReleaseTargetDC(dc);
    return result;
}

bool QFGdiFont::Read(QFFile& file)
{
    if (!QFFont::Read(file)) return false;
    if (!qffields::ReadBytes(file, m_face, kFaceSize) || !qffields::Read(file, m_colour)) return false;
    m_face[kFaceSize - 1] = 0;
    return true;
}

bool QFGdiFont::Write(QFFile& file)
{
    return QFFont::Write(file) && file.ReadWrite(m_face, kFaceSize) == 0 && qffields::Write(file, m_colour);
}
