/*
 * Builds a resource file in memory. The chunk methods compose a body and pass it to Raw, which
 * appends it to the shared chunk bytes and raises the count; Build then puts the header in front.
 * Chunks keep the order of the calls, and Build changes nothing, so more chunks may be added after
 * it.
 */
#include "tools/ResFileBuilder.h"

#include <utility>

namespace fixtures {

// The array reference takes exactly four characters and the terminator, so a three-letter tag
// needs its space, as in "PIC ", to compile.
ResFileBuilder& ResFileBuilder::Raw(const char (&tag)[5], uint32_t id, const std::string& body)
{
    m_chunks.Tag(tag).U32(id).Bytes(body);
    ++m_count;
    return *this;
}

// Unlike PictureList, this writes no record count.
ResFileBuilder& ResFileBuilder::States(const char (&tag)[5], uint32_t id, uint32_t flags, uint32_t mask,
                                       const std::vector<std::string>& records)
{
    ByteWriter body;
    body.U32(flags).U32(mask);
    for (const auto& r : records) body.Bytes(r);
    return Raw(tag, id, body.Str());
}

ResFileBuilder& ResFileBuilder::Picture(uint32_t id, uint32_t flags, const std::string& record)
{
    return Raw("PIC ", id, ByteWriter().U32(flags).Bytes(record).Str());
}

ResFileBuilder& ResFileBuilder::PictureList(uint32_t id, uint32_t flags,
                                            const std::vector<std::string>& records)
{
    ByteWriter body;
    body.U32(flags).U32(static_cast<uint32_t>(records.size()));
    for (const auto& r : records) body.Bytes(r);
    return Raw("PICC", id, body.Str());
}

ResFileBuilder& ResFileBuilder::Cursor(uint32_t id, uint16_t style, uint16_t hotX, uint16_t hotY,
                                       uint16_t delay, const std::vector<std::string>& records)
{
    ByteWriter body;
    body.U32(0).U16(style).U16(hotX).U16(hotY).U16(delay).U32(static_cast<uint32_t>(records.size()));
    for (const auto& r : records) body.Bytes(r);
    return Raw("CUR ", id, body.Str());
}

ResFileBuilder& ResFileBuilder::Text(uint32_t id, const std::vector<std::u16string>& strings)
{
    ByteWriter body;
    body.U32(0).U16(static_cast<uint16_t>(strings.size()));
    for (const auto& s : strings) {
        // The length counts UTF-16 units, so a character stored as a surrogate pair counts as two.
        body.U16(static_cast<uint16_t>(s.size()));
        for (char16_t c : s) body.U16(static_cast<uint16_t>(c));
    }
    return Raw("TEXT", id, body.Str());
}

ResFileBuilder& ResFileBuilder::Wave(uint32_t id, const std::vector<std::string>& names)
{
    ByteWriter body;
    body.U32(0).U16(static_cast<uint16_t>(names.size()));
    for (const auto& n : names) body.U16(static_cast<uint16_t>(n.size())).Bytes(n);
    return Raw("WAVE", id, body.Str());
}

std::string ResFileBuilder::Build(uint32_t version, const std::string& magic) const
{
    return Build(version, magic, m_count);
}

// The count is written as given, even when it differs from the number of chunks added.
std::string ResFileBuilder::Build(uint32_t version, const std::string& magic, uint32_t chunkCount) const
{
    return ByteWriter().Bytes(magic).U32(version).U32(chunkCount).Bytes(m_chunks.Str()).Str();
}

// The lead byte gives the sequence length and the first bits, and each further byte adds six: E2
// 82 AC becomes 0x20AC. A sequence cut off by the end of the text yields a value from the bytes
// present.
std::u16string Utf16(const std::string& utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0)
            cp = c & 0x07, n = 4;
        else if (c >= 0xE0)
            cp = c & 0x0F, n = 3;
        else if (c >= 0xC0)
            cp = c & 0x1F, n = 2;
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Grows the table when needed, with empty strings in the gap: id 5 in an empty table makes six
// entries. An earlier wording at the id is replaced.
void PlaceText(std::vector<std::u16string>& table, size_t id, std::u16string wording)
{
    if (table.size() <= id) table.resize(id + 1);
    table[id] = std::move(wording);
}

}  // namespace fixtures
