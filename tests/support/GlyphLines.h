#pragma once
// The text a screen shows in a coded block font, read from where each glyph's top-left corner
// lies: one line per glyph row, "y: x=abc x2=de", a new run wherever a glyph does not stand one
// cell after the last; characters past ASCII show as '?'.

#include <map>
#include <string>
#include <utility>

namespace testsupport {

using GlyphOrigins = std::map<std::pair<int, int>, char16_t>;  // (y, x) -> character

inline std::string GlyphLines(const GlyphOrigins& origins, int cell)
{
    std::string out;
    int lineY = -1000000, nextX = 0;
    for (const auto& [at, c] : origins) {
        if (at.first != lineY) {
            if (!out.empty()) out += '\n';
            out += std::to_string(at.first) + ':';
            lineY = at.first;
            nextX = -1000000;
        }
        if (at.second != nextX) out += ' ' + std::to_string(at.second) + '=';
        out += c < 0x80 ? static_cast<char>(c) : '?';
        nextX = at.second + cell;
    }
    return out.empty() ? out : out + '\n';
}

}  // namespace testsupport
