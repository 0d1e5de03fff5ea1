#pragma once
// Builder of resource files (".res"): the "QRES" header and one chunk per resource, each a tag,
// an id and the body of its kind.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ByteWriter.h"

namespace fixtures {

class ResFileBuilder {
public:
    // "NPTF", "SLID", "BTTN", "RDO " or "TOGL": one picture record per set bit of the mask, in
    // state order.
    ResFileBuilder& States(const char (&tag)[5], uint32_t id, uint32_t flags, uint32_t mask,
                           const std::vector<std::string>& records);
    ResFileBuilder& Picture(uint32_t id, uint32_t flags, const std::string& record);
    ResFileBuilder& PictureList(uint32_t id, uint32_t flags, const std::vector<std::string>& records);
    ResFileBuilder& Cursor(uint32_t id, uint16_t style, uint16_t hotX, uint16_t hotY, uint16_t delay,
                           const std::vector<std::string>& records);
    ResFileBuilder& Text(uint32_t id, const std::vector<std::u16string>& strings);
    ResFileBuilder& Wave(uint32_t id, const std::vector<std::string>& names);
    // Any tag and body, for files that are wrong on purpose.
    ResFileBuilder& Raw(const char (&tag)[5], uint32_t id, const std::string& body);

    std::string Build(uint32_t version = 256, const std::string& magic = "QRES") const;
    // Chunks only, with a chunk count that may differ from the number of chunks added.
    std::string Build(uint32_t version, const std::string& magic, uint32_t chunkCount) const;

private:
    ByteWriter m_chunks;
    uint32_t m_count = 0;
};

// UTF-8 text (as written in our sources) to UTF-16 units.
std::u16string Utf16(const std::string& utf8);

// A text table's entry id set to wording, the table grown to hold it.
void PlaceText(std::vector<std::u16string>& table, size_t id, std::u16string wording);

}  // namespace fixtures
