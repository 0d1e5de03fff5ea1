/*
 * Holds what the font kinds share: the common header, whole-file load and save, and text measuring
 * and drawing built from one-character calls. Load and Save open the file and pass it to the
 * virtual Read and Write, so a derived kind can add its body after the header. Measuring rests on
 * GlyphMetrics and drawing on DrawChar, both supplied by the kind.
 */
#include "QFLibNG/QFFont.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"

namespace {

const char* const kSource = "QFFont";

// Every character reported missing, by font name: built before main, never cleared.
std::map<std::string, std::set<uint16_t>> g_missingChars;

}  // namespace

// size must be at least 1, since up to size - 1 bytes are copied. Clearing the whole field first
// gives the ending NUL and leaves nothing of a longer former text to be saved.
void QFCopyFontField(char* field, size_t size, std::string_view text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

QFFont::QFFont() = default;

std::string QFFont::Name() const { return std::string(m_name, strnlen(m_name, kNameSize)); }

void QFFont::SetHeader(const std::string& name, uint32_t flags, int32_t height)
{
    QFCopyFontField(m_name, kNameSize, name);
    m_flags = flags;
    m_height = height;
}

void QFFont::Attach(QFPictureDrawer* target, uint32_t)
{
    if (m_target) Detach();
    m_target = target;
}

void QFFont::Detach() { m_target = nullptr; }

bool QFFont::Load(const std::string& fileName)
{
    QFFile file;
    // Cleared before the open, so a failed reload leaves the font marked as not loaded although
    // old fields may remain.
    m_loaded = 0;
    if (file.Open(fileName, QFFile::ModeRead) != 0) return false;
    m_loaded = Read(file) ? 1 : 0;
    file.Close();
    return m_loaded != 0;
}

bool QFFont::Save(const std::string& fileName)
{
    QFFile file;
    if (file.Open(fileName, QFFile::ModeWrite) != 0) return false;
    const bool ok = Write(file);
    file.Close();
    return ok;
}

bool QFFont::Read(QFFile& file)
{
    char own[kTagSize];
    Tag(own);
    if (!qffields::ReadBytes(file, m_tag, kTagSize) || !qffields::Read(file, m_kind)) return false;
    // The tag alone decides whether the file fits; m_tag and m_kind already hold the file's values
    // even when this fails.
    if (std::memcmp(m_tag, own, kTagSize) != 0) return false;
    if (!qffields::ReadBytes(file, m_name, kNameSize) || !qffields::Read(file, m_flags) ||
        !qffields::Read(file, m_height))
        return false;
    // A name that fills its field is cut by one character, so it always ends.
    m_name[kNameSize - 1] = 0;
    return true;
}

bool QFFont::Write(QFFile& file)
{
    Tag(m_tag);
    m_kind = Kind();
    return file.ReadWrite(m_tag, kTagSize) == 0 && qffields::Write(file, m_kind) &&
           file.ReadWrite(m_name, kNameSize) == 0 && qffields::Write(file, m_flags) &&
           qffields::Write(file, m_height);
}

namespace {

// Glyph fields come from files: sums are taken wide and held to the 32-bit range.
int32_t Held(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t QFFont::CharAdvance(uint16_t code)
{
    int32_t leading = 0, trailing = 0;
    // A statement of its own, because the call fills leading and trailing before they are summed.
    const int64_t width = GlyphMetrics(code, leading, trailing);
    return Held(int64_t{leading} + width + trailing);
}

int32_t QFFont::MeasureText(std::u16string_view text, int32_t& firstLeading, int32_t& lastTrailing)
{
    firstLeading = lastTrailing = 0;
    int64_t total = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int32_t leading = 0, trailing = 0;
        // Inner bearings go into the total, the two outer ones to the caller, and spacing follows
        // the last character too. Two glyphs of width 5, leading 1, trailing 2 and spacing 1 give
        // 6 + 2 + 6 + 1 = 15, and TextExtent 15 + 1 + 2 = 18.
        total += int64_t{GlyphMetrics(text[i], leading, trailing)} + CharSpacing();
        if (i == 0)
            firstLeading = leading;
        else
            total += leading;
        if (i + 1 == text.size())
            lastTrailing = trailing;
        else
            total += trailing;
    }
    return Held(total);
}

int32_t QFFont::TextExtent(std::u16string_view text)
{
    int32_t first = 0, last = 0;
    const int64_t inner = MeasureText(text, first, last);
    return Held(inner + first + last);
}

uint32_t QFFont::DrawString(std::u16string_view text, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip,
                            bool measureOnly)
{
    for (char16_t c : text) DrawChar(c, pen, clip, measureOnly);
    return static_cast<uint32_t>(text.size());
}

void QFFont::WarnMissingChar(uint16_t code)
{
    const std::string name = Name();
    // insert tells whether the code is new under this name, so fonts with equal names share one
    // record.
    if (!g_missingChars[name].insert(code).second) return;
    ReportError(false, kSource, __LINE__, "Warning ! Character 0x%02x is missing in the font '%s'", code,
                name.c_str());
}
